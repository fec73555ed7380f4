// The default-transform test and the reduction of a body's or a system's transform to the
// world system.

#include "SystemTestSupport.h"

#include "velmora/Physics3D/Placement.h"

#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace velmora::Physics3D {
namespace {

using test::hold;
using test::makeTransform;
using test::objectValue;
using test::rigidBody;

// The tests build a small tree of systems and bodies and check how an object's own transform is
// joined with those of the systems around it. The result is read in two forms, as a model object
// from reduceToWorldSystemTransform and as plain values from worldSystemPlacement, and compared
// with products of the transforms the tree was built from. The WorldTransform fixture makes that
// tree afresh for a test, which may then replace a transform before reducing. A separate table
// covers isDefaultTransform, where a component counts as untouched when it is marked as declared.
std::shared_ptr<Math::Quat> quatDeclaring(std::initializer_list<const char*> names)
{
    auto rotation = std::make_shared<Math::Quat>();
    for (const auto* name : names) {
        rotation->addDeclaredMember(name);
    }
    return rotation;
}

TEST(DefaultTransform, OnlyPartsTheModelLeftAtTheirDeclarationsAreDefault)
{
    struct Case {
        const char* what;
        std::shared_ptr<Math::Vec3> position;
        std::shared_ptr<Math::Quat> rotation;
        bool isDefault;
    };
    // A part counts as untouched if it is absent or if all its components are marked as declared.
    // Leaving out "w" in the third row stands for a model that assigned w, and that one component
    // is enough to make the transform non-default. A position built in code carries no marks, so
    // even (0, 0, 0) is not default.
    const Case cases[] = {
        {"both parts absent", nullptr, nullptr, true},
        {"rotation declaring all four", nullptr, quatDeclaring({"x", "y", "z", "w"}), true},
        {"rotation with one component assigned", nullptr, quatDeclaring({"x", "y", "z"}), false},
        {"position made by a native", Math::Vec3::from_xyz(0, 0, 0), nullptr, false},
    };
    for (const auto& c : cases) {
        auto t = std::make_shared<Math::AffineTransform>();
        // A null entry leaves the member unset, so the first row tests a transform with neither
        // part.
        if (c.position) {
            t->setDynamic("position", objectValue(c.position));
        }
        if (c.rotation) {
            t->setDynamic("rotation", objectValue(c.rotation));
        }
        EXPECT_EQ(isDefaultTransform(t.get()), c.isDefault) << c.what;
    }
    EXPECT_TRUE(isDefaultTransform(nullptr));
}

void expectSameValues(const Math::AffineTransform& actual, const Math::AffineTransform& expected)
{
    const auto p = actual.position();
    const auto q = actual.rotation();
    // Stops this helper before a null part is read, but the calling test goes on. The parts of the
    // expected transform are not checked, so callers must pass one that has both.
    ASSERT_TRUE(p && q);
    const auto ep = expected.position();
    const auto eq = expected.rotation();
    constexpr double tolerance = 1e-12;
    EXPECT_NEAR(p->x(), ep->x(), tolerance);
    EXPECT_NEAR(p->y(), ep->y(), tolerance);
    EXPECT_NEAR(p->z(), ep->z(), tolerance);
    EXPECT_NEAR(q->x(), eq->x(), tolerance);
    EXPECT_NEAR(q->y(), eq->y(), tolerance);
    EXPECT_NEAR(q->z(), eq->z(), tolerance);
    EXPECT_NEAR(q->w(), eq->w(), tolerance);
}

// The tree is S holding the system t and the body wheel, with the body arm inside t. The arm
// therefore passes through two systems on its way out and the wheel through one.
class WorldTransform : public ::testing::Test {
protected:
    WorldTransform()
    {
        // The names matter to the tests: failure output prints them and the error test searches
        // for them.
        m_outer->setName("S");
        m_outer->setDynamic("local_transform", objectValue(m_outerTransform));
        m_inner->setName("S.t");
        m_inner->setDynamic("local_transform", objectValue(m_innerTransform));
        hold(*m_outer, "t", m_inner, m_outer);
        hold(*m_outer, "wheel", m_wheel, m_outer);
        hold(*m_inner, "arm", m_arm, m_inner);
    }
    ~WorldTransform() override
    {
        // The members hold the objects; the owner links are weak.
        m_outer->setDynamic("t", Core::Any(Core::Any::Undefined));
    }

    // Members are initialised in the order of declaration, so the transforms must stay above the
    // bodies that are built from them.
    std::shared_ptr<Math::AffineTransform> m_outerTransform =
        makeTransform(1, 0, 0, Math::Quat::angle_axis(std::numbers::pi / 2, Math::Vec3::Z_AXIS()));
    std::shared_ptr<Math::AffineTransform> m_innerTransform =
        makeTransform(0, 0, 3, Math::Quat::angle_axis(std::numbers::pi / 3, Math::Vec3::X_AXIS()));
    std::shared_ptr<Math::AffineTransform> m_wheelTransform =
        makeTransform(0, 2, 0, Math::Quat::from_xyzw(0, 0, 0, 1));
    std::shared_ptr<Math::AffineTransform> m_armTransform =
        makeTransform(4, 5, 6, Math::Quat::angle_axis(0.25, Math::Vec3::Y_AXIS()));
    std::shared_ptr<System> m_outer = std::make_shared<System>();
    std::shared_ptr<System> m_inner = std::make_shared<System>();
    std::shared_ptr<Bodies::RigidBody> m_wheel = rigidBody(m_wheelTransform);
    std::shared_ptr<Bodies::RigidBody> m_arm = rigidBody(m_armTransform);
};

TEST_F(WorldTransform, EnclosingSystemsMultiplyOnTheLeft)
{
    const auto wheel = reduceToWorldSystemTransform(*m_wheel);
    expectSameValues(*wheel, *(m_outerTransform * m_wheelTransform));
    // Worked by hand: the quarter turn about z takes the wheel's (0, 2, 0) to (-2, 0, 0), and S's
    // shift of 1 along x gives (-1, 0, 0). Multiplying in the other order would give (1, 2, 0).
    EXPECT_NEAR(wheel->position()->x(), -1.0, 1e-12);
    EXPECT_NEAR(wheel->position()->y(), 0.0, 1e-12);

    expectSameValues(*reduceToWorldSystemTransform(*m_arm),
                     *(m_outerTransform * (m_innerTransform * m_armTransform)));
    expectSameValues(*reduceToWorldSystemTransform(*m_inner),
                     *(m_outerTransform * m_innerTransform));
}

// The plain values are those of the model objects' own kernels, to the last bit, and so is a
// vector turned by them.
TEST_F(WorldTransform, PlacementValuesAreTheKernelsBitForBit)
{
    // The grouping is part of the expectation. Floating-point products are not associative, so the
    // innermost pair has to be multiplied first to agree without a tolerance.
    const std::pair<std::shared_ptr<Core::Object>, std::shared_ptr<Math::AffineTransform>> cases[] =
        {
            {m_arm, m_outerTransform * (m_innerTransform * m_armTransform)},
            {m_wheel, m_outerTransform * m_wheelTransform},
            {m_inner, m_outerTransform * m_innerTransform},
            {m_outer, m_outerTransform},
        };
    const auto vector = Math::Vec3::from_xyz(0.3, -1.7, 2.9);
    for (const auto& [object, expected] : cases) {
        const Math::Values::Placement placement = worldSystemPlacement(*object);
        const auto p = expected->position();
        const auto q = expected->rotation();
        EXPECT_EQ((std::array{placement.position.x, placement.position.y, placement.position.z,
                              placement.rotation.x, placement.rotation.y, placement.rotation.z,
                              placement.rotation.w}),
                  (std::array{p->x(), p->y(), p->z(), q->x(), q->y(), q->z(), q->w()}))
            << object->getName();
        // With false as the last argument the result is held against transform_vec3_vector, which
        // turns a direction and leaves the translation out.
        const auto turned =
            Math::Values::apply(Math::Values::affineMatrix(placement), {0.3, -1.7, 2.9}, false);
        const auto expectedTurned = expected->transform_vec3_vector(vector);
        EXPECT_EQ((std::array{turned.x, turned.y, turned.z}),
                  (std::array{expectedTurned->x(), expectedTurned->y(), expectedTurned->z()}))
            << object->getName();
    }
}

// Without an enclosing system the world transform is the object's own: the system's
// local_transform, the body's kinematics.local_transform. Inside one it is a new transform.
TEST_F(WorldTransform, WithoutAnEnclosingSystemTheOwnTransformObject)
{
    const auto body = rigidBody(m_wheelTransform);
    for (const auto& [object, own] :
         {std::pair<std::shared_ptr<Core::Object>, std::shared_ptr<Math::AffineTransform>>{
              m_outer, m_outerTransform},
          {body, m_wheelTransform}}) {
        // Compares pointers: the caller gets the model's own transform object, so writing to the
        // result would change the model.
        EXPECT_EQ(reduceToWorldSystemTransform(*object), own) << object->getName();
    }
    const auto inside = reduceToWorldSystemTransform(*m_inner);
    EXPECT_NE(inside, m_innerTransform);
    EXPECT_NE(inside->position(), m_innerTransform->position());
}

TEST_F(WorldTransform, TheWalkStopsAtTheFirstOwnerThatIsNoSystem)
{
    // The holder owns the body but is no System, so its place in the ownership chain adds nothing
    // to the body's (7, 8, 9).
    const auto holder = std::make_shared<Bodies::RigidBodyKinematics>();
    const auto body = rigidBody(makeTransform(7, 8, 9, nullptr));
    hold(*holder, "body", body, holder);
    expectSameValues(*reduceToWorldSystemTransform(*body), *makeTransform(7, 8, 9, nullptr));
    // The holder was given no transform, and reducing it yields the identity instead of an error.
    expectSameValues(*reduceToWorldSystemTransform(*holder), *Math::AffineTransform::create());
}

TEST_F(WorldTransform, EmptyPartsReadAsZeroAndTheIdentity)
{
    // Replaces S's turn and shift by a transform with neither part, while the wheel's new one has
    // a position but no rotation. The result stays at (1, 2, 3) only if the empty parts change
    // nothing.
    m_outer->setDynamic("local_transform", objectValue(std::make_shared<Math::AffineTransform>()));
    const auto body = std::make_shared<Math::AffineTransform>();
    body->setDynamic("position", objectValue(Math::Vec3::from_xyz(1, 2, 3)));
    m_wheel->kinematics()->setDynamic("local_transform", objectValue(body));
    expectSameValues(*reduceToWorldSystemTransform(*m_wheel), *makeTransform(1, 2, 3, nullptr));
}

TEST_F(WorldTransform, AMissingTransformRaisesAnErrorNamingItsObject)
{
    const auto throwsNaming = [](const Core::Object& object, const std::string& name) {
        try {
            reduceToWorldSystemTransform(object);
            ADD_FAILURE() << "no error naming " << name;
        } catch (const std::runtime_error& error) {
            // The quotes are part of the search, so an error about "S.t" cannot pass for one about
            // "S".
            EXPECT_NE(std::string(error.what()).find("\"" + name + "\""), std::string::npos)
                << error.what();
        }
    };
    // An object of another class stores an empty transform.
    const auto notATransform = objectValue(std::make_shared<Bodies::Kinematics>());

    const auto bare = std::make_shared<Bodies::RigidBody>();
    bare->setName("S.bare");
    throwsNaming(*bare, "S.bare");

    const auto unplaced = rigidBody(nullptr);
    unplaced->setName("S.unplaced");
    throwsNaming(*unplaced, "S.unplaced");

    m_inner->setDynamic("local_transform", Core::Any(notATransform));
    throwsNaming(*m_inner, "S.t");
    // The arm's own transform is intact; the error has to name the enclosing system whose
    // transform is unusable.
    throwsNaming(*m_arm, "S.t");
    m_outer->setDynamic("local_transform", Core::Any(notATransform));
    // S.t is still broken here, but the wheel sits directly in S and its walk never meets S.t.
    throwsNaming(*m_wheel, "S");
}

} // namespace
} // namespace velmora::Physics3D
