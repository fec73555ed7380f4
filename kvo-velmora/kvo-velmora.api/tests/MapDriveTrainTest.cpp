// The drive train on the power line: units of rotational bodies, the connectors of gears, gear
// boxes, differentials, torque converters and clutches joined to the units of their shafts,
// combustion engines, and the gear numbers of gear boxes.

#include "kvovelmora/VelmoraToKvoMapper.h"

#include "MapperFixture.h"
#include "kvoDriveTrain/CombustionEngine.h"
#include "kvoDriveTrain/Differential.h"
#include "kvoDriveTrain/DryClutch.h"
#include "kvoDriveTrain/HolonomicGear.h"
#include "kvoDriveTrain/Shaft.h"
#include "kvoDriveTrain/SlipGear.h"
#include "kvoDriveTrain/TorqueConverter.h"
#include "velmora/DriveTrain/GearBox.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kvovelmora {
namespace {

// The compliance to expect for a viscosity of zero, whose inverse has no finite value; the largest
// double is used in its place.
constexpr double freeCompliance = std::numeric_limits<double>::max();
// The message without its position. The tests put "<no file>:line:column " before it, the position
// being that of the mate or engine in the model text.
const std::string missingShaft =
    "Interaction must have at least one mateconnector belonging to a RigidBody";

// One side of a connector as "unit/unit side", in connect order.
using Joined = std::vector<std::string>;

// Turns the connections of one connector side into short texts, so that a mismatch prints
// readably. "a/1" means that the connector meets unit a at a's side 1, its output; side 0 is the
// input. A side with nothing joined gives an empty list.
Joined joinedAt(const kvoPowerLine::Connector& connector, int side)
{
    Joined joined;
    for (const auto& connection : connector.getConnections(side)) {
        joined.push_back(connection.unit->getName().str() + "/" +
                         std::to_string(connection.unitSide));
    }
    return joined;
}

// Maps model text with the fixture's mapper and finds the resulting parts on its power line by
// name. The table tests of this file make a mapper per row instead, because parts and errors of
// earlier rows would otherwise be counted again.
class MapDriveTrainTest : public test::MapperFixture {
protected:
    // Maps the system of the text; its power line.
    kvoPowerLine::PowerLine& map(const std::string& text)
    {
        // Held in the fixture, so that the mapped assembly stays referenced after the call while
        // the test reads its parts.
        assembly = mapper.mapObject(scenes.load(text));
        return *mapper.getPowerLine();
    }

    // The power-line part of that name and type; fails the test when there is none.
    template <typename T>
    T* part(const std::string& name) const
    {
        // The sub-graphs hold units and connectors alike, so one search serves both. The first
        // part of that name decides: if it has another type, the test fails and null is returned
        // without looking further.
        for (const auto& each : mapper.getPowerLine()->getSubGraphs()) {
            if (each->getName().str() == name) {
                auto* typed = dynamic_cast<T*>(each.get());
                EXPECT_NE(typed, nullptr) << name << " is of another type";
                return typed;
            }
        }
        // Marks the test as failed but does not stop it, so callers check the pointer with
        // ASSERT_NE before they use it further.
        ADD_FAILURE() << "no power-line part " << name;
        return nullptr;
    }

    // The names of the power line's parts, in order.
    std::vector<std::string> partNames() const
    {
        std::vector<std::string> names;
        // The order is that of the power line, which lets a test check in which order the mapper
        // added its parts.
        for (const auto& each : mapper.getPowerLine()->getSubGraphs()) {
            names.push_back(each->getName().str());
        }
        return names;
    }

    kvoSDK::AssemblyRef assembly;
};

// A system of two shafts a and b, a sub-system holding shaft c, and the lines given, each
// indented by four spaces; the lines start at line 7.
std::string twoShafts(const std::string& lines)
{
    return "Sub is Physics3D.System:\n    c is DriveTrain.Shaft\n\n"
           "Scene is Physics3D.System:\n    a is DriveTrain.Shaft\n    b is DriveTrain.Shaft\n"
           "    sub is Sub\n" +
           lines;
}

TEST_F(MapDriveTrainTest, RotationalBodiesBecomeNamedUnitsWithTheirInertia)
{
    map("Scene is Physics3D.System:\n"
        "    crank is DriveTrain.Shaft:\n        inertia.inertia: 0.25\n"
        "    plain is DriveTrain.Shaft\n"
        "    flywheel is Physics1D.Bodies.RotationalBody:\n        inertia.inertia: 3\n");
    // The units follow the order in which the model declares the bodies, whether they are shafts
    // or not.
    EXPECT_EQ(partNames(), (std::vector<std::string>{"crank", "plain", "flywheel"}));
    const auto* crank = part<kvoDriveTrain::Shaft>("crank");
    ASSERT_NE(crank, nullptr);
    EXPECT_EQ(crank->getInertia(), 0.25);
    // The model's default inertia is 1.
    EXPECT_EQ(part<kvoDriveTrain::Shaft>("plain")->getInertia(), 1.0);
    const auto* flywheel = part<kvoPowerLine::RotationalUnit>("flywheel");
    ASSERT_NE(flywheel, nullptr);
    // A plain rotational body must become the general unit and not a shaft. The lookup above would
    // accept a shaft as well if that is derived from the unit, so the type is ruled out here.
    EXPECT_EQ(dynamic_cast<const kvoDriveTrain::Shaft*>(flywheel), nullptr);
    EXPECT_EQ(flywheel->getInertia(), 3.0);
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

// Side 0 of a connector takes the first charge's shaft, side 1 the second's; a shaft is joined
// at its side 0 through its own input connector and at side 1 through any other.
TEST_F(MapDriveTrainTest, MatesJoinTheUnitsOfTheirShaftsAtTheSidesOfTheirConnectors)
{
    // One order of charges and the joints it must give. Swapping the charges swaps the connector's
    // sides, while the side of each shaft depends on which of its own connectors is named.
    struct Case {
        const char* charges;
        Joined side0;
        Joined side1;
    };
    // With [a.input, b.output] side 0 meets a at its side 0 and side 1 meets b at its side 1, so
    // neither charge has to be an output or input. Both charges may also lie on one shaft, which
    // is then joined at both of its ends.
    const Case cases[] = {
        {"[a.output, b.input]", {"a/1"}, {"b/0"}},
        {"[b.output, a.input]", {"b/1"}, {"a/0"}},
        {"[a.input, b.output]", {"a/0"}, {"b/1"}},
        {"[a.output, a.input]", {"a/1"}, {"a/0"}},
        // The shafts map serves the whole mapping: a sub-system's shaft is found; on the one
        // power line its unit is named by its engine path.
        {"[sub.c.output, b.input]", {"sub.c/1"}, {"b/0"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.charges);
        // A fresh mapper gives a power line with this row's gear alone, which the count of one
        // connector below needs.
        VelmoraToKvoMapper rowMapper(simulation.get(), "model.velmora");
        rowMapper.mapObject(scenes.load(twoShafts(std::string("    gear is DriveTrain.Gear\n"
                                                              "    gear.charges: ") +
                                                  row.charges + "\n")));
        const auto connectors = rowMapper.getPowerLine()->getConnectors();
        ASSERT_EQ(connectors.size(), 1u);
        EXPECT_EQ(joinedAt(*connectors[0], 0), row.side0);
        EXPECT_EQ(joinedAt(*connectors[0], 1), row.side1);
        EXPECT_EQ(errorsOf(rowMapper), std::vector<std::string>{});
    }
}

// A mate whose connectors are not both on mapped shafts is reported at its member in the
// system and joins nothing, but stays on the power line.
TEST_F(MapDriveTrainTest, AMateWithoutTwoShaftsIsErrorTwoAndJoinsNothing)
{
    // Holds the whole model text and not just added lines, because the last row needs a scene
    // whose rotational bodies are not shafts.
    struct Case {
        const char* title;
        std::string text;
        std::string error;
    };
    const std::string beside = "    loose is Physics1D.Charges.RotationalConnector\n";
    const Case cases[] = {
        {"a gear without charges", twoShafts("    part is DriveTrain.Gear\n"),
         "<no file>:8:5 " + missingShaft},
        {"a gear box with one charge",
         twoShafts("    part is DriveTrain.GearBox\n    part.charges: [a.output]\n"),
         "<no file>:8:5 " + missingShaft},
        {"a clutch on a connector beside the shafts",
         twoShafts(beside + "    part is DriveTrain.ManualClutch\n"
                            "    part.charges: [a.output, loose]\n"),
         "<no file>:9:5 " + missingShaft},
        {"a torque converter between rotational bodies that are no shafts",
         "Scene is Physics3D.System:\n"
         "    a is Physics1D.Bodies.RotationalBody:\n"
         "        end is Physics1D.Charges.RotationalConnector\n"
         "    b is Physics1D.Bodies.RotationalBody:\n"
         "        start is Physics1D.Charges.RotationalConnector\n"
         "    part is DriveTrain.EmpiricalTorqueConverter\n"
         "    part.charges: [a.end, b.start]\n",
         "<no file>:6:5 " + missingShaft},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        VelmoraToKvoMapper rowMapper(simulation.get(), "model.velmora");
        rowMapper.mapObject(scenes.load(row.text));
        const auto connectors = rowMapper.getPowerLine()->getConnectors();
        // The connector is expected even though the mapping reported an error: a mate that cannot
        // be joined is still made and named.
        ASSERT_EQ(connectors.size(), 1u);
        EXPECT_EQ(connectors[0]->getName().str(), "part");
        // Both sides stay empty even where one charge is good. The gear box with the single charge
        // a.output is not left joined to a on one side.
        EXPECT_EQ(joinedAt(*connectors[0], 0), Joined{});
        EXPECT_EQ(joinedAt(*connectors[0], 1), Joined{});
        EXPECT_EQ(errorsOf(rowMapper), std::vector<std::string>{row.error});
    }
}

// A linear-elastic flexibility `spring` of stiffness 1e4 and a mechanical damping `damper` of
// constant 100: compliance 1e-4, damping 0.01.
const std::string springAndDamper =
    "    spring is Physics.Interactions.Flexibility.LinearElastic:\n        stiffness: 1e4\n"
    "    damper is Physics.Interactions.Dissipation.MechanicalDamping:\n"
    "        damping_constant: 100\n";

TEST_F(MapDriveTrainTest, GearsAreHolonomicOrSlippingWithTheirRatioAndViscousCoupling)
{
    // The lines of each row must name their gear "gear", since the loop appends the charges under
    // that name.
    struct Case {
        const char* title;
        std::string lines;
        bool slips;
        double ratio;
        double compliance;
        double damping;
    };
    // An engine gear with nothing set supplies the compliance and damping to expect where the
    // model gives none, so the test does not repeat the engine's numbers.
    const kvoDriveTrain::Gear defaults;
    const double compliance = defaults.getViscousCompliance();
    const double damping = defaults.getViscousDamping();
    // For viscous gears the compliance is the inverse of the viscosity: 4 gives 0.25, infinity
    // gives 0, and 0 gives the largest double. Their damping stays at the engine's default. A
    // negative ratio such as -2 passes through with its sign, unlike the ratios of a gear box.
    const Case cases[] = {
        {"a plain gear", "    gear is DriveTrain.Gear:\n        ratio: 3.5\n", false, 3.5,
         compliance, damping},
        {"a flexible gear",
         springAndDamper + "    gear is DriveTrain.FlexibleGear\n"
                           "    gear.flexibility: spring\n    gear.dissipation: damper\n",
         false, 1.0, 1e-4, 0.01},
        {"a flexible gear left at its defaults", "    gear is DriveTrain.FlexibleGear\n", false,
         1.0, compliance, damping},
        {"a viscous gear without viscosity", "    gear is DriveTrain.ViscousGear\n", true, 1.0,
         freeCompliance, damping},
        {"a viscous gear of viscosity 4",
         "    gear is DriveTrain.ViscousGear:\n        ratio: -2\n"
         "        dissipation.viscosity: 4\n",
         true, -2.0, 0.25, damping},
        {"an infinitely viscous gear",
         "    gear is DriveTrain.ViscousGear:\n"
         "        dissipation.viscosity: Math.Functions.inf()\n",
         true, 1.0, 0.0, damping},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        VelmoraToKvoMapper rowMapper(simulation.get(), "model.velmora");
        rowMapper.mapObject(
            scenes.load(twoShafts(row.lines + "    gear.charges: [a.output, b.input]\n")));
        const auto connectors = rowMapper.getPowerLine()->getConnectors();
        ASSERT_EQ(connectors.size(), 1u);
        const auto* gear = dynamic_cast<const kvoDriveTrain::Gear*>(connectors[0].get());
        ASSERT_NE(gear, nullptr);
        // The two casts check that the gear is of exactly one kind: slipping for the viscous rows,
        // holonomic for the others.
        EXPECT_EQ(dynamic_cast<const kvoDriveTrain::SlipGear*>(gear) != nullptr, row.slips);
        EXPECT_EQ(dynamic_cast<const kvoDriveTrain::HolonomicGear*>(gear) != nullptr, !row.slips);
        EXPECT_EQ(gear->getName().str(), "gear");
        EXPECT_EQ(gear->getGearRatio(), row.ratio);
        EXPECT_EQ(gear->getViscousCompliance(), row.compliance);
        EXPECT_EQ(gear->getViscousDamping(), row.damping);
        EXPECT_EQ(joinedAt(*gear, 0), Joined{"a/1"});
        EXPECT_EQ(joinedAt(*gear, 1), Joined{"b/0"});
    }
}

TEST_F(MapDriveTrainTest, AGearBoxListsReverseNeutralAndForwardRatiosAndSelectsItsInitialGear)
{
    // The expected gear is an index into the ratio list, not the model's gear number, which may be
    // negative.
    struct Case {
        const char* title;
        std::string lines;
        std::vector<double> ratios;
        int gear;
        double damping;
    };
    // The damping of an engine gear box with nothing set, to expect where the model names no
    // dissipation.
    const double damping = kvoDriveTrain::GearBox().getDamping();
    // The list holds the reverse gears from last to first, a zero for neutral, then the forward
    // gears. With reverse gears [2.5, 4] neutral is at index 2, so initial gear 2 is index 2 + 2 =
    // 4, the ratio 2. With one reverse gear, gear -1 is index 1 - 1 = 0. Reverse ratios come out
    // negative and forward ones positive whatever their sign in the model. Without gears, initial
    // gear 3 falls back to neutral at index 0.
    const Case cases[] = {
        {"reverse gears from the last, forward gears in order",
         "    box is DriveTrain.GearBox:\n"
         "        reverse_gears: [2.5, 4]\n        forward_gears: [3, 2, 1]\n"
         "        initial_gear: 2\n",
         {-4.0, -2.5, 0.0, 3.0, 2.0, 1.0},
         4,
         damping},
        {"signs follow the direction, not the model",
         "    box is DriveTrain.GearBox:\n"
         "        reverse_gears: [-2.5]\n        forward_gears: [-3]\n        initial_gear: -1\n",
         {-2.5, 0.0, 3.0},
         0,
         damping},
        {"no gears at all: neutral alone",
         "    box is DriveTrain.GearBox:\n        initial_gear: 3\n",
         {0.0},
         0,
         damping},
        {"a damped gear box",
         springAndDamper + "    box is DriveTrain.GearBox:\n        forward_gears: [2]\n"
                           "    box.flexibility: spring\n    box.dissipation: damper\n",
         {0.0, 2.0},
         0,
         0.01},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        VelmoraToKvoMapper rowMapper(simulation.get(), "model.velmora");
        rowMapper.mapObject(
            scenes.load(twoShafts(row.lines + "    box.charges: [a.output, b.input]\n")));
        const auto connectors = rowMapper.getPowerLine()->getConnectors();
        ASSERT_EQ(connectors.size(), 1u);
        const auto* box = dynamic_cast<const kvoDriveTrain::GearBox*>(connectors[0].get());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getName().str(), "box");
        EXPECT_EQ(box->getGearRatios(), row.ratios);
        EXPECT_EQ(box->getGear(), row.gear);
        // Read through getDamping, the gear box's own value, and not through the viscous damping
        // that the plain gears are checked by.
        EXPECT_EQ(box->getDamping(), row.damping);
        // The gear box's own coupling is not made soft.
        EXPECT_EQ(box->getViscousCompliance(), kvoDriveTrain::Gear().getViscousCompliance());
        EXPECT_EQ(joinedAt(*box, 0), Joined{"a/1"});
        EXPECT_EQ(joinedAt(*box, 1), Joined{"b/0"});
    }
}

TEST_F(MapDriveTrainTest, GearNumbersBeyondTheGearsWarnAndTakeTheHighestOfTheirDirection)
{
    // The scene is loaded but not mapped. The engine gear boxes are built by hand below, so that
    // the gear numbers can be tested on their own and against a list that does not fit the model.
    const auto root = scenes.load("Scene is Physics3D.System:\n    box is DriveTrain.GearBox:\n"
                                  "        reverse_gears: [2.5]\n        forward_gears: [3, 2, 1]\n"
                                  "    empty is DriveTrain.GearBox\n");
    const auto box =
        std::dynamic_pointer_cast<velmora::DriveTrain::GearBox>(root->resolveObjectPath("box"));
    const auto empty =
        std::dynamic_pointer_cast<velmora::DriveTrain::GearBox>(root->resolveObjectPath("empty"));
    // Guards both casts: a null model would make mapGearBoxGear throw, as the end of this test
    // checks, instead of giving an index.
    ASSERT_TRUE(box && empty);
    kvoDriveTrain::GearBoxRef engineBox = new kvoDriveTrain::GearBox();
    // The list that the model's gears call for: one reverse gear, neutral at index 1 and three
    // forward gears.
    engineBox->setGearRatios({-2.5, 0.0, 3.0, 2.0, 1.0});
    kvoDriveTrain::GearBoxRef engineEmpty = new kvoDriveTrain::GearBox();
    engineEmpty->setGearRatios({0.0});
    const kvoDriveTrain::GearBoxRef withoutRatios = new kvoDriveTrain::GearBox();

    const std::string reverseWarning = "Signal had gear with reverse gear number ";
    // The index and the warnings to expect for one gear number. An empty log means that the number
    // was within the model's gears.
    struct Case {
        std::shared_ptr<velmora::DriveTrain::GearBox> model;
        kvoDriveTrain::GearBoxRef engine;
        std::int64_t gear;
        int index;
        std::vector<std::string> log;
    };
    // The index is the number of reverse gears plus the gear number, after the number was limited
    // to the gears of its direction. For the box, 2 gives 1 + 2 = 3, 5 is limited to 3 and gives
    // 4, and -3 is limited to -1 and gives 0. The smallest 64-bit number is a case of its own: its
    // magnitude, 9223372036854775808, is one more than a signed 64-bit integer can hold, yet the
    // message must show it.
    const Case cases[] = {
        {box, engineBox, -1, 0, {}},
        {box, engineBox, 0, 1, {}},
        {box, engineBox, 2, 3, {}},
        {box, engineBox, 3, 4, {}},
        {box,
         engineBox,
         5,
         4,
         {"Signal had forward gear number 5 out of 3 forward gears. Using the highest forward "
          "gear instead"}},
        {box,
         engineBox,
         -3,
         0,
         {reverseWarning + "3 out of 1 reverse gears. Using the highest reverse gear instead"}},
        {box,
         engineBox,
         std::numeric_limits<std::int64_t>::min(),
         0,
         {reverseWarning +
          "9223372036854775808 out of 1 reverse gears. Using the highest reverse gear instead"}},
        {empty,
         engineEmpty,
         -1,
         0,
         {reverseWarning + "1 out of 0 reverse gears. Using the highest reverse gear instead"}},
        {empty,
         engineEmpty,
         2,
         0,
         {"Signal had forward gear number 2 out of 0 forward gears. Using the highest forward "
          "gear instead"}},
        // An engine gear box whose list does not match the model's: the index as computed.
        {box,
         withoutRatios,
         1,
         2,
         {"Signal had gear 2 which is out of range 0 - 0 for kvoDriveTrain::GearBox"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.gear);
        // Made anew for each row, so that the texts compared below are those of a single call.
        velmora::log::LogCapture capture(spdlog::level::warn);
        // Called on the class without a mapper: the result depends on the model, the engine gear
        // box and the number passed in.
        EXPECT_EQ(VelmoraToKvoMapper::mapGearBoxGear(row.model, row.engine, row.gear), row.index);
        EXPECT_EQ(capture.texts(), row.log);
    }
    // A missing model or engine gear box is an exception and not a warning, even for neutral,
    // which needs no limiting.
    EXPECT_THROW(VelmoraToKvoMapper::mapGearBoxGear(nullptr, engineBox, 0), std::runtime_error);
    EXPECT_THROW(VelmoraToKvoMapper::mapGearBoxGear(box, nullptr, 0), std::runtime_error);
}

TEST_F(MapDriveTrainTest, ADifferentialDrivesBothAxlesFromItsDriveShaft)
{
    const std::string axles = "Scene is Physics3D.System:\n    drive is DriveTrain.Shaft\n"
                              "    left is DriveTrain.Shaft\n    right is DriveTrain.Shaft\n";
    struct Case {
        const char* title;
        std::string text;
        bool locked;
        double slipTorque;
        Joined side1;
        std::vector<std::string> errors;
    };
    // An open differential must keep the engine's default torque limit, so the expected value is
    // read from an engine differential with nothing set.
    const double unlimited = kvoDriveTrain::Differential().getLimitedSlipTorque();
    // The limited-slip differential is a locked one whose lock gives way at the breakaway torque:
    // lock true and a limit of 500. The first charge goes to side 0, the other two to side 1 in
    // their order, each at the side of the connector it names. With two charges nothing is joined,
    // not even the drive shaft.
    const Case cases[] = {
        {"an open differential",
         axles + "    diff is DriveTrain.Differential:\n        gear_ratio: 3.9\n"
                 "    diff.charges: [drive.output, left.input, right.input]\n",
         false,
         unlimited,
         {"left/0", "right/0"},
         {}},
        {"a limited-slip differential",
         axles + "    diff is DriveTrain.TorqueLimitedSlipDifferential:\n"
                 "        gear_ratio: 3.9\n        breakaway_torque: 500\n"
                 "    diff.charges: [drive.output, left.input, right.output]\n",
         true,
         500.0,
         {"left/0", "right/1"},
         {}},
        // The second connect of the same axle is refused, and nothing says so.
        {"one axle twice",
         axles + "    diff is DriveTrain.Differential:\n        gear_ratio: 3.9\n"
                 "    diff.charges: [drive.output, left.input, left.output]\n",
         false,
         unlimited,
         {"left/0"},
         {}},
        {"two charges",
         axles + "    diff is DriveTrain.Differential:\n        gear_ratio: 3.9\n"
                 "    diff.charges: [drive.output, left.input]\n",
         false,
         unlimited,
         {},
         {"<no file>:5:5 " + missingShaft}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        // Captures from warning level up, to show that none of the rows logs anything: the refused
        // second connect stays silent, and the missing shaft goes to the mapper's errors instead
        // of the log.
        velmora::log::LogCapture capture(spdlog::level::warn);
        VelmoraToKvoMapper rowMapper(simulation.get(), "model.velmora");
        rowMapper.mapObject(scenes.load(row.text));
        const auto connectors = rowMapper.getPowerLine()->getConnectors();
        ASSERT_EQ(connectors.size(), 1u);
        const auto* diff = dynamic_cast<const kvoDriveTrain::Differential*>(connectors[0].get());
        ASSERT_NE(diff, nullptr);
        EXPECT_EQ(diff->getName().str(), "diff");
        // Holds for the row with the error too, so the ratio is set whether or not the shafts can
        // be joined.
        EXPECT_EQ(diff->getGearRatio(), 3.9);
        EXPECT_EQ(diff->getLock(), row.locked);
        EXPECT_EQ(diff->getLimitedSlipTorque(), row.slipTorque);
        EXPECT_EQ(joinedAt(*diff, 0), row.errors.empty() ? Joined{"drive/1"} : Joined{});
        EXPECT_EQ(joinedAt(*diff, 1), row.side1);
        EXPECT_EQ(errorsOf(rowMapper), row.errors);
        EXPECT_EQ(capture.texts(), std::vector<std::string>{});
    }
}

TEST_F(MapDriveTrainTest, ATorqueConverterTakesTheModelsCurvesInPlaceOfTheEnginesOwn)
{
    // The geometry factors are listed with the ratio 0.9 before 0, while the table expected below
    // begins at 0. The bare converter names no curves but has both charges, so that it gives no
    // error.
    map(twoShafts("    stall is DriveTrain.VelocityRatioGeometryFactorPair:\n"
                  "        velocity_ratio: 0\n        geometry_factor: 0.0021\n"
                  "    coupling is DriveTrain.VelocityRatioGeometryFactorPair:\n"
                  "        velocity_ratio: 0.9\n        geometry_factor: 0.0012\n"
                  "    boost is DriveTrain.VelocityRatioTorqueMultiplicationPair:\n"
                  "        velocity_ratio: 0\n        multiplier: 2.1\n"
                  "    converter is DriveTrain.EmpiricalTorqueConverter\n"
                  "    bare is DriveTrain.EmpiricalTorqueConverter\n"
                  "    converter.velocity_ratio_geometry_factor_list: [coupling, stall]\n"
                  "    converter.velocity_ratio_torque_multiplier_list: [boost]\n"
                  "    converter.charges: [a.output, b.input]\n"
                  "    bare.charges: [b.output, a.input]\n"));
    const auto* converter = part<kvoDriveTrain::TorqueConverter>("converter");
    ASSERT_NE(converter, nullptr);
    EXPECT_EQ(converter->getGeometryFactorLookupTable(),
              (kvoDriveTrain::TorqueConverter::LookupTable{{0.0, 0.0021}, {0.9, 0.0012}}));
    // The model's torque multipliers end up in what the engine calls its efficiency table.
    EXPECT_EQ(converter->getEfficiencyLookupTable(),
              (kvoDriveTrain::TorqueConverter::LookupTable{{0.0, 2.1}}));
    EXPECT_EQ(joinedAt(*converter, 0), Joined{"a/1"});
    EXPECT_EQ(joinedAt(*converter, 1), Joined{"b/0"});
    const auto* bare = part<kvoDriveTrain::TorqueConverter>("bare");
    ASSERT_NE(bare, nullptr);
    // Empty lists in the model must give empty tables; curves of the engine's own left in place
    // would show here.
    EXPECT_TRUE(bare->getGeometryFactorLookupTable().empty());
    EXPECT_TRUE(bare->getEfficiencyLookupTable().empty());
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(MapDriveTrainTest, ClutchesAreManualOrEngageByThemselves)
{
    // Every value set differs between the two clutches, and their charges run in opposite
    // directions, so values or joints mixed up between them would be noticed.
    map(twoShafts("    manual is DriveTrain.ManualClutch:\n"
                  "        initial_engagement_fraction: 0.4\n        torque_capacity: 900\n"
                  "        min_relative_slip_ratio: 0.01\n"
                  "    automatic is DriveTrain.AutomaticClutch:\n"
                  "        initial_engagement_fraction: 1\n        torque_capacity: 300\n"
                  "        min_relative_slip_ratio: 0.02\n        engagement_duration: 0.3\n"
                  "        disengagement_duration: 0.15\n        initially_engaged: true\n"
                  "    manual.charges: [a.output, b.input]\n"
                  "    automatic.charges: [b.output, a.input]\n"));
    // Supplies the time constants to expect for the manual clutch, for which the model text gives
    // no durations.
    const kvoDriveTrain::DryClutch defaults;
    const auto* manual = part<kvoDriveTrain::DryClutch>("manual");
    ASSERT_NE(manual, nullptr);
    EXPECT_TRUE(manual->getManualMode());
    EXPECT_FALSE(manual->getEngage());
    EXPECT_EQ(manual->getEngageTimeConstant(), defaults.getEngageTimeConstant());
    EXPECT_EQ(manual->getDisengageTimeConstant(), defaults.getDisengageTimeConstant());
    EXPECT_EQ(manual->getFraction(), 0.4);
    EXPECT_EQ(manual->getTorqueCapacity(), 900.0);
    EXPECT_EQ(manual->getMinRelativeSlip(), 0.01);
    EXPECT_EQ(joinedAt(*manual, 0), Joined{"a/1"});

    const auto* automatic = part<kvoDriveTrain::DryClutch>("automatic");
    ASSERT_NE(automatic, nullptr);
    // The automatic clutch leaves manual mode and takes its engaged state from initially_engaged.
    // Its two durations become the engine's time constants unchanged.
    EXPECT_FALSE(automatic->getManualMode());
    EXPECT_TRUE(automatic->getEngage());
    EXPECT_EQ(automatic->getEngageTimeConstant(), 0.3);
    EXPECT_EQ(automatic->getDisengageTimeConstant(), 0.15);
    EXPECT_EQ(automatic->getFraction(), 1.0);
    EXPECT_EQ(automatic->getTorqueCapacity(), 300.0);
    EXPECT_EQ(automatic->getMinRelativeSlip(), 0.02);
    EXPECT_EQ(joinedAt(*automatic, 0), Joined{"b/1"});
    EXPECT_EQ(joinedAt(*automatic, 1), Joined{"a/0"});
}

TEST_F(MapDriveTrainTest, ACombustionEngineDrivesItsShaftThroughALinkGear)
{
    map("Scene is Physics3D.System:\n    crank is DriveTrain.Shaft\n"
        "    engine is DriveTrain.CombustionEngine:\n"
        "        displacement_volume: 0.0045\n        max_torque: 420\n"
        "        max_torque_RPM: 3200\n        max_power_RPM: 5600\n        idle_RPM: 850\n"
        "        crank_shaft_inertia: 0.3\n        initial_throttle: 0.2\n"
        "    stalled is DriveTrain.CombustionEngine\n"
        "    engine.charges: [crank.output]\n");
    const auto* engine = part<kvoDriveTrain::CombustionEngine>("engine");
    ASSERT_NE(engine, nullptr);
    // Starts from the engine's defaults and sets just what the model text gives. As the whole set
    // is compared, a parameter that the text leaves out must still have its default.
    kvoDriveTrain::CombustionEngineParameters expected;
    expected.displacementVolume = 0.0045;
    expected.maxTorque = 420.0;
    expected.maxTorqueRPM = 3200.0;
    expected.maxPowerRPM = 5600.0;
    expected.idleRPM = 850.0;
    expected.crankShaftInertia = 0.3;
    EXPECT_EQ(engine->getParameters(), expected);
    // The crank shaft inertia must arrive twice: among the parameters and as the inertia of the
    // engine unit itself.
    EXPECT_EQ(engine->getInertia(), 0.3);
    EXPECT_TRUE(engine->getEnable());
    EXPECT_EQ(engine->getThrottle(), 0.2);
    // The link gear is held by the engine, not by the power line.
    ASSERT_EQ(engine->getConnectors().size(), 1u);
    const auto* link =
        dynamic_cast<const kvoDriveTrain::Gear*>(engine->getConnectors()[0].connector.get());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->getGearRatio(), 1.0);
    // The engine gives its output side to the link gear, and the shaft is met at its side 0
    // although the charge is crank.output. The rule by which mates choose a shaft's side does not
    // apply here.
    EXPECT_EQ(joinedAt(*link, 0), Joined{"engine/1"});
    EXPECT_EQ(joinedAt(*link, 1), Joined{"crank/0"});
    // The count of connectors on the power line leaves the link gear out, so a test must reach it
    // through the engine.
    EXPECT_EQ(mapper.getPowerLine()->getConnectors().size(), 0u);

    // Without a shaft: error 2, and the engine is on the power line with its gear joined to it
    // alone.
    const auto* stalled = part<kvoDriveTrain::CombustionEngine>("stalled");
    ASSERT_NE(stalled, nullptr);
    ASSERT_EQ(stalled->getConnectors().size(), 1u);
    // Side 1, where the shaft would be, is empty, while the gear itself exists on the engine.
    EXPECT_EQ(joinedAt(*stalled->getConnectors()[0].connector, 1), Joined{});
    EXPECT_EQ(errors(), std::vector<std::string>{"<no file>:11:5 " + missingShaft});
}

// A drive line whose mates join the shafts' own connectors: every shaft a unit, every mate a
// connector, all named and joined, in the order of the passes.
TEST_F(MapDriveTrainTest, ADriveLineSystemMapsWithEveryPartNamedAndJoined)
{
    // The mates are declared in another order than the mapper handles them, so the order checked
    // below cannot come from the text. The crank's output serves two of them, the engine and the
    // converter.
    map("DriveLine is Physics3D.System:\n"
        "    crank is DriveTrain.Shaft:\n        inertia.inertia: 0.25\n"
        "    turbine is DriveTrain.Shaft\n"
        "    box_in is DriveTrain.Shaft\n"
        "    box_out is DriveTrain.Shaft\n"
        "    propeller is DriveTrain.Shaft\n"
        "    left_axle is DriveTrain.Shaft\n"
        "    right_axle is DriveTrain.Shaft\n"
        "    engine is DriveTrain.CombustionEngine\n"
        "    converter is DriveTrain.EmpiricalTorqueConverter\n"
        "    clutch is DriveTrain.AutomaticClutch\n"
        "    gear_box is DriveTrain.GearBox:\n"
        "        forward_gears: [3.8, 2.1, 1.4, 1]\n        reverse_gears: [3.5]\n"
        "        initial_gear: 1\n"
        "    final_drive is DriveTrain.Gear:\n        ratio: 3.9\n"
        "    differential is DriveTrain.TorqueLimitedSlipDifferential\n"
        "    engine.charges: [crank.output]\n"
        "    converter.charges: [crank.output, turbine.input]\n"
        "    clutch.charges: [turbine.output, box_in.input]\n"
        "    gear_box.charges: [box_in.output, box_out.input]\n"
        "    final_drive.charges: [box_out.output, propeller.input]\n"
        "    differential.charges: [propeller.output, left_axle.input, right_axle.input]\n");
    EXPECT_EQ(errors(), std::vector<std::string>{});
    const auto names = partNames();
    const std::vector<std::string> units = {"crank",     "turbine",   "box_in",    "box_out",
                                            "propeller", "left_axle", "right_axle"};
    // Stops the test unless there are seven units and six other parts, since the iterators below
    // step over the first seven names without a check.
    ASSERT_EQ(names.size(), units.size() + 6);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 7), units);
    // After the units come the parts by kind: gear, gear box, differential, torque converter,
    // clutch and then the engine. The model declares the engine first and the gear fifth among
    // them.
    EXPECT_EQ(std::vector<std::string>(names.begin() + 7, names.end()),
              (std::vector<std::string>{"final_drive", "gear_box", "differential", "converter",
                                        "clutch", "engine"}));
    struct Joint {
        const char* connector;
        Joined side0;
        Joined side1;
    };
    // The engine is missing from this table because its link gear is not a part of the power line;
    // it is checked through the engine at the end.
    const Joint joints[] = {
        {"converter", {"crank/1"}, {"turbine/0"}},
        {"clutch", {"turbine/1"}, {"box_in/0"}},
        {"gear_box", {"box_in/1"}, {"box_out/0"}},
        {"final_drive", {"box_out/1"}, {"propeller/0"}},
        {"differential", {"propeller/1"}, {"left_axle/0", "right_axle/0"}},
    };
    for (const auto& joint : joints) {
        SCOPED_TRACE(joint.connector);
        // Asks for the common connector type, as the kinds differ and just the joints matter here.
        const auto* connector = part<kvoPowerLine::Connector>(joint.connector);
        ASSERT_NE(connector, nullptr);
        EXPECT_EQ(joinedAt(*connector, 0), joint.side0);
        EXPECT_EQ(joinedAt(*connector, 1), joint.side1);
    }
    // One reverse gear and neutral come first in the list, so the initial gear 1 is at index 1 + 1
    // = 2, the ratio 3.8.
    EXPECT_EQ(part<kvoDriveTrain::GearBox>("gear_box")->getGear(), 2);
    const auto* engine = part<kvoDriveTrain::CombustionEngine>("engine");
    ASSERT_EQ(engine->getConnectors().size(), 1u);
    EXPECT_EQ(joinedAt(*engine->getConnectors()[0].connector, 1), Joined{"crank/0"});
}

// Reads the bundle's file whole, from a path fixed at build time. A file that cannot be opened
// gives an empty text, which the first assertion of the test below catches.
std::string driveLineText()
{
    std::ifstream in(VELMORA_DRIVE_LINE_FILE);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The bundle's drive line declares its connectors beside the shafts: as a plain model it is no
// system (error 1); made a system, every mate and the engine lack their shafts (error 2 each).
TEST_F(MapDriveTrainTest, TheBundlesDriveLineIsNoSystemAndItsConnectorsAreOnNoShaft)
{
    const std::string text = driveLineText();
    // The replacement further down needs this line to exist: with npos as its position, replace
    // would throw instead of failing with a clear message.
    ASSERT_NE(text.find("\nDriveLine:\n"), std::string::npos);
    map(text);
    // Exactly one error, so a model that is no system is refused as a whole and its parts are not
    // reported one by one.
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("Expected Simulated Model to inherit one of Physics3D.System"),
              std::string::npos);

    std::string system = text;
    // The 12 is the length of the text replaced, its two line breaks included. The new text has as
    // many line breaks, so the line numbers of the file still hold for the errors below.
    system.replace(system.find("\nDriveLine:\n"), 12, "\nDriveLine is Physics3D.System:\n");
    // The fixture's mapper already holds the error of the first mapping, so the changed text gets
    // one of its own.
    VelmoraToKvoMapper systemMapper(simulation.get(), "model.velmora");
    systemMapper.mapObject(scenes.load(system));
    // The mates and the engine in the order of pass 4, then the hinge, which has no bodies.
    std::vector<std::string> expected;
    // Lines of the bundle's file in the order in which the mapper reaches the parts, which is why
    // they do not rise; 24 is the engine and 67 the hinge. Moving lines in that file changes these
    // numbers.
    for (const int line : {60, 55, 63, 42, 47, 24, 67}) {
        expected.push_back("<no file>:" + std::to_string(line) + ":5 " + missingShaft);
    }
    EXPECT_EQ(errorsOf(systemMapper), expected);
}

} // namespace
} // namespace kvovelmora
