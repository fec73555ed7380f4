/*
 * Exercises paths through models, traits, members and annotations, held as lists of segments that
 * can share their leading part with other paths. The fixture supplies named nodes and builds a
 * path from such names, by creating it from the first node and extending it by the rest. Tests in
 * which one walk is appended to, truncated and extended check that the paths made along the way
 * share segments yet change alone. Further tests cover parents, prefixes, text forms, outer types
 * and dependents, and what a path still holds after unbind.
 */
#include "velmora/TopologicalPath.h"

#include "DeclarationBuilders.h"
#include "ExpressionBuilders.h"

#include "velmora/Annotation.h"
#include "velmora/LogCapture.h"
#include "velmora/PrimitiveType.h"
#include "velmora/TraitImpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>

namespace velmora {
namespace {

using test::declaration;
using test::document;
using test::identifierConstant;
using test::model;
using test::path;

// The types as a path holds them: the nodes' own, which the test keeps.
std::vector<Type*> typesOf(std::initializer_list<TypePtr> types)
{
    std::vector<Type*> held;
    for (const auto& type : types) {
        // A null type stays a null entry, which stands for a member without an outer type.
        held.push_back(type.get());
    }
    return held;
}

// Copies the dependents in their stored order; comparing the result compares shared pointers, so
// it goes by identity and not by the paths' contents.
std::vector<TopologicalPathPtr> dependentsOf(const TopologicalPathPtr& path)
{
    const auto dependents = path->getDependents();
    return {dependents.begin(), dependents.end()};
}

// Nodes of the worked examples: models M, N, A and B in namespace N, a trait
// implementation T, attributes a, b, x and y, a dotted target a.b and a document-level x.
class TopologicalPathTest : public ::testing::Test {
protected:
    // Runs before each test on a new fixture, so types and values that one test sets on these
    // nodes don't reach the next.
    void SetUp() override
    {
        M = model("M");
        N = model("N");
        A = model("A");
        B = model("B");
        doc = document({"N"}, {M, N, A, B}, "n.velmora");
        for (const auto& m : {M, N, A, B}) {
            m->setOwningDocument(doc);
        }
        // T is named by the path B and resolves to B as its trait, but belongs to M. Later checks
        // tell these apart: its type and token come from B, its source id from M.
        T = TraitImpl::create(path("B"));
        T->setTraitModel(B);
        T->setOwningModel(M);
        // Tests spell paths with these keys. The dotted a.b is one node that fills two segments,
        // unlike the separate nodes a and b.
        nodes = {{"M", M},
                 {"N", N},
                 {"A", A},
                 {"B", B},
                 {"T", T},
                 {"a", declaration("a", "A")},
                 {"b", declaration("b", "Real")},
                 {"x", declaration("x", "Real")},
                 {"y", declaration("y", "Real")},
                 {"a.b", declaration("a.b", "Real")}};
    }

    void TearDown() override { doc->unbind(); }

    // The first name starts the path and each later one extends it, so the steps in between are
    // paths of their own. A name missing from the map throws std::out_of_range, and the list must
    // not be empty since front() is read.
    TopologicalPathPtr build(const std::vector<std::string>& names)
    {
        auto result = TopologicalPath::create(nodes.at(names.front()));
        for (std::size_t i = 1; i < names.size(); ++i) {
            result = TopologicalPath::extend(result, nodes.at(names[i]));
        }
        return result;
    }

    // A walk down M.a (of type A), which extends y there, and on into x of type B, which extends
    // b: the walk ends in x's type.
    struct WalkIntoX {
        TopologicalPathPtr walk;
        TopologicalPathPtr y;
        TopologicalPathPtr b;
    };
    WalkIntoX walkIntoX()
    {
        auto walk = build({"M"});
        walk->appendNode(nodes.at("a"));
        walk->appendNode(A);
        // y is taken at M, a, A before the walk moves on, b at M, a, A, x, B. This order is what
        // gives b a shared part that itself rests on the part y shares.
        auto y = TopologicalPath::extend(walk, nodes.at("y"));
        walk->appendNode(nodes.at("x"));
        walk->appendNode(B);
        auto b = TopologicalPath::extend(walk, nodes.at("b"));
        return {walk, y, b};
    }

    // A node that fills several segments shows up once per segment, and a released one as null.
    static std::vector<NodePtr> segmentNodes(const TopologicalPathPtr& p)
    {
        std::vector<NodePtr> result;
        for (const auto& segment : p->getSegments()) {
            result.push_back(segment.node);
        }
        return result;
    }

    ModelDeclPtr M, N, A, B;
    TraitImplPtr T;
    DocPtr doc;
    std::map<std::string, NodePtr> nodes;
};

// A primitive type adds no segment, a dotted target one member for each name, an annotation one
// member, and a model or trait a segment that isn't counted as a member.
TEST_F(TopologicalPathTest, SegmentsOfEachNodeKind)
{
    auto primitive = TopologicalPath::create(PrimitiveType::create(PrimitiveKind::Real));
    EXPECT_TRUE(primitive->getSegments().empty());
    EXPECT_EQ(primitive->getMemberCount(), 0u);

    auto target = TopologicalPath::create(declaration("a.b.c", "Real"));
    ASSERT_EQ(target->getSegments().size(), 3u);
    EXPECT_EQ(target->getMemberCount(), 3u);
    const std::vector<std::string> names{"a", "b", "c"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(target->getSegments()[i].name, names[i]);
        EXPECT_EQ(target->getSegments()[i].index, i);
        EXPECT_TRUE(target->getSegments()[i].isMember());
    }

    auto annotated = TopologicalPath::extend(
        build({"M"}), Annotation::create(Token::identifier("kvo_x"), nullptr));
    EXPECT_EQ(annotated->getSegments().back().name, "kvo_x");
    EXPECT_EQ(annotated->getSegments().back().index, 1u);
    EXPECT_EQ(annotated->getMemberCount(), 1u);

    auto withTrait = build({"M", "T"});
    EXPECT_TRUE(withTrait->getSegments()[1].isModelOrTrait());
    EXPECT_EQ(withTrait->getMemberCount(), 0u);
}

// The dotted a.b adds two segments for one node, so one popNode has to remove both and lower the
// member count by two.
TEST_F(TopologicalPathTest, AppendThenPopRestoresThePath)
{
    auto walk = build({"M"});
    walk->appendNode(nodes.at("a.b"));
    EXPECT_EQ(walk->getSegments().size(), 3u);
    EXPECT_EQ(walk->getMemberCount(), 2u);
    walk->popNode();
    EXPECT_EQ(segmentNodes(walk), std::vector<NodePtr>{M});
    EXPECT_EQ(walk->getMemberCount(), 0u);
}

TEST_F(TopologicalPathTest, TruncateReturnsToALengthPastANodeFollowingItself)
{
    // A model that is its own base follows itself on a walk: popping its node would take both.
    auto walk = build({"M", "a"});
    walk->appendNode(A);
    walk->appendNode(A);
    walk->appendNode(nodes.at("a.b"));
    // The walk holds six segments by now: M, a, A, A and two for a.b. A length of 3 separates the
    // two A segments, which popping by node can't.
    walk->truncate(3);
    EXPECT_EQ(segmentNodes(walk), (std::vector<NodePtr>{M, nodes.at("a"), A}));
    EXPECT_EQ(walk->getMemberCount(), 1u);
    walk->truncate(5);
    EXPECT_EQ(walk->getSegments().size(), 3u);
    walk->truncate(0);
    EXPECT_TRUE(walk->getSegments().empty());
    EXPECT_EQ(walk->getMemberCount(), 0u);
}

TEST_F(TopologicalPathTest, FactoriesCopyAndLeaveTheirArgumentAlone)
{
    auto original = build({"M", "a", "A", "b"});
    auto extended = TopologicalPath::extend(original, nodes.at("y"));
    EXPECT_EQ(original->getSegments().size(), 4u);
    EXPECT_EQ(extended->getSegments().size(), 5u);
    EXPECT_EQ(extended->getMemberCount(), 3u);

    // A count of 0 means the whole path for prefix but no segments for firstSegments, so the two
    // can't be swapped for one another.
    auto copy = TopologicalPath::prefix(original, 0);
    EXPECT_NE(copy, original);
    EXPECT_EQ(segmentNodes(copy), segmentNodes(original));
    EXPECT_EQ(TopologicalPath::prefix(original, 3)->getMemberCount(), 1u);
    EXPECT_TRUE(TopologicalPath::firstSegments(original, 0)->getSegments().empty());
    EXPECT_EQ(TopologicalPath::firstSegments(original, 2)->getMemberCount(), 1u);
}

TEST_F(TopologicalPathTest, ParentFollowsTheWorkedResults)
{
    struct Case {
        std::vector<std::string> path;
        std::size_t parentLength; // the parent is always a prefix of the path
    };
    // The last member goes, then the types entered before it: M, a, A, B, b loses b, B and A and
    // ends at a. Both segments of a.b go together. Types with no member before them stay, so M, T,
    // b keeps M and T. Without a type in between, M, a, b goes back to M, but x, y only to x.
    const std::vector<Case> cases{
        {{"M", "a", "A", "b"}, 2},
        {{"M", "a", "A", "B", "b"}, 2},
        {{"M", "a", "A", "T", "b"}, 2},
        {{"M", "a.b"}, 1},
        {{"M", "a", "b"}, 1},
        {{"M", "T", "b"}, 2},
        {{"M"}, 1},
        {{"M", "T"}, 2},
        {{"x"}, 0},
        {{"x", "y"}, 1},
    };
    for (const auto& c : cases) {
        auto p = build(c.path);
        auto parent = p->parent();
        auto expected = segmentNodes(TopologicalPath::firstSegments(p, c.parentLength));
        EXPECT_EQ(segmentNodes(parent), expected) << ::testing::PrintToString(c.path);
        EXPECT_EQ(p->parentSegmentCount(), c.parentLength) << ::testing::PrintToString(c.path);
        EXPECT_NE(parent, p);
    }
}

TEST_F(TopologicalPathTest, TextForms)
{
    auto p = build({"M", "a", "A", "b"});
    // The member form writes the first model in full and then member names only; toString also
    // writes the model entered on the way, hence N.A after a.
    EXPECT_EQ(p->toMemberString(), "N.M.a.b");
    EXPECT_EQ(p->toString(), "N.M.a.N.A.b");
    // A trait implementation contributes empty text but keeps its dot, so M, T, b shows two dots
    // in a row.
    EXPECT_EQ(build({"M", "T", "b"})->toString(), "N.M..b");
    EXPECT_EQ(TopologicalPath::create(declaration("x.y", "Real"))->toMemberString(), "x.y");
    EXPECT_EQ(p->parent()->parent()->toString(), "N.M");
    EXPECT_EQ(TopologicalPath::firstSegments(p, 0)->toString(), "");
    // The argument counts segments, not printed names: three of them, M, a and A, print five
    // names. Zero gives empty text, and a count past the end gives the whole path.
    EXPECT_EQ(p->toString(3), "N.M.a.N.A");
    EXPECT_EQ(p->toString(0), "");
    EXPECT_EQ(p->toString(99), p->toString());
}

TEST_F(TopologicalPathTest, CommonPrefix)
{
    auto x1 = build({"M", "a", "A", "x"});
    auto y1 = build({"M", "a", "A", "y"});
    EXPECT_EQ(segmentNodes(TopologicalPath::commonPrefix({x1, y1})),
              segmentNodes(TopologicalPath::prefix(x1, 3)));

    auto inM = build({"M", "a"});
    auto inN = build({"N", "a"});
    // Comparison starts at the front: M and N differ at once, so the equal a behind them doesn't
    // count.
    EXPECT_TRUE(TopologicalPath::commonPrefix({inM, inN})->getSegments().empty());

    // Segments of different assignments with equal names compare equal.
    auto other = TopologicalPath::extend(build({"M"}), declaration("a", "B"));
    EXPECT_EQ(TopologicalPath::commonPrefix({inM, other})->getSegments().size(), 2u);

    EXPECT_EQ(TopologicalPath::commonPrefix({x1})->getSegments().size(), 4u);
}

TEST_F(TopologicalPathTest, SegmentComparison)
{
    auto modelSegment = build({"M"})->getSegments()[0];
    auto traitSegment = build({"T"})->getSegments()[0];
    auto otherModel = build({"A"})->getSegments()[0];
    // T is another node than M, its owning model, yet the two segments don't count as different;
    // model A does.
    EXPECT_FALSE(modelSegment != traitSegment);
    EXPECT_TRUE(modelSegment != otherModel);
    EXPECT_FALSE(modelSegment != build({"M"})->getSegments()[0]);
    auto a1 = TopologicalPath::create(declaration("a", "Real"))->getSegments()[0];
    auto a2 = TopologicalPath::create(declaration("a", "Int"))->getSegments()[0];
    // Members compare by name: the declared types Real and Int play no part.
    EXPECT_FALSE(a1 != a2);
    EXPECT_TRUE(a1 != build({"b"})->getSegments()[0]);
}

TEST_F(TopologicalPathTest, SegmentQueries)
{
    auto real = PrimitiveType::create(PrimitiveKind::Real);
    auto a = nodes.at("a")->asVarAssignment();
    a->setOwningDocument(doc);
    auto aType = declaration("a", "A");
    aType->setType(A);
    auto write = test::assignment("a.z", test::numberConstant("1"));
    // Only one declaration is given for the two names a and z, so that one segment of the same
    // node has a type and the other doesn't.
    write->setTargetDeclarations({aType});

    auto p = TopologicalPath::extend(build({"M", "T"}), write);
    const auto& segments = p->getSegments();
    EXPECT_EQ(segments[0].getType(), M);
    EXPECT_EQ(segments[1].getType(), B);
    EXPECT_EQ(segments[2].getType(), A);       // through the target declaration
    EXPECT_EQ(segments[3].getType(), nullptr); // no declaration at index 1
    EXPECT_EQ(p->getValue(), write->getValue());
    EXPECT_EQ(segments[0].getValue(), nullptr);
    EXPECT_EQ(segments[0].getToken().text, "M");
    EXPECT_EQ(segments[1].getToken().text, "B");
    EXPECT_EQ(segments[3].getToken().text, "z");
    EXPECT_EQ(segments[0].getSourceId(), "n.velmora");
    EXPECT_EQ(segments[1].getSourceId(), "n.velmora"); // through the owning model
    EXPECT_EQ(segments[2].getSourceId(), "<null>");
    EXPECT_EQ(segments[0].getFullName(), "N.M");
    EXPECT_FALSE(segments[0].isConstModel());

    a->setType(real);
    // A path's type is that of its end: here the declaration's own type, below the type of the
    // annotation's value.
    EXPECT_EQ(TopologicalPath::create(a)->getType(), real);

    auto valued = Annotation::create(Token::identifier("k"), test::numberConstant("2"));
    valued->getValue()->setType(real);
    EXPECT_EQ(TopologicalPath::extend(build({"M"}), valued)->getType(), real);

    const std::string otherName = "r";
    TopologicalPath::Segment other{real, nullptr, SegmentName(otherName), 0};
    EXPECT_EQ(other.getToken().kind, TokenType::None);
    EXPECT_EQ(other.getToken().line, 0u);
    EXPECT_EQ(other.getType(), nullptr);
    EXPECT_EQ(other.getSourceId(), "<null>");

    auto constModel = model("C", {}, Token::keyword(TokenType::Const));
    EXPECT_TRUE(TopologicalPath::create(constModel)->getSegments()[0].isConstModel());
}

TEST_F(TopologicalPathTest, DeclarationAndRepeatedNodes)
{
    EXPECT_TRUE(build({"M", "a"})->isDeclaration());
    EXPECT_FALSE(TopologicalPath::create(test::assignment("a"))->isDeclaration());
    EXPECT_FALSE(build({"M"})->isDeclaration());

    EXPECT_FALSE(build({"M"})->lastNodeRepeats());
    EXPECT_FALSE(build({"M", "a", "A"})->lastNodeRepeats());
    // M stands at both ends of the path with a in between: the earlier occurrence needn't be the
    // neighbour.
    EXPECT_TRUE(build({"M", "a", "M"})->lastNodeRepeats());
}

TEST_F(TopologicalPathTest, PathsExtendedFromOneWalkChangeAlone)
{
    // The members of one body are extended from one state of the walk and share its segments;
    // a change of one of them, or of the walk, leaves the others as they were.
    const auto real = PrimitiveType::create(PrimitiveKind::Real);
    // change is applied to x alone; nodes lists what x must hold afterwards, while y, made from
    // the same state, is checked against fixed values.
    struct ChangeCase {
        std::string name;
        std::function<void(TopologicalPath&)> change;
        std::vector<NodePtr> nodes;
    };
    const std::vector<ChangeCase> cases{
        {"popped", [](TopologicalPath& p) { p.popNode(); }, {M, nodes.at("a"), A}},
        {"popped twice",
         [](TopologicalPath& p) {
             p.popNode();
             p.popNode();
         },
         {M, nodes.at("a")}},
        {"truncated into what it shares", [](TopologicalPath& p) { p.truncate(1); }, {M}},
        {"truncated, then appended",
         [&](TopologicalPath& p) {
             p.truncate(2);
             p.appendNode(nodes.at("b"));
         },
         {M, nodes.at("a"), nodes.at("b")}},
        {"appended",
         [&](TopologicalPath& p) { p.appendNode(B); },
         {M, nodes.at("a"), A, nodes.at("x"), B}},
        {"typed otherwise",
         [&](TopologicalPath& p) {
             // x asks for B at a where y already has A, so the shared segments can't serve both.
             p.setOuterTypes(typesOf({B, real}));
         },
         {M, nodes.at("a"), A, nodes.at("x")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto walk = build({"M"});
        walk->appendNode(nodes.at("a"));
        walk->appendNode(A);
        const auto x = TopologicalPath::extend(walk, nodes.at("x"));
        const auto y = TopologicalPath::extend(walk, nodes.at("y"));
        // Two types for the two members: a at segment 1 gets A, y at segment 3 gets real. The
        // model segments get none.
        y->setOuterTypes(typesOf({A, real}));
        c.change(*x);
        EXPECT_EQ(segmentNodes(x), c.nodes);
        EXPECT_EQ(segmentNodes(y), (std::vector<NodePtr>{M, nodes.at("a"), A, nodes.at("y")}));
        EXPECT_EQ(y->getSegments()[1].outerType, A.get());
        EXPECT_EQ(y->getSegments()[3].outerType, real.get());
        EXPECT_EQ(y->getMemberCount(), 2u);
        // The walk moves on to another body; what was extended before stays.
        walk->truncate(1);
        walk->appendNode(nodes.at("b"));
        const auto z = TopologicalPath::extend(walk, nodes.at("x"));
        EXPECT_EQ(segmentNodes(z), (std::vector<NodePtr>{M, nodes.at("b"), nodes.at("x")}));
        EXPECT_EQ(segmentNodes(y), (std::vector<NodePtr>{M, nodes.at("a"), A, nodes.at("y")}));
        EXPECT_EQ(y->toString(), "N.M.a.N.A.y");
        // The parent is worked out across the boundary between y's own segment and its shared
        // ones.
        EXPECT_EQ(y->parentSegmentCount(), 2u);
        EXPECT_EQ(segmentNodes(y->parent()), (std::vector<NodePtr>{M, nodes.at("a")}));
        for (const auto& p : {x, y, z}) {
            p->unbind();
        }
    }
}

TEST_F(TopologicalPathTest, PathsOfLaterStatesOfAWalkReadTheLeadingPartsTheyShare)
{
    // The walk into x returns to A and goes down the dotted a.b. A path holds only the segments
    // past the state extended before it and reads all of its own in order.
    const auto [walk, y, b] = walkIntoX();
    walk->truncate(3);
    walk->appendNode(nodes.at("a.b"));
    const auto dotted = TopologicalPath::extend(walk, nodes.at("y"));
    walk->truncate(1);
    walk->appendNode(nodes.at("b"));
    const auto fresh = TopologicalPath::extend(walk, nodes.at("x"));

    // Both chains go back to the same object: b's five shared segments rest on the three that y
    // shares, and so does dotted's shared part, since the walk was cut back to three before it
    // grew again.
    EXPECT_EQ(b->getSharedPart()->getSharedPart(), y->getSharedPart());
    EXPECT_EQ(dotted->getSharedPart()->getSharedPart(), y->getSharedPart());
    EXPECT_EQ(b->getSharedSegmentCount(), 5u);
    const auto& ab = nodes.at("a.b");
    struct ReadCase {
        std::string name;
        TopologicalPathPtr path;
        std::vector<NodePtr> nodes;
        // Members as the path counts them, its shared parts included: dotted has a, the two of a.b
        // and y, so 4.
        std::uint64_t members;
    };
    const std::vector<ReadCase> cases{
        {"at the first state", y, {M, nodes.at("a"), A, nodes.at("y")}, 2},
        {"a state further down", b, {M, nodes.at("a"), A, nodes.at("x"), B, nodes.at("b")}, 3},
        {"back up and down again", dotted, {M, nodes.at("a"), A, ab, ab, nodes.at("y")}, 4},
        {"back up past every state", fresh, {M, nodes.at("b"), nodes.at("x")}, 2},
        {"the leading part of the leading part",
         TopologicalPath::firstSegments(b, 4),
         {M, nodes.at("a"), A, nodes.at("x")},
         2},
        {"up to the end of a leading part",
         TopologicalPath::firstSegments(b, 3),
         {M, nodes.at("a"), A},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto segments = c.path->getSegments();
        EXPECT_EQ(segmentNodes(c.path), c.nodes);
        EXPECT_EQ(c.path->getMemberCount(), c.members);
        ASSERT_EQ(segments.size(), c.nodes.size());
        // Read backwards by index and by iterator, and part by part from every segment on.
        for (std::size_t i = segments.size(); i-- > 0;) {
            EXPECT_EQ(segments[i].node, c.nodes[i]) << i;
            EXPECT_EQ((segments.end() - static_cast<std::ptrdiff_t>(segments.size() - i))->node,
                      c.nodes[i])
                << i;
            std::vector<NodePtr> fromHere;
            // Parts come deepest first while each is stored front to back, so reading each one
            // backwards and inserting at the front restores path order.
            for (const auto part : segments.partsFrom(i)) {
                for (auto segment = part.rbegin(); segment != part.rend(); ++segment) {
                    fromHere.insert(fromHere.begin(), segment->node);
                }
            }
            EXPECT_EQ(fromHere,
                      std::vector<NodePtr>(c.nodes.begin() + static_cast<std::ptrdiff_t>(i),
                                           c.nodes.end()))
                << i;
        }
    }
    for (const auto& p : {y, b, dotted, fresh}) {
        p->unbind();
    }
}

TEST_F(TopologicalPathTest, PathsOfLaterStatesOfAWalkShareTheTypesOfTheirLeadingParts)
{
    const auto real = PrimitiveType::create(PrimitiveKind::Real);
    const auto [walk, y, b] = walkIntoX();
    // other leaves the walk at the same five segments as b, so the two differ in their last
    // segment only.
    const auto other = TopologicalPath::extend(walk, nodes.at("y"));
    // Typing the deeper path types what it shares with y too.
    b->setOuterTypes(typesOf({A, B, real}));
    EXPECT_EQ(y->getSegments()[1].outerType, A.get());
    EXPECT_EQ(other->getSegments()[3].outerType, B.get());
    EXPECT_EQ(other->getSegments()[5].outerType, nullptr);
    // A path that agrees on the leading parts takes them as they are; one that does not, at any
    // part of its chain, gets segments of its own and leaves the others' types alone.
    other->setOuterTypes(typesOf({A, B, nullptr}));
    // y wants B for a, where the shared segment says A. It has to leave the chain, so its shared
    // part is null afterwards; b and other keep A and B.
    y->setOuterTypes(typesOf({B, real}));
    EXPECT_EQ(y->getSegments()[1].outerType, B.get());
    EXPECT_EQ(y->getSharedPart(), nullptr);
    for (const auto& p : {b, other}) {
        EXPECT_EQ(p->getSegments()[1].outerType, A.get());
        EXPECT_EQ(p->getSegments()[3].outerType, B.get());
    }
    EXPECT_EQ(b->getSegments()[5].outerType, real.get());
    for (const auto& p : {y, b, other}) {
        p->unbind();
    }
}

TEST_F(TopologicalPathTest, PathsOfOneWalkTakeTheTypesTheyAgreeOn)
{
    auto walk = build({"M"});
    walk->appendNode(nodes.at("a"));
    walk->appendNode(A);
    const auto x = TopologicalPath::extend(walk, nodes.at("x"));
    const auto y = TopologicalPath::extend(walk, nodes.at("y"));
    const auto real = PrimitiveType::create(PrimitiveKind::Real);
    x->setOuterTypes(typesOf({A, real}));
    // The types agree for a and differ only for the last member, which each path holds by itself,
    // so x's real and y's null don't collide.
    y->setOuterTypes(typesOf({A, nullptr}));
    EXPECT_EQ(x->getSegments()[1].outerType, A.get());
    EXPECT_EQ(y->getSegments()[1].outerType, A.get());
    EXPECT_EQ(x->getSegments()[3].outerType, real.get());
    EXPECT_EQ(y->getSegments()[3].outerType, nullptr);
    y->unbind();
    x->unbind();
}

TEST_F(TopologicalPathTest, OuterTypesNeedOneTypePerMember)
{
    auto p = build({"M", "a", "A", "b"});
    auto real = PrimitiveType::create(PrimitiveKind::Real);
    {
        log::LogCapture capture;
        // Three types for two members: the call logs an error with both counts and assigns none,
        // not even those that would fit.
        p->setOuterTypes(typesOf({A, real, real}));
        EXPECT_EQ(
            capture.texts(spdlog::level::err),
            std::vector<std::string>{
                "Mismatching length in TopologicalPath::setOuterTypes (3 != 2) for N.M.a.N.A.b"});
    }
    for (const auto& segment : p->getSegments()) {
        EXPECT_EQ(segment.outerType, nullptr);
    }
    p->setOuterTypes(typesOf({A, real}));
    EXPECT_EQ(p->getSegments()[0].outerType, nullptr);
    EXPECT_EQ(p->getSegments()[1].outerType, A.get());
    EXPECT_EQ(p->getSegments()[2].outerType, nullptr);
    EXPECT_EQ(p->getSegments()[3].outerType, real.get());
}

TEST_F(TopologicalPathTest, DependentsAreKeptByIdentity)
{
    auto p = build({"M", "x"});
    // twin has the same nodes as p but is a path of its own, so it is a dependent apart from p.
    auto twin = build({"M", "x"});
    auto q = build({"M", "y"});
    p->addDependent(twin);
    p->addDependent(q);
    p->addDependent(q);
    p->addDependent(p);
    p->addDependent(p);
    EXPECT_EQ(dependentsOf(p), (std::vector<TopologicalPathPtr>{twin, q, p}));

    p->addInDegree(1);
    p->addInDegree(1);
    p->addInDegree(-1);
    EXPECT_EQ(p->getInDegree(), 1);
    // q was added as a dependent and still has in-degree 0: addDependent doesn't count, so a
    // caller that needs the number must call addInDegree itself.
    EXPECT_EQ(q->getInDegree(), 0);
    EXPECT_TRUE(p->isValid());
    p->setValid(0);
    EXPECT_FALSE(p->isValid());
    p->unbind(); // breaks the self-reference
}

TEST_F(TopologicalPathTest, ManyDependentsAreKeptOnceInTheOrderFirstAdded)
{
    auto p = build({"M", "x"});
    std::vector<TopologicalPathPtr> dependents;
    for (int k = 0; k < 20; ++k) {
        // The twenty paths hold the same nodes but are distinct objects, so none may be dropped as
        // a copy of another.
        dependents.push_back(build({"M", "y"}));
    }
    for (int round = 0; round < 2; ++round) {
        for (const auto& dependent : dependents) {
            p->addDependent(dependent);
        }
    }
    EXPECT_EQ(dependentsOf(p), dependents);
    p->unbind();
    EXPECT_TRUE(p->getDependents().empty());
    // unbind must also forget which dependents were seen, or adding the first again would be
    // ignored.
    p->addDependent(dependents.front());
    p->addDependent(dependents.front());
    EXPECT_EQ(dependentsOf(p), (std::vector<TopologicalPathPtr>{dependents.front()}));
}

TEST_F(TopologicalPathTest, ModelReferenceIsNotItsOwnDependent)
{
    auto reference = identifierConstant("A");
    reference->setType(A);
    auto p = TopologicalPath::extend(build({"M"}), declaration("r", "A", reference));
    // The value of r is a constant whose type is the model A, so r's dependency on itself is
    // dropped. The untyped constant below leaves the self-dependency in place.
    p->addDependent(p);
    EXPECT_TRUE(p->getDependents().empty());

    auto plain = identifierConstant("r");
    auto self = TopologicalPath::extend(build({"M"}), declaration("r", "A", plain));
    self->addDependent(self);
    EXPECT_EQ(self->getDependents().size(), 1u);
    self->unbind(); // breaks the self-reference
}

TEST_F(TopologicalPathTest, UnbindReleasesNodesAndDependents)
{
    auto p = build({"M", "a"});
    p->setOuterTypes(typesOf({A}));
    p->addDependent(build({"M", "b"}));
    p->unbind();
    for (const auto& segment : p->getSegments()) {
        EXPECT_EQ(segment.node, nullptr);
        EXPECT_EQ(segment.outerType, nullptr);
    }
    EXPECT_TRUE(p->getDependents().empty());
    // The number of segments survives unbind; node and outer type are cleared, so code that reads
    // a path afterwards must expect null nodes.
    EXPECT_EQ(p->getSegments().size(), 2u);
}

TEST_F(TopologicalPathTest, UnbindAgainReleasesWhatWasBoundSince)
{
    auto p = build({"M", "a"});
    p->unbind();
    // A repeated unbind is accepted, and the path can still be appended to; the third call has to
    // release what was added after the first two.
    p->unbind();
    auto dependent = build({"M", "b"});
    p->addDependent(dependent);
    p->appendNode(nodes.at("b"));
    p->unbind();
    EXPECT_TRUE(p->getDependents().empty());
    EXPECT_EQ(p->getSegments().back().node, nullptr);
}

TEST(SegmentNameTest, HoldsOrViewsTextsOfAnyLength)
{
    // Eleven characters are the most a name holds in itself; from twelve on it views the caller's
    // text, which must then outlive it. The lengths 11 and 12 sit on either side of that limit.
    const std::vector<std::string> texts{"", "a", std::string(11, 'n'), std::string(12, 'n'),
                                         "a_rather_long_attribute_name"};
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        const SegmentName name(text);
        EXPECT_EQ(name.view(), text);
        EXPECT_EQ(name.empty(), text.empty());
        EXPECT_EQ(name.viewsText(), text.size() > 11);
        // Equal characters at another address must compare equal, so a viewing name can't be
        // compared by pointer.
        const std::string copy = text;
        EXPECT_TRUE(name == SegmentName(copy));
        EXPECT_FALSE(name == SegmentName(copy + "x"));
    }
    EXPECT_TRUE(SegmentName().empty());
}

TEST_F(TopologicalPathTest, NamesOutliveTheNodesAPathReleases)
{
    struct CopyCase {
        std::string name;
        // Runs on a path already unbound, so the names must come from what the path keeps and not
        // from its nodes.
        std::function<TopologicalPathPtr(const TopologicalPathPtr&)> copy;
        // The leading empty entry is M's, whose segment name reads empty here;
        // second_of_some_length, with 21 characters, is the one long enough to be viewed.
        std::vector<std::string> names;
    };
    const std::vector<CopyCase> cases{
        {"the path itself",
         [](const TopologicalPathPtr& p) { return p; },
         {"", "first", "second_of_some_length", "kvo_key"}},
        {"a full copy",
         [](const TopologicalPathPtr& p) { return TopologicalPath::prefix(p, 0); },
         {"", "first", "second_of_some_length", "kvo_key"}},
        {"leading segments",
         [](const TopologicalPathPtr& p) { return TopologicalPath::firstSegments(p, 3); },
         {"", "first", "second_of_some_length"}},
        {"an extension",
         [](const TopologicalPathPtr& p) {
             return TopologicalPath::extend(p, declaration("third", "Real"));
         },
         {"", "first", "second_of_some_length", "kvo_key", "third"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The member nodes belong to the path alone: releasing them frees their tokens, whose
        // text a long name views.
        auto released = TopologicalPath::extend(
            TopologicalPath::extend(build({"M"}), declaration("first.second_of_some_length", "A")),
            Annotation::create(Token::identifier("kvo_key"), nullptr));
        released->unbind();
        const auto copy = c.copy(released);
        // In the first case copy is the same path and stays alive through this reset; in the
        // others the copy has to keep the names readable by itself.
        released.reset();
        std::vector<std::string> names;
        for (const auto& segment : copy->getSegments()) {
            names.push_back(segment.name.str());
        }
        EXPECT_EQ(names, c.names);
        copy->unbind();
    }
}

} // namespace
} // namespace velmora
