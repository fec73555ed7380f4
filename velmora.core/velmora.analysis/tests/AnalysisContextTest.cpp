/*
 * Exercises the analysis context on small documents: grouping by bundle, removal of duplicate
 * declarations, visibility of names across namespaces, choice of symbol tree roots and release of
 * links on destruction. A test adds documents through the fixture, mostly has them grouped and
 * owner-bound, and then calls the context steps it is about, because the fixture runs none of
 * them. Outcomes are read from the documents, from the returned lists or from the reporter that
 * parser and context share, and nodes are compared by pointer rather than by name.
 */
#include "velmora/AnalysisContext.h"

#include "velmora/BindOwningModelAndDocumentVisitor.h"
#include "velmora/Document.h"
#include "velmora/ErrorReporter.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/Parser.h"
#include "velmora/PrimitiveType.h"
#include "velmora/StringParameterError.h"
#include "velmora/StringUtils.h"
#include "velmora/VarAssignment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace velmora::Analysis {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Documents parsed from text, placed in bundles and namespaces, then owner-bound as the
// first pass of an analysis would.
class AnalysisContextTest : public ::testing::Test {
protected:
    // Adds a document of `bundle` whose namespace is the dotted `ns` ("" for none).
    DocPtr add(const std::string& bundle, const std::string& ns, const std::string& text)
    {
        // Ids count from the documents held so far, so the first is doc0.velmora and the next
        // doc1.velmora. Tests that expect a source id rely on the order of their add calls.
        const auto sourceId = "doc" + std::to_string(documents.size()) + ".velmora";
        auto document = Parser::parse(text, sourceId, *reporter);
        if (!ns.empty()) {
            for (auto& segment : splitString(ns, ".")) {
                document->addNamespaceSegment(segment);
            }
        }
        // Each document gets a configuration object of its own, even within one bundle, so
        // grouping has to go by the name and not by the object.
        auto config = std::make_shared<Bundle::BundleConfig>();
        config->name = bundle;
        documents.push_back(std::make_shared<DocumentContext>(config, sourceId, text, document));
        return document;
    }

    // Covers the documents added so far; one added later is not part of the returned context.
    // Duplicate checking and symbol collection are left to the caller, so a test can run one
    // without the other.
    std::unique_ptr<AnalysisContext> analyse()
    {
        auto context =
            std::make_unique<AnalysisContext>(AnalysisContext::groupByBundle(documents), reporter);
        BindOwningModelAndDocumentVisitor binder;
        for (const auto& document : documents) {
            document->document->accept(binder);
        }
        return context;
    }

    std::vector<std::shared_ptr<StringParameterError>> errors() const
    {
        std::vector<std::shared_ptr<StringParameterError>> result;
        for (const auto& error : reporter->getErrors()) {
            // An error of another kind becomes a null entry instead of being dropped, which keeps
            // the count true. Callers must test an entry before they use it.
            result.push_back(std::dynamic_pointer_cast<StringParameterError>(error));
        }
        return result;
    }

    // Parse errors land here along with analysis errors, so a test that expects an empty list also
    // proves that its text parsed without complaint.
    std::shared_ptr<ErrorReporter> reporter = std::make_shared<ErrorReporter>();
    // Keeps the documents alive between steps. A test that checks for their release has to clear
    // this list first.
    std::vector<std::shared_ptr<DocumentContext>> documents;
};

// Four documents give three groups: the third document joins the Math group opened by the first,
// although a Robots document came in between, and keeps its place after it.
TEST_F(AnalysisContextTest, GroupsDocumentsByBundleInFirstOccurrenceOrder)
{
    add("Math", "Math", "");
    add("Robots", "Robots", "");
    add("Math", "Math", "");
    add("<default>", "", "");
    const auto groups = AnalysisContext::groupByBundle(documents);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].bundleName, "Math");
    EXPECT_THAT(groups[0].documents, ElementsAre(documents[0], documents[2]));
    EXPECT_EQ(groups[1].bundleName, "Robots");
    EXPECT_EQ(groups[2].bundleName, "<default>");
}

// Both holders of a doubled name are reported, the first as well as the later one, so the two
// names M and x give four errors. Names count with their namespace, which is why the M in
// Robots.arms is neither reported nor removed.
TEST_F(AnalysisContextTest, DuplicateTopLevelDeclarationsAreReportedAndLaterOnesRemoved)
{
    const auto first = add("Robots", "Robots", "M:\n    a: 1\nx is Int: 1\n");
    const auto second = add("Robots", "Robots", "Other:\n    b: 2\n\nM:\n    c: 3\nx is Int: 2\n");
    const auto elsewhere = add("Robots", "Robots.arms", "M:\n    d: 4\n");
    // Taken before the check, while M is still the second member, and weak so that the test itself
    // does not keep the model alive.
    const std::weak_ptr<Node> removedModel = second->getMembers()[1];
    auto context = analyse();
    context->checkDuplicateDeclarations();

    struct Expected {
        std::string name;
        std::string sourceId;
        std::uint64_t line;
        std::uint64_t column;
    };
    std::vector<Expected> reported;
    for (const auto& error : errors()) {
        // Ends the test on a null entry, which the lines below would otherwise dereference.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->getErrorCode(), 20006u);
        reported.push_back(
            {error->getParameter(), error->getSourceId(), error->getLine(), error->getColumn()});
    }
    // Groups come in any order; within a name, document order holds.
    std::vector<std::string> texts;
    for (const auto& r : reported) {
        texts.push_back(r.name + "@" + r.sourceId + ":" + std::to_string(r.line) + ":" +
                        std::to_string(r.column));
    }
    // In the second text, Other takes two lines and a blank one follows, which puts M at 4:1 and x
    // at 6:1.
    EXPECT_THAT(texts,
                UnorderedElementsAre("Robots.M@doc0.velmora:1:1", "Robots.M@doc1.velmora:4:1",
                                     "Robots.x@doc0.velmora:3:1", "Robots.x@doc1.velmora:6:1"));
    EXPECT_EQ(first->getMembers().size(), 2u);
    // Of the three members Other, M and x, the last two are gone from the later document, while
    // the first document keeps both of its own.
    ASSERT_EQ(second->getMembers().size(), 1u);
    EXPECT_EQ(second->getMembers()[0]->asModelDeclaration()->getName(), "Other");
    EXPECT_EQ(elsewhere->getMembers().size(), 1u);
    // A removed declaration does not keep itself alive through its owner links.
    context.reset();
    EXPECT_TRUE(removedModel.expired());
}

TEST_F(AnalysisContextTest, LinksWrittenIntoARemovedDeclarationAreReleasedWithTheContext)
{
    // A load selects the last model before the analysis removes it as a duplicate; later
    // steps still bind it, here with a link back to itself as its sorted paths would.
    const auto document = add("<default>", "", "M:\n    a: 1\nM:\n    b: 2\n");
    std::weak_ptr<ModelDeclaration> removedModel;
    {
        // This strong pointer must end with the block. If it lived on, the model could not expire
        // whatever the context does.
        const auto selected = document->getMembers()[1]->asModelDeclaration();
        removedModel = selected;
        auto context = analyse();
        context->checkDuplicateDeclarations();
        ASSERT_EQ(document->getMembers().size(), 1u);
        // Written after the removal, when the document no longer lists the model, so releasing the
        // link cannot depend on walking the document's members. A link that still owned the model
        // after the reset would keep it from expiring.
        selected->setBaseModel(selected);
        context.reset();
    }
    EXPECT_TRUE(removedModel.expired());
}

// The full names differ, Math.Vec3 against plain Vec3, so there is no duplicate. Seen from the
// text without a namespace, the bare name means its own model and the dotted one the model in the
// bundle.
TEST_F(AnalysisContextTest, TextModelNamedLikeABundleModelIsNoDuplicate)
{
    add("Math", "Math", "Vec3:\n    x is Real: 0\n");
    const auto text = add("<default>", "", "Vec3:\n    y is Real: 0\n");
    const auto context = analyse();
    context->checkDuplicateDeclarations();
    context->collectVisibleSymbols();
    EXPECT_TRUE(reporter->getErrors().empty());
    EXPECT_EQ(text->lookupSymbol("Vec3"), text->getMembers()[0]);
    EXPECT_EQ(text->lookupSymbol("Math.Vec3"), documents[0]->document->getMembers()[0]);
}

// A prefix is what may stand before a declared name when viewed from another document. The
// declaring namespace is listed with its shared leading segments cut off, then with fewer cut, up
// to the whole. Robots.arms viewing itself shares two segments and gets three prefixes, the empty
// one first; viewing Robots.base it shares one and gets two; with nothing shared, just the whole
// namespace is left.
TEST_F(AnalysisContextTest, VisiblePrefixesFollowTheSharedNamespace)
{
    struct Case {
        std::string viewing;
        std::string declaring;
        std::vector<std::string> prefixes;
    };
    const std::vector<Case> cases = {
        {"Robots.arms", "Robots.base", {"base", "Robots.base"}},
        {"Robots.arms", "Robots.arms", {"", "arms", "Robots.arms"}},
        {"Robots.arms", "", {""}},
        {"", "Math", {"Math"}},
        {"Robots", "Math", {"Math"}},
        {"Robots", "Robots.arms.left", {"arms.left", "Robots.arms.left"}},
        {"Robots.arms.left", "Robots", {"", "Robots"}},
    };
    for (const auto& c : cases) {
        // Documents pile up over the cases without effect on the result, because the function is
        // given just the two it compares. No context or owner binding is needed for it.
        const auto viewing = add("V", c.viewing, "");
        const auto declaring = add("D", c.declaring, "");
        // Comparing whole vectors also fixes the order, from the shortest prefix to the full
        // namespace.
        EXPECT_EQ(AnalysisContext::visiblePrefixes(viewing, declaring), c.prefixes)
            << c.viewing << " / " << c.declaring;
    }
}

// Looks names up from several namespaces after one collection. The two Gripper models live in
// sibling namespaces, so each side sees its own by the bare name and the other's by a prefix.
TEST_F(AnalysisContextTest, CollectsVisibleSymbolsPerNamespace)
{
    const auto arms = add("Robots", "Robots.arms", "Gripper:\n    a: 1\nlimit is Int: 3\n");
    const auto base = add("Robots", "Robots.base", "Gripper:\n    b: 1\nBase:\n    c: 1\n");
    const auto math = add("Math", "Math", "Vec3:\n    x: 1\n");
    const auto loose = add("<default>", "", "Loose:\n    y: 1\n");
    const auto armsAgain = add("Robots", "Robots.arms", "Hand:\n    h: 1\n");
    const auto context = analyse();
    context->collectVisibleSymbols();

    const auto& armsGripper = arms->getMembers()[0];
    const auto& baseGripper = base->getMembers()[0];
    struct Case {
        DocPtr viewing;
        std::string name;
        NodePtr expected; // empty: not visible
    };
    // From Robots.arms the shared segment Robots can be left out, so base.Base resolves, but plain
    // Base does not. Vec3 needs its Math prefix everywhere outside Math, Loose has no namespace to
    // write, and Hand is visible bare because its document has the same namespace as the viewing
    // one.
    const std::vector<Case> cases = {
        {arms, "Gripper", armsGripper},
        {arms, "arms.Gripper", armsGripper},
        {arms, "Robots.arms.Gripper", armsGripper},
        {arms, "base.Gripper", baseGripper},
        {arms, "Robots.base.Gripper", baseGripper},
        {arms, "Base", nullptr},
        {arms, "base.Base", base->getMembers()[1]},
        {arms, "limit", arms->getMembers()[1]},
        {arms, "Math.Vec3", math->getMembers()[0]},
        {arms, "Vec3", nullptr},
        {arms, "Loose", loose->getMembers()[0]},
        {arms, "Hand", armsAgain->getMembers()[0]},
        {armsAgain, "Gripper", armsGripper},
        {base, "Gripper", baseGripper},
        {base, "arms.Gripper", armsGripper},
        {math, "Vec3", math->getMembers()[0]},
        {math, "Robots.arms.Gripper", armsGripper},
        {math, "Gripper", nullptr},
        {loose, "Vec3", nullptr},
        {loose, "Math.Vec3", math->getMembers()[0]},
        {loose, "Loose", loose->getMembers()[0]},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.viewing->lookupSymbol(c.name), c.expected)
            << c.viewing->getSourceId() << " " << c.name;
    }
}

// Declarations outside every namespace are seen by bare name from every namespace and never take
// a name another declaration holds; a later declaration takes a name from them only as it would
// from any other: when its namespace shares more leading segments with the viewing document's
// than the name itself does. Who was first depends on the order of the walk: bundle groups in
// order of first occurrence.
TEST_F(AnalysisContextTest, BareNamesFromOutsideEveryNamespaceFollowTheRuleForATakenName)
{
    struct Declaring {
        std::string bundle;
        std::string ns;
        std::string text;
    };
    // Both viewing and declaring are positions in the case's own list of documents, and member is
    // a position among the declaring document's members.
    struct Lookup {
        std::size_t viewing;
        std::string name;
        int declaring; // -1: not visible
        std::size_t member;
    };
    struct Case {
        std::string description;
        std::vector<Declaring> documents;
        std::vector<Lookup> lookups;
    };
    const std::string robots = "Robots:\n    a: 1\n";
    const std::string gripper = "Gripper:\n    g: 1\nLoose:\n    y: 1\n";
    // The first case traced: the bare name Robots is first held by document 0. For a viewer in
    // Robots, the name itself shares one segment with the namespace; document 1 also shares one,
    // which is not more, so document 0 keeps it. For a viewer in Robots.arms, document 2 shares
    // two segments and takes the name. In the last case a viewer in A shares no segment with X, so
    // the later document takes it, but one segment with A.X, so the first holder keeps that.
    const std::vector<Case> cases = {
        {"a name like the first namespace segment yields only to a deeper namespace",
         {{"<default>", "", robots},
          {"Robots", "Robots", robots},
          {"Robots", "Robots.arms", robots}},
         {{1, "Robots", 0, 0},
          {2, "Robots", 2, 0},
          {2, "Robots.Robots", 1, 0},
          {0, "Robots", 0, 0},
          {0, "Robots.Robots", 1, 0}}},
        {"a name first held outside every namespace yields to the namespace's own",
         {{"<default>", "", gripper},
          {"Robots", "Robots", gripper},
          {"Math", "Math", "Vec3:\n    x: 1\n"}},
         {{1, "Gripper", 1, 0},
          {1, "Loose", 1, 1},
          {2, "Gripper", 0, 0},
          {2, "Loose", 0, 1},
          {0, "Gripper", 0, 0},
          {0, "Robots.Loose", 1, 1},
          {2, "Vec3", 2, 0},
          {0, "Vec3", -1, 0}}},
        {"a name a namespace declared first stays with it",
         {{"Robots", "Robots", robots}, {"<default>", "", robots + gripper}},
         {{0, "Robots", 0, 0},
          {0, "Gripper", 1, 1},
          {1, "Robots", 1, 0},
          {1, "Robots.Robots", 0, 0}}},
        {"the first of two declarations outside every namespace holds the name",
         {{"<default>", "", gripper},
          {"<default>", "", "Gripper:\n    h: 1\nHand:\n    h: 1\n"},
          {"Robots", "Robots.arms", "Arm:\n    r: 1\n"}},
         {{2, "Gripper", 0, 0}, {2, "Hand", 1, 1}, {1, "Gripper", 0, 0}, {2, "Arm", 2, 0}}},
        {"a whole dotted name of another bundle yields to a nearer namespace's",
         {{"Tools", "Tools", "Arm:\n    a: 1\n"},
          {"Robots", "Robots.Tools", "Arm:\n    b: 1\n"},
          {"Robots", "Robots", "Base:\n    c: 1\n"},
          {"Math", "Math", "Vec3:\n    x: 1\n"}},
         {{2, "Tools.Arm", 1, 0}, {3, "Tools.Arm", 0, 0}, {1, "Arm", 1, 0}, {0, "Arm", 0, 0}}},
        {"a nearer namespace's name stays with it when another bundle's comes later",
         {{"Robots", "Robots.Tools", "Arm:\n    b: 1\n"},
          {"Tools", "Tools", "Arm:\n    a: 1\n"},
          {"Robots", "Robots", "Base:\n    c: 1\n"},
          {"Math", "Math", "Vec3:\n    x: 1\n"}},
         {{2, "Tools.Arm", 0, 0}, {3, "Tools.Arm", 1, 0}, {3, "Robots.Tools.Arm", 0, 0}}},
        {"the first of two like-named declarations keeps the whole name, a later one the bare",
         {{"A", "A", "X:\n    a: 1\n"}, {"A", "A", "X:\n    b: 1\n"}, {"B", "B", "Y:\n    y: 1\n"}},
         {{0, "X", 1, 0}, {0, "A.X", 0, 0}, {2, "A.X", 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        // Starts each case with its own documents only, so that positions and source ids count
        // from zero again. The context of the case before was local to the loop body and is
        // already gone.
        documents.clear();
        std::vector<DocPtr> added;
        for (const auto& d : c.documents) {
            added.push_back(add(d.bundle, d.ns, d.text));
        }
        const auto context = analyse();
        // No duplicate check runs before this, so both X models of the last case are still members
        // when names are collected.
        context->collectVisibleSymbols();
        for (const auto& lookup : c.lookups) {
            // The sign is tested before the cast, since -1 turned into an unsigned index would
            // point far outside the list.
            const auto expected = lookup.declaring < 0
                                      ? nullptr
                                      : added[static_cast<std::size_t>(lookup.declaring)]
                                            ->getMembers()[lookup.member];
            EXPECT_EQ(added[lookup.viewing]->lookupSymbol(lookup.name), expected)
                << "viewed from document " << lookup.viewing << ": " << lookup.name;
        }
    }
}

// The roots come in document order, with the selected model at its own place and not at the front.
// M is a root when selected, while the plain model N is left out in both calls.
TEST_F(AnalysisContextTest, SymbolTreeRootsAreConstModelsTheSelectedModelAndAssignments)
{
    const auto doc =
        add("<default>", "", "const C:\n    a: 1\nM:\n    b: 1\nN:\n    c: 1\nx is Int: 1\n");
    const auto other = add("Lib", "Lib", "const D:\n    d: 1\ny is Int: 2\n");
    const auto context = analyse();
    const auto& m = doc->getMembers();
    const auto selected = m[1]->asModelDeclaration();
    EXPECT_THAT(context->collectSymbolTreeRoots(selected),
                ElementsAre(m[0], m[1], m[3], other->getMembers()[0], other->getMembers()[1]));
    // With no model selected, the const models and document-level assignments remain, from all
    // bundles.
    EXPECT_THAT(context->collectSymbolTreeRoots(nullptr),
                ElementsAre(m[0], m[3], other->getMembers()[0], other->getMembers()[1]));
    // Collecting the roots does not build the tree; that pointer is still null afterwards.
    EXPECT_EQ(context->getSymbolTree(), nullptr);
}

// The four type members are read straight after the context is made, with no analysis step run, so
// they have to be set by then.
TEST_F(AnalysisContextTest, PrimitiveTypesAreMadeOncePerContext)
{
    const auto context = analyse();
    EXPECT_EQ(context->Real->getPrimitive(), PrimitiveKind::Real);
    EXPECT_EQ(context->Int->getPrimitive(), PrimitiveKind::Int);
    EXPECT_EQ(context->Bool->getPrimitive(), PrimitiveKind::Bool);
    EXPECT_EQ(context->String->getPrimitive(), PrimitiveKind::String);
}

// Compares the same nodes before and after the context goes away. Its destruction must undo the
// owner links and the symbol lookups, but leave the parsed nodes readable.
TEST_F(AnalysisContextTest, DestructionUnbindsEveryDocument)
{
    std::weak_ptr<Document> watched;
    {
        const auto doc =
            add("Lib", "Lib", "M:\n    a is Real: 1\n    .note: 2\n    b:\n        c: 1\n");
        add("Lib", "Lib", "N:\n    d: 1\n");
        watched = doc;
        auto context = analyse();
        context->collectVisibleSymbols();
        const auto model = doc->getMembers()[0]->asModelDeclaration();
        // These two checks show that the links were there, so the null results after the reset
        // prove a change.
        ASSERT_EQ(model->getOwningDocument(), doc);
        ASSERT_TRUE(doc->lookupSymbol("M"));
        context.reset();
        EXPECT_EQ(model->getOwningDocument(), nullptr);
        EXPECT_EQ(doc->lookupSymbol("M"), nullptr);
        EXPECT_EQ(model->getMembers()[0]->asVarAssignment()->getOwningModel(), nullptr);
        // The namespace part of the name outlasts the unbinding, even though the owning document
        // can no longer be reached from the model.
        EXPECT_EQ(model->getFullName("."), "Lib.M");
    }
    // The local pointers ended with the block, so this list holds the last expected owner. Were a
    // member still to own its document, the two would keep each other alive and the weak pointer
    // would not expire.
    documents.clear();
    EXPECT_TRUE(watched.expired());
}

} // namespace
} // namespace velmora::Analysis
