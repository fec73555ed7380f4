// The symbol tree of a selected model and the order in which its attribute paths are evaluated.

#include "LoadFixture.h"

#include "velmora/AnalysisContext.h"
#include "velmora/DependencyOrdering.h"
#include "velmora/Document.h"
#include "velmora/Evaluator.h"
#include "velmora/Expression.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/SymbolTree.h"
#include "velmora/VelmoraContextInternal.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <set>

namespace velmora::test {
namespace {

using ::testing::ElementsAre;

// Analyses and orders the last model of a text; keeps the analysis alive for the queries.
class Ordering : public ::testing::Test {
protected:
    // Returns the member texts in evaluation order, with " (cycle)" behind each path that the sort
    // marked invalid. The model and its analysis stay in the fixture, so a test can go on to query
    // the tree; a second call replaces both, while the context stays the same.
    std::vector<std::string> order(const std::string& text)
    {
        const auto document = context.getInternal().parseString(text);
        model = document->findLastMemberOfKind(NodeType::ModelDeclaration)->asModelDeclaration();
        analysis = Core::Api::analyze(context, model);
        // The tree is shared here, not taken, so that it is still there for queries after the
        // sort.
        orderAssignments(model, analysis->getSymbolTree(), analysis->getErrorReporter());
        std::vector<std::string> names;
        for (const auto& path : model->getSortedAssignments()) {
            names.push_back(path->toMemberString() + (path->isValid() ? "" : " (cycle)"));
        }
        return names;
    }

    // Formats all errors the context has gathered so far, in their order, those of parsing and
    // analysis included.
    std::vector<std::string> errorLines() const
    {
        std::vector<std::string> lines;
        for (const auto& error : context.getErrors()) {
            lines.push_back(ErrorFormatter().format(*error));
        }
        return lines;
    }

    Core::Api::VelmoraContext context{std::vector<std::string>{}};
    ModelDeclPtr model;
    std::shared_ptr<Analysis::AnalysisContext> analysis;
};

TEST_F(Ordering, AValueComesAfterWhatItReads)
{
    // y stands first in the text, but the edge from x to y decides.
    EXPECT_THAT(order("M:\n    y is Real: x + 1\n    x is Real: 1\n"), ElementsAre("M.x", "M.y"));
}

TEST_F(Ordering, OfIndependentPathsTheLastInTreeOrderComesFirst)
{
    // Neither path waits for the other, so both are ready at once and the tie goes to the later
    // one. Expected orders in other tests rest on this rule too.
    EXPECT_THAT(order("M:\n    p is Int: 1\n    q is Int: 2\n"), ElementsAre("M.q", "M.p"));
}

TEST_F(Ordering, ADependentIsTakenAsSoonAsItIsReady)
{
    // a and c are ready at the start and c, the later, goes first. Taking a then frees b.
    EXPECT_THAT(order("M:\n    a is Int: 1\n    b is Int: a\n    c is Int: 2\n"),
                ElementsAre("M.c", "M.a", "M.b"));
}

TEST_F(Ordering, AValueReadingAMemberComesAfterTheMembersValue)
{
    // b names a.v before a is declared, and the value it waits for is the default written in A,
    // which appears in the tree of M as M.a.v.
    EXPECT_THAT(order("A:\n    v is Int: 0\nM:\n    b is Int: a.v\n    a is A\n"),
                ElementsAre("M.a.v", "M.b"));
}

TEST_F(Ordering, NestedAttributesComeAfterTheirHolder)
{
    // With {0} the attribute a has a value of its own and so a path of its own. The value of v,
    // though written above it, has to wait for that holder.
    EXPECT_THAT(order("A:\n    v is Int\nM:\n    a.v: 1\n    a is A: {0}\n"),
                ElementsAre("M.a", "M.a.v"));
}

// The member texts of the paths whose dependent the path of `member` is.
std::vector<std::string> readBy(const SymbolTree& tree, const std::string& member)
{
    std::vector<std::string> read;
    for (const auto& path : tree.getAssignedPaths()) {
        // Edges lead from a value to its readers, so what a member reads is found by looking for
        // it among the dependents of each path. Only direct edges are seen: a read passing through
        // a joining vertex would not be listed.
        for (const auto& dependent : path->getDependents()) {
            if (dependent->toMemberString() == member) {
                read.push_back(path->toMemberString());
            }
        }
    }
    return read;
}

TEST_F(Ordering, AMethodCallReadsItsReceiverAndArgumentsAStaticCallOnlyItsArguments)
{
    order("A:\n    v is Int: 0\n    fn f(k: Int) -> Int\nM:\n    static fn g(k: Int) -> Int\n"
          "    z is Int: 1\n    obj is A\n    r is Int: obj.f(z)\n    s is Int: g(z)\n");
    const auto tree = analysis->getSymbolTree();
    // The receiver obj has no value itself, so reading it means reading its assigned member v. As
    // v is the only one, its edge leads straight to r, where readBy can see it.
    EXPECT_THAT(readBy(*tree, "M.r"), ::testing::UnorderedElementsAre("M.z", "M.obj.v"));
    EXPECT_THAT(readBy(*tree, "M.s"), ElementsAre("M.z"));
}

// Readers of an object with several assigned members wait for all of them, and each adds one
// edge: the members lead to one vertex that names nothing, and it leads to every reader. An edge
// from every member to every reader grows as their product: an imported robot's root link,
// read by each of its joints, made that quadratic.
TEST_F(Ordering, ReadersOfAnObjectComeAfterAllItsMembersThroughOneSharedEdge)
{
    const auto names = order("A:\n    u is Int: 1\n    v is Int: 2\n    w is Int: 3\n"
                             "    fn f() -> Int\n"
                             "M:\n    r is Int: a.f()\n    s is Int: a.f()\n    t is Int: a.f()\n"
                             "    a is A\n");
    // A name that is absent gives names.size(), which is greater than the index of any name found.
    // A missing reader would therefore pass the comparisons below; the count of six paths is there
    // to notice it.
    const auto at = [&names](const std::string& name) {
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    for (const std::string member : {"M.a.u", "M.a.v", "M.a.w"}) {
        for (const std::string reader : {"M.r", "M.s", "M.t"}) {
            EXPECT_LT(at(member), at(reader)) << member << " before " << reader;
        }
    }
    // Three members and three readers: the joining vertex itself is not part of the order.
    EXPECT_EQ(names.size(), 6u);

    // Collects the distinct vertices the members lead to. One shared vertex makes 3 + 3 = 6 edges,
    // where linking each member to each reader would take 3 * 3 = 9.
    std::set<const TopologicalPath*> joins;
    for (const auto& path : analysis->getSymbolTree()->getAssignedPaths()) {
        if (path->toMemberString().starts_with("M.a.")) {
            ASSERT_EQ(path->getDependents().size(), 1u) << path->toMemberString();
            joins.insert(path->getDependents().begin()->get());
        }
    }
    ASSERT_EQ(joins.size(), 1u);
    const auto& join = **joins.begin();
    EXPECT_TRUE(join.getSegments().empty());
    std::vector<std::string> readers;
    for (const auto& reader : join.getDependents()) {
        readers.push_back(reader->toMemberString());
    }
    EXPECT_THAT(readers, ::testing::UnorderedElementsAre("M.r", "M.s", "M.t"));
}

// Attributes of names longer than fifteen bytes, among more members than a scan looks through:
// a later value of one replaces its default, and a reader of another waits for it.
TEST_F(Ordering, LongNamesAmongManyMembersAreFoundByName)
{
    std::string text = "H:\n";
    for (int i = 0; i < 12; ++i) {
        text +=
            "    aVeryLongMemberName" + std::to_string(i) + " is Int: " + std::to_string(i) + "\n";
    }
    text += "M:\n    readerOfALongName is Int: holderOfManyMembers.aVeryLongMemberName9 + 1\n"
            "    holderOfManyMembers is H\n    holderOfManyMembers.aVeryLongMemberName3: 30\n";
    const auto names = order(text);
    EXPECT_TRUE(errorLines().empty()) << ::testing::PrintToString(errorLines());
    // Twelve members of the holder and the reader. The later value of member 3 takes the place of
    // its default and adds no path.
    EXPECT_EQ(names.size(), 13u);
    EXPECT_EQ(std::count(names.begin(), names.end(), "M.holderOfManyMembers.aVeryLongMemberName3"),
              1);
    const auto tree = analysis->getSymbolTree();
    EXPECT_THAT(readBy(*tree, "M.readerOfALongName"),
                ElementsAre("M.holderOfManyMembers.aVeryLongMemberName9"));
    for (const auto& path : tree->getAssignedPaths()) {
        if (path->toMemberString() == "M.holderOfManyMembers.aVeryLongMemberName3") {
            EXPECT_EQ(path->getSegments().back().getToken().line, 17u);
        }
    }
}

TEST_F(Ordering, TheTreeKeepsEveryMemberOfAModelOfManyInTheOrderFirstSeen)
{
    // Past 16 members a node finds its children by an index, and a new one goes after the
    // last it keeps there.
    std::string text = "M:\n";
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) {
        text += "    m" + std::to_string(i) + " is Int: " + std::to_string(i) + "\n";
        expected.push_back("M.m" + std::to_string(i));
    }
    order(text);
    std::vector<std::string> names;
    // The tree is asked, not the result of order: the sort takes the last of independent paths
    // first and would hide the order in which the members were seen.
    for (const auto& path : analysis->getSymbolTree()->getAssignedPaths()) {
        names.push_back(path->toMemberString());
    }
    EXPECT_EQ(names, expected);
}

TEST_F(Ordering, AModelWithoutAssignedPathsGivesItsDeclarationsAndAnnotations)
{
    // Neither f nor .colour is an assigned path, so there is nothing to sort, yet both must reach
    // the list. The .doc of F is left out.
    EXPECT_THAT(order("F:\n    .doc: \"no values\"\nM:\n    .colour: \"red\"\n    f is F\n"),
                ElementsAre("M.f", "M.colour"));
    EXPECT_TRUE(errorLines().empty()) << ::testing::PrintToString(errorLines());
}

TEST_F(Ordering, ADocumentLevelAssignmentIsARootOfItsOwn)
{
    EXPECT_THAT(order("k is Int: 2\nM:\n    x is Int: k + 1\n"), ElementsAre("k", "M.x"));
    const auto document = model->getOwningDocument();
    const auto k = document->lookupValueSymbol("k");
    const auto node = analysis->getSymbolTree()->getRootNode(k);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->getDeclaration(), k->asVarAssignment().get());
    ASSERT_TRUE(node->getAssignedPath());
    // The path is the bare name k, with no model in front of it.
    EXPECT_EQ(node->getAssignedPath()->getSegments().size(), 1u);
    EXPECT_THAT(readBy(*analysis->getSymbolTree(), "M.x"), ElementsAre("k"));
}

TEST_F(Ordering, AModelReferenceIsFoundByAPathPrefixAsByTheBuiltPrefix)
{
    // a is given b as its value, which makes it a reference, while b is a plain instance. The
    // value a.c puts a path below a, so that M.a also occurs as a prefix.
    order("k is Int: 2\nB:\n    c is Real: 0\nM:\n    b is B\n    a is B: b\n    a.c: 1\n");
    const auto tree = analysis->getSymbolTree();
    std::vector<std::string> references;
    for (const auto& path : tree->getAssignedPaths()) {
        // The count runs one past the last segment, so the two forms must also agree on a prefix
        // longer than the path.
        for (std::size_t count = 0; count <= path->getSegments().size() + 1; ++count) {
            const auto prefix = TopologicalPath::firstSegments(path, count);
            EXPECT_EQ(tree->isModelReference(*path, count), tree->isModelReference(prefix))
                << path->toString() << " " << count;
            // Only prefixes that lie within the path are collected, not the one past its end.
            if (count <= path->getSegments().size() && tree->isModelReference(*path, count)) {
                references.push_back(prefix->toMemberString());
            }
        }
    }
    EXPECT_THAT(references, ::testing::Contains("M.a"));
    EXPECT_THAT(references, ::testing::Not(::testing::Contains("M.b")));
}

// Paths of one body share their leading segments; ordering types those once and each path's
// own segments alone. Every path must still hold the types a query from the root gives.
TEST_F(Ordering, EveryOrderedPathHoldsTheOuterTypesOfAQueryFromTheRoot)
{
    // Each scene names its own models: the scenes are read into one context.
    const std::vector<std::string> scenes = {
        // siblings in one body, and in the bodies of two attributes of the same type
        "B:\n    c is Real: 0\n    d is Int: 1\nM:\n    a is B\n    a.c: 1\n    a.d: 2\n"
        "    e is B\n    e.c: 3\n",
        // a body reached through a longer target, and siblings under different types
        "C:\n    x is Real: 1\nD:\n    c is C\n    d is Int: 1\nN:\n    a is D\n"
        "    a.c.x: 2\n    a.d: 3\n    f is C\n    f.x: 4\n",
        // a document-level assignment read by the model
        "k is Int: 2\nE:\n    c is Real: 0\nP:\n    b is E\n    b.c: k\n    n is Int: k\n",
    };
    for (const auto& scene : scenes) {
        order(scene);
        const auto tree = analysis->getSymbolTree();
        std::size_t typed = 0;
        for (const auto& path : tree->getAssignedPaths()) {
            // Asked anew from the root, as the standard for the types that ordering stored in the
            // segments.
            const auto expected = tree->getOuterTypes(path);
            std::vector<Type*> stored;
            for (const auto& segment : path->getSegments()) {
                // The query answers for member segments alone, so the others are skipped to keep
                // the two lists in step.
                if (segment.isMember()) {
                    stored.push_back(segment.outerType);
                }
            }
            EXPECT_EQ(stored, expected) << scene << path->toString();
            // Counts the types that are set: two lists of nulls would compare equal and prove
            // nothing.
            typed += std::count_if(stored.begin(), stored.end(),
                                   [](const Type* type) { return type != nullptr; });
        }
        EXPECT_GT(typed, 0u) << scene;
    }
}

TEST_F(Ordering, QueriesStartingAtAPathsNodeAgreeWithQueriesFromTheRoot)
{
    order("k is Int: 2\nF:\n    .doc: \"no values\"\nB:\n    c is Real: 0\n    .unit: \"m\"\n"
          "M:\n    b is B\n    a is B: b\n    a.c: 1\n    d.e is Int: k\n    f is F\n");
    const auto tree = analysis->getSymbolTree();
    PathList paths;
    SymbolTreeNodeList nodes;
    // The three collections append to the same two lists, so nodes[k] belongs to paths[k], and the
    // sizes noted in between mark where each kind of path ends: assigned, then valueless
    // declarations, then annotations.
    tree->collectAssignedPaths(paths, &nodes);
    const auto assigned = paths.size();
    tree->collectValuelessDeclarationPaths(paths, &nodes);
    const auto valueless = paths.size();
    tree->collectAnnotationPaths(paths, &nodes);
    ASSERT_EQ(paths.size(), nodes.size());
    // Makes sure that the text yields at least one path of the second and third kind; otherwise
    // the loop would pass without having tried them.
    ASSERT_GT(valueless, assigned);
    ASSERT_GT(paths.size(), valueless);
    for (std::size_t k = 0; k < paths.size(); ++k) {
        const auto& path = paths[k];
        EXPECT_EQ(tree->getOuterTypes(path, *nodes[k]), tree->getOuterTypes(path))
            << path->toString();
        // Model references are compared for assigned paths only, which are those below the first
        // mark, again up to one count past the end.
        for (std::size_t count = 0; k < assigned && count <= path->getSegments().size() + 1;
             ++count) {
            EXPECT_EQ(tree->isModelReference(*path, count, *nodes[k]),
                      tree->isModelReference(*path, count))
                << path->toString() << " " << count;
        }
        // One walk finds the node of every prefix as a query for each prefix does; an
        // annotation path's node holds the annotation, so the walk falls back to the root.
        SymbolTreeNodeList along;
        tree->findNodesAlong(*path, *nodes[k], along);
        // One more than the segments, because the empty prefix has an entry too: along[count] is
        // the node after the first count segments.
        ASSERT_EQ(along.size(), path->getSegments().size() + 1);
        for (std::size_t count = 0; count < along.size(); ++count) {
            EXPECT_EQ(along[count], tree->findNode(*path, count, *nodes[k]))
                << path->toString() << " " << count;
        }
    }
}

TEST_F(Ordering, PathsOnACycleComeLastAndInvalid)
{
    // a and b wait for each other and never become ready, so they follow c, which is free. They
    // are still listed, marked invalid, and the error names them both.
    EXPECT_THAT(order("M:\n    a is Int: b\n    b is Int: a\n    c is Int: 1\n"),
                ElementsAre("M.c", "M.a (cycle)", "M.b (cycle)"));
    ASSERT_FALSE(context.getErrors().empty());
    EXPECT_EQ(ErrorFormatter().format(*context.getErrors().back()),
              "<no file>:1:1 Found cyclic dependencies in model M, nodes M.a, M.b");
}

TEST_F(Ordering, ValuelessDeclarationsComeFirstAndAnnotationsLast)
{
    // A holder precedes what lies below it, so e comes before e.f. Both come before x although e
    // is written after it, and .colour goes last although it is written first.
    EXPECT_THAT(order("F:\n    .doc: \"no values\"\nE:\n    f is F\nM:\n    .colour: \"red\"\n"
                      "    x is Int: 1\n    e is E\n"),
                ElementsAre("M.e", "M.e.f", "M.x", "M.colour"));
}

TEST_F(Ordering, ValuelessDeclarationsBelowOneDeclarationShareTheSegmentsLeadingToIt)
{
    order("F:\n    .doc: \"no values\"\nE:\n    f is F\n    g is F\nD:\n    e is E\nM:\n"
          "    e is E\n    h is F\n    d is D\n    k is E\n");
    PathList paths;
    analysis->getSymbolTree()->collectValuelessDeclarationPaths(paths);
    std::vector<std::string> names;
    for (const auto& path : paths) {
        names.push_back(path->toString());
    }
    // Each declaration is followed by everything below it before the next one of its own level.
    EXPECT_THAT(names, ElementsAre("M.e", "M.e.f", "M.e.g", "M.h", "M.d", "M.d.e", "M.d.e.f",
                                   "M.d.e.g", "M.k", "M.k.f", "M.k.g"));
    ASSERT_EQ(paths.size(), 11u);
    // Index pairs into the names above: 1 and 2 lie below M.e, 6 and 7 below M.d.e, 9 and 10 below
    // M.k, while 0, 3 and 8 lie directly in M.
    for (const auto& [first, second] :
         {std::pair{1, 2}, std::pair{6, 7}, std::pair{9, 10}, std::pair{0, 3}, std::pair{0, 8}}) {
        // Two paths without a shared part would compare equal in the next check, so null is ruled
        // out first.
        EXPECT_NE(paths[first]->getSharedPart(), nullptr) << names[first];
        EXPECT_EQ(paths[first]->getSharedPart(), paths[second]->getSharedPart()) << names[first];
    }
}

TEST_F(Ordering, ADerivedValueWinsOverTheBaseValue)
{
    order("B:\n    x is Int: 1\nM is B:\n    x: 2\n");
    const auto tree = analysis->getSymbolTree();
    const auto paths = tree->getAssignedPaths();
    // The x of B and the x of M meet in one path, named after the derived model, and giving the
    // value again is no error.
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths.front()->toString(), "M.x");
    EXPECT_TRUE(context.getErrors().empty());
}

TEST_F(Ordering, AValueInTheModelWinsOverTheDefaultOfTheAttributeType)
{
    order("A:\n    x is Int: 1\nM:\n    a is A\n    a.x: 2\n");
    const auto paths = analysis->getSymbolTree()->getAssignedPaths();
    // The default in A and the value given in M belong to the same path, M.a.x, so only one is
    // listed.
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths.front()->toString(), "M.a.x");
}

TEST_F(Ordering, ModelsContainingEachOtherAreACircularDependency)
{
    order("A:\n    b is B\nB:\n    a is A\nM:\n    x is A\n");
    const std::string prefix =
        "<no file>:5:1 Circular dependency between models found, cycle involves: ";
    const auto lines = errorLines();
    // Searched by its fixed beginning, so the test depends neither on other errors in the list nor
    // on where the cycle's text starts.
    const auto cycle = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.rfind(prefix, 0) == 0;
    });
    ASSERT_NE(cycle, lines.end()) << ::testing::PrintToString(lines);
    // Each attribute is followed by its type: x of type A, then b of type B, whose a leads back to
    // A.
    EXPECT_THAT(*cycle, ::testing::HasSubstr("M.x.A.b.B"));
    EXPECT_FALSE(model->isValid());
}

TEST_F(Ordering, AnAttributeAssignedTwiceInOneBodyKeepsTheFirstValue)
{
    EXPECT_THAT(order("M:\n    x is Int: 1\n    x: 2\n"), ElementsAre("M.x"));
    EXPECT_THAT(errorLines(), ::testing::Contains("<no file>:3:5 Symbol \"x\" already assigned"));
    EXPECT_EQ(model->getSortedAssignments().front()->getValue()->getStartToken().text, "1");
}

TEST_F(Ordering, DocAnnotationsOfModelsAreNotAttributes)
{
    // The .doc of M is dropped but its .colour stays, and a .doc in the block of an attribute is
    // listed as M.a.doc.
    EXPECT_THAT(order("A:\n    v is Int: 1\nM:\n    .doc: \"about M\"\n    .colour: \"red\"\n"
                      "    a is A:\n        .doc: \"about a\"\n"),
                ElementsAre("M.a.v", "M.colour", "M.a.doc"));
}

TEST_F(Ordering, ARetypedAttributeTakesTheValuesOfItsNewType)
{
    order(
        "A:\n    v is Int: 1\nB is A:\n    v: 2\nBase:\n    a is A\nM is Base:\n    a becomes B\n");
    const auto paths = analysis->getSymbolTree()->getAssignedPaths();
    ASSERT_EQ(paths.size(), 1u);
    // The new type B stands in the path after the retyped attribute. The v: 1 of A adds no second
    // path.
    EXPECT_EQ(paths.front()->toString(), "M.a.B.v");
}

// The ordering and the evaluation let go of what they are done with: the tree handed over once
// the edges are found, each ordered path once it is evaluated. The order is the same.
TEST_F(Ordering, TheTreeAndThePathsGoOnceServed)
{
    const auto document =
        context.getInternal().parseString("M:\n    y is Real: x + 1\n    x is Real: 1\n");
    model = document->findLastMemberOfKind(NodeType::ModelDeclaration)->asModelDeclaration();
    analysis = Core::Api::analyze(context, model);
    // A weak pointer, since a shared one would itself keep the tree alive. For the same reason the
    // steps of order are written out here with takeSymbolTree, which leaves the analysis without
    // its hold on the tree.
    const std::weak_ptr<SymbolTree> tree = analysis->getSymbolTree();
    orderAssignments(model, analysis->takeSymbolTree(), analysis->getErrorReporter());
    EXPECT_TRUE(tree.expired());
    std::vector<std::weak_ptr<TopologicalPath>> paths;
    std::vector<std::string> names;
    for (const auto& path : model->getSortedAssignments()) {
        // Weak again, so that the evaluator's release of each path can be observed at the end.
        paths.push_back(path);
        names.push_back(path->toMemberString());
    }
    EXPECT_THAT(names, ElementsAre("M.x", "M.y"));

    Core::Evaluator evaluator(context.getInternal().getRegistry(), analysis->getErrorReporter());
    const auto root = evaluator.evalModel(model);
    ASSERT_TRUE(root);
    // x is 1 and y is x + 1: the paths were let go only after their values had been used.
    EXPECT_EQ(root->getDynamic("y").asReal(), 2.0);
    EXPECT_TRUE(model->getSortedAssignments().empty());
    EXPECT_TRUE(std::ranges::all_of(paths, [](const auto& path) { return path.expired(); }));
}

} // namespace
} // namespace velmora::test
