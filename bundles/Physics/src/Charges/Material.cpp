// Material: the name an unnamed material takes at initialisation, and the test for the bundle's
// plain material.

#include "velmora/Physics/Charges/Material.h"

#include "velmora/ModelDeclaration.h"
#include "velmora/StringUtils.h"

#include <string_view>

namespace velmora::Physics::Charges {

namespace {

constexpr std::string_view plainMaterial = "Physics.Charges.Material";

// The dotted name of the object's model; an object that no evaluator made has no declaration
// and is named after its own class ("velmora::Physics::Charges::Material" gives
// "Physics.Charges.Material").
std::string modelName(const Core::Object& object)
{
    if (const auto& declaration = object.getDeclaration()) {
        return declaration->getFullName(".");
    }
    return joinStrings(splitString(object.getTypeNames().back(), "::"), ".", 1);
}

} // namespace

// Keeps a name the model gave; does not assign the uuid, which triggerOnInit does.
void Material::on_init(Core::RuntimeContext&)
{
    if (m_unique_name.empty()) {
        m_unique_name = modelName(*this);
    }
}

bool Material::is_default_material()
{
    const auto& declaration = getDeclaration();
    return declaration && declaration->getFullName(".") == plainMaterial &&
           hasDeclaredMember("density");
}

} // namespace velmora::Physics::Charges
