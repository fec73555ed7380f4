// Fields that take only objects of a narrower type than the one their base declares, and the
// typed accessors that read them back narrowed: a table of holder, field and assigned object,
// then the list fields, the number conversions and the accessors that share one member.

#include "Physics3DTestSupport.h"

#include <gtest/gtest.h>

namespace velmora::Physics3D {
namespace {

using Core::Any;
using Testing::BundleContext;
using Testing::entryNames;

// Assigns objects to fields by name and checks whether each one is stored or leaves the field
// undefined. The wide coverage is data: narrowingRows starts from a fixed list, addJointRows and
// addAxisRows append combinations spliced from class-name pieces, and one loop runs the rows
// against newly created objects. The fixture tests below then go through the same setDynamic and
// getDynamic path for what a row cannot express: typed accessors called through base references,
// lists, number and flag conversion, and names that no class declares.
struct NarrowingRow {
    std::string holder;
    std::string field;
    std::string value;
    bool kept;
};

// Both prefixes end in "::", so a row appends either a class name or a nested scope and a class
// name directly.
const std::string interactionsPrefix = "Physics3D::Interactions::";
const std::string physicsModels = "Physics::Interactions::";

// These names are spliced into class names below, so a new kind needs a class for each pattern,
// such as Default<kind>Dissipation and <kind>ThresholdFracture. Five kinds give 25 holder and
// value pairs of seven rows each.
const std::vector<std::string> jointKinds = {"Ball", "Cylindrical", "Hinge", "Lock", "Prismatic"};

// Each joint keeps the dissipation, flexibility and toughness models of its own kind, their
// concrete models included, and refuses the mate bases and the models of the other kinds; every
// joint keeps every clearance model.
void addJointRows(std::vector<NarrowingRow>& rows)
{
    // The outer loop picks the joint that holds the field and the inner loop the kind the assigned
    // model belongs to, so each joint meets its own models once and those of the four other kinds
    // as refusals.
    for (const auto& kind : jointKinds) {
        const auto joint = interactionsPrefix + kind;
        for (const auto& other : jointKinds) {
            // For a Hinge holder, DefaultHingeDissipation is expected to stay, while
            // DefaultBallDissipation is expected to leave the field undefined.
            const bool same = other == kind;
            rows.push_back({joint, "dissipation",
                            interactionsPrefix + "Dissipation::Default" + other + "Dissipation",
                            same});
            rows.push_back({joint, "dissipation",
                            interactionsPrefix + "Dissipation::" + other + "MechanicalDamping",
                            same});
            rows.push_back({joint, "flexibility",
                            interactionsPrefix + "Flexibility::Default" + other + "Flexibility",
                            same});
            rows.push_back(
                {joint, "flexibility",
                 interactionsPrefix + "Flexibility::LinearElastic" + other + "Flexibility", same});
            rows.push_back({joint, "toughness",
                            interactionsPrefix + "Toughness::Default" + other + "Toughness", same});
            rows.push_back({joint, "toughness",
                            interactionsPrefix + "Toughness::" + other + "ThresholdFracture",
                            same});
            // The expectation is a plain true instead of same: a Hinge keeps ConstantBallClearance
            // too, because the joints do not narrow this field to their own kind.
            rows.push_back({joint, "clearance",
                            interactionsPrefix + "Clearance::Constant" + other + "Clearance",
                            true});
        }
        // The mate base is wider than what a joint accepts, so it is refused although the joint's
        // own models are kept.
        rows.push_back({joint, "dissipation",
                        interactionsPrefix + "Dissipation::DefaultMateDissipation", false});
        rows.push_back({joint, "flexibility",
                        interactionsPrefix + "Flexibility::DefaultMateFlexibility", false});
        rows.push_back(
            {joint, "toughness", interactionsPrefix + "Toughness::DefaultMateToughness", false});
        // Clearance is the exception among the four mate bases and is kept.
        rows.push_back(
            {joint, "clearance", interactionsPrefix + "Clearance::DefaultMateClearance", true});
    }
    // The same bases are kept by a plain Mate, which shows that the refusals above come from the
    // joint's narrower field and not from the value. The flexibility row uses a Lock model to show
    // that a Mate also takes a model made for one joint kind.
    rows.push_back({interactionsPrefix + "Mate", "dissipation",
                    interactionsPrefix + "Dissipation::DefaultMateDissipation", true});
    rows.push_back({interactionsPrefix + "Mate", "flexibility",
                    interactionsPrefix + "Flexibility::LinearElasticLockFlexibility", true});
    rows.push_back({interactionsPrefix + "Mate", "toughness",
                    interactionsPrefix + "Toughness::DefaultMateToughness", true});
}

// The default models of a kind keep any one-dimensional model of their family; the concrete
// models keep only the one concrete model (its subclasses included).
void addAxisRows(std::vector<NarrowingRow>& rows)
{
    // One model family with the values to try on it. Each value goes to both the default and the
    // concrete model of a kind, and the two value lists differ only in what the concrete model is
    // expected to do.
    struct Family {
        std::string name;
        std::string defaultPrefix;
        // Class name pattern in which "{}" stands for the joint kind; it must occur once, as only
        // the first occurrence is replaced.
        std::string concrete;
        // Values that both the default and the concrete model keep, written relative to
        // physicsModels.
        std::vector<std::string> narrowKept;
        // Values that the default model keeps and the concrete model refuses.
        std::vector<std::string> familyOnly;
    };
    const std::vector<Family> families = {
        {"Dissipation",
         "Default",
         "{}MechanicalDamping",
         {"Dissipation::MechanicalDamping"},
         {"Dissipation::ConstraintRelaxationTimeDamping", "Dissipation::DryConeFriction"}},
        {"Flexibility",
         "Default",
         "LinearElastic{}Flexibility",
         {"Flexibility::LinearElastic", "SurfaceContact::PatchElasticity",
          "SurfaceContact::PointwiseElasticity"},
         {"Flexibility::Rigid"}},
        {"Toughness",
         "Default",
         "{}ThresholdFracture",
         {"Toughness::ThresholdFracture"},
         {"Toughness::ThresholdPlasticFracture", "Toughness::Unbreakable",
          "Toughness::ThresholdPlastic"}},
    };
    // Per kind this adds two rows for each listed value and one for the rigid body: seven for
    // Dissipation, nine for Flexibility and nine for Toughness.
    for (const auto& family : families) {
        for (const auto& kind : jointKinds) {
            const auto defaultModel =
                interactionsPrefix + family.name + "::Default" + kind + family.name;
            // A copy is taken because the replacement edits the string in place, and the family's
            // pattern is needed again for the next kind.
            auto concrete = family.concrete;
            // The 2 is the length of "{}". With Hinge, "LinearElastic{}Flexibility" becomes
            // "LinearElasticHingeFlexibility". A pattern without the braces would make find return
            // npos and replace throw std::out_of_range.
            concrete.replace(concrete.find("{}"), 2, kind);
            const auto concreteModel = interactionsPrefix + family.name + "::" + concrete;
            // The tested axis field depends on the kind: Cylindrical and Prismatic models are
            // tried on along_normal, and Ball, Hinge and Lock models on along_main.
            const std::string axis =
                kind == "Cylindrical" || kind == "Prismatic" ? "along_normal" : "along_main";
            for (const auto& value : family.narrowKept) {
                rows.push_back({defaultModel, axis, physicsModels + value, true});
                rows.push_back({concreteModel, axis, physicsModels + value, true});
            }
            for (const auto& value : family.familyOnly) {
                // These two rows are where default and concrete part: Flexibility::Rigid stays in
                // DefaultHingeFlexibility but leaves LinearElasticHingeFlexibility undefined.
                rows.push_back({defaultModel, axis, physicsModels + value, true});
                rows.push_back({concreteModel, axis, physicsModels + value, false});
            }
            // An object from outside the family is refused even by the default model, so its field
            // is still typed, only more widely.
            rows.push_back({defaultModel, axis, "Physics3D::Bodies::RigidBody", false});
        }
    }
    // Clearances are handled apart from the families because they are tested on the same field
    // names for the kinds, and distance and angle models are told apart: along_normal takes the
    // distance one and around_all_axes the angle one.
    for (const auto& kind : jointKinds) {
        const auto clearance = interactionsPrefix + "Clearance::Constant" + kind + "Clearance";
        rows.push_back({clearance, "along_normal",
                        physicsModels + "Clearance::ConstantDistanceClearance", true});
        rows.push_back({clearance, "along_normal",
                        physicsModels + "Clearance::ConstantAngleClearance", false});
        // Ball gets no around_all_axes rows. A refusal row must name a field the holder declares,
        // because an undeclared name turns into a dynamic field that hands the object back instead
        // of Undefined.
        if (kind != "Ball") {
            rows.push_back({clearance, "around_all_axes",
                            physicsModels + "Clearance::ConstantAngleClearance", true});
            rows.push_back({clearance, "around_all_axes",
                            physicsModels + "Clearance::ConstantDistanceClearance", false});
        }
    }
}

std::vector<NarrowingRow> narrowingRows()
{
    const std::string bodies = "Physics3D::Bodies::";
    const std::string charges = "Physics3D::Charges::";
    const std::string surface = interactionsPrefix + "SurfaceContact::";
    // Many of these rows come in groups that give one field a fitting and a misfitting object, or
    // give one object to a base and to a narrower holder. Physics::Bodies::Inertia, for example,
    // is kept by Body but refused by RigidBody, which wants the Physics3D one. Keep such groups
    // together when editing, since a single row shows only one side of the boundary.
    std::vector<NarrowingRow> rows = {
        {bodies + "Body", "kinematics", "Physics::Bodies::Kinematics", false},
        {bodies + "Body", "kinematics", bodies + "Kinematics", true},
        {bodies + "Body", "kinematics", bodies + "RigidBodyKinematics", true},
        {bodies + "Body", "inertia", "Physics::Bodies::Inertia", true},
        {bodies + "RigidBody", "kinematics", bodies + "Kinematics", false},
        {bodies + "RigidBody", "kinematics", "Physics::Bodies::Kinematics", false},
        {bodies + "RigidBody", "kinematics", bodies + "RigidBodyKinematics", true},
        {bodies + "RigidBody", "inertia", "Physics::Bodies::Inertia", false},
        {bodies + "RigidBody", "inertia", bodies + "Inertia", true},
        {bodies + "RigidBody", "position_output", "Physics3D::Signals::Position3DOutput", true},
        {bodies + "RigidBody", "position_output", "Physics3D::Signals::RPYOutput", false},
        {bodies + "RigidBodyKinematics", "local_transform", "Math::AffineTransform", true},
        {bodies + "RigidBodyKinematics", "local_transform", "Math::Vec3", false},
        {bodies + "Inertia", "tensor", "Math::Matrix3x3", true},
        {bodies + "Inertia", "tensor", "Math::Matrix4x4", false},
        {charges + "RedirectedMateConnector", "redirected_parent", charges + "MateConnector",
         false},
        {charges + "RedirectedMateConnector", "redirected_parent", bodies + "Body", true},
        {charges + "StructuralPlanarConnector", "redirected_parent", bodies + "RigidBody", true},
        {charges + "StructuralPlanarConnector", "redirected_parent", charges + "World", false},
        {charges + "Box", "size", "Math::Vec3", true},
        {charges + "Box", "material", "Physics::Charges::LinearElasticMaterial", true},
        {"Physics3D::System", "reference_body", bodies + "Body", true},
        {"Physics3D::StructuralPlane", "reference_body", bodies + "RigidBody", true},
        {"Physics3D::System", "reference_body", charges + "MateConnector", false},
        {"Physics3D::System", "local_transform", "Math::AffineTransform", true},
        {interactionsPrefix + "Hinge", "friction", physicsModels + "Dissipation::DryConeFriction",
         true},
        {interactionsPrefix + "Hinge", "friction", physicsModels + "Dissipation::MechanicalDamping",
         false},
        {interactionsPrefix + "Hinge", "angle_output", "Physics::Signals::AngleOutput", true},
        {interactionsPrefix + "Hinge", "angle_output", "Physics::Signals::AngularVelocity1DOutput",
         false},
        {interactionsPrefix + "Prismatic", "position_output", "Physics::Signals::Position1DOutput",
         true},
        {surface + "PatchElasticityDryFrictionModel", "normal_flexibility",
         physicsModels + "SurfaceContact::PatchElasticity", true},
        {surface + "PatchElasticityDryFrictionModel", "normal_flexibility",
         physicsModels + "SurfaceContact::PointwiseElasticity", false},
        {surface + "PatchElasticityDryFrictionModel", "normal_flexibility",
         physicsModels + "Flexibility::LinearElastic", false},
        {surface + "PointwiseElasticityDryFrictionModel", "normal_flexibility",
         physicsModels + "SurfaceContact::PointwiseElasticity", true},
        {surface + "PointwiseElasticityDryFrictionModel", "normal_flexibility",
         physicsModels + "SurfaceContact::PatchElasticity", false},
        {surface + "PatchElasticityDryFrictionModel", "friction",
         physicsModels + "Dissipation::DryConeFriction", true},
        {surface + "PointwiseElasticityDryFrictionModel", "friction",
         physicsModels + "Dissipation::ConstantViscousSurfaceFriction", false},
        {"Physics::Interactions::SurfaceContact::Model", "friction",
         physicsModels + "Dissipation::ConstantViscousSurfaceFriction", true},
        {interactionsPrefix + "LinearRange", "flexibility",
         physicsModels + "Flexibility::LinearElastic", true},
        {interactionsPrefix + "RotationalRange", "flexibility",
         physicsModels + "Flexibility::Rigid", true},
        {interactionsPrefix + "LinearSpring", "flexibility",
         physicsModels + "Flexibility::DefaultFlexibility", false},
        {interactionsPrefix + "TorsionSpring", "flexibility",
         physicsModels + "SurfaceContact::PatchElasticity", true},
        {interactionsPrefix + "LinearVelocityMotor", "zero_speed_spring_flexibility",
         physicsModels + "Flexibility::Rigid", false},
        {interactionsPrefix + "TorqueMotor", "torque_input", "Physics::Signals::Torque1DInput",
         true},
        {interactionsPrefix + "TorqueMotor", "torque_input", "Physics::Signals::Force1DInput",
         false},
    };
    // The order of the appended rows does not matter, as each row is tested on objects of its own.
    addJointRows(rows);
    addAxisRows(rows);
    return rows;
}

TEST(Physics3DNarrowing, AnObjectOfTheFieldsTypeIsKeptAndAnyOtherLeavesItEmpty)
{
    BundleContext bundles;
    for (const auto& row : narrowingRows()) {
        // A new holder per row keeps an object stored by an earlier row from being mistaken for
        // this row's result.
        const auto holder = bundles.create(row.holder);
        // The local pointer keeps the object alive until the comparisons are done, which matters
        // for a field that would refer to it only weakly.
        const auto value = bundles.create(row.value);
        // A misfit object must not raise here: the call is expected to return normally and leave
        // the field undefined, so an exception ends the test as a failure.
        holder->setDynamic(row.field, Any(value));
        EXPECT_EQ(holder->getDynamic(row.field), row.kept ? Any(value) : Any::Undefined)
            << row.holder << "." << row.field << " given " << row.value;
        // The entry listing is a second way to read the field and has to report the same value as
        // getDynamic, Undefined included.
        std::vector<std::pair<std::string, Any>> entries;
        holder->extractEntriesTo(entries);
        for (const auto& [name, entry] : entries) {
            if (name == row.field) {
                EXPECT_EQ(entry, row.kept ? Any(value) : Any::Undefined) << row.holder;
            }
        }
    }
}

// Gives the tests below typed access to created objects. GoogleTest builds a new fixture for each
// test, so they share no bundle context.
class Physics3DFields : public ::testing::Test {
protected:
    // Creates by registry key and casts at run time. The result is null if the created object is
    // not a T, and the tests dereference it directly, so the key must name T or a class derived
    // from it.
    template <typename T>
    std::shared_ptr<T> make(const std::string& key)
    {
        return std::dynamic_pointer_cast<T>(m_bundles.create(key));
    }

    BundleContext m_bundles;
};

TEST_F(Physics3DFields, TheTypedAccessorsReadTheSharedMemberNarrowed)
{
    const auto body = make<Bodies::RigidBody>("Physics3D::Bodies::RigidBody");
    const auto plain = make<Bodies::Kinematics>("Physics3D::Bodies::Kinematics");
    // The pointer is first cast up to Core::Object, so the Any is built from the general object
    // type and the field has to find out the real class itself.
    body->setDynamic("kinematics", Any(std::static_pointer_cast<Core::Object>(plain)));
    EXPECT_EQ(body->kinematics(), nullptr);
    // A plain Body would keep this Kinematics, as the table shows. Null through the Body reference
    // therefore proves that the assignment stored nothing, and not merely that the narrower
    // accessor hides a stored object.
    EXPECT_EQ(static_cast<const Bodies::Body&>(*body).kinematics(), nullptr);
    const auto rigid = make<Bodies::RigidBodyKinematics>("Physics3D::Bodies::RigidBodyKinematics");
    body->setDynamic("kinematics", Any(std::static_pointer_cast<Core::Object>(rigid)));
    EXPECT_EQ(body->kinematics(), rigid);
    // With a fitting object, the narrow and the base accessor return the same pointer.
    EXPECT_EQ(static_cast<const Bodies::Body&>(*body).kinematics(), rigid);

    const auto hinge = make<Interactions::Hinge>("Physics3D::Interactions::Hinge");
    const auto damping = make<Interactions::Dissipation::HingeMechanicalDamping>(
        "Physics3D::Interactions::Dissipation::HingeMechanicalDamping");
    hinge->setDynamic("dissipation", Any(std::static_pointer_cast<Core::Object>(damping)));
    EXPECT_EQ(hinge->dissipation(), damping);
    // The same agreement is checked one family further, between the joint's accessor and the one
    // of Mate.
    EXPECT_EQ(static_cast<const Interactions::Mate&>(*hinge).dissipation(), damping);

    const auto elastic = m_bundles.create("Physics::Interactions::Flexibility::LinearElastic");
    const auto flexibility = make<Interactions::Flexibility::LinearElasticHingeFlexibility>(
        "Physics3D::Interactions::Flexibility::LinearElasticHingeFlexibility");
    flexibility->setDynamic("around_cross", Any(elastic));
    // The accessor returns a more specific pointer than the one create gave, so it is cast up
    // before the two are compared.
    EXPECT_EQ(std::static_pointer_cast<Core::Object>(flexibility->around_cross()), elastic);
    // Reading through the default model, whose field is wider, must still find the object stored
    // by way of the concrete one.
    EXPECT_EQ(
        std::static_pointer_cast<Core::Object>(
            static_cast<const Interactions::Flexibility::DefaultHingeFlexibility&>(*flexibility)
                .around_cross()),
        elastic);

    const auto output = make<Signals::MateConnector::LinearVelocity3DOutput>(
        "Physics3D::Signals::MateConnector::LinearVelocity3DOutput");
    const auto connector = m_bundles.create("Physics3D::Charges::MateConnector");
    output->setDynamic("relative_to", Any(connector));
    // The trait is a separate base of the output, and its accessor must see what was assigned by
    // name on the whole object.
    const Signals::MateConnector::MateConnectorOutputTrait& trait = *output;
    EXPECT_EQ(std::static_pointer_cast<Core::Object>(trait.relative_to()), connector);
    EXPECT_EQ(output->getDynamic("relative_to"), Any(connector));
    output->setDynamic("source", Any(connector));
    // Both source accessors, the output's own and the one of LinearVelocity3DOutput, are brought
    // to Core::Object by a run-time cast so that they can be compared with the one connector.
    EXPECT_EQ(std::dynamic_pointer_cast<Core::Object>(output->source()), connector);
    EXPECT_EQ(std::dynamic_pointer_cast<Core::Object>(
                  static_cast<const Signals::LinearVelocity3DOutput&>(*output).source()),
              connector);
}

TEST_F(Physics3DFields, ListsKeepOneEntryPerElementAndEmptyTheMisfits)
{
    const auto mate = make<Interactions::Ball>("Physics3D::Interactions::Ball");
    const auto connector = m_bundles.create("Physics3D::Charges::MateConnector");
    const auto body = m_bundles.create("Physics3D::Bodies::RigidBody");
    // The connector fits the list and the rigid body does not, so the result must have two slots
    // with the second one empty.
    mate->setDynamic("charges", Any(std::vector<Any>{Any(connector), Any(body)}));
    const auto charges = mate->charges();
    // An assertion is used here because the lines after it index the list, which must not happen
    // when it is shorter.
    ASSERT_EQ(charges.size(), 2U);
    EXPECT_EQ(std::static_pointer_cast<Core::Object>(charges[0]), connector);
    EXPECT_EQ(charges[1], nullptr);
    // Read by name, the empty slot appears as Undefined, where the typed accessor gives a null
    // pointer.
    EXPECT_EQ(mate->getDynamic("charges"), Any(std::vector<Any>{Any(connector), Any::Undefined}));
    // A value that is no list raises, unlike a misfit element. The two earlier entries are gone
    // afterwards, so a failed list assignment does not restore the old content.
    EXPECT_THROW(mate->setDynamic("charges", Any(1.0)), std::runtime_error);
    EXPECT_TRUE(mate->charges().empty());

    const auto system = make<System>("Physics3D::System");
    const auto other = m_bundles.create("Physics3D::StructuralPlane");
    system->setDynamic("kinematically_controlled", Any(std::vector<Any>{Any(body), Any(other)}));
    // Assigning again replaces the list: the size stays two instead of growing to four, and the
    // empty slot moves from the second place to the first with the plane.
    system->setDynamic("kinematically_controlled", Any(std::vector<Any>{Any(other), Any(body)}));
    const auto controlled = system->kinematically_controlled();
    ASSERT_EQ(controlled.size(), 2U);
    EXPECT_EQ(controlled[0], nullptr);
    EXPECT_EQ(std::static_pointer_cast<Core::Object>(controlled[1]), body);

    const auto mesh = make<Charges::TriMesh>("Physics3D::Charges::TriMesh");
    const auto vertex = m_bundles.create("Math::Vec3");
    const auto quat = m_bundles.create("Math::Quat");
    // The same vertex is given twice to show that duplicates are kept, and the misfit sits between
    // them to show that later elements do not move up.
    mesh->setDynamic("vertices", Any(std::vector<Any>{Any(vertex), Any(quat), Any(vertex)}));
    EXPECT_EQ(mesh->getDynamic("vertices"),
              Any(std::vector<Any>{Any(vertex), Any::Undefined, Any(vertex)}));
    mesh->setDynamic("indices", Any(std::vector<Any>{Any(std::int64_t{0}), Any(std::int64_t{1}),
                                                     Any(std::int64_t{2})}));
    EXPECT_EQ(mesh->indices(), (std::vector<std::int64_t>{0, 1, 2}));
    // Elements convert in order: 0 is stored, then 1.5 raises because it is no integer. The list
    // is left with the part converted so far, {0}, and not with the earlier {0, 1, 2}.
    EXPECT_THROW(mesh->setDynamic("indices", Any(std::vector<Any>{Any(std::int64_t{0}), Any(1.5)})),
                 std::runtime_error);
    EXPECT_EQ(mesh->indices(), (std::vector<std::int64_t>{0}));
}

// A holder class and one scalar field of it; the expected behaviour is the same for the rows of
// one table, so it is not part of the row.
struct ScalarRow {
    std::string holder;
    std::string field;
};

TEST_F(Physics3DFields, RealsTakeIntsAndFlagsTakeOnlyBools)
{
    const std::vector<ScalarRow> reals = {
        {"Physics3D::Bodies::Inertia", "mass"},
        {"Physics3D::Charges::StructuralPlanarConnector", "x"},
        {"Physics3D::Interactions::Hinge", "initial_angle"},
        {"Physics3D::Interactions::Cylindrical", "initial_position"},
        {"Physics3D::Interactions::RotationalRange", "start"},
        {"Physics3D::Interactions::Toughness::LockThresholdFracture", "default_limit"},
        {"Physics3D::Interactions::Dissipation::HingeMechanicalDamping", "default_damping"},
        {"Physics3D::Interactions::Flexibility::LinearElasticBallFlexibility", "default_stiffness"},
    };
    for (const auto& row : reals) {
        const auto object = m_bundles.create(row.holder);
        // The integer 3 is converted on assignment, and the field reads back as the real 3.0.
        object->setDynamic(row.field, Any(std::int64_t{3}));
        EXPECT_EQ(object->getDynamic(row.field), Any(3.0)) << row.holder;
        // A string is not parsed as a number, even when it spells one. The failed call leaves 3.0
        // in place, in contrast to the lists above, which lose their content.
        EXPECT_THROW(object->setDynamic(row.field, Any(std::string("3"))), std::runtime_error);
        EXPECT_EQ(object->getDynamic(row.field), Any(3.0)) << row.holder;
    }
    const std::vector<ScalarRow> flags = {
        {"Physics3D::Bodies::RigidBody", "is_dynamic"},
        {"Physics3D::Interactions::Mate", "enable_snap"},
        {"Physics3D::Interactions::VelocityMotor", "zero_speed_as_spring"},
        {"Physics3D::Charges::Sphere", "include_in_mass_properties"},
    };
    for (const auto& row : flags) {
        const auto object = m_bundles.create(row.holder);
        // The flag is first given a known value, so that the check after the refused integer has
        // something to compare with.
        object->setDynamic(row.field, Any(true));
        EXPECT_THROW(object->setDynamic(row.field, Any(std::int64_t{1})), std::runtime_error)
            << row.holder;
        EXPECT_EQ(object->getDynamic(row.field), Any(true)) << row.holder;
    }
}

TEST_F(Physics3DFields, NamesNoClassDeclaresBecomeDynamicFieldsListedLast)
{
    const auto range = m_bundles.create("Physics3D::Interactions::RotationalRange");
    const auto output = m_bundles.create("Physics::Signals::Torque1DOutput");
    // RotationalRange declares no field of this name, so the assignment creates one on this
    // object.
    range->setDynamic("torque_output", Any(output));
    // The dynamic field gives the object back as a weak reference, so output has to stay alive in
    // this scope.
    EXPECT_EQ(range->getDynamic("torque_output"), Any(std::weak_ptr<Core::Object>(output)));
    const auto names = entryNames(*range);
    // The count covers the entries the range lists anyway plus the new one, so declaring another
    // listed field on the class or a base changes it.
    ASSERT_EQ(names.size(), 11U);
    EXPECT_EQ(names.back(), "torque_output");

    const auto hinge = m_bundles.create("Physics3D::Interactions::Hinge");
    // Names are case-sensitive. The capitalised one becomes a dynamic field of its own, keeps the
    // integer 1 without conversion to a real, and leaves the declared initial_angle at 0.0.
    hinge->setDynamic("Initial_angle", Any(std::int64_t{1}));
    EXPECT_EQ(hinge->getDynamic("Initial_angle"), Any(std::int64_t{1}));
    EXPECT_EQ(hinge->getDynamic("initial_angle"), Any(0.0));

    const auto mate = m_bundles.create("Physics3D::Interactions::Mate");
    const auto clearance =
        m_bundles.create("Physics3D::Interactions::Clearance::DefaultMateClearance");
    mate->setDynamic("clearance", Any(clearance));
    // A default-constructed Any is not a way to clear an object field: it raises and the clearance
    // stays, whereas an object of the wrong type empties the field without raising.
    EXPECT_THROW(mate->setDynamic("clearance", Any()), std::runtime_error);
    EXPECT_EQ(mate->getDynamic("clearance"), Any(clearance));
}

} // namespace
} // namespace velmora::Physics3D
