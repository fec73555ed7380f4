// Bodies that no row or contact touches spin keeping their kinetic energy and angular momentum,
// whatever the step.

#include "Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace kvoBullet::test {
namespace {

// A torque-free body of principal moments 1, 2 and 3 spinning at 5 rad/s: its kinetic energy and
// its angular momentum in the world, measured at every step over 20 s.
TEST(FreeBody, AFreeSpinKeepsItsEnergyAndAngularMomentum)
{
    struct Case {
        const char* what;
        kvo::Vec3 spin;
    };
    // A spin exactly about a principal axis stays as it is, since the body's angular momentum is
    // then parallel to it. About the intermediate axis that balance is unstable, so the 0.05 rad/s
    // perturbation grows into a tumble, where the integration has most to get right.
    const Case cases[] = {
        {"about the smallest moment's axis", kvo::Vec3(5, 0, 0)},
        {"about the intermediate axis", kvo::Vec3(0, 5, 0)},
        {"about the largest moment's axis", kvo::Vec3(0, 0, 5)},
        {"about the intermediate axis, perturbed", kvo::Vec3(0.05, 5, 0.05)},
        {"about no principal axis", kvo::Vec3(3, 4, 2)},
    };
    const double moments[3] = {1.0, 2.0, 3.0};
    for (const double step : {1.0 / 60.0, 1.0 / 1000.0}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", step " + std::to_string(step));
            Scene scene;
            scene.simulation->setTimeStep(step);
            scene.simulation->setUniformGravity(kvo::Vec3());
            kvo::RigidBody* body = scene.body("spinner", nullptr, kvo::Vec3());
            kvo::Matrix3x3 tensor;
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) {
                    tensor(i, j) = i == j ? moments[i] : 0.0;
                }
            }
            // With zeros off the diagonal the body's own axes are its principal axes, which
            // `measure` relies on when it pairs each axis with its moment.
            body->getMassProperties()->setInertiaTensor(kvo::SPDMatrix3x3(tensor));
            body->setAngularVelocity(c.spin);
            // Turns each body axis into the world, takes the spin's component along it and sums
            // that axis's share of both quantities. For the spin (3, 4, 2), with body and world
            // axes aligned, the energy is 4.5 + 16 + 6 = 26.5 J and the momentum (3, 8, 6), about
            // 10.44 long.
            const auto measure = [&](double& energy, kvo::Vec3& momentum) {
                const kvo::AffineMatrix4x4 frame = body->getFrame()->getMatrix();
                energy = 0.0;
                momentum = kvo::Vec3();
                const kvo::Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
                const kvo::Vec3& w = body->getAngularVelocity();
                for (int i = 0; i < 3; ++i) {
                    const kvo::Vec3 world = frame.transformVector(axes[i]);
                    const double spin = w.x * world.x + w.y * world.y + w.z * world.z;
                    energy += moments[i] * spin * spin / 2.0;
                    momentum = momentum + world * (moments[i] * spin);
                }
            };
            double energy0 = 0.0;
            kvo::Vec3 momentum0;
            // Taken before the first step, as both errors are relative to these values; no case
            // has a zero spin, so neither divisor is zero.
            measure(energy0, momentum0);
            double energyError = 0.0;
            double momentumError = 0.0;
            // 1200 steps at 60 Hz and 20000 at 1 kHz; rounding keeps an inexact quotient from
            // losing a step.
            const long steps = std::lround(20.0 / step);
            for (long i = 0; i < steps; ++i) {
                scene.simulation->stepForward();
                double energy = 0.0;
                kvo::Vec3 momentum;
                measure(energy, momentum);
                // The worst error over the run counts, so one that swings back by the end still
                // fails.
                energyError = std::max(energyError, std::abs(energy / energy0 - 1.0));
                momentumError =
                    std::max(momentumError, std::abs(momentum.length() / momentum0.length() - 1.0));
            }
            EXPECT_LT(energyError, 0.01);
            EXPECT_LT(momentumError, 0.01);
        }
    }
}

} // namespace
} // namespace kvoBullet::test
