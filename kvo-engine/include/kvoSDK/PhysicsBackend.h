#pragma once

namespace kvoSDK {

class Simulation;

// What moves the bodies. A simulation calls its backend once per step, after the listeners of
// masks 1 and 2 and before those of masks 4 and 8, with the time step. The backend reads the
// engine objects through their public interface and writes back body frames and velocities.
class PhysicsBackend {
public:
    virtual ~PhysicsBackend() = default;
    virtual void step(Simulation& simulation, double timeStep) = 0;
};

} // namespace kvoSDK
