#pragma once

#include "kvo/Vec2.h"
#include "kvo/Vec3.h"

#include <cmath>

namespace kvo {

// The play of a slack joint: distances along its constrained translational axes (normal,
// cross and, for three, main) and the angle of play about every axis.
template <typename Distances>
class SlackParameters {
public:
    // False (nothing changed) for a negative or non-finite value.
    bool setSlackParameters(const Distances& distances, double angle)
    {
        if (!valid(distances) || !valid(angle)) {
            return false;
        }
        m_distances = distances;
        m_angle = angle;
        return true;
    }
    const Distances& getSlackDistances() const { return m_distances; }
    double getSlackAngle() const { return m_angle; }

private:
    static bool valid(double value) { return std::isfinite(value) && value >= 0.0; }
    static bool valid(const Vec2& v) { return valid(v.x) && valid(v.y); }
    static bool valid(const Vec3& v) { return valid(v.x) && valid(v.y) && valid(v.z); }

    Distances m_distances;
    double m_angle = 0.0;
};

} // namespace kvo
