#pragma once

// How the signal listeners find the engine objects of model objects again: by the names the
// mapper gave them, never through the mapper's maps, and by one rule, the model object's engine
// path (enginePath, EngineName.h), so that like-named objects of two systems (the "actuator" of
// each robot joint) stay apart. An object the mapper puts into the assembly of its own system (a
// body, a joint, a sub-assembly, an observer frame) is looked for along that path: from the
// listener's assembly down the sub-assemblies of its enclosing systems, then by its engine name
// there; where the path leaves the listener's assembly (a listener on a sub-assembly), by its
// engine name alone, the first found in the listener's assembly. A controller hangs on the joint
// it acts on, which may belong to another system (a motor beside a robot joint drives the hinge
// inside the joint's own system), and the units and connectors of every system are on the one
// power line: the mapper names those by their model objects' engine paths, and they are found by
// those names wherever they are. Nothing here throws.

#include "kvovelmora/EngineName.h"

#include "kvo/Constraint.h"
#include "kvo/ElementaryConstraint.h"
#include "kvoPowerLine/Connector.h"
#include "kvoPowerLine/PowerLine.h"
#include "kvoSDK/Assembly.h"
#include "velmora/Object.h"
#include "velmora/Physics/Signals/Output.h"

#include <absl/container/flat_hash_map.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kvovelmora {

// The named, enabled controllers of an assembly's joints (motors, ranges, locks and friction: a
// joint's own ones, which the mapper gives the first motor, range or spring of a mate, and the
// secondary ones it adds for later ones) by name, held by counted references, so that they stay
// valid while the map lives. Fixed when built: a controller disabled then, or added later, is
// never in it.
class SecondaryConstraintMap {
public:
    // Enters a controller under its name; an entry already of that name stays.
    void insert(const std::string& name, kvo::ElementaryConstraint* controller);

    // The controller made for the model object: the one named by its engine path. Null for none.
    kvo::ElementaryConstraint* find(const velmora::Core::Object& object) const;
    // The first controller of the name (sub-assemblies before the assembly holding them, in the
    // engine's order); null for none.
    kvo::ElementaryConstraint* named(const std::string& name) const;

    // The number of controllers entered.
    std::size_t size() const { return m_byName.size(); }
    bool empty() const { return m_byName.empty(); }

private:
    absl::flat_hash_map<std::string, kvo::ElementaryConstraintRef> m_byName;
};

// The map of the assembly (empty for null): every sub-assembly first, completely and in the
// engine's order, then the assembly's constraints in order, each with its built-in controllers
// that exist (per free coordinate: motor, range, lock, friction; listing makes none), then its
// secondary ones; each entered when enabled and named.
SecondaryConstraintMap getNamedSecondaryConstraints(const kvoSDK::Assembly* assembly);

// The assembly's power line "VelmoraPowerLine" (found recursively), null when it has none or the
// assembly of that name is no power line.
kvoPowerLine::PowerLine* findPowerLine(const kvoSDK::Assembly& assembly);

// The power line of a signal listener's assembly, as findPowerLine; for a null assembly, or one
// without an assembly of that name, null after "<listener> created with null assembly" or
// "<listener> created with invalid assembly missing VelmoraPowerLine".
kvoPowerLine::PowerLine* listenerPowerLine(const kvoSDK::Assembly* assembly,
                                           std::string_view listener);

// The assembly the engine path of a model object leads to from `root`, one sub-assembly per
// enclosing system (`root` itself for an object of the root system); null when a level is
// missing.
const kvoSDK::Assembly* enclosingAssembly(const kvoSDK::Assembly& root,
                                          const velmora::Core::Object& object);

// The engine object of a model object that `get` (an assembly's recursive search by name: the
// constraint, body, sub-assembly or observer frame of that name) finds in its enclosing assembly,
// or, when that is missing, in `root`; null for none.
template <typename T>
T* findEngineObject(const kvoSDK::Assembly& root, const velmora::Core::Object& object,
                    T* (kvoSDK::Assembly::*get)(const kvo::Name&, bool) const)
{
    const kvoSDK::Assembly* enclosing = enclosingAssembly(root, object);
    return ((enclosing ? *enclosing : root).*get)(kvo::Name(engineName(object)), true);
}

// The first connector of the list named `name` (exact text); null, without a message, for none.
kvoPowerLine::ConnectorRef findConnector(const std::vector<kvoPowerLine::ConnectorRef>& connectors,
                                         const std::string& name);

// The first connector of the list named like the interaction (its engine path, exact text).
// None: logs "No kvo power line connector mapped from interaction name: " and the interaction's
// (dotted) name, "null" for none, and answers null.
kvoPowerLine::ConnectorRef
getKvoDriveTrainConnector(const std::vector<kvoPowerLine::ConnectorRef>& connectors,
                          std::shared_ptr<velmora::Core::Object> interaction);

// The same search; the connector found, when it is a T, else null without a message.
template <typename T>
kvo::ref_ptr<T>
getSpecificKvoDriveTrainConnector(const std::vector<kvoPowerLine::ConnectorRef>& connectors,
                                  std::shared_ptr<velmora::Core::Object> interaction)
{
    return kvo::ref_ptr<T>(
        dynamic_cast<T*>(getKvoDriveTrainConnector(connectors, std::move(interaction)).get()));
}

// The outputs the scene declares, in the order the output-signal listener sends them: each
// sub-system's completely first (in field order), then, for a system, the outputs held by its
// interactions, then by its bodies, then by its vacuum grippers, then the object's own outputs.
// An output is collected from the object that holds it as a field, once per such object.
std::vector<std::shared_ptr<velmora::Physics::Signals::Output>>
getOutputs(const std::shared_ptr<velmora::Core::Object>& scene);

} // namespace kvovelmora
