/*
 * Turns type-not-found errors into one line of advice about missing dependencies. The errors are
 * walked in order: each type name is matched to a built-in bundle, the error's source file to the
 * bundle of its document, and errors whose bundle already lists the dependency are dropped. The
 * first one left fixes both the bundle the hint is about and the error it follows; later ones just
 * add names for that same bundle.
 */
#include "velmora/DependencyHint.h"

#include "velmora/BuiltinBundleList.h"
#include "velmora/BundleConfig.h"
#include "velmora/DocumentContext.h"
#include "velmora/StringParameterError.h"
#include "velmora/VelmoraContext.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

namespace velmora {

namespace {

constexpr std::string_view builtinBundleNames[] = {
#define VELMORA_BUILTIN_BUNDLE(name) #name,
    VELMORA_BUILTIN_BUNDLES
#undef VELMORA_BUILTIN_BUNDLE
};

// The built-in bundle a type name starts with ("Physics3D" of "Physics3D.Bodies.RigidBody"), or
// nothing.
std::string_view builtinBundleOf(std::string_view typeName)
{
    // Without a dot, find gives npos and substr the whole name, so a bare "Physics3D" or "System"
    // counts as naming no bundle.
    const std::string_view first = typeName.substr(0, typeName.find('.'));
    if (first.size() == typeName.size()) {
        return {};
    }
    const auto found =
        std::find(std::begin(builtinBundleNames), std::end(builtinBundleNames), first);
    // Returns the table's entry and not a view into the argument, so the result does not depend on
    // the lifetime of the error's text.
    return found == std::end(builtinBundleNames) ? std::string_view() : *found;
}

// The bundle a file of the load belongs to; null for a file of none or of no known document.
const Bundle::BundleConfig* bundleOf(const Core::Api::VelmoraContext& context,
                                     const std::string& sourceId)
{
    for (const auto& document : context.getDocuments()) {
        // The paths are compared as text: a source id spelled differently from the document's path
        // finds no bundle.
        if (document->path.string() == sourceId) {
            return document->bundle->name == Bundle::defaultBundleName ? nullptr
                                                                       : document->bundle.get();
        }
    }
    return nullptr;
}

bool dependsOn(const Bundle::BundleConfig& bundle, std::string_view name)
{
    return std::any_of(
        bundle.dependencies.begin(), bundle.dependencies.end(), [name](const Token& entry) {
            // The name alone decides; whatever else splitDependency separates from it is ignored
            // here.
            return Bundle::splitDependency(Bundle::dependencyText(entry)).first == name;
        });
}

} // namespace

std::optional<DependencyHint> findDependencyHint(const Core::Api::VelmoraContext& context,
                                                 const Errors& errors)
{
    std::optional<DependencyHint> hint;
    const Bundle::BundleConfig* lacking = nullptr;
    std::vector<std::string_view> missing;
    for (std::size_t i = 0; i < errors.size(); ++i) {
        const auto* notFound = dynamic_cast<const TypeNotFound*>(errors[i].get());
        const std::string_view builtin =
            notFound ? builtinBundleOf(notFound->getParameter()) : std::string_view();
        if (builtin.empty()) {
            continue;
        }
        const Bundle::BundleConfig* bundle = bundleOf(context, errors[i]->getSourceId());
        // Bundles are told apart by the path of their configuration, so errors from several files
        // of one bundle gather in one hint. Errors of a second bundle are passed over.
        if (!bundle || dependsOn(*bundle, builtin) ||
            (lacking && lacking->configPath != bundle->configPath)) {
            continue;
        }
        if (!lacking) {
            lacking = bundle;
            hint = DependencyHint{i, {}};
        }
        // Keeps the order of the first misses without repeats: Physics3D, Math, Physics3D gives
        // Physics3D, Math.
        if (std::find(missing.begin(), missing.end(), builtin) == missing.end()) {
            missing.push_back(builtin);
        }
    }
    if (!hint) {
        return hint;
    }
    std::string names;
    std::string entries;
    for (const std::string_view name : missing) {
        if (!names.empty()) {
            names += ", ";
            entries += ", ";
        }
        names += name;
        entries += '"' + std::string(name) + '"';
    }
    // With Physics3D and Math missing, the line ends in: add "Physics3D", "Math" to the
    // dependencies of the configuration file. The quotes are those of the entries, while the names
    // earlier in the line go without.
    hint->text = "bundle \"" + lacking->name + "\" uses types of " + names +
                 " without depending on " + (missing.size() > 1 ? "them" : "it") + ": add " +
                 entries + " to the dependencies of " + lacking->configPath.string();
    return hint;
}

} // namespace velmora
