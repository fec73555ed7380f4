/*
 * Decides which bundles a context takes from the process-wide cache and which it reads itself.
 * Shared bundle paths are recorded in a set beside the ordinary search list, and a configuration
 * found under one of them is fetched from the cache. Documents of such bundles can come from there
 * too, provided their joint analysis is clean.
 */
#include "velmora/VelmoraContextInternal.h"

#include "velmora/DocumentContext.h"
#include "velmora/ErrorReporter.h"
#include "velmora/Log.h"
#include "velmora/SharedAnalysis.h"
#include "velmora/SharedBundles.h"

namespace velmora::Core::Api {

VelmoraContextInternal::VelmoraContextInternal(std::vector<std::string> bundlePaths)
    : m_bundlePaths(std::move(bundlePaths))
    , m_registry(std::make_shared<Registry>())
    , m_runtimeContext(std::make_unique<RuntimeContext>(std::make_shared<ErrorReporter>()))
{}

VelmoraContextInternal::~VelmoraContextInternal() = default;

void VelmoraContextInternal::appendSharedBundlePath(std::string path)
{
    std::filesystem::path shared(path);
    // "lib/" has no filename part, so its parent "lib" is stored; this matches what parent_path
    // gives for a configuration in that directory.
    m_sharedBundlePaths.insert(shared.has_filename() ? shared : shared.parent_path());
    m_bundlePaths.push_back(std::move(path));
}

bool VelmoraContextInternal::onSharedPath(const std::filesystem::path& configPath) const
{
    // A bundle path holding a configuration is one bundle; else its subdirectories are.
    const auto directory = configPath.parent_path();
    // With "lib" shared, a configuration directly in "lib" or in "lib/a" matches, but one in
    // "lib/a/b" does not.
    return m_sharedBundlePaths.contains(directory) ||
           m_sharedBundlePaths.contains(directory.parent_path());
}

Bundle::BundleConfig
VelmoraContextInternal::readConfig(const std::filesystem::path& configPath) const
{
    return onSharedPath(configPath) ? SharedBundles::configuration(configPath)->config
                                    : Bundle::readBundleConfig(configPath);
}

std::filesystem::path VelmoraContextInternal::configFile(const Bundle::BundleConfig& bundle) const
{
    return onSharedPath(bundle.configPath) ? SharedBundles::configuration(bundle.configPath)->file
                                           : std::filesystem::weakly_canonical(bundle.configPath);
}

std::shared_ptr<const SharedBundles> VelmoraContextInternal::findSharedBundles(
    const std::vector<std::pair<const Bundle::BundleConfig*, std::filesystem::path>>& toRead) const
{
    std::vector<SharedBundles::BundleFile> bundles;
    for (const auto& [bundle, file] : toRead) {
        if (onSharedPath(bundle->configPath)) {
            bundles.emplace_back(bundle, file);
        }
    }
    if (bundles.empty()) {
        return nullptr;
    }
    auto shared = SharedBundles::find(bundles);
    // When the analysis is not clean, parseBundles gets null and reads the files for this context,
    // so parse errors reach its own reporter.
    return shared->getAnalysis()->isClean() ? shared : nullptr;
}

// Needs m_sharedBundles to be set, since it is dereferenced at once.
void VelmoraContextInternal::ownSharedDocuments()
{
    const auto& analysis = *m_sharedBundles->getAnalysis();
    for (auto& context : m_documents) {
        if (context->document && analysis.holds(*context->document)) {
            // The text already held is parsed again, so the file is not read a second time.
            auto own = std::make_shared<DocumentContext>(context->bundle, context->path.string(),
                                                         context->text);
            parseDocument(*own, *getErrorReporter());
            context = std::move(own);
        }
    }
    // Released only after the loop, because the analysis reference used there belongs to this set.
    m_sharedBundles.reset();
}

void VelmoraContextInternal::registerPlugin(std::shared_ptr<Plugin> plugin)
{
    for (const auto& extension : plugin->getExtensions()) {
        // The first plug-in keeps a contested extension; the later one still gets its other
        // extensions.
        if (!m_plugins.try_emplace(extension, plugin).second) {
            VELMORA_LOG_WARN("Conflicting plugins for file extension: {}", extension);
        }
    }
}

} // namespace velmora::Core::Api
