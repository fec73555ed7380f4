#pragma once

namespace kvoBullet {

// How the solver holds one joint row of compliance c (m/N or rad/(N m)) and damping d (a time,
// s): a spring of stiffness 1/c and damping coefficient d/c about zero. The solver's stops
// scale their mixing by the row's effective mass m and iterate stably only while it stays
// below 1, which holds when c m < h² for the step h: such a row is a stop with
// erp = h / (h + d) and cfm = c m erp / h², which deflects by exactly c times the load at rest;
// a softer row is the solver's spring itself.
// Look here first when a joint is too soft or too stiff.
struct Softness {
    bool spring;
    double erp;
    double cfm;
    double stiffness;
    double dampingCoefficient;
};

Softness softness(double compliance, double damping, double timeStep, double rowMass);

} // namespace kvoBullet
