#pragma once

namespace kvoBullet {

// How soft a joint row or controller is: a compliance c (m/N or rad/(N m)) and a damping d (a
// time, s) make a spring of stiffness 1/c and damping coefficient d/c. Look here first when a
// joint, a range, a lock or a motor is too soft or too stiff.
//
// - A spring the step resolves (its period longer than about six steps: h² / (c m) < 1 for
//   the effective mass m it moves) acts as a force computed from the position at the start
//   of the step (on an articulation's coordinate, from the position halfway through it, which
//   the coordinate then moves through: ContactSolver.h), its damping implicitly; such a spring
//   keeps its energy over a swing.
// - A stiffer one acts implicitly: the row drives its error e to -erp e / h within the step,
//   giving way by `cfm` (velocity per unit impulse) under load, which deflects it by c times
//   the load at rest (an articulation's coordinate then moves by the step times its speed at
//   the step's end, where the force was set from).
// - A row at most as compliant as `rigidCompliance` is rigid: a joint whose locked rows are
//   all rigid may be solved exactly, in the reduced coordinates of its articulation.
struct Softness {
    double erp;
    double cfm;
};

inline constexpr double rigidCompliance = 1e-8;

Softness implicitSoftness(double compliance, double damping, double timeStep);

bool resolvedSpring(double compliance, double effectiveMass, double timeStep);

} // namespace kvoBullet
