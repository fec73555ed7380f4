// The simulation. One made with a dynamics system (the default) is stepped by the physics
// backend; listeners run at their activation masks, higher priority first.

%{
#include "kvoBullet/BulletBackend.h"
#include "kvoSDK/Simulation.h"

#include <memory>
%}


namespace kvoSDK {

%nodefaultctor Simulation;
class Simulation : public kvo::Referenced {
public:
    %extend {
        Simulation(bool withDynamicsSystem = true)
        {
            auto* simulation = new kvoSDK::Simulation(withDynamicsSystem);
            if (simulation->hasDynamicsSystem())
                simulation->setPhysicsBackend(std::make_shared<kvoBullet::BulletBackend>());
            return simulation;
        }

        // The bound on the pairs of overlapping bodies a step takes (the larger of `pairs` and
        // 16 for each body; BulletBackend::setMaxOverlappingPairs). False (and no change) for a
        // simulation without dynamics.
        bool setMaxOverlappingPairs(size_t pairs)
        {
            auto* backend = dynamic_cast<kvoBullet::BulletBackend*>($self->getPhysicsBackend());
            if (!backend)
                return false;
            backend->setMaxOverlappingPairs(pairs);
            return true;
        }
    }

    bool hasDynamicsSystem() const;

    // False for None or what is already added.
    bool add(kvoSDK::EventListener* listener, int priority = 50);
    bool add(kvoSDK::Assembly* assembly);
    bool remove(kvoSDK::EventListener* listener);
    bool remove(kvoSDK::Assembly* assembly);
    const std::vector< kvo::ref_ptr< kvoSDK::Assembly > >& getAssemblies() const;

    void stepForward();
    double getTimeStamp() const;
    double getTimeStep() const;
    // False (and no change) for a step that is not positive and finite.
    bool setTimeStep(double timeStep);
    // False (and no change) for a vector that is not finite.
    bool setUniformGravity(const kvo::Vec3& gravity);
    const kvo::Vec3& getUniformGravity() const;
};

} // namespace kvoSDK
