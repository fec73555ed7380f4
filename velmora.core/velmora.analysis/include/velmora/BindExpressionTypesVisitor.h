#pragma once

#include "velmora/ErrorCodes.h"
#include "velmora/NodeVisitor.h"
#include "velmora/Token.h"
#include "velmora/TopologicalPath.h"

#include <memory>
#include <unordered_map>
#include <utility>

namespace velmora {

class ErrorReporter;

namespace Analysis {
class AnalysisContext;
}

// The last analysis pass: types every expression of every model and assignment, binds
// identifiers and member accesses to their declarations, calls to their methods and
// operations on non-primitive operands to their operator overloads, and checks values,
// arguments and indices against the types they must fit.
//
// Models and assignments are walked along a path of nodes; unqualified names resolve
// against the type of the object in whose body the current assignment is written. A model of a
// shared analysis's documents (AnalysisContext) is typed already, with its whole base chain: the
// walk never enters it, and leaves current the document that typing it left.
class BindExpressionTypesVisitor : public NodeVisitor {
public:
    // How often a model's own parts are typed: once where typing them again could bind or
    // report nothing new, or again in every model that extends the model (the plain walk,
    // which gives the same results and errors; kept to check that).
    enum class BaseTyping { Once, InEveryExtendingModel };

    BindExpressionTypesVisitor(std::shared_ptr<Analysis::AnalysisContext> context,
                               std::shared_ptr<ErrorReporter> errorReporter,
                               BaseTyping baseTyping = BaseTyping::Once);

    void visitDocument(const DocPtr& document) override;
    void visitModelDeclaration(const ModelDeclPtr& model) override;
    void visitTraitImpl(const TraitImplPtr& trait) override;
    void visitAnnotation(const AnnotationPtr& annotation) override;
    void visitVarAssignment(const VarAssignPtr& assignment) override;

    void visitConstant(const ConstantPtr& constant) override;
    void visitMemberAccess(const MemberAccessPtr& access) override;
    void visitCall(const CallPtr& call) override;
    void visitBinaryOp(const BinaryOpPtr& operation) override;
    void visitUnary(const UnaryPtr& operation) override;
    void visitArray(const ArrayPtr& array) override;
    void visitIndexing(const IndexingPtr& indexing) override;
    void visitInitializer(const InitializerPtr& initializer) override;

    // Reports at the token with the current document's source id: 20002 and 20004 carry the
    // token's text; every other code is a plain error.
    void reportError(ErrorCode code, const Token& token);

    // The models whose parts and whole base chain the walk settled, with the document current
    // after each; the visitor keeps none.
    std::unordered_map<const ModelDeclaration*, DocPtr> takeSettledChains()
    {
        return std::exchange(m_settledChains, {});
    }

private:
    // Types the model's annotations, trait implementations and members (not its base model);
    // true when they are settled (see m_settledModels).
    bool typeOwnParts(const ModelDeclPtr& model);
    // Appends the node to the current path, made on first use.
    void enter(const NodePtr& node);
    void leave();
    // The last segment of the path of the object in whose body the current assignment is
    // written; null when there is none.
    const TopologicalPath::Segment* enclosingSegment() const;
    TypePtr enclosingType() const;
    ModelDeclPtr enclosingModel() const;

    void typeIdentifier(const ConstantPtr& constant);
    void typeMemberOfModel(const MemberAccessPtr& access, const ModelDeclPtr& model);
    // Binds a static method for Model.name(...); false when the callee is not of that form.
    bool bindStaticCall(const CallPtr& call);
    void bindMethodCall(const CallPtr& call);
    void checkArity(const CallPtr& call);
    void typeArguments(const CallPtr& call);
    void checkValue(const VarAssignPtr& assignment);
    void invalidate(const ExprPtr& expression, ErrorCode code);
    void bindMethod(const CallPtr& call, const MethodDeclPtr& method);

    std::shared_ptr<Analysis::AnalysisContext> m_context;
    std::shared_ptr<ErrorReporter> m_errorReporter;
    DocPtr m_document;
    std::shared_ptr<TopologicalPath> m_path;
    // Models whose own parts were typed without a report, with the document current after it.
    std::unordered_map<const ModelDeclaration*, DocPtr> m_settledModels;
    // Models whose own parts and those of every model along their base chain are settled, with
    // the document current after walking the chain.
    std::unordered_map<const ModelDeclaration*, DocPtr> m_settledChains;
    BaseTyping m_baseTyping;
    // Reused for looking up a single name by segments.
    std::vector<Token> m_singleSegment;
    PrimitiveTypePtr m_real;
    PrimitiveTypePtr m_string;
    PrimitiveTypePtr m_bool;
    PrimitiveTypePtr m_int;
};

} // namespace velmora
