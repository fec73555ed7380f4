// Feeds arbitrary bytes to a whole load (loadModelFromString) with the built-in bundles and the
// URDF plug-in registered: parsing, every analysis pass, the symbol tree, dependency ordering,
// evaluation with calls into the bundles' natives, and initialisation; then maps what loaded
// without error into a fresh simulation, as the loading API does, and steps it ten times with
// the physics backend. Besides crashes, hangs and sanitizer reports, only the runtime errors of
// ExpectedRaises.h are accepted, and a dynamic body's frame that is not finite after the steps
// aborts.

#include "ExpectedRaises.h"

#include "kvo/AutoInit.h"
#include "kvoBullet/BulletBackend.h"
#include "kvoSDK/Simulation.h"
#include "kvovelmora/KvoVelmoraApi.h"
#include "velmora/Log.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

// Aborts, naming the body, when a dynamic body of the assembly or of those in it has a frame
// that is not finite.
void expectFiniteDynamicBodies(const kvoSDK::Assembly& assembly)
{
    for (const auto& body : assembly.getRigidBodies()) {
        const kvo::Quat rotation = body->getFrame()->getRotate();
        const bool finite = body->getFrame()->getTranslate().isFinite() &&
                            std::isfinite(rotation.x) && std::isfinite(rotation.y) &&
                            std::isfinite(rotation.z) && std::isfinite(rotation.w);
        if (body->getMotionControl() == kvo::RigidBody::DYNAMICS && !finite) {
            std::fprintf(stderr, "Rigid body '%s' has a frame that is not finite after a step\n",
                         body->getName().str().c_str());
            std::abort();
        }
    }
    for (const auto& sub : assembly.getAssemblies()) {
        expectFiniteDynamicBodies(*sub);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    velmora::log::setLevel("critical");
    kvo::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    velmora::Core::Api::VelmoraContext context({});
    kvovelmora::register_bundles(context);
    kvovelmora::register_urdf_plugin(context);
    velmora::fuzz::loadAcceptingExpectedRaises([&] {
        const auto root = velmora::Core::Api::loadModelFromString(text, std::nullopt, context);
        const kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
        simulation->setPhysicsBackend(std::make_shared<kvoBullet::BulletBackend>());
        const auto result =
            kvovelmora::mapToResult(simulation.get(), context, root, nullptr, "<fuzz>");
        simulation->add(result.assembly().get());
        for (int i = 0; i < 10; ++i) {
            simulation->stepForward();
        }
        expectFiniteDynamicBodies(*result.assembly());
    });
    return 0;
}
