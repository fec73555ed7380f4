// The ways a step's solve sends bodies beyond where their contacts were found ahead: kept for the
// step taken again, whose contacts are found ahead along them too.

#include "kvoBullet/collision/Collisions.h"

#include <algorithm>

namespace kvoBullet {

namespace {

// How far a point lies from the nearest point of the segment from the origin to `to`.
double offWay(const btVector3& point, const btVector3& to)
{
    const double length2 = to.length2();
    const double share =
        length2 > 0.0 ? std::clamp(double(point.dot(to)) / length2, 0.0, 1.0) : 0.0;
    return (point - share * to).length();
}

} // namespace

bool Dispatcher::sends(const btCollisionObject& body, const btVector3& velocity)
{
    const auto index = static_cast<std::size_t>(body.getWorldArrayIndex());
    const Motion& motion = m_bodies[body.getWorldArrayIndex()];
    const double near = Dispatcher::near(motion.extent, motion.extent);
    const btVector3 way = 1.5 * m_timeStep * velocity;
    if (!(offWay(way, motion.ahead) > near) || !(offWay(way, m_sent[index]) > near)) {
        return false;
    }
    m_sent[index] = way;
    return true;
}

void Dispatcher::forgetSent()
{
    std::fill(m_sent.begin(), m_sent.end(), btVector3(0, 0, 0));
}

const btVector3& Dispatcher::sentWay(const btCollisionObject& body) const
{
    static const btVector3 none(0, 0, 0);
    const auto index = static_cast<std::size_t>(body.getWorldArrayIndex());
    return index < m_sent.size() ? m_sent[index] : none;
}

Dispatcher::PairAhead Dispatcher::sentAheadOf(const btCollisionObject* body0,
                                              const btCollisionObject* body1) const
{
    const auto wayOf = [this](const btCollisionObject* body) {
        const btVector3& sent = sentWay(*body);
        return sent.isZero() ? motionOf(body).ahead : sent;
    };
    PairAhead ahead = movesAhead(body0, wayOf(body0), body1, wayOf(body1));
    // Followed no further than closes three quarters of the way between the two shapes' centres,
    // as a link's: carried past the other's middle, the pair's contacts would face the other way.
    const btVector3 toward = centreOf(body1) - centreOf(body0);
    const double closing = (ahead.body0 - ahead.body1).dot(toward);
    const double most = 0.75 * toward.length2();
    if (closing > most) {
        ahead.body0 *= most / closing;
        ahead.body1 *= most / closing;
    }
    return ahead;
}

Dispatcher::PairAhead Dispatcher::closerAhead(const btCollisionObject* body0,
                                              const btCollisionObject* body1) const
{
    const PairAhead ahead = aheadOf(body0, body1);
    if (!sentEither(body0, body1)) {
        return ahead;
    }
    const PairAhead sent = sentAheadOf(body0, body1);
    const btVector3 toward = centreOf(body1) - centreOf(body0);
    return (sent.body0 - sent.body1).dot(toward) > (ahead.body0 - ahead.body1).dot(toward) ? sent
                                                                                           : ahead;
}

} // namespace kvoBullet
