#include "SpeedTrack.h"

#include <algorithm>
#include <cmath>

namespace kvoBullet::sweep {
namespace {

// How far a change along one axis lies outside what a speed from `start` to `end` covers over a
// step of h, after the step before it started at `*before` (where known: not null) and before
// the step after it ends at `after`.
double outside(double change, const double* before, double start, double end, double after,
               double h)
{
    const double mean = (end - start) / h;
    double lowest = std::min(mean, (after - end) / h);
    double highest = std::max(mean, (after - end) / h);
    if (before) {
        lowest = std::min(lowest, (start - *before) / h);
        highest = std::max(highest, (start - *before) / h);
    }
    const double range = highest - lowest;
    lowest -= range;
    highest += range;
    // Speeding up as fast as it may and then slowing as fast as it may to its end (or the other
    // way round), the speed covers the trapezoid plus (minus) this.
    const double bend =
        range > 0.0 ? 0.5 * h * h * (highest - mean) * (mean - lowest) / (highest - lowest) : 0.0;
    const double trapezoid = 0.5 * h * (start + end);
    double low = std::min({h * start, h * end, trapezoid - bend});
    double high = std::max({h * start, h * end, trapezoid + bend});
    // An impact changes the speed at once: met at the step's end, the step moves as the speed
    // goes on from its start with the acceleration of the step before; met at its start, as the
    // speed comes to its end with the acceleration of the step after. A step is taken for one
    // that holds an impact where its mean acceleration lies outside the range of those beside
    // it by more than that range is wide.
    if (before) {
        const double earlier = (start - *before) / h;
        const double later = (after - end) / h;
        const double width = std::abs(later - earlier);
        if (mean > std::max(earlier, later) + width || mean < std::min(earlier, later) - width) {
            for (const double impact :
                 {h * start + 0.5 * earlier * h * h, h * end - 0.5 * later * h * h}) {
                low = std::min(low, impact);
                high = std::max(high, impact);
            }
        }
    }
    return std::max({low - change, change - high, 0.0});
}

double along(const kvo::Vec3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

} // namespace

kvo::Vec3 turnBetween(const kvo::Quat& from, const kvo::Quat& to)
{
    const kvo::Quat turn = to * kvo::Quat(-from.x, -from.y, -from.z, from.w);
    const kvo::Quat q = turn.w < 0.0 ? kvo::Quat(-turn.x, -turn.y, -turn.z, -turn.w) : turn;
    const kvo::Vec3 u(q.x, q.y, q.z);
    const double s = u.length();
    if (s == 0.0) {
        return {};
    }
    return u * (2.0 * std::atan2(s, q.w) / s);
}

SpeedTrack::SpeedTrack(double step, const kvo::Vec3& speed)
    : m_step(step)
    , m_start(speed)
    , m_end(speed)
{}

double SpeedTrack::step(const kvo::Vec3& change, const kvo::Vec3& speed)
{
    double figure = 0.0;
    if (m_change) {
        double missed[3];
        for (int axis = 0; axis < 3; ++axis) {
            const double before = m_before ? along(*m_before, axis) : 0.0;
            missed[axis] =
                outside(along(*m_change, axis), m_before ? &before : nullptr, along(m_start, axis),
                        along(m_end, axis), along(speed, axis), m_step);
        }
        const double floor = 0.01;
        m_missed = std::hypot(missed[0], missed[1], missed[2]);
        figure = m_missed / (m_step * (std::max(m_start.length(), m_end.length()) + floor));
        m_before = m_start;
        m_start = m_end;
    }
    m_end = speed;
    m_change = change;
    return figure;
}

} // namespace kvoBullet::sweep
