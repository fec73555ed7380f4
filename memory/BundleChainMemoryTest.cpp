// A chain of bundles, each depending on the one before and holding one model, loaded beside the
// built-in bundles: the heap a load takes grows with the chain, not with its square.

#include "LoadPeak.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Bundles B0 to B<n-1> in a folder of their own, each depending on the one before, and
// "Top.velmora" whose model is one of the last bundle's.
class Chain {
public:
    explicit Chain(std::size_t bundles)
        : m_folder("chain-" + std::to_string(bundles))
    {
        for (std::size_t i = 0; i < bundles; ++i) {
            const std::string name = "B" + std::to_string(i);
            fs::create_directories(m_folder.path() / name);
            std::ofstream(m_folder.path() / name / "config.velmora")
                << "config is BundleConfig:\n    name: \"" << name << "\"\n    version: \"1.0\"\n"
                << (i > 0 ? "    dependencies: [\"B" + std::to_string(i - 1) + "\"]\n" : "");
            std::ofstream(m_folder.path() / name / ("M" + std::to_string(i) + ".velmora"))
                << "M" << i << ":\n    x" << i << " is Real: " << i << ".0\n";
        }
        std::ofstream(m_folder.path() / "Top.velmora")
            << "Top is B" << bundles - 1 << ".M" << bundles - 1 << "\n";
    }
    // The most the heap held beyond what it held before, while the top model loaded.
    std::size_t loadPeak() const
    {
        return velmora::Testing::topLoadPeak(m_folder.path() / "Top.velmora",
                                             {m_folder.path().string()});
    }

private:
    velmora::Testing::ScratchFolder m_folder;
};

TEST(BundleChainMemory, TheHeapOfALoadGrowsWithTheChainNotItsSquare)
{
    // The built-in bundles are read once per process, by the first load.
    Chain(2).loadPeak();
    const std::size_t small = Chain(600).loadPeak();
    const std::size_t large = Chain(4800).loadPeak();
    const double perSmall = static_cast<double>(small) / 600.0;
    const double perLarge = static_cast<double>(large) / 4800.0;
    std::cout << "600 bundles: " << small << " bytes (" << perSmall << " a bundle); 4800: " << large
              << " bytes (" << perLarge << " a bundle)\n";
    EXPECT_LE(perLarge, 1.5 * perSmall);
    EXPECT_LE(large, std::size_t{300} << 20);
}

} // namespace
