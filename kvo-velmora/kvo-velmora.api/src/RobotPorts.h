#pragma once

// The walk that finds the robot ports of a scene, and the kind codes of inputs and outputs.

#include "ClassTest.h"

#include "velmora/Log.h"
#include "velmora/Object.h"
#include "velmora/Physics/Signals/InputOutputType.h"
#include "velmora/Physics3D/System.h"

#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kvovelmora {

// The kind codes of inputs and outputs, read once.
inline const velmora::Physics::Signals::InputOutputType& signalKinds()
{
    static const velmora::Physics::Signals::InputOutputType kinds;
    return kinds;
}

// The fields that are a T, each once, in field order.
template <typename T>
std::vector<std::shared_ptr<T>>
fieldsOfClass(const std::vector<std::shared_ptr<velmora::Core::Object>>& fields)
{
    std::vector<std::shared_ptr<T>> found;
    std::unordered_set<const T*> seen;
    for (const auto& field : fields) {
        auto object = modelPointerAs<T>(field);
        if (object && seen.insert(object.get()).second) {
            found.push_back(std::move(object));
        }
    }
    return found;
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
    std::vector<std::shared_ptr<velmora::Core::Object>> fields;
    object.extractObjectFieldsTo(fields);
    auto own = fieldsOfClass<Port>(fields);
    VELMORA_LOG_DEBUG("Found {} robot {} in {}", own.size(), what, object.getName());
    enclosing.insert(&object);
    for (const auto& system : fieldsOfClass<velmora::Physics3D::System>(fields)) {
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
