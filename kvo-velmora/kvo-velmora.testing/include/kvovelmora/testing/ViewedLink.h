#pragma once

// The remote-control link as the viewer drives it, for the tests, benchmarks and fuzz targets
// that play the viewer: an input listener that switches stepping as the viewer's auto-stepping
// (off in every frame in which it was free to receive, on by a control message), and an adapter
// that makes such listeners and keeps the one it made.

#include "kvovelmora/QuorlAdapter.h"
#include "kvovelmora/QuorlInputListener.h"

#include "kvoSDK/Simulation.h"

#include <memory>
#include <utility>

namespace kvovelmora::testing {

class SteppingListener : public QuorlInputListener {
public:
    using QuorlInputListener::QuorlInputListener;

    void autostepOffCallback() override { stepping = false; }
    void autostepOnCallback() override { stepping = true; }

    // One frame of the viewer: the listener's preFrame at the simulation's time, then one step
    // while the listener lets it. Answers preFrame's result.
    bool frame(kvoSDK::Simulation& simulation)
    {
        const bool handled = preFrame(simulation.getTimeStamp());
        if (stepping) {
            simulation.stepForward();
        }
        return handled;
    }

    bool stepping = false;
};

class ViewedAdapter : public QuorlAdapter {
public:
    std::shared_ptr<QuorlInputListener>
    createQuorlInputListener(const std::shared_ptr<velmora::Core::Object>& velmora_scene,
                             std::shared_ptr<InputSignalQueue> input_queue, double time_step,
                             bool auto_stepping) override
    {
        made = std::make_shared<SteppingListener>(server(), velmora_scene, std::move(input_queue),
                                                  time_step, auto_stepping);
        return made;
    }

    std::shared_ptr<SteppingListener> made;
};

} // namespace kvovelmora::testing
