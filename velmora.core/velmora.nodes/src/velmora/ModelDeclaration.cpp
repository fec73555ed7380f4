/*
 * Implements the model node: its member list, its symbol table, and the searches that lead from a
 * model to those it inherits from. The chain lookups walk baseChain, which yields each model once
 * even when the bases form a cycle. searchSymbolMaps also takes in the traits along that chain,
 * while findMemberOfKind and needsNoAssignment recurse with a set of models to end cycles. Symbol
 * searches read m_symbols and member searches scan m_members. The links to the document, the base
 * model and the symbols last until unbind, which saves the namespace so that the full name can
 * still be built.
 */
#include "velmora/ModelDeclaration.h"

#include "velmora/Annotation.h"
#include "velmora/Deletion.h"
#include "velmora/Document.h"
#include "velmora/MakeShared.h"
#include "velmora/MethodDeclaration.h"
#include "velmora/NodeVisitor.h"
#include "velmora/Segments.h"
#include "velmora/StringUtils.h"
#include "velmora/TopologicalPath.h"
#include "velmora/TraitImpl.h"
#include "velmora/VarAssignment.h"

#include <algorithm>

namespace velmora {

namespace {

// A method named `name`, or an assignment whose last target name is `name`.
bool isMemberNamed(const NodePtr& member, const std::string& name)
{
    if (const MethodDeclPtr method = member->asMethodDeclaration()) {
        return method->getNameToken().text == name;
    }
    if (const VarAssignPtr assignment = member->asVarAssignment()) {
        const auto& segments = assignment->getTargetSegments();
        // An assignment to a.b answers to b, not to a or a.b; one without target segments matches
        // no name.
        return !segments.empty() && segments.back().text == name;
    }
    return false;
}

// Tokens first..last (inclusive, cut at the end of the list) joined with "."; empty when the
// range holds no token.
std::string joinSegmentRange(std::span<const Token> segments, std::size_t first, std::size_t last)
{
    const std::size_t count = ModelDeclaration::segmentRangeSize(segments, first, last);
    return count == 0 ? std::string() : segmentsToString(segments.subspan(first, count));
}

} // namespace

ModelDeclaration::ModelDeclaration(Token qualifier, Token name, Token external,
                                   std::vector<Token> extendsSegments,
                                   std::vector<AnnotationPtr> annotations,
                                   std::vector<TraitImplPtr> traits,
                                   std::vector<DeletionPtr> deletions, std::vector<NodePtr> members)
    : Type(NodeType::ModelDeclaration)
    , m_qualifier(qualifier)
    , m_name(std::move(name))
    , m_external(external)
    , m_extendsSegments(std::move(extendsSegments))
    , m_annotations(std::move(annotations))
    , m_traits(std::move(traits))
    , m_deletions(std::move(deletions))
    , m_members(std::move(members))
{}

// Models are made through makeShared because accept calls shared_from_this, which needs a shared
// pointer to own the model.
ModelDeclPtr ModelDeclaration::create(Token qualifier, Token name, Token external,
                                      std::vector<Token> extendsSegments,
                                      std::vector<AnnotationPtr> annotations,
                                      std::vector<TraitImplPtr> traits,
                                      std::vector<DeletionPtr> deletions,
                                      std::vector<NodePtr> members)
{
    return makeShared<ModelDeclaration>(
        std::move(qualifier), std::move(name), std::move(external), std::move(extendsSegments),
        std::move(annotations), std::move(traits), std::move(deletions), std::move(members));
}

// Only the member list grows: findMember sees the new nodes at once, while m_symbols is left as it
// is.
void ModelDeclaration::addMembers(const std::vector<NodePtr>& members)
{
    m_members.insert(m_members.end(), members.begin(), members.end());
}

void ModelDeclaration::removeInvalidMembers()
{
    removeInvalidNodes(m_members);
}

std::string ModelDeclaration::getSourceId() const
{
    return m_owningDocument ? m_owningDocument->getSourceId() : std::string();
}

// A bound model reads the namespace from its document, an unbound one uses the copy saved by
// unbind. Namespace parts a and b, name M and separator "." give a.b.M; an empty namespace gives M
// without a leading separator.
std::string ModelDeclaration::getFullName(const std::string& separator) const
{
    const std::vector<std::string>& space =
        m_owningDocument ? m_owningDocument->getNamespace() : m_rememberedNamespace;
    if (space.empty()) {
        return m_name.text;
    }
    return joinStrings(space, separator, 0) + separator + m_name.text;
}

bool ModelDeclaration::isConvertibleTo(const TypePtr& other) const
{
    return isModelConvertibleTo(*this, other);
}

namespace {

// The raw pointer does not keep the base alive, so no model on the chain may be unbound while a
// walk is under way.
const ModelDeclaration* baseOf(const ModelDeclaration* model)
{
    return model->getBaseModel().get();
}

// How many distinct models the chain from `first` through the base models holds: it ends at a
// model without base or, when the bases form a cycle, before the first model met again.
// Brent's cycle detection finds that without remembering the models seen.
std::size_t distinctChainLength(const ModelDeclaration* first)
{
    // The tortoise waits while the hare steps; once cycleLength reaches power, the tortoise jumps
    // to the hare and power doubles. With A based on B, B on C and C on B, the tortoise jumps to
    // B, the hare goes to C and back to B, and the loop ends with cycleLength 2.
    std::size_t power = 1;
    std::size_t cycleLength = 1;
    const ModelDeclaration* tortoise = first;
    const ModelDeclaration* hare = baseOf(first);
    std::size_t length = 1;
    while (hare != tortoise) {
        if (!hare) {
            return length;
        }
        if (power == cycleLength) {
            tortoise = hare;
            power *= 2;
            cycleLength = 0;
        }
        hare = baseOf(hare);
        ++cycleLength;
        ++length;
    }
    // A cycle of cycleLength models; the models before it are counted from the start.
    std::size_t beforeCycle = 0;
    // With the hare one cycle length ahead, the two first meet where the cycle begins. In the
    // example the hare starts at C and the tortoise at A; they meet at B after one step, and the
    // result is 1 + 2 = 3.
    tortoise = first;
    hare = first;
    for (std::size_t i = 0; i < cycleLength; ++i) {
        hare = baseOf(hare);
    }
    while (tortoise != hare) {
        tortoise = baseOf(tortoise);
        hare = baseOf(hare);
        ++beforeCycle;
    }
    return beforeCycle + cycleLength;
}

} // namespace

ModelDeclaration::BaseChain ModelDeclaration::baseChain() const
{
    return BaseChain{this};
}

// Early steps compare the next model with those already passed, which is cheap on short chains. A
// longer chain is counted once, and m_remaining then ends the walk without further comparisons. A
// null m_model marks the end.
ModelDeclaration::BaseChain::Iterator& ModelDeclaration::BaseChain::Iterator::operator++()
{
    // Steps that look for a repeat among the models passed before the whole chain is counted.
    constexpr std::size_t searchedSteps = 8;
    const ModelDeclaration* next = m_model->m_baseModel.get();
    ++m_passed;
    // Once the chain is counted, m_remaining includes the current model, so a value of 1 means
    // that this step ends the walk.
    if (m_remaining > 0) {
        m_model = --m_remaining > 0 ? next : nullptr;
        return *this;
    }
    if (!next) {
        m_model = nullptr;
        return *this;
    }
    if (m_passed < searchedSteps) {
        const ModelDeclaration* passed = m_first;
        // The passed models include the current one, so a model based on itself ends the walk
        // after one step.
        for (std::size_t i = 0; i < m_passed; ++i, passed = baseOf(passed)) {
            if (passed == next) {
                m_model = nullptr;
                return *this;
            }
        }
        m_model = next;
        return *this;
    }
    // With eight models passed, a chain of ten gives 10 - 8 = 2, the ninth and the tenth. If the
    // eighth leads back to a passed one, 8 - 8 = 0 ends the walk.
    m_remaining = distinctChainLength(m_first) - m_passed;
    m_model = m_remaining > 0 ? next : nullptr;
    return *this;
}

VarAssignPtr ModelDeclaration::lookupOwnAssignment(const std::string& name) const
{
    const NodePtr* found = m_symbols.find(name);
    // A missing name, a null entry and a symbol that is no assignment all give null, on which
    // findAssignmentBySegments goes on to the next model.
    return found && *found ? (*found)->asVarAssignment() : nullptr;
}

bool ModelDeclaration::hasSymbol(const std::string& name) const
{
    const BaseChain chain = baseChain();
    return std::any_of(chain.begin(), chain.end(), [&name](const ModelDeclaration* model) {
        return model->m_symbols.contains(name);
    });
}

// Visits a model, then its traits with their bases, and only then the next base model, so a
// trait's symbol hides one of the same name in a base. The first visit that returns true ends the
// search. The traits of a trait model are not followed, and a model reached by several paths may
// be visited more than once.
template <typename Visit>
bool ModelDeclaration::searchSymbolMaps(Visit&& visit) const
{
    for (const ModelDeclaration* model : baseChain()) {
        if (visit(*model)) {
            return true;
        }
        for (const auto& trait : model->m_traits) {
            const ModelDeclPtr traitModel = trait->getTraitModel();
            if (!traitModel) {
                continue;
            }
            for (const ModelDeclaration* traitBase : traitModel->baseChain()) {
                if (visit(*traitBase)) {
                    return true;
                }
            }
        }
    }
    return false;
}

VarAssignPtr ModelDeclaration::findAssignmentBySegments(std::span<const Token> segments,
                                                        std::size_t first, std::size_t last) const
{
    // A single plain name is looked up as its token's text, without a joined copy; a name
    // holding a dot is looked up backquoted, as it is registered.
    const bool single =
        segmentRangeSize(segments, first, last) == 1 && !segmentNeedsQuotes(segments[first].text);
    const std::string joined = single ? std::string() : joinSegmentRange(segments, first, last);
    // The name may refer to joined, which therefore has to outlive the search.
    const std::string& name = single ? segments[first].text : joined;
    // Most tables hold no dotted name, which a dotted name is then not looked up in.
    const bool dotted = name.find('.') != std::string::npos;
    VarAssignPtr found;
    searchSymbolMaps([&](const ModelDeclaration& model) {
        if (!dotted || model.m_symbols.holdsDottedNames()) {
            found = model.lookupOwnAssignment(name);
        }
        return found != nullptr;
    });
    return found;
}

// Takes the same walk as findAssignmentBySegments, so false means that no dotted name can be found
// from this model there.
bool ModelDeclaration::searchesDottedNames() const
{
    return searchSymbolMaps(
        [](const ModelDeclaration& model) { return model.m_symbols.holdsDottedNames(); });
}

// The set is allocated with the first name, so hasExtendedSymbols can test the pointer without
// looking at the contents.
void ModelDeclaration::addExtendedSymbol(const std::string& name)
{
    if (!m_extendedSymbols) {
        m_extendedSymbols = std::make_unique<std::unordered_set<std::string>>();
    }
    m_extendedSymbols->insert(name);
}

bool ModelDeclaration::hasExtendedSymbol(const std::string& name) const
{
    const BaseChain chain = baseChain();
    return std::any_of(chain.begin(), chain.end(), [&name](const ModelDeclaration* model) {
        return model->m_extendedSymbols && model->m_extendedSymbols->contains(name);
    });
}

bool ModelDeclaration::hasExtendedSymbols() const
{
    const BaseChain chain = baseChain();
    return std::any_of(chain.begin(), chain.end(), [](const ModelDeclaration* model) {
        return model->m_extendedSymbols != nullptr;
    });
}

// The nearest model wins, and within a model the first match in member order. Traits are not
// searched.
NodePtr ModelDeclaration::findMember(const std::string& name) const
{
    for (const ModelDeclaration* model : baseChain()) {
        for (const auto& member : model->m_members) {
            if (isMemberNamed(member, name)) {
                return member;
            }
        }
    }
    return nullptr;
}

NodePtr ModelDeclaration::findOwnMemberOfKind(const std::string& name, NodeType kind) const
{
    for (const auto& member : m_members) {
        if (member->getNodeType() == kind && isMemberNamed(member, name)) {
            return member;
        }
    }
    return nullptr;
}

NodePtr ModelDeclaration::findMemberOfKind(const std::string& name, NodeType kind) const
{
    // isMemberNamed knows names for these two kinds only, so a walk for another kind could not
    // succeed.
    if (kind != NodeType::VarAssignment && kind != NodeType::MethodDeclaration) {
        return nullptr;
    }
    ModelSet visited;
    return findMemberOfKind(name, kind, visited);
}

NodePtr ModelDeclaration::findMemberOfKind(const std::string& name, NodeType kind,
                                           ModelSet& visited) const
{
    // The set is shared by the whole search and nothing is taken out of it: a model met again has
    // been searched or is being searched, so a second look would find nothing new.
    if (!visited.insert(this).second) {
        return nullptr;
    }
    if (NodePtr found = findOwnMemberOfKind(name, kind)) {
        return found;
    }
    // Traits contribute methods but no assignments, and they come before the base model, so a
    // trait's method hides an inherited one.
    if (kind == NodeType::MethodDeclaration) {
        for (const auto& trait : m_traits) {
            const ModelDeclPtr traitModel = trait->getTraitModel();
            if (NodePtr found =
                    traitModel ? traitModel->findMemberOfKind(name, kind, visited) : nullptr) {
                return found;
            }
        }
    }
    return m_baseModel ? m_baseModel->findMemberOfKind(name, kind, visited) : nullptr;
}

// Only a typed declaration counts: a plain x: 1 in a nearer model is passed over in favour of a
// typed x in a base.
VarAssignPtr ModelDeclaration::findDeclaredAttribute(const std::string& name) const
{
    for (const ModelDeclaration* model : baseChain()) {
        for (const auto& member : model->m_members) {
            const VarAssignPtr assignment = member->asVarAssignment();
            if (assignment && assignment->hasTypeSegments() &&
                assignment->getTargetSegments().size() == 1 &&
                assignment->getTargetSegments().front().text == name) {
                return assignment;
            }
        }
    }
    return nullptr;
}

// Bases come first: for C based on B based on A, the declarations of A are listed, then those of B
// and C, each in member order. A name declared in several models is listed for each of them.
std::vector<VarAssignPtr> ModelDeclaration::getAllDeclarations() const
{
    const BaseChain chain = baseChain();
    const std::vector<const ModelDeclaration*> models(chain.begin(), chain.end());
    std::vector<VarAssignPtr> declarations;
    for (auto model = models.rbegin(); model != models.rend(); ++model) {
        for (const auto& member : (*model)->m_members) {
            const VarAssignPtr assignment = member->asVarAssignment();
            if (assignment && !assignment->isNestedDeclaration() && assignment->hasTypeSegments() &&
                assignment->getKeywordKind() != TokenType::Becomes) {
                declarations.push_back(assignment);
            }
        }
    }
    return declarations;
}

bool ModelDeclaration::isInitializable() const
{
    for (const ModelDeclaration* model : baseChain()) {
        for (const auto& member : model->m_members) {
            const VarAssignPtr assignment = member->asVarAssignment();
            if (assignment &&
                (assignment->isNestedDeclaration() || assignment->hasNestedDeclaration())) {
                return false;
            }
        }
    }
    return true;
}

namespace {

// Whether the member leaves room for a model that needs no assignment: a valid member other than
// an assignment, or a valid, valueless, blockless attribute declaration of a model type, which
// is then written to `modelType`.
bool mayNeedNoAssignment(const NodePtr& member, ModelDeclPtr& modelType)
{
    // Callers reuse one variable for all members, so the type left by an earlier member has to be
    // cleared.
    modelType = nullptr;
    if (!member->isValid()) {
        return false;
    }
    const VarAssignPtr assignment = member->asVarAssignment();
    if (!assignment) {
        return true;
    }
    const TypePtr type = assignment->getDeclaredType();
    modelType = type ? type->asModelDeclaration() : nullptr;
    return !assignment->getValue() && assignment->getNestedAssignments().empty() && modelType;
}

} // namespace

bool ModelDeclaration::needsNoAssignment() const
{
    // Most models hold a value or a plain attribute themselves or along their valid bases; that
    // answers without the walk through traits and attribute types.
    if (chainHoldsAssignedMember()) {
        return false;
    }
    ModelSet inProgress;
    return needsNoAssignment(inProgress);
}

// True settles that needsNoAssignment is false; false leaves the question open, since traits and
// attribute types are not looked at here. An invalid base ends the walk because the full check
// does not look into one either.
bool ModelDeclaration::chainHoldsAssignedMember() const
{
    if (!isValid()) {
        return true;
    }
    ModelDeclPtr modelType;
    for (const ModelDeclaration* model : baseChain()) {
        if (!model->isValid()) {
            return false;
        }
        for (const auto& member : model->m_members) {
            if (!mayNeedNoAssignment(member, modelType)) {
                return true;
            }
        }
    }
    return false;
}

// The set holds the models on the current path of the recursion. One met again while still being
// checked gives false, so a model with an attribute of its own type neither recurses forever nor
// counts as needing no assignment.
bool ModelDeclaration::needsNoAssignment(ModelSet& inProgress) const
{
    if (!isValid() || !inProgress.insert(this).second) {
        // On a repeat the entry belongs to an outer call, so it must not be erased here.
        return false;
    }
    bool result =
        !m_baseModel || !m_baseModel->isValid() || m_baseModel->needsNoAssignment(inProgress);
    for (auto trait = m_traits.begin(); result && trait != m_traits.end(); ++trait) {
        const ModelDeclPtr traitModel = (*trait)->getTraitModel();
        // A valid trait whose model is unresolved does not count against this model, but an
        // invalid trait does, unlike an invalid base.
        result = (*trait)->isValid() && (!traitModel || traitModel->needsNoAssignment(inProgress));
    }
    result = result && membersNeedNoAssignment(inProgress);
    // Leaving the set lets a second attribute of the same model type be checked again instead of
    // being taken for a cycle.
    inProgress.erase(this);
    return result;
}

bool ModelDeclaration::membersNeedNoAssignment(ModelSet& inProgress) const
{
    ModelDeclPtr modelType;
    for (const auto& member : m_members) {
        if (!mayNeedNoAssignment(member, modelType) ||
            (modelType && !modelType->needsNoAssignment(inProgress))) {
            return false;
        }
    }
    return true;
}

void ModelDeclaration::accept(NodeVisitor& visitor)
{
    visitor.visitModelDeclaration(shared_from_this());
}

void ModelDeclaration::unbind()
{
    // The namespace must be copied before the document is released. A second unbind finds no
    // document and leaves the saved copy alone.
    if (m_owningDocument) {
        m_rememberedNamespace = m_owningDocument->getNamespace();
    }
    m_owningDocument.reset();
    m_baseModel.reset();
    for (const auto& annotation : m_annotations) {
        annotation->unbind();
    }
    for (const auto& trait : m_traits) {
        trait->unbind();
    }
    for (const auto& member : m_members) {
        member->unbind();
    }
    for (const auto& path : m_sortedAssignments) {
        path->unbind();
    }
    // Symbol lookups in this model find nothing from here on, although its nodes stay in
    // m_members.
    m_symbols.clear();
}

} // namespace velmora
