// The scene generator run wide: COUNT seeds from FIRST_SEED of every family (or of the families
// named) at every time step, printed as a table of counts by family and step (scenes run, scenes
// failed, and failures of each invariant), then the first failures with their seeds. The text of
// a scene, to run with `velmora --simulate`, comes with --text.
//
//     kvo_scene_generator [COUNT [FIRST_SEED [FAMILY...]]]   (COUNT 20, FIRST_SEED 1)
//     kvo_scene_generator --text FAMILY SEED

#include "QuietLog.h"

#include "kvovelmora/scenes/SceneRun.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace kvovelmora::scenes;

namespace {

bool familyOf(const char* name, Family& family)
{
    if (familyNamed(name, family)) {
        return true;
    }
    std::fprintf(stderr, "kvo_scene_generator: no family \"%s\"\n", name);
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--text") {
        Family family{};
        if (argc != 4 || !familyOf(argv[2], family)) {
            std::fprintf(stderr, "usage: kvo_scene_generator --text FAMILY SEED\n");
            return 2;
        }
        std::fputs(generateScene(family, std::strtoull(argv[3], nullptr, 10)).text.c_str(), stdout);
        return 0;
    }
    // The backend's warnings (a whipping chain stepped in parts, a terrain that is not deformed)
    // would come once a scene, between the table's rows.
    const velmora::benchmarks::QuietLog quiet;
    const int count = argc > 1 ? std::atoi(argv[1]) : 20;
    const unsigned long long first = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    std::vector<Family> families;
    for (int k = 3; k < argc; ++k) {
        Family family{};
        if (!familyOf(argv[k], family)) {
            return 2;
        }
        families.push_back(family);
    }
    if (families.empty()) {
        for (std::size_t k = 0; k < familyCount; ++k) {
            families.push_back(static_cast<Family>(k));
        }
    }
    std::printf("%-30s %-7s %4s %6s", "family", "step", "run", "failed");
    for (std::size_t k = 0; k < invariantCount; ++k) {
        std::printf(" %6.6s", invariantName(static_cast<Invariant>(k)));
    }
    std::printf("\n");
    std::vector<std::string> failures;
    int run = 0;
    int failed = 0;
    for (const Family family : families) {
        for (const double step : sceneSteps) {
            int rowFailed = 0;
            int byInvariant[invariantCount] = {};
            for (int s = 0; s < count; ++s) {
                const GeneratedScene scene = generateScene(family, first + s);
                const Figures figures = runScene(scene, step);
                ++run;
                if (passes(scene, figures)) {
                    continue;
                }
                ++rowFailed;
                for (std::size_t k = 0; k < invariantCount; ++k) {
                    byInvariant[k] += holds(scene, figures, static_cast<Invariant>(k)) ? 0 : 1;
                }
                if (rowFailed <= 2) {
                    const std::string report = failureReport(scene, step, figures);
                    failures.push_back(report.substr(0, report.find("Repeat it with")));
                }
            }
            failed += rowFailed;
            std::printf("%-30s %-7s %4d %6d", familyInfo(family).name, stepName(step).c_str(),
                        count, rowFailed);
            for (const int n : byInvariant) {
                std::printf(" %6d", n);
            }
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    std::printf("\n%d of %d scenes failed. The first failures of each family and step "
                "(their text: kvo_scene_generator --text FAMILY SEED):\n",
                failed, run);
    for (const std::string& failure : failures) {
        std::fputs(failure.c_str(), stdout);
    }
    return 0;
}
