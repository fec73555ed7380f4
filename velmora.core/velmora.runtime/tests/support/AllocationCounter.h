#pragma once

// The global allocation count of a test program that links AllocationCounter.cpp, which
// replaces operator new for the whole program.

namespace velmora::Testing {

long allocationCount();

} // namespace velmora::Testing
