/*
 * Copies shapes, keeps groups free of cycles, and stores height fields as a grid of samples.
 * Copying a group clones its members, and render data is duplicated rather than shared. Height
 * fields draw their revisions from one atomic counter, so a new field or a changed sample gets a
 * number not handed out before.
 */
#include "kvoCollide/Shape.h"
#include "kvoCollide/HeightField.h"
#include "kvoCollide/ShapeGroup.h"

#include "kvo/Defaults.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <stdexcept>

namespace kvoCollide {
namespace {

// The revision the next height field made or changed takes.
std::atomic<std::uint64_t> nextRevision{1};

} // namespace

Shape::Shape(const Shape& other)
    : kvo::Referenced(other)
    , kvoStream::Serializable(other)
    , m_transform(other.m_transform)
    , m_renderData(other.m_renderData ? new RenderData(*other.m_renderData) : nullptr)
{}

ShapeGroup::ShapeGroup(const ShapeGroup& other)
    : Shape(other)
{
    for (const auto& shape : other.m_shapes) {
        m_shapes.push_back(shape->clone());
    }
}

bool ShapeGroup::contains(const Shape* shape) const
{
    // Searches nested groups too, which ends because add lets no group come to hold itself,
    // directly or further down.
    return std::any_of(m_shapes.begin(), m_shapes.end(), [shape](const ShapeRef& child) {
        const auto* group = dynamic_cast<const ShapeGroup*>(child.get());
        return child.get() == shape || (group && group->contains(shape));
    });
}

bool ShapeGroup::add(Shape* shape)
{
    if (!shape || shape == this || contains(shape)) {
        return false;
    }
    const auto* group = dynamic_cast<const ShapeGroup*>(shape);
    // With A already holding B, adding A to B would close a loop and make contains recurse without
    // end.
    if (group && group->contains(this)) {
        return false;
    }
    m_shapes.emplace_back(shape);
    return true;
}

bool ShapeGroup::remove(const Shape* shape)
{
    // Looks at direct members only; a shape inside a nested group is not found, unlike in
    // contains.
    const auto it = std::find(m_shapes.begin(), m_shapes.end(), shape);
    if (it == m_shapes.end()) {
        return false;
    }
    m_shapes.erase(it);
    return true;
}

HeightField::HeightField(std::size_t resolutionX, std::size_t resolutionY, double sizeX,
                         double sizeY)
    : m_resolutionX(resolutionX)
    , m_resolutionY(resolutionY)
    , m_sizeX(sizeX)
    , m_sizeY(sizeY)
    , m_revision(nextRevision++)
{
    const bool sizes = std::isfinite(sizeX) && sizeX > 0.0 && std::isfinite(sizeY) && sizeY > 0.0;
    // The division keeps the limit check from overflowing, as resolutionX * resolutionY could, and
    // the tests before it ensure that the divisor is at least 2.
    if (resolutionX < 2 || resolutionY < 2 || !sizes ||
        resolutionX > kvo::defaults::maxHeightFieldSamples / resolutionY) {
        throw std::invalid_argument("height field: bad resolution or size");
    }
    m_heights.assign(resolutionX * resolutionY, 0.0);
}

double HeightField::getHeight(std::size_t x, std::size_t y) const
{
    return x < m_resolutionX && y < m_resolutionY ? m_heights[y * m_resolutionX + x] : 0.0;
}

bool HeightField::setHeight(std::size_t x, std::size_t y, double height)
{
    if (x >= m_resolutionX || y >= m_resolutionY) {
        return false;
    }
    double& sample = m_heights[y * m_resolutionX + x];
    // Comparing bits makes 0.0 to -0.0 a change and rewriting the same NaN none; an unchanged
    // sample keeps the revision.
    if (std::bit_cast<std::uint64_t>(sample) != std::bit_cast<std::uint64_t>(height)) {
        sample = height;
        m_revision = nextRevision++;
    }
    return true;
}

} // namespace kvoCollide
