/*
 * Resolves each name on the left of an assignment to the declaration it refers to, working model
 * by model. The members of a model's traits are visited before its own, with the model that uses
 * the trait as the place to search. For each assignment the targets are bound and stored first,
 * then a retyping is checked against the inherited type, and only then are nested assignments
 * walked, because their lookup reads the stored targets of the assignments around them. A name
 * that cannot be found is reported and makes the assignment invalid.
 */
#include "velmora/BindLhsTypesVisitor.h"

#include "velmora/AnalysisContextLookups.h"
#include "velmora/Document.h"
#include "velmora/Error.h"
#include "velmora/ErrorReporter.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/StringParameterError.h"
#include "velmora/TraitImpl.h"
#include "velmora/VarAssignment.h"

namespace velmora {

namespace {

// Gives null for a missing declaration, for one that is not an assignment and for one whose type
// is no model, so callers need a single test to know whether names can be looked up below it.
ModelDeclPtr boundModelType(const NodePtr& declaration)
{
    const auto assignment = declaration ? declaration->asVarAssignment() : VarAssignPtr{};
    return assignment ? Analysis::modelTypeOf(assignment->getType()) : ModelDeclPtr{};
}

} // namespace

BindLhsTypesVisitor::BindLhsTypesVisitor(std::shared_ptr<ErrorReporter> errorReporter)
    : m_errorReporter(std::move(errorReporter))
{}

void BindLhsTypesVisitor::visitModelDeclaration(const ModelDeclPtr& model)
{
    // Trait members are bound through the models that use the trait, because only there is it
    // known which names surround them.
    if (model->isTrait()) {
        return;
    }
    m_model = model;
    for (const auto& trait : model->getTraits()) {
        trait->accept(*this);
    }
    for (const auto& member : model->getMembers()) {
        member->accept(*this);
    }
    m_model.reset();
}

void BindLhsTypesVisitor::visitTraitImpl(const TraitImplPtr& trait)
{
    if (const auto base = trait->getBaseTrait()) {
        base->accept(*this);
    }
    for (const auto& member : trait->getMembers()) {
        member->accept(*this);
    }
}

void BindLhsTypesVisitor::visitVarAssignment(const VarAssignPtr& assignment)
{
    if (!assignment->isValid()) {
        return;
    }
    if (assignment->getOwningModel() && m_model) {
        // Filled anew for each assignment; the nested ones are bound only after it is stored.
        auto& declarations = m_declarations;
        declarations.clear();
        if (!bindTargetDeclarations(assignment, declarations)) {
            // Returning here skips the nested assignments too; their lookup would need the targets
            // that could not be bound.
            assignment->setValid(false);
            return;
        }
        assignment->setTargetDeclarations(declarations);

        if (assignment->getKeywordKind() == TokenType::Becomes) {
            if (assignment->isExtendedInBase()) {
                reportTypeMismatch(assignment, assignment->getSourceId());
                assignment->setValid(false);
                return;
            }
            // The last target is the declaration being retyped. The new type must convert to its
            // type; a missing type on this side, or a target that is no assignment, skips the
            // check.
            const auto type = assignment->getType();
            const auto inherited =
                declarations.empty() ? VarAssignPtr{} : declarations.back()->asVarAssignment();
            if (type && inherited && !type->isConvertibleTo(inherited->getType())) {
                reportTypeMismatch(assignment, m_model->getSourceId());
                assignment->setValid(false);
            }
        }
    }
    // The stack runs from the outermost assignment to the innermost, and findThroughEnclosing
    // relies on that order to line its targets up with the full name.
    m_enclosing.push_back(assignment);
    DefaultWalkVisitor::visitVarAssignment(assignment);
    m_enclosing.pop_back();
}

// Appends one declaration per own name and returns false after reporting the first name not found,
// leaving the earlier ones in the list. The last name of a declaring assignment is not looked up:
// it stands for the assignment itself.
bool BindLhsTypesVisitor::bindTargetDeclarations(const VarAssignPtr& assignment,
                                                 std::vector<NodePtr>& declarations)
{
    const auto& own = assignment->getTargetSegments();
    // Only an assignment nested in another one has names before its own.
    m_nestedFull.clear();
    if (!m_enclosing.empty()) {
        assignment->appendFullSegments(m_nestedFull);
    }
    const std::span<const Token> full = m_enclosing.empty() ? own : std::span(m_nestedFull);
    // Own name d sits at enclosingNames + d in the full name. For b.c nested in a, full is a, b, c
    // and enclosingNames is 1, so c has d = 1 and full index 2.
    const std::size_t enclosingNames = full.size() - own.size();
    const bool declares = assignment->getKeywordKind() == TokenType::Is;
    const bool retypes = assignment->getKeywordKind() == TokenType::Becomes;
    bool previousIsModel = true;
    // The model type of each declaration bound so far, asked again for each later name.
    auto& types = m_declaredTypes;
    types.clear();

    for (std::size_t d = 0; d < own.size(); ++d) {
        const bool lastName = d + 1 == own.size();
        if (lastName && declares) {
            declarations.push_back(assignment);
            return true;
        }
        VarAssignPtr found;
        if (previousIsModel) {
            const std::size_t last = enclosingNames + d;
            // A retyped last name skips the model itself, so that the lookup reaches the inherited
            // declaration and not the one that is retyping it.
            found = lastName && retypes ? findInherited(assignment, full, last)
                                        : find(*m_model, full, 0, last);
            if (!found) {
                found = findThroughEnclosing(full, last);
            }
            // Names after the first may be found in the model type of an earlier name.
            for (std::size_t i = 1; !found && i <= d; ++i) {
                if (const auto& type = types[i - 1]) {
                    found = find(*type, own, i, d);
                }
            }
        }
        if (!found) {
            const auto& name = own[d];
            m_errorReporter->reportError(
                VariableNotFound::create(name.line, name.column, assignment->getSourceId(),
                                         assignment->getNamePrefix(d + 1)));
            return false;
        }
        types.push_back(boundModelType(found));
        // A name whose declaration has no model type has nothing below it, so the next name is not
        // searched for and is reported as not found.
        previousIsModel = types.back() != nullptr;
        declarations.push_back(std::move(found));
    }
    return true;
}

// Searches the base model, then the model's traits in order, and takes the first hit. An
// assignment owned by a trait may also retype something declared in that trait's base.
VarAssignPtr BindLhsTypesVisitor::findInherited(const VarAssignPtr& assignment,
                                                std::span<const Token> full, std::size_t last)
{
    if (const auto base = m_model->getBaseModel()) {
        if (auto found = find(*base, full, 0, last)) {
            return found;
        }
    }
    for (const auto& trait : m_model->getTraits()) {
        if (const auto traitModel = trait->getTraitModel()) {
            if (auto found = find(*traitModel, full, 0, last)) {
                return found;
            }
        }
    }
    const auto owner = assignment->getOwningModel();
    if (owner && owner->isTrait() && owner != m_model && owner->getBaseModel()) {
        return find(*owner->getBaseModel(), full, 0, last);
    }
    return {};
}

VarAssignPtr BindLhsTypesVisitor::findThroughEnclosing(std::span<const Token> full,
                                                       std::size_t last)
{
    // Position in the full name of the target at hand. It counts on across the enclosing
    // assignments and must advance for skipped targets as well, hence the increment in the loop
    // header.
    std::size_t k = 0;
    for (const auto& enclosing : m_enclosing) {
        VarAssignPtr result;
        const auto& targets = enclosing->getTargetDeclarations();
        for (std::size_t i = 0; i < targets.size(); ++i, ++k) {
            // The last target may be given a new type by the enclosing assignment, and that
            // written type takes precedence over the declared one.
            const bool ownDeclaration = i + 1 == targets.size() && enclosing->hasTypeSegments();
            const auto type = ownDeclaration ? Analysis::modelTypeOf(enclosing->getType())
                                             : boundModelType(targets[i]);
            if (!type) {
                continue;
            }
            // A deeper name's model type is the more specific place to look, but a miss
            // there keeps what a shallower name's type already found.
            if (auto found = find(*type, full, k + 1, last)) {
                result = std::move(found);
            }
        }
        if (result) {
            return result;
        }
    }
    return {};
}

VarAssignPtr BindLhsTypesVisitor::find(const ModelDeclaration& model,
                                       std::span<const Token> segments, std::size_t first,
                                       std::size_t last)
{
    // A range of several names can only match in a model that searches dotted names. That answer
    // is asked once per model and kept, which spares the full search in all the others.
    if (ModelDeclaration::segmentRangeSize(segments, first, last) > 1) {
        const auto [known, added] = m_searchesDottedNames.try_emplace(&model, false);
        if (added) {
            known->second = model.searchesDottedNames();
        }
        if (!known->second) {
            return {};
        }
    }
    return model.findAssignmentBySegments(segments, first, last);
}

// Points at the written type, or at the last target name when the assignment writes no type.
void BindLhsTypesVisitor::reportTypeMismatch(const VarAssignPtr& assignment,
                                             const std::string& sourceId)
{
    const auto& typePath = assignment->getTypeSegments();
    const Token position =
        typePath.empty() ? assignment->getTargetSegments().back() : typePath.front();
    m_errorReporter->reportError(
        Error::create(SemanticError::TypeMismatch, position.line, position.column, sourceId));
}

} // namespace velmora
