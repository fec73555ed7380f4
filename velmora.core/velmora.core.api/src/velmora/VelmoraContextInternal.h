#pragma once

// The state behind a VelmoraContext. The loading functions fill the documents and the
// analysis context; bundles register into the registry; plug-ins are kept per extension.

#include "velmora/Plugin.h"
#include "velmora/Registry.h"
#include "velmora/RuntimeContext.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace velmora {
class ErrorReporter;
struct DocumentContext;
} // namespace velmora

namespace velmora::Analysis {
class AnalysisContext;
}

namespace velmora::Bundle {
struct BundleConfig;
}

namespace velmora::Core::Api {

class SharedBundles;

// Parses the text of the document context into its document and gives the document its
// namespace; every import of the document gets it as its importing document.
void parseDocument(DocumentContext& context, ErrorReporter& reporter);

class VelmoraContextInternal {
public:
    using PluginTable = std::unordered_map<std::string, std::shared_ptr<Plugin>>;

    // No plug-ins, documents or analysis context; a new empty registry and error reporter;
    // random uuids.
    explicit VelmoraContextInternal(std::vector<std::string> bundlePaths);
    ~VelmoraContextInternal();
    VelmoraContextInternal(const VelmoraContextInternal&) = delete;
    VelmoraContextInternal& operator=(const VelmoraContextInternal&) = delete;

    // The parsed document of a model file, or an empty pointer when the file does not exist or
    // its bundle's dependencies are not satisfied.
    DocPtr parseFile(const std::string& path);
    // The parsed document of model text given directly, or an empty pointer when the text is
    // longer than a file may be.
    DocPtr parseString(std::string_view text);
    // Reads and parses every model file of the bundle and of its dependencies that the context
    // does not hold yet, and hands the imported files of other formats to their plug-ins; the
    // documents join the document list. On a context that shares no bundles yet, the bundles on
    // the shared bundle paths (but the root) join as shared documents.
    void parseBundles(const Bundle::BundleConfig& bundle);
    // Groups the documents into a new analysis context that replaces the previous one. When a
    // document of the context could change what the shared documents see, the context parses
    // its own copies of them first and shares nothing from then on.
    void createAnalysisContext();

    // Enters the plug-in under each of its extensions; an extension already taken keeps its
    // plug-in and logs a warning.
    void registerPlugin(std::shared_ptr<Plugin> plugin);
    // Extensions compare byte for byte.
    const PluginTable& getPlugins() const { return m_plugins; }

    // The directories searched for bundles, in order; a load may append one.
    std::vector<std::string>& getBundlePaths() { return m_bundlePaths; }
    const std::vector<std::string>& getBundlePaths() const { return m_bundlePaths; }
    // Appends a bundle path whose bundles the process's loads share.
    void appendSharedBundlePath(std::string path);
    // The configuration at the path: read once per process for a bundle on a shared bundle
    // path, else read now.
    Bundle::BundleConfig readConfig(const std::filesystem::path& configPath) const;
    // The file the bundle's configuration path names (the same for every way of writing it).
    std::filesystem::path configFile(const Bundle::BundleConfig& bundle) const;

    // Every parsed or plug-in document of the context, in load order.
    std::vector<std::shared_ptr<DocumentContext>>& getDocuments() { return m_documents; }

    // The latest analysis; empty until the first one.
    std::shared_ptr<Analysis::AnalysisContext> getAnalysisContext() const
    {
        return m_analysisContext;
    }

    std::shared_ptr<Registry> getRegistry() const { return m_registry; }
    // The runtime context's reporter: the context's only one.
    std::shared_ptr<ErrorReporter> getErrorReporter() const
    {
        return m_runtimeContext->getErrorReporter();
    }
    RuntimeContext& getRuntimeContext() { return *m_runtimeContext; }

private:
    // The configuration path is that of a bundle on a shared bundle path, as the bundle paths
    // find it.
    bool onSharedPath(const std::filesystem::path& configPath) const;
    // The shared set of the bundles to read that lie on a shared bundle path; empty when none
    // does or their analysis may not be shared.
    std::shared_ptr<const SharedBundles> findSharedBundles(
        const std::vector<std::pair<const Bundle::BundleConfig*, std::filesystem::path>>& toRead)
        const;
    // Replaces every shared document context by one of the context's own, parsed anew.
    void ownSharedDocuments();

    PluginTable m_plugins;
    std::vector<std::string> m_bundlePaths;
    // The shared bundle paths, without a closing separator, found by path equality.
    struct PathHash {
        std::size_t operator()(const std::filesystem::path& path) const
        {
            return std::filesystem::hash_value(path);
        }
    };
    std::unordered_set<std::filesystem::path, PathHash> m_sharedBundlePaths;
    std::shared_ptr<const SharedBundles> m_sharedBundles;
    std::vector<std::shared_ptr<DocumentContext>> m_documents;
    std::shared_ptr<Analysis::AnalysisContext> m_analysisContext;
    std::shared_ptr<Registry> m_registry;
    std::unique_ptr<RuntimeContext> m_runtimeContext;
};

} // namespace velmora::Core::Api
