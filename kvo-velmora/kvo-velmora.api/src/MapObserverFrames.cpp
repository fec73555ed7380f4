// Observer frames: named frames at mate connectors, asked for by a connector's annotation or by
// a mate-connector output that reports it.

#include "kvovelmora/VelmoraToKvoMapper.h"

#include "kvovelmora/EngineName.h"

#include "velmora/Annotation.h"
#include "velmora/Log.h"
#include "velmora/Physics3D/Charges/MateConnector.h"
#include "velmora/Physics3D/Charges/RedirectedMateConnector.h"
#include "velmora/Physics3D/Signals/MateConnector/Output.h"

#include <algorithm>
#include <string>

namespace kvovelmora {

namespace {

// The name of the shared world connector, which outputs report relative to by default.
constexpr const char* worldConnector = "Physics3D.Charges.World";

// Only the presence of a key counts: `.kvo_observer_frame: false` asks for a frame too.
bool asksForObserverFrame(const velmora::Core::Object& connector)
{
    return std::any_of(connector.getAnnotations().begin(), connector.getAnnotations().end(),
                       [](const velmora::AnnotationPtr& annotation) {
                           const std::string& key = annotation->getKey().text;
                           return key == "kvo_observer_frame" || key == "kvo_debug_render_frame";
                       });
}

} // namespace

kvo::ObserverFrameRef
VelmoraToKvoMapper::mapMateConnectorToObserverFrame(const MateConnectorPtr& connector) const
{
    std::shared_ptr<velmora::Core::Object> holder = connector->getOwner();
    if (const auto redirected =
            std::dynamic_pointer_cast<velmora::Physics3D::Charges::RedirectedMateConnector>(
                connector)) {
        holder = redirected->redirected_parent();
    }
    const kvo::RigidBodyRef body = lookupKvoRigidBody(
        std::dynamic_pointer_cast<velmora::Physics3D::Bodies::RigidBody>(holder));
    if (!body) {
        VELMORA_LOG_WARN(
            "Could not find KVO rigid body for mate connector {}, creating a static ObserverFrame",
            connector->getName());
    }
    const auto transform = velmora::Math::AffineTransform::from_axes(
        connector->main_axis(), connector->normal(), connector->position());
    kvo::ObserverFrameRef frame = new kvo::ObserverFrame(body.get(), mapTransform(*transform));
    frame->setName(mapName(engineName(*connector)));
    return frame;
}

void VelmoraToKvoMapper::mapBodyObserverFrames(const velmora::Physics3D::Bodies::RigidBody& body,
                                               kvoSDK::Assembly& assembly)
{
    // The body's member index, which its geometries were found in, rather than a walk over all
    // of its members again.
    for (const auto& connector :
         membersOf(body).fieldsOf<velmora::Physics3D::Charges::MateConnector>()) {
        if (asksForObserverFrame(*connector) &&
            m_observedConnectors.insert(connector.get()).second) {
            assembly.add(mapMateConnectorToObserverFrame(connector).get());
        }
    }
}

void VelmoraToKvoMapper::mapOutputObserverFrames(const OutputPtr& output,
                                                 kvoSDK::Assembly& assembly)
{
    // One frame per connector, however many outputs report it; like-named connectors of two
    // bodies get a frame each, under the same name (the readings tell them apart by their body).
    const auto addFrameFor = [this, &assembly](const MateConnectorPtr& connector) {
        if (connector && m_observedConnectors.insert(connector.get()).second) {
            assembly.add(mapMateConnectorToObserverFrame(connector).get());
        }
    };
    addFrameFor(output->source());
    const auto relativeTo = output->relative_to();
    if (relativeTo && !(relativeTo->getName() == worldConnector && !relativeTo->getOwner())) {
        addFrameFor(relativeTo);
    }
}

} // namespace kvovelmora
