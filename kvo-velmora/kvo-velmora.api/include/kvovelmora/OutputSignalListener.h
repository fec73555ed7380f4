#pragma once

// The step listener that reads a running simulation back out: after every step it clears its
// output queue and sends one value output signal for each enabled output the scene declares
// (getOutputs order), read from the engine object the mapper made for the output's source and
// found by name along its engine path (ListenerLookups.h), then one robot output signal for each
// robot output, enabled or not, gathered from the signals sent before it. Values pass unchanged,
// in the engine's units. An output that cannot be served logs one line naming it (again at every
// step while the cause lasts) and sends nothing, except a linear-velocity output, which sends a
// zero vector; an output whose source is unset sends nothing and logs nothing. Nothing throws: an
// output whose reading fails (a robot output whose angle, speed or torque joint source carries a
// value of another kind) logs one error, "Output <name> sends nothing: <reason>", at every step
// while the cause lasts, and sends nothing; the other outputs are served as usual. Nothing is
// kept between two calls: the queue holds exactly the signals of the last one.

#include "kvovelmora/ListenerLookups.h"
#include "kvovelmora/SignalQueues.h"

#include "kvo/ElementaryConstraint.h"
#include "kvo/ObserverFrame.h"
#include "kvo/Quat.h"
#include "kvo/TimeStamp.h"
#include "kvo/Vec3.h"
#include "kvoPowerLine/PowerLine.h"
#include "kvoSDK/Assembly.h"
#include "kvoSDK/StepEventListener.h"
#include "velmora/DriveTrain/CombustionEngine.h"
#include "velmora/Math/Vec3.h"
#include "velmora/Object.h"
#include "velmora/Physics/Signals/Output.h"

#include <memory>
#include <vector>

namespace kvovelmora {

class OutputSignalListener : public kvoSDK::StepEventListener {
public:
    // The priority to add the listener with: after the step it runs before listeners that read
    // its queue.
    static constexpr int RECOMMENDED_PRIO = 100;

    // Never fails. A null assembly, or one without the power line "VelmoraPowerLine", is logged
    // as an error; the listener then serves every output it can reach. The outputs and the
    // controllers found by name are those of the scene and the assembly now. A null queue makes
    // a listener that sends nothing.
    OutputSignalListener(kvoSDK::Assembly* assembly,
                         const std::shared_ptr<velmora::Core::Object>& velmora_scene,
                         std::shared_ptr<OutputSignalQueue> output_queue);
    ~OutputSignalListener() override;

    // After each step: syncOutputSignals.
    void post(const kvo::TimeStamp& time) override;
    // Clears the queue and refills it from the engine as it is now; may be called between steps.
    void syncOutputSignals();

    // The outputs served, in sending order, and the power line found (null for none).
    const std::vector<std::shared_ptr<velmora::Physics::Signals::Output>>& getOutputs() const
    {
        return m_outputs;
    }
    kvoPowerLine::PowerLine* getPowerLine() const { return m_powerLine.get(); }

private:
    friend class OutputReadings;

    // A torque read from the power-line combustion engine named like the model engine; nothing
    // sent when there is none.
    void
    sendCombustionEngineTorque(const std::shared_ptr<velmora::DriveTrain::CombustionEngine>& engine,
                               const std::shared_ptr<velmora::Physics::Signals::Output>& output);
    // The force of the constraint's first row, as a torque; nothing sent for a null constraint.
    void
    sendSecondaryConstraintTorque(const kvo::ElementaryConstraint* constraint,
                                  const std::shared_ptr<velmora::Physics::Signals::Output>& output);

    std::shared_ptr<OutputSignalQueue> m_outputQueue;
    kvoSDK::AssemblyRef m_assembly;
    kvoPowerLine::PowerLineRef m_powerLine;
    std::vector<std::shared_ptr<velmora::Physics::Signals::Output>> m_outputs;
    SecondaryConstraintMap m_secondaryConstraints;
};

using OutputSignalListenerRef = kvo::ref_ptr<OutputSignalListener>;

// What the readings share.

// The observer frame made for a mate connector: of the connector's engine name, on the engine
// body of the rigid body holding it (found along its engine path) when it has one, else the first
// of that name. None: logs "Could not find observer frame with name <engine name>" and answers
// null. Null for a null assembly.
kvo::ObserverFrame* findObserverFrame(const velmora::Core::Object& connector,
                                      const kvoSDK::Assembly* assembly);

// Whether the object is the shared World connector: named "Physics3D.Charges.World", no owner.
bool isWorldConnector(const std::shared_ptr<velmora::Core::Object>& object);

// An engine vector as a new model vector.
std::shared_ptr<velmora::Math::Vec3> toVec3(const kvo::Vec3& v);
// An engine rotation as its three Euler angles about the static axes Z, Y, X (the angles that
// Math.Quat.from_euler_angles_zyxs takes), in a new model vector.
std::shared_ptr<velmora::Math::Vec3> toRpy(const kvo::Quat& q);

} // namespace kvovelmora
