/*
 * Registers materials and contact materials, with at most one contact material for two given
 * materials. A hash index over ordered pointer pairs is filled together with the list of contacts,
 * so a contact is found whichever way round its materials are named.
 */
#include "kvoSDK/MaterialManager.h"

#include <functional>
#include <stdexcept>

namespace kvoSDK {

bool MaterialManager::add(kvo::Material* material)
{
    if (!material) {
        return false;
    }
    if (m_materialIndex.insert(material).second) {
        m_materials.emplace_back(material);
    }
    // A material that is already known still counts as success; only null gives false.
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
        // Adding the registered contact again succeeds, but a different one for the same two
        // materials is refused and the first stays.
        return existing == contactMaterial;
    }
    add(contactMaterial->getMaterial1());
    add(contactMaterial->getMaterial2());
    m_contactMaterials.emplace_back(contactMaterial);
    m_contactIndex.emplace(pairOf(contactMaterial->getMaterial1(), contactMaterial->getMaterial2()),
                           contactMaterial);
    return true;
}

kvo::ContactMaterial* MaterialManager::getContactMaterial(const kvo::Material* a,
                                                          const kvo::Material* b) const
{
    const auto it = m_contactIndex.find(pairOf(a, b));
    return it == m_contactIndex.end() ? nullptr : it->second;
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

MaterialManager::MaterialPair MaterialManager::pairOf(const kvo::Material* a,
                                                      const kvo::Material* b)
{
    // Gives (a, b) and (b, a) the same key. std::less orders unrelated pointers consistently,
    // which the built-in comparison does not promise.
    return std::less<const kvo::Material*>()(b, a) ? MaterialPair{b, a} : MaterialPair{a, b};
}

std::size_t MaterialManager::MaterialPairHash::operator()(const MaterialPair& pair) const
{
    const std::hash<const kvo::Material*> hash;
    // The factor on one half keeps a contact of a material with itself from hashing to zero, as a
    // plain xor of two equal hashes would.
    return hash(pair.first) ^ (hash(pair.second) * 0x9E3779B97F4A7C15ULL);
}

} // namespace kvoSDK
