/*
 * After each simulation step, turns the enabled outputs of a scene into signals on a queue. The
 * constructor gathers the outputs, the power line and the named secondary constraints; post then
 * calls syncOutputSignals, which clears the queue, lets an OutputReadings object read and send
 * each enabled output, and finally lets robot outputs build theirs from what is queued. The torque
 * helpers here are called back from those readings. The free functions at the end find a
 * connector's observer frame and convert engine vectors and rotations to model vectors.
 */
#include "kvovelmora/OutputSignalListener.h"

#include "CallbackFailures.h"
#include "ClassTest.h"
#include "OutputKinds.h"
#include "OutputSignalReadings.h"

#include "kvo/EulerAngles.h"
#include "kvoDriveTrain/CombustionEngine.h"
#include "velmora/Log.h"
#include "velmora/Physics/Signals/ValueOutputSignal.h"
#include "velmora/Physics3D/Bodies/RigidBody.h"
#include "velmora/Physics3D/Charges/RedirectedMateConnector.h"
#include "velmora/Robotics/Signals/RobotOutput.h"
#include "velmora/Robotics/Signals/RobotOutputSignal.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace kvovelmora {

namespace {

namespace Signals = velmora::Physics::Signals;

// The frame of the name on the body among the assembly's own frames, or, with the flag, its
// sub-assemblies' too; null for none.
kvo::ObserverFrame* frameOnBody(const kvoSDK::Assembly& assembly, const kvo::Name& name,
                                const kvo::RigidBody* body, bool recursive)
{
    // Name and body must both match, so a frame of the same name on another body is passed over.
    // The assembly's own frames are tried before any sub-assembly, depth first.
    for (const auto& frame : assembly.getObserverFrames()) {
        if (frame->getName() == name && frame->getRigidBody() == body) {
            return frame.get();
        }
    }
    if (recursive) {
        for (const auto& sub : assembly.getAssemblies()) {
            if (kvo::ObserverFrame* frame = frameOnBody(*sub, name, body, true)) {
                return frame;
            }
        }
    }
    return nullptr;
}

// The rigid body a mate connector moves with: the body it redirects to, else its holder.
std::shared_ptr<velmora::Physics3D::Bodies::RigidBody>
holdingBody(const velmora::Core::Object& connector)
{
    // The redirected parent replaces the owner even when it is null; a holder that is not a rigid
    // body also gives null.
    std::shared_ptr<velmora::Core::Object> holder = connector.getOwner();
    if (const auto* redirected =
            dynamic_cast<const velmora::Physics3D::Charges::RedirectedMateConnector*>(&connector)) {
        holder = redirected->redirected_parent();
    }
    return std::dynamic_pointer_cast<velmora::Physics3D::Bodies::RigidBody>(holder);
}

} // namespace

OutputSignalListener::OutputSignalListener(
    kvoSDK::Assembly* assembly, const std::shared_ptr<velmora::Core::Object>& velmora_scene,
    std::shared_ptr<OutputSignalQueue> output_queue)
    : kvoSDK::StepEventListener(POST_STEP)
    , m_outputQueue(std::move(output_queue))
    , m_assembly(assembly)
    , m_powerLine(listenerPowerLine(assembly, "OutputSignalListener"))
    , m_outputs(kvovelmora::getOutputs(velmora_scene))
{
    setName("OutputSignalListener");
    m_secondaryConstraints = getNamedSecondaryConstraints(assembly);
    // Counted once at construction, so the missing sources are reported in one line and not again
    // at every step.
    const auto unsourced = std::count_if(m_outputs.begin(), m_outputs.end(),
                                         [](const auto& output) { return lacksSource(*output); });
    if (unsourced > 0) {
        VELMORA_LOG_DEBUG("{} outputs without a source send nothing", unsourced);
    }
}

OutputSignalListener::~OutputSignalListener() = default;

void OutputSignalListener::post(const kvo::TimeStamp& /*time*/)
{
    syncOutputSignals();
}

void OutputSignalListener::syncOutputSignals()
{
    if (!m_outputQueue) {
        return;
    }
    // Clearing first means the queue holds only this step's signals, so a consumer must read them
    // before the next step.
    m_outputQueue->clear();
    // Built anew each step, so the power-line connectors it collects are current.
    OutputReadings readings(*this);
    // An output that fails sends nothing; the others are served as usual.
    const auto describe = [](const Signals::Output& output) {
        // The text is put together only when the inner function is called. It holds the output by
        // reference, which is fine because it is used within the same loop pass.
        return [&output] { return "Output " + output.getName() + " sends nothing"; };
    };
    for (const auto& output : m_outputs) {
        if (output->enabled()) {
            runLoggingFailure([&] { readings.send(output); }, describe(*output));
        }
    }
    // Robot outputs are computed from the signals already queued, so this pass must come after the
    // first one.
    for (const auto& output : m_outputs) {
        if (const auto robot = modelPointerAs<velmora::Robotics::Signals::RobotOutput>(output)) {
            runLoggingFailure(
                [&] { m_outputQueue->send(robot->process(output, m_outputQueue->getSignals())); },
                describe(*output));
        }
    }
}

void OutputSignalListener::sendCombustionEngineTorque(
    const std::shared_ptr<velmora::DriveTrain::CombustionEngine>& engine,
    const std::shared_ptr<Signals::Output>& output)
{
    // The engine is found in the power line by its path. A missing power line, an unknown path and
    // a unit of another class all end as null and share one log message.
    const auto* unit = m_powerLine ? dynamic_cast<const kvoDriveTrain::CombustionEngine*>(
                                         m_powerLine->getUnit(kvo::Name(enginePath(*engine))))
                                   : nullptr;
    if (!unit) {
        logCorruptOutput(*output);
        return;
    }
    m_outputQueue->send(
        Signals::ValueOutputSignal::from_torque_1d(unit->getOutputTorque(), output));
}

void OutputSignalListener::sendSecondaryConstraintTorque(
    const kvo::ElementaryConstraint* constraint, const std::shared_ptr<Signals::Output>& output)
{
    // A null constraint is dropped without a message; callers that want one logged must check
    // first, as readTorque does.
    if (constraint) {
        m_outputQueue->send(
            Signals::ValueOutputSignal::from_torque_1d(constraint->getCurrentForce(0), output));
    }
}

kvo::ObserverFrame* findObserverFrame(const velmora::Core::Object& connector,
                                      const kvoSDK::Assembly* assembly)
{
    if (!assembly) {
        return nullptr;
    }
    const kvo::Name name(engineName(connector));
    kvo::ObserverFrame* frame = nullptr;
    const auto body = holdingBody(connector);
    // The frame of an output's connector is usually among the frames of its body's system.
    const kvoSDK::Assembly* enclosing = body ? enclosingAssembly(*assembly, *body) : nullptr;
    const kvo::RigidBody* engineBody =
        body ? findEngineObject(*assembly, *body, &kvoSDK::Assembly::getRigidBody) : nullptr;
    // Without an engine body to compare with, the name alone decides, over the whole assembly
    // tree.
    if (!engineBody) {
        frame = assembly->getObserverFrame(name, true);
    } else if (!enclosing || !(frame = frameOnBody(*enclosing, name, engineBody, false))) {
        frame = frameOnBody(*assembly, name, engineBody, true);
    }
    if (!frame) {
        velmora::log::logger().error("Could not find observer frame with name {}", name.str());
    }
    return frame;
}

bool isWorldConnector(const std::shared_ptr<velmora::Core::Object>& object)
{
    constexpr std::string_view world = "Physics3D.Charges.World";
    // Both conditions matter: an owned object that happens to carry this name is not the world
    // connector, and a null object is not either.
    return object && object->getName() == world && !object->getOwner();
}

std::shared_ptr<velmora::Math::Vec3> toVec3(const kvo::Vec3& v)
{
    return velmora::Math::Vec3::from_xyz(v.x, v.y, v.z);
}

std::shared_ptr<velmora::Math::Vec3> toRpy(const kvo::Quat& q)
{
    // The convention fixed here decides which angle lands in x, y and z, so changing it changes
    // the meaning of the returned vector.
    const kvo::EulerAngles angles(q, kvo::EulerConvention::ZYXs);
    return velmora::Math::Vec3::from_xyz(angles[0], angles[1], angles[2]);
}

} // namespace kvovelmora
