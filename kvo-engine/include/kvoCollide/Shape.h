#pragma once

#include "kvo/AffineMatrix4x4.h"
#include "kvo/Referenced.h"
#include "kvo/ref_ptr.h"
#include "kvoCollide/RenderData.h"
#include "kvoStream/Serializable.h"

#include <string>

namespace kvoCollide {

class Shape;
using ShapeRef = kvo::ref_ptr<Shape>;

// A collision shape placed in its geometry by a local transform.
class Shape : public kvo::Referenced, public kvoStream::Serializable {
public:
    // Type codes; the gaps are kinds this engine does not have.
    enum Type {
        GROUP = 0,
        BOX = 1,
        CAPSULE = 2,
        CYLINDER = 3,
        CONVEX = 4,
        SPHERE = 6,
        TRIMESH = 7,
        HEIGHT_FIELD = 8,
    };

    virtual Type getType() const = 0;
    // The name of the kind as model text spells its contact-geometry type ("Box", ...).
    virtual std::string getTypeName() const = 0;
    // A deep copy: the copy and every shape in it get new uuids.
    virtual ShapeRef clone() const = 0;
    // The shape's volume in m³, as its dimensions give it.
    virtual double getVolume() const = 0;

    const kvo::AffineMatrix4x4& getLocalTransform() const { return m_transform; }
    void setLocalTransform(const kvo::AffineMatrix4x4& transform) { m_transform = transform; }

    // Null when the shape is not drawn.
    RenderData* getRenderData() const { return m_renderData.get(); }
    void setRenderData(RenderData* renderData) { m_renderData = renderData; }

protected:
    Shape() = default;
    // Copies the transform and a copy of the render data.
    Shape(const Shape& other);

private:
    kvo::AffineMatrix4x4 m_transform;
    RenderDataRef m_renderData;
};

} // namespace kvoCollide
