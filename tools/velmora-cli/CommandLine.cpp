/*
 * Turns the argument list into a CommandLine, or throws std::invalid_argument with a message for
 * the user. One pass over the arguments converts and checks each value on its own; the checks that
 * involve several options wait until the pass is over, so the order of the options does not matter
 * to them. The planned length of a simulation is tested last, with the same step arithmetic that
 * the run uses, so that an excessive run is refused before a model is loaded.
 */
#include "CommandLine.h"
#include "SimulationRun.h"

#include "kvo/Defaults.h"
#include "kvovelmora/KvoPlugin.h"
#include "velmora/Uuid.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace velmora::cli {

// The defaults named in this text are typed by hand. 100 errors, the level warn and a count of 1
// for --every repeat the initializers in CommandLine, and 10 digits repeats
// defaultExportPrecision, so a change there needs one here.
const char* const usageText =
    "usage: velmora [OPTION]... FILE\n"
    "\n"
    "Loads the model of FILE (the named one, else the last model of the file) with the\n"
    "bundles it needs, prints its errors one a line to standard error and its evaluated\n"
    "object tree as JSON to standard output (nothing there when it has errors).\n"
    "\n"
    "  --model NAME           load the model NAME of FILE\n"
    "  --bundle-path DIR      look for bundles in the folder DIR too (repeatable)\n"
    "  --uuid-namespace UUID  name-based uuids in the namespace UUID, the same in every run\n"
    "  --check                print the errors only, no object tree; the model is mapped into\n"
    "                         the engine as --engine maps it, so the check fails where that does\n"
    "  --engine               map the model into the engine and print what it holds instead:\n"
    "                         assemblies, bodies with their masses, centres of mass, inertia\n"
    "                         diagonals and geometries' shapes, joints\n"
    "  --simulate SECONDS     map the model into the engine, step it for SECONDS (the last step\n"
    "                         shortened to end there) and print its bodies' world positions,\n"
    "                         rotations and velocities and its hinge and prismatic joints'\n"
    "                         angles and speeds as one JSON object a line instead of the tree\n"
    "  --time-step H          step by H seconds (default the simulation's)\n"
    "  --every N              print every Nth step (default 1) besides the start and the end\n"
    "  --max-overlapping-pairs N\n"
    "                         with --simulate or --view: a step takes bodies overlapping in\n"
    "                         up to N pairs, or 16 for each body if more (default 30000)\n"
    "  --export FILE          map the model into the engine and write its top assembly to\n"
    "                         FILE as model text instead of the tree (meshes inline; \"-\" for\n"
    "                         standard output); sub-assemblies are left out with a warning\n"
    "  --precision N          with --export: N digits after the point (default 10, 0 to 100)\n"
    "  --view                 show the model in a window and step it ('e' pauses and resumes\n"
    "                         the stepping, 'c' hides and shows the collision geometries drawn\n"
    "                         for bodies without visuals, '1' to '9' and 'N' load it again\n"
    "                         from FILE, the space bar takes the camera home, Escape closes\n"
    "                         the window); exit status 2 without a display, 1 for a step\n"
    "                         the engine refuses\n"
    "  --max-errors N         print at most N errors (default 100), then how many were left out\n"
    "  --log-level LEVEL      the library's log lines of LEVEL and above on standard error:\n"
    "                         trace, debug, info, warn (default), error, critical or off\n"
    "  --version              print the version and exit\n"
    "  -h, --help             print this help and exit\n"
    "\n"
    "Exit status: 0 when the model loaded without an error; 1 when an error was reported or\n"
    "logged (a body the simulation held still for a state that is not finite, say), the load\n"
    "raised, the output could not be written or the model could not be exported; 2 for a\n"
    "malformed command line.\n";

namespace {

// Asks for the status once and answers both questions from it. The overload with an error code
// does not throw for a path it cannot look up, so the user gets the message naming the option
// instead of a filesystem exception. Links are followed, so a link to a folder passes.
void checkFolder(const std::string& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status))
        throw std::invalid_argument("--bundle-path " + path + ": no such folder");
    if (!std::filesystem::is_directory(status))
        throw std::invalid_argument("--bundle-path " + path + ": not a folder");
}

// Converts the whole of the text to a finite number of seconds; `positive` also rules out zero,
// which a time step needs because it becomes a divisor. A run of 0 seconds is allowed.
double seconds(const std::string& option, const std::string& text, bool positive)
{
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use and still reports success, so "0.5s"
    // is caught only by comparing the end. It also accepts "inf" and "nan", hence the test for a
    // finite value, while "1e999" comes back as a range error.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
        value < 0.0 || (positive && value == 0.0))
        throw std::invalid_argument(option + " needs a " +
                                    (positive ? "positive" : "non-negative") +
                                    " number of seconds, not " + text);
    return value;
}

// Converts the whole of the text to an unsigned count. For an unsigned type from_chars takes no
// minus sign, so "-1" is refused instead of wrapping to a huge number; empty text, "10x" and a
// number too large for std::size_t are refused as well.
std::size_t count(const std::string& option, const std::string& text)
{
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument(option + " needs a count, not " + text);
    return value;
}

// Refuses a run of more than maximumSteps steps: `seconds` divided by the step would otherwise
// run for ever, or overflow the count.
void checkStepCount(double seconds, double step)
{
    // The count stays a double until it has been compared, because a quotient can exceed what an
    // integer holds. For example, 10 seconds in steps of 1e-9 s make 1e10 steps, above the limit
    // of 1e9, and a quotient that overflows to infinity is refused by the same comparison.
    const double steps = plannedStepCount(seconds, step);
    if (steps > static_cast<double>(maximumSteps)) {
        // Whole up to where a double still counts every step, three digits beyond.
        const auto count =
            steps < 1e15 ? fmt::format("{:.0f}", steps) : fmt::format("{:.3g}", steps);
        throw std::invalid_argument(
            fmt::format("--simulate {} with a time step of {} s makes {} steps; at most {} are run",
                        seconds, step, count, maximumSteps));
    }
}

} // namespace

// A repeated option replaces its earlier value, except --bundle-path, which adds a folder each
// time in the order given. --help and --version lift only the demand for a model file; the other
// checks still apply beside them.
CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine commandLine;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Consumes the next argument as the value of the current option: it advances the loop's
        // own index, so the loop then goes on behind the value. The value is taken whatever it
        // looks like, which lets "--export -" through, but also makes "--model --check" load a
        // model named "--check". The result refers into `arguments`, and no copy is made here.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size())
                throw std::invalid_argument(argument + " needs a value");
            return arguments[++i];
        };
        if (argument == "-h" || argument == "--help") {
            commandLine.help = true;
        } else if (argument == "--version") {
            commandLine.version = true;
        } else if (argument == "--check") {
            commandLine.check = true;
        } else if (argument == "--engine") {
            commandLine.engine = true;
        } else if (argument == "--simulate") {
            commandLine.simulateSeconds = seconds(argument, value(), false);
        } else if (argument == "--time-step") {
            commandLine.timeStep = seconds(argument, value(), true);
        } else if (argument == "--every") {
            // Zero is refused because runSimulation takes the step number modulo this count.
            commandLine.every = count(argument, value());
            if (commandLine.every == 0)
                throw std::invalid_argument("--every needs a count of at least 1");
        } else if (argument == "--max-overlapping-pairs") {
            commandLine.maxOverlappingPairs = count(argument, value());
        } else if (argument == "--view") {
            commandLine.view = true;
        } else if (argument == "--export") {
            commandLine.exportFile = value();
        } else if (argument == "--precision") {
            // The bound is tested at full width, before the narrowing to 32 bits; the other way
            // round 4294967297 would become 1 and pass. The text is kept for the message.
            const std::string& text = value();
            const std::size_t digits = count(argument, text);
            if (digits > static_cast<std::size_t>(kvovelmora::KvoPlugin::maximumPrecision))
                throw std::invalid_argument(
                    "--precision needs a count of digits from 0 to " +
                    std::to_string(kvovelmora::KvoPlugin::maximumPrecision) + ", not " + text);
            commandLine.precision = static_cast<std::uint32_t>(digits);
        } else if (argument == "--model") {
            commandLine.modelName = value();
        } else if (argument == "--bundle-path") {
            const std::string& path = value();
            // Checked before it is stored, so bundlePaths holds only paths that were folders at
            // the time of parsing.
            checkFolder(path);
            commandLine.bundlePaths.push_back(path);
        } else if (argument == "--uuid-namespace") {
            const std::string& uuid = value();
            if (!Core::isValidUuid(uuid))
                throw std::invalid_argument("--uuid-namespace " + uuid + " is not a uuid");
            commandLine.uuidNamespace = uuid;
        } else if (argument == "--log-level") {
            commandLine.logLevel = value();
        } else if (argument == "--max-errors") {
            commandLine.maxErrors = count(argument, value());
        } else if (argument.starts_with("-")) {
            // Catches what starts with a dash and matched no branch above, a lone "-" included:
            // that stands for standard output only as the value of --export. A model file whose
            // name starts with a dash has to be written with a folder in front, as in "./-name".
            throw std::invalid_argument("unknown option " + argument);
        } else if (commandLine.modelFile.empty()) {
            commandLine.modelFile = argument;
        } else {
            throw std::invalid_argument("only one model file can be loaded at a time");
        }
    }
    if (!commandLine.help && !commandLine.version && commandLine.modelFile.empty())
        throw std::invalid_argument("no model file given");
    // Each term is a bool that counts as 0 or 1 in the sum, so "--check --engine" gives 2 and is
    // refused, while none or one of the five passes. A new mode that replaces the output belongs
    // in this sum.
    if (commandLine.engine + commandLine.simulateSeconds.has_value() +
            commandLine.exportFile.has_value() + commandLine.check + commandLine.view >
        1)
        throw std::invalid_argument(
            "--check, --engine, --simulate, --export and --view exclude each other");
    // `every` is a plain number and not an optional, so a value of 1 counts as not given.
    if ((commandLine.timeStep || commandLine.every != 1) && !commandLine.simulateSeconds)
        throw std::invalid_argument("--time-step and --every go with --simulate");
    if (commandLine.maxOverlappingPairs && !commandLine.simulateSeconds && !commandLine.view)
        throw std::invalid_argument("--max-overlapping-pairs goes with --simulate or --view");
    if (commandLine.precision && !commandLine.exportFile)
        throw std::invalid_argument("--precision goes with --export");
    // Has to wait for the end of the loop, since --time-step may follow --simulate. Without
    // --time-step the default step is used for the count.
    if (commandLine.simulateSeconds)
        checkStepCount(*commandLine.simulateSeconds,
                       commandLine.timeStep.value_or(kvo::defaults::timeStep));
    return commandLine;
}

} // namespace velmora::cli
