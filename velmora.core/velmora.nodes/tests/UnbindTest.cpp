// `unbind` releases the links the analysis writes so that cyclic trees are freed,
// and leaves the syntax content alone.

#include "ExpressionBuilders.h"

#include "velmora/Annotation.h"
#include "velmora/Array.h"
#include "velmora/ArrayType.h"
#include "velmora/BinaryOp.h"
#include "velmora/Call.h"
#include "velmora/Document.h"
#include "velmora/Indexing.h"
#include "velmora/Initializer.h"
#include "velmora/InitializerType.h"
#include "velmora/MethodDeclaration.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/OperatorOverload.h"
#include "velmora/PrimitiveType.h"
#include "velmora/VarAssignment.h"

#include <gtest/gtest.h>

#include <functional>

namespace velmora {
namespace {

using test::identifierConstant;
using test::numberConstant;

// Builds a tree with cycles, hands back its root, and checks that the whole tree
// is freed once the root is unbound and dropped.
void expectReleasedAfterUnbind(
    const std::function<NodePtr(std::vector<std::weak_ptr<Node>>&)>& build)
{
    // Weak pointers let the test see whether a node is gone without keeping it alive.
    std::vector<std::weak_ptr<Node>> watched;
    // The builder's local pointers end with the call, so from here on only root and the tree's own
    // links keep nodes alive. A builder must not store a node anywhere else.
    NodePtr root = build(watched);
    watched.push_back(root);
    // Unbinding has to come before the reset: once root is dropped, nothing can reach a cycle to
    // open it.
    root->unbind();
    root.reset();
    for (std::size_t i = 0; i < watched.size(); ++i) {
        EXPECT_TRUE(watched[i].expired()) << "node " << i << " still alive";
    }
}

TEST(Unbind, InitializerAndItsTypeAreFreed)
{
    expectReleasedAfterUnbind([](auto& watched) {
        const auto element = numberConstant("1");
        const auto initializer = Initializer::create({element}, {}, {});
        const auto type = InitializerType::create(initializer);
        initializer->setType(type);
        // This makes a second loop, from initializer to element to type and back. Clearing only
        // the initializer's own type would leave it closed, so unbind must also reach the
        // elements.
        element->setType(type);
        watched.push_back(type);
        watched.push_back(element);
        return initializer;
    });
}

TEST(Unbind, ArrayLiteralAndItsTypeAreFreed)
{
    expectReleasedAfterUnbind([](auto& watched) {
        const auto element = numberConstant("1");
        const auto literal = Array::create({element}, {}, {});
        const auto type = ArrayType::create(literal);
        literal->setType(type);
        // The element gets its own second type over the same literal. That type is not watched,
        // but if it survived it would keep the literal alive, and the literal is watched as the
        // root.
        element->setType(ArrayType::create(literal));
        watched.push_back(type);
        return literal;
    });
}

TEST(Unbind, DeclarationsPointingBackIntoTheTreeAreFreed)
{
    expectReleasedAfterUnbind([](auto& watched) {
        // x * this.x, where both references resolve to a node of the tree itself
        const auto self = identifierConstant("x");
        const auto member = test::identifierChain({"this", "x"})->asMemberAccess();
        const auto product = BinaryOp::create(self, member, test::tokenAt(TokenType::Star, "*"));
        // Both operands now point up at the node that holds them, so each forms a loop of its own
        // with the product.
        self->setDeclaration(product);
        member->setDeclaration(product);
        watched.push_back(self);
        watched.push_back(member);
        return product;
    });
}

TEST(Unbind, NestedExpressionsReleaseTheirTypes)
{
    expectReleasedAfterUnbind([](auto& watched) {
        const auto index = numberConstant("0");
        const auto indexed = identifierConstant("a");
        const auto argument = Indexing::create(indexed, index);
        const auto call = Call::create(identifierConstant("f"), {argument});
        const auto negation = test::negated(call);
        // each expression typed with a type that holds the expression itself
        for (const ExprPtr& expression :
             std::vector<ExprPtr>{index, indexed, argument, call, negation}) {
            // Every expression forms a closed loop with its own type, so a node that unbind fails
            // to reach stays alive by itself. The index in the failure message names it: 0 is the
            // index, 1 the indexed name, 2 the indexing, 3 the call and 4 the negation.
            expression->setType(ArrayType::create(expression));
            watched.push_back(expression);
        }
        return negation;
    });
}

TEST(Unbind, AnalysedDocumentIsFreed)
{
    expectReleasedAfterUnbind([](auto& watched) {
        const auto document = Document::create("<no file>", {});
        const auto overload =
            OperatorOverload::create(test::tokenAt(TokenType::Minus, "-"), {}, {});
        const auto model = ModelDeclaration::create(Token::none(), Token::identifier("M"),
                                                    Token::none(), {}, {}, {}, {}, {});
        const auto method =
            MethodDeclaration::create(Token::none(), Token::identifier("f"), {}, {});
        const auto call = Call::create(identifierConstant("f"), {});
        const auto member = test::identifierChain({"this", "x"})->asMemberAccess();
        const auto difference =
            BinaryOp::create(call, member, test::tokenAt(TokenType::Minus, "-"));
        const auto negation = test::negated(difference);
        const auto valueAnnotation =
            Annotation::create(Token::identifier("unit"), test::stringConstant("\"m\""));
        // The assigned value is -(f() - this.x). Unbind has to walk from the document through
        // model, attribute, negation and difference to reach the call and the member access.
        const auto attribute =
            VarAssignment::create({Token::identifier("x")}, Token::keyword(TokenType::Is),
                                  {Token::identifier("M")}, {valueAnnotation}, {}, negation);
        const auto modelAnnotation =
            Annotation::create(Token::identifier("kvo_name"), identifierConstant("M"));
        // These calls build the downward path that unbind follows; the setters further down add
        // links that point back up or across the tree.
        document->addMember(overload);
        document->addMember(model);
        model->addMember(method);
        model->addMember(attribute);
        model->addAnnotation(modelAnnotation);

        // the links the analysis writes
        overload->setOwningDocument(document);
        model->setOwningDocument(document);
        method->setOwningModel(model);
        attribute->setOwningDocument(document);
        attribute->setOwningModel(model);
        // The model declaration itself serves as the type, so each typed node below it points back
        // to one of its own ancestors.
        attribute->setType(model);
        modelAnnotation->setOwningDocument(document);
        modelAnnotation->setOwningModel(model);
        modelAnnotation->getValue()->setType(model);
        modelAnnotation->getValue()->asConstant()->setDeclaration(model);
        valueAnnotation->setOwningDocument(document);
        valueAnnotation->setOwningModel(model);
        valueAnnotation->setOwningAssignment(attribute);
        call->setMethodDeclaration(method);
        call->setType(model);
        member->setDeclaration(attribute);
        member->setType(model);
        member->getOperand()->setType(model);
        // The binary and the unary minus resolve to the same overload, which is itself a member of
        // the document.
        difference->setOperatorOverload(overload);
        difference->setType(model);
        negation->setOperatorOverload(overload);
        negation->setType(model);

        for (const NodePtr& node :
             std::vector<NodePtr>{overload, model, method, call, member, difference, negation,
                                  valueAnnotation, attribute, modelAnnotation}) {
            // The document is left out because the helper adds the root itself, as entry 10 after
            // these ten nodes.
            watched.push_back(node);
        }
        return document;
    });
}

TEST(Unbind, AnnotationValueIsUnboundAndSyntaxStays)
{
    const auto value = test::negated(numberConstant("2.5"));
    value->setType(PrimitiveType::create(PrimitiveKind::Real));
    const auto annotation = Annotation::create(Token::identifier("k"), value);
    // Unbinding the annotation must pass on to its value, whose type is checked next.
    annotation->unbind();
    EXPECT_EQ(value->getType(), nullptr);
    EXPECT_EQ(annotation->getValue(), value);
    EXPECT_EQ(annotation->getKey().text, "k");
    // Reading -2.5 needs both the negation and its operand, so this shows that the value's tree is
    // still whole.
    EXPECT_DOUBLE_EQ(annotation->asNumber(), -2.5);
}

TEST(Unbind, SyntaxAndValidFlagStay)
{
    const auto left = identifierConstant("a");
    const auto right = numberConstant("1");
    const auto sum = BinaryOp::create(left, right, test::tokenAt(TokenType::Plus, "+"));
    sum->setStartToken(left->getToken());
    // Set to false so that an unbind which reset the flag to true would be noticed.
    sum->setValid(false);
    sum->setType(PrimitiveType::create(PrimitiveKind::Int));
    // Any node will do as the declaration; the link only has to be non-null, to show that
    // unbinding the sum also clears its operands.
    left->setDeclaration(right);
    sum->unbind();
    EXPECT_EQ(sum->getType(), nullptr);
    EXPECT_EQ(left->getDeclaration(), nullptr);
    // Operands, operator and start token come from the source text rather than from analysis, so
    // they must outlive unbind.
    EXPECT_EQ(sum->getLeft(), left);
    EXPECT_EQ(sum->getRight(), right);
    EXPECT_EQ(sum->getOperator(), "+");
    EXPECT_EQ(sum->getStartToken().text, "a");
    EXPECT_FALSE(sum->isValid());
}

} // namespace
} // namespace velmora
