#include "kvoBullet/world/BackendWorld.h"

#include "kvoBullet/world/Convert.h"
#include "velmora/Log.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

#include <algorithm>
#include <string>

namespace kvoBullet {
namespace {

// The solver's passes over the joint rows within each of its iterations over the contacts.
// Articulations need none (their joints hold exactly); the rows of iterative joints between
// bodies of very different masses converge slowly, along the light body's lever arm.
constexpr int jointPasses = 10;

// The most passes that close the joints between solver bodies, and those in loops through
// articulations, by position after a step, each a linear step towards their locked axes; joints
// that share bodies settle over the passes.
constexpr int closingPasses = 4;
// An offset this small is closed.
constexpr double closed = 1e-12;

} // namespace

BulletBackend::World::World(std::size_t maxOverlappingPairs)
    : m_dispatcher(&m_configuration)
    , m_world(&m_dispatcher, &m_broadphase, &m_solver, &m_configuration)
    , m_pairBound(maxOverlappingPairs)
{
    installContactHooks();
    m_world.setGravity(btVector3(0, 0, 0));
    m_world.getSolverInfo().m_numNonContactInnerIterations = jointPasses;
    // Each contact starts from the impulses of its last step in full: a body at rest on
    // others is held by the same impulses step after step, and neither creeps nor reports
    // a speed.
    m_world.getSolverInfo().m_warmstartingFactor = 1.0;
    // A contact's friction acts along two fixed directions across its normal, not along the way
    // its point slides as the step starts: that way turns from step to step, and a face landing
    // on a moving body would take its friction from whichever corner was met first.
    m_world.getSolverInfo().m_solverMode |= SOLVER_DISABLE_VELOCITY_DEPENDENT_FRICTION_DIRECTION;
    // The separate correction of positions (a bounce pulled back onto its path, a body pushed
    // out of a contact) turns a body as far as it was solved to, as it moves it: turned by a
    // share of that, the points it was solved at end elsewhere, and a box bouncing on another
    // with its corners a little apart tips further at every bounce.
    m_world.getSolverInfo().m_splitImpulseTurnErp = 1.0;
    m_dispatcher.setExclusions(&m_exclusions);
    // A static body of the world, colliding with nothing: the solver's fixed body, which the
    // joints to the world act against, exists in every step.
    m_anchorShape = std::make_unique<btCompoundShape>(false);
    m_anchor = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(0.0, nullptr, m_anchorShape.get()));
    m_world.addRigidBody(m_anchor.get(), btBroadphaseProxy::StaticFilter, 0);
    m_pairBound.setCache(m_world.getPairCache());
    m_pairBound.setWorld(&m_world);
    m_world.getPairCache()->setOverlapFilterCallback(&m_pairBound);
    m_world.onPartStart([this](double part) { startPart(part); });
}

BulletBackend::World::~World()
{
    teardown();
    m_world.removeRigidBody(m_anchor.get());
}

void BulletBackend::World::step(kvoSDK::Simulation& simulation, double timeStep)
{
    m_frames.clear();
    sync(simulation);
    // A kinematic node that starts or stops moving changes what stands on it.
    for (const auto& node : m_nodes) {
        m_dirty = m_dirty || (node->driver && node->still != node->driverStill());
    }
    if (m_dirty) {
        rebuild();
    }
    const btVector3 gravity = toBullet(simulation.getUniformGravity());
    if (gravity != m_world.getGravity()) {
        m_world.setGravity(gravity);
    }
    pushState(timeStep);
    m_dispatcher.setStep(timeStep, gravity, m_world.getCollisionObjectArray());
    m_world.holds().clear();
    m_world.loops().clear();
    m_world.efforts().clear();
    for (Joint* joint : m_order) {
        FreeMotion::Hold hold{};
        FreeMotion::Loop loop{};
        const btMultiBody* body = nullptr;
        if (!joint->rowsInWorld) {
            continue;
        }
        const double effort = joint->multiBody ? joint->rows->effort() : 0.0;
        *joint->rows->effortTaken() = false;
        if (effort != 0.0) {
            m_world.efforts().push_back(
                {joint->multiBody, joint->link, effort, joint->rows->effortTaken()});
        }
        if (joint->multiBody && joint->rows->hold(hold)) {
            m_world.holds().push_back({joint->multiBody, hold});
        } else if (joint->rows->loop(body, loop)) {
            m_world.loops().push_back({body, loop});
        }
    }
    try {
        m_world.stepSimulation(timeStep, 0, timeStep);
    } catch (const SolverWorld::Unfollowed& unfollowed) {
        const auto articulation = std::find_if(
            m_articulations.begin(), m_articulations.end(),
            [&unfollowed](const auto& a) { return a->multiBody.get() == unfollowed.body; });
        throw kvoSDK::StepError("the step is refused: the " + describe(**articulation) +
                                " moves faster than its free motion can follow in " +
                                std::to_string(SolverWorld::maxParts) + " parts of a step");
    }
    warnCaught();
    for (int pass = 0; pass < closingPasses; ++pass) {
        double open = 0.0;
        for (Joint* joint : m_order) {
            if (joint->rowsInWorld) {
                open = std::max(open, joint->rows->close());
            }
        }
        if (open <= closed) {
            break;
        }
    }
    writeBack(timeStep);
    writeJointStates();
}

void BulletBackend::World::warnCaught()
{
    const auto warn = [this](const void* key, const std::string& what) {
        if (m_caughtWarned.insert(key).second) {
            VELMORA_LOG_WARN("The step's solve would have flung {} (at up to {:.3g} m/s, where "
                             "nothing moved faster than {:.3g} m/s before it): the step was "
                             "solved again plainly",
                             what, m_world.caughtSpeed(), m_world.speedBefore());
        }
    };
    for (const btCollisionObject* object : m_world.caughtInStep()) {
        const auto* node = static_cast<const Node*>(object->getUserPointer());
        if (node && !node->members.empty()) {
            warn(node->members.front(), node->members.front()->label());
        }
    }
    for (const btMultiBody* body : m_world.articulationsCaughtInStep()) {
        for (const auto& articulation : m_articulations) {
            if (articulation->multiBody.get() == body) {
                warn(body, "the " + describe(*articulation));
            }
        }
    }
}

BulletBackend::BulletBackend()
    : m_guardMargin(StepGuard::defaultMargin)
{
    installFailingAllocator();
}

std::uint64_t BulletBackend::getGuardedSolves() const
{
    return m_guardedBefore + (m_world ? m_world->guardedSolves() : 0);
}

void BulletBackend::setGuardMargin(double margin)
{
    m_guardMargin = margin;
    if (m_world) {
        m_world->setGuardMargin(margin);
    }
}

BulletBackend::~BulletBackend() = default;

void BulletBackend::setMaxOverlappingPairs(std::size_t pairs)
{
    m_maxOverlappingPairs = pairs;
    if (m_world) {
        m_world->setMaxOverlappingPairs(pairs);
    }
}

void BulletBackend::letGoOfWorld()
{
    m_guardedBefore = getGuardedSolves();
    m_world.reset();
}

void BulletBackend::step(kvoSDK::Simulation& simulation, double timeStep)
{
    try {
        if (!m_world || m_world->simulation() != &simulation) {
            letGoOfWorld();
            m_world = std::make_unique<World>(m_maxOverlappingPairs);
            m_world->bind(simulation);
            m_world->setGuardMargin(m_guardMargin);
        }
        m_world->step(simulation, timeStep);
    } catch (const PairBound::Exceeded& exceeded) {
        // Raised from inside the broad phase, before anything moved: the bodies were not
        // written back, and the solver's world is let go of.
        letGoOfWorld();
        throw kvoSDK::StepError(
            "the step is refused: the bodies' boxes overlap in more than the " +
            std::to_string(exceeded.pairs) + " pairs it takes (" + std::to_string(pairsPerBody) +
            " for each body, at least the bound of " + std::to_string(m_maxOverlappingPairs) +
            "); raise the bound with BulletBackend::setMaxOverlappingPairs, "
            "Simulation.setMaxOverlappingPairs in Python or velmora --max-overlapping-pairs");
    } catch (const std::bad_alloc&) {
        letGoOfWorld();
        throw kvoSDK::StepError("the step is refused: the heap is spent");
    } catch (const kvoSDK::StepError&) {
        // Nothing of the step was written back.
        letGoOfWorld();
        throw;
    }
}

} // namespace kvoBullet
