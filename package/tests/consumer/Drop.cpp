// A program of another project: loads a model file through the installed libraries, maps it
// into a simulation that the physics backend steps, steps it and prints where each body of the
// top assembly is then (name and x, y, z in millimetres).
//
//     drop MODEL SECONDS

#include "kvo/AutoInit.h"
#include "kvoBullet/BulletBackend.h"
#include "kvovelmora/KvoVelmoraApi.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: drop MODEL SECONDS\n");
        return 2;
    }
    kvo::AutoInit engine;
    kvoSDK::SimulationRef simulation(new kvoSDK::Simulation());
    simulation->setPhysicsBackend(std::make_shared<kvoBullet::BulletBackend>());
    const std::filesystem::path model(argv[1]);
    const auto result =
        kvovelmora::load_from_file(simulation.get(), model.string(), model.parent_path().string());
    if (!result.errors().empty())
        return 1;
    simulation->add(result.assembly().get());
    const auto steps = std::lround(std::atof(argv[2]) / simulation->getTimeStep());
    for (long step = 0; step < steps; ++step)
        simulation->stepForward();
    for (const auto& body : result.assembly()->getRigidBodies()) {
        const auto p = body->getFrame()->getTranslate();
        std::printf("%s %.0f %.0f %.0f\n", body->getName().str().c_str(), p.x * 1000, p.y * 1000,
                    p.z * 1000);
    }
    return 0;
}
