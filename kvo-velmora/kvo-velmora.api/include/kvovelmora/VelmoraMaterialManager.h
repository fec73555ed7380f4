#pragma once

#include "velmora/Physics/Charges/Material.h"
#include "velmora/Physics/Interactions/SurfaceContact/Model.h"
#include "velmora/Physics3D/System.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kvovelmora {

// Lets several evaluated scenes share their surface materials and contact models by unique
// name: each registered scene's geometries, terrains and contact models are made to refer to
// one material per name, and one contact model per unordered pair of names stays enabled.
// Mismatches are logged at error level and make a merge fail; nothing is thrown.
class VelmoraMaterialManager {
public:
    using Material = velmora::Physics::Charges::Material;
    using ContactModel = velmora::Physics::Interactions::SurfaceContact::Model;
    using MaterialPtr = std::shared_ptr<Material>;
    using ContactModelPtr = std::shared_ptr<ContactModel>;

    // Materials in the order first added, each once (by identity).
    class MaterialList {
    public:
        void add(const MaterialPtr& material);
        const std::vector<MaterialPtr>& items() const { return m_items; }

    private:
        std::vector<MaterialPtr> m_items;
        std::unordered_set<const Material*> m_seen;
    };

    // True when the scene was merged. The scene's geometries and terrains stay registered
    // whatever the result.
    bool registerAndMergeScene(const velmora::Physics3D::System& scene);

    bool mergeMaterials(const MaterialList& sceneMaterials,
                        const std::vector<ContactModelPtr>& sceneModels);
    bool checkForMissingSurfaceContactModels(
        const std::vector<ContactModelPtr>& sceneModels,
        const std::unordered_map<std::string, MaterialPtr>& sceneMaterialsByName);
    bool compareSurfaceContactModelsMaterials(const ContactModel& model, const ContactModel& kept);

    // The registered materials in the order registered, one per unique name.
    const std::vector<MaterialPtr>& getRegisteredMaterials() const { return m_registeredMaterials; }
    const std::vector<ContactModelPtr>& getRegisteredContactModels() const
    {
        return m_registeredModels;
    }

private:
    // The geometries and terrains whose material has one unique name, and the material they
    // were last set to (empty until then), so that a merge rewrites only what changes.
    struct MaterialHolders {
        std::vector<std::shared_ptr<velmora::Core::Object>> holders;
        std::size_t rewritten = 0;
        MaterialPtr current;
    };

    // The group of holders of each material of one scene, by identity.
    using HolderGroups = std::unordered_map<const Material*, MaterialHolders*>;

    void registerHolder(std::shared_ptr<velmora::Core::Object> holder, const MaterialPtr& material,
                        MaterialList& sceneMaterials, HolderGroups& groups);
    void rewriteHolders(const std::unordered_map<std::string, MaterialPtr>& canonical);

    std::vector<MaterialPtr> m_registeredMaterials;
    std::unordered_map<std::string, MaterialPtr> m_registeredByName;
    std::vector<ContactModelPtr> m_registeredModels;
    std::unordered_map<std::string, MaterialHolders> m_holdersByName;
};

} // namespace kvovelmora
