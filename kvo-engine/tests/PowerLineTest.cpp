// Power lines and drive trains: connect results, unit couplings, gear counts, converter
// tables, actuators, velocity constraints and the lookups by name.

#include "kvoPowerLine/PowerLine.h"
#include "kvo/Hinge.h"
#include "kvo/Prismatic.h"
#include "kvoDriveTrain/CombustionEngine.h"
#include "kvoDriveTrain/Differential.h"
#include "kvoDriveTrain/DryClutch.h"
#include "kvoDriveTrain/GearBox.h"
#include "kvoDriveTrain/HolonomicGear.h"
#include "kvoDriveTrain/Shaft.h"
#include "kvoDriveTrain/SlipGear.h"
#include "kvoDriveTrain/TorqueConverter.h"
#include "kvoDriveTrain/VelocityConstraint.h"
#include "kvoPowerLine/RotationalActuator.h"
#include "kvoPowerLine/RotationalTranslationalConnector.h"
#include "kvoPowerLine/TranslationalActuator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>
#include <vector>

namespace kvoPowerLine {
namespace {

using kvoDriveTrain::Differential;
using kvoDriveTrain::GearBox;
using kvoDriveTrain::HolonomicGear;
using kvoDriveTrain::Shaft;
using kvoDriveTrain::TorqueConverter;

// Builds small graphs of units and connectors and reads the links back from both ends. No
// simulation is stepped, so the expected values follow from construction and setup calls alone.
// Each test makes its own parts; what they share is unitsAt, which turns the connections at one
// side of a connector into plain pointers, so that a whole side compares as a vector in join
// order. Side 0 is the input and side 1 the output, for units and connectors alike. Refused calls
// are mixed among accepted ones, and the state read afterwards shows that a refusal changed
// nothing.
std::vector<Unit*> unitsAt(const Connector& connector, int side)
{
    std::vector<Unit*> units;
    for (const auto& connection : connector.getConnections(side)) {
        // A connection only observes its unit, so get() gives null once the unit is destroyed. The
        // null is pushed all the same, which keeps positions in step with the connections.
        units.push_back(connection.unit.get());
    }
    return units;
}

TEST(PowerLineTest, ConnectRefusesBadSidesEmptyUnitsAndTakenSides)
{
    kvo::ref_ptr<HolonomicGear> gear(new HolonomicGear());
    kvo::ref_ptr<Differential> differential(new Differential());
    kvo::ref_ptr<Shaft> a(new Shaft());
    kvo::ref_ptr<Shaft> b(new Shaft());
    kvo::ref_ptr<Shaft> c(new Shaft());
    kvo::ref_ptr<Shaft> d(new Shaft());
    // The rows form one sequence on the same two connectors, not independent cases, so their order
    // matters: b is refused at side 0 of the gear only because the row before put a there, and is
    // then accepted at side 1. The limit lies with the connector's side, not the unit's: a joins
    // both the gear and the differential with its own side 1.
    const struct {
        Connector* connector;
        int side;
        int unitSide;
        Unit* unit;
        bool accepted;
    } steps[] = {
        {gear.get(), 2, 0, a.get(), false},
        {gear.get(), -1, 0, a.get(), false},
        {gear.get(), 0, 2, a.get(), false},
        {gear.get(), 0, -1, a.get(), false},
        {gear.get(), 0, 0, nullptr, false},
        {gear.get(), 0, 1, a.get(), true},
        {gear.get(), 0, 0, b.get(), false}, // side 0 taken
        {gear.get(), 1, 0, b.get(), true},
        {gear.get(), 1, 1, c.get(), false},
        {differential.get(), 0, 1, a.get(), true},
        {differential.get(), 0, 0, d.get(), false},
        {differential.get(), 1, 0, b.get(), true},
        {differential.get(), 1, 0, b.get(), false}, // the same unit again
        {differential.get(), 1, 0, c.get(), true},  // side 1 takes two units
        {differential.get(), 1, 0, d.get(), false},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(s.connector->connect(s.side, s.unitSide, s.unit), s.accepted)
            << s.side << " " << s.unitSide;
    }
    EXPECT_EQ(unitsAt(*gear, 0), (std::vector<Unit*>{a.get()}));
    // The unit's own side is stored with the link. It is 1 here although the gear's side is 0, so
    // a mix-up of the two numbers would show.
    EXPECT_EQ(gear->getConnections(0)[0].unitSide, 1);
    EXPECT_EQ(unitsAt(*gear, 1), (std::vector<Unit*>{b.get()}));
    // Asking for a side that does not exist gives an empty list, not a failure.
    EXPECT_TRUE(gear->getConnections(2).empty());
    EXPECT_EQ(unitsAt(*differential, 0), (std::vector<Unit*>{a.get()}));
    EXPECT_EQ(unitsAt(*differential, 1), (std::vector<Unit*>{b.get(), c.get()}));
    // Each unit holds what joined it, with its own side.
    ASSERT_EQ(a->getConnectors().size(), 2u);
    EXPECT_EQ(a->getConnectors()[0].connector, gear);
    EXPECT_EQ(a->getConnectors()[0].unitSide, 1);
    EXPECT_EQ(a->getConnectors()[1].connector, differential);
    // d was offered only in rows that are refused, so a refusal must not leave a half-made link in
    // the unit.
    EXPECT_TRUE(d->getConnectors().empty());
}

// Parts keep their add order; null and a part added again are refused, the first part as well
// as the last among many.
TEST(PowerLineTest, PartsAreAddedOnceInAddOrder)
{
    const PowerLineRef line(new PowerLine());
    std::vector<SubGraphRef> parts;
    // Even i gives a shaft and odd i a gear, so 40 rounds make 20 units and 20 connectors,
    // interleaved.
    for (int i = 0; i < 40; ++i) {
        parts.emplace_back(i % 2 == 0 ? static_cast<SubGraph*>(new Shaft())
                                      : static_cast<SubGraph*>(new HolonomicGear()));
        EXPECT_TRUE(line->add(parts.back().get()));
    }
    // A bare nullptr has no pointer type of its own; the cast says which kind of part is meant.
    EXPECT_FALSE(line->add(static_cast<SubGraph*>(nullptr)));
    EXPECT_FALSE(line->add(parts.front().get()));
    EXPECT_FALSE(line->add(parts.back().get()));
    // References compare by the object they point to, so this checks identity and order at once,
    // and that the three refused calls appended nothing.
    EXPECT_EQ(line->getSubGraphs(), parts);
    EXPECT_EQ(line->getUnits().size(), 20u);
    EXPECT_EQ(line->getConnectors().size(), 20u);
}

TEST(PowerLineTest, ShortConnectsJoinOutputToInput)
{
    kvo::ref_ptr<RotationalTranslationalConnector> connector(
        new RotationalTranslationalConnector());
    kvo::ref_ptr<TranslationalUnit> rod(new TranslationalUnit());
    kvo::ref_ptr<Shaft> shaft(new Shaft());
    // The object called is the upstream one: its output, side 1, is joined to side 0 of the
    // argument. The rod therefore ends at side 1 of the connector, and the shaft, which makes the
    // next call itself, at side 0.
    EXPECT_TRUE(connector->connect(rod.get()));
    EXPECT_TRUE(shaft->connect(connector.get()));
    // connect takes a connector or a unit, so the null has to be cast to pick one of the two; both
    // forms refuse it.
    EXPECT_FALSE(shaft->connect(static_cast<Connector*>(nullptr)));
    EXPECT_FALSE(connector->connect(static_cast<Unit*>(nullptr)));
    ASSERT_EQ(connector->getConnections(1).size(), 1u);
    EXPECT_EQ(connector->getConnections(1)[0].unit.get(), rod.get());
    EXPECT_EQ(connector->getConnections(1)[0].unitSide, 0);
    ASSERT_EQ(connector->getConnections(0).size(), 1u);
    EXPECT_EQ(connector->getConnections(0)[0].unit.get(), shaft.get());
    EXPECT_EQ(connector->getConnections(0)[0].unitSide, 1);
    EXPECT_FALSE(shaft->connect(connector.get())); // input side taken

    kvo::ref_ptr<Shaft> other(new Shaft());
    // Two units can be joined without naming a connector. The link counts for both directions:
    // once shaft has joined other, neither may join the other again, and each lists the other as
    // its neighbour. A unit cannot be joined to itself.
    EXPECT_TRUE(shaft->connect(other.get()));
    EXPECT_FALSE(shaft->connect(other.get()));
    EXPECT_FALSE(other->connect(shaft.get()));
    EXPECT_FALSE(shaft->connect(shaft.get()));
    EXPECT_FALSE(shaft->connect(static_cast<Unit*>(nullptr)));
    EXPECT_EQ(shaft->getConnectedUnits(), (std::vector<Unit*>{other.get()}));
    EXPECT_EQ(other->getConnectedUnits(), (std::vector<Unit*>{shaft.get()}));
}

TEST(PowerLineTest, UnitsKeepTheirConnectorsAliveAndConnectorsOnlyObserveUnits)
{
    kvo::ref_ptr<kvoDriveTrain::CombustionEngine> engine(new kvoDriveTrain::CombustionEngine());
    // An observer does not keep the gear alive, so valid() tells whether some unit still does.
    kvo::observer_ptr<kvoDriveTrain::Gear> link;
    {
        kvo::ref_ptr<Shaft> shaft(new Shaft());
        kvo::ref_ptr<kvoDriveTrain::Gear> gear(new kvoDriveTrain::Gear(1.0));
        link = gear;
        EXPECT_TRUE(gear->connect(0, 1, engine.get()));
        EXPECT_TRUE(gear->connect(1, 0, shaft.get()));
    }
    // The local references to gear and shaft are gone by now. The gear lives on because the engine
    // holds the connectors that joined it; the shaft is destroyed because the gear only observes
    // it. Its connection stays in the list with a null unit, so whoever walks the connections must
    // check for null.
    ASSERT_TRUE(link.valid());
    EXPECT_EQ(link->getConnections(0)[0].unit.get(), engine.get());
    EXPECT_EQ(link->getConnections(1)[0].unit.get(), nullptr);
    // The engine held the last reference to the gear, so letting go of the engine frees both.
    engine = nullptr;
    EXPECT_FALSE(link.valid());
}

TEST(PowerLineTest, GearBoxCountsItsRatiosAndSelectsOnlyExistingGears)
{
    kvo::ref_ptr<GearBox> box(new GearBox());
    EXPECT_EQ(box->getNumGears(), 0u);
    // Without ratios there is no valid index, so even gear 0 is refused.
    EXPECT_FALSE(box->setGear(0));
    ASSERT_TRUE(box->setGearRatios({-2.5, 0.0, 3.0, 2.0, 1.0}));
    EXPECT_EQ(box->getNumGears(), 5u);
    // The rows run on one box and the selection carries over. Five ratios allow gears 0 to 4: 5 is
    // one past the end and -1 below the start, and both leave the 3 chosen by the first row.
    const struct {
        int gear;
        bool accepted;
        int selected;
    } cases[] = {{3, true, 3}, {5, false, 3}, {-1, false, 3}, {4, true, 4}, {0, true, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(box->setGear(c.gear), c.accepted) << c.gear;
        EXPECT_EQ(box->getGear(), c.selected);
    }
    // Gear 4 is selected so that an untouched selection can be told from one put back to 0.
    ASSERT_TRUE(box->setGear(4));
    // One non-finite ratio refuses the whole list, the finite 1.0 beside it included; the earlier
    // five ratios and the selected gear stay.
    EXPECT_FALSE(box->setGearRatios({1.0, NAN}));
    EXPECT_FALSE(box->setGearRatios({HUGE_VAL}));
    EXPECT_EQ(box->getNumGears(), 5u);
    EXPECT_EQ(box->getGear(), 4);
    ASSERT_TRUE(box->setGearRatios({-1.0, 0.0, 1.0}));
    // The new list has gears 0 to 2, so the selected 4 no longer exists and the box is at 0.
    EXPECT_EQ(box->getGear(), 0);
    EXPECT_EQ(box->getGearRatios(), (std::vector<double>{-1.0, 0.0, 1.0}));
}

TEST(PowerLineTest, ConverterTablesStaySortedAndAnEqualKeyReplaces)
{
    kvo::ref_ptr<TorqueConverter> converter(new TorqueConverter());
    EXPECT_FALSE(converter->getEfficiencyLookupTable().empty());
    EXPECT_FALSE(converter->getGeometryFactorLookupTable().empty());
    // A new converter starts with filled tables. They are emptied first, or their entries would
    // mix with those compared below.
    converter->clearEfficiencyLookupTable();
    converter->clearGeometryFactorLookupTable();
    EXPECT_TRUE(converter->getEfficiencyLookupTable().empty());
    EXPECT_TRUE(converter->getGeometryFactorLookupTable().empty());

    // Eight inserts leave four entries: three are refused for a NaN or infinite number, and the
    // second 0.5 replaces 1.5 by 1.4. The key -0.1 comes last yet must end up first, which shows
    // the sorting.
    const struct {
        double key;
        double value;
        bool accepted;
    } inserts[] = {{0.5, 1.5, true},  {0.0, 2.0, true},  {0.9, 1.0, true},       {0.5, 1.4, true},
                   {NAN, 1.0, false}, {0.7, NAN, false}, {HUGE_VAL, 1.0, false}, {-0.1, 2.1, true}};
    for (const auto& i : inserts) {
        EXPECT_EQ(converter->insertEfficiencyLookupValue(i.key, i.value), i.accepted) << i.key;
        // The geometry table gets the negated value, so an insert that reached the wrong table
        // would show, as 1.4 against -1.4.
        EXPECT_EQ(converter->insertGeometryFactorLookupValue(i.key, -i.value), i.accepted);
    }
    const TorqueConverter::LookupTable efficiency = {
        {-0.1, 2.1}, {0.0, 2.0}, {0.5, 1.4}, {0.9, 1.0}};
    const TorqueConverter::LookupTable geometry = {
        {-0.1, -2.1}, {0.0, -2.0}, {0.5, -1.4}, {0.9, -1.0}};
    EXPECT_EQ(converter->getEfficiencyLookupTable(), efficiency);
    EXPECT_EQ(converter->getGeometryFactorLookupTable(), geometry);
}

TEST(PowerLineTest, PowerLineKeepsPartsInOrderAndIsFoundLikeASubAssembly)
{
    kvo::ref_ptr<PowerLine> line(new PowerLine("VelmoraPowerLine"));
    kvo::ref_ptr<Shaft> shaft(new Shaft());
    shaft->setName("shaft");
    kvo::ref_ptr<HolonomicGear> gear(new HolonomicGear());
    gear->setName("gear");
    kvo::ref_ptr<RotationalUnit> wheel(new RotationalUnit());
    wheel->setName("wheel");
    kvo::ref_ptr<kvoDriveTrain::CombustionEngine> engine(new kvoDriveTrain::CombustionEngine());
    // The engine deliberately shares the shaft's name: the lookup of "shaft" below must give the
    // unit added first.
    engine->setName("shaft");

    EXPECT_TRUE(line->add(shaft.get()));
    EXPECT_TRUE(line->add(gear.get()));
    EXPECT_TRUE(line->add(wheel.get()));
    EXPECT_TRUE(line->add(engine.get()));
    EXPECT_FALSE(line->add(gear.get()));
    EXPECT_FALSE(line->add(static_cast<SubGraph*>(nullptr)));
    ASSERT_EQ(line->getSubGraphs().size(), 4u);
    EXPECT_EQ(line->getSubGraphs()[1], gear);
    EXPECT_EQ(line->getUnits(), (std::vector<UnitRef>{shaft, wheel, engine}));
    EXPECT_EQ(line->getConnectors(), (std::vector<ConnectorRef>{gear}));
    EXPECT_EQ(line->getUnit("wheel"), wheel.get());
    EXPECT_EQ(line->getUnit("shaft"), shaft.get());
    // The gear is in the line under that name, but it is a connector, and getUnit looks among
    // units only.
    EXPECT_EQ(line->getUnit("gear"), nullptr);

    kvoSDK::AssemblyRef root(new kvoSDK::Assembly("root"));
    kvoSDK::AssemblyRef system(new kvoSDK::Assembly("system"));
    ASSERT_TRUE(root->add(system.get()));
    ASSERT_TRUE(system->add(line.get()));
    // The line is two levels down, root to system to line. The plain lookup sees only root's
    // direct children; passing true searches deeper.
    EXPECT_EQ(root->getAssembly("VelmoraPowerLine"), nullptr);
    EXPECT_EQ(root->getAssembly("VelmoraPowerLine", true), line.get());
}

TEST(PowerLineTest, ActuatorsWrapJointsOfTheirKind)
{
    // Joints without bodies are enough here, since only their kind and identity are checked.
    kvo::HingeRef hinge(new kvo::Hinge(nullptr, nullptr, nullptr, nullptr));
    kvo::PrismaticRef prismatic(new kvo::Prismatic(nullptr, nullptr, nullptr, nullptr));
    kvo::ref_ptr<RotationalActuator> rotational(new RotationalActuator(hinge.get()));
    kvo::ref_ptr<TranslationalActuator> translational(new TranslationalActuator(prismatic.get()));
    EXPECT_EQ(rotational->getConstraint(), hinge.get());
    EXPECT_EQ(rotational->getInputShaft()->getInertia(), kvo::defaults::rotationalUnitInertia);
    rotational->getInputShaft()->setInertia(1e-4);
    EXPECT_EQ(rotational->getInputShaft()->getInertia(), 1e-4);
    EXPECT_EQ(translational->getConstraint(), prismatic.get());
    translational->getInputRod()->setMass(0.5);
    EXPECT_EQ(translational->getInputRod()->getMass(), 0.5);

    // A constructor has no result to refuse with, so a null joint or one of the other kind throws.
    EXPECT_THROW(RotationalActuator(nullptr), std::invalid_argument);
    EXPECT_THROW(TranslationalActuator(nullptr), std::invalid_argument);
    EXPECT_THROW(RotationalActuator(prismatic.get()), std::invalid_argument);
    EXPECT_THROW(TranslationalActuator(hinge.get()), std::invalid_argument);

    kvo::ref_ptr<Shaft> shaft(new Shaft());
    EXPECT_TRUE(shaft->connect(rotational.get()));
}

TEST(PowerLineTest, VelocityConstraintIsAOneRowConstraintOnARotationalUnit)
{
    EXPECT_THROW(kvoDriveTrain::VelocityConstraint(nullptr), std::invalid_argument);
    kvo::ref_ptr<Shaft> shaft(new Shaft());
    kvo::ref_ptr<kvoDriveTrain::VelocityConstraint> motor(
        new kvoDriveTrain::VelocityConstraint(shaft.get()));
    motor->setName("motor");
    EXPECT_EQ(motor->getUnit(), shaft.get());
    // Stops the test if there is no row, because the next check reads through row 0.
    ASSERT_EQ(motor->getNumRows(), 1u);
    EXPECT_EQ(motor->getElementaryConstraint(0)->getDof(0),
              (kvo::Dof{kvo::Dof::ROTATIONAL, kvo::Dof::MAIN}));
    motor->setForceRange(kvo::RangeReal(-2.0, 3.0));
    motor->setTargetVelocity(4.0);
    EXPECT_EQ(motor->getForceRange(0), kvo::RangeReal(-2.0, 3.0));
    EXPECT_EQ(motor->getTargetVelocity(), 4.0);

    kvoSDK::AssemblyRef root(new kvoSDK::Assembly());
    kvoSDK::AssemblyRef system(new kvoSDK::Assembly());
    ASSERT_TRUE(root->add(system.get()));
    ASSERT_TRUE(system->add(motor.get()));
    // The lookup gives a base pointer. If nothing is found the cast yields null, which differs
    // from motor, so a failed lookup fails the check instead of crashing.
    EXPECT_EQ(dynamic_cast<kvoDriveTrain::VelocityConstraint*>(root->getConstraint("motor", true)),
              motor.get());
}

TEST(PowerLineTest, NewDriveTrainPartsHoldTheTableValues)
{
    const kvoDriveTrain::CombustionEngineParameters parameters;
    EXPECT_EQ(parameters.displacementVolume, kvo::defaults::engineDisplacementVolume);
    EXPECT_EQ(parameters.maxTorque, kvo::defaults::engineMaxTorque);
    EXPECT_EQ(parameters.maxTorqueRPM, kvo::defaults::engineMaxTorqueRPM);
    EXPECT_EQ(parameters.maxPowerRPM, kvo::defaults::engineMaxPowerRPM);
    EXPECT_EQ(parameters.idleRPM, kvo::defaults::engineIdleRPM);
    EXPECT_EQ(parameters.maxPower, kvo::defaults::engineMaxPower);
    EXPECT_EQ(parameters.crankShaftInertia, kvo::defaults::engineCrankShaftInertia);

    kvoDriveTrain::CombustionEngineParameters custom;
    custom.crankShaftInertia = 0.25;
    kvo::ref_ptr<kvoDriveTrain::CombustionEngine> engine(
        new kvoDriveTrain::CombustionEngine(custom));
    EXPECT_EQ(engine->getParameters(), custom);
    // The crankshaft inertia of the parameters becomes the inertia of the engine as a unit.
    EXPECT_EQ(engine->getInertia(), 0.25);
    EXPECT_FALSE(engine->getEnable());

    kvo::ref_ptr<kvoDriveTrain::SlipGear> slip(new kvoDriveTrain::SlipGear());
    EXPECT_EQ(slip->getGearRatio(), kvo::defaults::gearRatio);
    EXPECT_EQ(slip->getViscousCompliance(), kvo::defaults::gearViscousCompliance);
    EXPECT_EQ(slip->getDamping(), kvo::defaults::connectorDamping);
    kvo::ref_ptr<kvoDriveTrain::DryClutch> clutch(new kvoDriveTrain::DryClutch());
    EXPECT_FALSE(clutch->getManualMode());
    EXPECT_FALSE(clutch->getEngage());
    EXPECT_EQ(clutch->getTorqueCapacity(), kvo::defaults::clutchTorqueCapacity);
    kvo::ref_ptr<Differential> differential(new Differential());
    EXPECT_FALSE(differential->getLock());
    EXPECT_EQ(differential->getGearRatio(), kvo::defaults::gearRatio);
    EXPECT_EQ(kvo::ref_ptr<Shaft>(new Shaft())->getInertia(), kvo::defaults::rotationalUnitInertia);
}

// What a drive-train signal writes: the torque for the coming step through a unit's rotational
// dimension (the latest call before the step counts), and a converter's lock-up.
TEST(PowerLineTest, UnitsTakeATorqueForTheStepAndConvertersLockUp)
{
    kvo::ref_ptr<Shaft> shaft(new Shaft());
    RotationalDimension* dimension = shaft->getRotationalDimension();
    ASSERT_NE(dimension, nullptr);
    // Repeated calls give the same object, so a torque written through one pointer is read through
    // the next.
    EXPECT_EQ(dimension, shaft->getRotationalDimension());
    EXPECT_EQ(dimension->getTorque(), 0.0);
    dimension->applyTorque(12.5);
    dimension->applyTorque(-3.0);
    // The second call replaces the first; a sum would read 9.5. Angle and velocity stay 0 because
    // a torque acts only when a step is run.
    EXPECT_EQ(shaft->getRotationalDimension()->getTorque(), -3.0);
    EXPECT_EQ(shaft->getAngle(), 0.0);
    EXPECT_EQ(shaft->getAngularVelocity(), 0.0);

    kvo::ref_ptr<TorqueConverter> converter(new TorqueConverter());
    EXPECT_FALSE(converter->getEnableLockUp());
    converter->enableLockUp(true);
    EXPECT_TRUE(converter->getEnableLockUp());
}

// A connector's units at its input and output sides, and the constraint it couples them by.
TEST(PowerLineTest, AConnectorNamesTheUnitsAtItsSides)
{
    kvoDriveTrain::TorqueConverterRef converter = new kvoDriveTrain::TorqueConverter();
    std::set<Unit*> units;
    // With nothing joined the result is false, so the return value tells whether a side has units.
    EXPECT_FALSE(converter->getInputUnits(units, true));
    EXPECT_FALSE(converter->getOutputUnits(units, true));
    UnitRef in = new RotationalUnit();
    UnitRef out = new RotationalUnit();
    in->connect(converter.get());
    converter->connect(out.get());
    EXPECT_TRUE(converter->getInputUnits(units, true));
    EXPECT_EQ(units, std::set<Unit*>{in.get()});
    // With false the set is added to, so the input unit found before stays beside the output unit.
    // With true it is emptied first, which leaves only the output unit below.
    EXPECT_TRUE(converter->getOutputUnits(units, false));
    EXPECT_EQ(units, (std::set<Unit*>{in.get(), out.get()}));
    EXPECT_TRUE(converter->getOutputUnits(units, true));
    EXPECT_EQ(units, std::set<Unit*>{out.get()});
    ASSERT_NE(converter->getConstraint(), nullptr);
    kvo::ElementaryConstraint* row = converter->getConstraint()->getElementaryConstraint();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getNumRows(), 1u);
    // No step has been solved, so the row carries no force yet.
    EXPECT_EQ(row->getCurrentForce(0), 0.0);
}

} // namespace
} // namespace kvoPowerLine
