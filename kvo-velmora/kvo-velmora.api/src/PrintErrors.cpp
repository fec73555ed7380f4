/*
 * Formats errors as text and prints them in bold red, followed by a suggestion to migrate when a
 * dependency error points at another version of a built-in bundle. Printing is built on the two
 * other functions, which return their results and print nothing themselves.
 */
#include "kvovelmora/KvoVelmoraApi.h"

#include "kvovelmora/KvoVelmoraErrorFormatter.h"

#include "velmora/StringParameterError.h"

#include <fmt/color.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace kvovelmora {

namespace {

// The built-in bundles whose older versions the migration tool knows.
constexpr std::array<std::string_view, 10> migratableBundles{
    "Math",     "Physics", "Physics1D", "Physics3D",  "DriveTrain",
    "Robotics", "Visuals", "Terrain",   "Simulation", "Urdf"};

} // namespace

void print_errors(const velmora::Errors& errors, const std::string& name)
{
    for (const auto& text : get_error_strings(errors)) {
        fmt::print(fmt::emphasis::bold | fmt::fg(fmt::rgb(0xFF0000)), "{}\n", text);
    }
    const std::string hint = check_if_migrate_hint_is_justified(supportedBundleVersion, errors);
    if (!hint.empty()) {
        fmt::print(fmt::emphasis::bold,
                   "Dependency errors might be due to upgrade. If so, try running: "
                   "velmora_migrate --from-version {} {}\n",
                   hint, name);
    }
}

// Returns the version of the first dependency error that justifies the hint, or an empty string,
// which print_errors takes as no hint. Later errors are not looked at, so the hint names one
// version even when several bundles differ.
std::string check_if_migrate_hint_is_justified(const std::string& current_version,
                                               const velmora::Errors& errors)
{
    for (const auto& error : errors) {
        const auto* dependency = dynamic_cast<const velmora::DependencyNotSatisfied*>(error.get());
        if (dependency == nullptr) {
            continue;
        }
        const std::string entry = dependency->getParameter();
        // An entry "Physics==1.2.0" gives the bundle "Physics" and the version "1.2.0". Without
        // "==" the whole entry is the bundle and the version stays empty, which rules out a hint.
        const auto separator = entry.find("==");
        const std::string bundle = entry.substr(0, separator);
        const std::string version =
            separator == std::string::npos ? "" : entry.substr(separator + 2);
        if (std::find(migratableBundles.begin(), migratableBundles.end(), bundle) !=
                migratableBundles.end() &&
            !version.empty() && version != current_version) {
            return version;
        }
    }
    return "";
}

std::vector<std::string> get_error_strings(const velmora::Errors& errors)
{
    KvoVelmoraErrorFormatter formatter;
    std::vector<std::string> texts;
    texts.reserve(errors.size());
    for (const auto& error : errors) {
        texts.push_back(formatter.format(*error));
    }
    return texts;
}

} // namespace kvovelmora
