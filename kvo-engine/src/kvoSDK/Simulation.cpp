/*
 * Advances simulated time step by step and calls the registered listeners around each step,
 * highest priority first. A step runs the pre-collide and pre-step callbacks, the backend if there
 * is one, then moves the clock and runs the post-step and last-step callbacks. Key events go
 * through the same order of listeners until one accepts them. Both passes work on a copy of the
 * listener list, so a callback may add or remove listeners.
 */
#include "kvoSDK/Simulation.h"

#include "kvo/Defaults.h"
#include "kvoSDK/GuiEventListener.h"
#include "kvoSDK/StepEventListener.h"

#include <algorithm>
#include <cmath>

namespace kvoSDK {

// One listener's entry in the simulation. Copies of the list share the entry, so clearing its
// active flag in remove also reaches a step that is under way.
struct Simulation::Registration {
    EventListenerRef listener;
    int priority;
    std::uint64_t order;
    bool active;
};

Simulation::Simulation(bool withDynamicsSystem)
    : m_dynamics(withDynamicsSystem)
    , m_materials(new MaterialManager())
    , m_space(new kvoCollide::Space())
    , m_timeStep(kvo::defaults::timeStep)
    , m_gravity(kvo::defaults::uniformGravity[0], kvo::defaults::uniformGravity[1],
                kvo::defaults::uniformGravity[2])
{}

Simulation::~Simulation()
{
    // A listener may live on through other references; clearing its back pointer keeps it from
    // pointing at a destroyed simulation and lets it join another.
    for (const auto& registration : m_listeners) {
        registration->listener->m_simulation = nullptr;
    }
}

bool Simulation::add(Assembly* assembly)
{
    if (!assembly ||
        std::find(m_assemblies.begin(), m_assemblies.end(), assembly) != m_assemblies.end()) {
        return false;
    }
    m_assemblies.emplace_back(assembly);
    return true;
}

bool Simulation::remove(Assembly* assembly)
{
    const auto it = std::find(m_assemblies.begin(), m_assemblies.end(), assembly);
    if (!assembly || it == m_assemblies.end()) {
        return false;
    }
    m_assemblies.erase(it);
    return true;
}

bool Simulation::add(EventListener* listener, int priority)
{
    // The back pointer is the membership test, so a listener belongs to one simulation at a time
    // and cannot be added twice.
    if (!listener || listener->m_simulation) {
        return false;
    }
    // The registration is complete before addNotification runs, so the callback already finds the
    // listener in its simulation.
    listener->m_simulation = this;
    m_listeners.push_back(std::make_shared<Registration>(
        Registration{EventListenerRef(listener), priority, m_nextOrder++, true}));
    listener->addNotification();
    return true;
}

bool Simulation::remove(EventListener* listener)
{
    const auto it = std::find_if(m_listeners.begin(), m_listeners.end(),
                                 [listener](const auto& r) { return r->listener == listener; });
    if (!listener || it == m_listeners.end()) {
        return false;
    }
    // Kept alive until its notification has run: the simulation may hold its last reference.
    const EventListenerRef removed = listener;
    (*it)->active = false;
    // Pointer and list are both settled before removeNotification, so the callback may add the
    // listener again.
    listener->m_simulation = nullptr;
    m_listeners.erase(it);
    removed->removeNotification();
    return true;
}

std::vector<EventListenerRef> Simulation::getEventListeners() const
{
    std::vector<EventListenerRef> listeners;
    for (const auto& registration : m_listeners) {
        listeners.push_back(registration->listener);
    }
    return listeners;
}

bool Simulation::setTimeStep(double timeStep)
{
    // The negated comparison also refuses NaN, which a test for timeStep <= 0.0 would let through.
    if (!(timeStep > 0.0) || !std::isfinite(timeStep)) {
        return false;
    }
    m_timeStep = timeStep;
    // Time is counted from the latest change of step size, so the new size applies to later steps
    // and leaves the time already reached as it is.
    m_timeAtStepChange = m_time;
    m_stepsSinceChange = 0;
    return true;
}

bool Simulation::setUniformGravity(const kvo::Vec3& gravity)
{
    if (!gravity.isFinite()) {
        return false;
    }
    m_gravity = gravity;
    return true;
}

std::vector<std::shared_ptr<Simulation::Registration>> Simulation::byPriority() const
{
    auto registrations = m_listeners;
    std::stable_sort(registrations.begin(), registrations.end(), [](const auto& a, const auto& b) {
        // Equal priorities run in the order of adding: priorities 5, 9 and 5 added in turn run as
        // 9, the first 5, the second 5.
        return a->priority != b->priority ? a->priority > b->priority : a->order < b->order;
    });
    return registrations;
}

void Simulation::stepForward()
{
    // The listeners of this step are those registered when it starts.
    const auto registrations = byPriority();
    const auto run = [&registrations,
                      this](int mask, void (StepEventListener::*callback)(const kvo::TimeStamp&)) {
        for (const auto& registration : registrations) {
            // A listener removed earlier in the step is inactive; the registration keeps it
            // alive until the loop is done.
            auto* listener = dynamic_cast<StepEventListener*>(registration->listener.get());
            if (registration->active && listener && (listener->getActivationMask() & mask)) {
                (listener->*callback)(m_time);
            }
        }
    };
    run(EventListener::PRE_COLLIDE, &StepEventListener::preCollide);
    run(EventListener::PRE_STEP, &StepEventListener::pre);
    // Without a backend the clock and the listeners still advance.
    if (m_backend) {
        m_backend->step(*this, m_timeStep);
    }
    ++m_stepsSinceChange;
    // Multiplying the step count, instead of adding the step to the time again and again, keeps
    // rounding errors from piling up. The callbacks before this line get the time at the start of
    // the step, those after it the time at its end.
    m_time = m_timeAtStepChange + static_cast<double>(m_stepsSinceChange) * m_timeStep;
    run(EventListener::POST_STEP, &StepEventListener::post);
    run(EventListener::LAST_STEP, &StepEventListener::last);
}

bool Simulation::keyboard(int key, unsigned int modkeyMask, float x, float y, bool keyDown)
{
    for (const auto& registration : byPriority()) {
        auto* listener = dynamic_cast<GuiEventListener*>(registration->listener.get());
        // The call stands last in the condition, so an inactive listener or one without the
        // KEYBOARD bit is not asked. The first true ends the pass, and listeners of lower priority
        // do not get the key.
        if (registration->active && listener &&
            (listener->getActivationMask() & GuiEventListener::KEYBOARD) &&
            listener->keyboard(key, modkeyMask, x, y, keyDown)) {
            return true;
        }
    }
    return false;
}

} // namespace kvoSDK
