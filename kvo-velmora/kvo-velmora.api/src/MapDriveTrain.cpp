// The drive train: rotational bodies become power-line units, one-dimensional mates become
// power-line connectors joined to the units of the shafts their connectors sit on, and
// combustion engines become engine units linked to their shafts.

#include "kvovelmora/VelmoraToKvoMapper.h"

#include "kvovelmora/EngineName.h"
#include "kvovelmora/JointCompliance.h"
#include "kvovelmora/KvoVelmoraErrors.h"

#include "kvoDriveTrain/CombustionEngine.h"
#include "kvoDriveTrain/Differential.h"
#include "kvoDriveTrain/DryClutch.h"
#include "kvoDriveTrain/HolonomicGear.h"
#include "kvoDriveTrain/Shaft.h"
#include "kvoDriveTrain/SlipGear.h"
#include "kvoDriveTrain/TorqueConverter.h"
#include "velmora/DriveTrain/AutomaticClutch.h"
#include "velmora/DriveTrain/CombustionEngine.h"
#include "velmora/DriveTrain/Differential.h"
#include "velmora/DriveTrain/EmpiricalTorqueConverter.h"
#include "velmora/DriveTrain/FlexibleGear.h"
#include "velmora/DriveTrain/Gear.h"
#include "velmora/DriveTrain/GearBox.h"
#include "velmora/DriveTrain/ManualClutch.h"
#include "velmora/DriveTrain/Shaft.h"
#include "velmora/DriveTrain/TorqueLimitedSlipDifferential.h"
#include "velmora/DriveTrain/VelocityRatioGeometryFactorPair.h"
#include "velmora/DriveTrain/VelocityRatioTorqueMultiplicationPair.h"
#include "velmora/DriveTrain/ViscousGear.h"
#include "velmora/Log.h"
#include "velmora/Physics/Interactions/Dissipation/ConstantViscousSurfaceFriction.h"
#include "velmora/Physics1D/Bodies/Inertia.h"
#include "velmora/Physics1D/Bodies/RotationalBody.h"
#include "velmora/Physics1D/Charges/MateConnector.h"
#include "velmora/Physics1D/Interactions/Mate.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kvovelmora {

namespace {

using Connector = velmora::Physics1D::Charges::MateConnector;
using ShaftsMap = std::unordered_map<VelmoraToKvoMapper::RotationalBodyPtr, kvoPowerLine::UnitRef>;

// Where a one-dimensional connector joins the power line: the unit of the shaft that holds it,
// at side 0 when it is the shaft's own input connector and at side 1 otherwise. No unit when
// the connector is missing or not held by a mapped shaft.
struct ShaftSide {
    // Null marks a connector that could not be placed. Callers must test it before they use the
    // side, because the default side 0 is also a valid answer.
    kvoPowerLine::Unit* unit = nullptr;
    int side = 0;
};

// The unit is borrowed from the map as a plain pointer, so it is good only while something, such
// as the map's own reference, keeps the unit alive.
ShaftSide shaftSideOf(const ShaftsMap& shafts, const Connector* connector)
{
    const auto shaft =
        connector ? std::dynamic_pointer_cast<velmora::DriveTrain::Shaft>(connector->getOwner())
                  : nullptr;
    const auto found = shaft ? shafts.find(shaft) : shafts.end();
    if (found == shafts.end()) {
        return {};
    }
    // The connectors are compared by address: the shaft's input connector is recognised as the
    // same object, not by its values.
    return {found->second.get(), shaft->input_ref() == connector ? 0 : 1};
}

// The connector at `index` of the borrowed charges; null when it is missing or of another kind.
template <typename Charges>
const Connector* connectorAt(const Charges& charges, std::size_t index)
{
    // The bounds check lets callers ask for fixed positions without checking the count first; the
    // null that results becomes an empty ShaftSide in shaftSideOf.
    return index < charges.size() ? dynamic_cast<const Connector*>(charges[index]) : nullptr;
}

// The engine's compliance of a viscous coupling of the given viscosity: rigid for an infinite
// one, free (the largest finite double) for none.
double viscousCompliance(double viscosity)
{
    // Of all numbers only positive infinity is greater than the largest finite double, so this
    // picks out the rigid coupling.
    if (viscosity > std::numeric_limits<double>::max()) {
        return 0.0;
    }
    // Zero has to be caught before the division below. Other finite values are simply inverted: a
    // viscosity of 4 gives a compliance of 0.25.
    if (viscosity == 0.0) {
        return std::numeric_limits<double>::max();
    }
    return 1.0 / viscosity;
}

// The reverse ratios from the last to the first, negative; 0 for neutral; the forward ratios
// in order, positive.
std::vector<double> gearRatiosOf(const velmora::DriveTrain::GearBox& gearBox)
{
    const std::vector<double> reverse = gearBox.reverse_gears();
    const std::vector<double> forward = gearBox.forward_gears();
    std::vector<double> ratios;
    ratios.reserve(reverse.size() + 1 + forward.size());
    // Reverse gears {3, 5} and forward gears {4, 2} give {-5, -3, 0, 4, 2}. Neutral thus sits at
    // the index equal to the number of reverse gears, and mapGearBoxGear relies on that layout.
    for (auto ratio = reverse.rbegin(); ratio != reverse.rend(); ++ratio) {
        // The absolute value is taken first, so a reverse ratio comes out negative whichever sign
        // the model gives it.
        ratios.push_back(-std::abs(*ratio));
    }
    ratios.push_back(0.0);
    for (const double ratio : forward) {
        ratios.push_back(std::abs(ratio));
    }
    return ratios;
}

} // namespace

// Makes the unit without entering it in m_shafts. The connectors below find their shafts through
// that map, so a shaft has to be entered there before anything that joins it is mapped.
kvoPowerLine::UnitRef VelmoraToKvoMapper::mapRotationalBody(const RotationalBodyPtr& body)
{
    kvoPowerLine::RotationalUnitRef unit;
    if (std::dynamic_pointer_cast<velmora::DriveTrain::Shaft>(body)) {
        unit = new kvoDriveTrain::Shaft();
    } else {
        unit = new kvoPowerLine::RotationalUnit();
    }
    unit->setName(mapName(enginePath(*body)));
    // A body without an inertia leaves the unit with the value the engine gave it.
    if (const auto inertia = body->inertia()) {
        unit->setInertia(inertia->inertia());
    }
    return unit;
}

// Joins a connector to two shafts: the mate's first charge goes to the connector's side 0, its
// second to side 1. When a shaft is missing the error is reported and nothing is joined, but the
// callers still return their connector.
void VelmoraToKvoMapper::connectBetweenShafts(const velmora::Physics1D::Interactions::Mate& mate,
                                              kvoPowerLine::Connector& connector,
                                              const std::string& name, const SystemPtr& system)
{
    const auto charges = mate.charges_ref();
    // Both ends are resolved before either is joined, so a missing shaft cannot leave the
    // connector attached on one side only.
    const ShaftSide sides[] = {shaftSideOf(m_shafts, connectorAt(charges, 0)),
                               shaftSideOf(m_shafts, connectorAt(charges, 1))};
    if (!sides[0].unit || !sides[1].unit) {
        reportErrorFromKey(name, velmora::kvoerror::InteractionWithoutRigidBody, *system);
        return;
    }
    for (int side = 0; side < 2; ++side) {
        const ShaftSide& shaftSide = sides[side];
        // The first argument is the connector's side, the second the shaft's. If the mate's second
        // charge is the input connector of its shaft, the call is connect(1, 0, unit). A refusal
        // is only logged, and the other side is still tried.
        if (!connector.connect(side, shaftSide.side, shaftSide.unit)) {
            VELMORA_LOG_WARN("Could not connect {} to {}", connector.getName().str(),
                             shaftSide.unit->getName().str());
        }
    }
}

// A viscous gear becomes a slip gear and every other kind a holonomic one. Among the latter, only
// a flexible gear changes the engine's damping and compliance; a plain gear keeps the defaults.
kvoPowerLine::ConnectorRef VelmoraToKvoMapper::mapGear(const GearPtr& gear, const std::string& name,
                                                       const SystemPtr& system)
{
    kvoDriveTrain::GearRef engineGear;
    if (const auto viscous = std::dynamic_pointer_cast<velmora::DriveTrain::ViscousGear>(gear)) {
        engineGear = new kvoDriveTrain::SlipGear();
        // Without a dissipation the slip gear keeps the compliance it was made with.
        if (const auto dissipation = viscous->dissipation()) {
            engineGear->setViscousCompliance(viscousCompliance(dissipation->viscosity()));
        }
    } else {
        engineGear = new kvoDriveTrain::HolonomicGear();
        if (const auto flexible =
                std::dynamic_pointer_cast<velmora::DriveTrain::FlexibleGear>(gear)) {
            // The damping is derived from the dissipation and the flexibility together, while the
            // compliance further down needs the flexibility alone. Either may come back empty, and
            // the engine's value then stays.
            if (const auto damping =
                    dampingFromDissipation(flexible->dissipation(), flexible->flexibility())) {
                engineGear->setViscousDamping(*damping);
            }
            if (const auto compliance = complianceFromFlexibility(flexible->flexibility())) {
                engineGear->setViscousCompliance(*compliance);
            }
        }
    }
    engineGear->setGearRatio(gear->ratio());
    // The name is set before the gear is connected because connectBetweenShafts writes the
    // connector's name in its warning. The gear box, the torque converter and the clutch keep the
    // same order.
    engineGear->setName(mapName(enginePath(*gear)));
    connectBetweenShafts(*gear, *engineGear, name, system);
    return engineGear;
}

kvoPowerLine::ConnectorRef VelmoraToKvoMapper::mapGearBox(const GearBoxPtr& gearBox,
                                                          const std::string& name,
                                                          const SystemPtr& system)
{
    kvoDriveTrain::GearBoxRef engineGearBox = new kvoDriveTrain::GearBox();
    // The ratios have to be in place before the initial gear is chosen at the end, because
    // mapGearBoxGear checks its index against the number of gears the engine gear box reports.
    engineGearBox->setGearRatios(gearRatiosOf(*gearBox));
    // A gear box takes a damping, but no compliance.
    if (const auto damping =
            dampingFromDissipation(gearBox->dissipation(), gearBox->flexibility())) {
        engineGearBox->setDamping(*damping);
    }
    engineGearBox->setName(mapName(enginePath(*gearBox)));
    connectBetweenShafts(*gearBox, *engineGearBox, name, system);
    engineGearBox->setGear(mapGearBoxGear(gearBox, engineGearBox, gearBox->initial_gear()));
    return engineGearBox;
}

// Turns a signed gear number into an index into the list built by gearRatiosOf: negative for
// reverse, 0 for neutral, positive for forward. With 2 reverse and 5 forward gears, gear -1 gives
// index 1, gear 0 gives 2 and gear 3 gives 5. A number beyond either end is logged and clamped, so
// -4 becomes -2 and gives index 0.
int VelmoraToKvoMapper::mapGearBoxGear(const GearBoxPtr& gearBox,
                                       const kvo::ref_ptr<kvoDriveTrain::GearBox>& kvoGearBox,
                                       std::int64_t gear)
{
    // A missing gear box is an error of the caller and throws, unlike a gear number out of range,
    // which is only logged and clamped.
    if (!gearBox || !kvoGearBox) {
        throw std::runtime_error("mapGearBoxGear needs a gear box and its engine gear box");
    }
    // The counts are made signed so that they can be negated and compared with a negative gear
    // number.
    const auto reverseGears = static_cast<std::int64_t>(gearBox->reverse_gears().size());
    const auto forwardGears = static_cast<std::int64_t>(gearBox->forward_gears().size());
    if (gear < -reverseGears) {
        // The magnitude of the most negative number does not fit its own type.
        VELMORA_LOG_WARN("Signal had gear with reverse gear number {} out of {} reverse gears. "
                         "Using the highest reverse gear instead",
                         0 - static_cast<std::uint64_t>(gear), reverseGears);
        gear = -reverseGears;
    } else if (gear > forwardGears) {
        VELMORA_LOG_WARN("Signal had forward gear number {} out of {} forward gears. Using the "
                         "highest forward gear instead",
                         gear, forwardGears);
        gear = forwardGears;
    }
    const std::int64_t index = reverseGears + gear;
    const auto gearCount = static_cast<std::int64_t>(kvoGearBox->getNumGears());
    // After the clamping the index lies between 0 and the model's reverse and forward gears added
    // together. This can therefore only trigger when the engine gear box has fewer gears than the
    // model, for example when its ratios were set from something else.
    if (index < 0 || index >= gearCount) {
        VELMORA_LOG_ERROR(
            "Signal had gear {} which is out of range {} - {} for kvoDriveTrain::GearBox", index, 0,
            gearCount);
    }
    return static_cast<int>(index);
}

kvoPowerLine::ConnectorRef VelmoraToKvoMapper::mapDifferential(const DifferentialPtr& differential,
                                                               const std::string& name,
                                                               const SystemPtr& system)
{
    kvoDriveTrain::DifferentialRef engineDifferential = new kvoDriveTrain::Differential();
    // Only a torque-limited differential sets the lock and the slip torque; any other keeps the
    // engine's values for both.
    if (const auto limitedSlip =
            std::dynamic_pointer_cast<velmora::DriveTrain::TorqueLimitedSlipDifferential>(
                differential)) {
        engineDifferential->setLock(true);
        engineDifferential->setLimitedSlipTorque(limitedSlip->breakaway_torque());
    }
    engineDifferential->setGearRatio(differential->gear_ratio());

    // The engine differential has two axles on one side, so connectBetweenShafts, which joins
    // exactly one shaft to each side, does not fit and the three charges are resolved here.
    const auto charges = differential->charges_ref();
    const ShaftSide shafts[] = {shaftSideOf(m_shafts, connectorAt(charges, 0)),
                                shaftSideOf(m_shafts, connectorAt(charges, 1)),
                                shaftSideOf(m_shafts, connectorAt(charges, 2))};
    // All three shafts must be found before the first is joined. If one is missing, none is
    // connected and a single error is reported for the whole differential.
    if (shafts[0].unit && shafts[1].unit && shafts[2].unit) {
        // The drive shaft on side 0, both axle shafts on side 1; a refused connect (the same
        // axle twice) leaves that side as it is.
        engineDifferential->connect(0, shafts[0].side, shafts[0].unit);
        engineDifferential->connect(1, shafts[1].side, shafts[1].unit);
        engineDifferential->connect(1, shafts[2].side, shafts[2].unit);
    } else {
        reportErrorFromKey(name, velmora::kvoerror::InteractionWithoutRigidBody, *system);
    }
    engineDifferential->setName(mapName(enginePath(*differential)));
    return engineDifferential;
}

kvoPowerLine::ConnectorRef
VelmoraToKvoMapper::mapTorqueConverter(const TorqueConverterPtr& converter, const std::string& name,
                                       const SystemPtr& system)
{
    kvoDriveTrain::TorqueConverterRef engineConverter = new kvoDriveTrain::TorqueConverter();
    // Both tables are emptied first, so that they hold the model's points alone and none that a
    // new converter may bring along. An empty list in the model therefore leaves its table empty.
    engineConverter->clearEfficiencyLookupTable();
    engineConverter->clearGeometryFactorLookupTable();
    for (const auto& pair : converter->velocity_ratio_geometry_factor_list()) {
        // Null entries in the list are passed over; the remaining points are still inserted.
        if (pair) {
            engineConverter->insertGeometryFactorLookupValue(pair->velocity_ratio(),
                                                             pair->geometry_factor());
        }
    }
    // The model's torque-multiplication curve is the engine's efficiency table.
    for (const auto& pair : converter->velocity_ratio_torque_multiplier_list()) {
        if (pair) {
            engineConverter->insertEfficiencyLookupValue(pair->velocity_ratio(),
                                                         pair->multiplier());
        }
    }
    engineConverter->setName(mapName(enginePath(*converter)));
    connectBetweenShafts(*converter, *engineConverter, name, system);
    return engineConverter;
}

kvoPowerLine::ConnectorRef VelmoraToKvoMapper::mapClutch(const ClutchPtr& clutch,
                                                         const std::string& name,
                                                         const SystemPtr& system)
{
    kvoDriveTrain::DryClutchRef engineClutch = new kvoDriveTrain::DryClutch();
    // The engaged state and the two durations exist only for the automatic clutch. Any other
    // clutch is put in manual mode, where the engagement comes from the fraction set further down.
    if (const auto automatic =
            std::dynamic_pointer_cast<velmora::DriveTrain::AutomaticClutch>(clutch)) {
        engineClutch->setEngage(automatic->initially_engaged());
        engineClutch->setEngageTimeConstant(automatic->engagement_duration());
        engineClutch->setDisengageTimeConstant(automatic->disengagement_duration());
    } else {
        engineClutch->setManualMode(true);
    }
    engineClutch->setName(mapName(enginePath(*clutch)));
    connectBetweenShafts(*clutch, *engineClutch, name, system);
    // These three values apply to automatic and manual clutches alike.
    engineClutch->setTorqueCapacity(clutch->torque_capacity());
    engineClutch->setFraction(clutch->initial_engagement_fraction());
    engineClutch->setMinRelativeSlip(clutch->min_relative_slip_ratio());
    return engineClutch;
}

kvoPowerLine::UnitRef VelmoraToKvoMapper::mapCombustionEngine(const CombustionEnginePtr& engine,
                                                              const std::string& name,
                                                              const SystemPtr& system)
{
    // The maximum power keeps the engine's own value.
    kvoDriveTrain::CombustionEngineParameters parameters;
    // The parameters must be complete before the engine unit is made, because they are handed over
    // in its constructor.
    parameters.displacementVolume = engine->displacement_volume();
    parameters.maxTorque = engine->max_torque();
    parameters.maxTorqueRPM = engine->max_torque_RPM();
    parameters.maxPowerRPM = engine->max_power_RPM();
    parameters.idleRPM = engine->idle_RPM();
    parameters.crankShaftInertia = engine->crank_shaft_inertia();

    kvoDriveTrain::CombustionEngineRef engineUnit = new kvoDriveTrain::CombustionEngine(parameters);
    engineUnit->setEnable(true);
    engineUnit->setThrottle(engine->initial_throttle());

    // The engine drives its shaft through a gear of ratio 1, which the engine unit holds.
    kvoDriveTrain::GearRef link = new kvoDriveTrain::Gear(1.0);
    link->connect(0, 1, engineUnit.get());
    // Only the engine's first charge is looked at, and it is the one that names the driven shaft.
    // When no mapped shaft is found the error is reported, and the engine unit is still returned,
    // with its gear joined to the engine alone.
    const ShaftSide shaft = shaftSideOf(m_shafts, connectorAt(engine->charges_ref(), 0));
    if (shaft.unit) {
        link->connect(1, 0, shaft.unit);
    } else {
        reportErrorFromKey(name, velmora::kvoerror::InteractionWithoutRigidBody, *system);
    }
    engineUnit->setName(mapName(enginePath(*engine)));
    return engineUnit;
}

} // namespace kvovelmora
