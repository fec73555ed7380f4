// The run-once initialisation of systems: the reference-body choice, the sub-systems, the one
// Snap run of an ownerless system, and what stops it (a cycle back to a system being initialised,
// an exception).

#include "SystemTestSupport.h"

#include "velmora/ErrorReporter.h"
#include "velmora/Log.h"
#include "velmora/LogCapture.h"
#include "velmora/RuntimeContext.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <stdexcept>

namespace velmora::Physics3D {
namespace {

using test::hold;
using test::makeTransform;
using test::objectValue;
using test::rigidBody;

// The member of the root that the root's reference body is, or "" when it is none of them.
std::string referenceMember(const Core::Object& root)
{
    const auto reference = root.getDynamic("reference_body");
    // An unset reference reads as a non-object value and counts as no member.
    if (!reference.isObject()) {
        return "";
    }
    // Compares object identity, so the result tells which member is the reference and not merely
    // an equal body.
    std::vector<std::pair<std::string, Core::Any>> entries;
    root.extractEntriesTo(entries);
    for (const auto& [name, value] : entries) {
        // The field itself is among the entries and would match its own value, so it is skipped.
        if (name != "reference_body" && value.isObject() &&
            value.asObject() == reference.asObject()) {
            return name;
        }
    }
    return "";
}

// Each case loads one system and names the member that must become its reference: a placed body
// beats an unplaced one whatever their names, and the name decides only between equals.
TEST(ReferenceBody, PlacedMembersFirstThenTheSmallestName)
{
    struct Case {
        const char* what;
        const char* members;
        const char* expected;
    };
    // In the first case wheel wins over the smaller name chassis because setting one position
    // component is enough to count as placed.
    const Case cases[] = {
        {"the wheel placed, the chassis not",
         "    wheel is Physics3D.Bodies.RigidBody\n"
         "    chassis is Physics3D.Bodies.RigidBody\n"
         "    wheel.kinematics.local_transform.position.x: 1\n",
         "wheel"},
        {"neither placed",
         "    wheel is Physics3D.Bodies.RigidBody\n"
         "    chassis is Physics3D.Bodies.RigidBody\n",
         "chassis"},
        {"a prefix first",
         "    arm2 is Physics3D.Bodies.RigidBody\n"
         "    arm is Physics3D.Bodies.RigidBody\n"
         "    arm.kinematics.local_transform.position.y: 1\n"
         "    arm2.kinematics.local_transform.position.y: 1\n",
         "arm"},
        {"upper case before lower case",
         "    arm is Physics3D.Bodies.RigidBody\n"
         "    Base is Physics3D.Bodies.RigidBody\n"
         "    arm.kinematics.local_transform.rotation.w: 1\n"
         "    Base.kinematics.local_transform.position.z: 2\n",
         "Base"},
        {"a rotation given by a native places",
         "    b is Physics3D.Bodies.RigidBody\n"
         "    c is Physics3D.Bodies.RigidBody\n"
         "    c.kinematics.local_transform.rotation: Math.Quat.from_xyzw(0, 0, 0, 1)\n",
         "c"},
        {"a placed body held only by a sub-system is no candidate",
         "    inner is Physics3D.System:\n"
         "        a is Physics3D.Bodies.RigidBody\n"
         "        a.kinematics.local_transform.position.x: 1\n"
         "    b is Physics3D.Bodies.RigidBody\n",
         "b"},
        {"a plain body is replaced",
         "    plain is Physics3D.Bodies.Body\n"
         "    reference_body: plain\n"
         "    z is Physics3D.Bodies.RigidBody\n",
         "z"},
    };
    for (const auto& c : cases) {
        Testing::BundleContext bundles;
        const auto root =
            test::loadWithoutErrors(bundles, std::string("S is Physics3D.System:\n") + c.members);
        ASSERT_TRUE(root) << c.what;
        EXPECT_EQ(referenceMember(*root), c.expected) << c.what;
    }
}

// A reference that is already a rigid body is not replaced, and a system without candidates keeps
// whatever the field held.
TEST(ReferenceBody, ARigidBodyIsKeptAndNoCandidateLeavesTheFieldAsItWas)
{
    Testing::BundleContext bundles;
    const auto root =
        test::loadWithoutErrors(bundles, "S is Physics3D.System:\n"
                                         "    inner is Physics3D.System:\n"
                                         "        kept is Physics3D.Bodies.RigidBody\n"
                                         "    placed is Physics3D.Bodies.RigidBody\n"
                                         "    placed.kinematics.local_transform.position.x: 1\n"
                                         "    reference_body: inner.kept\n");
    ASSERT_TRUE(root);
    // The kept reference is not even a direct member of the root, and the root's own placed body
    // does not displace it.
    EXPECT_EQ(root->getDynamic("reference_body").asObject(), root->resolveObjectPath("inner.kept"));

    // The inner system has no candidate of its own.
    const auto inner = std::dynamic_pointer_cast<System>(root->resolveObjectPath("inner"));
    ASSERT_TRUE(inner);
    // The same body is thus the reference of both the inner system and the root.
    EXPECT_EQ(referenceMember(*inner), "kept");

    // Without members there is nothing to choose, and the field stays null after initialisation.
    const auto empty = std::make_shared<System>();
    Core::RuntimeContext context(std::make_shared<ErrorReporter>());
    empty->triggerOnInit(context);
    EXPECT_FALSE(empty->reference_body());

    const auto plain = std::make_shared<Bodies::Body>();
    const auto system = std::make_shared<System>();
    // A plain body would give way to a candidate, as in the table above; here there is none, so it
    // must survive.
    system->setDynamic("reference_body", objectValue(plain));
    // A rigid body inside a list is not a candidate: only values held directly as members count.
    system->setDynamic("a list",
                       Core::Any(std::vector<Core::Any>{objectValue(rigidBody(nullptr))}));
    system->triggerOnInit(context);
    EXPECT_EQ(system->reference_body(), plain);
}

// As signed bytes \x80 is -128 and \xff is -1, so both sort before every ASCII character. The end
// of a name counts as 0: "ab" comes after "ab\x80" but "arm" before "arm2". Comparing with
// std::string's operator< would order the high bytes last.
TEST(ReferenceBody, NamesCompareAsSignedBytes)
{
    struct Case {
        std::vector<std::string> names;
        std::string expected;
    };
    const Case cases[] = {
        {{"a", "\x80z"}, "\x80z"},   {{"A", "\xff"}, "\xff"},  {{"\x80", "\xff"}, "\x80"},
        {{"_", "a", "Z", "9"}, "9"}, {{"_", "a", "Z"}, "Z"},   {{"a", "_"}, "_"},
        {{"arm2", "arm"}, "arm"},    {{"ab\x80", "ab"}, "ab"}, {{"ab\x80", "abc"}, "ab\x80"},
    };
    Core::RuntimeContext context(std::make_shared<ErrorReporter>());
    for (const auto& c : cases) {
        const auto system = std::make_shared<System>();
        std::map<std::string, std::shared_ptr<Bodies::RigidBody>> bodies;
        for (const auto& name : c.names) {
            // The bodies are built alike, so placement cannot decide and only the name is left.
            bodies[name] = rigidBody(std::make_shared<Math::AffineTransform>());
            hold(*system, name, bodies[name], system);
        }
        // The choice is checked directly and then again through the field, which initialisation
        // fills from it.
        EXPECT_EQ(system->chooseReferenceBody(), bodies[c.expected]) << c.expected;
        system->triggerOnInit(context);
        EXPECT_EQ(system->reference_body(), bodies[c.expected]) << c.expected;
    }
}

// A body without kinematics and one without a transform are both unplaced, so the smallest name,
// a, wins until a placed body joins.
TEST(ReferenceBody, ABodyWithoutKinematicsOrTransformIsNotPlaced)
{
    const auto system = std::make_shared<System>();
    const auto bare = std::make_shared<Bodies::RigidBody>();
    const auto unplaced = rigidBody(nullptr);
    const auto placed = rigidBody(makeTransform(1, 0, 0, nullptr));
    hold(*system, "a", bare, system);
    hold(*system, "b", unplaced, system);
    EXPECT_EQ(system->chooseReferenceBody(), bare);
    hold(*system, "c", placed, system);
    // The choice is made afresh on each call, and c wins although its name is the largest.
    EXPECT_EQ(system->chooseReferenceBody(), placed);

    // Unplaced bodies are collected too; being placed matters only when choosing among the
    // candidates.
    const auto candidates = system->collectRigidBodyFields();
    ASSERT_EQ(candidates.size(), 3u);
}

// A system that logs when its run-once initialisation has finished.
class LoggingSystem : public System {
public:
    void triggerOnInit(Core::RuntimeContext& context) override
    {
        // Remembered before the base call, so that only the call that completes the initialisation
        // logs. A repeated call, or one that returns early because the system is still
        // initialising, logs nothing.
        const bool wasInitialized = isInitialized();
        System::triggerOnInit(context);
        if (!wasInitialized && isInitialized()) {
            // Writes the word uuid instead of the value, which lets tests compare whole lines and
            // still see that one was assigned.
            VELMORA_LOG_TRACE("initialised {} {}", getName(), getUuid().empty() ? "" : "uuid");
        }
    }
};

// Keeps only the lines that show the order of initialising and snapping, since the trace level
// carries others as well.
std::vector<std::string> initLines(const log::LogCapture& capture)
{
    std::vector<std::string> lines;
    for (const auto& text : capture.texts(spdlog::level::trace)) {
        if (text.rfind("initialised ", 0) == 0 || text.rfind("Snapping ", 0) == 0) {
            lines.push_back(text);
        }
    }
    return lines;
}

// Gives -1 for a line that is absent, which is less than any real index; order checks therefore
// need a separate check for presence.
long indexOf(const std::vector<std::string>& lines, const std::string& line)
{
    const auto found = std::find(lines.begin(), lines.end(), line);
    return found == lines.end() ? -1 : found - lines.begin();
}

TEST(SystemInit, SubSystemsFirstThenOneSnapThenTheTopSystemsUuid)
{
    Testing::BundleContext bundles;
    // Must come before loading, so that the systems in the model text are created as logging ones.
    registerTypeFactory(
        bundles.registry(), "Physics3D::System",
        []() -> std::shared_ptr<Core::Object> { return std::make_shared<LoggingSystem>(); });
    log::LogCapture capture;
    const auto root = test::loadWithoutErrors(bundles, "S is Physics3D.System:\n"
                                                       "    t is Physics3D.System:\n"
                                                       "        u is Physics3D.System\n"
                                                       "    v is Physics3D.System\n");
    ASSERT_TRUE(root);
    const auto lines = initLines(capture);
    // Four systems finish initialising and one snap runs.
    EXPECT_EQ(lines.size(), 5u) << ::testing::PrintToString(lines);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Snapping S 0 0 0"), 1);
    const auto snap = indexOf(lines, "Snapping S 0 0 0");
    // Initialisation goes depth first: u finishes before t, which holds it.
    EXPECT_LT(indexOf(lines, "initialised S.t.u uuid"), indexOf(lines, "initialised S.t uuid"));
    for (const char* inner : {"initialised S.t uuid", "initialised S.v uuid"}) {
        // Without this a missing line, at -1, would pass the order check that follows.
        EXPECT_GE(indexOf(lines, inner), 0) << inner;
        EXPECT_LT(indexOf(lines, inner), snap) << inner;
    }
    // The top system finishes directly after its snap, so its uuid is assigned only once the
    // frames are placed.
    EXPECT_EQ(indexOf(lines, "initialised S uuid"), snap + 1);
    for (const auto& object : bundles.context().getAllObjects()) {
        EXPECT_TRUE(object->isInitialized()) << object->getName();
    }
}

// Both members refer to one const instance, which has no owner and so snaps by itself, once. The
// owned sub-system t gets no snap line. Plain systems are used here, so no "initialised" lines
// appear.
TEST(SystemInit, EveryOwnerlessSystemSnapsTheSharedConstInstanceToo)
{
    Testing::BundleContext bundles;
    log::LogCapture capture;
    const auto root = test::loadWithoutErrors(bundles, "const Shared is Physics3D.System:\n"
                                                       "    b is Physics3D.Bodies.RigidBody\n"
                                                       "S is Physics3D.System:\n"
                                                       "    one is Shared\n"
                                                       "    two is Shared\n"
                                                       "    t is Physics3D.System\n");
    ASSERT_TRUE(root);
    // The order of the two snaps is deliberately left open.
    EXPECT_THAT(initLines(capture),
                ::testing::UnorderedElementsAre("Snapping S 0 0 0", "Snapping Shared 0 0 0"));
}

TEST(SystemInit, ASystemReachedAgainWhileItInitialisesReturnsAtOnce)
{
    // The sub-system holds its owner as a member: a cycle back to the system being initialised.
    const auto top = std::make_shared<LoggingSystem>();
    top->setName("S");
    const auto inner = std::make_shared<LoggingSystem>();
    inner->setName("S.t");
    hold(*top, "t", inner, top);
    // Set without an owner, so top stays ownerless and is still the one that snaps.
    inner->setDynamic("back", objectValue(top));

    log::LogCapture capture;
    Core::RuntimeContext context(std::make_shared<ErrorReporter>());
    // Only this call does the work, and it reaches top again through back. The two calls after it
    // find both systems initialised and add no lines.
    top->triggerOnInit(context);
    inner->triggerOnInit(context);
    top->triggerOnInit(context);
    EXPECT_THAT(
        initLines(capture),
        ::testing::ElementsAre("initialised S.t uuid", "Snapping S 0 0 0", "initialised S uuid"));
    // The two systems hold each other through shared pointers; clearing the member breaks the
    // cycle so that both are freed.
    inner->setDynamic("back", Core::Any(Core::Any::Undefined));
}

// A system whose reference body cannot be written.
class RefusingSystem : public System {
public:
    // Refuses before anything is stored; other fields are written as usual.
    void setDynamic(const std::string& name, Core::Any&& value) override
    {
        if (name == "reference_body") {
            throw std::runtime_error("the reference body is refused");
        }
        System::setDynamic(name, std::move(value));
    }
};

TEST(SystemInit, AnExceptionLeavesTheSystemUninitialisedWithoutUuid)
{
    const auto top = std::make_shared<System>();
    top->setName("S");
    const auto inner = std::make_shared<RefusingSystem>();
    hold(*top, "t", inner, top);
    // Without a body to choose, the reference field would not be written and nothing would throw.
    hold(*inner, "body", rigidBody(nullptr), inner);

    log::LogCapture capture;
    Core::RuntimeContext context(std::make_shared<ErrorReporter>());
    // The second attempt shows that the first left no mark of being in progress: a system still
    // marked so would return at once instead of throwing.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROW(top->triggerOnInit(context), std::runtime_error);
        // The exception from the sub-system passes through top, so neither may count as
        // initialised or carry a uuid.
        for (const auto& system : {std::shared_ptr<System>(top), std::shared_ptr<System>(inner)}) {
            EXPECT_FALSE(system->isInitialized());
            EXPECT_TRUE(system->getUuid().empty());
        }
    }
    // The failure comes while the sub-systems initialise, before top reaches its snap.
    EXPECT_TRUE(initLines(capture).empty());

    // Once the field can be written the same objects initialise.
    top->setDynamic("t", objectValue(std::make_shared<System>()));
    // This is the same top that failed twice; only its refusing sub-system has been exchanged for
    // a plain one.
    top->triggerOnInit(context);
    EXPECT_TRUE(top->isInitialized());
    EXPECT_FALSE(top->getUuid().empty());
}

} // namespace
} // namespace velmora::Physics3D
