#pragma once

// What the signal tests share: a model whose objects are addressed by their dotted member
// paths, and an engine assembly named like its root, with the power line "VelmoraPowerLine",
// built by hand with objects named as the mapper names them, so that each case holds exactly
// the engine objects it needs (or objects of another kind under the same name).

#include "kvovelmora/InputSignalListener.h"
#include "kvovelmora/KvoVelmoraApi.h"
#include "kvovelmora/SignalQueues.h"

#include "ApiFixture.h"
#include "TempTree.h"
#include "kvo/ConstraintAngleBasedData.h"
#include "kvo/Hinge.h"
#include "kvoBullet/BulletBackend.h"
#include "kvoPowerLine/PowerLine.h"
#include "kvoSDK/Assembly.h"
#include "kvoSDK/Simulation.h"
#include "kvovelmora/testing/SignalFixtures.h"
#include "velmora/Math/Vec3.h"
#include "velmora/Object.h"
#include "velmora/Physics/Signals/BoolInputSignal.h"
#include "velmora/Physics/Signals/Input.h"
#include "velmora/Physics/Signals/IntInputSignal.h"
#include "velmora/Physics/Signals/RealInputSignal.h"
#include "velmora/Physics/Signals/Vec3InputSignal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace kvovelmora::test {

inline std::string textOfFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// An evaluated model, with its members by dotted path from the root.
class EvaluatedModel {
public:
    // Evaluates the model `name` of the text with the built-in bundles; raises on errors.
    EvaluatedModel(const std::string& text, const std::string& name)
    {
        auto [root, errors] =
            parse_and_evaluate_string(m_files.mkdir("bundles").string(), text, name);
        if (!root || !errors.empty()) {
            throw std::runtime_error("The test model " + name + " does not evaluate");
        }
        m_root = std::move(root);
    }

    const std::shared_ptr<velmora::Core::Object>& root() const { return m_root; }

    template <typename T = velmora::Core::Object>
    std::shared_ptr<T> member(const std::string& path) const
    {
        auto found = std::dynamic_pointer_cast<T>(m_root->resolveObjectPath(path));
        if (!found) {
            throw std::runtime_error("The test model has no member " + path + " of that kind");
        }
        return found;
    }

private:
    velmora::test::TempTree m_files;
    std::shared_ptr<velmora::Core::Object> m_root;
};

// The rig of every signal source and input (data/SignalRig.velmora), evaluated once.
inline const EvaluatedModel& signalRig()
{
    static const EvaluatedModel model(textOfFile(VELMORA_SIGNAL_RIG_FILE), "Rig");
    return model;
}

// Signals of each kind for an input of the rig, by its path; an empty path leaves the target
// unset.
inline std::shared_ptr<velmora::Physics::Signals::Input> rigInput(const std::string& path)
{
    return path.empty() ? nullptr : signalRig().member<velmora::Physics::Signals::Input>(path);
}
inline InputSignalPtr real(const std::string& target, double value)
{
    return velmora::Physics::Signals::RealInputSignal::create(value, rigInput(target));
}
inline InputSignalPtr integer(const std::string& target, std::int64_t value)
{
    return velmora::Physics::Signals::IntInputSignal::create(value, rigInput(target));
}
inline InputSignalPtr vec3(const std::string& target, double x, double y, double z)
{
    return velmora::Physics::Signals::Vec3InputSignal::create(
        velmora::Math::Vec3::from_xyz(x, y, z), rigInput(target));
}
inline InputSignalPtr boolean(const std::string& target, bool value)
{
    return velmora::Physics::Signals::BoolInputSignal::create(value, rigInput(target));
}

// The one-degree-of-freedom joint at an engine path below the assembly; null for none.
inline kvo::Constraint1DOF* jointAt(const kvoSDK::Assembly& root, const std::string& path)
{
    const kvoSDK::Assembly* at = &root;
    std::string rest = path;
    for (auto dot = rest.find('.'); at && dot != std::string::npos; dot = rest.find('.')) {
        at = at->getAssembly(kvo::Name(rest.substr(0, dot)));
        rest.erase(0, dot + 1);
    }
    return at ? at->getConstraint1DOF(kvo::Name(rest)) : nullptr;
}

// The velocity motors of the motor-placement fixture (SignalFixtures.h): where each sits, the
// arm, robot or sub-system that holds its input `speed` and output `torque`, and the arm whose joint it
// drives (the hinge `joint1.mate` there).
struct MotorPlacement {
    const char* title;
    const char* motor;
    const char* holder;
    const char* arm;

    std::string input() const { return std::string(holder) + ".speed"; }
    std::string torque() const { return std::string(holder) + ".torque"; }
    std::string joint() const { return std::string(arm) + ".joint1.mate"; }
};
inline constexpr MotorPlacement motorPlacements[] = {
    {"beside the joint", "beside.drive", "beside", "beside"},
    {"inside the joint's system", "inside.joint1.actuator", "inside", "inside"},
    {"beside the joint of a nested robot", "cell.beside.drive", "cell.beside", "cell.beside"},
    {"inside the joint of a nested robot", "cell.inside.joint1.actuator", "cell.inside",
     "cell.inside"},
    {"in the robot holding the joint's arm", "cell.drive", "cell", "cell.bare"},
    {"in a sub-system of the robot holding the joint's arm", "cell.unit.drive", "cell.unit",
     "cell.held"},
};

// An engine assembly built by hand: named `name`, holding the power line unless told not to,
// and a hinge "joint" to which controllers are added by name.
struct HandBuiltEngine {
    explicit HandBuiltEngine(const std::string& name, bool withPowerLine = true)
        : assembly(new kvoSDK::Assembly(kvo::Name(name)))
    {
        if (withPowerLine) {
            powerLine->setName("VelmoraPowerLine");
            assembly->add(powerLine.get());
        }
    }

    kvo::Hinge& joint()
    {
        if (!m_joint) {
            m_joint = new kvo::Hinge(nullptr, nullptr, nullptr, nullptr);
            m_joint->setName("joint");
            assembly->add(m_joint.get());
        }
        return *m_joint;
    }

    // An enabled controller of the joint's angle, added as a secondary one under the name.
    template <typename Controller>
    Controller* controller(const std::string& name)
    {
        kvo::AttachmentPair* pair = joint().getAttachmentPair();
        kvo::ref_ptr<Controller> made(
            new Controller(kvo::ConstraintAngleBasedData(pair, pair->getAngles().front().get())));
        made->setEnable(true);
        joint().addSecondaryConstraint(kvo::Name(name), made.get());
        return made.get();
    }

    // A part of the power line (a unit or a connector) under the name.
    template <typename Part, typename... Arguments>
    Part* part(const std::string& name, Arguments&&... arguments)
    {
        kvo::ref_ptr<Part> made(new Part(std::forward<Arguments>(arguments)...));
        made->setName(kvo::Name(name));
        powerLine->add(made.get());
        return made.get();
    }

    // An object of the assembly (a body, a constraint, a sub-assembly) under the name.
    template <typename Object, typename... Arguments>
    Object* member(const std::string& name, Arguments&&... arguments)
    {
        kvo::ref_ptr<Object> made(new Object(std::forward<Arguments>(arguments)...));
        made->setName(kvo::Name(name));
        assembly->add(made.get());
        return made.get();
    }

    kvoSDK::AssemblyRef assembly;
    kvoPowerLine::PowerLineRef powerLine = new kvoPowerLine::PowerLine();

private:
    kvo::ref_ptr<kvo::Hinge> m_joint;
};

// An input-signal listener on an assembly, added to a simulation without physics, stepped once
// for the signals sent.
struct ListenedEngine {
    explicit ListenedEngine(kvoSDK::Assembly* assembly)
        : listener(new InputSignalListener(assembly, queue))
    {
        simulation->add(listener.get(), InputSignalListener::RECOMMENDED_PRIO);
    }

    void step(const InputSignalPtr& signal)
    {
        queue->send(signal);
        simulation->stepForward();
    }

    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation(false);
    std::shared_ptr<InputSignalQueue> queue = InputSignalQueue::create();
    InputSignalListenerRef listener;
};

// A shared model file (SignalFixtures.h) loaded into a simulation of its own, its assembly
// added, with an input-signal listener at its priority on the assembly; stepped by the physics
// backend when asked.
// The text of a model, for a fixture loaded from text rather than from its file.
struct ModelText {
    std::string text;
};

struct LoadedFixture {
    LoadedFixture(std::string_view fixture, const std::string& bundlePath, bool withPhysics = false)
        : LoadedFixture(ModelText{testing::signalFixtureText(fixture)}, bundlePath, withPhysics)
    {}
    LoadedFixture(const ModelText& model, const std::string& bundlePath, bool withPhysics = false)
        : result(load_from_string(simulation.get(), model.text, bundlePath))
    {
        EXPECT_TRUE(result.errors().empty());
        if (withPhysics) {
            simulation->setPhysicsBackend(std::make_shared<kvoBullet::BulletBackend>());
        }
        simulation->add(result.assembly().get());
        simulation->add(listener.get(), InputSignalListener::RECOMMENDED_PRIO);
    }

    template <typename T = velmora::Core::Object>
    std::shared_ptr<T> member(const std::string& path) const
    {
        return std::dynamic_pointer_cast<T>(result.scene()->resolveObjectPath(path));
    }

    // A joint of an arm of the two-arm fixture: the hinge "mate" of the joint's assembly.
    kvo::Constraint1DOF& mate(const std::string& arm, const std::string& joint) const
    {
        return *jointAt(*result.assembly(), arm + "." + joint + ".mate");
    }

    // Steps with the signal sent before each step; answers the time stepped.
    double run(int steps, const std::function<InputSignalPtr()>& signal)
    {
        for (int step = 0; step < steps; ++step) {
            queue->send(signal());
            simulation->stepForward();
        }
        return steps * simulation->getTimeStep();
    }

    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    Result result;
    std::shared_ptr<InputSignalQueue> queue = InputSignalQueue::create();
    InputSignalListenerRef listener = new InputSignalListener(result.assembly().get(), queue);
};

} // namespace kvovelmora::test
