// The round trip as a property: generated systems, small and large, mapped into an engine,
// exported as model text with every digit, loaded and mapped again into a fresh simulation,
// give the same engine content. Snap on the second load finds every mate already met and
// moves nothing.

#include "TempTree.h"

#include "kvovelmora/testing/EngineComparison.h"
#include "kvovelmora/testing/RoundTripModels.h"

#include "kvo/AutoInit.h"
#include "kvovelmora/Export/KvoToVelmoraMapper.h"
#include "kvovelmora/KvoVelmoraApi.h"
#include "velmora/Document.h"
#include "velmora/NodeToStringVisitor.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace kvovelmora::testing {
namespace {

// A model loaded through the loading API into a simulation of its own.
struct Loaded {
    kvoSDK::SimulationRef simulation;
    Result result;

    EngineScene scene() const { return {*simulation, *result.assembly()}; }
};

class RoundTripTest : public ::testing::Test {
protected:
    Loaded load(const std::string& text) const
    {
        kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
        Result result = load_from_string(simulation.get(), text, m_bundles.root().string());
        EXPECT_EQ(get_error_strings(result.errors()), std::vector<std::string>{}) << text;
        return {simulation, std::move(result)};
    }

    // The first difference between the system and its round trip, with both texts.
    std::string roundTrip(std::uint64_t seed, std::size_t bodies) const
    {
        const std::string text = roundTripSystem(seed, bodies);
        const Loaded original = load(text);
        KvoToVelmoraMapper exporter(original.simulation.get(), KvoToVelmoraTrimeshMode::INLINE, 17);
        const std::string exported = exporter.assemblyToVelmora(original.result.assembly());
        const Loaded reloaded = load(exported);
        const std::string difference = compareEngineScenes(original.scene(), reloaded.scene());
        return difference.empty()
                   ? difference
                   : difference + "\n--- generated:\n" + text + "\n--- exported:\n" + exported;
    }

    kvo::AutoInit m_engine;
    // An empty folder: the built-in bundles are all a load needs.
    velmora::test::TempTree m_bundles;
};

TEST_F(RoundTripTest, GeneratedSystemsComeBackTheSame)
{
    struct Sizes {
        std::uint64_t seeds;
        std::size_t bodies;
    };
    for (const auto& [seeds, bodies] : {Sizes{12, 3}, Sizes{6, 12}, Sizes{2, 40}}) {
        for (std::uint64_t seed = 0; seed < seeds; ++seed) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << ", " << bodies << " bodies");
            EXPECT_EQ(roundTrip(seed, bodies), "");
        }
    }
}

// The export prints each model as soon as it is complete and joins the parts at the end: the
// text is the one of the whole document printed at once, also across the printers' blocks of
// 64 KiB.
TEST_F(RoundTripTest, TheTextPrintedAsTheExportGoesIsTheDocumentsText)
{
    for (std::uint64_t seed = 0; seed < 3; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        const Loaded original = load(roundTripSystem(seed, 40));
        KvoToVelmoraMapper exporter(original.simulation.get(), KvoToVelmoraTrimeshMode::INLINE, 17);
        const std::string text = exporter.assemblyToVelmora(original.result.assembly());
        EXPECT_GT(text.size(), 2 * 64 * 1024);
        velmora::NodeToStringVisitor printer(false);
        exporter.assemblyToDocument(original.result.assembly())->accept(printer);
        EXPECT_EQ(text, printer.takeText());
    }
}

} // namespace
} // namespace kvovelmora::testing
