/*
 * Logs which kinds of engine data met in the assemblies and contact materials the solver does not
 * simulate, or simulates in a simpler way. The note functions look for each kind and hand it to
 * meet, which writes its line the first time and stays silent afterwards, so they can be called
 * again on the same data without flooding the log.
 */
#include "kvoBullet/world/DataKinds.h"

#include "kvo/Defaults.h"
#include "kvo/FrictionOrientation.h"
#include "kvoModel/SuctionGripper.h"
#include "kvoPowerLine/PowerLine.h"
#include "kvoVehicle/Track.h"
#include "velmora/Log.h"

namespace kvoBullet {

namespace {

// Indexed by Kind, so the lines must stand in the order of its enumerators.
constexpr const char* lines[] = {
    "Power lines and drive trains are not simulated: they stay data",
    "Tracks are not simulated: they stay data",
    "Suction grippers are not simulated: they stay data",
    "Terrains are not deformed: they collide as their height fields",
    "Shovels are not simulated: they stay data",
    "Contact adhesion is not simulated: it stays data",
    "Oriented friction is not simulated: such contacts use plain friction",
    "Friction solve types are not simulated: every contact is solved iteratively",
};

} // namespace

void DataKinds::meet(Kind kind)
{
    // The flags are not cleared here, so each kind is logged once in the life of this object.
    if (!m_met[kind]) {
        m_met[kind] = true;
        VELMORA_LOG_INFO("{}", lines[kind]);
    }
}

void DataKinds::noteAssembly(const kvoSDK::Assembly& assembly)
{
    if (const auto* powerLine = dynamic_cast<const kvoPowerLine::PowerLine*>(&assembly)) {
        // A power line with neither units nor connectors holds nothing to simulate and is passed
        // over.
        if (!powerLine->getUnits().empty() || !powerLine->getConnectors().empty()) {
            meet(PowerLine);
        }
    }
    if (dynamic_cast<const kvoVehicle::Track*>(&assembly)) {
        meet(Track);
    }
    if (dynamic_cast<const kvoModel::SuctionGripper*>(&assembly)) {
        meet(SuctionGripper);
    }
    for (const auto& terrain : assembly.getTerrains()) {
        meet(Terrain);
        if (!terrain->getShovels().empty()) {
            meet(Shovel);
        }
    }
}

void DataKinds::noteMaterials(const kvoSDK::MaterialManager& materials)
{
    for (const auto& contact : materials.getContactMaterialVector()) {
        if (contact->getAdhesion() > 0.0) {
            meet(Adhesion);
        }
        if (const kvo::FrictionModel* friction = contact->getFrictionModel()) {
            if (dynamic_cast<const kvo::FrictionOrientation*>(friction)) {
                meet(OrientedFriction);
            }
            // Only a solve type other than the engine's default is worth a line.
            if (friction->getSolveType() != kvo::defaults::frictionSolveType) {
                meet(FrictionSolveType);
            }
        }
    }
}

} // namespace kvoBullet
