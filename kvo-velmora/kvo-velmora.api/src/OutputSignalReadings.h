#pragma once

// How each kind of output is read from the engine (OutputSignalListener.h): the kind is found by
// the output's class (OutputKinds.h), the row by its source's class, tried in a fixed order; each
// row looks its engine object up by name and sends one value, or logs why it cannot. The readings
// of engine frames are in FrameReadings.cpp, the others in OutputSignalReadings.cpp.

#include "kvovelmora/OutputSignalListener.h"

#include "kvoPowerLine/Connector.h"
#include "kvoPowerLine/RotationalUnit.h"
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

// "Physics::Signals::<class>: <output> does not support the type of the source.", with the
// declared type of the source (empty without one), and "This error should have been found by
// VelmoraToKvoMapper."; the second without the declared type.
void logUnsupportedSource(const char* outputClass, const velmora::Core::Object& output,
                          const velmora::Core::Object* source);
void logUnsupportedSource(const char* outputClass, const velmora::Core::Object& output);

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

template <typename T>
T* OutputReadings::engineObject(const velmora::Core::Object& object,
                                T* (kvoSDK::Assembly::*get)(const kvo::Name&, bool) const) const
{
    return m_listener.m_assembly ? findEngineObject(*m_listener.m_assembly, object, get) : nullptr;
}

template <typename T>
kvo::ref_ptr<T> OutputReadings::connector(const ObjectPtr& object) const
{
    return getSpecificKvoDriveTrainConnector<T>(m_connectors, object);
}

} // namespace kvovelmora
