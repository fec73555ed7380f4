#pragma once

// How each kind of output is read from the engine (OutputSignalListener.h): the kind is found by
// the output's class, the row by its source's class, tried in a fixed order; each row looks its
// engine object up by name and sends one value, or logs why it cannot.

#include "kvovelmora/OutputSignalListener.h"

#include "kvoPowerLine/Connector.h"
#include "velmora/Object.h"
#include "velmora/Physics/Signals/Output.h"

#include <memory>
#include <string>
#include <vector>

namespace kvovelmora {

// The quantities of a mate connector's frame that the mate-connector outputs read.
enum class MateQuantity { Position, Rotation, AngularAcceleration, Acceleration };

// "Corrupt simulation unable to process output for <output>".
void logCorruptOutput(const velmora::Core::Object& output);

// Whether the output is of a kind that reads a source, and its source is unset.
bool lacksSource(const velmora::Physics::Signals::Output& output);

// The readings of one syncOutputSignals call: the power line's connectors as they are at its
// start, and the listener's queue the values go to.
class OutputReadings {
public:
    explicit OutputReadings(OutputSignalListener& listener);

    // Sends what the output reads (nothing, one signal, or one per torque converter).
    void send(const std::shared_ptr<velmora::Physics::Signals::Output>& output);

private:
    using OutputPtr = std::shared_ptr<velmora::Physics::Signals::Output>;
    using ObjectPtr = std::shared_ptr<velmora::Core::Object>;

    void readBool(const OutputPtr& output, const ObjectPtr& source);
    void readInt(const OutputPtr& output, const ObjectPtr& source);
    void readForce(const OutputPtr& output, const ObjectPtr& source);
    void readDuration(const OutputPtr& output, const ObjectPtr& source);
    void readAngle(const OutputPtr& output, const ObjectPtr& source);
    void readTorque(const OutputPtr& output, const ObjectPtr& source);
    void readPosition1D(const OutputPtr& output, const ObjectPtr& source);
    void readAngularVelocity1D(const OutputPtr& output, const ObjectPtr& source);
    void readLinearVelocity1D(const OutputPtr& output, const ObjectPtr& source);
    void readFraction(const OutputPtr& output, const ObjectPtr& source);
    void readRelativeVelocity(const OutputPtr& output, const ObjectPtr& source);
    void readBodyPose(const OutputPtr& output, const ObjectPtr& source, bool rotation);
    void readVelocity3D(const OutputPtr& output, const ObjectPtr& source,
                        const ObjectPtr& relativeTo, bool angular);
    void readMateConnector(const OutputPtr& output, const ObjectPtr& source,
                           const ObjectPtr& relativeTo, MateQuantity quantity);
    void readTorqueConverterTorque(const OutputPtr& output, const ObjectPtr& source, bool pump);

    // The engine objects of a model object, null when missing (or without an assembly).
    template <typename T>
    T* engineObject(const velmora::Core::Object& object,
                    T* (kvoSDK::Assembly::*get)(const kvo::Name&, bool) const) const;
    kvoPowerLine::RotationalUnit* rotationalUnit(const velmora::Core::Object& object) const;
    template <typename T>
    kvo::ref_ptr<T> connector(const ObjectPtr& object) const;
    // The frame a mate-connector output reports relative to: null for the world (an unset
    // `relative_to` too), with `missing` set when the connector's frame is not found.
    const kvo::ObserverFrame* relativeFrame(const ObjectPtr& relativeTo, bool& missing) const;

    void sendValue(const std::shared_ptr<velmora::Physics::Signals::OutputSignal>& signal);

    OutputSignalListener& m_listener;
    std::vector<kvoPowerLine::ConnectorRef> m_connectors;
};

} // namespace kvovelmora
