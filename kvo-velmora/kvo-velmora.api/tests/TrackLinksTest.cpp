/*
 * Checks the box that linkBoxOf computes for one track link from its nominal sizes and the
 * optional pulse and sinusoid variations of them. Each row of a table gives the links, a node
 * index and length, and the size and position expected; the loop builds a track node from the row
 * and compares the result.
 */
#include "kvovelmora/TrackLinks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace kvovelmora {
namespace {

using Pulse = LinkVariation::Pulse;
using Sinusoid = LinkVariation::Sinusoid;

TEST(TrackLinks, PulsesAndSinusoidsVaryTheLinkBoxes)
{
    struct Case {
        const char* title;
        LinkBoxes links;
        std::size_t index;
        double length;
        kvo::Vec3 size;
        kvo::Vec3 position;
    };
    const LinkVariation none;
    const LinkVariation pulse{Pulse{0.02, 3}, std::nullopt};
    // With length 1 and period 2 the expected angle at a node's middle is pi * (index + 0.5) / 2:
    // pi/4 at node 0 and 3 pi/4 at node 1, which have the same sine, about 0.7071.
    const double quarter = std::sin(std::numbers::pi / 4.0);
    // An addition from the first variation grows x and shifts the box back by half of it: 0.02
    // gives a size of 0.12 centred at -0.01, so the face at 0.05 stays put. The second variation
    // changes y without a shift. The negative pulse period is tried on node 3 because 3 % -3 is 0,
    // so a bare remainder test would add the pulse there.
    const Case cases[]{
        {"no variation", {0.1, 0.5, none, none}, 4, 0.1, {0.1, 0.5, 0.1}, {0.0, 0.0, 0.05}},
        {"a pulse on node 0", {0.1, 0.5, pulse, none}, 0, 0.1, {0.12, 0.5, 0.1}, {-0.01, 0, 0.05}},
        {"and on node 3", {0.1, 0.5, pulse, none}, 3, 0.1, {0.12, 0.5, 0.1}, {-0.01, 0, 0.05}},
        {"and on node 6", {0.1, 0.5, pulse, none}, 6, 0.1, {0.12, 0.5, 0.1}, {-0.01, 0, 0.05}},
        {"but not on node 4", {0.1, 0.5, pulse, none}, 4, 0.1, {0.1, 0.5, 0.1}, {0.0, 0.0, 0.05}},
        {"a pulse on the width moves nothing",
         {0.1, 0.5, none, pulse},
         3,
         0.1,
         {0.1, 0.52, 0.1},
         {0.0, 0.0, 0.05}},
        {"a sinusoid at the middle of node 0",
         {0.1, 0.5, none, {std::nullopt, Sinusoid{0.1, 2.0}}},
         0,
         1.0,
         {0.1, 0.5 + 0.1 * quarter, 1.0},
         {0.0, 0.0, 0.5}},
        {"and of node 1",
         {0.1, 0.5, none, {std::nullopt, Sinusoid{0.1, 2.0}}},
         1,
         1.0,
         {0.1, 0.5 + 0.1 * std::sin(3.0 * std::numbers::pi / 4.0), 1.0},
         {0.0, 0.0, 0.5}},
        {"a pulse and a sinusoid add up",
         {0.1, 0.5, {Pulse{0.02, 1}, Sinusoid{0.1, 2.0}}, none},
         0,
         1.0,
         {0.12 + 0.1 * quarter, 0.5, 1.0},
         {-(0.02 + 0.1 * quarter) / 2.0, 0.0, 0.5}},
        {"a pulse of period 0 adds nothing",
         {0.1, 0.5, {Pulse{0.02, 0}, std::nullopt}, none},
         0,
         0.1,
         {0.1, 0.5, 0.1},
         {0.0, 0.0, 0.05}},
        {"nor one of a negative period",
         {0.1, 0.5, {Pulse{0.02, -3}, std::nullopt}, none},
         3,
         0.1,
         {0.1, 0.5, 0.1},
         {0.0, 0.0, 0.05}},
        {"nor a sinusoid of period 0",
         {0.1, 0.5, {std::nullopt, Sinusoid{0.1, 0.0}}, none},
         2,
         0.1,
         {0.1, 0.5, 0.1},
         {0.0, 0.0, 0.05}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        const kvoVehicle::TrackNode node(row.index, row.length, row.links.height, row.links.width);
        const LinkBox box = linkBoxOf(row.links, node);
        EXPECT_NEAR(box.size.x, row.size.x, 1e-12);
        EXPECT_NEAR(box.size.y, row.size.y, 1e-12);
        EXPECT_EQ(box.size.z, row.size.z);
        EXPECT_NEAR(box.position.x, row.position.x, 1e-12);
        EXPECT_EQ(box.position.y, 0.0);
        EXPECT_EQ(box.position.z, row.position.z);
    }
}

} // namespace
} // namespace kvovelmora
