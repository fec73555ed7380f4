// What a failed scene prints: what failed, and how to run it again as a model.

#include "kvovelmora/scenes/SceneRun.h"

#include <cmath>
#include <cstdio>

namespace kvovelmora::scenes {

// Rounds the reciprocal to the nearest whole number, so 1.0 / 60.0 gives "1/60". A step that is
// not one over a whole number gets the nearest such name.
std::string stepName(double step)
{
    return "1/" + std::to_string(std::lround(1.0 / step));
}

std::string sizeText(Invariant invariant, double size)
{
    // Indexed by the value of unitOf, so the rows must keep its order. A size of 0.0005 in metres
    // prints as "0.5 mm".
    const struct {
        double scale;
        const char* name;
    } units[] = {{1e3, "mm"}, {1e3, "mrad"}, {1.0, "m/s"}, {1.0, "J"}};
    const auto& unit = units[static_cast<std::size_t>(unitOf(invariant))];
    char text[48];
    std::snprintf(text, sizeof text, "%.3g %s", size * unit.scale, unit.name);
    return text;
}

std::string failureReport(const GeneratedScene& scene, double step, const Figures& figures)
{
    const std::string family = familyInfo(scene.family).name;
    std::string out;
    char line[256];
    for (std::size_t k = 0; k < invariantCount; ++k) {
        const auto invariant = static_cast<Invariant>(k);
        if (holds(scene, figures, invariant)) {
            continue;
        }
        std::snprintf(
            line, sizeof line,
            "%s, seed %llu, step %s s: %s %.3g (tolerance %.3g) at %.4g s, %s%s\n", family.c_str(),
            static_cast<unsigned long long>(scene.seed), stepName(step).c_str(),
            invariantName(invariant), figures.worst[k], tolerance(invariant), figures.when[k],
            sizeText(invariant, figures.size[k]).c_str(),
            seen(scene, figures, invariant) ? "" : " (a correction below what a user sees)");
        out += line;
    }
    // A broken run has infinite figures, so the loop above has already listed the invariants the
    // scene checks; the cause follows once, after them.
    if (figures.broken) {
        out += "    " + figures.why + "\n";
    }
    // Seventeen significant digits read back as the same double, so the repeated run takes the
    // identical step.
    std::snprintf(line, sizeof line,
                  "Repeat it with: velmora --simulate %g --time-step %.17g MODEL, MODEL holding:\n",
                  scene.seconds, step);
    return out + line + scene.text;
}

} // namespace kvovelmora::scenes
