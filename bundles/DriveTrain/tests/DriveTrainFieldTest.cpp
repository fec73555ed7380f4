// Field access of the DriveTrain classes: which objects the narrowed and trait-typed fields
// keep, the real and object lists, conversions and their errors, exact names and dynamic members,
// and the typed getters the engine side reads.

#include "velmora/BundleRegistry.h"
#include "velmora/ClassTableCheck.h"

#include "velmora/DriveTrain/DriveTrain.h"
#include "velmora/Physics/Physics.h"
#include "velmora/Physics1D/Physics1D.h"
#include "velmora/Physics3D/Physics3D.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velmora::DriveTrain {
namespace {

using Core::Any;
using Testing::Names;
using Testing::Objects;

using DriveTrainFields =
    Testing::BundleRegistry<&registerBundle, &Physics::registerBundle, &Physics1D::registerBundle,
                            &Physics3D::registerBundle>;

// Each row names an owner class, one of its fields, the class of the object offered to it and
// whether the field should keep that object. The mate_3d rows show the narrowing: HingeActuator
// takes a Hinge and refuses a Prismatic, PrismaticActuator does the reverse, while the plain
// Actuator still takes a Prismatic.
TEST_F(DriveTrainFields, ObjectFieldsKeepOnlyTheirNarrowedDeclaredOrTraitClass)
{
    // Where a field has both an accepting and a refusing row, a field that kept everything or
    // dropped everything would fail one of the two. Several refused classes are close relatives by
    // name, such as ManualClutch for an AutomaticClutch source.
    const std::vector<Testing::KeepCase> cases = {
        {"DriveTrain::HingeActuator", "mate_3d", "Physics3D::Interactions::Hinge", true},
        {"DriveTrain::HingeActuator", "mate_3d", "Physics3D::Interactions::Prismatic", false},
        {"DriveTrain::PrismaticActuator", "mate_3d", "Physics3D::Interactions::Prismatic", true},
        {"DriveTrain::PrismaticActuator", "mate_3d", "Physics3D::Interactions::Hinge", false},
        {"DriveTrain::Actuator", "mate_3d", "Physics3D::Interactions::Prismatic", true},
        {"DriveTrain::Actuator", "mate_3d", "Physics1D::Interactions::Mate", false},
        {"DriveTrain::Actuator", "connector_1d", "Physics3D::Charges::MateConnector", false},
        {"DriveTrain::ViscousGear", "dissipation",
         "Physics::Interactions::Dissipation::DefaultDissipation", false},
        {"DriveTrain::FlexibleGear", "dissipation",
         "Physics::Interactions::Dissipation::DefaultDissipation", true},
        {"DriveTrain::Signals::AutomaticClutchEngagementDurationInput", "source",
         "DriveTrain::AutomaticClutch", true},
        {"DriveTrain::Signals::AutomaticClutchEngagementDurationInput", "source",
         "DriveTrain::ManualClutch", false},
        {"DriveTrain::Signals::AutomaticClutchDisengagementDurationOutput", "source",
         "DriveTrain::ManualClutch", false},
        {"DriveTrain::Signals::TorqueConverterLockUpInput", "source",
         "DriveTrain::EmpiricalTorqueConverter", true},
        {"DriveTrain::Signals::TorqueConverterLockedUpOutput", "source",
         "DriveTrain::VelocityRatioGeometryFactorPair", false},
        {"DriveTrain::Signals::TorqueConverterPumpTorqueOutput", "torque_converter",
         "DriveTrain::Gear", false},
        {"DriveTrain::Signals::TorqueConverterTurbineTorqueOutput", "torque_converter",
         "DriveTrain::EmpiricalTorqueConverter", true},
        {"DriveTrain::AutomaticClutch", "engagement_duration_input",
         "DriveTrain::Signals::AutomaticClutchDisengagementDurationInput", false},
        {"DriveTrain::Differential", "drive_shaft", "Physics1D::Bodies::RotationalBody", false},
        {"DriveTrain::Shaft", "kinematics", "Physics1D::Bodies::LinearKinematics", false},
        {"DriveTrain::Shaft", "inertia", "Physics::Bodies::Inertia", false},
        {"DriveTrain::EmpiricalTorqueConverter", "factor_pair5",
         "DriveTrain::VelocityRatioTorqueMultiplicationPair", false},
    };
    Testing::checkEach(m_registry, cases, &Testing::checkKeep);
}

// Uses the C++ types directly rather than class keys, so the typed getters, the dynamic getter and
// the list of object fields can be compared after the same write.
TEST_F(DriveTrainFields, TheActuatorsReadTheJointNarrowed)
{
    const auto connector = std::make_shared<Physics1D::Charges::RotationalConnector>();
    const auto prismatic = std::make_shared<Physics3D::Interactions::Prismatic>();
    const auto hinge = std::make_shared<Physics3D::Interactions::Hinge>();

    HingeActuator onHinge;
    onHinge.setDynamic("connector_1d", Any(connector));
    // The wrong joint is offered while the field is still empty, so the null checks below can only
    // fail if the Prismatic was kept.
    onHinge.setDynamic("mate_3d", Any(prismatic));
    EXPECT_EQ(onHinge.mate_3d(), nullptr);
    // Read through the base class, whose own field would accept a Prismatic. This catches a
    // refused object that is hidden from the narrowed getter but still held by the Actuator part.
    EXPECT_EQ(static_cast<Actuator&>(onHinge).mate_3d(), nullptr);
    EXPECT_TRUE(onHinge.getDynamic("mate_3d").isUndefined());
    // A refused object leaves a null entry in the list, so the field keeps its place after
    // connector_1d.
    EXPECT_EQ(Testing::objectFields(onHinge), (Objects{connector, nullptr}));
    onHinge.setDynamic("mate_3d", Any(hinge));
    EXPECT_EQ(onHinge.mate_3d(), hinge);
    EXPECT_EQ(onHinge.connector_1d(), connector);

    // The object HingeActuator refused is kept here, which shows that the refusal came from the
    // narrowed field and not from the object itself.
    Actuator plain;
    plain.setDynamic("mate_3d", Any(prismatic));
    EXPECT_EQ(plain.mate_3d(), prismatic);
    PrismaticActuator onPrismatic;
    onPrismatic.setDynamic("mate_3d", Any(prismatic));
    EXPECT_EQ(onPrismatic.mate_3d(), prismatic);
}

// Each row gives a class, a field, a value of the right kind, a value of the wrong kind and the
// exact error text. Changing the wording of a conversion error therefore breaks these rows.
TEST_F(DriveTrainFields, AValueOfTheWrongKindRaisesAndLeavesASingleFieldAlone)
{
    const auto connector = create("Physics1D::Charges::RotationalConnector");
    // Conversions to Int and Bool are strict: 1.0 is no Int although it is whole, true is no Int,
    // and the integer 1 is no Bool. An undefined value is no Real either, so it raises instead of
    // resetting the ratio.
    const std::vector<Testing::WrongKindCase> cases = {
        {"DriveTrain::CombustionEngine", "idle_RPM", Any(800.0), Any("fast"),
         "Any does not represent a Real"},
        {"DriveTrain::Gear", "ratio", Any(2.0), Any(), "Any does not represent a Real"},
        {"DriveTrain::GearBox", "initial_gear", Any(std::int64_t{2}), Any(1.0),
         "Any does not represent an Int"},
        {"DriveTrain::GearBox", "initial_gear", Any(std::int64_t{-1}), Any(true),
         "Any does not represent an Int"},
        {"DriveTrain::AutomaticClutch", "initially_engaged", Any(true), Any(std::int64_t{1}),
         "Any does not represent a Bool"},
        {"DriveTrain::Shaft", "input", Any(connector), Any(1.0),
         "Any does not represent an Object"},
        {"DriveTrain::Signals::TorqueConverterLockUpInput", "reference_id", Any("lock"), Any(3.0),
         "Any does not represent a String"},
    };
    Testing::checkEach(m_registry, cases, &Testing::checkWrongKind);
}

// A list write first empties the list and then converts and appends one element at a time. A
// failing write therefore loses the old contents and keeps the elements converted before the
// error, unlike a failing write to a single field.
TEST_F(DriveTrainFields, RealListsAreEmptiedFirstAndGettersHandOutCopies)
{
    GearBox box;
    // A list that was never set reads as an empty array, not as Undefined.
    EXPECT_EQ(box.getDynamic("forward_gears"), Any(std::vector<Any>{}));
    // An Int element is widened when stored: the 1 goes in as an integer and reads back as the
    // Real 1.0.
    box.setDynamic("forward_gears", Any(std::vector<Any>{Any(std::int64_t{1}), Any(2.5)}));
    EXPECT_EQ(box.forward_gears(), (std::vector<double>{1.0, 2.5}));
    EXPECT_EQ(box.getDynamic("forward_gears"), Any(std::vector<Any>{Any(1.0), Any(2.5)}));
    // A second write replaces the list: [3] after [1, 2.5] leaves [3.0] and not three elements.
    box.setDynamic("forward_gears", Any(std::vector<Any>{Any(std::int64_t{3})}));
    EXPECT_EQ(box.forward_gears(), (std::vector<double>{3.0}));

    // The list holds [3.0] at this point. A value that is no array raises only after the list was
    // emptied, so nothing is left.
    EXPECT_EQ(Testing::raisedBy([&] { box.setDynamic("forward_gears", Any(3.0)); }),
              "Any does not represent an Array");
    EXPECT_TRUE(box.forward_gears().empty());
    box.setDynamic("reverse_gears", Any(std::vector<Any>{Any(4.0), Any(5.0)}));
    EXPECT_EQ(
        Testing::raisedBy([&] {
            // The old [4.0, 5.0] is gone and 6.0 is appended before "x" raises; 7.0 is never
            // reached, which leaves [6.0].
            box.setDynamic("reverse_gears", Any(std::vector<Any>{Any(6.0), Any("x"), Any(7.0)}));
        }),
        "Any does not represent a Real");
    EXPECT_EQ(box.reverse_gears(), (std::vector<double>{6.0}));

    auto copy = box.reverse_gears();
    copy.push_back(8.0);
    EXPECT_EQ(box.reverse_gears(), (std::vector<double>{6.0}));
    // The gear number is signed, so a negative value must survive both the typed and the dynamic
    // getter unchanged.
    box.setDynamic("initial_gear", Any(std::int64_t{-1}));
    EXPECT_EQ(box.initial_gear(), -1);
    EXPECT_EQ(box.getDynamic("initial_gear"), Any(std::int64_t{-1}));
}

// An element of the wrong class becomes a null entry instead of being dropped, so positions and
// length match the array that was written. The two lists are given each other's pair class to show
// that each one filters by its own.
TEST_F(DriveTrainFields, ConverterCurvesKeepOneEntryPerElement)
{
    EmpiricalTorqueConverter converter;
    const auto factor = std::make_shared<VelocityRatioGeometryFactorPair>();
    const auto multiplier = std::make_shared<VelocityRatioTorqueMultiplicationPair>();
    // The same factor stands at both ends, so the expected result also shows that duplicates are
    // kept and that index 2 does not move up to index 1.
    converter.setDynamic("velocity_ratio_geometry_factor_list",
                         Any(std::vector<Any>{Any(factor), Any(multiplier), Any(factor)}));
    converter.setDynamic("velocity_ratio_torque_multiplier_list",
                         Any(std::vector<Any>{Any(factor), Any(multiplier)}));
    EXPECT_EQ(converter.getDynamic("velocity_ratio_geometry_factor_list"),
              Any(std::vector<Any>{Any(factor), Any::Undefined, Any(factor)}));
    EXPECT_EQ(
        converter.velocity_ratio_geometry_factor_list(),
        (std::vector<std::shared_ptr<VelocityRatioGeometryFactorPair>>{factor, nullptr, factor}));
    EXPECT_EQ(
        converter.velocity_ratio_torque_multiplier_list(),
        (std::vector<std::shared_ptr<VelocityRatioTorqueMultiplicationPair>>{nullptr, multiplier}));
    // Lists are no object fields.
    EXPECT_EQ(Testing::objectFields(converter), Objects(17));
    // Writing an empty array clears the three entries held so far; it is not treated as a missing
    // value.
    converter.setDynamic("velocity_ratio_geometry_factor_list", Any(std::vector<Any>{}));
    EXPECT_TRUE(converter.velocity_ratio_geometry_factor_list().empty());
}

// The element class is the one-dimensional MateConnector, so rotational and linear connectors may
// share a list. The three-dimensional class of the same short name is refused, because the full
// class decides.
TEST_F(DriveTrainFields, MateChargesKeepOnlyOneDimensionalConnectors)
{
    Gear gear;
    const auto rotational = std::make_shared<Physics1D::Charges::RotationalConnector>();
    const auto linear = std::make_shared<Physics1D::Charges::LinearConnector>();
    // The refused connector stands in the middle: if it were dropped instead of nulled, the linear
    // one would move from index 2 to index 1 and the comparison would fail.
    gear.setDynamic("charges", Any(std::vector<Any>{
                                   Any(rotational),
                                   Any(create("Physics3D::Charges::MateConnector")), Any(linear)}));
    EXPECT_EQ(gear.getDynamic("charges"),
              Any(std::vector<Any>{Any(rotational), Any::Undefined, Any(linear)}));
    EXPECT_EQ(gear.charges(), (std::vector<std::shared_ptr<Physics1D::Charges::MateConnector>>{
                                  rotational, nullptr, linear}));
}

// A weak reference is resolved when it is written. The field then reads back as an Object, and an
// expired reference counts as no object.
TEST_F(DriveTrainFields, ReferencesAreFollowedWhileTheirObjectLives)
{
    Differential differential;
    const auto shaft = std::make_shared<Shaft>();
    differential.setDynamic("left_axle_shaft", Any(std::weak_ptr<Core::Object>(shaft)));
    EXPECT_EQ(differential.left_axle_shaft(), shaft);
    EXPECT_EQ(differential.getDynamic("left_axle_shaft").getKind(), Any::Kind::Object);
    // Declared outside the block so that the reference outlives its target: the block holds the
    // only owning pointer, and the shaft is destroyed at its closing brace.
    Any gone;
    {
        const auto dropped = std::make_shared<Shaft>();
        gone = Any(std::weak_ptr<Core::Object>(dropped));
    }
    // Confirms that the value is still a Reference after its target died; otherwise the checks
    // below would not exercise an expired reference, so the test stops here.
    ASSERT_EQ(gone.getKind(), Any::Kind::Reference);
    // The field still holds the living shaft from above, so reading null proves that an expired
    // reference overwrites the old value rather than being ignored.
    differential.setDynamic("left_axle_shaft", std::move(gone));
    EXPECT_EQ(differential.left_axle_shaft(), nullptr);
    EXPECT_TRUE(differential.getDynamic("left_axle_shaft").isUndefined());
}

struct DynamicCase {
    std::string classKey;
    // A name the class does not declare, so writing it must create a new member.
    std::string name;
    // A declared field of the same class whose value must not change when the undeclared name is
    // written.
    std::string declaredNeighbour;
};

// Names match byte for byte: near misses pass down the chain and end as dynamic members, listed
// after the declared fields.
TEST_F(DriveTrainFields, UnknownNamesBecomeDynamicMembersListedLast)
{
    // The near misses differ in letter case (idle_rpm) or in the trailing number (factor_pair6,
    // mult_pair8). The name ratio is a field of Gear but not of GearBox, so it must not be
    // recognised there.
    const std::vector<DynamicCase> cases = {
        {"DriveTrain::CombustionEngine", "idle_rpm", "idle_RPM"},
        {"DriveTrain::EmpiricalTorqueConverter", "factor_pair6", "factor_pair5"},
        {"DriveTrain::EmpiricalTorqueConverter", "mult_pair8", "mult_pair7"},
        {"DriveTrain::GearBox", "ratio", "initial_gear"},
        {"DriveTrain::TorqueMotor", "___the__last__motor__torque___", "max_effort"},
    };
    for (const auto& [classKey, name, neighbour] : cases) {
        SCOPED_TRACE(classKey + " " + name);
        const auto object = create(classKey);
        // Taken before the write, so the expected list is built from the class's own names and
        // needs no change here when a field is added.
        const auto declared = Testing::entryNames(*object);
        const auto neighbourBefore = object->getDynamic(neighbour);
        object->setDynamic(name, Any(std::int64_t{7}));
        EXPECT_EQ(object->getDynamic(name), Any(std::int64_t{7}));
        EXPECT_EQ(object->getDynamic(neighbour), neighbourBefore);
        // The new name must appear once and at the very end, with the declared names before it in
        // unchanged order.
        auto expected = declared;
        expected.push_back(name);
        EXPECT_EQ(Testing::entryNames(*object), expected);
    }
}

// The values go in through the dynamic setter by name and come out through the typed getters, so a
// name wired to another field shows up as a wrong number.
TEST_F(DriveTrainFields, TypedGettersReturnTheStoredValues)
{
    AutomaticClutch clutch;
    clutch.setDynamic("engagement_duration", Any(std::int64_t{2}));
    clutch.setDynamic("disengagement_duration", Any(0.5));
    clutch.setDynamic("initially_engaged", Any(true));
    clutch.setDynamic("initial_engagement_fraction", Any(0.25));
    clutch.setDynamic("torque_capacity", Any(900.0));
    clutch.setDynamic("min_relative_slip_ratio", Any(0.01));
    // Exact comparison of doubles is sound here because the values are only stored and returned:
    // even 0.01, which has no exact binary form, comes back with the same bits.
    EXPECT_EQ(clutch.engagement_duration(), 2.0);
    EXPECT_EQ(clutch.disengagement_duration(), 0.5);
    EXPECT_TRUE(clutch.initially_engaged());
    EXPECT_EQ(clutch.initial_engagement_fraction(), 0.25);
    EXPECT_EQ(clutch.torque_capacity(), 900.0);
    EXPECT_EQ(clutch.min_relative_slip_ratio(), 0.01);

    TorqueLimitedSlipDifferential differential;
    // An integer written to a Real field is widened to 500.0, and the dynamic getter returns that
    // Real, not the original Int.
    differential.setDynamic("breakaway_torque", Any(std::int64_t{500}));
    differential.setDynamic("gear_ratio", Any(3.5));
    EXPECT_EQ(differential.breakaway_torque(), 500.0);
    EXPECT_EQ(differential.getDynamic("breakaway_torque"), Any(500.0));
    EXPECT_EQ(differential.gear_ratio(), 3.5);

    TorqueMotor motor;
    motor.setDynamic("min_effort", Any(-10.0));
    EXPECT_EQ(motor.getDynamic("min_effort"), Any(-10.0));
    EXPECT_EQ(motor.min_effort(), -10.0);

    Signals::TorqueConverterPumpTorqueOutput pump;
    const auto converter = std::make_shared<EmpiricalTorqueConverter>();
    pump.setDynamic("torque_converter", Any(converter));
    // Compares pointers, so the getter must return the very object that was set and not an equal
    // copy.
    EXPECT_EQ(pump.torque_converter(), converter);
}

} // namespace
} // namespace velmora::DriveTrain
