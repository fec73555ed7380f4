#include "velmora/BuiltinBundles.h"

#include "velmora/DriveTrain/DriveTrain.h"
#include "velmora/Math/Math.h"
#include "velmora/Physics/Physics.h"
#include "velmora/Physics1D/Physics1D.h"
#include "velmora/Physics3D/Physics3D.h"
#include "velmora/Robotics/Robotics.h"
#include "velmora/Simulation/Simulation.h"
#include "velmora/Terrain/Terrain.h"
#include "velmora/Urdf/Urdf.h"
#include "velmora/Vehicles/Vehicles.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraContextInternal.h"
#include "velmora/Visuals/Visuals.h"

namespace velmora {

namespace {

struct BuiltinBundle {
    void (*registerBundle)(Core::EvaluatorContext& context);
    const char* modelDirectory;
};

// In the order of registration.
constexpr BuiltinBundle builtinBundles[] = {
    {&Math::registerBundle, VELMORA_BUNDLE_Math_MODEL_DIR},
    {&Physics::registerBundle, VELMORA_BUNDLE_Physics_MODEL_DIR},
    {&Physics1D::registerBundle, VELMORA_BUNDLE_Physics1D_MODEL_DIR},
    {&Physics3D::registerBundle, VELMORA_BUNDLE_Physics3D_MODEL_DIR},
    {&DriveTrain::registerBundle, VELMORA_BUNDLE_DriveTrain_MODEL_DIR},
    {&Robotics::registerBundle, VELMORA_BUNDLE_Robotics_MODEL_DIR},
    {&Simulation::registerBundle, VELMORA_BUNDLE_Simulation_MODEL_DIR},
    {&Vehicles::registerBundle, VELMORA_BUNDLE_Vehicles_MODEL_DIR},
    {&Terrain::registerBundle, VELMORA_BUNDLE_Terrain_MODEL_DIR},
    {&Visuals::registerBundle, VELMORA_BUNDLE_Visuals_MODEL_DIR},
    {&Urdf::registerBundle, VELMORA_BUNDLE_Urdf_MODEL_DIR},
};

} // namespace

void registerBuiltinBundles(Core::Api::VelmoraContext& context)
{
    auto& internal = context.getInternal();
    for (const auto& bundle : builtinBundles) {
        bundle.registerBundle(*internal.getEvaluatorContext());
        internal.getBundlePaths().emplace_back(bundle.modelDirectory);
    }
}

} // namespace velmora
