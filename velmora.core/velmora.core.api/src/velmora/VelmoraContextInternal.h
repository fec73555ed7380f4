#pragma once

// The state behind a VelmoraContext. The loading functions fill the documents and the
// analysis context; bundles register into the registry; plug-ins are kept per extension.

#include "velmora/Plugin.h"
#include "velmora/Registry.h"
#include "velmora/RuntimeContext.h"

#include <memory>
#include <string>
#include <unordered_map>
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
    // The parsed document of model text given directly.
    DocPtr parseString(const std::string& text);
    // Reads and parses every model file of the bundle and of its dependencies and hands the
    // imported files of other formats to their plug-ins; the documents join the document list.
    void parseBundles(const Bundle::BundleConfig& bundle);
    // Groups the documents into a new analysis context that replaces the previous one.
    void createAnalysisContext();

    // Enters the plug-in under each of its extensions; an extension already taken keeps its
    // plug-in and logs a warning.
    void registerPlugin(std::shared_ptr<Plugin> plugin);
    // Extensions compare byte for byte.
    const PluginTable& getPlugins() const { return m_plugins; }

    // The directories searched for bundles, in order; a load may append one.
    std::vector<std::string>& getBundlePaths() { return m_bundlePaths; }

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
    PluginTable m_plugins;
    std::vector<std::string> m_bundlePaths;
    std::vector<std::shared_ptr<DocumentContext>> m_documents;
    std::shared_ptr<Analysis::AnalysisContext> m_analysisContext;
    std::shared_ptr<Registry> m_registry;
    std::unique_ptr<RuntimeContext> m_runtimeContext;
};

} // namespace velmora::Core::Api
