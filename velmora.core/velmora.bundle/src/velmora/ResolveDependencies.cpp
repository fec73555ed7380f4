/*
 * Walks the dependencies of a root bundle depth first and appends each accepted bundle to the
 * root's resolvedDependencies, which doubles as the record of names already handled. An entry is
 * looked up in that list first, then in a catalog over the bundle paths. A missing bundle or a
 * version mismatch is reported at the dependency's token and makes the result false, but the walk
 * goes on, so one call can report several failures.
 */
#include "velmora/FindBundle.h"

#include "velmora/ErrorReporter.h"
#include "velmora/Log.h"
#include "velmora/StringParameterError.h"

namespace velmora::Bundle::FindBundle {

namespace {

void reportUnsatisfied(ErrorReporter& errorReporter, const BundleConfig& requiring,
                       const Token& dependency, const std::string& entry)
{
    errorReporter.reportError(DependencyNotSatisfied::create(dependency.line, dependency.column,
                                                             requiring.configPath.string(), entry));
}

} // namespace

bool resolveDependencies(BundleConfig& root, const std::vector<std::string>& bundlePaths,
                         ErrorReporter& errorReporter, const ConfigReader& read)
{
    bool ok = true;
    BundleCatalog catalog(bundlePaths, read);
    // The root and the catalog's records stay in place while they wait here.
    std::vector<const BundleConfig*> stack{&root};
    while (!stack.empty()) {
        const BundleConfig& current = *stack.back();
        stack.pop_back();
        for (const auto& dependency : current.dependencies) {
            const auto entry = dependencyText(dependency);
            const auto [name, version] = splitDependency(entry);

            bool resolved = false;
            for (const auto& found : root.resolvedDependencies) {
                if (found.name != name) {
                    continue;
                }
                resolved = true;
                // Versions are compared as exact text, and an entry without one accepts what was
                // resolved first: after "Math==1.0", "Math" passes and "Math==2.0" fails.
                if (!version.empty() && version != found.version) {
                    VELMORA_LOG_ERROR("Mismatch in version for {}, both {} and {} found", name,
                                      found.version, version);
                    reportUnsatisfied(errorReporter, current, dependency, entry);
                    ok = false;
                }
            }
            if (resolved) {
                continue;
            }

            const auto* candidate = catalog.find(name);
            if (!candidate) {
                VELMORA_LOG_ERROR("Dependency {} not found", name);
                reportUnsatisfied(errorReporter, current, dependency, entry);
                ok = false;
            } else if (!version.empty() && version != candidate->version) {
                VELMORA_LOG_ERROR("Bundle {} depends on {} of version {} but found version {}",
                                  current.name, name, version, candidate->version);
                reportUnsatisfied(errorReporter, current, dependency, entry);
                ok = false;
            } else {
                // A bundle is pushed just when its name is first accepted, so a dependency cycle
                // ends: the next mention of the name is answered by the list above.
                stack.push_back(candidate);
                root.resolvedDependencies.push_back(*candidate);
            }
        }
    }
    return ok;
}

} // namespace velmora::Bundle::FindBundle
