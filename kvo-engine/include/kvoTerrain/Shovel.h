#pragma once

#include "kvo/Line.h"
#include "kvo/Referenced.h"
#include "kvo/RigidBody.h"
#include "kvo/Vec3.h"
#include "kvo/ref_ptr.h"

namespace kvoTerrain {

// A digging tool on a body: its top edge, its cutting edge and the direction it cuts in, in
// the body's terms.
class Shovel : public kvo::Referenced {
public:
    // std::invalid_argument for a null body.
    Shovel(kvo::RigidBody* body, const kvo::Line& topEdge, const kvo::Line& cuttingEdge,
           const kvo::Vec3& cuttingDirection);

    kvo::RigidBody* getRigidBody() const { return m_body.get(); }
    const kvo::Line& getTopEdge() const { return m_topEdge; }
    const kvo::Line& getCuttingEdge() const { return m_cuttingEdge; }
    const kvo::Vec3& getCuttingDirection() const { return m_cuttingDirection; }

private:
    kvo::RigidBodyRef m_body;
    kvo::Line m_topEdge;
    kvo::Line m_cuttingEdge;
    kvo::Vec3 m_cuttingDirection;
};

using ShovelRef = kvo::ref_ptr<Shovel>;

} // namespace kvoTerrain
