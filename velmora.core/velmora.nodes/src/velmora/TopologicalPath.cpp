#include "velmora/TopologicalPath.h"

#include "velmora/Annotation.h"
#include "velmora/Document.h"
#include "velmora/Expression.h"
#include "velmora/Log.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/StringUtils.h"
#include "velmora/TraitImpl.h"
#include "velmora/VarAssignment.h"

#include <algorithm>

namespace velmora {

// --- Segment ---------------------------------------------------------------------------

bool TopologicalPath::Segment::isModelOrTrait() const
{
    return node && (node->isModelDeclaration() || node->isTraitImpl());
}

TypePtr TopologicalPath::Segment::getType() const
{
    if (!node) {
        return {};
    }
    if (auto model = node->asModelDeclaration()) {
        return model;
    }
    if (auto trait = node->asTraitImpl()) {
        return trait->getTraitModel();
    }
    if (auto assignment = node->asVarAssignment()) {
        if (auto type = assignment->getType()) {
            return type;
        }
        const auto& declarations = assignment->getTargetDeclarations();
        if (index >= declarations.size() || !declarations[index]) {
            return {};
        }
        auto declaration = declarations[index]->asVarAssignment();
        return declaration ? declaration->getType() : TypePtr{};
    }
    if (auto annotation = node->asAnnotation()) {
        const auto& value = annotation->getValue();
        return value ? value->getType() : TypePtr{};
    }
    return {};
}

ExprPtr TopologicalPath::Segment::getValue() const
{
    if (!node) {
        return {};
    }
    if (auto assignment = node->asVarAssignment()) {
        return assignment->getValue();
    }
    return {};
}

Token TopologicalPath::Segment::getToken() const
{
    if (!node) {
        return Token::none();
    }
    if (auto model = node->asModelDeclaration()) {
        return model->getNameToken();
    }
    if (auto trait = node->asTraitImpl()) {
        auto traitModel = trait->getTraitModel();
        return traitModel ? traitModel->getNameToken() : Token::none();
    }
    if (auto assignment = node->asVarAssignment()) {
        const auto& target = assignment->getTargetSegments();
        return index < target.size() ? target[index] : Token::none();
    }
    if (auto annotation = node->asAnnotation()) {
        return annotation->getKey();
    }
    return Token::none();
}

DocPtr TopologicalPath::Segment::getDocument() const
{
    if (!node) {
        return {};
    }
    if (auto model = node->asModelDeclaration()) {
        return model->getOwningDocument();
    }
    if (auto trait = node->asTraitImpl()) {
        auto owner = trait->getOwningModel();
        return owner ? owner->getOwningDocument() : DocPtr{};
    }
    if (auto assignment = node->asVarAssignment()) {
        return assignment->getOwningDocument();
    }
    if (auto annotation = node->asAnnotation()) {
        return annotation->getOwningDocument();
    }
    return {};
}

std::string TopologicalPath::Segment::getFullName() const
{
    if (node) {
        if (auto model = node->asModelDeclaration()) {
            return model->getFullName(".");
        }
    }
    return name;
}

std::string TopologicalPath::Segment::getSourceId() const
{
    auto document = getDocument();
    return document ? document->getSourceId() : std::string("<null>");
}

bool TopologicalPath::Segment::isConstModel() const
{
    if (!node) {
        return false;
    }
    auto model = node->asModelDeclaration();
    return model && model->isConst();
}

bool TopologicalPath::Segment::operator!=(const Segment& other) const
{
    const bool bothModels = node && other.node && node->isModelDeclaration() && other.node->isModelDeclaration();
    const bool bothTraits = node && other.node && node->isTraitImpl() && other.node->isTraitImpl();
    if (bothModels || bothTraits) {
        return node != other.node;
    }
    return name != other.name;
}

// --- Factories -------------------------------------------------------------------------

TopologicalPathPtr TopologicalPath::fromSegments(Segments segments)
{
    TopologicalPathPtr path(new TopologicalPath());
    path->m_memberCount = countMembers(segments);
    path->m_segments = std::move(segments);
    return path;
}

std::uint64_t TopologicalPath::countMembers(const Segments& segments)
{
    return static_cast<std::uint64_t>(
        std::count_if(segments.begin(), segments.end(), [](const Segment& segment) { return segment.isMember(); }));
}

TopologicalPathPtr TopologicalPath::create(const NodePtr& node)
{
    TopologicalPathPtr path(new TopologicalPath());
    path->appendNode(node);
    return path;
}

TopologicalPathPtr TopologicalPath::extend(const TopologicalPathPtr& path, const NodePtr& node)
{
    auto extended = prefix(path, 0);
    extended->appendNode(node);
    return extended;
}

TopologicalPathPtr TopologicalPath::prefix(const TopologicalPathPtr& path, std::uint64_t n)
{
    if (n == 0) {
        TopologicalPathPtr copy(new TopologicalPath());
        copy->m_segments = path->m_segments;
        copy->m_memberCount = path->m_memberCount;
        return copy;
    }
    return firstSegments(path, n);
}

TopologicalPathPtr TopologicalPath::firstSegments(const TopologicalPathPtr& path, std::uint64_t n)
{
    const auto count = std::min<std::uint64_t>(n, path->m_segments.size());
    return fromSegments(Segments(path->m_segments.begin(), path->m_segments.begin() + static_cast<std::ptrdiff_t>(count)));
}

TopologicalPathPtr TopologicalPath::commonPrefix(const TopologicalPathSet& paths)
{
    const auto& first = *paths.begin();
    std::size_t shortest = first->m_segments.size();
    for (const auto& path : paths) {
        shortest = std::min(shortest, path->m_segments.size());
    }
    std::size_t k = 0;
    for (; k < shortest; ++k) {
        const auto& reference = first->m_segments[k];
        const bool allEqual = std::none_of(paths.begin(), paths.end(),
                                           [&](const TopologicalPathPtr& path) { return path->m_segments[k] != reference; });
        if (!allEqual) {
            break;
        }
    }
    return firstSegments(first, k);
}

std::uint64_t TopologicalPath::appendSegments(const NodePtr& node, Segments& segments)
{
    if (!node) {
        return 0;
    }
    if (auto assignment = node->asVarAssignment()) {
        const auto& target = assignment->getTargetSegments();
        for (std::size_t i = 0; i < target.size(); ++i) {
            segments.push_back(Segment{node, nullptr, target[i].text, i});
        }
        return target.size();
    }
    if (node->isModelDeclaration() || node->isTraitImpl()) {
        segments.push_back(Segment{node, nullptr, std::string(), 0});
        return 0;
    }
    if (auto annotation = node->asAnnotation()) {
        segments.push_back(Segment{node, nullptr, annotation->getKey().text, 1});
        return 1;
    }
    return 0;
}

// --- Structure -------------------------------------------------------------------------

TopologicalPathPtr TopologicalPath::parent() const
{
    const std::size_t n = m_segments.size();
    if (n == 0 || (n == 1 && m_segments[0].node && m_segments[0].node->isVarAssignment())) {
        return fromSegments({});
    }
    const auto leading = [this](std::size_t count) {
        return fromSegments(Segments(m_segments.begin(), m_segments.begin() + static_cast<std::ptrdiff_t>(count)));
    };

    // Walk back to the type boundary that lies before the last member segments; the walk
    // ends at 0 when there is none.
    std::size_t i = n - 1;
    bool memberSeen = false;
    for (; i >= 1; --i) {
        if (m_segments[i].isMember()) {
            memberSeen = true;
        } else if (memberSeen) {
            break;
        }
    }
    if (!memberSeen) {
        return leading(n);
    }
    // The attribute whose type that boundary is, if any, owns the body.
    for (std::size_t j = i; j >= 1; --j) {
        if (m_segments[j].isMember()) {
            return leading(j + 1);
        }
    }
    return leading(i + 1);
}

void TopologicalPath::appendNode(const NodePtr& node)
{
    m_memberCount += appendSegments(node, m_segments);
}

void TopologicalPath::popNode()
{
    if (m_segments.empty()) {
        return;
    }
    const NodePtr last = m_segments.back().node;
    while (!m_segments.empty() && m_segments.back().node == last) {
        if (m_segments.back().isMember()) {
            --m_memberCount;
        }
        m_segments.pop_back();
    }
}

void TopologicalPath::setOuterTypes(const std::vector<TypePtr>& types)
{
    if (types.size() != m_memberCount) {
        VELMORA_LOG_ERROR("Mismatching length in TopologicalPath::setOuterTypes ({} != {}) for {}", types.size(),
                          m_memberCount, toString());
        return;
    }
    std::size_t k = 0;
    for (auto& segment : m_segments) {
        if (segment.isMember()) {
            segment.outerType = types[k++];
        }
    }
}

void TopologicalPath::addDependent(const TopologicalPathPtr& other)
{
    const auto self = shared_from_this();
    if (other == self) {
        auto value = getValue();
        if (value && value->isModelReference()) {
            return;
        }
    }
    m_dependents.insert(other);
}

void TopologicalPath::unbind()
{
    for (auto& segment : m_segments) {
        segment.node.reset();
        segment.outerType.reset();
    }
    m_dependents.clear();
}

// --- Queries ---------------------------------------------------------------------------

TypePtr TopologicalPath::getType() const
{
    return m_segments.empty() ? TypePtr{} : m_segments.back().getType();
}

ExprPtr TopologicalPath::getValue() const
{
    return m_segments.empty() ? ExprPtr{} : m_segments.back().getValue();
}

bool TopologicalPath::isDeclaration() const
{
    const auto& node = m_segments.back().node;
    auto assignment = node ? node->asVarAssignment() : VarAssignPtr{};
    return assignment && assignment->hasTypeSegments();
}

bool TopologicalPath::lastNodeRepeats() const
{
    const auto& last = m_segments.back().node;
    return std::any_of(m_segments.begin(), m_segments.end() - 1,
                       [&](const Segment& segment) { return segment.node == last; });
}

std::string TopologicalPath::toString() const
{
    std::vector<std::string> names;
    names.reserve(m_segments.size());
    for (const auto& segment : m_segments) {
        names.push_back(segment.getFullName());
    }
    return joinStrings(names, ".", 0);
}

std::string TopologicalPath::toMemberString() const
{
    std::vector<std::string> names;
    if (!m_segments.front().isMember()) {
        names.push_back(m_segments.front().getFullName());
    }
    for (const auto& segment : m_segments) {
        if (segment.isMember()) {
            names.push_back(segment.name);
        }
    }
    return joinStrings(names, ".", 0);
}

} // namespace velmora
