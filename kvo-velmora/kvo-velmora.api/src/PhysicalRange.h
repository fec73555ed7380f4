#pragma once

// The magnitudes of masses, densities, volumes and inertias the engine computes with. Its steps
// multiply two of them, or one by the inverse of another, so each is kept where its square and
// its inverse's square are still finite, normal numbers (about 1.5e-154 to 1.3e154), rounded in
// to powers of ten an error message can name.

namespace kvovelmora {

inline constexpr double leastPhysicalMagnitude = 1e-150;
inline constexpr double greatestPhysicalMagnitude = 1e150;

// Whether `value` is a magnitude within the range (false for NaN).
inline bool isWithinPhysicalRange(double value)
{
    return value >= leastPhysicalMagnitude && value <= greatestPhysicalMagnitude;
}

} // namespace kvovelmora
