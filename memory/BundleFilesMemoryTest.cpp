// One bundle of many one-model files, loaded beside the built-in bundles: the heap a load takes
// grows with the number of files, not with its square.

#include "LoadPeak.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <string>

namespace {

// The bundle "Wide" with the files M0.velmora to M<n-1>.velmora, each declaring one model, and
// "Top.velmora" in it whose model is the last of them.
class WideBundle {
public:
    explicit WideBundle(std::size_t files)
        : m_folder("wide-" + std::to_string(files))
    {
        std::ofstream(m_folder.path() / "config.velmora")
            << "config is BundleConfig:\n    name: \"Wide\"\n    version: \"1.0\"\n";
        for (std::size_t i = 0; i < files; ++i) {
            std::ofstream(m_folder.path() / ("M" + std::to_string(i) + ".velmora"))
                << "M" << i << ":\n    x is Real: " << i << ".0\n";
        }
        std::ofstream(m_folder.path() / "Top.velmora") << "Top is Wide.M" << files - 1 << "\n";
    }
    // The most the heap held beyond what it held before, while the top model loaded.
    std::size_t loadPeak() const
    {
        return velmora::Testing::topLoadPeak(m_folder.path() / "Top.velmora", {});
    }

private:
    velmora::Testing::ScratchFolder m_folder;
};

TEST(BundleFilesMemory, TheHeapOfALoadGrowsWithTheFilesNotTheirSquare)
{
    // The built-in bundles are read once per process, by the first load.
    WideBundle(2).loadPeak();
    std::size_t peaks[3] = {};
    const std::size_t counts[3] = {1000, 2000, 4000};
    for (std::size_t i = 0; i < 3; ++i) {
        peaks[i] = WideBundle(counts[i]).loadPeak();
        std::cout << counts[i] << " files: " << peaks[i] << " bytes ("
                  << static_cast<double>(peaks[i]) / static_cast<double>(counts[i]) << " a file)\n";
    }
    const double perSmall = static_cast<double>(peaks[0]) / 1000.0;
    const double perLarge = static_cast<double>(peaks[2]) / 4000.0;
    EXPECT_LE(perLarge, 1.5 * perSmall);
    EXPECT_LE(peaks[2], std::size_t{200} << 20);
}

} // namespace
