// The main function of a benchmark program made of several sources.

#include "SteadyHeap.h"

int main(int argc, char** argv)
{
    return velmora::benchmarks::runInSteadyHeap(argc, argv);
}
