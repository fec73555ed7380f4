// Engine scenes built in code, exported, loaded with load_from_string and mapped into a fresh
// simulation come back the same, as the round trip's comparer sees them: materials, contact
// materials with every friction model, collision groups, joints and their controllers. Where a
// value does not come back, the row names the difference the exported form leaves.

#include "ExportSupport.h"

#include "kvovelmora/Export/KvoToVelmoraMapper.h"
#include "kvovelmora/KvoVelmoraApi.h"
#include "kvovelmora/KvoVelmoraErrorFormatter.h"
#include "kvovelmora/testing/EngineComparison.h"

#include "kvo/AutoInit.h"
#include "kvo/BallJoint.h"
#include "kvo/BoxFrictionModel.h"
#include "kvo/ConstantNormalForceOrientedBoxFrictionModel.h"
#include "kvo/CylindricalJoint.h"
#include "kvo/Hinge.h"
#include "kvo/IterativeProjectedConeFriction.h"
#include "kvo/LockJoint.h"
#include "kvo/OrientedBoxFrictionModel.h"
#include "kvo/OrientedIterativeProjectedConeFrictionModel.h"
#include "kvo/OrientedScaleBoxFrictionModel.h"
#include "kvo/Prismatic.h"
#include "kvo/ScaleBoxFrictionModel.h"
#include "kvo/SlackHingeJoint.h"
#include "kvoSDK/MaterialManager.h"
#include "kvoSDK/Simulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using test::box;
using test::geometry;
using test::rigidBody;

// Bodies a and b, each with a box, and a free box f, in the assembly Root.
class LoadBackScene {
public:
    // The members declared at the end of the class are already built when this body runs, so it
    // only wires them together. Box ga goes into body a and gb into b, while f goes straight into
    // the assembly without a body. The rows on free geometries depend on that difference.
    LoadBackScene()
    {
        a->add(inA.get());
        b->add(inB.get());
        // The shift of 2 along z and the turn of 0.5 rad about y keep b's frame from being the
        // identity, so the exported form has a real position and rotation to carry.
        b->getFrame()->setLocalTranslate(kvo::Vec3(0, 0, 2));
        b->getFrame()->setLocalRotate(kvo::Quat::fromAxisAngle(kvo::Vec3(0, 1, 0), 0.5));
        assembly->add(a.get());
        assembly->add(b.get());
        assembly->add(f.get());
    }

    // The material, added to the simulation.
    kvo::Material* material(const std::string& name, double density, double youngsModulus)
    {
        // Each call makes a new material, even for a name used before; the row with two materials
        // named steel depends on this. The local reference ends with the method, so the returned
        // raw pointer relies on the material manager to keep the material alive.
        kvo::MaterialRef made = new kvo::Material(kvo::Name(name));
        made->getBulkMaterial()->setDensity(density);
        made->getBulkMaterial()->setYoungsModulus(youngsModulus);
        simulation->getMaterialManager()->add(made.get());
        return made.get();
    }

    // Steel on a's box, rubber on b's, and their contact material with the friction model and
    // a friction coefficient of 0.4.
    kvo::ContactMaterial* steelOnRubber(kvo::FrictionModel* friction)
    {
        // Both materials must be on the boxes before the contact material is asked for, because
        // the lookup below reads the pair back from the geometries. Steel is the first of the pair
        // and rubber the second, the order in which the expected differences name them.
        inA->setMaterial(material("steel", 7800, 2e11));
        inB->setMaterial(material("rubber", 1100, 1e7));
        auto* contact = simulation->getMaterialManager()->getOrCreateContactMaterial(
            inA->getMaterial(), inB->getMaterial());
        // The friction model may be null, which one row uses to export a contact without any. The
        // shared values are set here, before the pointer is returned, so a row can override them
        // afterwards, such as the coefficient of the secondary direction.
        contact->setFrictionModel(friction);
        contact->setFrictionCoefficient(0.4);
        return contact;
    }

    // The joint between a and b (the world without b), its frames turned and placed.
    template <typename Joint>
    Joint* join(const std::string& name, kvo::RigidBody* second)
    {
        // The frame on a is moved and turned, the one on the second body stays the identity, so
        // the two attachment frames of a joint differ and a swap of them would change the joint. A
        // null second body attaches a to the world.
        auto* frame = new kvo::Frame();
        frame->setLocalTranslate(kvo::Vec3(0.5, 0, 1));
        frame->setLocalRotate(kvo::Quat::fromAxisAngle(kvo::Vec3(1, 0, 0), 0.25));
        auto* joint = new Joint(a.get(), frame, second, new kvo::Frame());
        joint->setName(kvo::Name(name));
        // Every row gets values of its own: row 0 has compliance 1e-6 and damping 0.01, row 1 has
        // 2e-6 and 0.02. A value written for the wrong row therefore differs from the original.
        // The count is asked of the joint, since it varies with the joint kind.
        for (std::size_t row = 0; row < joint->getNumRows(); ++row) {
            joint->setCompliance(1e-6 * static_cast<double>(row + 1), row);
            joint->setDamping(0.01 * static_cast<double>(row + 1), row);
        }
        // The exporter is given the assembly, so the joint has to be in it to be part of the
        // exported scene. Rows go on changing the joint through the returned pointer, which is
        // fine as long as they do so before loadBack.
        assembly->add(joint);
        return joint;
    }

    // Every value of the controller set but the motor's damping; the motor locked at zero speed
    // or not.
    static void drive(kvo::TargetSpeedController* motor, kvo::LockController* lock,
                      kvo::RangeController* range, bool lockedAtZeroSpeed = false)
    {
        // The three controllers get different compliances and force ranges, so values mixed up
        // between them would not compare equal. The motor's damping is left out because it is not
        // written for a motor that is not locked at zero speed; setting it here would give every
        // such row a difference.
        motor->setEnable(true);
        motor->setSpeed(1.5);
        motor->setCompliance(1e-4);
        // The bounds differ in size as well as sign, so a range that comes back mirrored, as -20
        // to 10, would not equal this one.
        motor->setForceRange(-10, 20);
        motor->setLockedAtZeroSpeed(lockedAtZeroSpeed);
        lock->setEnable(true);
        lock->setPosition(0.3);
        lock->setCompliance(1e-3);
        lock->setDamping(0.1);
        lock->setForceRange(-5, 5);
        range->setEnable(true);
        range->setRange(-1, 2);
        range->setCompliance(1e-5);
        range->setDamping(0.2);
        range->setForceRange(-50, 40);
    }

    // The first difference after the export, the load and the mapping; the text loads without
    // an error.
    std::string loadBack(KvoToVelmoraMaterialNamingRule rule)
    {
        // The naming rule is the one setting that a row chooses; the other exporter settings are
        // the same for every row.
        KvoToVelmoraMapper exporter(simulation.get(), KvoToVelmoraTrimeshMode::INLINE, 17, false,
                                    false, rule);
        const auto text = exporter.assemblyToVelmora(assembly);
        // The text is mapped into a simulation of its own, so whatever the comparer finds there
        // came through the text and not from the scene built in code.
        kvoSDK::SimulationRef loaded = new kvoSDK::Simulation();
        const auto result = load_from_string(loaded.get(), text, bundles.path().string());
        KvoVelmoraErrorFormatter formatter;
        // ADD_FAILURE does not leave the method: each error is reported together with the whole
        // exported text, and the test fails even if the comparison below finds nothing.
        for (const auto& error : result.errors()) {
            ADD_FAILURE() << formatter.format(*error) << "\n" << text;
        }
        // The original scene is given first and the loaded one second, so a difference reads as
        // original != loaded. In "friction coefficient 1 0.2 != 0.4", 0.2 was set in code and 0.4
        // came back.
        return testing::compareEngineScenes({*simulation, *assembly},
                                            {*loaded, *result.assembly()});
    }

    // Members are built in the order of their declaration and destroyed in reverse, so init has to
    // stay first: it then exists before the first engine object below and outlives the last one.
    kvo::AutoInit init;
    test::TempFolder bundles{"kvo-load-back-"};
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly(kvo::Name("Root"));
    kvo::RigidBodyRef a = rigidBody("a");
    kvo::RigidBodyRef b = rigidBody("b");
    // The two boxes have different sizes, so a's geometry cannot pass for b's when the scenes are
    // compared.
    kvoCollide::GeometryRef inA = geometry("ga", box(1, 1, 1));
    kvoCollide::GeometryRef inB = geometry("gb", box(1, 2, 1));
    kvoCollide::GeometryRef f = geometry("f", box(3, 3, 0.5));
};

// An aggregate filled by position: a row that should come back unchanged needs a title and a build
// function only, while a row that picks a naming rule has to give the difference before it, even
// when it is empty.
struct LoadBackCase {
    const char* title;
    std::function<void(LoadBackScene&)> build;
    // The comparer's first difference; empty when everything comes back.
    std::string difference = "";
    KvoToVelmoraMaterialNamingRule rule = KvoToVelmoraMaterialNamingRule::KVO_NAME;
};

// Each row builds its scene of its own.
void runRows(const std::vector<LoadBackCase>& rows)
{
    // A new scene for each row means that no materials, groups or joints carry over. The trace
    // puts the row's title on every failure below it, including the load errors reported inside
    // loadBack, and EXPECT_EQ lets the remaining rows run after a mismatch.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        LoadBackScene scene;
        row.build(scene);
        EXPECT_EQ(scene.loadBack(row.rule), row.difference);
    }
}

// The free box f shares the material of a's box, so one material serves two geometries. The dot in
// "steel.hard" cannot stay in a model name, where it becomes steel_hard, so the engine name has to
// travel by another way.
const auto materialsOnGeometries = [](LoadBackScene& s) {
    s.inA->setMaterial(s.material("steel.hard", 7800, 2e11));
    s.inB->setMaterial(s.material("rubber", 1100, 1e7));
    s.f->setMaterial(s.inA->getMaterial());
};

TEST(ExportLoadBackMaterials, MaterialsComeBackUnderEveryNamingRule)
{
    // The same scene runs once under each naming rule and is expected back without a difference
    // each time, so the choice of rule must not change what a load restores.
    runRows({
        {"engine names", materialsOnGeometries},
        {"uuids", materialsOnGeometries, "", KvoToVelmoraMaterialNamingRule::KVO_UUID},
        {"model names", materialsOnGeometries, "", KvoToVelmoraMaterialNamingRule::VELMORA_NAME},
        {"two materials of one name",
         [](LoadBackScene& s) {
             // The two materials share a name but not their values: 7800 and 2e11 against 7000 and
             // 1e11. Merging them, or giving both boxes the same one, would change a density and a
             // stiffness.
             s.inA->setMaterial(s.material("steel", 7800, 2e11));
             s.inB->setMaterial(s.material("steel", 7000, 1e11));
         }},
    });
}

// A cone of the solve type, its cone approximated or not.
kvo::FrictionModel* cone(kvo::FrictionModel::SolveType solveType, bool exact)
{
    // The caller receives a bare new object and is expected to hand it on to a contact material at
    // once, as the rows do through steelOnRubber.
    auto* model = new kvo::IterativeProjectedConeFriction(solveType);
    model->setEnableDirectExactConeProjection(exact);
    return model;
}

TEST(ExportLoadBackContactMaterials, EveryFrictionModelAndContactValueComesBack)
{
    // A unit vector, as 0.6 squared plus 0.8 squared is 0.36 + 0.64 = 1, and away from the x axis
    // that the mapping gives when no direction is written. The rows capture it by reference, which
    // holds because runRows calls them before this test returns.
    const kvo::Vec3 direction(0, 0.6, 0.8);
    runRows({
        {"the contact values, with a box friction solved iteratively",
         [](LoadBackScene& s) {
             // Each value is set to a different number, so one written in place of another shows
             // up. The adhesion call takes a force, 3, and then a distance, 0.001, which the
             // exported form keeps in separate members.
             auto* c = s.steelOnRubber(new kvo::BoxFrictionModel(kvo::FrictionModel::ITERATIVE));
             c->setRestitution(0.25);
             c->setTangentialRestitution(0.5);
             c->setYoungsModulus(1e8);
             c->setDamping(0.05);
             c->setAdhesion(3, 0.001);
             c->setUseContactAreaApproach(true);
         }},
        {"an infinitely stiff contact without damping",
         [](LoadBackScene& s) {
             // The exported damping constant is the damping times the Young's modulus, and 0 times
             // infinity is NaN in floating point. This row checks that a stiffness without limit
             // and a damping of zero both survive that product.
             auto* c = s.steelOnRubber(new kvo::ScaleBoxFrictionModel());
             c->setYoungsModulus(std::numeric_limits<double>::infinity());
             c->setDamping(0);
         }},
        {"a scale box friction",
         [](LoadBackScene& s) {
             s.steelOnRubber(
                 new kvo::ScaleBoxFrictionModel(kvo::FrictionModel::DIRECT_AND_ITERATIVE));
         }},
        {"a cone solved directly, projected exactly",
         [](LoadBackScene& s) { s.steelOnRubber(cone(kvo::FrictionModel::DIRECT, true)); }},
        {"a cone solved directly, approximated",
         [](LoadBackScene& s) { s.steelOnRubber(cone(kvo::FrictionModel::DIRECT, false)); }},
        {"a cone solved iteratively",
         [](LoadBackScene& s) { s.steelOnRubber(cone(kvo::FrictionModel::ITERATIVE, true)); }},
        {"a split cone, approximated",
         [](LoadBackScene& s) { s.steelOnRubber(cone(kvo::FrictionModel::SPLIT, false)); }},
        {"a box oriented by a body",
         [&](LoadBackScene& s) {
             // With an oriented model the secondary coefficient has a place in the exported form,
             // so 0.2 across and 0.4 along the direction both come back; the later row without
             // orientation loses the 0.2.
             s.steelOnRubber(new kvo::OrientedBoxFrictionModel(s.b->getFrame(), direction))
                 ->setFrictionCoefficient(0.2, kvo::ContactMaterial::SECONDARY_DIRECTION);
         }},
        {"a scale box oriented by a geometry",
         [&](LoadBackScene& s) {
             s.steelOnRubber(new kvo::OrientedScaleBoxFrictionModel(s.inB->getFrame(), direction));
         }},
        {"a split cone oriented by a free geometry, approximated",
         [&](LoadBackScene& s) {
             // The reference frame belongs to f, which has no body, so the exported reference has
             // to lead to a geometry that sits directly in the assembly.
             auto* model = new kvo::OrientedIterativeProjectedConeFrictionModel(
                 s.f->getFrame(), direction, kvo::FrictionModel::SPLIT);
             model->setEnableDirectExactConeProjection(false);
             s.steelOnRubber(model);
         }},
        {"a constant normal force oriented by a body",
         [&](LoadBackScene& s) {
             s.steelOnRubber(new kvo::ConstantNormalForceOrientedBoxFrictionModel(
                 10, s.a->getFrame(), direction, false));
         }},
        {"a depth-scaled constant normal force without a frame",
         [](LoadBackScene& s) {
             // The direction of a model without a frame is not written: the mapping gives x.
             s.steelOnRubber(new kvo::ConstantNormalForceOrientedBoxFrictionModel(
                 10, nullptr, kvo::Vec3(1, 0, 0), true));
         }},
        {"no friction model", [](LoadBackScene& s) { s.steelOnRubber(nullptr); },
         // Written as a plain dry friction, which the mapping makes a cone.
         "contact material steel rubber: friction model none != iterative projected cone"},
        {"a secondary friction coefficient without orientation",
         [](LoadBackScene& s) {
             s.steelOnRubber(new kvo::BoxFrictionModel())
                 ->setFrictionCoefficient(0.2, kvo::ContactMaterial::SECONDARY_DIRECTION);
         },
         // Only an oriented friction model has a secondary coefficient.
         "contact material steel rubber: friction coefficient 1 0.2 != 0.4"},
        {"a tangential restitution per direction",
         [](LoadBackScene& s) {
             auto* c = s.steelOnRubber(new kvo::BoxFrictionModel());
             c->setTangentialRestitution(0.5, kvo::ContactMaterial::PRIMARY_DIRECTION);
             c->setTangentialRestitution(0.3, kvo::ContactMaterial::SECONDARY_DIRECTION);
         },
         // One tangential restitution is written, the primary direction's, and set for both.
         "contact material steel rubber: tangential restitution 1 0.3 != 0.5"},
    });
}

TEST(ExportLoadBackCollisionGroups, WhichGeometriesMayCollideComesBack)
{
    runRows({
        {"groups by id and by name",
         [](LoadBackScene& s) {
             // The disabled pairs cover two different ids, one id against itself, and two names.
             // Both boxes are in group 3, so the pair 3 and 3 keeps them apart just as the pair 1
             // and 2 does.
             s.inA->addGroup(1);
             s.inA->addGroup(kvo::Name("wheels.left"));
             s.inA->addGroup(3);
             s.inB->addGroup(2);
             s.inB->addGroup(3);
             s.inB->addGroup(kvo::Name("ground"));
             auto* space = s.simulation->getSpace();
             space->setEnablePair(1, 2, false);
             space->setEnablePair(3, 3, false);
             space->setEnablePair(kvo::Name("wheels.left"), kvo::Name("ground"), false);
         }},
        {"a group of a free geometry",
         [](LoadBackScene& s) {
             s.inA->addGroup(1);
             s.f->addGroup(2);
             s.simulation->getSpace()->setEnablePair(1, 2, false);
         },
         // Written in its group, but the mapping puts only geometries of bodies in groups.
         "geometries 0 and 2: may collide false != true"},
        {"a group that no pair names",
         [](LoadBackScene& s) {
             // Both boxes are in group 4 and no geometry is in 5, so disabling the pair 5 and 4
             // separates nothing here. The two boxes may still collide, and the row expects the
             // same after the load.
             s.inA->addGroup(4);
             s.inB->addGroup(4);
             s.simulation->getSpace()->setEnablePair(5, 4, false);
         }},
    });
}

TEST(ExportLoadBackJoints, EveryJointKindComesBackWithItsControllers)
{
    runRows({
        {"a hinge, solved iteratively",
         [](LoadBackScene& s) {
             auto* hinge = s.join<kvo::Hinge>("h", s.b.get());
             hinge->setSolveType(kvo::Constraint::ITERATIVE);
             LoadBackScene::drive(hinge->getMotor1D(), hinge->getLock1D(), hinge->getRange1D());
         }},
        {"a motor's damping",
         [](LoadBackScene& s) {
             // The motor is enabled but not locked at zero speed, so its 0.3 is not written. The
             // loaded motor has 0.0333..., one thirtieth, instead.
             auto* motor = s.join<kvo::Hinge>("h", s.b.get())->getMotor1D();
             motor->setEnable(true);
             motor->setDamping(0.3);
         },
         // Only a motor locked at zero speed has a damping to write.
         "h motor: damping 0.3 != 0.03333333333333333"},
        {"a hinge whose motor is locked at zero speed",
         [](LoadBackScene& s) {
             // The motor gets the same values as in the other rows plus the lock at zero speed,
             // which must come back as a flag of the motor and not be confused with the separate
             // lock controller.
             auto* hinge = s.join<kvo::Hinge>("h", s.b.get());
             LoadBackScene::drive(hinge->getMotor1D(), hinge->getLock1D(), hinge->getRange1D(),
                                  true);
         }},
        {"a prismatic joint",
         [](LoadBackScene& s) {
             auto* prismatic = s.join<kvo::Prismatic>("p", s.b.get());
             prismatic->setSolveType(kvo::Constraint::DIRECT_AND_ITERATIVE);
             LoadBackScene::drive(prismatic->getMotor1D(), prismatic->getLock1D(),
                                  prismatic->getRange1D());
         }},
        {"a cylindrical joint with both sets of controllers",
         [](LoadBackScene& s) {
             // A cylindrical joint has two free directions, each with its own motor, lock and
             // range, reached by the index 0 or 1. Both sets are filled, so losing either of them
             // is a difference.
             auto* cylinder = s.join<kvo::CylindricalJoint>("c", s.b.get());
             for (std::size_t dof = 0; dof < 2; ++dof) {
                 LoadBackScene::drive(cylinder->getMotor1D(dof), cylinder->getLock1D(dof),
                                      cylinder->getRange1D(dof));
             }
         }},
        {"a lock and a ball",
         [](LoadBackScene& s) {
             // Two joints connect the same two bodies, so only their names and kinds tell them
             // apart after the load.
             s.join<kvo::LockJoint>("l", s.b.get());
             s.join<kvo::BallJoint>("ball", s.b.get());
         }},
        {"a hinge to the world and a slack hinge",
         [](LoadBackScene& s) {
             s.join<kvo::Hinge>("world", nullptr);
             s.join<kvo::SlackHingeJoint>("slack", s.b.get());
         }},
        {"rigid rows",
         [](LoadBackScene& s) {
             // The join has already given row 0 a compliance of 1e-6 and a damping of 0.01; both
             // are set back to zero here, while the other rows keep theirs. Zero must come back as
             // zero and not as a value left unset.
             auto* hinge = s.join<kvo::Hinge>("h", s.b.get());
             hinge->setCompliance(0, 0);
             hinge->setDamping(0, 0);
         }},
    });
}

// Engine names that the text cannot hold as they are: "this", the root system model's own
// members and methods, and collision group names that become the same member name. Each is
// renamed, and the text loads without an error; a renamed body comes back under its new name
// (its name and the uuid), everything else as it was.
TEST(ExportLoadBackNames, NamesTheTextWouldReadOtherwiseAreRenamed)
{
    // The comparer looks for the body under its engine name, so a renamed body counts as missing
    // from the loaded scene, and that is the expected first difference. The inner lambda copies
    // the pointer, as the case outlives this call; the names must be literals or live as long.
    const auto renamedBody = [](const char* name) {
        return LoadBackCase{name, [name](LoadBackScene& s) { s.a->setName(kvo::Name(name)); },
                            std::string(name) + ": body present != missing"};
    };
    runRows({
        renamedBody("this"),
        renamedBody("local_transform"),
        renamedBody("kinematically_controlled"),
        renamedBody("reference_body"),
        renamedBody("reduce_to_world_system_transform"),
        {"a material named this",
         [](LoadBackScene& s) { s.inA->setMaterial(s.material("this", 7800, 2e11)); }},
        {"a body named like a collision group",
         [](LoadBackScene& s) {
             // The body has the very name that the member for group 1 would take. No difference is
             // expected, and a renamed body would be reported as missing, so it is the group's
             // member that has to give way.
             s.b->setName(kvo::Name("collision_group_id_1"));
             s.inA->addGroup(1);
             s.inB->addGroup(2);
             s.simulation->getSpace()->setEnablePair(1, 2, false);
         }},
        {"a body named like a disabled pair",
         [](LoadBackScene& s) {
             // As with the group above, but the clash is with the member that disables the pair 1
             // and 2; the body keeps its name and the boxes must still be kept apart.
             s.b->setName(kvo::Name("disable_collisions_id_pair_1_2"));
             s.inA->addGroup(1);
             s.inB->addGroup(2);
             s.simulation->getSpace()->setEnablePair(1, 2, false);
         }},
        {"group names that differ only in a dot",
         [](LoadBackScene& s) {
             // A dot becomes an underscore in a member name, so both groups would be called a_b.
             // If they ended up as one group, the disabled pair would no longer name two separate
             // groups.
             s.inA->addGroup(kvo::Name("a.b"));
             s.inB->addGroup(kvo::Name("a_b"));
             s.simulation->getSpace()->setEnablePair(kvo::Name("a.b"), kvo::Name("a_b"), false);
         }},
        {"pairs whose names join the same",
         [](LoadBackScene& s) {
             // Joined with an underscore, x and y_z give x_y_z, and so do x_y and z. The two
             // disabled pairs need different member names, or the text would declare one member
             // twice.
             s.inA->addGroup(kvo::Name("x"));
             s.inA->addGroup(kvo::Name("x_y"));
             s.inB->addGroup(kvo::Name("y_z"));
             s.inB->addGroup(kvo::Name("z"));
             auto* space = s.simulation->getSpace();
             space->setEnablePair(kvo::Name("x"), kvo::Name("y_z"), false);
             space->setEnablePair(kvo::Name("x_y"), kvo::Name("z"), false);
         }},
    });
}

} // namespace
} // namespace kvovelmora
