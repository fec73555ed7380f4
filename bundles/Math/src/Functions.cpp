// Scalar functions. Sums run over the list in order from 0; the statistics of an empty list
// are 0, except the harmonic mean, which is 0/0.

#include "velmora/Math/Functions.h"

#include <cmath>
#include <limits>

namespace velmora::Math {

namespace {

// Bounds a value to [-1, 1], taking a bound only beyond it, so NaN passes through.
double clampUnit(double x)
{
    double c = x < -1.0 ? -1.0 : x;
    return c > 1.0 ? 1.0 : c;
}

// The first element, replaced by every later one that `better` prefers; NaN never replaces.
template <typename Better>
double extreme(const std::vector<double>& values, Better better)
{
    if (values.empty()) {
        return 0.0;
    }
    double result = values.front();
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (better(values[i], result)) {
            result = values[i];
        }
    }
    return result;
}

} // namespace

double Functions::sin(double x)
{
    return std::sin(x);
}

double Functions::cos(double x)
{
    return std::cos(x);
}

double Functions::tan(double x)
{
    return std::tan(x);
}

double Functions::arcsin(double x)
{
    return std::asin(clampUnit(x));
}

double Functions::arccos(double x)
{
    return std::acos(clampUnit(x));
}

double Functions::arctan(double x)
{
    return std::atan(x);
}

double Functions::arctan2(double y, double x)
{
    return std::atan2(y, x);
}

double Functions::sqrt(double x)
{
    return std::sqrt(x);
}

double Functions::pow(double base, double exponent)
{
    return std::pow(base, exponent);
}

double Functions::sum(std::vector<double> values)
{
    double total = 0.0;
    for (const double value : values) {
        total = total + value;
    }
    return total;
}

double Functions::mean(std::vector<double> values)
{
    if (values.empty()) {
        return 0.0;
    }
    const double count = static_cast<double>(values.size());
    return sum(std::move(values)) / count;
}

// The list is not sorted: the middle element by position (the mean of the two middle ones for
// an even count), so [3, 1, 2] gives 1. For a sorted list this is the median.
double Functions::median(std::vector<double> values)
{
    const std::size_t n = values.size();
    if (n == 0) {
        return 0.0;
    }
    if (n % 2 == 1) {
        return values[n / 2];
    }
    return mean({values[n / 2 - 1], values[n / 2]});
}

// 0 as soon as an element lies within 2^-26 of zero; n over the sum of reciprocals otherwise.
double Functions::harmonic_mean(std::vector<double> values)
{
    double reciprocals = 0.0;
    for (const double value : values) {
        if (equals_approx(value, 0.0)) {
            return 0.0;
        }
        reciprocals = reciprocals + 1.0 / value;
    }
    return static_cast<double>(values.size()) / reciprocals;
}

double Functions::min(std::vector<double> values)
{
    return extreme(values, [](double candidate, double current) { return candidate < current; });
}

double Functions::max(std::vector<double> values)
{
    return extreme(values, [](double candidate, double current) { return candidate > current; });
}

// An absolute tolerance of 2^-26, strict; NaN is never approximately equal.
bool Functions::equals_approx(double a, double b)
{
    return std::abs(a - b) < std::sqrt(std::numeric_limits<double>::epsilon());
}

double Functions::inf()
{
    return std::numeric_limits<double>::infinity();
}

double Functions::neg_inf()
{
    return -std::numeric_limits<double>::infinity();
}

} // namespace velmora::Math
