/*
 * Finds a signal input in a scene by a dotted member path and checks that it accepts a given kind
 * of input signal. The lookups build on each other: modelInputFor calls modelInput, which calls
 * modelMember to walk the path. Each of them throws a runtime_error that quotes the path when its
 * own step fails, so a returned pointer is not null. drivesInput is the plain yes-or-no test
 * behind the last step.
 */
#include "kvovelmora/ModelMembers.h"

#include "velmora/DriveTrain/Signals/TorqueConverterLockUpInput.h"
#include "velmora/EchoedText.h"
#include "velmora/Physics/Signals/ActivateInput.h"
#include "velmora/Physics/Signals/AngleInput.h"
#include "velmora/Physics/Signals/AngularVelocity1DInput.h"
#include "velmora/Physics/Signals/DurationInput.h"
#include "velmora/Physics/Signals/EnableInteractionInput.h"
#include "velmora/Physics/Signals/EngageInput.h"
#include "velmora/Physics/Signals/Force1DInput.h"
#include "velmora/Physics/Signals/FractionInput.h"
#include "velmora/Physics/Signals/LinearVelocity1DInput.h"
#include "velmora/Physics/Signals/Position1DInput.h"
#include "velmora/Physics/Signals/Torque1DInput.h"
#include "velmora/Robotics/Signals/RobotInput.h"

#include <stdexcept>

namespace kvovelmora {

namespace {

namespace Signals = velmora::Physics::Signals;

// The fold stops at the first class that matches. Objects of derived classes match as well, and an
// empty list of kinds would give false.
template <typename... Kinds>
bool isOneOf(const Signals::Input& input)
{
    return (... || (dynamic_cast<const Kinds*>(&input) != nullptr));
}

const char* signalClass(InputSignalKind kind)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a kind is added.
    switch (kind) {
    case InputSignalKind::Real:
        return "RealInputSignal";
    case InputSignalKind::Bool:
        return "BoolInputSignal";
    case InputSignalKind::Robot:
        return "RobotInputSignal";
    }
    return "input signal";
}

// The model an object was made from, as model text names it: "Physics.Signals.AngleInput".
std::string modelNameOf(const velmora::Core::Object& object)
{
    const auto& types = object.getTypeNames();
    if (types.empty()) {
        return "model object";
    }
    // The last type name is the one used. "velmora::Physics::Signals::AngleInput" loses its first
    // 9 characters, and each remaining "::" then becomes a dot.
    std::string name = types.back();
    constexpr std::string_view root = "velmora::";
    if (name.starts_with(root)) {
        name.erase(0, root.size());
    }
    for (auto at = name.find("::"); at != std::string::npos; at = name.find("::", at + 1)) {
        name.replace(at, 2, ".");
    }
    return name;
}

} // namespace

std::shared_ptr<velmora::Core::Object>
modelMember(const std::shared_ptr<velmora::Core::Object>& object, const std::string& path)
{
    std::shared_ptr<velmora::Core::Object> reached = object;
    std::string::size_type start = 0;
    // For "a.b" the first round reads "a" and moves start to 2; the second finds no dot, reads "b"
    // and returns. Only a null starting object ends the loop by its condition, since a null member
    // throws inside it.
    while (reached) {
        const auto end = path.find('.', start);
        // Without a further dot, end is npos and the length exceeds what is left, so substr cuts
        // it to the rest of the path. A doubled or trailing dot asks for a member with an empty
        // name.
        const std::string name = path.substr(start, end - start);
        const velmora::Core::Any value = reached->getDynamic(name);
        // The value can be of object type and still hold null, so both are tested before the walk
        // goes on.
        if (!value.isObject() || !value.asObject()) {
            throw std::runtime_error(velmora::echoed(path) + ": " + velmora::echoed(name) +
                                     " is no object member");
        }
        reached = value.asObject();
        if (end == std::string::npos) {
            return reached;
        }
        start = end + 1;
    }
    throw std::runtime_error(velmora::echoed(path) + ": no object to start from");
}

std::shared_ptr<Signals::Input> modelInput(const std::shared_ptr<velmora::Core::Object>& scene,
                                           const std::string& path)
{
    auto input = std::dynamic_pointer_cast<Signals::Input>(modelMember(scene, path));
    if (!input) {
        throw std::runtime_error(velmora::echoed(path) + " reaches no input");
    }
    return input;
}

// An input class belongs to a kind only by being listed here or derived from a listed class. A new
// one is refused by modelInputFor until it is added.
bool drivesInput(InputSignalKind kind, const Signals::Input& input)
{
    switch (kind) {
    case InputSignalKind::Real:
        return isOneOf<Signals::AngleInput, Signals::AngularVelocity1DInput,
                       Signals::LinearVelocity1DInput, Signals::Force1DInput,
                       Signals::Torque1DInput, Signals::FractionInput, Signals::Position1DInput,
                       Signals::DurationInput>(input);
    case InputSignalKind::Bool:
        return isOneOf<Signals::EnableInteractionInput, Signals::EngageInput,
                       Signals::ActivateInput,
                       velmora::DriveTrain::Signals::TorqueConverterLockUpInput>(input);
    case InputSignalKind::Robot:
        return isOneOf<velmora::Robotics::Signals::RobotInput>(input);
    }
    return false;
}

std::shared_ptr<Signals::Input> modelInputFor(const std::shared_ptr<velmora::Core::Object>& scene,
                                              const std::string& path, InputSignalKind kind)
{
    auto input = modelInput(scene, path);
    // The dereference relies on modelInput throwing rather than returning null. A Bool signal
    // aimed at an AngleInput fails here, and the message names both the input's model and
    // BoolInputSignal.
    if (!drivesInput(kind, *input)) {
        throw std::runtime_error(velmora::echoed(path) + " is a " + modelNameOf(*input) +
                                 ", which takes no " + signalClass(kind));
    }
    return input;
}

} // namespace kvovelmora
