/*
 * Keeps a process-wide cache of bundle sets and bundle configurations. A lookup takes the one
 * mutex, returns the cached entry or builds it on the spot, and hands out shared ownership, so an
 * entry outlives its removal from the cache for as long as a load holds it. Building a set reads
 * its files, parses them and analyses them together.
 */
#include "velmora/SharedBundles.h"

#include "velmora/ErrorReporter.h"
#include "velmora/ReadFile.h"
#include "velmora/SharedAnalysis.h"
#include "velmora/VelmoraContextInternal.h"

#include <mutex>

namespace velmora::Core::Api {

namespace fs = std::filesystem;

namespace {

// The sets made so far, by the files of their bundles' configurations, in order, and the
// configurations read so far, by their paths.
struct SharedBundleSets {
    // Guards both maps and stays locked while an entry is built. It is not recursive, so nothing
    // reached from the SharedBundles constructor may call find, configuration or releaseAll.
    std::mutex mutex;
    std::map<std::vector<fs::path>, std::shared_ptr<const SharedBundles>> sets;
    std::map<fs::path, std::shared_ptr<const SharedBundles::Configuration>> configurations;
};

SharedBundleSets& sharedBundleSets()
{
    static SharedBundleSets sets;
    return sets;
}

} // namespace

SharedBundles::SharedBundles(const std::vector<BundleFile>& bundles)
{
    // Every file is read before any is parsed.
    std::vector<std::shared_ptr<DocumentContext>> documents;
    for (const auto& [bundle, configFile] : bundles) {
        auto& own = m_documents[configFile];
        // The caller only lends its BundleConfig, so the documents get a copy they can keep.
        const auto record = std::make_shared<const Bundle::BundleConfig>(*bundle);
        for (const auto& file : bundle->files) {
            own.push_back(std::make_shared<DocumentContext>(record, file.string(), readFile(file)));
            documents.push_back(own.back());
        }
    }
    // Parse errors go to a reporter of the set's own, not to that of the load that happened to
    // come first.
    const auto reporter = std::make_shared<ErrorReporter>();
    for (const auto& context : documents) {
        parseDocument(*context, *reporter);
    }
    m_analysis = Analysis::SharedAnalysis::analyse(std::move(documents), reporter);
}

std::shared_ptr<const SharedBundles> SharedBundles::find(const std::vector<BundleFile>& bundles)
{
    std::vector<fs::path> key;
    key.reserve(bundles.size());
    for (const auto& bundle : bundles) {
        key.push_back(bundle.second);
    }
    auto& sets = sharedBundleSets();
    // The first load that needs a set makes it; one that needs it meanwhile waits for it.
    const std::lock_guard lock(sets.mutex);
    // Order is part of the key: bundles a, b and bundles b, a make two separate sets.
    auto& set = sets.sets[key];
    if (!set) {
        try {
            set = std::shared_ptr<const SharedBundles>(new SharedBundles(bundles));
        } catch (...) {
            // The lookup above has already inserted a null entry, which is removed before the
            // exception goes on.
            sets.sets.erase(key);
            throw;
        }
    }
    return set;
}

std::shared_ptr<const SharedBundles::Configuration>
SharedBundles::configuration(const fs::path& path)
{
    auto& sets = sharedBundleSets();
    const std::lock_guard lock(sets.mutex);
    auto& configuration = sets.configurations[path];
    if (!configuration) {
        try {
            configuration = std::make_shared<const Configuration>(
                Configuration{Bundle::readBundleConfig(path), fs::weakly_canonical(path)});
        } catch (...) {
            sets.configurations.erase(path);
            throw;
        }
    }
    return configuration;
}

void SharedBundles::releaseAll()
{
    auto& sets = sharedBundleSets();
    const std::lock_guard lock(sets.mutex);
    sets.sets.clear();
    sets.configurations.clear();
}

const std::vector<std::shared_ptr<DocumentContext>>*
SharedBundles::documentsOf(const fs::path& configFile) const
{
    // The pointer returned leads into this set, so the caller must hold the set while using it.
    const auto found = m_documents.find(configFile);
    return found == m_documents.end() ? nullptr : &found->second;
}

void releaseSharedBundles()
{
    SharedBundles::releaseAll();
}

} // namespace velmora::Core::Api
