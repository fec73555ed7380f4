// Rigid bodies with their mass properties, observer frames, merged bodies, assemblies and the
// collision space.

#include "kvo/MergedBody.h"
#include "kvo/ObserverFrame.h"
#include "kvo/RigidBody.h"
#include "kvoCollide/Box.h"
#include "kvoCollide/Space.h"
#include "kvoSDK/Assembly.h"
#include "kvoSDK/KeyPiece.h"

#include <gtest/gtest.h>

#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvo {
namespace {

using kvoSDK::Assembly;
using kvoSDK::AssemblyRef;
using kvoSDK::keyPiece;

// The cases run in order on one body, so a refused value must leave the mode of the case before
// it. That is why 0 and 4 expect STATIC, left by 1, and -1 expects DYNAMICS, left by 3.
TEST(BodyAssemblyTest, MotionControlIsTheLowTwoBitsOfTheState)
{
    RigidBodyRef body(new RigidBody());
    const struct {
        int given;
        bool accepted;
        RigidBody::MotionControl result;
    } cases[] = {
        {2, true, RigidBody::KINEMATICS}, {1, true, RigidBody::STATIC},
        {0, false, RigidBody::STATIC},    {4, false, RigidBody::STATIC},
        {3, true, RigidBody::DYNAMICS},   {-1, false, RigidBody::DYNAMICS},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(body->setMotionControl(c.given), c.accepted) << c.given;
        EXPECT_EQ(body->getMotionControl(), c.result);
        // The mode is also read straight from the state word, so the enumerator values and the
        // mask 3 must stay in step.
        EXPECT_EQ(body->getState() & 3u, static_cast<std::uint32_t>(c.result));
    }
}

TEST(BodyAssemblyTest, MassPropertiesKeepValuesAndFlags)
{
    MassProperties properties;
    // Mask 7 has its three low bits set. A setter called with false clears its own bit: the mass
    // clears 1, giving 6, and the inertia tensor clears 4, giving 2.
    properties.setAutoGenerateMask(7);
    properties.setMass(2.0, false);
    EXPECT_EQ(properties.getMass(), 2.0);
    EXPECT_EQ(properties.getAutoGenerateMask(), 6u);
    properties.setInertiaTensor(SPDMatrix3x3(Matrix3x3::diagonal(1, 2, 3)), false);
    EXPECT_EQ(properties.getAutoGenerateMask(), 2u);
    // Passing true sets the mass bit again, 2 | 1 = 3, while the inertia bit stays cleared.
    properties.setMass(3.0, true);
    EXPECT_EQ(properties.getAutoGenerateMask(), 3u);
    // The second mass change must not rescale or replace the tensor set before it, so its middle
    // diagonal value is still 2.
    EXPECT_EQ(properties.getInertiaTensor()(1, 1), 2.0);
}

TEST(BodyAssemblyTest, SymmetricMatrixKeepsTheUpperTriangle)
{
    // The places below the diagonal hold 9, a value absent from the expected matrix, so a read
    // from there shows at once. Element (1, 0), for example, must answer 2, the value given at (0,
    // 1).
    const SPDMatrix3x3 tensor(Matrix3x3(1, 2, 3, 9, 4, 5, 9, 9, 6));
    const double expected[3][3] = {{1, 2, 3}, {2, 4, 5}, {3, 5, 6}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(tensor(i, j), expected[i][j]) << i << j;
        }
    }
}

TEST(BodyAssemblyTest, BodyListsGeometriesInAddOrderAndFindsThemByName)
{
    RigidBodyRef body(new RigidBody("crane"));
    kvoCollide::GeometryRef a(new kvoCollide::Geometry());
    kvoCollide::GeometryRef b(new kvoCollide::Geometry());
    kvoCollide::GeometryRef c(new kvoCollide::Geometry());
    a->setName("same");
    b->setName("other");
    c->setName("same");
    // The add order b, a, c differs from the order of creation, so the list compared below can
    // come only from the calls to add.
    for (const auto& g : {b, a, c}) {
        EXPECT_TRUE(body->add(g.get(), false));
    }
    EXPECT_FALSE(body->add(a.get()));
    EXPECT_FALSE(body->add(nullptr));
    RigidBodyRef second(new RigidBody());
    // A geometry belongs to one body at a time. The second body is refused here and accepted at
    // the end, once the first has let the geometry go.
    EXPECT_FALSE(second->add(a.get()));
    EXPECT_EQ(body->getGeometries(), (kvoCollide::GeometryRefVector{b, a, c}));
    // Two geometries are named "same" and the one added earlier answers. After a is removed, the
    // same lookup must go on to c.
    EXPECT_EQ(body->getGeometry("same"), a.get());
    EXPECT_EQ(body->getGeometry("none"), nullptr);
    EXPECT_TRUE(body->remove(a.get()));
    EXPECT_EQ(a->getRigidBody(), nullptr);
    EXPECT_EQ(body->getGeometry("same"), c.get());
    EXPECT_TRUE(second->add(a.get()));
}

TEST(BodyAssemblyTest, ObserverFrameFollowsItsBodyOrStaysInTheWorld)
{
    RigidBodyRef body(new RigidBody());
    // The quarter turn about z takes the observer's offset (1, 0, 0) to (0, 1, 0), and the body's
    // translation adds (0, 0, 1), giving (0, 1, 1). The cosine of the rounded quarter turn is not
    // exactly zero, hence the tolerance in the checks.
    body->setLocalTransform(
        AffineMatrix4x4(Quat::fromAxisAngle({0, 0, 1}, std::numbers::pi / 2), {0, 0, 1}));
    ObserverFrameRef onBody(new ObserverFrame(body.get(), AffineMatrix4x4(Quat(), {1, 0, 0})));
    onBody->setName("tip");
    EXPECT_EQ(onBody->getName(), Name("tip"));
    EXPECT_EQ(onBody->getRigidBody(), body.get());
    const auto world = onBody->getMatrix().getTranslate();
    EXPECT_NEAR(world.x, 0.0, 1e-12);
    EXPECT_NEAR(world.y, 1.0, 1e-12);
    EXPECT_NEAR(world.z, 1.0, 1e-12);

    // Without a body the given matrix is itself the world placement. No turn is involved, so the
    // comparison can be exact.
    ObserverFrameRef still(new ObserverFrame(nullptr, AffineMatrix4x4(Quat(), {1, 2, 3})));
    EXPECT_EQ(still->getRigidBody(), nullptr);
    EXPECT_EQ(still->getMatrix().getTranslate(), Vec3(1, 2, 3));
}

TEST(BodyAssemblyTest, MergedBodyJoinsBodiesByEdges)
{
    RigidBodyRef a(new RigidBody("a"));
    RigidBodyRef b(new RigidBody("b"));
    RigidBodyRef c(new RigidBody("c"));
    MergedBodyRef merged(new MergedBody());
    // This edge is kept in a variable because the same object is offered again below, where it
    // must be refused.
    MergedBody::EmptyEdgeInteractionRef ab(new MergedBody::EmptyEdgeInteraction(a.get(), b.get()));
    EXPECT_TRUE(merged->add(ab.get()));
    EXPECT_TRUE(merged->add(new MergedBody::EmptyEdgeInteraction(a.get(), c.get())));
    EXPECT_FALSE(merged->add(ab.get()));
    EXPECT_FALSE(merged->add(nullptr));
    EXPECT_EQ(merged->getEdgeInteractions().size(), 2u);
    // No body was added by hand: the edges a-b and a-c bring them in. Body a is an end of both and
    // must still be listed once, in the order the bodies are first met.
    EXPECT_EQ(merged->getRigidBodies(), (RigidBodyRefVector{a, b, c}));
    // An edge needs both of its ends. A constructor has no result with which to refuse, so a null
    // body is an exception here and not a false.
    EXPECT_THROW(MergedBody::EmptyEdgeInteraction(a.get(), nullptr), std::invalid_argument);
}

TEST(BodyAssemblyTest, AssemblyListsEachKindInAddOrderAndRefusesBadOperands)
{
    AssemblyRef root(new Assembly("root"));
    RigidBodyRef b1(new RigidBody("b1"));
    RigidBodyRef b2(new RigidBody("b2"));
    kvoCollide::GeometryRef free(new kvoCollide::Geometry(new kvoCollide::Box({1, 1, 1})));
    ObserverFrameRef frame(new ObserverFrame());
    MergedBodyRef merged(new MergedBody());
    AssemblyRef sub(new Assembly("sub"));

    // b2 goes in before b1, so that add order differs from the order of both creation and names.
    EXPECT_TRUE(root->add(b2.get()));
    EXPECT_TRUE(root->add(b1.get()));
    EXPECT_TRUE(root->add(free.get()));
    EXPECT_TRUE(root->add(frame.get()));
    EXPECT_TRUE(root->add(merged.get()));
    EXPECT_TRUE(root->add(sub.get()));
    EXPECT_EQ(root->getRigidBodies(), (RigidBodyRefVector{b2, b1}));
    EXPECT_EQ(root->getGeometries().size(), 1u);
    EXPECT_EQ(root->getObserverFrames().size(), 1u);
    EXPECT_EQ(root->getMergedBodies().size(), 1u);
    EXPECT_EQ(root->getAssemblies(), std::vector<AssemblyRef>{sub});

    // Nulls, repeats, a body of another assembly, a geometry on a body, and cycles.
    EXPECT_FALSE(root->add(static_cast<RigidBody*>(nullptr)));
    // The cast picks the overload. A bare nullptr would fit the add of every pointer type and be
    // ambiguous.
    EXPECT_FALSE(root->add(static_cast<kvoCollide::Geometry*>(nullptr)));
    EXPECT_FALSE(root->add(static_cast<ObserverFrame*>(nullptr)));
    EXPECT_FALSE(root->add(static_cast<MergedBody*>(nullptr)));
    EXPECT_FALSE(root->add(static_cast<Assembly*>(nullptr)));
    EXPECT_FALSE(root->add(b1.get()));
    // b1 is a member of root, and being root's child gives sub no right to it: a body has one
    // assembly at a time.
    EXPECT_FALSE(sub->add(b1.get()));
    kvoCollide::GeometryRef onBody(new kvoCollide::Geometry());
    // A geometry on a body comes with that body, so it cannot also be a free member of the
    // assembly, unlike the geometry added above.
    b1->add(onBody.get());
    EXPECT_FALSE(root->add(onBody.get()));
    // sub is already below root, so taking root in would close a cycle. The next check is the
    // shortest cycle, an assembly holding itself.
    EXPECT_FALSE(sub->add(root.get()));
    EXPECT_FALSE(root->add(root.get()));
    AssemblyRef other(new Assembly());
    EXPECT_FALSE(other->add(sub.get()));
    // The refused calls must leave no trace: root still has its two bodies, and sub still has root
    // as its parent.
    EXPECT_EQ(root->getRigidBodies().size(), 2u);
    EXPECT_EQ(sub->getParent(), root.get());

    // Removal frees a member for another assembly. The same body and subassembly that were tied to
    // root are now accepted elsewhere, and sub has no parent in between.
    EXPECT_TRUE(root->remove(b2.get()));
    EXPECT_TRUE(sub->add(b2.get()));
    EXPECT_TRUE(root->remove(sub.get()));
    EXPECT_EQ(sub->getParent(), nullptr);
    EXPECT_TRUE(other->add(sub.get()));
}

TEST(BodyAssemblyTest, MembersArePlacedRelativeToTheAssemblyFrame)
{
    AssemblyRef root(new Assembly());
    AssemblyRef sub(new Assembly());
    // Each level moves along an axis of its own: root gives z, sub gives y and the body gives x.
    // The sum (1, 1, 10) would show which level was left out.
    root->getFrame()->setLocalTranslate({0, 0, 10});
    sub->getFrame()->setLocalTranslate({0, 1, 0});
    RigidBodyRef body(new RigidBody());
    body->setLocalTransform(AffineMatrix4x4(Quat(), {1, 0, 0}));
    root->add(sub.get());
    sub->add(body.get());
    EXPECT_EQ(body->getFrame()->getTranslate(), Vec3(1, 1, 10));
    // Joining an assembly changes the world position but must not rewrite the body's own
    // transform, which stays relative to sub.
    EXPECT_EQ(body->getLocalTransform().getTranslate(), Vec3(1, 0, 0));
}

TEST(BodyAssemblyTest, MembersOutlivingTheirAssemblyMayJoinAnother)
{
    RigidBodyRef body(new RigidBody());
    kvoCollide::GeometryRef geometry(new kvoCollide::Geometry());
    AssemblyRef sub(new Assembly());
    {
        // The inner scope holds the test's one reference to this assembly. At its end the three
        // members live on through the references outside, without having been removed.
        AssemblyRef first(new Assembly());
        first->getFrame()->setLocalTranslate({5, 0, 0});
        first->add(body.get());
        first->add(geometry.get());
        first->add(sub.get());
    }
    // The offset (5, 0, 0) must be gone with the first assembly, leaving the body at its own local
    // position, the origin.
    EXPECT_EQ(body->getFrame()->getTranslate(), Vec3());
    AssemblyRef second(new Assembly());
    // An assembly refuses a member that belongs to another one, so these three successes show that
    // each kind of member was released when the first assembly went.
    EXPECT_TRUE(second->add(body.get()));
    EXPECT_TRUE(second->add(geometry.get()));
    EXPECT_TRUE(second->add(sub.get()));
    EXPECT_EQ(sub->getParent(), second.get());
}

TEST(BodyAssemblyTest, LookupsByNameSearchSubAssembliesDepthFirst)
{
    AssemblyRef root(new Assembly("root"));
    AssemblyRef first(new Assembly("first"));
    AssemblyRef deep(new Assembly("deep"));
    AssemblyRef second(new Assembly("second"));
    // The tree is root with first, which holds deep, and then second. Going depth first reaches
    // deep before second, while a search level by level would meet second earlier.
    root->add(first.get());
    first->add(deep.get());
    root->add(second.get());
    const auto named = [](RigidBody* body, const char* name) {
        // The frame is returned as a counted reference, so it lives on after the helper until an
        // assembly takes it.
        ObserverFrameRef frame(new ObserverFrame(body));
        frame->setName(name);
        return frame;
    };
    const auto inDeep = named(nullptr, "probe");
    const auto inSecond = named(nullptr, "probe");
    const auto onlyInSecond = named(nullptr, "tip");
    deep->add(inDeep.get());
    second->add(inSecond.get());
    second->add(onlyInSecond.get());

    // Without the second argument the lookup stays with root's direct members, and root has no
    // frame of its own.
    EXPECT_EQ(root->getObserverFrame("probe"), nullptr);
    EXPECT_EQ(root->getObserverFrame("probe", true), inDeep.get());
    // The search must go on into second after first and deep have turned up nothing.
    EXPECT_EQ(root->getObserverFrame("tip", true), onlyInSecond.get());
    EXPECT_EQ(root->getAssembly("deep"), nullptr);
    EXPECT_EQ(root->getAssembly("deep", true), deep.get());
    EXPECT_EQ(root->getAssembly("second", true), second.get());
    RigidBodyRef body(new RigidBody("wheel"));
    deep->add(body.get());
    EXPECT_EQ(root->getRigidBody("wheel", true), body.get());
    // The body lies in deep, one level below first, and the lookup is not recursive unless asked
    // to be.
    EXPECT_EQ(first->getRigidBody("wheel"), nullptr);
}

// root: first (j1: mate, j2: mate, link), link.
TEST(BodyAssemblyTest, KeysNameObjectsByTheirPathsAndFindNamedFindsEveryMatch)
{
    AssemblyRef root(new Assembly("root"));
    AssemblyRef first(new Assembly("first"));
    root->add(first.get());
    for (const char* joint : {"j1", "j2"}) {
        AssemblyRef sub(new Assembly(joint));
        first->add(sub.get());
        // Both joints get a body of the same name, which paths must tell apart. The local
        // references end with each pass, so from then on the tree keeps these objects alive.
        RigidBodyRef mate(new RigidBody("mate"));
        sub->add(mate.get());
    }
    RigidBodyRef inner(new RigidBody("link"));
    first->add(inner.get());
    RigidBodyRef outer(new RigidBody("link"));
    root->add(outer.get());

    // The generic lambda takes the list of any object type and leaves its keys, so that order and
    // text are compared in one go.
    const auto keys = [](const auto& keyed) {
        std::vector<std::string> texts;
        for (const auto& entry : keyed) {
            texts.push_back(entry.key);
        }
        return texts;
    };
    using Keys = std::vector<std::string>;
    // The contents of subassemblies come before an assembly's own members: the two mates precede
    // first.link, and root's own link is last. The name of root is not part of any key.
    EXPECT_EQ(keys(root->getKeyed<RigidBody>()),
              (Keys{"first.j1.mate", "first.j2.mate", "first.link", "link"}));
    // An assembly follows those inside it, so "first" comes after its two joints, and root does
    // not list itself.
    EXPECT_EQ(keys(root->getKeyed<Assembly>()), (Keys{"first.j1", "first.j2", "first"}));
    // Two bodies are named link, so the object is checked too: the third key must lead to the
    // inner one.
    EXPECT_EQ(root->getKeyed<RigidBody>()[2].object, inner.get());

    struct Case {
        const char* name;
        bool recursive;
        Keys found;
    };
    // A plain name matches at every depth, while a path has to start at the top, so "j2.mate"
    // finds nothing. Without recursion only root's direct members count, and even the full key
    // "first.j2.mate" is not found.
    const Case cases[] = {
        {"mate", true, {"first.j1.mate", "first.j2.mate"}},
        {"first.j2.mate", true, {"first.j2.mate"}},
        {"first.j2.mate", false, {}},
        {"j2.mate", true, {}},
        {"link", false, {"link"}},
        {"link", true, {"first.link", "link"}},
        {"first.link", true, {"first.link"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keys(root->findNamed<RigidBody>(Name(c.name), c.recursive)), c.found)
            << c.name << (c.recursive ? ", recursive" : "");
    }
    EXPECT_EQ(keys(root->findNamed<Assembly>(Name("first.j1"), true)), Keys{"first.j1"});
}

// Names with dots of their own: every object keeps a key of its own, by which it alone is found.
// root: arm (`c.x`, x), `arm.c` (x), `arm.c.x`.
TEST(BodyAssemblyTest, NamesWithDotsKeepKeysApart)
{
    AssemblyRef root(new Assembly("root"));
    AssemblyRef arm(new Assembly("arm"));
    AssemblyRef armC(new Assembly("arm.c"));
    root->add(arm.get());
    root->add(armC.get());
    const auto addBody = [](Assembly& assembly, const char* name) {
        RigidBodyRef body(new RigidBody(name));
        assembly.add(body.get());
    };
    // Joined with bare dots, three of these four bodies would share the key arm.c.x. The backticks
    // around a name that has a dot of its own keep them apart.
    addBody(*arm, "c.x");
    addBody(*arm, "x");
    addBody(*armC, "x");
    addBody(*root, "arm.c.x");

    std::vector<std::string> keys;
    for (const auto& entry : root->getKeyed<RigidBody>()) {
        keys.push_back(entry.key);
        // Each key is handed back as a name and must lead to exactly one body.
        EXPECT_EQ(root->findNamed<RigidBody>(Name(entry.key), true).size(), 1u) << entry.key;
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"arm.`c.x`", "arm.x", "`arm.c`.x", "`arm.c.x`"}));
    // The bare name finds the body although its key spells it with backticks. Below, "x" still
    // finds both bodies of that name.
    EXPECT_EQ(root->findNamed<RigidBody>(Name("c.x"), true).size(), 1u);
    EXPECT_EQ(root->findNamed<RigidBody>(Name("x"), true).size(), 2u);

    struct Piece {
        const char* name;
        const char* piece;
    };
    // A slash or an underscore needs no quoting; a dot inside the name does, since it would read
    // as a step in a path.
    for (const Piece& c : {Piece{"x", "x"}, Piece{"/j1", "/j1"}, Piece{"c.x", "`c.x`"},
                           Piece{"link_1.001", "`link_1.001`"}, Piece{"", ""}}) {
        EXPECT_EQ(keyPiece(c.name), c.piece) << c.name;
    }
}

TEST(BodyAssemblyTest, SpaceKeepsDisabledPairsInOrder)
{
    kvoCollide::SpaceRef space(new kvoCollide::Space());
    // The list tells (a, b) from (b, a) and ignores a repeat in the same order, so four calls
    // leave three entries.
    space->setEnablePair(Name("a"), Name("b"), false);
    space->setEnablePair(Name("c"), Name("a"), false);
    space->setEnablePair(Name("b"), Name("a"), false);
    space->setEnablePair(Name("a"), Name("b"), false);
    space->setEnablePair(2u, 1u, false);
    using Pairs = std::vector<kvoCollide::DisabledCollisionsState::NamePair>;
    auto state = space->findDisabledCollisionsState();
    EXPECT_EQ(state.getDisabledNames(), (Pairs{{"a", "b"}, {"c", "a"}, {"b", "a"}}));
    EXPECT_EQ(state.getDisabledIds().size(), 1u);
    // The pair was written as 2, 1 and is asked for as 1, 2: a query does not depend on the order.
    // The names below show the same with (c, a).
    EXPECT_FALSE(space->getEnablePair(1u, 2u));
    EXPECT_FALSE(space->getEnablePair(Name("a"), Name("c")));

    // Enabling removes one entry: the written order first, else the reverse.
    space->setEnablePair(Name("a"), Name("c"), true);
    // The call before this found no (a, c) and removed (c, a) instead. This one removes (a, b) and
    // leaves (b, a), which still disables the pair until it is enabled once more.
    space->setEnablePair(Name("a"), Name("b"), true);
    state = space->findDisabledCollisionsState();
    EXPECT_EQ(state.getDisabledNames(), (Pairs{{"b", "a"}}));
    EXPECT_FALSE(space->getEnablePair(Name("a"), Name("b")));
    space->setEnablePair(Name("a"), Name("b"), true);
    EXPECT_TRUE(space->getEnablePair(Name("a"), Name("b")));
    // Enabling a pair that was not disabled must add nothing, so the list stays empty.
    space->setEnablePair(Name("x"), Name("y"), true);
    EXPECT_TRUE(space->findDisabledCollisionsState().getDisabledNames().empty());
}

} // namespace
} // namespace kvo
