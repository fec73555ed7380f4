#pragma once

#include "kvo/Frame.h"
#include "kvo/Vec3.h"
#include "kvoCollide/Geometry.h"
#include "kvoCollide/Trimesh.h"
#include "kvoSDK/StepEventListener.h"

namespace kvoUtil {

// Bends a triangle mesh between two frames along an axis; a step listener holding its
// settings.
class TrimeshDeformer : public kvoSDK::StepEventListener {
public:
    // std::invalid_argument for a null mesh or geometry.
    TrimeshDeformer(kvoCollide::Trimesh* trimesh, kvoCollide::Geometry* geometry);

    kvoCollide::Trimesh* getTrimesh() const { return m_trimesh.get(); }
    kvoCollide::Geometry* getGeometry() const { return m_geometry.get(); }

    bool getEnableUpdateCollisionGeometry() const { return m_updateCollisionGeometry; }
    void setEnableUpdateCollisionGeometry(bool enable) { m_updateCollisionGeometry = enable; }

    // Interpolates the mesh from the first frame to the second along the axis (in the mesh's
    // terms). False (nothing changed) for a null frame or a non-finite axis.
    bool activateDualFrameInterapolation(kvo::Frame* first, kvo::Frame* second,
                                         const kvo::Vec3& axis);
    // Null before activation.
    kvo::Frame* getInterapolationFrame(std::size_t index) const;
    const kvo::Vec3& getInterapolationAxis() const { return m_axis; }

private:
    kvoCollide::TrimeshRef m_trimesh;
    kvoCollide::GeometryRef m_geometry;
    bool m_updateCollisionGeometry = kvo::defaults::deformerUpdatesCollisionGeometry;
    kvo::FrameRef m_first;
    kvo::FrameRef m_second;
    kvo::Vec3 m_axis;
};

using TrimeshDeformerRef = kvo::ref_ptr<TrimeshDeformer>;

} // namespace kvoUtil
