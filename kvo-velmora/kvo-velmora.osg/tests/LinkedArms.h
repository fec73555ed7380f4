#pragma once

// The two-arm fixture as a viewer application loads it with the remote-control link: the scene
// loader loads the fixture into the application's simulation with its input- and output-signal
// listeners and its visuals, then calls the viewer-bound adapter's add_listeners, while the
// adapter exists. Shared by the tests and the benchmark; it uses no test framework.

#include "kvovelmora/InputSignalListener.h"
#include "kvovelmora/KvoVelmoraApi.h"
#include "kvovelmora/OsgQuorlAdapter.h"
#include "kvovelmora/OutputSignalListener.h"
#include "kvovelmora/SignalQueues.h"
#include "kvovelmora/VisualEntryPoints.h"

#include "kvo/Constraint1DOF.h"
#include "kvoOSG/ExampleApplication.h"
#include "kvovelmora/testing/SignalFixtures.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace kvovelmora::testing {

class LinkedArms {
public:
    // What one load made.
    struct Load {
        explicit Load(Result loaded)
            : result(std::move(loaded))
        {}

        Result result;
        std::shared_ptr<InputSignalQueue> inputs = InputSignalQueue::create();
        std::shared_ptr<OutputSignalQueue> outputs = OutputSignalQueue::create();
        OutputSignalListenerRef outputSignals;
    };

    // `text` is the model loaded, the two-arm fixture's or one with the same arms.
    LinkedArms(std::weak_ptr<OsgQuorlAdapter> adapter, std::string endpoint, std::string bundlePath,
               std::string text = signalFixtureText(twoArmsFixture))
        : m_adapter(std::move(adapter))
        , m_endpoint(std::move(endpoint))
        , m_bundlePath(std::move(bundlePath))
        , m_text(std::move(text))
    {}

    // The scene loader for ExampleApplication::setSceneLoader; this object must outlive the
    // application's use of it.
    kvoOSG::ExampleApplication::SceneLoader loader()
    {
        return [this](kvoOSG::ExampleApplication& app) { load(app); };
    }

    // The next load throws std::runtime_error before it loads anything.
    void failNextLoad() { m_failNext = true; }

    int loads() const { return m_loads; }
    // What the latest load made; a load must have run.
    const Load& current() const { return *m_current; }

    // A joint of an arm of the current load: the hinge "mate" of the joint's assembly.
    kvo::Constraint1DOF& mate(const std::string& arm, const std::string& joint) const
    {
        return *current()
                    .result.assembly()
                    ->getAssembly(kvo::Name(arm))
                    ->getAssembly(kvo::Name(joint))
                    ->getConstraint1DOF("mate");
    }

private:
    void load(kvoOSG::ExampleApplication& app)
    {
        if (std::exchange(m_failNext, false)) {
            throw std::runtime_error("The arms do not load this time");
        }
        kvoSDK::Simulation* simulation = app.getSimulation();
        Load made(load_from_string(simulation, m_text, m_bundlePath));
        if (!made.result.errors().empty()) {
            throw std::runtime_error("The two-arm fixture does not load");
        }
        simulation->add(made.result.assembly().get());
        simulation->add(new InputSignalListener(made.result.assembly().get(), made.inputs),
                        InputSignalListener::RECOMMENDED_PRIO);
        made.outputSignals = new OutputSignalListener(made.result.assembly().get(),
                                                      made.result.scene(), made.outputs);
        simulation->add(made.outputSignals.get(), OutputSignalListener::RECOMMENDED_PRIO);
        addVisuals(made.result, app.getSceneRoot());
        if (const auto adapter = m_adapter.lock()) {
            adapter->add_listeners(&app, simulation, m_endpoint, made.result.scene(), made.inputs,
                                   made.outputs, made.outputSignals.get());
        }
        m_current = std::move(made);
        ++m_loads;
    }

    std::weak_ptr<OsgQuorlAdapter> m_adapter;
    std::string m_endpoint;
    std::string m_bundlePath;
    std::string m_text;
    bool m_failNext = false;
    int m_loads = 0;
    std::optional<Load> m_current;
};

} // namespace kvovelmora::testing
