/*
 * Counts init calls against shutdown calls across threads; a surplus shutdown leaves the count at
 * zero.
 */
#include "kvo/AutoInit.h"

#include <atomic>

namespace kvo {
namespace {
std::atomic<int> initCount{0};
} // namespace

void init()
{
    ++initCount;
}

void shutdown()
{
    int count = initCount.load();
    // A failed exchange reloads count, so the zero test is repeated on the current value.
    while (count > 0 && !initCount.compare_exchange_weak(count, count - 1)) {
    }
}

bool isInitialized()
{
    return initCount.load() > 0;
}

} // namespace kvo
