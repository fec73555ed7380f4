/*
 * Builds one densely filled scene in memory and gives tests helpers to write it to bytes, read
 * bytes back into a new scene, and edit the written text by search and replace. The constructor
 * makes bodies, geometries and materials before the contact materials, observer frame and joints
 * that point at them. Materials and disabled pairs go into the simulation, bodies, frames and
 * joints into the assembly. The helpers record failures as gtest expectations and carry on. Tests
 * search the written text for values set here, so changing one can break a replacement elsewhere.
 */
#pragma once

// A small scene that sets every value the scene format carries away from its default, with its
// document written in a form and a scene read back from a document.

#include "kvo/ConstantNormalForceOrientedBoxFrictionModel.h"
#include "kvo/Hinge.h"
#include "kvo/LockController.h"
#include "kvo/OrientedIterativeProjectedConeFrictionModel.h"
#include "kvo/RangeController.h"
#include "kvo/ScaleBoxFrictionModel.h"
#include "kvo/SlackCylindricalJoint.h"
#include "kvo/TargetSpeedController.h"
#include "kvoCollide/Box.h"
#include "kvoCollide/Capsule.h"
#include "kvoCollide/Convex.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/HeightField.h"
#include "kvoCollide/ShapeGroup.h"
#include "kvoCollide/Sphere.h"
#include "kvoCollide/Trimesh.h"
#include "kvoDriveTrain/VelocityConstraint.h"
#include "kvoIO/SceneFile.h"
#include "kvoModel/SuctionGripper.h"
#include "kvoPowerLine/PowerLine.h"
#include "kvoPowerLine/RotationalUnit.h"
#include "kvoVehicle/Track.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace kvo::test {

constexpr double inf = std::numeric_limits<double>::infinity();

// A small scene that sets every value the format carries away from its default.
struct Scene {
    // The assembly is not added to the simulation here: writer and reader take the two as separate
    // arguments, so both have to be kept together.
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly("root");

    Scene()
    {
        // Negative zero compares equal to zero, so a sign lost in a document would not show up in
        // a comparison of values; it shows only where the sign itself is written or tested.
        assembly->getFrame()->setLocalTranslate({1.0, -0.0, 2.0});
        auto* steel = new kvo::Material("steel");
        steel->getBulkMaterial()->setDensity(7800.5);
        steel->getBulkMaterial()->setYoungsModulus(2.1e11);
        auto* rubber = new kvo::Material("rubber");
        auto* spare = new kvo::Material("spare");
        // No geometry uses this material. It is in the scene through the manager, and through the
        // contact material with steel made further down.
        simulation->getMaterialManager()->add(spare);

        kvo::RigidBodyRef body = new kvo::RigidBody("arm");
        body->setLocalTransform(
            kvo::AffineMatrix4x4(kvo::Quat::fromAxisAngle({0.0, 0.0, 1.0}, 0.7), {0.1, 0.2, 0.3}));
        body->getCmFrame()->setLocalTranslate({0.01, 0.0, -0.02});
        body->setVelocity({1.0, 2.0, 3.0});
        body->setAngularVelocity({-1.0, 0.5, 0.25});
        body->setMotionControl(kvo::RigidBody::KINEMATICS);
        // A refusal test searches the text for a mass of exactly 12.5, so the two must change
        // together.
        body->getMassProperties()->setMass(12.5);
        // The nine numbers mirror each other across the diagonal, as a symmetric matrix must, and
        // the three off-diagonal values differ, so a mix-up between them would show.
        body->getMassProperties()->setInertiaTensor(
            kvo::SPDMatrix3x3(kvo::Matrix3x3(1.0, 0.1, 0.2, 0.1, 2.0, 0.3, 0.2, 0.3, 3.0)));
        body->getMassProperties()->setAutoGenerateMask(2);

        kvoCollide::ShapeGroupRef group = new kvoCollide::ShapeGroup();
        kvoCollide::BoxRef box = new kvoCollide::Box({0.5, 0.25, -0.0});
        box->setRenderData(new kvoCollide::RenderData({0.1, 0.2, 0.3, 0.5}));
        box->setLocalTransform(
            kvo::AffineMatrix4x4(kvo::Quat::fromAxisAngle({2.0, -1.0, 0.5}, 0.7), {0.0, 0.0, 1.0}));
        group->add(box.get());
        // JSON has no number for infinity or NaN, so this radius, the cylinder's NaN and the
        // convex's infinite vertex test values that a plain number in the text form cannot carry.
        group->add(new kvoCollide::Sphere(inf));
        group->add(new kvoCollide::Capsule(0.1, 0.4));
        group->add(new kvoCollide::Cylinder(0.2, std::nan("")));
        group->add(new kvoCollide::Convex({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -inf}}));
        // Two triangles over the same three vertices with opposite winding. Valid indices end at
        // 2, which is why a refusal test can use 3 as the first one out of range.
        group->add(
            new kvoCollide::Trimesh({{0, 0, 0}, {1, 0, 0}, {0, -0.0, 1}}, {0, 1, 2, 2, 1, 0}, 64));
        // A resolution of 2 by 3 gives 6 heights, the count a refusal test expects to find in the
        // error message.
        kvoCollide::HeightFieldRef field = new kvoCollide::HeightField(2, 3, 4.0, 6.0);
        field->setHeight(1, 2, 0.75);
        group->add(field.get());
        kvoCollide::GeometryRef hull = new kvoCollide::Geometry(group.get());
        hull->setName("hull");
        hull->setMaterial(steel);
        hull->setEnableCollisions(false);
        hull->setEnableMassProperties(false);
        hull->addGroup(7u);
        hull->addGroup(3u);
        hull->addGroup(kvo::Name("wheels"));
        body->add(hull.get());
        // A geometry with no shape, name or material given, beside the full one. It is added
        // second because tests take the body's first geometry to be the hull.
        body->add(new kvoCollide::Geometry());
        assembly->add(body.get());

        kvoCollide::GeometryRef ground = new kvoCollide::Geometry(new kvoCollide::Box({9, 9, 1}));
        ground->setName("ground");
        ground->setMaterial(rubber);
        ground->setLocalTransform(kvo::AffineMatrix4x4(kvo::Quat(), {0, 0, -1}));
        // This geometry hangs directly on the assembly with no body between, so the scene has both
        // kinds of geometry owner.
        assembly->add(ground.get());

        kvoSDK::AssemblyRef sub = new kvoSDK::Assembly("sub");
        sub->getFrame()->setLocalRotate(kvo::Quat::fromAxisAngle({1.0, 0.0, 0.0}, 0.3));
        kvoSDK::AssemblyRef subSub = new kvoSDK::Assembly("subSub");
        subSub->add(new kvo::RigidBody("deep"));
        sub->add(subSub.get());
        sub->add(new kvo::RigidBody("inner"));
        // Gives a chain of three assemblies, root, sub and subSub. The refusal tests reach subSub
        // as the first child of the first child, so the order of adding matters.
        assembly->add(sub.get());

        kvo::ObserverFrameRef tip =
            new kvo::ObserverFrame(body.get(), kvo::AffineMatrix4x4(kvo::Quat(), {0.0, 0.0, 0.5}));
        tip->setName("tip");
        assembly->add(tip.get());
        // An observer frame without a body, the counterpart of the one fixed to the arm.
        assembly->add(new kvo::ObserverFrame());

        auto* manager = simulation->getMaterialManager();
        auto* contact = manager->getOrCreateContactMaterial(steel, rubber);
        contact->setYoungsModulus(1e8);
        contact->setDamping(0.075);
        contact->setRestitution(0.4);
        contact->setUseContactAreaApproach(true);
        contact->setAdhesion(10.0, 0.001);
        contact->setFrictionCoefficient(0.6, kvo::ContactMaterial::PRIMARY_DIRECTION);
        contact->setFrictionCoefficient(0.3, kvo::ContactMaterial::SECONDARY_DIRECTION);
        contact->setTangentialRestitution(0.2, kvo::ContactMaterial::SECONDARY_DIRECTION);
        // The model refers to the frame of a geometry, while the cone model below refers to the
        // frame of a body, so a document has to be able to name either.
        contact->setFrictionModel(new kvo::ConstantNormalForceOrientedBoxFrictionModel(
            50.0, hull->getFrame(), {0.0, 1.0, 0.0}, true, kvo::FrictionModel::ITERATIVE));
        // One model object is given to two contact materials, rubber with rubber and spare with
        // steel, so the scene contains a model that is shared.
        auto* cone =
            new kvo::OrientedIterativeProjectedConeFrictionModel(body->getFrame(), {1.0, 0.0, 0.0});
        cone->setEnableDirectExactConeProjection(true);
        manager->getOrCreateContactMaterial(rubber, rubber)->setFrictionModel(cone);
        manager->getOrCreateContactMaterial(steel, steel)
            ->setFrictionModel(new kvo::ScaleBoxFrictionModel(kvo::FrictionModel::SPLIT));
        manager->getOrCreateContactMaterial(spare, steel)->setFrictionModel(cone);

        kvo::FrameRef attachment = new kvo::Frame();
        attachment->setLocalTranslate({0.0, 0.0, -0.5});
        // The first body has an explicit attachment frame and the second has none. The arm belongs
        // to the root, the other body comes from sub, and the joint itself goes into subSub, so
        // its references cross assembly levels.
        kvo::HingeRef hinge =
            new kvo::Hinge(body.get(), attachment.get(), sub->getRigidBodies()[0].get(), nullptr);
        hinge->setName("elbow");
        hinge->setSolveType(kvo::Constraint::ITERATIVE);
        hinge->setCompliance(1e-8, 4);
        hinge->setDamping(0.125, 0);
        // A range with one finite and one infinite end, so the two bounds cannot be handled alike.
        hinge->getElementaryConstraint(0)->setForceRange(-5.0, inf, 1);
        hinge->getElementaryConstraint(1)->setName("rotational");
        hinge->getMotor1D()->setEnable(true);
        hinge->getMotor1D()->setSpeed(-0.0);
        hinge->getMotor1D()->setLockedAtZeroSpeed(true);
        hinge->getRange1D()->setRange(-1.5, 1.5);
        hinge->getFrictionController()->setMinimumStaticFrictionForceRange(-2.0, 3.0);
        auto* spring = new kvo::LockController(hinge->getLock1D()->getData());
        spring->setPosition(0.25);
        spring->setCompliance(1e-4);
        // The hinge carries two secondary constraints of different classes, this controller and a
        // plain elementary constraint, each under its own name.
        hinge->addSecondaryConstraint("spring", spring);
        hinge->addSecondaryConstraint(
            "extra", new kvo::ElementaryConstraint({{kvo::Dof::ROTATIONAL, kvo::Dof::NORMAL}}));
        subSub->add(hinge.get());
        kvo::SlackCylindricalJointRef slack =
            new kvo::SlackCylindricalJoint(nullptr, nullptr, body.get(), nullptr);
        slack->setEnable(false);
        // The negative play test looks for 0.01 as the first slack value in the text, so it must
        // stay first.
        slack->setSlackParameters({0.01, 0.02}, 0.003);
        slack->getRange1D(1)->setEnable(true);
        assembly->add(slack.get());

        // The same two ids are disabled in both orders, which tests that a pair and its mirror
        // image can be given together.
        simulation->getSpace()->setEnablePair(3u, 7u, false);
        simulation->getSpace()->setEnablePair(7u, 3u, false);
        simulation->getSpace()->setEnablePair(kvo::Name("wheels"), kvo::Name(""), false);
    }
};

inline std::string written(const Scene& scene, kvoIO::SceneFormat format)
{
    // A refused write fails the running test but still returns an empty string, so this helper
    // suits only scenes that are expected to be writable.
    const auto bytes = kvoIO::writeScene(*scene.simulation, *scene.assembly, format);
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or("");
}

// A scene read back from a document, into a fresh simulation and assembly.
inline Scene readBack(const std::string& bytes, kvoIO::SceneFormat format)
{
    // The constructor fills in the whole sample, so both members are replaced before reading.
    // Without that, the document would be read on top of the sample's own objects.
    Scene empty;
    empty.simulation = new kvoSDK::Simulation();
    empty.assembly = new kvoSDK::Assembly();
    std::string error;
    EXPECT_TRUE(kvoIO::readScene(bytes, format, *empty.simulation, *empty.assembly, &error))
        << error;
    // After a failed read the scene is returned all the same, with the failure already recorded.
    return empty;
}

// The text with the first `from` replaced by `to`; the test fails when there is none.
inline std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // Calling replace at npos would throw, so a text without a match is returned unchanged and the
    // test goes on with the failure noted.
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

} // namespace kvo::test
