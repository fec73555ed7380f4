#pragma once

// A quantity whose steps are judged against the speeds reported at their ends (a body's place or
// turn, a joint's coordinate): positions follow the speeds when each step's change is what a
// speed going from the one at the step's start to the one at its end covers over the step.
//
// A motion stepped by its new velocity moves by the step times the speed at the end; one
// integrated within the step (in parts, or by stages) moves by the integral of a speed that may
// bend within the step, which the trapezoid of the two ends gives only within the step's cube
// times the rate of its acceleration. So a step is judged once the speed after it is known: its
// acceleration is taken to stay within the range of the mean accelerations over it and over the
// steps on either side, widened by that range either way, and its change may lie anywhere the
// speed covers from its start to its end with such an acceleration; or, where its mean
// acceleration lies outside the range of those beside it by more than that range is wide, where
// it goes when an impact changes the speed at once at either end of the step, the acceleration
// of the step beside it holding over the rest (a ball that meets the floor as a step ends moves
// on its fall over the whole step and reports its bounce). A swing sampled at three
// steps a turn holds, as does a whip a step long; a change the speeds do not show, such as a
// creep while reading no speed, misses by all of itself. A speed that bends within one step
// further than the steps around it show (a whip much shorter than a step) is beyond what the
// speeds at the steps' ends can tell.

#include "kvo/Quat.h"
#include "kvo/Vec3.h"

#include <optional>

namespace kvoBullet::sweep {

// The turn from one rotation to another as a vector: its axis times its angle in [0, π].
kvo::Vec3 turnBetween(const kvo::Quat& from, const kvo::Quat& to);

class SpeedTrack {
public:
    // The time step and the speed where the run starts.
    SpeedTrack(double step, const kvo::Vec3& speed);

    // Takes the change over the step just made and the speed at its end, and returns how far the
    // step before it missed: the length of its change outside what its speeds cover, over the
    // step times its larger end speed, that at least a floor of 0.01 (a body at rest that moves
    // by more than 0.01 of the step times 0.01 m/s without saying so misses by more than that).
    // The first step's figure comes with the second's; the last step is not judged.
    double step(const kvo::Vec3& change, const kvo::Vec3& speed);
    // The length of the change outside what its speeds cover of the step that the last figure
    // judged (m, rad or the coordinate's unit).
    double missed() const { return m_missed; }

private:
    double m_step;
    // The speeds at the start of the step before the judged one, at the judged step's two ends,
    // and the judged step's change.
    std::optional<kvo::Vec3> m_before;
    kvo::Vec3 m_start;
    kvo::Vec3 m_end;
    std::optional<kvo::Vec3> m_change;
    double m_missed = 0.0;
};

} // namespace kvoBullet::sweep
