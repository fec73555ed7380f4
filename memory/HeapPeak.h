#pragma once

// The heap of a program that links HeapPeak.cpp, which replaces operator new and delete for the
// whole program: the bytes it holds now and the most it held since the last reset. Memory taken
// by malloc directly is not counted.

#include <cstddef>

namespace velmora::Testing {

std::size_t heapInUse();
std::size_t heapPeak();
// The peak starts again from what is held now.
void resetHeapPeak();

} // namespace velmora::Testing
