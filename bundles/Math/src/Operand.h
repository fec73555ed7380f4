#pragma once

// Checks for the operands the Math kernels cannot do without.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::Math {

// The object an operand points at. An empty operand (an object of another class that the
// native glue narrowed away, a transform part never set) raises a runtime error naming the
// kernel and the operand.
template <typename T>
T& required(const std::shared_ptr<T>& operand, const char* kernel, const std::string& what)
{
    if (!operand) {
        throw std::runtime_error(kernel + (": " + what) + " is missing");
    }
    return *operand;
}

// A list of reals of which a kernel reads the first `count` elements; a shorter one raises a
// runtime error naming the kernel and the first element missing ("element 2 of row 1").
inline void requireElements(const std::vector<double>& list, std::size_t count, const char* kernel,
                            const std::string& what)
{
    if (list.size() < count) {
        throw std::runtime_error(kernel + (": element " + std::to_string(list.size())) + " of " +
                                 what + " is missing");
    }
}

} // namespace velmora::Math
