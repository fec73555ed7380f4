#include "kvovelmora/VelmoraToKvoMapper.h"

#include "Scenes.h"
#include "kvo/AutoInit.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kvovelmora {
namespace {

using test::Scenes;

class CollisionGroupsTest : public ::testing::Test {
protected:
    // The group pairs the simulation's space disables, in the order disabled.
    std::vector<std::pair<std::string, std::string>> disabledPairs() const
    {
        const kvoCollide::DisabledCollisionsState state =
            simulation->getSpace()->findDisabledCollisionsState();
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const auto& [group1, group2] : state.getDisabledNames()) {
            pairs.emplace_back(group1.str(), group2.str());
        }
        return pairs;
    }

    kvo::AutoInit init;
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    Scenes scenes;
    VelmoraToKvoMapper mapper{simulation.get(), "model.velmora"};
};

// Only the names count: the groups need not cover anything, and a sub-system's pairs come first.
TEST_F(CollisionGroupsTest, DisabledPairsAreSwitchedOffByNameSubSystemsFirst)
{
    mapper.mapObject(scenes.load(R"(Cab is Physics3D.System:
    seats is Simulation.CollisionGroup
    frame is Simulation.CollisionGroup
    apart is Simulation.DisableCollisionPair:
        group1: seats
        group2: frame

Scene is Physics3D.System:
    wheels is Simulation.CollisionGroup
    cab is Cab
    off is Simulation.DisableCollisionPair:
        group1: wheels
        group2: cab.frame
)"));
    EXPECT_EQ(disabledPairs(), (std::vector<std::pair<std::string, std::string>>{
                                   {"seats", "frame"}, {"wheels", "frame"}}));
}

// A group the pair never set is the pair's own default group, named only "group1" or "group2":
// switching that name off would part whatever groups of the model happen to carry it.
TEST_F(CollisionGroupsTest, APairWithAGroupLeftAtItsDefaultIsSkippedWithAWarning)
{
    const auto root = scenes.load(R"(Scene is Physics3D.System:
    group1 is Simulation.CollisionGroup
    group2 is Simulation.CollisionGroup
    half is Simulation.DisableCollisionPair:
        group2: group2
    unset is Simulation.DisableCollisionPair
)");
    velmora::log::LogCapture capture(spdlog::level::warn);
    mapper.mapObject(root);
    EXPECT_EQ(disabledPairs(), (std::vector<std::pair<std::string, std::string>>{}));
    EXPECT_EQ(capture.texts(spdlog::level::warn),
              (std::vector<std::string>{
                  "DisableCollisionPair Scene.half skipped: group1 and group2 must both be set "
                  "to collision groups of the model",
                  "DisableCollisionPair Scene.unset skipped: group1 and group2 must both be set "
                  "to collision groups of the model"}));
}

} // namespace
} // namespace kvovelmora
