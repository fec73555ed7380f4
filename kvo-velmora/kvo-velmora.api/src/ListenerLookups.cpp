/*
 * Finds engine objects and model outputs by name or by walking a tree. Controllers are gathered
 * from an assembly and its subassemblies into a SecondaryConstraintMap, which is then asked by
 * engine path. The power line, connector and enclosing assembly lookups answer a miss with null,
 * and some also log it. Outputs are gathered on the model side by a recursive walk over systems.
 */
#include "kvovelmora/ListenerLookups.h"

#include "kvovelmora/EngineName.h"

#include "velmora/Log.h"
#include "velmora/Physics/Bodies/Body.h"
#include "velmora/Physics/Interactions/Interaction.h"
#include "velmora/Physics3D/System.h"
#include "velmora/Robotics/EndEffectors/VacuumGripper.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace kvovelmora {

namespace {

void enterControllers(const kvoSDK::Assembly& assembly, SecondaryConstraintMap& map)
{
    // Subassemblies go first, and the map keeps the first entry of a name, so a nested controller
    // wins over one of the same name further out.
    for (const auto& sub : assembly.getAssemblies()) {
        enterControllers(*sub, map);
    }
    const auto enter = [&map](kvo::ElementaryConstraint& controller) {
        // A disabled controller does not take up its name: a later enabled one of the same name
        // can still enter.
        if (controller.getEnable() && !controller.getName().empty()) {
            map.insert(controller.getName().str(), &controller);
        }
    };
    for (const auto& constraint : assembly.getConstraints()) {
        constraint->forEachBuiltInController(enter);
        // Asked again after every entry, as the list is the joint's own.
        for (std::size_t i = 0; i < constraint->getNumSecondaryConstraints(); ++i) {
            enter(*constraint->getSecondaryConstraint(i));
        }
    }
}

using Outputs = std::vector<std::shared_ptr<velmora::Physics::Signals::Output>>;

template <typename Holder>
void appendOutputsOfFields(const velmora::Core::Object& object, Outputs& outputs)
{
    for (const auto& holder : object.findObjectFieldsOfType<Holder>()) {
        const auto held =
            holder->template findObjectFieldsOfType<velmora::Physics::Signals::Output>();
        outputs.insert(outputs.end(), held.begin(), held.end());
    }
}

// `enclosing`: the systems being collected from, which a field referring back to one of them
// does not enter again.
void collectOutputs(const velmora::Core::Object& object, Outputs& outputs,
                    std::unordered_set<const velmora::Core::Object*>& enclosing)
{
    // Holds just the path from the start down to here, since the entry is erased at the end. With
    // A holding B and B referring back to A, the walk stops at B; a system held by two others is
    // entered twice, and its outputs are then listed twice.
    enclosing.insert(&object);
    for (const auto& system : object.findObjectFieldsOfType<velmora::Physics3D::System>()) {
        if (!enclosing.contains(system.get())) {
            collectOutputs(*system, outputs, enclosing);
        }
    }
    // An object that is not a system, as the starting scene may be, gives just the outputs of its
    // nested systems and its own.
    if (dynamic_cast<const velmora::Physics3D::System*>(&object)) {
        appendOutputsOfFields<velmora::Physics::Interactions::Interaction>(object, outputs);
        appendOutputsOfFields<velmora::Physics::Bodies::Body>(object, outputs);
        appendOutputsOfFields<velmora::Robotics::EndEffectors::VacuumGripper>(object, outputs);
    }
    const auto own = object.findObjectFieldsOfType<velmora::Physics::Signals::Output>();
    outputs.insert(outputs.end(), own.begin(), own.end());
    enclosing.erase(&object);
}

} // namespace

// A duplicate name is dropped without a message, and the controller already held stays.
void SecondaryConstraintMap::insert(const std::string& name, kvo::ElementaryConstraint* controller)
{
    m_byName.try_emplace(name, controller);
}

kvo::ElementaryConstraint* SecondaryConstraintMap::find(const velmora::Core::Object& object) const
{
    return named(enginePath(object));
}

kvo::ElementaryConstraint* SecondaryConstraintMap::named(const std::string& name) const
{
    const auto found = m_byName.find(name);
    return found != m_byName.end() ? found->second.get() : nullptr;
}

SecondaryConstraintMap getNamedSecondaryConstraints(const kvoSDK::Assembly* assembly)
{
    SecondaryConstraintMap map;
    if (assembly) {
        enterControllers(*assembly, map);
    }
    return map;
}

kvoPowerLine::PowerLine* findPowerLine(const kvoSDK::Assembly& assembly)
{
    // Null both when no assembly has the name and when the one found is not a PowerLine.
    return dynamic_cast<kvoPowerLine::PowerLine*>(assembly.getAssembly("VelmoraPowerLine", true));
}

kvoPowerLine::PowerLine* listenerPowerLine(const kvoSDK::Assembly* assembly,
                                           std::string_view listener)
{
    if (!assembly) {
        VELMORA_LOG_ERROR("{} created with null assembly", listener);
        return nullptr;
    }
    // Checked apart from the cast so that a missing assembly is logged; one of another type gives
    // null from findPowerLine without a message.
    if (!assembly->getAssembly("VelmoraPowerLine", true)) {
        VELMORA_LOG_ERROR("{} created with invalid assembly missing VelmoraPowerLine", listener);
        return nullptr;
    }
    return findPowerLine(*assembly);
}

const kvoSDK::Assembly* enclosingAssembly(const kvoSDK::Assembly& root,
                                          const velmora::Core::Object& object)
{
    const kvoSDK::Assembly* at = &root;
    // Goes one level down per name, so the names a, b lead from root to a and then to b inside a.
    // No names gives root itself; a level that is not found ends the walk with null.
    for (const auto& name : enclosingEngineNames(object)) {
        if (!at) {
            break;
        }
        at = at->getAssembly(kvo::Name(name), false);
    }
    return at;
}

kvoPowerLine::ConnectorRef findConnector(const std::vector<kvoPowerLine::ConnectorRef>& connectors,
                                         const std::string& name)
{
    const auto found =
        std::find_if(connectors.begin(), connectors.end(), [&name](const auto& connector) {
            return connector && connector->getName().str() == name;
        });
    return found != connectors.end() ? *found : nullptr;
}

kvoPowerLine::ConnectorRef
getKvoDriveTrainConnector(const std::vector<kvoPowerLine::ConnectorRef>& connectors,
                          std::shared_ptr<velmora::Core::Object> interaction)
{
    // A null interaction skips the search and is then logged as "null", like any other miss.
    kvoPowerLine::ConnectorRef found =
        interaction ? findConnector(connectors, enginePath(*interaction)) : nullptr;
    if (!found) {
        VELMORA_LOG_ERROR("No kvo power line connector mapped from interaction name: " +
                          (interaction ? interaction->getName() : std::string("null")));
    }
    return found;
}

std::vector<std::shared_ptr<velmora::Physics::Signals::Output>>
getOutputs(const std::shared_ptr<velmora::Core::Object>& scene)
{
    Outputs outputs;
    if (scene) {
        std::unordered_set<const velmora::Core::Object*> enclosing;
        collectOutputs(*scene, outputs, enclosing);
    }
    return outputs;
}

} // namespace kvovelmora
