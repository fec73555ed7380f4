// The builders: preset types, replacing and appending setters, find-or-insert map entries, a
// named sensor started afresh, one build each.

#include "quorl/ErrorMessageBuilder.h"
#include "quorl/HandshakeMessageBuilder.h"
#include "quorl/ResetMessageBuilder.h"
#include "quorl/SensorMessageBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorl {
namespace {

using protobuf::Activated;
using protobuf::Angle;
using protobuf::ErrorMessageType;
using protobuf::HandshakeMessageType;
using protobuf::Multiple;
using protobuf::Position;
using protobuf::ResetMessageType;
using protobuf::RPY;
using protobuf::SensorMessageType;
using protobuf::Torque1D;
using protobuf::VersionNotSupported;

// The built message as it reads from its wire bytes, in the protobuf text form on one line.
template <typename Wrapper>
std::string built(const std::unique_ptr<Wrapper>& message)
{
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and this function
    // returns a string.
    EXPECT_TRUE(message->isWellFormed());
    typename Wrapper::Protobuf read;
    EXPECT_TRUE(read.ParseFromString(message->serializeToBytes()));
    // Fields print in the order of their numbers and map entries sorted by key, so the expected
    // texts do not depend on the order in which the setters were called.
    return read.ShortDebugString();
}

// One table row: a label for failures, the code that builds the message and the text expected of
// it. The build is kept as a function so that it runs inside the loop, under its own trace.
template <typename Wrapper>
struct BuildCase {
    const char* what;
    std::function<std::unique_ptr<Wrapper>()> build;
    std::string text;
};

TEST(BuilderTest, handshakeMessages)
{
    // No case sets these two fields, so their presence in every expected text shows that the
    // builder presets them.
    const std::string head = "messageType: HandshakeMessageType version: CURRENT_VERSION";
    const std::vector<BuildCase<HandshakeMessage>> cases = {
        {"without settings: no simSettings",
         [] { return HandshakeMessageBuilder::builder()->build(); }, head},
        {"the control type and the time step",
         [] {
             // The builder is a temporary that lives until the end of the return expression, long
             // enough for the references its setters return. The built message is owned separately
             // and outlives it.
             return HandshakeMessageBuilder::builder()
                 ->withControlType(Multiple)
                 .withSimulationSettings(0.25)
                 .build();
         },
         head + " controlType: Multiple simSettings { timeStep: 0.25 }"},
        {"a robot named twice is one entry; its name lists replaced, its type lists appended",
         [] {
             // The second object("arm") finds the first entry again. The name lists hold only
             // their last call, "c" and then "j2", "j3", while the type lists add up: {Angle,
             // Angle} and {Torque1D} make three control types.
             return HandshakeMessageBuilder::builder()
                 ->object("arm")
                 .controlsInOrder({"a", "b"})
                 .controlTypesInOrder({Angle, Angle})
                 .jointSensorsInOrder({"j1"})
                 .jointSensors({Angle})
                 .objectSensors({Position})
                 .object("arm")
                 .controlsInOrder({"c"})
                 .controlTypesInOrder({Torque1D})
                 .jointSensorsInOrder({"j2", "j3"})
                 .jointSensors({Torque1D})
                 .objectSensors({RPY})
                 .build();
         },
         head + " objects { key: \"arm\" value { controlsInOrder: \"c\" jointSensors: Angle "
                "jointSensors: Torque1D objectSensors: Position objectSensors: RPY "
                "jointSensorsInOrder: \"j2\" jointSensorsInOrder: \"j3\" "
                "controlTypesInOrder: Angle controlTypesInOrder: Angle "
                "controlTypesInOrder: Torque1D } }"},
        {"a named sensor named twice keeps its types and gets more; events are overwritten",
         [] {
             // Unlike the sensor message's builder, naming a sensor again here does not clear it:
             // {Position} and {RPY, Multiple} add up to three types. Events are keyed by name, so
             // the second "grip" leaves Activated in place of Angle.
             return HandshakeMessageBuilder::builder()
                 ->object("arm")
                 .sensor("camera")
                 .types({Position})
                 .controlEvent("grip", Angle)
                 .sensor("camera")
                 .types({RPY, Multiple})
                 .controlEvent("grip", Activated)
                 .build();
         },
         head + " objects { key: \"arm\" value { controlEvents { key: \"grip\" value: Activated } "
                "sensors { key: \"camera\" value { types: Position types: RPY types: Multiple } "
                "} } }"},
        {"robots each with their own entries; back to a robot keeps what it holds",
         [] {
             // Held in a variable because two separate chains fill the same builder.
             auto builder = HandshakeMessageBuilder::builder();
             builder->object("left").controlsInOrder({"l"}).object("right").controlsInOrder({"r"});
             // Coming back to "left" after "right" must add the control type to the entry that
             // already holds "l", and leave "right" untouched.
             builder->object("left").controlTypesInOrder({Angle});
             return builder->build();
         },
         head + " objects { key: \"left\" value { controlsInOrder: \"l\" controlTypesInOrder: "
                "Angle } } objects { key: \"right\" value { controlsInOrder: \"r\" } }"},
    };
    for (const auto& c : cases) {
        // Adds the case's label to each failure in this pass, those raised inside built()
        // included.
        SCOPED_TRACE(c.what);
        const auto message = c.build();
        EXPECT_EQ(message->messageType(), HandshakeMessageType);
        EXPECT_EQ(built(message), c.text);
    }
}

TEST(BuilderTest, sensorMessages)
{
    const std::string head = "messageType: SensorMessageType";
    // The vector that every 1, 2, 3 call below must produce. Since the builder appends to arr, a
    // vector filled twice would show as six values.
    const std::string vec = "{ arr: 1 arr: 2 arr: 3 }";
    const std::vector<BuildCase<SensorMessage>> cases = {
        {"without a simulated time: no simVars",
         [] { return SensorMessageBuilder::builder()->object("arm").build(); },
         head + " objects { key: \"arm\" value { } }"},
        {"the simulated time alone",
         [] { return SensorMessageBuilder::builder()->withSimulatedTime(1.5).build(); },
         head + " simVars { simulatedTime: 1.5 }"},
        {"joint lists replaced, object sensors appended",
         [] {
             // Joint lists keep their last call: {1, 2} gives way to {5}, {3} is emptied by {} and
             // so vanishes from the text, and {4} becomes {6, 7}. position() and rpy() each add an
             // object sensor, in call order.
             return SensorMessageBuilder::builder()
                 ->object("arm")
                 .angleSensors({1, 2})
                 .angularVelocitySensors({3})
                 .torqueSensors({4})
                 .position(1, 2, 3)
                 .angleSensors({5})
                 .angularVelocitySensors({})
                 .torqueSensors({6, 7})
                 .rpy(1, 2, 3)
                 .build();
         },
         head +
             " objects { key: \"arm\" value { angleSensors: 5 torqueSensors: 6 torqueSensors: "
             "7 objectSensors { position " +
             vec + " } objectSensors { rpy " + vec + " } } }"},
        {"a named sensor named again starts afresh",
         [] {
             // The second object("arm") keeps the entry, but the second sensor("camera") clears
             // that sensor's readings, so 1 and 2 are gone and only 3 remains.
             return SensorMessageBuilder::builder()
                 ->object("arm")
                 .sensor("camera")
                 .angle(1)
                 .angle(2)
                 .object("arm")
                 .sensor("camera")
                 .angle(3)
                 .build();
         },
         head + " objects { key: \"arm\" value { sensors { key: \"camera\" value { sensor { "
                "angle: 3 } } } } }"},
        {"every reading kind, one reading each, in order",
         [] {
             // Twelve calls must give twelve readings, none merged with its neighbour.
             // activated(false) is among them to show that a false value is still written and not
             // taken for an unset one. The position() and rpy() called after sensor() must become
             // readings of the named sensor, not object sensors.
             return SensorMessageBuilder::builder()
                 ->object("arm")
                 .sensor("all")
                 .angle(1)
                 .angularVelocity1d(2)
                 .torque1d(3)
                 .position(1, 2, 3)
                 .rpy(1, 2, 3)
                 .activated(false)
                 .acceleration3d(1, 2, 3)
                 .force3d(1, 2, 3)
                 .torque3d(1, 2, 3)
                 .angularAcceleration3d(1, 2, 3)
                 .velocity3d(1, 2, 3)
                 .angularVelocity3d(1, 2, 3)
                 .build();
         },
         head +
             " objects { key: \"arm\" value { sensors { key: \"all\" value { "
             "sensor { angle: 1 } sensor { angularVelocity1d: 2 } sensor { torque1d: 3 } "
             "sensor { position " +
             vec + " } sensor { rpy " + vec + " } sensor { activated: false } " +
             "sensor { acceleration3d " + vec + " } sensor { force3d " + vec + " } " +
             "sensor { torque3d " + vec + " } sensor { angularAcceleration3d " + vec + " } " +
             "sensor { velocity3d " + vec + " } sensor { angularVelocity3d " + vec + " } } } } }"},
        {"objects keep their entries when the builder returns to them",
         [] {
             auto builder = SensorMessageBuilder::builder();
             builder->object("left").angleSensors({1}).object("right").angleSensors({2});
             // Returns to "left" after "right" was current, so its torque must join the angle list
             // already there.
             builder->object("left").torqueSensors({3});
             // A time of 0 still creates simVars, which then prints as an empty pair of braces,
             // unlike the first case, where it is absent.
             return builder->withSimulatedTime(0).build();
         },
         head + " objects { key: \"left\" value { angleSensors: 1 torqueSensors: 3 } } objects "
                "{ key: \"right\" value { angleSensors: 2 } } simVars { }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto message = c.build();
        EXPECT_EQ(message->messageType(), SensorMessageType);
        EXPECT_EQ(built(message), c.text);
    }
}

TEST(BuilderTest, resetAndErrorMessages)
{
    const auto reset = ResetMessageBuilder::builder()->build();
    EXPECT_EQ(reset->messageType(), ResetMessageType);
    // The whole text is compared, so a reset message that carried anything besides its type would
    // fail.
    EXPECT_EQ(built(reset), "messageType: ResetMessageType");

    for (const std::string text : {"", "abc", "Version 7 is not supported"}) {
        SCOPED_TRACE(text);
        const auto error = ErrorMessageBuilder::builder()->withErrorMessage(text).build();
        EXPECT_EQ(error->messageType(), ErrorMessageType);
        protobuf::ErrorMessage read;
        // ASSERT ends the test here if the bytes do not parse, as the field checks below would
        // then mean nothing.
        ASSERT_TRUE(read.ParseFromString(error->serializeToBytes()));
        // The test sets only the text, so this pins the error code that a reader sees when no call
        // has chosen one.
        EXPECT_EQ(read.error(), VersionNotSupported);
        EXPECT_EQ(read.errormessage(), text);
    }
}

TEST(BuilderTest, aBuilderBuildsOnceAndFillsNoObjectBeforeItsFirst)
{
    // Each misuse is wrapped in a function so that it runs inside EXPECT_THROW. The check cannot
    // tell which call threw, so the calls before the last one have to be valid ones, as the tests
    // above show them to be.
    const std::vector<std::pair<const char*, std::function<void()>>> misuses = {
        {"a second handshake build",
         [] {
             auto builder = HandshakeMessageBuilder::builder();
             builder->build();
             builder->build();
         }},
        {"a robot after the handshake was built",
         [] {
             auto builder = HandshakeMessageBuilder::builder();
             // The reference stays valid after build() because the builder is still alive; only
             // its message has gone. The setter must notice that by itself.
             auto& robot = builder->object("arm");
             builder->build();
             robot.controlsInOrder({"a"});
         }},
        {"a second sensor build",
         [] {
             auto builder = SensorMessageBuilder::builder();
             auto& values = builder->object("arm");
             // Built through the values interface, which is the same builder object, so the second
             // call must be refused just as it would be through the builder.
             values.build();
             values.build();
         }},
        {"sensor values before the first object",
         [] { SensorMessageBuilder::builder()->withSimulatedTime(1).angleSensors({1}); }},
        {"a named sensor before the first object",
         [] { SensorMessageBuilder::builder()->withSimulatedTime(1).sensor("camera"); }},
        {"a second reset build",
         [] {
             auto builder = ResetMessageBuilder::builder();
             builder->build();
             builder->build();
         }},
        {"an error text after the build",
         [] {
             // Covers a setter after the build, where the cases around it mostly repeat build()
             // itself.
             auto builder = ErrorMessageBuilder::builder();
             builder->build();
             builder->withErrorMessage("late");
         }},
    };
    for (const auto& [what, misuse] : misuses) {
        SCOPED_TRACE(what);
        // Types derived from std::logic_error pass too; a std::runtime_error or no exception at
        // all fails.
        EXPECT_THROW(misuse(), std::logic_error);
    }
}

} // namespace
} // namespace quorl
