/*
 * Checks the visitors that link a parsed tree: one gives nodes their owning document, model and
 * assignment, the other records on a model which member prefixes its declarations extend. The
 * fixture parses a text, runs the owner visitor and keeps the document, from which tests pick
 * nodes by position. Where the extended symbols visitor is used, it runs after the owner visitor.
 * Each bound document is unbound again, by the teardown or, when one test binds several, inside
 * its loop.
 */
#include "velmora/BindExtendedSymbolsVisitor.h"
#include "velmora/BindOwningModelAndDocumentVisitor.h"

#include "velmora/Annotation.h"
#include "velmora/Constant.h"
#include "velmora/Document.h"
#include "velmora/ErrorReporter.h"
#include "velmora/MethodDeclaration.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/OperatorOverload.h"
#include "velmora/Parser.h"
#include "velmora/TraitImpl.h"
#include "velmora/VarAssignment.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The reporter lives as long as the test, so an error from one parsed text would also fail the
// check in each later bind() of the same test.
class BindingTest : public ::testing::Test {
protected:
    // The error check is an EXPECT because the fatal ASSERT macros need a function returning void;
    // after a parse error the owners are therefore still bound.
    DocPtr bind(const std::string& text)
    {
        document = Parser::parse(text, "test.velmora", reporter);
        EXPECT_TRUE(reporter.getErrors().empty()) << text;
        BindOwningModelAndDocumentVisitor owners;
        document->accept(owners);
        return document;
    }

    // The index counts all top-level members, and a trait is a model declaration too: with "trait
    // T" written first, M is model(1). An index past the end throws instead of reading beyond the
    // list.
    ModelDeclPtr model(std::size_t index) const
    {
        return document->getMembers().at(index)->asModelDeclaration();
    }
    // The parameter hides the method of the same name, hence the call through this.
    VarAssignPtr member(std::size_t model, std::size_t index) const
    {
        return this->model(model)->getMembers().at(index)->asVarAssignment();
    }

    // Runs even when an ASSERT has ended the test early, so the document may still be null here.
    void TearDown() override
    {
        if (document) {
            document->unbind();
        }
    }

    ErrorReporter reporter;
    DocPtr document;
};

TEST_F(BindingTest, ModelMembersGetDocumentModelAndParent)
{
    bind("M:\n    a is Real: 1\n    b:\n        c:\n            d: 2\n    fn f(x: Real) -> Real\n");
    const auto m = model(0);
    EXPECT_EQ(m->getOwningDocument(), document);
    const auto a = member(0, 0);
    EXPECT_EQ(a->getOwningDocument(), document);
    EXPECT_EQ(a->getOwningModel(), m);
    EXPECT_EQ(a->getSourceId(), "test.velmora");
    const auto b = member(0, 1);
    const auto c = b->getNestedAssignments().at(0);
    const auto d = c->getNestedAssignments().at(0);
    EXPECT_EQ(c->getOwningModel(), m);
    EXPECT_EQ(c->getOwningDocument(), document);
    // The full name is joined from the enclosing assignments, so it also shows that d is linked to
    // c and c to b.
    EXPECT_EQ(d->getFullName(), "b.c.d");
    EXPECT_EQ(b->getFullName(), "b");
    const auto f = m->getMembers().at(2)->asMethodDeclaration();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->getOwningModel(), m);
}

// Ownership at document level stops at the assignment itself. The nested y and the annotation stay
// without a document, and y is named "y" rather than "x.y".
TEST_F(BindingTest, DocumentLevelAssignmentGetsOnlyItsDocument)
{
    // Document-level variables written in text have no block; documents built in code may.
    const auto note = Annotation::create(Token::identifier("note"),
                                         Constant::create(Token{TokenType::Number, "1", 0, 0}));
    const auto y =
        VarAssignment::create({Token::identifier("y")}, Token::none(), {}, {}, {}, nullptr);
    const auto x = VarAssignment::create({Token::identifier("x")}, Token::keyword(TokenType::Is),
                                         {Token::identifier("Int")}, {note}, {y}, nullptr);
    // Storing the hand-built document in the fixture lets the teardown unbind it like a parsed
    // one.
    document = Document::create("built", {x});
    BindOwningModelAndDocumentVisitor owners;
    document->accept(owners);
    EXPECT_EQ(x->getOwningDocument(), document);
    EXPECT_EQ(x->getOwningModel(), nullptr);
    EXPECT_EQ(y->getOwningDocument(), nullptr);
    EXPECT_EQ(y->getFullName(), "y");
    EXPECT_EQ(note->getOwningDocument(), nullptr);

    // Here x has a nested block but no owning model on which a prefix could be recorded; the
    // visitor has to get through that and leave the name as it is.
    BindExtendedSymbolsVisitor extended;
    document->accept(extended);
    EXPECT_EQ(x->getQualifiedName("."), "x");
}

TEST_F(BindingTest, AnnotationsKnowTheirOwners)
{
    bind("M:\n    .kvo_model: true\n    a:\n        .kvo_x: 1\n        b is Real:\n            "
         ".kvo_y: 2\n");
    const auto m = model(0);
    const auto modelAnnotation = m->getAnnotations().at(0);
    EXPECT_EQ(modelAnnotation->getOwningDocument(), document);
    EXPECT_EQ(modelAnnotation->getOwningModel(), m);
    EXPECT_EQ(modelAnnotation->getOwningAssignment(), nullptr);
    const auto a = member(0, 0);
    EXPECT_EQ(a->getAnnotations().at(0)->getOwningAssignment(), a);
    const auto b = a->getNestedAssignments().at(0);
    const auto nested = b->getAnnotations().at(0);
    // The owner is the nearest enclosing assignment, b, and not the outer a.
    EXPECT_EQ(nested->getOwningAssignment(), b);
    EXPECT_EQ(nested->getOwningModel(), m);
    EXPECT_EQ(nested->getOwningDocument(), document);
}

TEST_F(BindingTest, TraitsAndOperatorsGetTheirOwners)
{
    bind("trait T:\n    t: 1\n\nM:\n    with T\n    m: 2\n\noperator -() -> M\n");
    const auto m = model(1);
    const auto trait = m->getTraits().at(0);
    EXPECT_EQ(trait->getOwningModel(), m);
    const auto overload = document->getMembers().at(2)->asOperatorOverload();
    ASSERT_TRUE(overload);
    // Its registry key is qualified through the owning document.
    EXPECT_EQ(overload->getQualifiedName(), "::operator_-");
}

// For a path declared with "is" or "becomes", the model records the path without its last segment,
// counted across nested blocks: "b.c is T" inside "a:" records "a.b" but not "a". A single segment
// has no prefix and records nothing, and the plain assignment "a.b: 3" does not record "a".
TEST_F(BindingTest, ExtendedSymbolsRecordTheExtendedPrefixes)
{
    struct Case {
        std::string body; // the members of model M
        std::vector<std::string> recorded;
        std::vector<std::string> notRecorded;
    };
    const std::vector<Case> cases = {
        {"    a.b is T\n", {"a"}, {"a.b", ""}},
        {"    a.b.c becomes U\n", {"a.b"}, {"a"}},
        {"    a:\n        b is T\n", {"a"}, {"b"}},
        {"    a:\n        b.c is T\n", {"a.b"}, {"a"}},
        {"    a:\n        b:\n            c becomes T\n", {"a.b"}, {"a"}},
        {"    a is T\n", {}, {"", "a"}},
        {"    a.b: 3\n", {}, {"a"}},
        {"    a.b becomes T\n", {"a"}, {}},
    };
    for (const auto& c : cases) {
        bind("M:\n" + c.body);
        BindExtendedSymbolsVisitor extended;
        document->accept(extended);
        for (const auto& name : c.recorded) {
            EXPECT_TRUE(model(0)->hasExtendedSymbol(name)) << c.body << " records " << name;
        }
        for (const auto& name : c.notRecorded) {
            EXPECT_FALSE(model(0)->hasExtendedSymbol(name))
                << c.body << " does not record " << name;
        }
        // The next bind() replaces the document, and the teardown sees only the last one, so each
        // is unbound here.
        document->unbind();
    }
}

} // namespace
} // namespace velmora
