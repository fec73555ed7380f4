#pragma once

#include "kvo/ContactMaterial.h"
#include "kvo/Material.h"
#include "kvo/Referenced.h"
#include "kvo/ref_ptr.h"

#include <vector>

namespace kvoSDK {

// The materials and contact materials of a simulation, in the order they were added. One
// contact material serves a pair of materials in either order.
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
    std::vector<kvo::MaterialRef> m_materials;
    std::vector<kvo::ContactMaterialRef> m_contactMaterials;
};

using MaterialManagerRef = kvo::ref_ptr<MaterialManager>;

} // namespace kvoSDK
