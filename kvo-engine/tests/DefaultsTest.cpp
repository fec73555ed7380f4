// What new objects hold before anyone sets them: the values of kvo/Defaults.h, which exported
// texts show.

#include "kvo/Defaults.h"
#include "kvo/ContactMaterial.h"
#include "kvo/RigidBody.h"
#include "kvoCollide/Geometry.h"
#include "kvoSDK/Simulation.h"
#include "kvoSDK/StepEventListener.h"

#include <gtest/gtest.h>

namespace kvo {
namespace {

// Guards the defaults from two sides. The first test compares chosen constants with literals, so
// editing one of those constants fails there. The second builds fresh objects and compares their
// getters with the constants, so it fails when an object starts from some other value, but not
// when constant and object change together. A constant that appears in the second test alone can
// thus change its number unnoticed here.
TEST(DefaultsTest, TableValuesThatExportsRelyOn)
{
    EXPECT_GT(defaults::rowCompliance, 0.0);
    EXPECT_EQ(defaults::rowCompliance, 1e-10);
    EXPECT_EQ(defaults::solveType, 1);
    // HUGE_VAL is infinity for IEEE doubles. Equal infinities compare equal, while a check on
    // their difference would work with NaN.
    EXPECT_EQ(defaults::forceRangeLower, -HUGE_VAL);
    EXPECT_EQ(defaults::forceRangeUpper, HUGE_VAL);
    EXPECT_EQ(defaults::rangeLower, -HUGE_VAL);
    EXPECT_EQ(defaults::rangeUpper, HUGE_VAL);
    EXPECT_EQ(defaults::motionControl, 3);
    EXPECT_EQ(defaults::mass, 1.0);
    // Written as the same division so that both sides round to the same double; a shortened
    // decimal such as 0.016667 would not compare equal.
    EXPECT_EQ(defaults::timeStep, 1.0 / 60.0);
}

TEST(DefaultsTest, NewObjectsHoldTheTableValues)
{
    RigidBodyRef body(new RigidBody());
    EXPECT_EQ(body->getMotionControl(), defaults::motionControl);
    EXPECT_EQ(body->getMassProperties()->getMass(), defaults::mass);
    EXPECT_EQ(body->getMassProperties()->getInertiaTensor(), SPDMatrix3x3(Matrix3x3()));
    EXPECT_EQ(body->getMassProperties()->getAutoGenerateMask(), defaults::autoGenerateMask);
    EXPECT_EQ(body->getVelocity(), Vec3());
    EXPECT_EQ(body->getLocalTransform(), AffineMatrix4x4());

    kvoCollide::GeometryRef geometry(new kvoCollide::Geometry());
    EXPECT_EQ(geometry->getEnableCollisions(), defaults::enableCollisions);
    EXPECT_EQ(geometry->getEnableMassProperties(), defaults::enableMassProperties);
    EXPECT_EQ(geometry->getMaterial(), nullptr);

    MaterialRef material(new Material());
    EXPECT_EQ(material->getBulkMaterial()->getDensity(), defaults::density);
    EXPECT_EQ(material->getBulkMaterial()->getYoungsModulus(), defaults::youngsModulus);
    // One material may stand on both sides of a contact. The values below are the contact's own
    // and have their own constants, such as contactYoungsModulus beside youngsModulus.
    ContactMaterialRef contact(new ContactMaterial(material.get(), material.get()));
    EXPECT_EQ(contact->getYoungsModulus(), defaults::contactYoungsModulus);
    EXPECT_EQ(contact->getDamping(), defaults::contactDamping);
    EXPECT_EQ(contact->getRestitution(), defaults::restitution);
    EXPECT_EQ(contact->getFrictionCoefficient(0), defaults::frictionCoefficient);
    EXPECT_EQ(contact->getFrictionCoefficient(1), defaults::frictionCoefficient);
    EXPECT_EQ(contact->getTangentialRestitution(0), defaults::tangentialRestitution);
    EXPECT_EQ(contact->getAdhesion(), defaults::adhesionForce);
    EXPECT_EQ(contact->getAdhesiveOverlap(), defaults::adhesiveOverlap);
    EXPECT_EQ(contact->getUseContactAreaApproach(), defaults::useContactAreaApproach);

    kvoSDK::SimulationRef simulation(new kvoSDK::Simulation());
    EXPECT_EQ(simulation->getTimeStep(), defaults::timeStep);
    EXPECT_EQ(simulation->getTimeStamp(), 0.0);
    EXPECT_EQ(simulation->getPhysicsBackend(), nullptr);
    kvoSDK::StepEventListenerRef listener(new kvoSDK::StepEventListener());
    EXPECT_EQ(listener->getActivationMask(), defaults::activationMask);
}

} // namespace
} // namespace kvo
