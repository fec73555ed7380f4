#pragma once

#include "kvoBullet/collision/ContactShapes.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kvoBullet {

// Pairs of solver bodies (Nodes.h, by index) that never collide.
class PairExclusions {
public:
    void clear() { m_pairs.clear(); }
    void add(int a, int b) { m_pairs.insert(key(a, b)); }
    bool excluded(int a, int b) const { return !m_pairs.empty() && m_pairs.count(key(a, b)) > 0; }

private:
    static std::uint64_t key(int a, int b)
    {
        const auto low = static_cast<std::uint32_t>(a < b ? a : b);
        const auto high = static_cast<std::uint32_t>(a < b ? b : a);
        return (std::uint64_t{high} << 32) | low;
    }

    std::unordered_set<std::uint64_t> m_pairs;
};

// The physics library's collision configuration with pools for the contact manifolds and the
// pair algorithms of a small world, which a new world makes in a moment. Beyond them each comes
// from the heap and goes back there, so a large world loses nothing; the library's own pools
// (4,096 of each, 7 MB) cost every new world the writing of all of them.
class CollisionConfiguration : public btDefaultCollisionConfiguration {
public:
    static constexpr int pooledManifolds = 64;
    static constexpr int pooledAlgorithms = 256;

    CollisionConfiguration();
};

// Dispatches the overlapping pairs of a world whose collision objects carry their nodes
// (Nodes.h) as user pointers. Pairs the exclusions name are not collided. A pair's contacts are
// found ahead, where its bodies would stand after half as much again as their motion in the
// step (their velocities and, on a dynamic body that no joint of an articulation holds,
// gravity), each moved along its way without turning, and are then measured where the bodies
// stand: a contact the step would reach is there at its start, with its distance, so that the
// body comes no closer than touching instead of sinking into the surface first, and a body
// landing flat meets every corner of its face at once. Of two moving bodies each is moved by
// its motion less any part of it away from the other: the gap closes by both their moves
// towards each other, and a box falling onto one that lands within the step (both falling alike
// at its start) meets it there, where moving both alike would find them apart. A pair that
// stands apart and meets within those moves is moved to where it meets (PairMeeting.h) and on
// from there along the normal it meets on, by the rest of its moves towards each other but no
// deeper than the meeting allows: so its contacts lie along that normal, where moving on past
// the meeting found them along another (two balls passing off centre, their line of centres
// turned), or on the far side of a floor a fast body had passed the middle of, or not at all
// where it had passed through it. The
// contacts are kept as far apart as the bodies can close within a step. A body turning against
// one that does not move is also collided turned ahead as far as its motion takes it: a box
// tipping over an edge brings the far edge of its face down by its turn, which its move alone
// does not show, and that edge sank 3 to 5 mm into the floor in the step it landed. A cylinder or capsule
// against a face of a box then touches it at the ends of its line of contact (LineContact.h).
// A triangle mesh or a height field has no inside to find a contact ahead in (a body moved
// ahead through a triangle would meet it from its far side): the points of its pairs are made
// where the bodies stand, as far apart as they can close, those of the convex shapes' sides
// facing each triangle (MeshContact.h). A box's corners against a hull's face, and a cylinder's
// rim against a box's or a hull's, are the corners of the shapes as they are, not as the
// solver's shapes round them (FaceContact.h).
class Dispatcher : public btCollisionDispatcher {
public:
    explicit Dispatcher(btCollisionConfiguration* configuration);

    void setExclusions(const PairExclusions* exclusions) { m_exclusions = exclusions; }
    // Takes the step's length and gravity, and how each of the world's collision objects moves
    // in it, read from their nodes as they stand.
    void setStep(double timeStep, const btVector3& gravity, const btCollisionObjectArray& objects);

    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override;
    // Collides the pairs ahead, then measures their contacts where the bodies stand.
    void dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override;
    btPersistentManifold* getNewManifold(const btCollisionObject* body0,
                                         const btCollisionObject* body1) override;

    // How far the solve of the step takes a dynamic solver body with a contact on another moving
    // body past where its contacts were found: the farther of its move over the step (at the
    // velocity the solve left it, and the push of the separate correction) off the way it was
    // looked ahead along, as a share of its shape's reach, and the angle (rad) its shape turns by
    // (of its turn and its push's, none for a ball and none about a cylinder's or a capsule's
    // axis). Contacts are found ahead along straight
    // moves from the velocities a step starts with (a turn only against what does not move),
    // and a contact's row follows a turn only as far as a straight line does: a body a heavier
    // one strikes, or one turning fast, passes into what it had no contact with.
    double pileReach() const;

private:
    // What the dispatch reads of a collision object in a step, kept together apart from the
    // nodes: how far its shape reaches, how fast it moves at most and how far ahead of it its
    // contacts are found.
    struct Motion {
        btVector3 ahead{0, 0, 0};
        // Its turn over as much of the step as `ahead` moves it by.
        btVector3 turn{0, 0, 0};
        // A link's share of the way ahead that its joints' motors push it within the step.
        btVector3 pushed{0, 0, 0};
        double extent = 0.0;
        double speedBound = 0.0;
        // Whether its shape holds a triangle mesh.
        bool concave = false;
        // Of its turn, on a solver body, the part that brings corners of its shape into a body
        // that stands still.
        btVector3 cornerTurn{0, 0, 0};
        // Whether it is a link of an articulation.
        bool link = false;
        // Where it stands as the step (or its part) starts.
        btTransform start = btTransform::getIdentity();
    };

    // Whether the exclusions name the pair.
    bool excluded(const btCollisionObject* body0, const btCollisionObject* body1) const;
    static double extent(const btCollisionObject* body);
    // How near a contact counts as one, and how far apart it is kept.
    static double near(double extent0, double extent1);
    // The moves ahead (aheadOf) of a pair's two bodies.
    struct PairAhead {
        btVector3 body0;
        btVector3 body1;
    };
    double reach(const btCollisionObject* body0, const btCollisionObject* body1,
                 const PairAhead& ahead) const;
    const Motion& motionOf(const btCollisionObject* body) const;
    // How far ahead of each of two bodies their contacts are found: its motion in the step, less
    // any part of it away from the other when that moves too (which may stop within the step);
    // against what does not move, a body moving away from it is moved towards it instead by as
    // near as a contact counts, so that a body rising off the floor keeps its contact with it
    // for what lands on it within the step.
    // Where one of the two is a link of an articulation, which is not searched for a meeting
    // (toMeeting), the pair is followed no further than closes three quarters of the way
    // between the two shapes' centres: carried past the other's middle, the pair's contacts face
    // the other way (fingers pushed hard at a small box from either side were found in it past
    // its middle, and their contacts pushed them through it and each other).
    // Found for both at once: the dispatch asks for them once for each pair it collides and
    // once for each of its manifolds.
    PairAhead aheadOf(const btCollisionObject* body0, const btCollisionObject* body1) const;
    btVector3 movedAhead(const btCollisionObject* body, const btCollisionObject* other) const;
    // The centre of the box about a body's shape where it stands, found once a dispatch: a
    // link's shape is a compound of meshes, whose box the pairs of a link ask for at every look
    // ahead.
    const btVector3& centreOf(const btCollisionObject* body) const;
    static void collideAhead(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);
    // Gives a pair with a triangle mesh its collision (MeshCollision), whose
    // points are made where the bodies stand after the dispatch.
    void collideWithMesh(btBroadphasePair& pair);
    // Collides a pair with its bodies moved by `by0` and `by1`, and turned by `turn0` and
    // `turn1`.
    static void collideMoved(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info, const btVector3& by0,
                             const btVector3& by1, const btVector3& turn0 = btVector3(0, 0, 0),
                             const btVector3& turn1 = btVector3(0, 0, 0));
    // Collides a pair of a body that turns and one that does not move once more, moved ahead
    // and turned as far as its motion takes it, so that a corner the turn brings to the other
    // body within the step is found as well as those its move brings there. The points found
    // before are kept as far as the pair can close.
    void collideTurned(btBroadphasePair& pair, const btDispatcherInfo& info, const btVector3& by0,
                       const btVector3& by1);
    // A pair of convex bodies apart where they stand (not in m_touching) that meets within its
    // moves ahead meets on the normal where it touches first: moved past there, it is found in
    // each other along another (two balls passing off centre, as far as the line of their
    // centres has turned by then), or past the middle of one of them and on its far side, or
    // beyond it (a body falling fast onto a floor). Such a pair's moves ahead become those to
    // where it meets and on from there along that normal by the rest of its moves towards each
    // other, as deep as the meeting allows. Such a pair is kept in m_met. A link of an
    // articulation meets only a free body so; touching one where they stand, the two are moved
    // ahead across the face they touch on alone.
    void toMeeting(const btBroadphasePair& pair, btVector3& ahead0, btVector3& ahead1);
    static std::uint64_t pairKey(const btCollisionObject* body0, const btCollisionObject* body1);
    // Finds the pairs whose manifolds (as the last step left them) touch at a point where the
    // bodies stand.
    void findTouching();

    const PairExclusions* m_exclusions = nullptr;
    double m_timeStep = 0.0;
    // By the objects' places in the world's array.
    btAlignedObjectArray<Motion> m_bodies;
    // The pairs (by pairKey) that touch where they stand, with the normal of a point they touch
    // at.
    std::unordered_map<std::uint64_t, btVector3> m_touching;
    // The pairs (by pairKey) found ahead where they meet within the step.
    std::unordered_set<std::uint64_t> m_met;
    // The dispatches so far, and the centres of the objects' boxes (by their places in the
    // world's array) with the dispatch each was found in.
    std::uint64_t m_dispatches = 0;
    mutable std::vector<btVector3> m_centres;
    mutable std::vector<std::uint64_t> m_centred;
};

} // namespace kvoBullet
