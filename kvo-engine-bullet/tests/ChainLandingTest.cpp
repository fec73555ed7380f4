// A chain of rods hinged one to the next under a static support, released to one side, swings onto
// the floor below it: the floor stops the rods that reach it while those above swing on, and the
// chain neither gains energy nor flings a rod, and its joints move as their speeds say.

#include "Floors.h"
#include "LowestPoint.h"
#include "Scene.h"
#include "SpeedTrack.h"
#include "kvo/Hinge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kvoBullet::test {
namespace {

// Rods 0.04 m square (mass from their shapes, 1000 kg/m³), hung end to end on hinges about y
// from a support 2/3 of the chain's length above the floor's face, straight and turned by 1.2 rad
// at the first hinge: hanging straight, the chain would reach a third of its length into the
// floor.
struct Chain {
    std::vector<kvo::RigidBody*> links;
    std::vector<kvo::ref_ptr<kvo::Hinge>> hinges;
    double height = 0.0;

    Chain(Scene& scene, int count, double length)
    {
        height = 2.0 * count * length / 3.0;
        const kvo::Quat turn = kvo::Quat::fromAxisAngle(kvo::Vec3(0, 1, 0), 1.2);
        // Turned about y, the way down (0, 0, -1) goes to (-sin, 0, -cos).
        const kvo::Vec3 down(-std::sin(1.2), 0, -std::cos(1.2));
        for (int i = 0; i < count; ++i) {
            kvo::RigidBody* link = weighByShape(
                scene.body("link", new kvoCollide::Box(kvo::Vec3(0.02, 0.02, 0.5 * length)),
                           kvo::Vec3(0, 0, height) + down * ((i + 0.5) * length),
                           kvo::RigidBody::DYNAMICS, turn));
            const kvo::Vec3 top(0, 0, 0.5 * length);
            kvo::ref_ptr<kvo::Hinge> hinge(
                i == 0 ? new kvo::Hinge(link, frameAt(top, zToY), nullptr,
                                        frameAt(kvo::Vec3(0, 0, height), zToY))
                       : new kvo::Hinge(link, frameAt(top, zToY), links.back(),
                                        frameAt(top * -1.0, zToY)));
            scene.assembly->add(hinge.get());
            links.push_back(link);
            hinges.push_back(hinge);
        }
    }

    // The rods' kinetic energy and their weight's above the floor's face.
    double energy() const { return energyTurningAboutY(links); }
};

TEST(ChainLandingTest, AChainSwingingOntoAFloorGainsNothingAndFlingsNothing)
{
    // Chains of 1 to 20 rods swinging onto each kind of floor at 1/60 s, 1/240 s and 1 ms, until
    // they have landed and settled. In every step: no hinge's angle changes by more than 0.2 rad
    // beyond what its speeds cover (SpeedTrack.h); no rod moves faster than twice the speed of a
    // fall from the support; the energy stays within 1% of where it started; and the step's guard
    // never acts. Ten rods of 0.3 m at 60 Hz gained 1.4 J and 3.2 J of their 68 J in their first
    // two landing steps onto a box floor: the floor stopped the last rod's tip and spun it about
    // its hinge (−1.3 to 28 rad/s), and the joints moved through the step by their speeds at its
    // end, without the pull that spin puts on the rods above. The steps after it drove rods into
    // each other and flung them at 10³ m/s, a hinge turning from −0.13 to 7,429 rad in one step.
    // The steps in which rods strike the floor or each other end on still miss what the speeds at
    // their ends cover by up to 0.13 rad, as the landings of dropped bodies do. A rod that touches
    // the floor (within 1 mm) as a step starts ends it no more than 3 mm into it: pushed out by its
    // velocity at a fifth of its depth a step, the last rods lying on a box floor under hinges that
    // turned them went 4.3 mm (three rods at 60 Hz) and 4.1 mm (ten) into it. A rod striking the
    // floor within the step may still end it deeper.
    struct Case {
        int links;
        double length; // of each rod (m)
    };
    const Case cases[] = {{1, 1.0}, {3, 0.6}, {10, 0.3}, {20, 0.15}};
    // The chains have landed and settled by then.
    const double seconds = 1.5;
    // A figure that is not finite is the worst.
    const auto worsen = [](double& worst, double figure) {
        worst = figure <= worst ? worst : figure;
    };
    for (const Case& c : cases) {
        for (const Floor floor : floors) {
            for (const double h : {1.0 / 60.0, 1.0 / 240.0, 1e-3}) {
                SCOPED_TRACE(testing::Message() << c.links << " rods of " << c.length << " m onto "
                                                << floorName(floor) << ", step " << h);
                Scene scene;
                scene.simulation->setTimeStep(h);
                floorOf(scene, floor);
                const Chain chain(scene, c.links, c.length);
                const double start = chain.energy();
                const double fastest = 2.0 * std::sqrt(2.0 * g * chain.height) + 0.1;
                std::vector<sweep::SpeedTrack> tracks;
                std::vector<double> angles;
                for (const auto& hinge : chain.hinges) {
                    tracks.emplace_back(h, kvo::Vec3(hinge->getCurrentSpeed(), 0, 0));
                    angles.push_back(hinge->getAngle());
                }
                double missed = 0.0;
                double gained = 0.0;
                double speed = 0.0;
                double deepest = 0.0;
                std::vector<double> lows(chain.links.size(), 1.0);
                const long steps = std::lround(seconds / h);
                for (long step = 0; step < steps; ++step) {
                    scene.simulation->stepForward();
                    for (std::size_t i = 0; i < chain.hinges.size(); ++i) {
                        const double angle = chain.hinges[i]->getAngle();
                        tracks[i].step(kvo::Vec3(angle - angles[i], 0, 0),
                                       kvo::Vec3(chain.hinges[i]->getCurrentSpeed(), 0, 0));
                        worsen(missed, tracks[i].missed());
                        angles[i] = angle;
                    }
                    for (std::size_t i = 0; i < chain.links.size(); ++i) {
                        worsen(speed, chain.links[i]->getVelocity().length());
                        const double low = lowest(chain.links[i]);
                        if (lows[i] < 1e-3) {
                            worsen(deepest, -low);
                        }
                        lows[i] = low;
                    }
                    worsen(gained, (chain.energy() - start) / start);
                }
                EXPECT_LE(missed, 0.2);
                EXPECT_LE(speed, fastest);
                EXPECT_LE(gained, 0.01);
                EXPECT_LE(deepest, 3e-3);
                EXPECT_EQ(scene.backend->getGuardedSolves(), 0u);
                scene.guardExpected = true; // counted above
            }
        }
    }
}

} // namespace
} // namespace kvoBullet::test
