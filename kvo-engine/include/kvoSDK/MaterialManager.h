#pragma once

#include "kvo/ContactMaterial.h"
#include "kvo/Material.h"
#include "kvo/Referenced.h"
#include "kvo/ref_ptr.h"

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kvoSDK {

// The materials and contact materials of a simulation, in the order they were added. One
// contact material serves a pair of materials in either order. Both are also indexed by
// address: the physics asks for a pair's contact material at every contact point.
class MaterialManager : public kvo::Referenced {
public:
    // Idempotent: true when the material is there afterwards; false only for null.
    bool add(kvo::Material* material);
    // Adds the contact material and its two materials; false for null, or when another
    // contact material already serves the pair.
    bool add(kvo::ContactMaterial* contactMaterial);

    // Null when no contact material serves the pair.
    kvo::ContactMaterial* getContactMaterial(const kvo::Material* a, const kvo::Material* b) const;
    // The pair's contact material, made and added (with both materials) when there is none;
    // std::invalid_argument for a null material.
    kvo::ContactMaterial* getOrCreateContactMaterial(kvo::Material* a, kvo::Material* b);

    const std::vector<kvo::MaterialRef>& getMaterialVector() const { return m_materials; }
    const std::vector<kvo::ContactMaterialRef>& getContactMaterialVector() const
    {
        return m_contactMaterials;
    }

private:
    // A pair of materials with the lower address first, so either order finds it.
    using MaterialPair = std::pair<const kvo::Material*, const kvo::Material*>;
    struct MaterialPairHash {
        std::size_t operator()(const MaterialPair& pair) const;
    };
    static MaterialPair pairOf(const kvo::Material* a, const kvo::Material* b);

    std::vector<kvo::MaterialRef> m_materials;
    std::vector<kvo::ContactMaterialRef> m_contactMaterials;
    std::unordered_set<const kvo::Material*> m_materialIndex;
    std::unordered_map<MaterialPair, kvo::ContactMaterial*, MaterialPairHash> m_contactIndex;
};

using MaterialManagerRef = kvo::ref_ptr<MaterialManager>;

} // namespace kvoSDK
