// The C++ side of load_bench.py: the load benchmark's model loaded by the loading API of the shared
// library the Python modules link, one load per request, so that the Python side can compare its
// own loads with these in the same run.
//
//   kvovelmora_load_timer --model SIZE    writes the model text of SIZE bodies
//   kvovelmora_load_timer SIZE BUNDLES    for each line "load" on standard input, loads the model
//                                         into a new simulation and writes the seconds it took

#include "GeneratedModels.h"

#include "kvo/AutoInit.h"
#include "kvoBullet/BulletBackend.h"
#include "kvoSDK/Simulation.h"
#include "kvovelmora/KvoVelmoraApi.h"

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--model") {
        std::cout << velmora::benchmarks::systemModel(std::stoul(argv[2]));
        return 0;
    }
    if (argc != 3) {
        std::cerr << "usage: kvovelmora_load_timer --model SIZE | SIZE BUNDLES\n";
        return 2;
    }
    const std::string model = velmora::benchmarks::systemModel(std::stoul(argv[1]));
    const std::string bundles = argv[2];
    kvo::AutoInit engine;
    std::string request;
    while (std::getline(std::cin, request) && request == "load") {
        kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
        simulation->setPhysicsBackend(std::make_shared<kvoBullet::BulletBackend>());
        const auto start = std::chrono::steady_clock::now();
        const kvovelmora::Result result =
            kvovelmora::load_from_string(simulation.get(), model, bundles);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (!result.errors().empty()) {
            std::cerr << "the model has errors\n";
            return 1;
        }
        std::cout << took.count() << std::endl;
    }
    return 0;
}
