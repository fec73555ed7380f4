#pragma once

// The elements of the Math matrices in row-major order, and the kernels that treat Matrix3x3
// and Matrix4x4 alike: construction from lists, element-wise operations and the product.

#include "Operand.h"

#include "velmora/Math/Matrix3x3.h"
#include "velmora/Math/Matrix4x4.h"
#include "velmora/Math/Values.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace velmora::Math {

using Elements3x3 = std::array<double, 9>;
using Elements4x4 = std::array<double, 16>;

Elements3x3 elementsOf(const Matrix3x3& m);
Elements4x4 elementsOf(const Matrix4x4& m);
std::shared_ptr<Matrix3x3> fromElements(const Elements3x3& e);
std::shared_ptr<Matrix4x4> fromElements(const Elements4x4& e);

// Element (i, j) taken from element j of list i, or from element i of list j when the lists
// are columns. Each list must hold at least N elements; further ones are ignored.
template <std::size_t N>
auto fromLists(const std::array<const std::vector<double>*, N>& lists, bool columns,
               const char* kernel)
{
    const std::string listName = columns ? "column " : "row ";
    for (std::size_t n = 0; n < N; ++n) {
        requireElements(*lists[n], N, kernel, listName + std::to_string(n));
    }
    std::array<double, N * N> e{};
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = 0; j < N; ++j) {
            e[i * N + j] = columns ? (*lists[j])[i] : (*lists[i])[j];
        }
    }
    return fromElements(e);
}

template <typename Matrix, typename Combine>
std::shared_ptr<Matrix> elementWise(const std::shared_ptr<Matrix>& a,
                                    const std::shared_ptr<Matrix>& b, const char* kernel,
                                    Combine combine)
{
    const auto l = elementsOf(required(a, kernel, "the left operand"));
    const auto r = elementsOf(required(b, kernel, "the right operand"));
    auto e = l;
    for (std::size_t n = 0; n < e.size(); ++n) {
        e[n] = combine(l[n], r[n]);
    }
    return fromElements(e);
}

template <std::size_t N, typename Matrix>
std::shared_ptr<Matrix> product(const std::shared_ptr<Matrix>& a, const std::shared_ptr<Matrix>& b,
                                const char* kernel)
{
    return fromElements(Values::product<N>(elementsOf(required(a, kernel, "the left operand")),
                                           elementsOf(required(b, kernel, "the right operand"))));
}

} // namespace velmora::Math
