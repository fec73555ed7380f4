// Actuators: a hinge actuator turns the engine hinge of its mate through a rotational
// power-line actuator, a prismatic actuator slides the engine prismatic through a translational
// one; each is put on the power line and driven by the unit of the shaft its one-dimensional
// connector sits on.

#include "kvovelmora/VelmoraToKvoMapper.h"

#include "kvovelmora/EngineName.h"
#include "kvovelmora/KvoAnnotations.h"

#include "kvoPowerLine/RotationalActuator.h"
#include "kvoPowerLine/RotationalTranslationalConnector.h"
#include "kvoPowerLine/TranslationalActuator.h"
#include "velmora/DriveTrain/Actuator.h"
#include "velmora/DriveTrain/HingeActuator.h"
#include "velmora/DriveTrain/PrismaticActuator.h"
#include "velmora/Log.h"
#include "velmora/Physics1D/Bodies/RotationalBody.h"
#include "velmora/Physics1D/Charges/MateConnector.h"
#include "velmora/Physics3D/Interactions/Hinge.h"
#include "velmora/Physics3D/Interactions/Prismatic.h"

#include <memory>

namespace kvovelmora {

namespace {

// The inertia of a rotational actuator's input shaft, or the mass of a translational
// actuator's input rod, unless the actuator's one `kvo_actuator_internal_inertia` says
// otherwise.
constexpr double defaultActuatorInertia = 1e-4;

// The power-line actuator of a model actuator on its engine joint, with its input's inertia
// set; null when the joint is not of the actuator's kind.
kvoPowerLine::ActuatorRef makeActuator(const velmora::Core::Object& actuator,
                                       kvo::Constraint& joint)
{
    const double inertia = singleNumberAnnotation(actuator, "kvo_actuator_internal_inertia")
                               .value_or(defaultActuatorInertia);
    if (dynamic_cast<const velmora::DriveTrain::HingeActuator*>(&actuator)) {
        auto* hinge = dynamic_cast<kvo::Hinge*>(&joint);
        if (!hinge) {
            return nullptr;
        }
        kvoPowerLine::RotationalActuatorRef rotational =
            new kvoPowerLine::RotationalActuator(hinge);
        rotational->getInputShaft()->setInertia(inertia);
        return rotational;
    }
    auto* prismatic = dynamic_cast<kvo::Prismatic*>(&joint);
    if (!prismatic) {
        return nullptr;
    }
    kvoPowerLine::TranslationalActuatorRef translational =
        new kvoPowerLine::TranslationalActuator(prismatic);
    translational->getInputRod()->setMass(inertia);
    return translational;
}

// The actuator's mate, read as the joint kind of the actuator; null for another kind.
std::shared_ptr<velmora::Physics::Interactions::Interaction>
actuatedMate(const velmora::Core::Object& actuator)
{
    if (const auto* hinge = dynamic_cast<const velmora::DriveTrain::HingeActuator*>(&actuator)) {
        return hinge->mate_3d();
    }
    if (const auto* prismatic =
            dynamic_cast<const velmora::DriveTrain::PrismaticActuator*>(&actuator)) {
        return prismatic->mate_3d();
    }
    return nullptr;
}

} // namespace

void VelmoraToKvoMapper::mapActuators()
{
    for (const auto& object : m_actuators) {
        const auto found = m_interactions.find(actuatedMate(*object));
        if (found == m_interactions.end()) {
            VELMORA_LOG_ERROR("Missing interaction for actuator: {}", object->getName());
            continue;
        }
        const kvoPowerLine::ActuatorRef actuator = makeActuator(*object, *found->second);
        if (!actuator) {
            continue;
        }
        actuator->setName(mapName(enginePath(*object)));
        m_powerLine->add(actuator.get());

        const auto connector =
            dynamic_cast<const velmora::DriveTrain::Actuator&>(*object).connector_1d();
        if (!connector) {
            continue;
        }
        const auto shaft = std::dynamic_pointer_cast<velmora::Physics1D::Bodies::RotationalBody>(
            connector->getOwner());
        const auto unit = shaft ? m_shafts.find(shaft) : m_shafts.end();
        if (unit == m_shafts.end()) {
            const auto owner = connector->getOwner();
            VELMORA_LOG_ERROR("Missing interaction for actuator: {}",
                              owner ? owner->getName() : connector->getName());
            continue;
        }
        if (auto* translational =
                dynamic_cast<kvoPowerLine::TranslationalActuator*>(actuator.get())) {
            // The shaft turns, the rod slides: a connector between them makes the one the other.
            const kvoPowerLine::ConnectorRef toRod =
                new kvoPowerLine::RotationalTranslationalConnector();
            toRod->connect(translational->getInputRod());
            unit->second->connect(toRod.get());
        } else {
            unit->second->connect(actuator.get());
        }
    }
}

} // namespace kvovelmora
