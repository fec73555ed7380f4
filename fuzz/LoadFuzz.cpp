// Feeds arbitrary bytes to a whole load (loadModelFromString) with the built-in bundles and the
// URDF plug-in registered: parsing, every analysis pass, the symbol tree, dependency ordering,
// evaluation with calls into the bundles' natives, and initialisation; then maps what loaded
// without error into a fresh simulation, as the loading API does.
//
// A load that maps without an error then makes the round trip: its top assembly is exported as
// model text (meshes inline, 17 digits), which must load and map again without an error, and
// the two engines must agree on the top assembly's own content (compareEngineScenes). A
// difference is passed over when the text holds a number below 1e-8 in magnitude but not 0,
// which keeps too few of its digits. Last, every mapped load steps ten times with the physics
// backend the `velmora` tool installs, and no dynamic body whose frame was finite may get a
// frame that is not; a step the engine refuses (`kvoSDK::StepError`, such as a chain a motor
// whips faster than its free motion can follow) ends the stepping, as it ends a simulation.
//
// Besides crashes, hangs and sanitizer reports, only the runtime errors of ExpectedRaises.h are
// accepted; a round trip that differs or a frame that turns non-finite aborts with a message.
//
// `velmora_load_fuzz --write-round-trip-seeds=DIR` writes generated round-trip systems into DIR
// as seeds and ends (libFuzzer passes over flags that begin with "--").

#include "ExpectedRaises.h"

#include "kvo/AutoInit.h"
#include "kvoBullet/BulletBackend.h"
#include "kvoSDK/PhysicsBackend.h"
#include "kvoSDK/Simulation.h"
#include "kvovelmora/Export/KvoToVelmoraMapper.h"
#include "kvovelmora/KvoVelmoraApi.h"
#include "kvovelmora/KvoVelmoraErrorFormatter.h"
#include "kvovelmora/testing/EngineComparison.h"
#include "kvovelmora/testing/RoundTripModels.h"
#include "velmora/Log.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A load mapped into a simulation of its own, whose steps the physics backend makes.
struct MappedLoad {
    velmora::Core::Api::VelmoraContext context{{}};
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    std::optional<kvovelmora::Result> result;

    const kvoSDK::AssemblyRef& assembly() const { return result->assembly(); }
};

std::unique_ptr<MappedLoad> loadAndMap(const std::string& text)
{
    auto load = std::make_unique<MappedLoad>();
    load->simulation->setPhysicsBackend(std::make_shared<kvoBullet::BulletBackend>());
    kvovelmora::register_bundles(load->context);
    kvovelmora::register_urdf_plugin(load->context);
    const auto root = velmora::Core::Api::loadModelFromString(text, std::nullopt, load->context);
    load->result.emplace(
        kvovelmora::mapToResult(load->simulation.get(), load->context, root, nullptr, "<fuzz>"));
    return load;
}

[[noreturn]] void fail(const std::string& fault, const std::string& exported)
{
    std::fprintf(stderr, "%s\n", fault.c_str());
    if (!exported.empty()) {
        std::fprintf(stderr, "exported text:\n%s\n", exported.c_str());
    }
    std::abort();
}

// Whether fixed notation wrote a number below 1e-8 in magnitude that is not 0 into the text.
bool holdsTinyNumber(std::string_view text)
{
    constexpr std::string_view tiny = "0.00000000";
    for (auto at = text.find(tiny); at != std::string_view::npos; at = text.find(tiny, at + 1)) {
        if (at > 0 &&
            (std::isdigit(static_cast<unsigned char>(text[at - 1])) != 0 || text[at - 1] == '.')) {
            continue;
        }
        auto end = at + 2;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0) {
            ++end;
        }
        if (text.substr(at + 2, end - at - 2).find_first_not_of('0') != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// Exports the top assembly, loads and maps the text again and compares the two engines.
void checkRoundTrip(const MappedLoad& original)
{
    std::string exported;
    try {
        exported = kvovelmora::KvoToVelmoraMapper(original.simulation.get(),
                                                  kvovelmora::KvoToVelmoraTrimeshMode::INLINE, 17)
                       .assemblyToVelmora(original.assembly());
    } catch (const std::runtime_error& error) {
        if (velmora::fuzz::isExpectedExportError(error.what())) {
            return;
        }
        throw;
    }
    const auto reloaded = loadAndMap(exported);
    const auto& errors = reloaded->result->errors();
    if (!errors.empty()) {
        fail("the exported text loads with an error: " +
                 kvovelmora::KvoVelmoraErrorFormatter().format(*errors.front()),
             exported);
    }
    const auto difference =
        kvovelmora::testing::compareEngineScenes({*original.simulation, *original.assembly()},
                                                 {*reloaded->simulation, *reloaded->assembly()});
    if (!difference.empty() && !holdsTinyNumber(exported)) {
        fail("the round trip changed " + difference, exported);
    }
}

bool finiteFrame(const kvo::RigidBody& body)
{
    const kvo::AffineMatrix4x4 matrix = body.getFrame()->getMatrix();
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            if (!std::isfinite(matrix(row, column))) {
                return false;
            }
        }
    }
    return true;
}

// The dynamic bodies of the assembly and its sub-assemblies whose frames are finite.
void collectFiniteDynamicBodies(const kvoSDK::Assembly& assembly,
                                std::vector<const kvo::RigidBody*>& bodies)
{
    for (const auto& body : assembly.getRigidBodies()) {
        if (body->getMotionControl() == kvo::RigidBody::DYNAMICS && finiteFrame(*body)) {
            bodies.push_back(body.get());
        }
    }
    for (const auto& child : assembly.getAssemblies()) {
        collectFiniteDynamicBodies(*child, bodies);
    }
}

void stepTenTimes(MappedLoad& load)
{
    load.simulation->add(load.assembly().get());
    std::vector<const kvo::RigidBody*> bodies;
    collectFiniteDynamicBodies(*load.assembly(), bodies);
    for (int step = 1; step <= 10; ++step) {
        try {
            load.simulation->stepForward();
        } catch (const kvoSDK::StepError&) {
            return;
        }
        for (const auto* body : bodies) {
            if (!finiteFrame(*body)) {
                fail("step " + std::to_string(step) + " gave the dynamic body " +
                         body->getName().str() + " a frame that is not finite",
                     {});
            }
        }
    }
}

// Generated round-trip systems of one to four bodies.
void writeRoundTripSeeds(const std::string& folder)
{
    for (std::uint64_t seed = 0; seed < 8; ++seed) {
        std::ofstream file(folder + "/round-trip-" + std::to_string(seed) + ".velmora");
        file << kvovelmora::testing::roundTripSystem(seed, 1 + seed % 4);
        if (!file.flush()) {
            std::fprintf(stderr, "cannot write the round-trip seeds into %s\n", folder.c_str());
            std::exit(1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    constexpr std::string_view seedsFlag = "--write-round-trip-seeds=";
    for (int i = 1; i < *argc; ++i) {
        const std::string_view argument = (*argv)[i];
        if (argument.starts_with(seedsFlag)) {
            writeRoundTripSeeds(std::string(argument.substr(seedsFlag.size())));
            std::exit(0);
        }
    }
    velmora::log::setLevel("critical");
    kvo::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<MappedLoad> load;
    velmora::fuzz::loadAcceptingExpectedRaises([&] { load = loadAndMap(text); });
    if (load) {
        if (load->result->errors().empty()) {
            checkRoundTrip(*load);
        }
        stepTenTimes(*load);
    }
    return 0;
}
