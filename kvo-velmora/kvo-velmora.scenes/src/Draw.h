#pragma once

// The parameters of a scene drawn from its seed: the same seed draws the same numbers.

#include <cmath>
#include <cstdint>
#include <random>

namespace kvovelmora::scenes {

class Draw {
public:
    explicit Draw(std::uint64_t seed)
        : m_engine(seed)
    {}

    // Uniform in [low, high).
    double uniform(double low, double high) { return low + (high - low) * unit(); }

    // Spread evenly over the ratios between low and high (both positive): sizes, densities and
    // gains, whose small values matter as much as their large ones.
    double ratio(double low, double high) { return low * std::exp(std::log(high / low) * unit()); }

    // An integer in [low, high].
    int count(int low, int high) { return low + static_cast<int>(unit() * (high - low + 1)); }

    bool chance(double p) { return unit() < p; }

private:
    // Drawn from the engine's bits alone, so that every standard library draws the same.
    double unit() { return static_cast<double>(m_engine() >> 11) * 0x1.0p-53; }

    std::mt19937_64 m_engine;
};

} // namespace kvovelmora::scenes
