/*
 * Builds model texts by appending formatted blocks to one string through a back inserter. Variants
 * are derived from shared code so that they stay comparable: assemblyFirst reorders the text of
 * manyModels, deepInheritance and tooDeepChain both use appendChain, mathModel and plainModel both
 * use probeModel, and plainSystemModel takes its length from systemModel. No function keeps state,
 * so the same size gives the same text each time.
 */
#include "GeneratedModels.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

namespace velmora::benchmarks {

std::string manyModels(std::size_t size)
{
    std::string text;
    auto out = std::back_inserter(text);
    for (std::size_t i = 0; i < size; ++i) {
        fmt::format_to(out,
                       "Part{0}:\n    value is Real: {0}.5\n    scaled is Real: value * 2\n"
                       "    label is String: \"part {0}\"\n\n",
                       i);
    }
    fmt::format_to(out, "Assembly:\n");
    for (std::size_t i = 0; i < size; ++i) {
        fmt::format_to(out, "    part{0} is Part{0}\n", i);
    }
    return text;
}

std::string assemblyFirst(std::size_t size)
{
    const std::string text = manyModels(size);
    // The part blocks hold no such word, so the first match is the header of the assembly. With
    // size 0 the match is at 0 and nothing follows the moved assembly.
    const auto assembly = text.find("Assembly:");
    return text.substr(assembly) + "\n" + text.substr(0, assembly);
}

std::string dependencyChain(std::size_t size)
{
    // x0 has nothing before it to read, so it is written ahead of the loop; sizes 0 and 1
    // therefore give the same text.
    std::string text = "Chain:\n    x0 is Real: 1\n";
    auto out = std::back_inserter(text);
    for (std::size_t i = 1; i < size; ++i) {
        fmt::format_to(out, "    x{} is Real: x{} + 1\n", i, i - 1);
    }
    return text;
}

std::string wideModel(std::size_t size)
{
    std::string text = "Wide:\n";
    auto out = std::back_inserter(text);
    for (std::size_t i = 0; i < size; ++i) {
        fmt::format_to(out, "    count{0} is Int: {0}\n    share{0} is Real: {0} / 4\n", i);
    }
    return text;
}

namespace {

// Chain `chain` of `depth` models, each extending the one before with a member of its own.
void appendChain(std::string& text, std::size_t chain, std::size_t depth)
{
    auto out = std::back_inserter(text);
    fmt::format_to(out, "Level{}_0:\n    v0 is Real: 1\n\n", chain);
    for (std::size_t level = 1; level < depth; ++level) {
        // Level 1 of chain 0 becomes "Level0_1 is Level0_0" with v1 computed from the inherited
        // v0, so evaluating a member reaches up through the whole chain.
        fmt::format_to(out, "Level{0}_{1} is Level{0}_{2}:\n    v{1} is Real: v{2} + 1\n\n", chain,
                       level, level - 1);
    }
}

} // namespace

std::string deepInheritance(std::size_t size)
{
    std::string text;
    for (std::size_t chain = 0; chain < size; ++chain) {
        appendChain(text, chain, inheritanceDepth);
    }
    auto out = std::back_inserter(text);
    fmt::format_to(out, "Tower:\n");
    for (std::size_t chain = 0; chain < size; ++chain) {
        // Levels count from 0, so a depth of 32 ends at Level0_31, the last model appendChain
        // wrote for the chain.
        fmt::format_to(out, "    top{0} is Level{0}_{1}\n", chain, inheritanceDepth - 1);
    }
    return text;
}

std::string tooDeepChain(std::size_t size)
{
    std::string text;
    // One more than size, as the first level extends nothing: size models then extend another one.
    appendChain(text, 0, size + 1);
    return text;
}

namespace {

// A model "Probe" with `size` groups of three members; `members` is the format of one group,
// its member index in place of {0}.
std::string probeModel(std::size_t size, const char* members)
{
    std::string text = "Probe:\n";
    auto out = std::back_inserter(text);
    for (std::size_t i = 0; i < size; ++i) {
        // The format is a parameter, not a constant, so fmt can't check it at compile time; a
        // malformed one throws fmt::format_error here.
        fmt::format_to(out, fmt::runtime(members), i);
    }
    return text;
}

} // namespace

std::string mathModel(std::size_t size)
{
    return probeModel(size,
                      "    p{0} is Math.Vec3: Math.Vec3.from_xyz({0}, 1, 2) + Math.Vec3.X_AXIS()\n"
                      "    d{0} is Real: p{0} * p{0}\n    l{0} is Real: p{0}.length()\n");
}

std::string plainModel(std::size_t size)
{
    // Keeps the three member names of mathModel's groups. Group 2 gives p2 = 6, d2 = 36 and l2 =
    // 3.
    return probeModel(size, "    p{0} is Real: {0} + 1 + 2 + 1\n"
                            "    d{0} is Real: p{0} * p{0}\n    l{0} is Real: p{0} / 2\n");
}

std::string systemModel(std::size_t size)
{
    std::string text = "const Steel is Physics.Charges.Material:\n    density: 7800\n";
    auto out = std::back_inserter(text);
    // Rounds up, so that a partly filled group is counted: 17 bodies give 32 / 16 = 2 groups, 0
    // bodies give none.
    const std::size_t groups = (size + bodiesPerGroup - 1) / bodiesPerGroup;
    for (std::size_t group = 0; group < groups; ++group) {
        fmt::format_to(out, "\nGroup{} is Physics3D.System:\n", group);
        // Cuts the last group short: with 17 bodies, group 1 holds body 16 alone.
        const std::size_t end = std::min(size, (group + 1) * bodiesPerGroup);
        for (std::size_t i = group * bodiesPerGroup; i < end; ++i) {
            fmt::format_to(out,
                           "    body{} is Physics3D.Bodies.RigidBody:\n"
                           "        hull is Physics3D.Charges.Box:\n"
                           "            material: Steel\n",
                           i);
        }
    }
    text += "\nProbe is Physics3D.System:\n";
    for (std::size_t group = 0; group < groups; ++group) {
        fmt::format_to(out, "    group{0} is Group{0}\n", group);
    }
    return text;
}

std::string plainSystemModel(std::size_t size)
{
    const std::string system = systemModel(size);
    const auto lines = static_cast<std::size_t>(std::count(system.begin(), system.end(), '\n'));
    std::string text = "Probe:\n";
    auto out = std::back_inserter(text);
    // Starts at 1 because the header "Probe:" is itself one of the lines. systemModel(1) has 10
    // lines, blank ones included, which gives the header and body1 to body9.
    for (std::size_t i = 1; i < lines; ++i) {
        fmt::format_to(out, "    body{0} is Real: {0}\n", i);
    }
    return text;
}

} // namespace velmora::benchmarks
