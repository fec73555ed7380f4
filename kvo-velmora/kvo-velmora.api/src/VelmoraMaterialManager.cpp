#include "kvovelmora/VelmoraMaterialManager.h"

#include "velmora/Annotation.h"
#include "velmora/Log.h"
#include "velmora/Physics/Physics.h"
#include "velmora/Physics3D/Charges/ContactGeometry.h"
#include "velmora/Terrain/Terrain.h"
#include "velmora/Terrain/TerrainMaterial.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace kvovelmora {

namespace {

using velmora::Core::Any;
using velmora::Core::Object;
using Material = VelmoraMaterialManager::Material;
using MaterialPtr = VelmoraMaterialManager::MaterialPtr;
using ContactModel = VelmoraMaterialManager::ContactModel;
using ContactModelPtr = VelmoraMaterialManager::ContactModelPtr;

std::uint64_t fnv1a(std::string_view text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// The unordered pair of the material names of a contact model: (a, b) equals (b, a).
struct NamePair {
    std::string first;
    std::string second;

    explicit NamePair(const ContactModel& model)
        : first(model.material_1()->unique_name())
        , second(model.material_2()->unique_name())
    {}

    bool operator==(const NamePair& other) const
    {
        return (first == other.first && second == other.second) ||
               (first == other.second && second == other.first);
    }
};

struct NamePairHash {
    std::size_t operator()(const NamePair& pair) const
    {
        return static_cast<std::size_t>(fnv1a(pair.first) ^ fnv1a(pair.second));
    }
};

// The pairs of a list of contact models.
std::unordered_set<NamePair, NamePairHash> pairsOf(const std::vector<ContactModelPtr>& models)
{
    std::unordered_set<NamePair, NamePairHash> pairs;
    for (const auto& model : models) {
        pairs.emplace(*model);
    }
    return pairs;
}

// The first pair of `models` whose two names are both among `names` but not among `pairs`.
std::optional<NamePair>
firstPairMissingFrom(const std::vector<ContactModelPtr>& models,
                     const std::unordered_map<std::string, MaterialPtr>& names,
                     const std::unordered_set<NamePair, NamePairHash>& pairs)
{
    for (const auto& model : models) {
        NamePair pair(*model);
        if (names.count(pair.first) && names.count(pair.second) && !pairs.count(pair)) {
            return pair;
        }
    }
    return std::nullopt;
}

// A material a geometry or a contact model refers to, not left at the bundle's default.
bool isSetMaterial(const MaterialPtr& material)
{
    return material && !material->is_default_material();
}

// A terrain's material, not left at the default terrain material.
bool isSetTerrainMaterial(const MaterialPtr& material)
{
    if (!material) {
        return false;
    }
    if (auto terrainMaterial =
            std::dynamic_pointer_cast<velmora::Terrain::TerrainMaterial>(material)) {
        return !terrainMaterial->is_default_terrain_material();
    }
    return !material->is_default_material();
}

// The text of the first annotation `key` of an object; empty when it is absent or no string.
std::string firstStringAnnotation(const Object& object, const std::string& key)
{
    const auto annotations = object.findAnnotations(key);
    if (annotations.empty() || !annotations.front()->isString()) {
        return "";
    }
    return annotations.front()->asString();
}

bool materialsMatch(const Material& a, const Material& b)
{
    if (a.density() != b.density()) {
        return false;
    }
    const auto* terrainA = dynamic_cast<const velmora::Terrain::TerrainMaterial*>(&a);
    const auto* terrainB = dynamic_cast<const velmora::Terrain::TerrainMaterial*>(&b);
    if ((terrainA == nullptr) != (terrainB == nullptr)) {
        return false;
    }
    return terrainA == nullptr || firstStringAnnotation(a, "kvo_terrain_material") ==
                                      firstStringAnnotation(b, "kvo_terrain_material");
}

// Equal by the object equality; two empty members are equal too.
bool sameValue(const std::shared_ptr<Object>& a, const std::shared_ptr<Object>& b)
{
    if (!a || !b) {
        return !a && !b;
    }
    return a->equals(*b);
}

// Friction objects compare by their plain members, the identity of the objects they refer to
// and the value of their primary direction; an array member makes them unequal.
bool frictionMembersMatch(const Object& a, const Object& b)
{
    if (a.getTypeNames().empty() || a.getTypeNames() != b.getTypeNames()) {
        return false;
    }
    std::vector<std::pair<std::string, Any>> entries;
    a.extractEntriesTo(entries);
    for (const auto& [name, value] : entries) {
        const Any other = b.getDynamic(name);
        if (value.isArray() || other.isArray()) {
            return false;
        }
        if (!value.isObject() && !other.isObject()) {
            if (value != other) {
                return false;
            }
        } else if (!value.isObject() || !other.isObject()) {
            return false;
        } else if (name == "primary_direction") {
            if (!sameValue(value.asObject(), other.asObject())) {
                return false;
            }
        } else if (value.asObject() != other.asObject()) {
            return false;
        }
    }
    return true;
}

const std::vector<std::string> solveTypeNames{"SPLIT", "DIRECT", "DIRECT_AND_ITERATIVE",
                                              "ITERATIVE"};

std::string solveTypeName(const Object& friction)
{
    for (const auto& annotation : friction.findAnnotations("kvo_friction_solve_type")) {
        for (const auto& type : solveTypeNames) {
            if (annotation->stringEquals(type)) {
                return type;
            }
        }
    }
    return "DIRECT";
}

bool frictionSolveTypeFlag(const Object& friction)
{
    for (const auto& annotation : friction.findAnnotations("kvo_friction_solve_type")) {
        if (annotation->isTrue()) {
            return true;
        }
        if (annotation->isFalse()) {
            return false;
        }
    }
    return false;
}

bool frictionsMatch(const std::shared_ptr<Object>& a, const std::shared_ptr<Object>& b)
{
    if (!a || !b) {
        return !a && !b;
    }
    return solveTypeName(*a) == solveTypeName(*b) &&
           frictionSolveTypeFlag(*a) == frictionSolveTypeFlag(*b) && frictionMembersMatch(*a, *b);
}

bool contactModelsMatch(const ContactModel& a, const ContactModel& b)
{
    return a.tangential_restitution() == b.tangential_restitution() &&
           a.normal_restitution() == b.normal_restitution() &&
           frictionsMatch(a.friction(), b.friction()) && sameValue(a.adhesion(), b.adhesion()) &&
           sameValue(a.normal_flexibility(), b.normal_flexibility()) &&
           sameValue(a.dissipation(), b.dissipation()) && sameValue(a.clearance(), b.clearance());
}

// A geometry or terrain that refers to a material of its own, with that material.
struct HeldMaterial {
    std::shared_ptr<Object> holder;
    MaterialPtr material;
};

// What a merge reads of a scene, each kind in the order the walk of the scene reaches it. The
// material of each geometry and terrain is read as the walk reaches it: read again afterwards,
// a large scene's geometries would be out of the cache.
struct SceneParts {
    std::vector<HeldMaterial> geometries;
    std::vector<HeldMaterial> terrains;
    std::vector<ContactModelPtr> models;
};

enum class PartKind { None, Geometry, Terrain, Model };

PartKind partKindOf(const Object& object)
{
    if (dynamic_cast<const velmora::Physics3D::Charges::ContactGeometry*>(&object)) {
        return PartKind::Geometry;
    }
    if (dynamic_cast<const velmora::Terrain::Terrain*>(&object)) {
        return PartKind::Terrain;
    }
    if (dynamic_cast<const ContactModel*>(&object)) {
        return PartKind::Model;
    }
    return PartKind::None;
}

// One walk over everything the scene reaches, each object sorted as the walk reaches it: a list
// of the whole object graph, read again afterwards, would find a large graph's objects out of
// the cache. The kind of part is decided once per class: the walk reaches hundreds of thousands
// of objects of a few dozen classes, and a failed dynamic cast through a class chain with traits
// costs hundreds of instructions.
SceneParts partsOf(const velmora::Physics3D::System& scene)
{
    SceneParts parts;
    // By the address of the class's type_info, hashed without reading its name; a class with two
    // (one per shared library) is sorted twice, alike.
    std::unordered_map<const std::type_info*, PartKind> kinds;
    scene.forEachReachableObject([&](const velmora::Core::LentObject& lent) {
        const Object& reached = lent.object();
        // A cycle leads back to the scene, which is none of its own parts.
        if (&reached == &scene) {
            return;
        }
        const auto [known, added] = kinds.try_emplace(&typeid(reached), PartKind::None);
        if (added) {
            known->second = partKindOf(reached);
        }
        // Only the parts are shared, once they are in the cache; the kind of the class tells what
        // the object is.
        switch (known->second) {
        case PartKind::Geometry:
            if (MaterialPtr material =
                    static_cast<const velmora::Physics3D::Charges::ContactGeometry&>(reached)
                        .material();
                isSetMaterial(material)) {
                parts.geometries.push_back({lent.share(), std::move(material)});
            }
            break;
        case PartKind::Terrain:
            if (MaterialPtr material =
                    static_cast<const velmora::Terrain::Terrain&>(reached).material();
                isSetTerrainMaterial(material)) {
                parts.terrains.push_back({lent.share(), std::move(material)});
            }
            break;
        case PartKind::Model:
            parts.models.push_back(std::static_pointer_cast<ContactModel>(lent.share()));
            break;
        case PartKind::None:
            break;
        }
    });
    return parts;
}

} // namespace

void VelmoraMaterialManager::MaterialList::add(const MaterialPtr& material)
{
    if (m_seen.insert(material.get()).second) {
        m_items.push_back(material);
    }
}

void VelmoraMaterialManager::registerHolder(std::shared_ptr<Object> holder,
                                            const MaterialPtr& material,
                                            MaterialList& sceneMaterials, HolderGroups& groups)
{
    // Holders of one material share its group: its name is read once, not once per holder.
    const auto [group, added] = groups.try_emplace(material.get(), nullptr);
    if (added) {
        sceneMaterials.add(material);
        group->second = &m_holdersByName[material->unique_name()];
    }
    group->second->holders.push_back(std::move(holder));
}

bool VelmoraMaterialManager::registerAndMergeScene(const velmora::Physics3D::System& scene)
{
    SceneParts parts = partsOf(scene);
    MaterialList sceneMaterials;
    HolderGroups groups;
    for (auto* held : {&parts.geometries, &parts.terrains}) {
        for (auto& [holder, material] : *held) {
            registerHolder(std::move(holder), material, sceneMaterials, groups);
        }
    }
    std::vector<ContactModelPtr> sceneModels;
    for (const auto& model : parts.models) {
        // Without both materials a model has no pair of names to stand for.
        if (!isSetMaterial(model->material_1()) || !isSetMaterial(model->material_2())) {
            VELMORA_LOG_WARN("Surface contact model {} has no material_1 or material_2 of its "
                             "own and is left out of the merge",
                             model->getName());
            continue;
        }
        sceneModels.push_back(model);
    }
    return mergeMaterials(sceneMaterials, sceneModels);
}

bool VelmoraMaterialManager::mergeMaterials(const MaterialList& sceneMaterials,
                                            const std::vector<ContactModelPtr>& sceneModels)
{
    std::vector<ContactModelPtr> allModels = m_registeredModels;
    allModels.insert(allModels.end(), sceneModels.begin(), sceneModels.end());

    std::unordered_map<std::string, MaterialPtr> sceneMaterialsByName;
    for (const auto& material : sceneMaterials.items()) {
        sceneMaterialsByName.try_emplace(material->unique_name(), material);
    }

    // The first model of each pair, in the order met; registered models come first.
    std::unordered_map<NamePair, ContactModelPtr, NamePairHash> pairs;
    std::vector<ContactModelPtr> keptModels;
    std::unordered_map<std::string, MaterialPtr> canonical;
    for (const auto& model : allModels) {
        if (pairs.try_emplace(NamePair(*model), model).second) {
            keptModels.push_back(model);
            canonical.try_emplace(model->material_1()->unique_name(), model->material_1());
            canonical.try_emplace(model->material_2()->unique_name(), model->material_2());
        }
    }

    MaterialList unpaired;
    for (const auto& material : m_registeredMaterials) {
        if (!canonical.count(material->unique_name())) {
            unpaired.add(material);
        }
    }
    for (const auto& material : sceneMaterials.items()) {
        if (!canonical.count(material->unique_name())) {
            unpaired.add(material);
        }
    }

    for (const auto& model : allModels) {
        const auto found = pairs.find(NamePair(*model));
        if (found == pairs.end()) {
            VELMORA_LOG_ERROR("Internal error: Missing surface contact material {} <-> {}",
                              model->material_1()->unique_name(),
                              model->material_2()->unique_name());
            return false;
        }
        const ContactModelPtr& kept = found->second;
        if (kept == model) {
            continue;
        }
        if (!contactModelsMatch(*model, *kept)) {
            VELMORA_LOG_ERROR("Mismatch in surface contact models between unique_names {} and {}, "
                              "unable to merge: {} and {}",
                              model->material_1()->unique_name(),
                              model->material_2()->unique_name(), model->getName(),
                              kept->getName());
            return false;
        }
        if (!compareSurfaceContactModelsMaterials(*model, *kept)) {
            return false;
        }
        model->setDynamic("enabled", Any(false));
    }

    if (!checkForMissingSurfaceContactModels(sceneModels, sceneMaterialsByName)) {
        return false;
    }

    for (const auto& material : unpaired.items()) {
        const auto [entry, added] = canonical.try_emplace(material->unique_name(), material);
        if (!added && !materialsMatch(*material, *entry->second)) {
            VELMORA_LOG_ERROR("Materials with same unique name {} did not match {} {}",
                              material->unique_name(), material->getName(),
                              entry->second->getName());
            return false;
        }
    }

    for (const auto& model : keptModels) {
        const std::pair<const char*, MaterialPtr> fields[]{{"material_1", model->material_1()},
                                                           {"material_2", model->material_2()}};
        for (const auto& [field, material] : fields) {
            const auto found = canonical.find(material->unique_name());
            if (found != canonical.end()) {
                model->setDynamic(field, Any(found->second));
            }
        }
    }
    rewriteHolders(canonical);

    for (const auto& material : sceneMaterials.items()) {
        const std::string& name = material->unique_name();
        const auto found = canonical.find(name);
        if (found != canonical.end() && found->second == material &&
            m_registeredByName.try_emplace(name, material).second) {
            m_registeredMaterials.push_back(material);
        }
    }
    m_registeredModels = std::move(keptModels);
    return true;
}

void VelmoraMaterialManager::rewriteHolders(
    const std::unordered_map<std::string, MaterialPtr>& canonical)
{
    for (const auto& [name, material] : canonical) {
        const auto found = m_holdersByName.find(name);
        if (found == m_holdersByName.end()) {
            continue;
        }
        MaterialHolders& group = found->second;
        // Holders set to this material before keep it; only new ones need it.
        const std::size_t first = group.current == material ? group.rewritten : 0;
        for (std::size_t i = first; i < group.holders.size(); ++i) {
            group.holders[i]->setDynamic("material", Any(material));
        }
        group.current = material;
        group.rewritten = group.holders.size();
    }
}

bool VelmoraMaterialManager::checkForMissingSurfaceContactModels(
    const std::vector<ContactModelPtr>& sceneModels,
    const std::unordered_map<std::string, MaterialPtr>& sceneMaterialsByName)
{
    if (const auto missing =
            firstPairMissingFrom(sceneModels, m_registeredByName, pairsOf(m_registeredModels))) {
        VELMORA_LOG_ERROR("Missing surface contact model between {} and {}", missing->first,
                          missing->second);
        return false;
    }
    if (const auto unexpected =
            firstPairMissingFrom(m_registeredModels, sceneMaterialsByName, pairsOf(sceneModels))) {
        VELMORA_LOG_ERROR("Unexpected new surface contact model between {} and {}",
                          unexpected->first, unexpected->second);
        return false;
    }
    return true;
}

bool VelmoraMaterialManager::compareSurfaceContactModelsMaterials(const ContactModel& model,
                                                                  const ContactModel& kept)
{
    const std::pair<MaterialPtr, MaterialPtr> checks[]{
        {model.material_1(), kept.material_1()},
        {model.material_1(), kept.material_2()},
        {model.material_2(), kept.material_1()},
        {model.material_2(), kept.material_2()},
    };
    for (const auto& [own, other] : checks) {
        if (own->unique_name() == other->unique_name() && !materialsMatch(*own, *other)) {
            VELMORA_LOG_ERROR("Mismatch in material {}: {} != {}, unable to merge: {} and {}",
                              own->unique_name(), own->getName(), other->getName(), model.getName(),
                              kept.getName());
            return false;
        }
    }
    return true;
}

} // namespace kvovelmora
