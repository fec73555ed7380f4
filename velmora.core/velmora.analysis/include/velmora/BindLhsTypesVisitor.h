#pragma once

#include "velmora/DefaultWalkVisitor.h"
#include "velmora/Token.h"

#include <cstddef>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace velmora {

class ErrorReporter;

// Resolves every name of an assignment's target path to the declaration it denotes and
// stores them as the assignment's target declarations; checks re-typing with "becomes".
// Members copied from traits are bound in the context of each model that names the trait.
class BindLhsTypesVisitor : public DefaultWalkVisitor {
public:
    explicit BindLhsTypesVisitor(std::shared_ptr<ErrorReporter> errorReporter);

    void visitModelDeclaration(const ModelDeclPtr& model) override;
    void visitTraitImpl(const TraitImplPtr& trait) override;
    void visitVarAssignment(const VarAssignPtr& assignment) override;

private:
    // The declarations of the assignment's own target names, or false after reporting a
    // name that denotes nothing.
    bool bindTargetDeclarations(const VarAssignPtr& assignment, std::vector<NodePtr>& declarations);
    // The inherited declaration that "becomes" re-types: in the base model, the trait models,
    // or the base model of the trait that owns the assignment.
    VarAssignPtr findInherited(const VarAssignPtr& assignment, std::span<const Token> full,
                               std::size_t last);
    // Full segments from after an enclosing target name up to `last`, in that name's model type.
    VarAssignPtr findThroughEnclosing(std::span<const Token> full, std::size_t last);
    void reportTypeMismatch(const VarAssignPtr& assignment, const std::string& sourceId);
    // model.findAssignmentBySegments(segments, first, last), answered at once for a name of two
    // or more segments in a model that searches no dotted names: a target's names are tried
    // joined with the names before them in every model along it, and few models hold dotted
    // names.
    VarAssignPtr find(const ModelDeclaration& model, std::span<const Token> segments,
                      std::size_t first, std::size_t last);

    std::shared_ptr<ErrorReporter> m_errorReporter;
    ModelDeclPtr m_model;
    std::vector<VarAssignPtr> m_enclosing;
    // Room for the target declarations of the assignment being bound.
    std::vector<NodePtr> m_declarations;
    // Room for the full segments of a nested assignment being bound.
    std::vector<Token> m_nestedFull;
    // Room for the model types of those declarations (null where a declaration has none).
    std::vector<ModelDeclPtr> m_declaredTypes;
    // ModelDeclaration::searchesDottedNames of the models asked so far; the pass changes no
    // symbol map, base model or trait.
    std::unordered_map<const ModelDeclaration*, bool> m_searchesDottedNames;
};

} // namespace velmora
