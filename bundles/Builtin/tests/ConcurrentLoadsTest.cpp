// Loads in two threads at once share the built-in bundles, which the first of them reads, and
// give each model the tree, uuids and errors that loads one after another give it.

#include "velmora/BuiltinBundles.h"

#include "velmora/ErrorFormatter.h"
#include "velmora/Mechanisms.h"
#include "velmora/Object.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace velmora {
namespace {

// One load in a fresh context: the root's tree, every object's name and name-based uuid, and
// the errors.
struct Outcome {
    std::string tree;
    std::vector<std::string> objects;
    std::vector<std::string> errors;

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome loadOutcome(const std::string& text)
{
    Core::Api::VelmoraContext context({});
    context.setUuidv5Namespace("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
    registerBuiltinBundles(context);
    const auto root = Core::Api::loadModelFromString(text, std::nullopt, context);
    Outcome outcome{root ? root->toJson(true) : "no root", {}, {}};
    for (const auto& object : context.getAllObjects()) {
        outcome.objects.push_back(object->getName() + " " + object->getUuid());
    }
    ErrorFormatter formatter;
    for (const auto& error : context.getErrors()) {
        outcome.errors.push_back(formatter.format(*error));
    }
    return outcome;
}

using Outcomes = std::vector<Outcome>;

Outcomes loadEach(const std::vector<std::string>& texts)
{
    Outcomes outcomes;
    for (const auto& text : texts) {
        outcomes.push_back(loadOutcome(text));
    }
    return outcomes;
}

TEST(ConcurrentLoads, GiveWhatLoadsOneAfterAnotherGive)
{
    // Snapped mechanisms with ranges, natives, errors, models extending bundle models (one of
    // them a range whose defaults the other thread evaluates), and a value named like a name
    // the bundles read, whose load reads its own copies of them.
    const std::vector<std::vector<std::string>> texts = {
        {"Chain is Physics3D.System:\n" + Testing::hingedChain(8, true, "b", "    ", "") +
             Testing::hingedChainRanges(8, "b", "    ", ""),
         "Use:\n    v is Math.Vec3: Math.Vec3.from_xyz(1, 2, 3)\n"
         "    w is Math.Vec3: v * 2.0\n    n is Real: v * w\n"
         "    r is Physics3D.Interactions.RotationalRange\n",
         "Bad:\n    b is Physics3D.Bodies.RigidBody\n    b.nothing: 3\n    x is Real: y\n"},
        {"Rows is Physics3D.System:\n" + Testing::fourBarRows(2, "b", "    ", ""),
         "Wheel is Physics3D.Bodies.RigidBody:\n    radius is Real: 0.3\n"
         "Limit is Physics3D.Interactions.RotationalRange:\n    note is Real: 1\n"
         "Car is Physics3D.System:\n    w is Wheel\n    v is Wheel:\n        radius: 0.5\n"
         "    l is Limit\n",
         "coefficient is Real: 1\nSolo is Physics3D.System:\n"
         "    b is Physics3D.Bodies.RigidBody\n"},
    };
    std::vector<Outcomes> expected;
    for (const auto& own : texts) {
        expected.push_back(loadEach(own));
    }
    EXPECT_TRUE(expected[0][0].errors.empty()) << expected[0][0].errors.front();
    EXPECT_TRUE(expected[1][0].errors.empty()) << expected[1][0].errors.front();
    EXPECT_TRUE(expected[1][1].errors.empty()) << expected[1][1].errors.front();
    EXPECT_FALSE(expected[0][2].errors.empty());

    // The threads begin on bundles no load has read yet.
    Core::Api::releaseSharedBundles();
    constexpr int rounds = 3;
    std::vector<std::vector<Outcomes>> loaded(texts.size());
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < texts.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < rounds; ++round) {
                loaded[t].push_back(loadEach(texts[t]));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (std::size_t t = 0; t < texts.size(); ++t) {
        ASSERT_EQ(loaded[t].size(), static_cast<std::size_t>(rounds));
        for (const auto& outcomes : loaded[t]) {
            EXPECT_TRUE(outcomes == expected[t]) << "thread " << t;
        }
    }
}

} // namespace
} // namespace velmora
