#pragma once

#include "kvo/Referenced.h"
#include "kvo/Vec3.h"
#include "kvo/ref_ptr.h"
#include "kvoCollide/Space.h"
#include "kvoSDK/Assembly.h"
#include "kvoSDK/EventListener.h"
#include "kvoSDK/MaterialManager.h"
#include "kvoSDK/PhysicsBackend.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kvoSDK {

// Assemblies, materials, the collision space and the step listeners, stepped in fixed steps.
class Simulation : public kvo::Referenced {
public:
    // Without a dynamics system nothing is solved: hasDynamicsSystem() answers false.
    explicit Simulation(bool withDynamicsSystem = true);
    ~Simulation() override;

    bool hasDynamicsSystem() const { return m_dynamics; }
    MaterialManager* getMaterialManager() const { return m_materials.get(); }
    kvoCollide::Space* getSpace() const { return m_space.get(); }

    // False for null or an assembly already added.
    bool add(Assembly* assembly);
    bool remove(Assembly* assembly);
    const std::vector<AssemblyRef>& getAssemblies() const { return m_assemblies; }

    // False (and no change) for null or a listener already in a simulation. Within a mask,
    // higher priority runs first, equal priorities in add order. One added during a step runs
    // from the next step; one removed is not called again.
    bool add(EventListener* listener, int priority = 50);
    bool remove(EventListener* listener);
    // In add order.
    std::vector<EventListenerRef> getEventListeners() const;

    double getTimeStep() const { return m_timeStep; }
    // False (and no change) for a step that is not positive and finite.
    bool setTimeStep(double timeStep);
    // The time when the step last changed plus the steps since times the step: no error
    // accumulates over many steps (3600 steps of 1/60 end at 60).
    double getTimeStamp() const { return m_time; }

    // The acceleration of gravity on every dynamic body, in world terms. False (and no change)
    // for a vector that is not finite.
    bool setUniformGravity(const kvo::Vec3& gravity);
    const kvo::Vec3& getUniformGravity() const { return m_gravity; }

    // Null: steps run the listeners and advance the time only.
    void setPhysicsBackend(std::shared_ptr<PhysicsBackend> backend)
    {
        m_backend = std::move(backend);
    }
    PhysicsBackend* getPhysicsBackend() const { return m_backend.get(); }

    // One step: listeners of masks 1 and 2, the backend, the time advanced by the time step,
    // listeners of masks 4 and 8. A StepError of the backend passes through, before the time
    // advances.
    void stepForward();

    // A key event for the GUI listeners (kvoSDK::GuiEventListener) whose mask holds KEYBOARD, in
    // priority order as the step listeners run: the first that answers true has handled it, and
    // no later one gets it. Answers whether one did.
    bool keyboard(int key, unsigned int modkeyMask, float x, float y, bool keyDown);

private:
    struct Registration;

    // The registrations as they are now, higher priority first, equal priorities in add order.
    std::vector<std::shared_ptr<Registration>> byPriority() const;

    bool m_dynamics;
    MaterialManagerRef m_materials;
    kvoCollide::SpaceRef m_space;
    std::vector<AssemblyRef> m_assemblies;
    std::vector<std::shared_ptr<Registration>> m_listeners;
    std::uint64_t m_nextOrder = 0;
    double m_timeStep;
    double m_time = 0.0;
    double m_timeAtStepChange = 0.0;
    std::uint64_t m_stepsSinceChange = 0;
    kvo::Vec3 m_gravity;
    std::shared_ptr<PhysicsBackend> m_backend;
};

using SimulationRef = kvo::ref_ptr<Simulation>;

} // namespace kvoSDK
