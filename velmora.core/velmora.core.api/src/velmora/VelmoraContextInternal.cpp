#include "velmora/VelmoraContextInternal.h"

#include "velmora/DocumentContext.h"
#include "velmora/ErrorReporter.h"
#include "velmora/Log.h"
#include "velmora/SharedAnalysis.h"
#include "velmora/SharedBundles.h"

#include <algorithm>

namespace velmora::Core::Api {

VelmoraContextInternal::VelmoraContextInternal(std::vector<std::string> bundlePaths)
    : m_bundlePaths(std::move(bundlePaths))
    , m_registry(std::make_shared<Registry>())
    , m_runtimeContext(std::make_unique<RuntimeContext>(std::make_shared<ErrorReporter>()))
{}

VelmoraContextInternal::~VelmoraContextInternal() = default;

void VelmoraContextInternal::appendSharedBundlePath(std::string path)
{
    m_sharedBundlePaths.push_back(std::filesystem::weakly_canonical(path));
    m_bundlePaths.push_back(std::move(path));
}

std::shared_ptr<const SharedBundles> VelmoraContextInternal::findSharedBundles(
    const std::vector<std::pair<const Bundle::BundleConfig*, std::filesystem::path>>& toRead) const
{
    // A bundle path holding a configuration is one bundle; else its subdirectories are.
    const auto onSharedPath = [this](const std::filesystem::path& configFile) {
        const auto directory = configFile.parent_path();
        return std::any_of(m_sharedBundlePaths.begin(), m_sharedBundlePaths.end(),
                           [&](const std::filesystem::path& shared) {
                               return directory == shared || directory.parent_path() == shared;
                           });
    };
    std::vector<SharedBundles::BundleFile> bundles;
    for (const auto& [bundle, configFile] : toRead) {
        if (onSharedPath(configFile)) {
            bundles.emplace_back(bundle, configFile);
        }
    }
    if (bundles.empty()) {
        return nullptr;
    }
    auto shared = SharedBundles::find(bundles);
    return shared->getAnalysis()->isClean() ? shared : nullptr;
}

void VelmoraContextInternal::ownSharedDocuments()
{
    const auto& analysis = *m_sharedBundles->getAnalysis();
    for (auto& context : m_documents) {
        if (context->document && analysis.holds(*context->document)) {
            auto own = std::make_shared<DocumentContext>(context->bundle, context->path.string(),
                                                         context->text);
            parseDocument(*own, *getErrorReporter());
            context = std::move(own);
        }
    }
    m_sharedBundles.reset();
}

void VelmoraContextInternal::registerPlugin(std::shared_ptr<Plugin> plugin)
{
    for (const auto& extension : plugin->getExtensions()) {
        if (!m_plugins.try_emplace(extension, plugin).second) {
            VELMORA_LOG_WARN("Conflicting plugins for file extension: {}", extension);
        }
    }
}

} // namespace velmora::Core::Api
