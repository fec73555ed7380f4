#pragma once

#include <stdexcept>

namespace kvoSDK {

class Simulation;

// A step a backend refuses (too much work for its bounds, the heap spent): the bodies' frames
// and velocities and the simulation's time are as they were before the step.
class StepError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What moves the bodies. A simulation calls its backend once per step, after the listeners of
// masks 1 and 2 and before those of masks 4 and 8, with the time step. The backend reads the
// engine objects through their public interface and writes back body frames and velocities; it
// raises StepError for a step it refuses, which Simulation::stepForward passes on.
class PhysicsBackend {
public:
    virtual ~PhysicsBackend() = default;
    virtual void step(Simulation& simulation, double timeStep) = 0;
};

} // namespace kvoSDK
