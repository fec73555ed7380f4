// The scene generator run wide: COUNT seeds from FIRST_SEED of every family (or of the families
// named) at every time step, printed as a table of counts by family and step (scenes run, scenes
// that failed as a user sees, scenes that failed only by corrections below what a user sees, and
// failures of each invariant), the two counts by family and in all, then the first failures with
// their seeds and sizes. The text of a scene, to run with `velmora --simulate`, comes with
// --text.
//
//     kvo_scene_generator [COUNT [FIRST_SEED [FAMILY...]]]   (COUNT 20, FIRST_SEED 1)
//     kvo_scene_generator --text FAMILY SEED

#include "QuietLog.h"

#include "kvovelmora/scenes/SceneRun.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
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
    std::printf("%-40s %-7s %5s %5s %5s", "family", "step", "run", "seen", "corr");
    for (std::size_t k = 0; k < invariantCount; ++k) {
        std::printf(" %6.6s", invariantName(static_cast<Invariant>(k)));
    }
    std::printf("\n");
    std::vector<std::string> failures;
    std::vector<std::string> familyTotals;
    int run = 0;
    int seenTotal = 0;
    int correctedTotal = 0;
    for (const Family family : families) {
        int familySeen = 0;
        int familyCorrected = 0;
        for (const double step : sceneSteps) {
            int rowSeen = 0;
            int rowCorrected = 0;
            int byInvariant[invariantCount] = {};
            for (int s = 0; s < count; ++s) {
                const GeneratedScene scene = generateScene(family, first + s);
                const Figures figures = runScene(scene, step);
                ++run;
                const Outcome outcome = outcomeOf(scene, figures);
                if (outcome == Outcome::Passed) {
                    continue;
                }
                (outcome == Outcome::Seen ? rowSeen : rowCorrected) += 1;
                for (std::size_t k = 0; k < invariantCount; ++k) {
                    byInvariant[k] += holds(scene, figures, static_cast<Invariant>(k)) ? 0 : 1;
                }
                if (rowSeen + rowCorrected <= 2) {
                    const std::string report = failureReport(scene, step, figures);
                    failures.push_back(report.substr(0, report.find("Repeat it with")));
                }
            }
            familySeen += rowSeen;
            familyCorrected += rowCorrected;
            std::printf("%-40s %-7s %5d %5d %5d", familyInfo(family).name, stepName(step).c_str(),
                        count, rowSeen, rowCorrected);
            for (const int n : byInvariant) {
                std::printf(" %6d", n);
            }
            std::printf("\n");
            std::fflush(stdout);
        }
        seenTotal += familySeen;
        correctedTotal += familyCorrected;
        char line[128];
        std::snprintf(line, sizeof line, "%-40s %5d %5d %5d\n", familyInfo(family).name,
                      count * static_cast<int>(std::size(sceneSteps)), familySeen, familyCorrected);
        familyTotals.push_back(line);
    }
    std::printf("\nBy family, at every step: scenes run, failed as a user sees (seen), failed only "
                "by corrections below that (corr):\n");
    for (const std::string& line : familyTotals) {
        std::fputs(line.c_str(), stdout);
    }
    std::printf("\n%d of %d scenes failed as a user sees, %d more only by corrections below that. "
                "The first failures of each family and step (their text: kvo_scene_generator "
                "--text FAMILY SEED):\n",
                seenTotal, run, correctedTotal);
    for (const std::string& failure : failures) {
        std::fputs(failure.c_str(), stdout);
    }
    return 0;
}
