#pragma once

#include "kvoSDK/Simulation.h"
#include "kvovelmora/KvoCache.h"
#include "velmora/Plugin.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kvovelmora {

// Lets model files import engine scene files (".kvo", ".akvo"): the file is read into a fresh
// simulation and its collision shapes are moved into the shape cache, when there is one.
class KvoPlugin : public velmora::Plugin {
public:
    // The cache may be null.
    explicit KvoPlugin(std::shared_ptr<KvoCache> cache);

    // Reading engine files is not built yet: logs an error and makes no document.
    velmora::DocPtr parse(const std::string& input, velmora::ImportPtr import,
                          velmora::ErrorReporter& reporter) override;
    std::vector<std::string> getExtensions() override;
    void setPrecision(std::int32_t precision) override;
    // False: parse takes the file's path.
    bool wantsFileContents() override;
    ~KvoPlugin() override = default;

    const std::shared_ptr<KvoCache>& getCache() const { return m_cache; }
    std::int32_t getPrecision() const { return m_precision; }
    // The simulation the last parsed file was read into; null before the first.
    kvoSDK::Simulation* getSimulation() const { return m_simulation.get(); }

private:
    std::shared_ptr<KvoCache> m_cache;
    kvoSDK::SimulationRef m_simulation;
    std::int32_t m_precision = 10;
};

} // namespace kvovelmora
