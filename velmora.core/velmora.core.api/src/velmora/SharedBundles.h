#pragma once

// velmora::Core::Api::SharedBundles: bundles whose documents and analysis every load of the
// process shares (Analysis::SharedAnalysis). The bundles on a context's shared bundle paths are
// read, parsed and analysed once per process, by the first load that needs exactly these
// bundles in this order, and held until releaseAll; so are their configurations. Any number of
// threads may look them up.

#include "velmora/BundleConfig.h"
#include "velmora/DocumentContext.h"

#include <filesystem>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace velmora::Analysis {
class SharedAnalysis;
}

namespace velmora::Core::Api {

class SharedBundles {
public:
    // A bundle to share, with the file its configuration path names.
    using BundleFile = std::pair<const velmora::Bundle::BundleConfig*, std::filesystem::path>;

    // The set of the bundles, in order, made when first asked for: every model file read,
    // parsed (with its namespace) and analysed alone. Raises what reading a file raises, and
    // keeps nothing then.
    static std::shared_ptr<const SharedBundles> find(const std::vector<BundleFile>& bundles);
    // The configuration at the path, of a bundle on a shared bundle path, read when first asked
    // for, and the file its path names. Raises what reading it raises, and keeps nothing then.
    struct Configuration {
        velmora::Bundle::BundleConfig config;
        std::filesystem::path file;
    };
    static std::shared_ptr<const Configuration> configuration(const std::filesystem::path& path);
    // Forgets every set and configuration: a later load reads its bundles again. Loads holding a
    // set keep it.
    static void releaseAll();

    const std::shared_ptr<const Analysis::SharedAnalysis>& getAnalysis() const
    {
        return m_analysis;
    }
    // The documents of the bundle whose configuration is that file, in the bundle's file
    // order; null for a bundle not in the set.
    const std::vector<std::shared_ptr<DocumentContext>>*
    documentsOf(const std::filesystem::path& configFile) const;

private:
    explicit SharedBundles(const std::vector<BundleFile>& bundles);

    std::map<std::filesystem::path, std::vector<std::shared_ptr<DocumentContext>>> m_documents;
    std::shared_ptr<const Analysis::SharedAnalysis> m_analysis;
};

} // namespace velmora::Core::Api
