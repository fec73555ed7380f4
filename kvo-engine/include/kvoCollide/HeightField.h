#pragma once

#include "kvoCollide/Shape.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvoCollide {

// A grid of heights along z over a rectangle centred on the shape's origin, sample (0, 0) at
// its corner of least x and y; all zero at first.
class HeightField : public Shape {
public:
    // std::invalid_argument for fewer than 2 samples on an axis, more samples than
    // kvo::defaults::maxHeightFieldSamples, or a size that is not positive and finite.
    HeightField(std::size_t resolutionX, std::size_t resolutionY, double sizeX, double sizeY);

    Type getType() const override { return HEIGHT_FIELD; }
    std::string getTypeName() const override { return "ContactGeometry"; }
    ShapeRef clone() const override { return new HeightField(*this); }
    // A surface: 0.
    double getVolume() const override { return 0.0; }

    std::size_t getResolutionX() const { return m_resolutionX; }
    std::size_t getResolutionY() const { return m_resolutionY; }
    double getSizeX() const { return m_sizeX; }
    double getSizeY() const { return m_sizeY; }
    // Samples outside the grid read as 0 and are not written.
    double getHeight(std::size_t x, std::size_t y) const;
    bool setHeight(std::size_t x, std::size_t y, double height);
    // A number that changes with the samples: each write that changes one takes a number no
    // height field has had (a copy keeps its field's), so that what is built from the samples
    // need not read them all to know that they stay the same.
    std::uint64_t getRevision() const { return m_revision; }

private:
    std::size_t m_resolutionX;
    std::size_t m_resolutionY;
    double m_sizeX;
    double m_sizeY;
    std::vector<double> m_heights;
    std::uint64_t m_revision;
};

using HeightFieldRef = kvo::ref_ptr<HeightField>;

} // namespace kvoCollide
