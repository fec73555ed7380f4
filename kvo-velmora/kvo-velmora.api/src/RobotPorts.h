#pragma once

// The walk that finds the robot ports of a scene, and the kind codes of inputs and outputs.

#include "velmora/Log.h"
#include "velmora/Object.h"
#include "velmora/Physics/Signals/InputOutputType.h"
#include "velmora/Physics3D/System.h"

#include <memory>
#include <unordered_set>
#include <vector>

namespace kvovelmora {

// The kind codes of inputs and outputs, read once.
inline const velmora::Physics::Signals::InputOutputType& signalKinds()
{
    static const velmora::Physics::Signals::InputOutputType kinds;
    return kinds;
}

// Appends the `Port`s held by `object` and by the systems below it: every sub-system's
// completely first, depth first in field order, then the object's own, each once; logs at debug
// level "Found <count> robot <what> in <name>" for each object, before its sub-systems. A system
// that holds one of its enclosing systems is not entered again.
template <typename Port>
void collectRobotPorts(const velmora::Core::Object& object, const char* what,
                       std::vector<std::shared_ptr<Port>>& ports,
                       std::unordered_set<const velmora::Core::Object*>& enclosing)
{
    auto own = object.findObjectFieldsOfType<Port>();
    VELMORA_LOG_DEBUG("Found {} robot {} in {}", own.size(), what, object.getName());
    enclosing.insert(&object);
    for (const auto& system : object.findObjectFieldsOfType<velmora::Physics3D::System>()) {
        if (!enclosing.contains(system.get())) {
            collectRobotPorts(*system, what, ports, enclosing);
        }
    }
    enclosing.erase(&object);
    ports.insert(ports.end(), own.begin(), own.end());
}

template <typename Port>
std::vector<std::shared_ptr<Port>> robotPortsOf(const velmora::Core::Object* scene,
                                                const char* what)
{
    std::vector<std::shared_ptr<Port>> ports;
    if (scene) {
        std::unordered_set<const velmora::Core::Object*> enclosing;
        collectRobotPorts(*scene, what, ports, enclosing);
    }
    return ports;
}

} // namespace kvovelmora
