// The motion of an observer frame: its origin moves as a point of its body, the body's
// velocities and accelerations taken at the centre of mass.

#include "kvo/ObserverFrame.h"
#include "kvo/RigidBody.h"

namespace kvo {

namespace {

Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A frame's motion in world terms: its origin's position, velocity and acceleration, its
// angular velocity and acceleration.
struct Motion {
    Vec3 position;
    Vec3 velocity;
    Vec3 acceleration;
    Vec3 angularVelocity;
    Vec3 angularAcceleration;
};

Motion motionOf(const ObserverFrame& frame)
{
    Motion motion;
    motion.position = frame.getMatrix().getTranslate();
    const RigidBody* body = frame.getRigidBody();
    if (!body) {
        return motion;
    }
    const Vec3 r = motion.position - body->getCmFrame()->getTranslate();
    const Vec3& w = body->getAngularVelocity();
    motion.angularVelocity = w;
    motion.angularAcceleration = body->getAngularAcceleration();
    motion.velocity = body->getVelocity() + cross(w, r);
    motion.acceleration =
        body->getAcceleration() + cross(body->getAngularAcceleration(), r) + cross(w, cross(w, r));
    return motion;
}

// A world direction in the frame's coordinates.
Vec3 inFrame(const ObserverFrame& frame, const Vec3& direction)
{
    return frame.getMatrix().inverse().transformVector(direction);
}

// The motion of `frame`'s origin relative to `other`, in world directions: the velocity and
// acceleration an observer turning and moving with `other` measures.
struct Relative {
    Vec3 offset;
    Vec3 velocity;
    Vec3 acceleration;
};

Relative relativeMotion(const ObserverFrame& frame, const ObserverFrame& other)
{
    const Motion m = motionOf(frame);
    const Motion o = motionOf(other);
    Relative relative;
    relative.offset = m.position - o.position;
    relative.velocity = m.velocity - o.velocity - cross(o.angularVelocity, relative.offset);
    relative.acceleration = m.acceleration - o.acceleration -
                            cross(o.angularAcceleration, relative.offset) -
                            cross(o.angularVelocity, cross(o.angularVelocity, relative.offset)) -
                            cross(o.angularVelocity, relative.velocity) * 2.0;
    return relative;
}

} // namespace

Vec3 ObserverFrame::getPosition() const
{
    return getMatrix().getTranslate();
}

Quat ObserverFrame::getRotation() const
{
    return getMatrix().getRotate();
}

Vec3 ObserverFrame::getVelocity() const
{
    return motionOf(*this).velocity;
}

Vec3 ObserverFrame::getAngularVelocity() const
{
    return motionOf(*this).angularVelocity;
}

Vec3 ObserverFrame::getAcceleration() const
{
    return motionOf(*this).acceleration;
}

Vec3 ObserverFrame::getAngularAcceleration() const
{
    return motionOf(*this).angularAcceleration;
}

Vec3 ObserverFrame::getRelativePosition(const ObserverFrame& other) const
{
    return inFrame(other, getPosition() - other.getPosition());
}

Quat ObserverFrame::getRelativeRotation(const ObserverFrame& other) const
{
    const Quat o = other.getRotation();
    return (Quat(-o.x, -o.y, -o.z, o.w) * getRotation()).normalized();
}

Vec3 ObserverFrame::getRelativeVelocity(const ObserverFrame& other) const
{
    return inFrame(other, relativeMotion(*this, other).velocity);
}

Vec3 ObserverFrame::getRelativeAngularVelocity(const ObserverFrame& other) const
{
    return inFrame(other, getAngularVelocity() - other.getAngularVelocity());
}

Vec3 ObserverFrame::getRelativeAcceleration(const ObserverFrame& other) const
{
    return inFrame(other, relativeMotion(*this, other).acceleration);
}

Vec3 ObserverFrame::getRelativeAngularAcceleration(const ObserverFrame& other) const
{
    const Motion m = motionOf(*this);
    const Motion o = motionOf(other);
    const Vec3 relative = m.angularVelocity - o.angularVelocity;
    return inFrame(other, m.angularAcceleration - o.angularAcceleration -
                              cross(o.angularVelocity, relative));
}

} // namespace kvo
