/*
 * Represents a route through models, trait impls, assignments and annotations as a list of
 * segments, and builds, shortens and queries such routes. Paths form a chain: m_shared holds
 * leading segments that other paths may share, m_sharedCount says how many those are, and
 * m_segments holds the rest. m_memberCount covers the whole chain, so steps that add or drop
 * member segments adjust it. Extending a path freezes its segments into a shareable part;
 * shortening or retyping it thaws the parts this outdates. Unbinding secures long names first,
 * then lets go of nodes, outer types and dependents.
 */
#include "velmora/TopologicalPath.h"

#include "velmora/Annotation.h"
#include "velmora/Document.h"
#include "velmora/Expression.h"
#include "velmora/Log.h"
#include "velmora/MakeShared.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/StringUtils.h"
#include "velmora/TraitImpl.h"
#include "velmora/VarAssignment.h"

#include <algorithm>
#include <cstring>

namespace velmora {

// --- SegmentName -----------------------------------------------------------------------

SegmentName::SegmentName(const std::string& text)
{
    // Short text is copied inline with its length in the last byte. Longer text is not copied: the
    // bytes hold a pointer to the caller's string, which must outlive this name or be replaced
    // through keepNames.
    if (text.size() <= capacity) {
        std::memcpy(m_bytes, text.data(), text.size());
        m_bytes[capacity] = static_cast<char>(text.size());
        return;
    }
    const std::string* viewed = &text;
    std::memcpy(m_bytes, &viewed, sizeof viewed);
    m_bytes[capacity] = s_viewing;
}

std::string_view SegmentName::view() const
{
    if (viewsText()) {
        const std::string* viewed = nullptr;
        std::memcpy(&viewed, m_bytes, sizeof viewed);
        return *viewed;
    }
    return {m_bytes, static_cast<std::size_t>(m_bytes[capacity])};
}

// --- Segment ---------------------------------------------------------------------------

// The segment kinds are told apart by the node type; the casts below rely on that check.
TypePtr TopologicalPath::Segment::getType() const
{
    if (!node) {
        return {};
    }
    if (node->isModelDeclaration()) {
        return std::static_pointer_cast<ModelDeclaration>(node);
    }
    if (node->isTraitImpl()) {
        return static_cast<const TraitImpl&>(*node).getTraitModel();
    }
    if (node->isVarAssignment()) {
        const auto& assignment = static_cast<const VarAssignment&>(*node);
        // The assignment's own type comes first; without one, the declaration that this segment's
        // target name refers to supplies it. The index picks that declaration, so in a.b the
        // segment for b asks entry 1.
        if (auto type = assignment.getType()) {
            return type;
        }
        const auto& declarations = assignment.getTargetDeclarations();
        if (index >= declarations.size() || !declarations[index] ||
            !declarations[index]->isVarAssignment()) {
            return {};
        }
        return static_cast<const VarAssignment&>(*declarations[index]).getType();
    }
    if (node->isAnnotation()) {
        const auto& value = static_cast<const Annotation&>(*node).getValue();
        return value ? value->getType() : TypePtr{};
    }
    return {};
}

ExprPtr TopologicalPath::Segment::getValue() const
{
    if (!node || !node->isVarAssignment()) {
        return {};
    }
    return static_cast<const VarAssignment&>(*node).getValue();
}

Token TopologicalPath::Segment::getToken() const
{
    if (!node) {
        return Token::none();
    }
    if (node->isModelDeclaration()) {
        return static_cast<const ModelDeclaration&>(*node).getNameToken();
    }
    if (node->isTraitImpl()) {
        auto traitModel = static_cast<const TraitImpl&>(*node).getTraitModel();
        return traitModel ? traitModel->getNameToken() : Token::none();
    }
    if (node->isVarAssignment()) {
        const auto& target = static_cast<const VarAssignment&>(*node).getTargetSegments();
        // An assignment yields one segment per target name, and the index tells which of its
        // tokens belongs to this one.
        return index < target.size() ? target[index] : Token::none();
    }
    if (node->isAnnotation()) {
        return static_cast<const Annotation&>(*node).getKey();
    }
    return Token::none();
}

DocPtr TopologicalPath::Segment::getDocument() const
{
    if (!node) {
        return {};
    }
    if (node->isModelDeclaration()) {
        return static_cast<const ModelDeclaration&>(*node).getOwningDocument();
    }
    if (node->isTraitImpl()) {
        // The document of a trait impl is reached through its owning model, so an impl without an
        // owner has none.
        auto owner = static_cast<const TraitImpl&>(*node).getOwningModel();
        return owner ? owner->getOwningDocument() : DocPtr{};
    }
    if (node->isVarAssignment()) {
        return static_cast<const VarAssignment&>(*node).getOwningDocument();
    }
    if (node->isAnnotation()) {
        return static_cast<const Annotation&>(*node).getOwningDocument();
    }
    return {};
}

std::string TopologicalPath::Segment::getFullName() const
{
    // A model's segment is stored with an empty name, so its text has to come from the node.
    if (node && node->isModelDeclaration()) {
        return static_cast<const ModelDeclaration&>(*node).getFullName(".");
    }
    return name.str();
}

std::string TopologicalPath::Segment::getSourceId() const
{
    auto document = getDocument();
    return document ? document->getSourceId() : std::string("<null>");
}

bool TopologicalPath::Segment::isConstModel() const
{
    return node && node->isModelDeclaration() &&
           static_cast<const ModelDeclaration&>(*node).isConst();
}

// Two models, or two trait impls, are compared by node because their segments carry no name.
// Assignments are compared by name, so separate assignments to the same attribute count as equal.
bool TopologicalPath::Segment::operator!=(const Segment& other) const
{
    const bool bothModels =
        node && other.node && node->isModelDeclaration() && other.node->isModelDeclaration();
    const bool bothTraits = node && other.node && node->isTraitImpl() && other.node->isTraitImpl();
    if (bothModels || bothTraits) {
        return node != other.node;
    }
    return name != other.name;
}

// --- Factories -------------------------------------------------------------------------

namespace {

// How many segments appendSegments adds for the node.
std::size_t segmentCountOf(const NodePtr& node, std::size_t firstName)
{
    if (!node) {
        return 0;
    }
    if (node->isVarAssignment()) {
        const auto names = static_cast<const VarAssignment&>(*node).getTargetSegments().size();
        // The min keeps the unsigned subtraction from wrapping: 3 names from index 1 give 2, and
        // from index 5 give 0.
        return names - std::min(firstName, names);
    }
    return 1;
}

} // namespace

// State that is allocated by rare() on first use, so a path without kept names, indexed dependents
// or frozen parts pays for one pointer.
struct TopologicalPath::Rare {
    // Owns the text that long segment names view after keepNames.
    std::vector<std::string> keptNames;
    // Mirrors m_dependents for fast duplicate checks; it stays empty until that list outgrows
    // scannedDependents.
    std::unordered_set<const TopologicalPath*> dependentIndex;
    // The parts frozen() gave out that are still leading parts of the path, shortest first.
    std::vector<TopologicalPathPtr> frozen;
};

bool TopologicalPath::hasKeptNames() const
{
    return m_rare && !m_rare->keptNames.empty();
}

TopologicalPath::Rare& TopologicalPath::rare()
{
    if (!m_rare) {
        m_rare = std::make_unique<Rare>();
    }
    return *m_rare;
}

TopologicalPathPtr TopologicalPath::allocate()
{
    return std::allocate_shared<detail::SharedAllocated<TopologicalPath>>(
        PathHeap::Allocator<detail::SharedAllocated<TopologicalPath>>());
}

// The count must not exceed the path's segment count. With 3 shared and 2 own segments, a count of
// 4 shares the 3 and copies 1, while a count of 2 steps down into the shared part and copies from
// there.
TopologicalPathPtr TopologicalPath::leading(const TopologicalPath& path, std::size_t count)
{
    // The part of the chain whose own segments reach the count: the new path shares what leads
    // to that part and copies the part's segments up to the count.
    const TopologicalPath* part = &path;
    while (count < part->m_sharedCount) {
        part = part->m_shared.get();
    }
    auto result = allocate();
    result->m_shared = part->m_shared;
    result->m_sharedCount = part->m_sharedCount;
    result->m_segments.assign(part->m_segments.begin(),
                              part->m_segments.begin() +
                                  static_cast<std::ptrdiff_t>(count - part->m_sharedCount));
    // The member count covers the whole chain, so the members before the part are added to those
    // copied.
    result->m_memberCount =
        static_cast<std::uint32_t>(part->leadingMemberCount() + countMembers(result->m_segments));
    keepNamesOfCopy(path, *result);
    return result;
}

// Copied names may view strings held in the source's keptNames, which can go before the copy does;
// the copy therefore takes strings of its own.
void TopologicalPath::keepNamesOfCopy(const TopologicalPath& source, TopologicalPath& copy)
{
    if (source.keepsNames()) {
        copy.keepNames();
    }
}

// Gives a part equal to the path as it stands, for others to share. The returned reference points
// into this path's state, so a caller copies it before the path changes or is frozen again.
const TopologicalPathPtr& TopologicalPath::frozen()
{
    auto& parts = rare().frozen;
    // Nothing was appended since the last freeze, so paths extended from the same state get the
    // same part.
    if (!parts.empty() && parts.back()->segmentCount() == segmentCount()) {
        return parts.back();
    }
    // Without segments of its own the path equals its shared part, which can be handed out
    // directly.
    if (parts.empty() && m_shared && m_segments.empty()) {
        return m_shared;
    }
    // The new part continues the last frozen one and copies only what was added since: frozen at 3
    // segments and now at 5, it copies 2. This reference may point into the list, so it is used
    // before the push_back below, which can move the elements.
    const TopologicalPathPtr& before = parts.empty() ? m_shared : parts.back();
    const std::size_t from = before ? before->segmentCount() : 0;
    auto part = allocate();
    part->m_shared = before;
    part->m_sharedCount = static_cast<std::uint32_t>(from);
    part->m_segments.assign(m_segments.begin() + static_cast<std::ptrdiff_t>(from - m_sharedCount),
                            m_segments.end());
    part->m_memberCount = m_memberCount;
    keepNamesOfCopy(*this, *part);
    parts.push_back(std::move(part));
    return parts.back();
}

void TopologicalPath::thaw(std::size_t kept)
{
    if (m_rare) {
        auto& parts = m_rare->frozen;
        // Parts are ordered shortest first, so the outdated ones sit at the back. Paths already
        // sharing a dropped part keep it alive through their own m_shared.
        while (!parts.empty() && parts.back()->segmentCount() > kept) {
            parts.pop_back();
        }
    }
}

// Makes the path independent of its shared part, so that its leading segments can be changed or
// removed without touching other paths.
void TopologicalPath::ownSegments()
{
    if (!m_shared) {
        return;
    }
    const auto segments = getSegments();
    // The range also reads m_segments, so it is copied out in full before that list is replaced.
    Segments all(segments.begin(), segments.end());
    m_segments = std::move(all);
    // The names viewing kept copies are copied again before those copies may go.
    if (keepsNames()) {
        keepNames();
    }
    m_shared.reset();
    // m_memberCount needs no change, as it counted the shared members already.
    m_sharedCount = 0;
}

// Covers this part's own segments; the names in shared parts are kept by those parts.
void TopologicalPath::keepNames()
{
    const auto viewing = static_cast<std::size_t>(
        std::count_if(m_segments.begin(), m_segments.end(),
                      [](const Segment& segment) { return segment.name.viewsText(); }));
    if (viewing == 0) {
        return;
    }
    std::vector<std::string> kept;
    kept.reserve(viewing);
    for (auto& segment : m_segments) {
        if (segment.name.viewsText()) {
            // The reserved buffer never moves: the name can view its copy, also after the list is
            // moved into the kept names (which releases the copies of an earlier call only then).
            kept.emplace_back(segment.name.view());
            segment.name = SegmentName(kept.back());
        }
    }
    rare().keptNames = std::move(kept);
}

std::uint64_t TopologicalPath::countMembers(const Segments& segments)
{
    return static_cast<std::uint64_t>(
        std::count_if(segments.begin(), segments.end(),
                      [](const Segment& segment) { return segment.isMember(); }));
}

TopologicalPathPtr TopologicalPath::create(const NodePtr& node)
{
    auto path = allocate();
    path->appendNode(node);
    return path;
}

TopologicalPathPtr TopologicalPath::extend(const TopologicalPathPtr& path, const NodePtr& node,
                                           std::size_t firstName)
{
    // The paths extended from one state of a walk (the members of one body) share its segments.
    auto extended = allocate();
    // Freezing leaves the original path able to grow further: what is appended to it later does
    // not enter the part taken here.
    extended->m_shared = path->frozen();
    extended->m_sharedCount = static_cast<std::uint32_t>(extended->m_shared->segmentCount());
    extended->m_segments.reserve(segmentCountOf(node, firstName));
    extended->m_memberCount = path->m_memberCount;
    // Target names before firstName are skipped. Extending 4 segments by an assignment to a.b.c
    // with firstName 1 adds b and c, giving 6 segments and 2 more members.
    extended->appendNode(node, firstName);
    return extended;
}

TopologicalPathPtr TopologicalPath::prefix(const TopologicalPathPtr& path, std::uint64_t n)
{
    // Zero asks for a copy of the whole path, whereas firstSegments takes zero literally and gives
    // an empty one. The copy starts without the dependents and frozen parts of the original.
    if (n == 0) {
        auto copy = allocate();
        copy->m_shared = path->m_shared;
        copy->m_sharedCount = path->m_sharedCount;
        copy->m_segments = path->m_segments;
        copy->m_memberCount = path->m_memberCount;
        keepNamesOfCopy(*path, *copy);
        return copy;
    }
    return firstSegments(path, n);
}

TopologicalPathPtr TopologicalPath::firstSegments(const TopologicalPathPtr& path, std::uint64_t n)
{
    return leading(*path, std::min<std::uint64_t>(n, path->segmentCount()));
}

// The set must not be empty, as its first path is the reference for the rest. Paths a.b.c and
// a.b.d agree at 0 and 1 and differ at 2, so the result is a.b.
TopologicalPathPtr TopologicalPath::commonPrefix(const TopologicalPathSet& paths)
{
    const auto& first = *paths.begin();
    const auto leading = first->getSegments();
    std::size_t shortest = leading.size();
    for (const auto& path : paths) {
        shortest = std::min(shortest, path->getSegments().size());
    }
    std::size_t k = 0;
    for (; k < shortest; ++k) {
        const auto& reference = leading[k];
        const bool allEqual =
            std::none_of(paths.begin(), paths.end(), [&](const TopologicalPathPtr& path) {
                return path->getSegments()[k] != reference;
            });
        if (!allEqual) {
            break;
        }
    }
    return firstSegments(first, k);
}

// Returns how many members were added, not how many segments: a model or trait impl adds one
// segment yet returns 0. The caller adds the result to m_memberCount.
std::uint64_t TopologicalPath::appendSegments(const NodePtr& node, Segments& segments,
                                              std::size_t firstName)
{
    if (!node) {
        return 0;
    }
    if (node->isVarAssignment()) {
        const auto& target = static_cast<const VarAssignment&>(*node).getTargetSegments();
        for (std::size_t i = firstName; i < target.size(); ++i) {
            // The position is stored so that getToken and getType can find the matching target
            // name and declaration again.
            segments.push_back(
                Segment{node, nullptr, SegmentName(target[i].text), static_cast<std::uint32_t>(i)});
        }
        return target.size() - std::min(firstName, target.size());
    }
    if (node->isModelDeclaration() || node->isTraitImpl()) {
        segments.push_back(Segment{node, nullptr, SegmentName(), 0});
        return 0;
    }
    if (node->isAnnotation()) {
        segments.push_back(Segment{
            node, nullptr, SegmentName(static_cast<const Annotation&>(*node).getKey().text), 1});
        return 1;
    }
    return 0;
}

// --- Structure -------------------------------------------------------------------------

TopologicalPathPtr TopologicalPath::parent() const
{
    return leading(*this, parentSegmentCount());
}

// Take model M, member x, model T, member y. The first walk passes y and stops at T, the second
// finds x before it, and the result is 2: the parent of M.x.T.y is M.x. For M.x the walk reaches 0
// and the result is 1, leaving M.
std::size_t TopologicalPath::parentSegmentCount() const
{
    const auto segments = getSegments();
    const std::size_t n = segments.size();
    // A lone assignment has no enclosing body, so its parent is the empty path.
    if (n == 0 || (n == 1 && segments[0].node && segments[0].node->isVarAssignment())) {
        return 0;
    }
    // Walk back to the type boundary that lies before the last member segments; the walk
    // ends at 0 when there is none.
    std::size_t i = n - 1;
    bool memberSeen = false;
    for (; i >= 1; --i) {
        if (segments[i].isMember()) {
            memberSeen = true;
        } else if (memberSeen) {
            break;
        }
    }
    // No member follows the first segment, so the path is returned at its full length.
    if (!memberSeen) {
        return n;
    }
    // The attribute whose type that boundary is, if any, owns the body.
    for (std::size_t j = i; j >= 1; --j) {
        if (segments[j].isMember()) {
            return j + 1;
        }
    }
    return i + 1;
}

// Frozen parts survive this, since appending leaves the earlier segments as they were. Clearing
// m_unbound lets a later unbind release the node added here.
void TopologicalPath::appendNode(const NodePtr& node, std::size_t firstName)
{
    m_memberCount += static_cast<std::uint32_t>(appendSegments(node, m_segments, firstName));
    m_unbound = false;
}

void TopologicalPath::popNode()
{
    // The segments of the last node may reach back into the shared part, which must not be
    // shortened under other paths.
    ownSegments();
    if (m_segments.empty()) {
        return;
    }
    // Held by value: a reference would dangle once the segment it came from is popped. An
    // assignment to a.b filled two segments with this node, and both are removed.
    const NodePtr last = m_segments.back().node;
    while (!m_segments.empty() && m_segments.back().node == last) {
        if (m_segments.back().isMember()) {
            --m_memberCount;
        }
        m_segments.pop_back();
    }
    thaw(segmentCount());
}

// Keeps at most the given number of segments; a larger number changes nothing.
void TopologicalPath::truncate(std::size_t segmentCount)
{
    if (m_rare && this->segmentCount() > segmentCount) {
        thaw(segmentCount);
    }
    // A cut inside the shared part needs copies of its segments first. This also sets
    // m_sharedCount to 0, so the subtraction below cannot wrap.
    if (m_sharedCount > segmentCount) {
        ownSegments();
    }
    // From here on the number refers to own segments: with 3 shared and 2 own, truncating to 4
    // leaves 1 of its own.
    segmentCount -= m_sharedCount;
    while (m_segments.size() > segmentCount) {
        if (m_segments.back().isMember()) {
            --m_memberCount;
        }
        m_segments.pop_back();
    }
}

// Expects one type per member segment of the whole chain, in path order; any other number is
// logged and leaves the path unchanged.
void TopologicalPath::setOuterTypes(std::span<Type* const> types)
{
    if (types.size() != m_memberCount) {
        VELMORA_LOG_ERROR("Mismatching length in TopologicalPath::setOuterTypes ({} != {}) for {}",
                          types.size(), m_memberCount, toString());
        return;
    }
    // The leading parts take the types unless another path sharing them set others: the paths
    // that share segments agree on the types of the attributes those name. A part that holds the
    // types already got them with the parts that lead to it.
    const TopologicalPath* typed = nullptr;
    for (const auto* part = m_shared.get(); part && !typed; part = part->m_shared.get()) {
        // Each part reads from its first member on. With 2 members in the shared part and 1 here,
        // types A, B, C reach the shared part from A and this path from C.
        const auto fit = part->typesFit(types.subspan(part->leadingMemberCount()));
        if (fit == TypesFit::Differ) {
            // Another path has set different types on the shared segments, so this one takes
            // copies and the loop below then ends after this path.
            ownSegments();
            break;
        }
        typed = fit == TypesFit::Held ? part : nullptr;
    }
    for (auto* part = this; part && part != typed; part = part->m_shared.get()) {
        part->setOwnTypes(types.subspan(part->leadingMemberCount()));
    }
    // Frozen parts hold copies of the segments with their earlier types, so they must not be
    // handed out again.
    thaw();
    m_unbound = false;
}

// Sets the types of this path's own members and leaves those of the shared part as they are. False
// means nothing was changed, because nothing is shared or the number of types does not match the
// own members.
bool TopologicalPath::setOwnOuterTypes(std::span<Type* const> types)
{
    if (!m_shared || types.size() != m_memberCount - leadingMemberCount()) {
        return false;
    }
    setOwnTypes(types);
    // Without this, a shared part unbound earlier would return at once from the next unbind.
    m_shared->m_unbound = false;
    thaw();
    return true;
}

// Held types A, B against A, B are Held; A and none against A, B are Fill; A, C against A, B are
// Differ, which ends the scan at once. The span may run past this part's members, and the surplus
// is not read.
TopologicalPath::TypesFit TopologicalPath::typesFit(std::span<Type* const> types) const
{
    auto fit = TypesFit::Held;
    std::size_t k = 0;
    for (const auto& segment : m_segments) {
        if (segment.isMember()) {
            const auto& type = types[k++];
            if (segment.outerType != type) {
                if (segment.outerType) {
                    return TypesFit::Differ;
                }
                fit = TypesFit::Fill;
            }
        }
    }
    // Without members the part tells nothing of the parts that lead to it.
    return k == 0 ? TypesFit::Fill : fit;
}

// The span needs at least as many types as this part has members; further ones belong to later
// parts and are ignored.
void TopologicalPath::setOwnTypes(std::span<Type* const> types)
{
    std::size_t k = 0;
    for (auto& segment : m_segments) {
        if (segment.isMember()) {
            segment.outerType = types[k++];
        }
    }
    m_unbound = false;
}

void TopologicalPath::addDependent(const TopologicalPathPtr& other)
{
    // A path may be listed as its own dependent, except when its value is a model reference.
    if (other.get() == this) {
        auto value = getValue();
        if (value && value->isModelReference()) {
            return;
        }
    }
    m_unbound = false;
    // Once filled, the index decides on duplicates, and the list must grow with each successful
    // insert to keep both in step.
    if (m_rare && !m_rare->dependentIndex.empty()) {
        if (m_rare->dependentIndex.insert(other.get()).second) {
            m_dependents.push_back(other);
        }
        return;
    }
    if (std::find(m_dependents.begin(), m_dependents.end(), other) != m_dependents.end()) {
        return;
    }
    m_dependents.push_back(other);
    // The list has just outgrown the scan limit, so all its entries are indexed, including the one
    // just added.
    if (m_dependents.size() > scannedDependents) {
        auto& index = rare().dependentIndex;
        for (const auto& dependent : m_dependents) {
            index.insert(dependent.get());
        }
    }
}

void TopologicalPath::unbind()
{
    // A path is unbound with every model that lists it and with every release of its
    // document; only the first call has anything to release.
    if (m_unbound) {
        return;
    }
    m_unbound = true;
    // Long names view the nodes' tokens, which may go with the nodes.
    keepNames();
    for (auto& segment : m_segments) {
        segment.node.reset();
        segment.outerType = nullptr;
    }
    // The shared part is released too, which also takes the nodes from other paths that lead
    // through it.
    if (m_shared) {
        m_shared->unbind();
    }
    // Frozen parts carry node pointers of their own and would keep those nodes alive through this
    // path.
    thaw();
    releaseDependents();
}

// The index holds plain pointers, so it is emptied together with the list; addDependent then
// starts again with scanning.
void TopologicalPath::releaseDependents()
{
    m_dependents.clear();
    if (m_rare) {
        m_rare->dependentIndex.clear();
    }
}

// --- Queries ---------------------------------------------------------------------------

TypePtr TopologicalPath::getType() const
{
    const auto segments = getSegments();
    return segments.empty() ? TypePtr{} : segments.back().getType();
}

ExprPtr TopologicalPath::getValue() const
{
    const auto segments = getSegments();
    return segments.empty() ? ExprPtr{} : segments.back().getValue();
}

// Needs a path with at least one segment, since the last one is read unchecked.
bool TopologicalPath::isDeclaration() const
{
    const auto& node = getSegments().back().node;
    return node && node->isVarAssignment() &&
           static_cast<const VarAssignment&>(*node).hasTypeSegments();
}

// Needs at least one segment. An assignment to a.b makes this true by itself when both names were
// added, as both segments hold its node.
bool TopologicalPath::lastNodeRepeats() const
{
    const auto segments = getSegments();
    const auto& last = segments.back().node;
    return std::any_of(segments.begin(), segments.end() - 1,
                       [&](const Segment& segment) { return segment.node == last; });
}

std::string TopologicalPath::toString() const
{
    return toString(getSegments().size());
}

std::string TopologicalPath::toString(std::size_t count) const
{
    const auto segments = getSegments();
    // A count beyond the end means the whole path.
    count = std::min(count, segments.size());
    std::vector<std::string> names;
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        names.push_back(segments[i].getFullName());
    }
    return joinStrings(names, ".", 0);
}

// Drops the types between members: model M, member x, model T, member y give M.x.y if M is the
// full name of the first. The path must not be empty.
std::string TopologicalPath::toMemberString() const
{
    const auto segments = getSegments();
    std::vector<std::string> names;
    if (!segments.front().isMember()) {
        names.push_back(segments.front().getFullName());
    }
    for (const auto& segment : segments) {
        if (segment.isMember()) {
            names.push_back(segment.name.str());
        }
    }
    return joinStrings(names, ".", 0);
}

} // namespace velmora
