// The progress lines of a long load: none before the delay, then the current phase and every
// later one, each once and in order.

#include "LoadProgress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>

namespace velmora::cli {
namespace {

struct ClosesFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The text a progress display writes while `run` drives it.
template <typename Run>
std::string linesOf(std::chrono::milliseconds delay, Run run)
{
    const std::unique_ptr<std::FILE, ClosesFile> out(std::tmpfile());
    {
        LoadProgress progress(out.get(), delay);
        run(progress);
    }
    std::string text(static_cast<std::size_t>(std::ftell(out.get())), '\0');
    std::rewind(out.get());
    text.resize(std::fread(text.data(), 1, text.size(), out.get()));
    return text;
}

const std::chrono::hours never(24);

TEST(LoadProgressTest, OnceShownThePhaseAndEveryLaterOneShowOnceInOrder)
{
    const std::string lines = linesOf(never, [](LoadProgress& progress) {
        progress.enter("parsing");
        progress.enter("analysis");
        progress.showFromNow();
        progress.showFromNow();
        progress.enter("evaluation");
    });
    EXPECT_TRUE(std::regex_match(lines, std::regex("velmora: analysis \\([0-9]+\\.[0-9] s\\)\n"
                                                   "velmora: evaluation \\([0-9]+\\.[0-9] s\\)\n")))
        << lines;
}

// Before the delay nothing shows, and the display ends with the load, without waiting for it.
TEST(LoadProgressTest, AShortLoadShowsNothing)
{
    EXPECT_EQ(linesOf(never, [](LoadProgress& progress) { progress.enter("parsing"); }), "");
}

} // namespace
} // namespace velmora::cli
