#include "velmora/BindImplicitRhsVisitor.h"

#include "velmora/Document.h"
#include "velmora/Expression.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/SegmentsToExpression.h"
#include "velmora/VarAssignment.h"

namespace velmora {

namespace {

// The namespace of the model's document followed by the model's name, as an identifier
// chain. Without a namespace the name token is a fresh identifier (line and column 0).
ExprPtr pathToModel(const ModelDeclaration& model)
{
    std::vector<Token> segments;
    if (const auto document = model.getOwningDocument()) {
        for (const auto& name : document->getNamespace()) {
            segments.push_back(Token::identifier(name));
        }
    }
    segments.push_back(segments.empty() ? Token::identifier(model.getName())
                                        : model.getNameToken());
    return segmentsToExpression(segments);
}

} // namespace

void BindImplicitRhsVisitor::visitVarAssignment(const VarAssignPtr& assignment)
{
    const auto type = assignment->getType();
    const auto model = type ? type->asModelDeclaration() : ModelDeclPtr{};
    if (model && model->isConst() && !assignment->getValue()) {
        assignment->setValue(pathToModel(*model));
    }
}

} // namespace velmora
