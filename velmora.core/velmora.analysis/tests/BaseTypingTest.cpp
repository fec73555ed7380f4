// Typing a base model's own parts once gives exactly what typing them again inside every
// model that extends it gives: the same types, declarations and validity on every expression
// and the same errors in the same order.

#include "AnalysisPassesHarness.h"

#include "velmora/Array.h"
#include "velmora/BinaryOp.h"
#include "velmora/BindExpressionTypesVisitor.h"
#include "velmora/Call.h"
#include "velmora/Constant.h"
#include "velmora/Document.h"
#include "velmora/Expression.h"
#include "velmora/Indexing.h"
#include "velmora/MemberAccess.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/TraitImpl.h"
#include "velmora/Type.h"
#include "velmora/Unary.h"
#include "velmora/VarAssignment.h"

#include <gtest/gtest.h>

#include <sstream>

namespace velmora::test {
namespace {

using BaseTyping = BindExpressionTypesVisitor::BaseTyping;

std::string position(const Token& token)
{
    return std::to_string(token.line) + ":" + std::to_string(token.column);
}

// Turns the target of a binding into text that compares across runs. Null gives "-", an assignment
// the position of its first target segment, a model its name, and any other kind of node "other",
// so two different targets of that last kind look alike in the output.
std::string describeDeclaration(const NodePtr& declaration)
{
    if (!declaration) {
        return "-";
    }
    if (const auto assignment = declaration->asVarAssignment()) {
        // Calling front() on an empty segment list would be undefined behaviour, so an assignment
        // without a target is written as "?".
        return assignment->getTargetSegments().empty()
                   ? "?"
                   : position(assignment->getTargetSegments().front());
    }
    if (const auto model = declaration->asModelDeclaration()) {
        return model->getName();
    }
    return "other";
}

// One line per expression: where it starts, its type, its validity and what it is bound to.
void describe(const ExprPtr& expression, std::ostream& out)
{
    // Callers pass values unchecked, and a declaration such as "x is Real" has none; null then
    // adds no line.
    if (!expression) {
        return;
    }
    const auto type = expression->getType();
    out << position(expression->getStartToken()) << ' ' << (type ? type->getTypeName() : "-")
        << (expression->isValid() ? "" : " invalid");
    // Every branch ends the parent's line before it descends, so the output is a preorder walk
    // with one line per node. For "v * 2" that is the operation, then v with the place of its
    // declaration, then 2.
    if (const auto constant = expression->asConstant()) {
        out << " -> " << describeDeclaration(constant->getDeclaration()) << '\n';
    } else if (const auto access = expression->asMemberAccess()) {
        out << " -> " << describeDeclaration(access->getDeclaration()) << '\n';
        describe(access->getOperand(), out);
    } else if (const auto operation = expression->asBinaryOp()) {
        out << '\n';
        describe(operation->getLeft(), out);
        describe(operation->getRight(), out);
    } else if (const auto unary = expression->asUnary()) {
        out << '\n';
        describe(unary->getOperand(), out);
    } else if (const auto indexing = expression->asIndexing()) {
        out << '\n';
        describe(indexing->getArray(), out);
        describe(indexing->getIndex(), out);
    } else if (const auto array = expression->asArray()) {
        out << '\n';
        for (const auto& element : array->getElements()) {
            describe(element, out);
        }
    } else if (const auto call = expression->asCall()) {
        // Only the presence of a bound method is written, not which one it is.
        out << (call->getMethodDeclaration() ? " method" : "") << '\n';
        describe(call->getCallee(), out);
        for (const auto& argument : call->getArguments()) {
            describe(argument, out);
        }
    } else {
        out << '\n';
    }
}

void describeMembers(const std::vector<NodePtr>& members, std::ostream& out);

// The value comes first and the nested assignments follow, depth first. They carry the same prefix
// as their parent, so nesting shows only through the order of lines and the positions.
void describeAssignment(const VarAssignPtr& assignment, std::ostream& out)
{
    out << "assignment " << describeDeclaration(assignment)
        << (assignment->isValid() ? "" : " invalid") << '\n';
    describe(assignment->getValue(), out);
    for (const auto& nested : assignment->getNestedAssignments()) {
        describeAssignment(nested, out);
    }
}

// Members that are no assignments, such as methods, leave no line.
void describeMembers(const std::vector<NodePtr>& members, std::ostream& out)
{
    for (const auto& member : members) {
        if (const auto assignment = member->asVarAssignment()) {
            describeAssignment(assignment, out);
        }
    }
}

// The analysis of the text with expression types bound in the given way: every result the
// typing leaves on the trees, then the errors.
std::string analyse(const std::string& text, BaseTyping baseTyping)
{
    // The run stops before expressions are typed, so the only typing is the one done by the
    // visitor below in the requested mode.
    AnalysisRun run(text, Step::InvalidateGlobalDuplicateSymbols);
    // Sharing the run's context and reporter puts the errors of this visitor among those that
    // run.errors() returns.
    BindExpressionTypesVisitor visitor(run.context, run.reporter, baseTyping);
    run.document()->accept(visitor);
    std::ostringstream out;
    for (const auto& member : run.document()->getMembers()) {
        if (const auto model = member->asModelDeclaration()) {
            out << "model " << model->getName() << '\n';
            // Trait members live in the model's trait implementations and not in its own member
            // list, so they need a walk of their own.
            for (const auto& trait : model->getTraits()) {
                describeMembers(trait->getMembers(), out);
            }
            describeMembers(model->getMembers(), out);
        } else if (const auto assignment = member->asVarAssignment()) {
            describeAssignment(assignment, out);
        }
    }
    // Errors are appended in the order the run returns them, so a changed order or a repeated
    // error makes the comparison fail, not just a missing one.
    for (const auto& error : run.errors()) {
        out << error << '\n';
    }
    return out.str();
}

// Each text is parsed and analysed from scratch in both modes and the two dumps are compared as a
// whole. In the deep chain, typing in every extending model visits "w is Real: v * 2" of A for A,
// B, C, D and E, while the other mode types it once; the results must still agree.
TEST(BaseTypingTest, OnceGivesWhatTypingInEveryExtendingModelGives)
{
    // The texts vary what a base can look like when an extending model reaches it: overridden
    // members, members in error, two branches over one root, trait content, a base written after
    // its user, and a cycle. In the last text A and B extend each other while C to F form an
    // ordinary chain, with the unknown name x in D.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"deep chain with overridden members", "A:\n    v is Real: 1\n    w is Real: v * 2\n\n"
                                               "B is A:\n    v: 3\n    x is Real: w + v\n\n"
                                               "C is B:\n    w: v + x\n    y is Real: this.x\n\n"
                                               "D is C:\n    z is Real: y + w\n\n"
                                               "E is D:\n    v: z\n"},
        {"errors in the base",
         "A:\n    v is Real: missing\n    n is Int: 2\n    i is Real: n[0]\n"
         "    s is String: 1 + \"a\"\n    a is Real[]: [1, 2]\n    k is Real: a[1.5]\n\n"
         "B is A:\n    u is Real: v + n\n\n"
         "C is B:\n    t is Real: u.q\n\n"
         "D is C:\n    r is Real: t\n"},
        {"diamond-free branches over one base",
         "Root:\n    v is Int: 1\n    bad is Real: nothing\n\n"
         "Left is Root:\n    l is Int: v + 1\n\n"
         "Right is Root:\n    r is Int: v * 2\n\n"
         "LeftLeft is Left:\n    ll is Int: l + v\n\n"
         "Both:\n    left is LeftLeft\n    right is Right\n    sum is Int: left.ll + right.r\n"},
        {"traits in the chain", "trait T:\n    t is Real: 1\n\n"
                                "A:\n    with T\n    a is Real: t + 1\n\n"
                                "B is A:\n    b is Real: a + t\n"},
        {"bases named before their models", "C is B:\n    c is Real: b + a\n\n"
                                            "B is A:\n    b is Real: a[0]\n\n"
                                            "A:\n    a is Real: 1\n"},
        {"bases in a cycle beside a settled chain", "A is B:\n    a is Real: b + 1\n\n"
                                                    "B is A:\n    b is Real: a + 1\n\n"
                                                    "C:\n    c is Real: 1\n\n"
                                                    "D is C:\n    d is Real: c + x\n\n"
                                                    "E is D:\n    e is Real: d\n\n"
                                                    "F is E:\n    f is Real: e + c\n"},
    };
    for (const auto& [name, text] : cases) {
        const std::string once = analyse(text, BaseTyping::Once);
        EXPECT_EQ(once, analyse(text, BaseTyping::InEveryExtendingModel)) << name;
        // Two empty dumps would be equal too, so this makes sure that the analysis produced
        // something to compare; every text declares at least one model.
        EXPECT_NE(once.find("model"), std::string::npos) << name;
    }
}

} // namespace
} // namespace velmora::test
