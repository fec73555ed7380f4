/*
 * Sends a visitor that notes names through a small document, to pin the order of the default walk:
 * a parent before its children, and siblings as listed.
 */
#include "DeclarationBuilders.h"

#include "velmora/DefaultWalkVisitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

using test::assignment;
using test::declaration;
using test::document;
using test::model;

// Notes every model and assignment it passes, and walks on through the base.
class Recorder : public DefaultWalkVisitor {
public:
    void visitModelDeclaration(const ModelDeclPtr& visited) override
    {
        seen.push_back(visited->getName());
        // The name is noted before the base walks on, which gives the parent-first order. Without
        // this call the model's members would not be reached.
        DefaultWalkVisitor::visitModelDeclaration(visited);
    }
    void visitVarAssignment(const VarAssignPtr& visited) override
    {
        seen.push_back(visited->getName());
        DefaultWalkVisitor::visitVarAssignment(visited);
    }

    std::vector<std::string> seen;
};

TEST(DefaultWalkVisitorTest, WalksDocumentModelsMembersAndNestedAssignmentsInOrder)
{
    const auto doc =
        document({}, {model("A", {declaration("a", "Real"),
                                  assignment("b", nullptr, {assignment("c"), assignment("d")})}),
                      assignment("top"), model("B", {declaration("e", "Int")})});
    Recorder recorder;
    doc->accept(recorder);
    // c and d come before top, as the block of b is finished before the walk moves on.
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"A", "a", "b", "c", "d", "top", "B", "e"}));
}

} // namespace
} // namespace velmora
