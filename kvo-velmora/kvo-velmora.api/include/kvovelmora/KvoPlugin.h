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
// simulation, its assembly exported as a document whose triangle meshes name their shapes by
// uuid, and its collision shapes are then moved into the shape cache, when there is one.
class KvoPlugin : public velmora::Plugin {
public:
    static constexpr std::int32_t maximumPrecision = 100;

    // The cache may be null.
    explicit KvoPlugin(std::shared_ptr<KvoCache> cache);

    // The document of the engine file at the path `input`, its root system model named by the
    // import's last alias segment, else by the file name's stem. The import's annotations
    // discard_rigid_body_positions, regenerate_shape_uuids (true or false) and
    // material_naming_rule ("VELMORA_NAME", "KVO_NAME" or "KVO_UUID") set the export; a later
    // one of a key wins. A file the engine cannot read, or whose content cannot be written as
    // model text, is error 10026 at the import's path, and no document.
    velmora::DocPtr parse(const std::string& input, velmora::ImportPtr import,
                          velmora::ErrorReporter& reporter) override;
    std::vector<std::string> getExtensions() override;
    // 0 to maximumPrecision digits after the point; any other value raises std::runtime_error
    // naming it.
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
