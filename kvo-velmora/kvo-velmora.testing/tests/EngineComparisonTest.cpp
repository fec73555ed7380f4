// The round trip's comparer: each kind of difference is caught with the object and member it
// concerns, and each value the round trip leaves out is let pass.

#include "kvovelmora/testing/EngineComparison.h"

#include "kvo/BoxFrictionModel.h"
#include "kvo/Hinge.h"
#include "kvo/IterativeProjectedConeFriction.h"
#include "kvo/ScaleBoxFrictionModel.h"
#include "kvoCollide/Box.h"
#include "kvoCollide/Sphere.h"
#include "kvoSDK/MaterialManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kvovelmora::testing {
namespace {

// A small scene that the tests build twice and compare. The accessors are const but hand out
// mutable objects, which is how a case changes a scene. They dereference what they look up without
// a check, so they work only for names makeScene gave and that have not been changed since.
struct Scene {
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation(false);
    kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly(kvo::Name("Scene"));

    kvo::RigidBody& body(const char* name) const
    {
        return *assembly->getRigidBody(kvo::Name(name));
    }
    kvo::Hinge& hinge() const
    {
        // The cast holds because makeScene adds its only constraint, shoulder, as a hinge.
        return static_cast<kvo::Hinge&>(*assembly->getConstraint(kvo::Name("shoulder")));
    }
    kvo::ContactMaterial& contactMaterial() const
    {
        // makeScene creates a single contact material, steel on steel, so the first is the one
        // meant.
        return *simulation->getMaterialManager()->getContactMaterialVector().front();
    }
    kvoCollide::Geometry& geometry(const char* bodyName) const
    {
        return *body(bodyName).getGeometries().front();
    }
};

// Two boxed bodies of one material, a hinge with a motor, an observer frame on the arm, a
// contact material and one disabled pair of named groups.
Scene makeScene(const std::string& groupPrefix = "")
{
    Scene scene;
    scene.simulation->add(scene.assembly.get());
    kvo::MaterialRef steel = new kvo::Material(kvo::Name("steel"));
    steel->getBulkMaterial()->setDensity(7800);
    scene.simulation->getMaterialManager()->add(steel.get());
    // The order matters to the expected messages: base's geometry is number 0 and arm's number 1.
    for (const char* name : {"base", "arm"}) {
        kvo::RigidBodyRef body = new kvo::RigidBody(kvo::Name(name));
        kvoCollide::GeometryRef geometry =
            new kvoCollide::Geometry(new kvoCollide::Box(kvo::Vec3(0.5, 0.25, 0.125)));
        geometry->setName(kvo::Name(std::string(name) + "_g_0"));
        // Both geometries share this material, so a change made through one is seen through the
        // other.
        geometry->setMaterial(steel.get());
        geometry->addGroup(kvo::Name(groupPrefix + name));
        body->add(geometry.get());
        body->getMassProperties()->setMass(2.5);
        scene.assembly->add(body.get());
    }
    scene.body("arm").setVelocity(kvo::Vec3(1, 2, 3));
    kvo::AffineMatrix4x4 placed;
    // Half the angle again: a turn of 0.8 about z, so that the arm's rotation is not the identity
    // and its loss would show.
    placed.setRotate(kvo::Quat(0, 0, std::sin(0.4), std::cos(0.4)));
    placed.setTranslate(kvo::Vec3(0, 0, 1));
    scene.body("arm").setLocalTransform(placed);

    kvo::HingeRef hinge =
        new kvo::Hinge(&scene.body("arm"), new kvo::Frame(), &scene.body("base"), new kvo::Frame());
    hinge->setName(kvo::Name("shoulder"));
    // The motor is enabled and the range is not, which gives the cases below a controller whose
    // values count and one whose values do not.
    hinge->getMotor1D()->setEnable(true);
    hinge->getMotor1D()->setSpeed(0.5);
    hinge->getRange1D()->setRange(kvo::RangeReal(-1, 1));
    scene.assembly->add(hinge.get());

    kvo::ObserverFrameRef frame = new kvo::ObserverFrame(&scene.body("arm"));
    frame->setName(kvo::Name("tool"));
    scene.assembly->add(frame.get());
    // Attached to no body, unlike tool; the static observer frame case relies on it.
    kvo::ObserverFrameRef fixed = new kvo::ObserverFrame();
    fixed->setName(kvo::Name("Physics3D.Charges.World"));
    scene.assembly->add(fixed.get());

    auto* contact = scene.simulation->getMaterialManager()->getOrCreateContactMaterial(steel.get(),
                                                                                       steel.get());
    contact->setFrictionCoefficient(0.4);
    contact->setFrictionModel(new kvo::BoxFrictionModel());
    // Must name the same prefixed groups as the geometries above, or the two bodies would be free
    // to collide.
    scene.simulation->getSpace()->setEnablePair(kvo::Name(groupPrefix + "base"),
                                                kvo::Name(groupPrefix + "arm"), false);
    return scene;
}

// One change to a fresh scene and the start of the message it must lead to, in which the
// original's value stands before the changed one.
struct ComparerCase {
    const char* what;
    std::function<void(Scene& reloaded)> change;
    // Empty: the scenes must agree.
    std::string difference;
};

TEST(EngineComparisonTest, CatchesEachDifferenceAndLetsExclusionsPass)
{
    // Several cases come in pairs that mark a limit. A mass off by a factor of 1 + 1e-12 passes
    // while 2.6 for 2.5 does not. New limits on the disabled range pass, while enabling that range
    // is reported. The density is changed through the arm but reported for base, whose geometry
    // shares the material and comes first.
    const ComparerCase cases[] = {
        {"nothing changed", [](Scene&) {}, ""},
        {"velocity", [](Scene& s) { s.body("arm").setVelocity(kvo::Vec3(1, 2, 4)); },
         "arm: velocity[2] 3 != 4"},
        {"mass", [](Scene& s) { s.body("base").getMassProperties()->setMass(2.6); },
         "base: mass 2.5 != 2.6"},
        {"mass within tolerance",
         [](Scene& s) { s.body("base").getMassProperties()->setMass(2.5 * (1 + 1e-12)); }, ""},
        {"motion control", [](Scene& s) { s.body("base").setMotionControl(2); },
         "base: motion control 3 != 2"},
        {"negated quaternion",
         [](Scene& s) {
             // All four components have the opposite sign to those in makeScene, which is the same
             // rotation, so the scenes must agree.
             kvo::AffineMatrix4x4 placed;
             placed.setRotate(kvo::Quat(0, 0, -std::sin(0.4), -std::cos(0.4)));
             placed.setTranslate(kvo::Vec3(0, 0, 1));
             s.body("arm").setLocalTransform(placed);
         },
         ""},
        {"rotation", [](Scene& s) { s.body("arm").setLocalTransform(kvo::AffineMatrix4x4()); },
         "arm: transform(0, 0)"},
        {"half extents",
         [](Scene& s) {
             // Only the third half extent differs from makeScene's box, hence the index 2 in the
             // message.
             auto& box = static_cast<kvoCollide::Box&>(*s.geometry("arm").getShape());
             box.setHalfExtents(kvo::Vec3(0.5, 0.25, 0.5));
         },
         "arm geometry 0 shape 0: half extents[2] 0.125 != 0.5"},
        {"shape kind",
         [](Scene& s) {
             // The shape is swapped within the same geometry, so the count stays at one and only
             // the kind differs.
             auto& geometry = s.geometry("arm");
             geometry.remove(geometry.getShape());
             geometry.add(new kvoCollide::Sphere(1));
         },
         "arm geometry 0 shape 0: kind Box != Sphere"},
        {"geometry name and uuids",
         [](Scene& s) {
             // The body's own name is left alone, since bodies are reported by it; only the
             // geometry's name and the two identifiers may differ unnoticed.
             s.geometry("arm").setName(kvo::Name("renamed"));
             s.geometry("arm").setUuid(kvo::Uuid());
             s.body("arm").setUuid(kvo::Uuid());
         },
         ""},
        {"mass-generation mask",
         [](Scene& s) { s.body("arm").getMassProperties()->setAutoGenerateMask(0); }, ""},
        {"density",
         [](Scene& s) { s.geometry("arm").getMaterial()->getBulkMaterial()->setDensity(1000); },
         "base geometry 0 material steel: density 7800 != 1000"},
        {"motor speed", [](Scene& s) { s.hinge().getMotor1D()->setSpeed(0.25); },
         "shoulder motor: speed 0.5 != 0.25"},
        {"joint enable flag", [](Scene& s) { s.hinge().setEnable(false); }, ""},
        {"disabled controller's values",
         [](Scene& s) { s.hinge().getRange1D()->setRange(kvo::RangeReal(-2, 2)); }, ""},
        {"controller enabled", [](Scene& s) { s.hinge().getRange1D()->setEnable(true); },
         "shoulder range: enabled false != true"},
        {"joint missing", [](Scene& s) { s.hinge().setName(kvo::Name("elbow")); },
         "shoulder: joint present != missing"},
        {"friction coefficient", [](Scene& s) { s.contactMaterial().setFrictionCoefficient(0.3); },
         "contact material steel steel: friction coefficient 0 0.4 != 0.3"},
        {"friction model",
         [](Scene& s) { s.contactMaterial().setFrictionModel(new kvo::ScaleBoxFrictionModel()); },
         "contact material steel steel: friction model box != scale box"},
        {"observer frame",
         [](Scene& s) {
             // The translation is the matrix's last row, so a move along y appears as entry (3,
             // 1).
             kvo::AffineMatrix4x4 moved;
             moved.setTranslate(kvo::Vec3(0, 1, 0));
             s.assembly->getObserverFrame(kvo::Name("tool"))->getFrame()->setLocalMatrix(moved);
         },
         "tool: transform(3, 1) 0 != 1"},
        {"static observer frame",
         [](Scene& s) {
             // After this no frame has the old name, yet the scenes must still agree: a frame
             // without a body is left out of the comparison.
             s.assembly->getObserverFrame(kvo::Name("Physics3D.Charges.World"))
                 ->setName(kvo::Name("elsewhere"));
         },
         ""},
        {"pair enabled",
         [](Scene& s) {
             // Undoes the one disabled pair; the plain names fit because this scene was made
             // without a prefix. The message names geometries, not groups.
             s.simulation->getSpace()->setEnablePair(kvo::Name("base"), kvo::Name("arm"), true);
         },
         "geometries 0 and 1: may collide false != true"},
    };
    // Shared by all the cases, since changes go only to the reloaded scene.
    const Scene original = makeScene();
    for (const auto& testCase : cases) {
        // Built anew for each case, so that one change cannot hide or add to another.
        Scene reloaded = makeScene();
        testCase.change(reloaded);
        const std::string difference = compareEngineScenes(
            {*original.simulation, *original.assembly}, {*reloaded.simulation, *reloaded.assembly});
        if (testCase.difference.empty()) {
            EXPECT_EQ(difference, "") << testCase.what;
        } else {
            // rfind from position 0 can match only at the start, so this is a prefix test. It lets
            // the rotation case stop at the entry's name and leave out its computed digits.
            EXPECT_EQ(difference.rfind(testCase.difference, 0), 0u)
                << testCase.what << ": " << difference;
        }
    }
}

// The cone projection compares whatever the solve type: model text carries it for a plain dry
// friction as well as for a cone.
TEST(EngineComparisonTest, ConeProjectionComparesForEverySolveType)
{
    for (const auto solveType :
         {kvo::FrictionModel::DIRECT, kvo::FrictionModel::ITERATIVE, kvo::FrictionModel::SPLIT,
          kvo::FrictionModel::DIRECT_AND_ITERATIVE}) {
        // Builds a whole scene for each call, so the two compared differ only in the flag and
        // share no friction model.
        const auto withCone = [&](bool exact) {
            Scene scene = makeScene();
            auto* cone = new kvo::IterativeProjectedConeFriction(solveType);
            cone->setEnableDirectExactConeProjection(exact);
            // Takes the place of the box friction model that makeScene set.
            scene.contactMaterial().setFrictionModel(cone);
            return scene;
        };
        const Scene original = withCone(false);
        const Scene reloaded = withCone(true);
        // The whole message is compared here, not just its start.
        EXPECT_EQ(compareEngineScenes({*original.simulation, *original.assembly},
                                      {*reloaded.simulation, *reloaded.assembly}),
                  "contact material steel steel: exact cone projection false != true")
            << solveType;
    }
}

TEST(EngineComparisonTest, GroupsCompareUpToTheirNames)
{
    const Scene original = makeScene();
    // Groups base and arm become collision_group_name_base and collision_group_name_arm, and the
    // disabled pair follows them. The same two geometries still may not collide, which is what has
    // to agree.
    const Scene renamed = makeScene("collision_group_name_");
    EXPECT_EQ(compareEngineScenes({*original.simulation, *original.assembly},
                                  {*renamed.simulation, *renamed.assembly}),
              "");
}

} // namespace
} // namespace kvovelmora::testing
