#pragma once

// The global allocation count of a test program that links AllocationCounter.cpp, which
// replaces operator new for the whole program.

namespace velmora::Testing {

long allocationCount();
// While set, the aligned allocation functions throw std::bad_alloc, as where no room is left.
void refuseAlignedAllocations(bool refuse);

} // namespace velmora::Testing
