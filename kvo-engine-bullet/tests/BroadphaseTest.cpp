// The solver world's broad phase: the pairs it finds are those of the overlapping boxes, however
// and whenever the proxies came; its tree is as deep as the logarithm of their count in whatever
// order they came; and under a bound on the pairs the search stops at the bound.

#include "kvoBullet/collision/Broadphase.h"
#include "kvoBullet/collision/PairBound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace kvoBullet {
namespace {

// Half the side of a unit box, so two boxes overlap when their centres are at most 1 apart on each
// axis.
const btVector3 half(0.5, 0.5, 0.5);

// Positions come from a function of the index, so a test can add the boxes in portions and still
// get the same arrangement.
struct Layout {
    const char* what;
    int count;
    // Where box `i` stands.
    std::function<btVector3(int)> centre;
};

btVector3 alongRow(int i, double spacing)
{
    return btVector3(spacing * i, 0, 0);
}

// The layouts range from no pairs to all of them. At a spacing of 0.9 only direct neighbours
// overlap, since the next but one is 1.8 away: 500 boxes make 499 pairs. A spacing of 2 makes
// none, and 100 boxes at one place make 100 * 99 / 2 = 4950.
const Layout layouts[] = {
    {"a row, each box overlapping its neighbours", 500, [](int i) { return alongRow(i, 0.9); }},
    {"a row of boxes 2 apart", 500, [](int i) { return alongRow(i, 2.0); }},
    {"at one place", 100, [](int) { return btVector3(0, 0, 0); }},
    {"a grid of boxes 2 apart", 400,
     [](int i) { return btVector3(2.0 * (i % 20), 2.0 * (i / 20), 0); }},
    {"a random cloud", 500,
     [](int i) {
         // Seeded with the index, so box i gets the same place whenever it is asked for.
         std::mt19937 random(static_cast<std::uint32_t>(i));
         std::uniform_real_distribution<double> within(0.0, 10.0);
         return btVector3(within(random), within(random), within(random));
     }},
};

using Pairs = std::set<std::pair<int, int>>;

// Unit boxes in a broad phase, found by their index.
struct Boxes {
    Broadphase broadphase;
    std::vector<btBroadphaseProxy*> proxies;
    std::vector<btVector3> centres;

    Boxes() = default;
    // A copy would hold the same proxies and destroy them a second time.
    Boxes(const Boxes&) = delete;
    Boxes& operator=(const Boxes&) = delete;
    // Runs before the members are destroyed, so the broad phase still exists when its proxies are
    // handed back.
    ~Boxes()
    {
        for (btBroadphaseProxy* proxy : proxies) {
            broadphase.destroyProxy(proxy, nullptr);
        }
    }

    void add(const btVector3& centre)
    {
        // The index travels in the proxy's client pointer, which is never dereferenced; found()
        // turns it back into a number. Box 0 therefore has a null client pointer.
        const auto index = static_cast<std::intptr_t>(proxies.size());
        proxies.push_back(broadphase.createProxy(
            centre - half, centre + half, BOX_SHAPE_PROXYTYPE, reinterpret_cast<void*>(index),
            btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter, nullptr));
        centres.push_back(centre);
    }

    // The centres move along with the proxies, or overlapping() would judge the boxes by their old
    // places.
    void move(const btVector3& by)
    {
        for (std::size_t i = 0; i < proxies.size(); ++i) {
            centres[i] += by;
            broadphase.setAabb(proxies[i], centres[i] - half, centres[i] + half, nullptr);
        }
    }

    // The pairs the broad phase holds after its step, by index.
    Pairs found()
    {
        broadphase.calculateOverlappingPairs(nullptr);
        Pairs pairs;
        btBroadphasePairArray& held =
            broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < held.size(); ++i) {
            const auto a = static_cast<int>(
                reinterpret_cast<std::intptr_t>(held[i].m_pProxy0->m_clientObject));
            const auto b = static_cast<int>(
                reinterpret_cast<std::intptr_t>(held[i].m_pProxy1->m_clientObject));
            // The cache may hold a pair either way round. The smaller index goes first, as in
            // overlapping(), so that the two sets can be compared.
            pairs.emplace(std::min(a, b), std::max(a, b));
        }
        return pairs;
    }

    // The pairs whose boxes overlap, each checked against every other.
    Pairs overlapping() const
    {
        Pairs pairs;
        for (std::size_t i = 0; i < centres.size(); ++i) {
            for (std::size_t j = i + 1; j < centres.size(); ++j) {
                const btVector3 apart = (centres[i] - centres[j]).absolute();
                // The limit is the sum of two half sides, and touching counts: centres 0.9 apart
                // on x alone overlap, and 1.8 apart do not.
                if (apart.x() <= 1.0 && apart.y() <= 1.0 && apart.z() <= 1.0) {
                    pairs.emplace(static_cast<int>(i), static_cast<int>(j));
                }
            }
        }
        return pairs;
    }

    // Counts levels with the root as 1 and returns the deepest over all the trees of the broad
    // phase, or 0 if they are empty. Four leaves in a balanced tree give 3. The explicit stack
    // keeps a badly unbalanced tree from causing deep recursion.
    int depth() const
    {
        int deepest = 0;
        std::vector<std::pair<const btDbvtNode*, int>> stack;
        for (const btDbvt& tree : broadphase.m_sets) {
            if (tree.m_root) {
                stack.emplace_back(tree.m_root, 1);
            }
        }
        while (!stack.empty()) {
            const auto [node, depth] = stack.back();
            stack.pop_back();
            deepest = std::max(deepest, depth);
            if (node->isinternal()) {
                // An internal node of Bullet's tree has two children, so neither needs a null
                // check.
                stack.emplace_back(node->childs[0], depth + 1);
                stack.emplace_back(node->childs[1], depth + 1);
            }
        }
        return deepest;
    }
};

TEST(Broadphase, FindsThePairsOfOverlappingBoxesWheneverTheyCame)
{
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.what);
        Boxes boxes;
        // Half before the first step, half after it, then all taken elsewhere.
        for (int i = 0; i < layout.count / 2; ++i) {
            boxes.add(layout.centre(i));
        }
        EXPECT_EQ(boxes.found(), boxes.overlapping());
        for (int i = layout.count / 2; i < layout.count; ++i) {
            boxes.add(layout.centre(i));
        }
        EXPECT_EQ(boxes.found(), boxes.overlapping());
        // All boxes shift alike, so the expected pairs stay the same, but the proxies are moved
        // one at a time and part from each other on the way. A pair lost or left over from that
        // would show below.
        boxes.move(btVector3(100.0, 50.0, 0.0));
        EXPECT_EQ(boxes.found(), boxes.overlapping());
    }
}

TEST(Broadphase, TheTreeIsAsDeepAsTheLogarithmOfItsBoxes)
{
    const Layout large[] = {
        {"a row of boxes 2 apart", 4096, [](int i) { return alongRow(i, 2.0); }},
        {"a grid of boxes 2 apart", 4096,
         [](int i) { return btVector3(2.0 * (i % 64), 2.0 * (i / 64), 0); }},
        {"at one place", 256, [](int) { return btVector3(0, 0, 0); }},
    };
    // A balanced tree of 4096 leaves has log2(4096) + 1 = 13 levels, and the limit allows 14; for
    // 256 boxes it is 10. A tree that degenerated into a chain would have thousands of levels for
    // the long row.
    for (const Layout& layout : large) {
        SCOPED_TRACE(layout.what);
        Boxes boxes;
        for (int i = 0; i < layout.count; ++i) {
            boxes.add(layout.centre(i));
        }
        // Called for the step it runs, not for its pairs: the depth is judged on the tree as that
        // step leaves it.
        boxes.found();
        // The tree's own pass of the step may move one leaf a level down.
        EXPECT_LE(boxes.depth(), static_cast<int>(std::log2(layout.count)) + 2);
    }
}

TEST(Broadphase, TheSearchForPairsStopsAtTheBound)
{
    struct Case {
        const char* what;
        std::size_t bound;
        bool exceeded;
    };
    // A hundred boxes at one place: 4950 pairs.
    const Case cases[] = {
        {"a bound of a thousand pairs", 1000, true},
        {"a bound of one pair less than they make", 4949, true},
        {"a bound of their pairs", 4950, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Boxes boxes;
        PairBound bound(c.bound);
        bound.setCache(boxes.broadphase.getOverlappingPairCache());
        // The cache asks this filter before it adds a pair, which is where the bound can interrupt
        // the search by throwing.
        boxes.broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&bound);
        // The boxes are added outside the try block, so the test also relies on adding them not to
        // reach the bound; the search below has to.
        for (int i = 0; i < 100; ++i) {
            boxes.add(btVector3(0, 0, 0));
        }
        bool exceeded = false;
        try {
            boxes.broadphase.calculateOverlappingPairs(nullptr);
        } catch (const PairBound::Exceeded&) {
            // Not throwing is a valid outcome too, so the result is noted and compared with the
            // case afterwards.
            exceeded = true;
        }
        EXPECT_EQ(exceeded, c.exceeded);
        // The pairs found before the stop remain in the cache: a bound of 1000 leaves exactly
        // 1000, and 4949 leaves 4949. A bound of 4950 is met but not exceeded, so all pairs are
        // held and nothing is thrown.
        EXPECT_EQ(static_cast<std::size_t>(
                      boxes.broadphase.getOverlappingPairCache()->getNumOverlappingPairs()),
                  std::min<std::size_t>(c.bound, 4950));
    }
}

} // namespace
} // namespace kvoBullet
