#include "velmora/SymbolTreeNode.h"

#include "velmora/Annotation.h"
#include "velmora/CycleFoundError.h"
#include "velmora/Log.h"
#include "velmora/MemberAccess.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/StringParameterError.h"
#include "velmora/SymbolTree.h"
#include "velmora/TraitImpl.h"
#include "velmora/VarAssignment.h"

#include <algorithm>
#include <unordered_map>

namespace velmora {

namespace {

const std::string docAnnotationKey = "doc";

// The assignment a member entry of a body holds, or null: a model's or trait implementation's
// members may be other nodes. The node kinds are told apart by the node type; the cast relies
// on that check.
const VarAssignment* assignmentIn(const NodePtr& entry)
{
    return entry && entry->isVarAssignment() ? static_cast<const VarAssignment*>(entry.get())
                                             : nullptr;
}

const VarAssignment* assignmentIn(const VarAssignPtr& entry)
{
    return entry.get();
}

// The same assignment, shared, for an entry that holds one.
VarAssignPtr sharedAssignment(const NodePtr& entry)
{
    return std::static_pointer_cast<VarAssignment>(entry);
}

const VarAssignPtr& sharedAssignment(const VarAssignPtr& entry)
{
    return entry;
}

// Calls `grow(annotations, skipDoc, members)` with the lists of the body that the last node of
// a path is, as every growth step walks them: a model's or trait implementation's annotations
// leave out "doc", an assignment's keep it.
template <typename Grow>
void withBodyOf(const Node& node, Grow&& grow)
{
    if (node.isModelDeclaration()) {
        const auto& model = static_cast<const ModelDeclaration&>(node);
        grow(model.getAnnotations(), true, model.getMembers());
    } else if (node.isTraitImpl()) {
        const auto& trait = static_cast<const TraitImpl&>(node);
        grow(trait.getAnnotations(), true, trait.getMembers());
    } else if (node.isVarAssignment()) {
        const auto& assignment = static_cast<const VarAssignment&>(node);
        grow(assignment.getAnnotations(), false, assignment.getNestedAssignments());
    }
}

// Whether the model is being expanded further up the walking path.
bool isExpanding(const SymbolTreeNode::Growth& growth, const Node& model)
{
    const auto& models = growth.expandingModels;
    return std::find(models.begin(), models.end(), &model) != models.end();
}

// Appends a node to the walking path for as long as it lives.
class Step {
public:
    Step(TopologicalPath& path, const NodePtr& node)
        : m_path(path)
        , m_length(path.getSegments().size())
    {
        m_path.appendNode(node);
    }
    ~Step() { m_path.truncate(m_length); }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

private:
    TopologicalPath& m_path;
    std::size_t m_length;
};

// Adds a node to the walk of the growth of branches for as long as it lives, pending: it joins
// the walking path only when the path is read (walkingPath).
class PendingStep {
public:
    PendingStep(SymbolTreeNode::Growth& growth, NodePtr node)
        : m_growth(growth)
    {
        m_growth.pending.push_back({std::move(node), 0, 0});
    }
    ~PendingStep()
    {
        auto& pending = m_growth.pending;
        if (m_growth.synced == pending.size()) {
            m_growth.path->truncate(pending.back().before);
            --m_growth.synced;
        }
        pending.pop_back();
    }
    PendingStep(const PendingStep&) = delete;
    PendingStep& operator=(const PendingStep&) = delete;

private:
    SymbolTreeNode::Growth& m_growth;
};

// The walking path of the growth of branches with every pending node joined.
TopologicalPath& walkingPath(SymbolTreeNode::Growth& growth)
{
    auto& path = *growth.path;
    for (; growth.synced < growth.pending.size(); ++growth.synced) {
        auto& step = growth.pending[growth.synced];
        step.before = path.getSegments().size();
        path.appendNode(step.node);
        step.after = path.getSegments().size();
    }
    return path;
}

// Whether a member of a body grows a branch of its own below another member's: its target
// reaches through the other's (a.b beside a) and it brings a type or a block.
bool growsBelow(const VarAssignment& inner, const VarAssignment& outer)
{
    const auto& innerTarget = inner.getTargetSegments();
    const auto& outerTarget = outer.getTargetSegments();
    return innerTarget.size() > outerTarget.size() &&
           std::equal(outerTarget.begin(), outerTarget.end(), innerTarget.begin(),
                      [](const Token& a, const Token& b) { return a.text == b.text; });
}

// Whether a member's target reaches through more than one name and it brings a type or a block:
// only such a member grows before another member.
template <typename Entry>
bool isDottedGrowing(const Entry& entry)
{
    const auto* member = assignmentIn(entry);
    return member && member->getTargetSegments().size() > 1 && member->isValid() &&
           (member->hasTypeSegments() || !member->getNestedAssignments().empty());
}

// Appends to `order` the later members that grow below member k (growsBelow), each after those
// that grow below it, then k; marks the members it appends in `done`.
template <typename Members>
void appendAfterMembersBelow(const Members& members, std::size_t k,
                             const std::vector<std::size_t>& dotted, std::vector<bool>& done,
                             std::vector<std::size_t>& order)
{
    done[k] = true;
    if (const auto* outer = assignmentIn(members[k]); outer && outer->isValid()) {
        for (const auto j : dotted) {
            if (j > k && !done[j] && growsBelow(*assignmentIn(members[j]), *outer)) {
                appendAfterMembersBelow(members, j, dotted, done, order);
            }
        }
    }
    order.push_back(k);
}

// The order in which the types of a body's members grow into the tree, as member indexes; empty
// for the members' own order, which nearly every body keeps. A member that reaches below another
// (a.b becomes B, or a.b: with a block, beside a is A) grows just before that other, as it would
// when written in the other's block: the first to reach a node gives it its declaration and
// values, so what B brings to a.b wins over what A's members bring to b.
template <typename Members>
std::vector<std::size_t> growthOrder(const Members& members)
{
    std::vector<std::size_t> dotted;
    for (std::size_t k = 0; k < members.size(); ++k) {
        if (isDottedGrowing(members[k])) {
            dotted.push_back(k);
        }
    }
    std::vector<std::size_t> order;
    if (dotted.empty()) {
        return order;
    }
    std::vector<bool> done(members.size());
    order.reserve(members.size());
    for (std::size_t k = 0; k < members.size(); ++k) {
        if (!done[k]) {
            appendAfterMembersBelow(members, k, dotted, done, order);
        }
    }
    return order;
}

// The model to stop at when growing a member's type: with "becomes", the type that the
// re-typed attribute had before.
ModelDeclPtr skipModelOf(const VarAssignment& member)
{
    const auto& declarations = member.getTargetDeclarations();
    if (member.getKeywordKind() != TokenType::Becomes || declarations.empty()) {
        return nullptr;
    }
    auto declaration = declarations.back() ? declarations.back()->asVarAssignment() : nullptr;
    if (!declaration || !declaration->getType()) {
        return nullptr;
    }
    return declaration->getType()->asModelDeclaration();
}

// The model a typed member grows into, or empty.
ModelDeclPtr memberModelType(const VarAssignment& member)
{
    if (!member.hasTypeSegments() || member.getTargetDeclarations().empty()) {
        return nullptr;
    }
    auto type = member.getType();
    if (!type || !type->isModelDeclaration()) {
        return nullptr;
    }
    // The node kinds are told apart by the node type; the cast relies on that check.
    return std::static_pointer_cast<ModelDeclaration>(std::move(type));
}

// Calls `into` with each body whose content the last node of the walking path takes over: a
// model's valid traits and its base model (unless that is `skipModel`), or a trait
// implementation's base trait implementation. A trait implementation holds the copies of its
// trait model's members, and its base trait implementation those of the trait model's base: the
// tree grows from these copies, which the analysis binds in the implementing model, never from
// the trait models' own members.
template <typename Into>
void growExtensions(const NodePtr& last, const ModelDeclPtr& skipModel, Into into)
{
    // The node kinds are told apart by the node type; the casts rely on that check.
    if (last->isModelDeclaration()) {
        const auto& model = static_cast<const ModelDeclaration&>(*last);
        for (const auto& trait : model.getTraits()) {
            if (trait && trait->isValid()) {
                into(trait);
            }
        }
        const auto& base = model.getBaseModel();
        if (base && base != skipModel) {
            into(base);
        }
    } else if (last->isTraitImpl()) {
        const auto base = static_cast<const TraitImpl&>(*last).getBaseTrait();
        if (base && base->isValid()) {
            into(base);
        }
    }
}

// The source id of the document that holds a segment's token (a trait segment's token is the
// trait model's name).
std::string tokenSourceId(const TopologicalPath::Segment& segment)
{
    if (segment.node && segment.node->isTraitImpl()) {
        const auto trait = static_cast<const TraitImpl&>(*segment.node).getTraitModel();
        return trait ? trait->getSourceId() : std::string{};
    }
    return segment.getSourceId();
}

} // namespace

SymbolTreeNode& SymbolTreeNode::Store::make()
{
    // Blocks grow from a few nodes for the small trees of short models to many for the large.
    constexpr std::size_t firstBlock = 16;
    constexpr std::size_t largestBlock = 1024;
    if (m_blocks.empty() || m_used == m_blockSize) {
        m_blockSize = m_blocks.empty() ? firstBlock : std::min(m_blockSize * 2, largestBlock);
        m_blocks.emplace_back(new SymbolTreeNode[m_blockSize]);
        m_used = 0;
    }
    return m_blocks.back()[m_used++];
}

struct SymbolTreeNode::Rare {
    std::unordered_map<std::string_view, SymbolTreeNode*> childIndex;
    std::vector<TopologicalPathPtr> annotations;
    std::string longName;
};

SymbolTreeNode::Rare& SymbolTreeNode::rare()
{
    if (!m_rare) {
        m_rare = std::make_unique<Rare>();
    }
    return *m_rare;
}

SymbolTreeNode* SymbolTreeNode::childNamed(std::string_view name) const
{
    if (m_rare && !m_rare->childIndex.empty()) {
        const auto found = m_rare->childIndex.find(name);
        return found == m_rare->childIndex.end() ? nullptr : found->second;
    }
    for (auto* child = m_firstChild; child; child = child->m_nextSibling) {
        if (child->m_name == name) {
            return child;
        }
    }
    return nullptr;
}

SymbolTreeNode* SymbolTreeNode::getOrCreateChild(const std::string& name, Store& nodes)
{
    if (auto* found = childNamed(name)) {
        return found;
    }
    auto* added = &nodes.make();
    added->m_parent = this;
    added->m_heldName = SegmentName(name);
    if (added->m_heldName.viewsText()) {
        auto& kept = added->rare().longName;
        kept = name;
        added->m_heldName = SegmentName(kept);
    }
    added->m_name = added->m_heldName.view();
    (m_lastChild ? m_lastChild->m_nextSibling : m_firstChild) = added;
    m_lastChild = added;
    ++m_childCount;
    if (m_rare && !m_rare->childIndex.empty()) {
        m_rare->childIndex.emplace(added->getName(), added);
    } else if (m_childCount > scannedChildren) {
        auto& index = rare().childIndex;
        index.reserve(m_childCount);
        for (auto* each = m_firstChild; each; each = each->m_nextSibling) {
            index.emplace(each->getName(), each);
        }
    }
    return added;
}

SymbolTreeNode* SymbolTreeNode::walkTargetCreating(const VarAssignment& member, Store& nodes)
{
    auto* node = this;
    for (const auto& token : member.getTargetSegments()) {
        node = node->getOrCreateChild(token.text, nodes);
    }
    return node;
}

const SymbolTreeNode* SymbolTreeNode::nodeInRange(const TopologicalPath& path,
                                                  std::size_t firstSegment,
                                                  std::size_t endSegment) const
{
    const auto& segments = path.getSegments();
    const auto end = std::min(endSegment, segments.size());
    const auto* node = this;
    for (std::size_t i = firstSegment; i < end && node; ++i) {
        if (segments[i].isMember()) {
            node = node->childNamed(segments[i].name.view());
        }
    }
    return node;
}

void SymbolTreeNode::collectAssignedPaths(PathList& out, SymbolTreeNodeList* nodes) const
{
    if (m_assignedPath) {
        out.push_back(m_assignedPath);
        if (nodes) {
            nodes->push_back(this);
        }
    }
    for (const auto* child = m_firstChild; child; child = child->m_nextSibling) {
        child->collectAssignedPaths(out, nodes);
    }
}

void SymbolTreeNode::collectAnnotationPaths(PathList& out, SymbolTreeNodeList* nodes) const
{
    if (m_rare) {
        const auto& annotations = m_rare->annotations;
        out.insert(out.end(), annotations.begin(), annotations.end());
        if (nodes) {
            nodes->insert(nodes->end(), annotations.size(), this);
        }
    }
    for (const auto* child = m_firstChild; child; child = child->m_nextSibling) {
        child->collectAnnotationPaths(out, nodes);
    }
}

void SymbolTreeNode::declare(VarAssignPtr declaration)
{
    m_declaration = std::move(declaration);
    // Asked of every declaration later, when it is no longer at hand.
    m_declaredType = m_declaration ? m_declaration->getDeclaredType() : nullptr;
    m_valuelessModel = m_declaredType && m_declaredType->isModelDeclaration() ? -1 : 0;
}

void SymbolTreeNode::appendDeclaration(TopologicalPath& path) const
{
    const auto names = m_declaration->getTargetSegments().size();
    // A root's own segments begin every path of its tree.
    if (!m_parent) {
        return;
    }
    std::size_t below = 1;
    for (const auto* above = m_parent; above->m_parent && !above->m_declaration;
         above = above->m_parent) {
        ++below;
    }
    path.appendNode(m_declaration, names - std::min(below, names));
}

bool SymbolTreeNode::ValuelessModels::needsNoAssignment(const ModelDeclaration& model)
{
    const auto [answer, added] = m_answers.try_emplace(&model, false);
    if (added) {
        answer->second = model.needsNoAssignment();
    }
    return answer->second;
}

bool SymbolTreeNode::declaresValuelessModel(ValuelessModels& models) const
{
    if (m_valuelessModel < 0) {
        const auto model = m_declaredType ? m_declaredType->asModelDeclaration() : nullptr;
        m_valuelessModel = model && models.needsNoAssignment(*model) ? 1 : 0;
    }
    return m_valuelessModel == 1;
}

void SymbolTreeNode::collectValuelessDeclarationPaths(PathList& out, TopologicalPath& path,
                                                      ValuelessModels& models,
                                                      SymbolTreeNodeList* nodes) const
{
    SymbolTreeNodeList declared;
    collectValuelessDeclarationPaths(out, path, declared, models, nodes);
}

void SymbolTreeNode::collectValuelessDeclarationPaths(PathList& out, TopologicalPath& path,
                                                      SymbolTreeNodeList& declared,
                                                      ValuelessModels& models,
                                                      SymbolTreeNodeList* nodes) const
{
    if (!m_declaration) {
        for (const auto* child = m_firstChild; child; child = child->m_nextSibling) {
            child->collectValuelessDeclarationPaths(out, path, declared, models, nodes);
        }
        return;
    }
    if (declaresValuelessModel(models)) {
        // The path is built only here: most declarations are not of valueless models.
        auto valueless = TopologicalPath::prefix(path.shared_from_this(), 0);
        for (const auto* above : declared) {
            above->appendDeclaration(*valueless);
        }
        appendDeclaration(*valueless);
        out.push_back(std::move(valueless));
        if (nodes) {
            nodes->push_back(this);
        }
    }
    declared.push_back(this);
    for (const auto* child = m_firstChild; child; child = child->m_nextSibling) {
        child->collectValuelessDeclarationPaths(out, path, declared, models, nodes);
    }
    declared.pop_back();
}

void SymbolTreeNode::collectMemberAccessPaths(const MemberAccessPtr& access, PathList& out,
                                              std::size_t startIndex) const
{
    if (const auto* node = memberAccessNode(access, startIndex)) {
        node->collectAssignedPaths(out);
    }
}

const SymbolTreeNode* SymbolTreeNode::memberAccessNode(const MemberAccessPtr& access,
                                                       std::size_t startIndex) const
{
    if (!access || !access->isIdentifierChain()) {
        return nullptr;
    }
    std::vector<std::string> names;
    access->collectSegments(names);
    const auto* node = this;
    for (std::size_t i = startIndex; i < names.size() && node; ++i) {
        if (names[i] != "this") {
            node = node->childNamed(names[i]);
        }
    }
    return node;
}

void SymbolTreeNode::appendOuterTypes(std::vector<TypePtr>& types, const TopologicalPath& path,
                                      std::size_t limit, std::size_t firstSegment) const
{
    const auto& segments = path.getSegments();
    const std::size_t end = limit > 0 && limit < segments.size() ? limit + 1 : segments.size();
    const auto* node = this;
    for (std::size_t i = firstSegment; i < end; ++i) {
        const auto& segment = segments[i];
        if (!segment.isMember()) {
            continue;
        }
        if (segment.node && segment.node->isAnnotation()) {
            types.push_back(segment.getType());
            continue;
        }
        node = node->childNamed(segment.name.view());
        if (!node) {
            return;
        }
        types.push_back(node->m_declaredType);
    }
}

bool SymbolTreeNode::appendOuterTypesUpTo(std::vector<TypePtr>& types, const TopologicalPath& path,
                                          std::size_t firstSegment,
                                          const SymbolTreeNode& root) const
{
    const auto segments = path.getSegments();
    const auto parts = segments.partsFrom(std::min(firstSegment, segments.size()));
    const auto base = types.size();
    auto members = base;
    for (const auto& part : parts) {
        members += static_cast<std::size_t>(std::count_if(
            part.begin(), part.end(), [](const auto& segment) { return segment.isMember(); }));
    }
    types.resize(members);
    // Filled from the back, going up from this node.
    auto slot = types.size();
    const auto* node = this;
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        for (auto segment = part->rbegin(); segment != part->rend(); ++segment) {
            if (!segment->isMember()) {
                continue;
            }
            --slot;
            if (segment->node && segment->node->isAnnotation()) {
                types[slot] = segment->getType();
                continue;
            }
            if (!node || node == &root || node->getName() != segment->name) {
                types.resize(base);
                return false;
            }
            types[slot] = node->m_declaredType;
            node = node->m_parent;
        }
    }
    if (node != &root) {
        types.resize(base);
        return false;
    }
    return true;
}

const SymbolTreeNode* SymbolTreeNode::nodeAbove(const TopologicalPath& path,
                                                std::size_t segmentCount) const
{
    const auto segments = path.getSegments();
    const auto* node = this;
    for (const auto& part : segments.partsFrom(std::min(segmentCount, segments.size()))) {
        for (const auto& segment : part) {
            if (segment.isMember() && !(segment.node && segment.node->isAnnotation())) {
                node = node->m_parent;
            }
        }
    }
    return node;
}

TopologicalPathPtr SymbolTreeNode::assign(const TopologicalPathPtr& path, const SymbolTree& tree)
{
    // A path of two or more segments names this node: its declared type in the tree is this
    // node's, without walking to it again.
    const bool namesThisNode = path->getSegments().size() >= 2;
    const auto value = path->getValue();
    const auto valueType = value ? value->getType() : nullptr;
    const auto declaredType = !namesThisNode  ? tree.getDeclaredType(path)
                              : m_declaration ? m_declaration->getType()
                                              : nullptr;
    if (valueType && declaredType && value->isValid() &&
        !valueType->isConvertibleTo(declaredType)) {
        return nullptr;
    }
    if (m_assignedPath) {
        return nullptr;
    }
    m_assignedPath = path;
    return path;
}

void SymbolTreeNode::growBranches(Growth& growth, const ModelDeclPtr& skipModel)
{
    if (growth.pending.empty()) {
        // At the root: the path holds the root alone.
        const auto segments = growth.path->getSegments();
        if (segments.empty()) {
            return;
        }
        if (segments.size() == 1 && segments.back().node->isVarAssignment()) {
            declare(segments.back().node->asVarAssignment());
            return;
        }
    }
    // Held apart: the walk below adds to the pending nodes.
    const auto last = growth.pending.empty() ? growth.path->getSegments().back().node
                                             : growth.pending.back().node;
    const bool model = last->isModelDeclaration();
    if (model) {
        if (isExpanding(growth, *last)) {
            const auto& path = walkingPath(growth);
            // The length of the path up to the model expanded with `count` nodes pending.
            const auto lengthWith = [&](std::size_t count) {
                if (count > 0) {
                    return growth.pending[count - 1].after;
                }
                return growth.pending.empty() ? path.getSegments().size()
                                              : growth.pending.front().before;
            };
            std::vector<std::size_t> lengths;
            for (const auto count : growth.expanding) {
                lengths.push_back(lengthWith(count));
            }
            // The paths of the models being expanded are prefixes of one another: the outermost
            // is the part they share.
            const auto token = path.getSegments()[lengths.front() - 1].getToken();
            const auto sourceId = static_cast<const ModelDeclaration&>(*last).getSourceId();
            growth.reporter.reportError(CircularDependency::create(
                token.line, token.column, sourceId, describeCycle(path, lengths)));
            return;
        }
        growth.expanding.push_back(growth.pending.size());
        growth.expandingModels.push_back(last.get());
    }
    withBodyOf(*last, [&](const auto& annotations, bool skipDoc, const auto& members) {
        growBranchesFromMembers(growth, annotations, skipDoc, members);
        growBranchesFromTypes(growth, members);
    });
    growExtensions(last, skipModel, [&](const NodePtr& body) {
        PendingStep step(growth, body);
        growBranches(growth, skipModel);
    });
    if (model) {
        growth.expanding.pop_back();
        growth.expandingModels.pop_back();
    }
}

template <typename Members>
void SymbolTreeNode::growBranchesFromMembers(Growth& growth,
                                             const std::vector<AnnotationPtr>& annotations,
                                             bool skipDoc, const Members& members)
{
    for (const auto& annotation : annotations) {
        if (!annotation) {
            continue;
        }
        const auto& key = annotation->getKey().text;
        if (skipDoc && key == docAnnotationKey) {
            continue;
        }
        // An annotation path ends in a segment named by its key.
        const bool seen = m_rare && std::any_of(m_rare->annotations.begin(),
                                                m_rare->annotations.end(), [&](const auto& path) {
                                                    return path->getSegments().back().name == key;
                                                });
        if (!seen) {
            walkingPath(growth);
            rare().annotations.push_back(TopologicalPath::extend(growth.path, annotation));
        }
    }
    for (const auto& entry : members) {
        const auto* member = assignmentIn(entry);
        if (!member || !member->isValid()) {
            continue;
        }
        const auto node = walkTargetCreating(*member, growth.nodes);
        if (member->hasTypeSegments() && !node->m_declaration) {
            node->declare(sharedAssignment(entry));
        }
        const auto& nested = member->getNestedAssignments();
        if (!member->getAnnotations().empty() || !nested.empty()) {
            PendingStep step(growth, entry);
            node->growBranchesFromMembers(growth, member->getAnnotations(), false, nested);
        }
    }
}

template <typename Members>
void SymbolTreeNode::growBranchesFromTypes(Growth& growth, const Members& members)
{
    const auto order = growthOrder(members);
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto& entry = members[order.empty() ? i : order[i]];
        const auto* member = assignmentIn(entry);
        if (!member || !member->isValid()) {
            continue;
        }
        const auto type = memberModelType(*member);
        const auto& nested = member->getNestedAssignments();
        if (nested.empty() && !type) {
            continue;
        }
        // The member's branch was made with the members: the walk finds it.
        const auto node = walkTargetCreating(*member, growth.nodes);
        PendingStep step(growth, entry);
        node->growBranchesFromTypes(growth, nested);
        if (type) {
            PendingStep typeStep(growth, type);
            node->growBranches(growth, skipModelOf(*member));
        }
    }
}

void SymbolTreeNode::growMaxPaths(Growth& growth, const ModelDeclPtr& skipModel)
{
    auto& path = *growth.path;
    // Read before the walk below appends to the path.
    const auto segments = path.getSegments();
    const auto size = segments.size();
    if (size == 0) {
        return;
    }
    const auto last = segments.back().node;
    if (size == 1 && last->isVarAssignment()) {
        growth.assigned += m_assignedPath ? 0 : 1;
        m_assignedPath = TopologicalPath::prefix(growth.path, 0);
        return;
    }
    const bool model = last->isModelDeclaration();
    if (model) {
        if (isExpanding(growth, *last)) {
            return;
        }
        growth.expandingModels.push_back(last.get());
    }
    withBodyOf(*last, [&](const auto&, bool, const auto& members) {
        const auto found = growMaxPathsFromMembers(growth, members, ++growth.bodies);
        growMaxPathsFromTypes(growth, members, found);
    });
    growExtensions(last, skipModel, [&](const NodePtr& body) {
        Step step(path, body);
        growMaxPaths(growth, skipModel);
    });
    if (model) {
        growth.expandingModels.pop_back();
    }
}

template <typename Members>
std::size_t SymbolTreeNode::growMaxPathsFromMembers(Growth& growth, const Members& members,
                                                    std::uint64_t body)
{
    for (std::size_t k = 0; k < members.size(); ++k) {
        const auto& entry = members[k];
        const auto* member = assignmentIn(entry);
        if (!member || !member->isValid()) {
            continue;
        }
        auto* node = this;
        bool overridden = false;
        for (const auto& token : member->getTargetSegments()) {
            node = node->childNamed(token.text);
            if (!node) {
                VELMORA_LOG_ERROR("Missing branch for {}",
                                  TopologicalPath::extend(growth.path, entry)->toString());
                return k;
            }
            overridden = overridden || (node->m_assignedPath && node->m_assignedInBody != body);
        }
        if (!member->getValue()) {
            if (!member->getNestedAssignments().empty() && !overridden) {
                Step step(*growth.path, entry);
                node->growMaxPathsFromMembers(growth, member->getNestedAssignments(), body);
            }
            continue;
        }
        if (node->m_seenInBody == body) {
            growth.reporter.reportError(
                SymbolAlreadyAssigned::create(member->getTargetSegments().back(),
                                              growth.path->getSegments().back().getSourceId()));
            continue;
        }
        node->m_seenInBody = body;
        if (!overridden && node->assign(TopologicalPath::extend(growth.path, entry), growth.tree)) {
            node->m_assignedInBody = body;
            ++growth.assigned;
        }
    }
    return members.size();
}

template <typename Members>
void SymbolTreeNode::growMaxPathsFromTypes(Growth& growth, const Members& members,
                                           std::size_t found)
{
    const auto order = growthOrder(members);
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto k = order.empty() ? i : order[i];
        const auto& entry = members[k];
        const auto* member = assignmentIn(entry);
        if (!member || !member->isValid()) {
            continue;
        }
        // A member that grows nothing is walked only to find a missing branch.
        const auto type = memberModelType(*member);
        if (k < found && member->getNestedAssignments().empty() && (!type || type->isTrait())) {
            continue;
        }
        auto* node = this;
        bool overridden = false;
        for (const auto& token : member->getTargetSegments()) {
            node = node->childNamed(token.text);
            if (!node) {
                VELMORA_LOG_ERROR("Missing branch for {}",
                                  TopologicalPath::extend(growth.path, entry)->toString());
                return;
            }
            overridden = overridden || node->m_assignedPath;
        }
        const bool growType = type && !type->isTrait() && !overridden;
        if (member->getNestedAssignments().empty() && !growType) {
            continue;
        }
        Step step(*growth.path, entry);
        node->growMaxPathsFromTypes(growth, member->getNestedAssignments());
        if (growType) {
            Step typeStep(*growth.path, type);
            node->growMaxPaths(growth, skipModelOf(*member));
        }
    }
}

void SymbolTreeNode::checkCompleteness(TopologicalPath& path, ErrorReporter& reporter,
                                       ValuelessModels& models) const
{
    if (!m_declaration) {
        for (const auto* child = m_firstChild; child; child = child->m_nextSibling) {
            child->checkCompleteness(path, reporter, models);
        }
        return;
    }
    if (m_assignedPath) {
        return;
    }
    if (declaresValuelessModel(models)) {
        return;
    }
    const auto length = path.getSegments().size();
    appendDeclaration(path);
    if (m_firstChild) {
        for (const auto* child = m_firstChild; child; child = child->m_nextSibling) {
            child->checkCompleteness(path, reporter, models);
        }
    } else {
        // File, line and column all come from the document holding the position's token.
        const auto& segments = path.getSegments();
        const auto parent = path.parent();
        const auto* at = segments.size() >= 2             ? &segments[1]
                         : !parent->getSegments().empty() ? &parent->getSegments().back()
                                                          : nullptr;
        const auto position = at ? at->getToken() : Token{};
        const auto owningModel = m_declaration->getOwningModel();
        const auto sourceId =
            at ? tokenSourceId(*at) : (owningModel ? owningModel->getSourceId() : "");
        reporter.reportError(MissingAssignmentError::create(position.line, position.column,
                                                            sourceId, path.toMemberString()));
    }
    path.truncate(length);
}

std::string SymbolTreeNode::describeCycle(const TopologicalPath& path,
                                          const std::vector<std::size_t>& lengths)
{
    std::string text;
    for (const auto length : lengths) {
        if (!text.empty()) {
            text += ", ";
        }
        text += path.toString(length);
        if (const auto& model = path.getSegments()[length - 1].node) {
            model->setValid(false);
        }
    }
    return text;
}

} // namespace velmora
