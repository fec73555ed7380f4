#pragma once

#include "kvo/Referenced.h"
#include "kvo/ref_ptr.h"

namespace kvoCollide {

// How a shape is drawn: its colour (red, green, blue, alpha in [0, 1]).
class RenderData : public kvo::Referenced {
public:
    struct Color {
        double r = 1.0;
        double g = 1.0;
        double b = 1.0;
        double a = 1.0;
        bool operator==(const Color&) const = default;
    };

    RenderData() = default;
    explicit RenderData(const Color& color)
        : m_color(color)
    {}

    const Color& getColor() const { return m_color; }
    void setColor(const Color& color) { m_color = color; }

private:
    Color m_color;
};

using RenderDataRef = kvo::ref_ptr<RenderData>;

} // namespace kvoCollide
