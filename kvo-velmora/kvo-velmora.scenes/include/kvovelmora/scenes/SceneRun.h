#pragma once

// A generated scene loaded through the loading API, mapped into a simulation stepped by the
// physics backend at a given time step, and checked step by step for its invariants; and the
// report of a failure, with the model text that repeats it.

#include "kvovelmora/scenes/GeneratedScene.h"

#include <string>

namespace kvovelmora::scenes {

// The worst figure of each invariant over a run, when it came (s), and the largest size of a
// failure of it (its unit, SceneInvariants.def; 0 where it held). A model that does not map
// cleanly, a step the backend refuses and a state that is not finite fail every invariant the
// scene checks (`broken` says why).
struct Figures {
    double worst[invariantCount] = {};
    double when[invariantCount] = {};
    double size[invariantCount] = {};
    bool broken = false;
    std::string why;
};

// How long a run goes: over the scene's whole time, or only until an invariant has failed, which
// is all a check that the scene still fails needs (a figure once over its tolerance stays over).
enum class RunTo { End, FirstFailure };

Figures runScene(const GeneratedScene& scene, double step, RunTo until = RunTo::End);

bool holds(const GeneratedScene& scene, const Figures& figures, Invariant invariant);
// Whether every invariant the scene checks held.
bool passes(const GeneratedScene& scene, const Figures& figures);

// How a run went: every invariant held; some failed, all of them by corrections smaller than a
// user sees (a landing step's sub-millimetre correction); or one failed as a user sees it.
enum class Outcome { Passed, Corrected, Seen };
Outcome outcomeOf(const GeneratedScene& scene, const Figures& figures);
bool seen(const GeneratedScene& scene, const Figures& figures, Invariant invariant);

// A failure's size in its unit: "0.42 mm", "12 mrad", "3.1e+04 m/s", "0.5 J".
std::string sizeText(Invariant invariant, double size);

// The time step as its rate, "1/60", "1/240", "1/1000", "1/2000".
std::string stepName(double step);

// What failed, one line for each invariant that did not hold (family, seed, step, invariant, its
// worst figure, its tolerance, when it came, the size of the failure and whether a user sees
// it), then the command that repeats it and the model text.
std::string failureReport(const GeneratedScene& scene, double step, const Figures& figures);

} // namespace kvovelmora::scenes
