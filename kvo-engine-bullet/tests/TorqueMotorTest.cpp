// Motors that push with one force whatever their coordinate does (torque motors: a force range of
// one value) on the hinges of chains that whirl under them: the chain gains what the motors' work
// gives it, and no more.

#include "Scene.h"
#include "kvo/Hinge.h"
#include "kvo/TargetSpeedController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kvoBullet::test {
namespace {

// A chain of rods 0.03 × 0.03 m across hung end to end from the world on hinges about y, the
// first from a point `top` m up, each turned from the one before by its angle, and a torque motor on each
// hinge whose torque is given (none where 0).
struct WhirlingChain {
    std::vector<kvo::RigidBody*> links;
    std::vector<kvo::ref_ptr<kvo::Hinge>> hinges;
    std::vector<double> torques;

    WhirlingChain(Scene& scene, double length, double density, double top,
                  const std::vector<double>& angles, const std::vector<double>& torqueOf)
        : torques(torqueOf)
    {
        kvo::MaterialRef stuff(new kvo::Material("stuff"));
        stuff->getBulkMaterial()->setDensity(density);
        const kvo::Vec3 half(0, 0, 0.5 * length);
        kvo::Vec3 joint(0, 0, top);
        double turn = 0.0;
        for (std::size_t i = 0; i < angles.size(); ++i) {
            turn += angles[i];
            const kvo::Quat rotation = kvo::Quat::fromAxisAngle(kvo::Vec3(0, 1, 0), turn);
            // The rod's half along its axis, turned about y.
            const kvo::Vec3 along(0.5 * length * std::sin(turn), 0, 0.5 * length * std::cos(turn));
            const kvo::Vec3 centre = joint - along;
            kvo::RigidBody* link =
                scene.body("link", nullptr, centre, kvo::RigidBody::DYNAMICS, rotation);
            kvoCollide::GeometryRef rod(new kvoCollide::Geometry(
                new kvoCollide::Box(kvo::Vec3(0.015, 0.015, 0.5 * length))));
            rod->setMaterial(stuff.get());
            rod->setEnableCollisions(false);
            link->add(rod.get());
            weighByShape(link);
            kvo::ref_ptr<kvo::Hinge> hinge(
                i == 0 ? new kvo::Hinge(link, frameAt(half, zToY), nullptr, frameAt(joint, zToY))
                       : new kvo::Hinge(link, frameAt(half, zToY), links.back(),
                                        frameAt(kvo::Vec3() - half, zToY)));
            if (torques[i] != 0.0) {
                kvo::TargetSpeedController& motor = *hinge->getMotor1D();
                motor.setEnable(true);
                motor.setSpeed(0.0);
                motor.setCompliance(1e-16);
                motor.setForceRange(torques[i], torques[i]);
            }
            scene.assembly->add(hinge.get());
            links.push_back(link);
            hinges.push_back(hinge);
            joint = centre - along;
        }
    }

    // The motors' work since their hinges stood at `from`.
    double work(const std::vector<double>& from) const
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < hinges.size(); ++i) {
            sum += torques[i] * (hinges[i]->getAngle() - from[i]);
        }
        return sum;
    }

    std::vector<double> angles() const
    {
        std::vector<double> at;
        for (const auto& hinge : hinges) {
            at.push_back(hinge->getAngle());
        }
        return at;
    }
};

TEST(TorqueMotorTest, AChainWhirledByTorqueMotorsGainsWhatTheirWorkGives)
{
    // Folded chains of short light rods driven by torque motors whirl, their rods at hundreds of
    // rad/s within a second, their free motion stepped in thousands of parts. In every step of
    // 1 s, their energy (of motion and weight) stays as far from where it started plus the
    // motors' work (torque times the angle turned) as 1% of that work and of the chain's weight
    // times its length together. A motor's torque, pushed in once at the step's end after the free
    // motion, gave the five rods of 4.5 cm (0.13 kg each) on a motor of 0.52 N m at their top
    // 0.17 J more than its work of 0.11 J in their first step at 60 Hz; their energy rose from
    // 4 J to 40,000 J in 2.15 s, the motor's work 25 J, until their free motion could not be
    // followed in 8,192 parts and the step was refused. Over this 1 s the cases below missed by
    // 2.8, 0.27, 5.0, 1,300 and 0.07 times that bound; now by at most 4e-4.
    struct Case {
        const char* name;
        double length;
        double density;
        std::vector<double> angles;
        std::vector<double> torques;
        double step;
    };
    const std::vector<double> fold = {-1.076, 0.665, 0.801, -0.486, 0.436};
    const Case cases[] = {
        {"five rods, a motor at the top", 0.0453, 3227.0, fold, {-0.52, 0, 0, 0, 0}, 1.0 / 60.0},
        {"the same", 0.0453, 3227.0, fold, {-0.52, 0, 0, 0, 0}, 1.0 / 240.0},
        {"five light rods, a weak motor at the top",
         0.0412,
         433.0,
         {-0.294, -0.873, 0.578, -0.480, -0.189},
         {0.048, 0, 0, 0, 0},
         1.0 / 60.0},
        {"three rods, a motor on each",
         0.06,
         2000.0,
         {1.2, -0.9, 0.7},
         {0.3, -0.2, 0.1},
         1.0 / 60.0},
        {"the same", 0.06, 2000.0, {1.2, -0.9, 0.7}, {0.3, -0.2, 0.1}, 1e-3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", step " << c.step);
        Scene scene;
        scene.simulation->setTimeStep(c.step);
        const WhirlingChain chain(scene, c.length, c.density, 0.7, c.angles, c.torques);
        scene.simulation->stepForward();
        const std::vector<double> from = chain.angles();
        const double start = energyTurningAboutY(chain.links);
        double weight = 0.0;
        for (const kvo::RigidBody* link : chain.links) {
            weight += link->getMassProperties()->getMass() * g * c.length * chain.links.size();
        }
        double worst = 0.0;
        const long steps = std::lround(1.0 / c.step);
        for (long step = 0; step < steps; ++step) {
            scene.simulation->stepForward();
            const double work = chain.work(from);
            const double missed = energyTurningAboutY(chain.links) - start - work;
            worst = std::max(worst, std::abs(missed) / (weight + std::abs(work)));
        }
        EXPECT_LT(worst, 0.01);
    }
}

} // namespace
} // namespace kvoBullet::test
