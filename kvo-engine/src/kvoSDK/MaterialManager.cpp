#include "kvoSDK/MaterialManager.h"

#include <algorithm>
#include <stdexcept>

namespace kvoSDK {

bool MaterialManager::add(kvo::Material* material)
{
    if (!material) {
        return false;
    }
    if (std::find(m_materials.begin(), m_materials.end(), material) == m_materials.end()) {
        m_materials.emplace_back(material);
    }
    return true;
}

bool MaterialManager::add(kvo::ContactMaterial* contactMaterial)
{
    if (!contactMaterial) {
        return false;
    }
    const auto* existing =
        getContactMaterial(contactMaterial->getMaterial1(), contactMaterial->getMaterial2());
    if (existing) {
        return existing == contactMaterial;
    }
    add(contactMaterial->getMaterial1());
    add(contactMaterial->getMaterial2());
    m_contactMaterials.emplace_back(contactMaterial);
    return true;
}

kvo::ContactMaterial* MaterialManager::getContactMaterial(const kvo::Material* a,
                                                          const kvo::Material* b) const
{
    const auto it = std::find_if(m_contactMaterials.begin(), m_contactMaterials.end(),
                                 [a, b](const auto& contact) { return contact->isPair(a, b); });
    return it == m_contactMaterials.end() ? nullptr : it->get();
}

kvo::ContactMaterial* MaterialManager::getOrCreateContactMaterial(kvo::Material* a,
                                                                  kvo::Material* b)
{
    if (!a || !b) {
        throw std::invalid_argument("contact material: null material");
    }
    if (auto* existing = getContactMaterial(a, b)) {
        return existing;
    }
    kvo::ContactMaterialRef contact(new kvo::ContactMaterial(a, b));
    add(contact.get());
    return contact.get();
}

} // namespace kvoSDK
