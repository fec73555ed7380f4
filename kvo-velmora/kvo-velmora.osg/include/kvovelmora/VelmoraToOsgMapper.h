#pragma once

// The scene-graph visuals of an evaluated model, built after the engine mapper has made its
// engine objects. For every model rigid body it finds the engine body the engine mapper made and
// gives it one collision-less engine geometry per visual geometry the model declares (the shape
// from the shape cache, or made from the visual's class), each with its node under the root; it
// puts a renderer on every mapped terrain; and it draws axes at connectors annotated
// "kvo_debug_render_frame" and, with debug render frames on, marker spheres, axes at every mate's
// connectors and sectors of rotational ranges. Mesh paths that are not absolute (error 5) and
// mesh files that cannot be read (error 6) go to the error reporter; the rest is logged. For a
// viewer, it also draws the collision geometries of the bodies that show no visual of their own.

#include "kvovelmora/VelmoraToKvoMapper.h"

#include "kvo/AffineMatrix4x4.h"
#include "kvo/RigidBody.h"
#include "kvoCollide/Geometry.h"
#include "velmora/ErrorReporter.h"
#include "velmora/Object.h"
#include "velmora/Physics3D/Bodies/RigidBody.h"
#include "velmora/Physics3D/Charges/MateConnector.h"
#include "velmora/Physics3D/Interactions/Mate.h"
#include "velmora/Physics3D/Interactions/RotationalRange.h"
#include "velmora/Physics3D/System.h"
#include "velmora/Terrain/Terrain.h"
#include "velmora/Token.h"
#include "velmora/Visuals/Geometries/ConvexMesh.h"
#include "velmora/Visuals/Geometries/ExternalTriMeshGeometry.h"
#include "velmora/Visuals/Geometries/Geometry.h"

#include <osg/Group>
#include <osg/Node>
#include <osg/ref_ptr>

#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kvovelmora {

class VelmoraToOsgMapper {
public:
    using VisualGeometryPtr = std::shared_ptr<velmora::Visuals::Geometries::Geometry>;
    using RigidBodyPtr = std::shared_ptr<velmora::Physics3D::Bodies::RigidBody>;
    using SystemPtr = std::shared_ptr<velmora::Physics3D::System>;
    using MateConnectorPtr = std::shared_ptr<velmora::Physics3D::Charges::MateConnector>;

    // The root is not owned; every node the builder makes goes under it.
    VelmoraToOsgMapper(std::shared_ptr<VelmoraToKvoMapper> toKvoMapper, osg::Group* root,
                       std::shared_ptr<velmora::ErrorReporter> errorReporter,
                       bool debugRenderFrames);

    // Builds the visuals of a Physics3D system or a lone rigid body; any other scene gets none.
    // True when at least one engine geometry still waiting for its shape was made or one terrain
    // renderer was added; visuals of cached shapes alone leave it false. A body or connector
    // this builder has handled before is skipped.
    bool map(std::shared_ptr<velmora::Core::Object> scene);

    // Whether map draws collision geometries too: every body that shows no visual of the
    // model's (it declares none, or none got a shape) or one of whose visual meshes cannot be
    // read gets a node of each of its other geometries, those the engine mapper made of its
    // collision geometries. A visual mesh file that cannot be read is then one warning naming
    // the file instead of error 6. Off unless set.
    void setDrawCollisionGeometries(bool draw) { m_drawCollisionGeometries = draw; }
    // The nodes of the collision geometries drawn, in the order drawn.
    const std::vector<osg::ref_ptr<osg::Node>>& getCollisionGeometryNodes() const
    {
        return m_collisionGeometryNodes;
    }

private:
    // Where an error about a mesh is placed: the last target token of the assignment that
    // declared it (a member of its owner's model, by the last piece of its name) and the source
    // id of that model's document (else the owner model's full name). When no such assignment is
    // found, the mesh's own declaration token (line 0, column 0 without one) and the owner model's
    // full name.
    struct ErrorPosition {
        velmora::Token token;
        std::string sourceId;
    };
    static ErrorPosition meshErrorPosition(const velmora::Core::Object& mesh);

    bool mapSystem(const SystemPtr& system);
    bool mapBody(const RigidBodyPtr& body);
    bool mapTerrain(const std::shared_ptr<velmora::Terrain::Terrain>& terrain);
    // Names the geometry after the visual geometry, places it by its local transform and makes
    // it a drawing alone.
    static void configureGeometry(const velmora::Visuals::Geometries::Geometry& visual,
                                  kvoCollide::Geometry& geometry);
    // Whether a cached shape with render data, under one of the visual's "uuid" annotations, was
    // drawn for it on the body.
    bool mapCachedShape(const VisualGeometryPtr& visual, kvo::RigidBody& body);
    // Switches the geometry's collisions and its share of its body's mass off: it is drawn,
    // and takes no part in the simulation.
    static void makeDrawingOnly(kvoCollide::Geometry& geometry);
    // The marker of a body that got no new visual: a sensor sphere of radius 0.001.
    void addMarker(kvo::RigidBody& body);
    // Adds a geometry of the builder's own to the body.
    void addOwnGeometry(kvo::RigidBody& body, kvoCollide::Geometry& geometry);
    // The collision geometries of the bodies mapped since the last call that show no visual of
    // their own, or that have a visual mesh that could not be read.
    void drawCollisionGeometries();
    // Where a visual mesh of the geometry's body could not be read: error 6 at the mesh, or, when
    // collision geometries are drawn, one warning per file (VisualMeshFiles.h), with why when it
    // is known.
    void reportUnreadMesh(const velmora::Visuals::Geometries::ExternalTriMeshGeometry& mesh,
                          const kvoCollide::Geometry& geometry, const std::string& why = {});

    // The shapes of the pending geometries, by the visual's class.
    void mapShapes();
    static void mapConvexMesh(const velmora::Visuals::Geometries::ConvexMesh& mesh,
                              kvoCollide::Geometry& geometry);
    void
    mapExternalTriMeshGeometry(const velmora::Visuals::Geometries::ExternalTriMeshGeometry& mesh,
                               kvoCollide::Geometry& geometry);
    // The render material of each pending geometry whose visual has a texture at an absolute
    // path.
    void mapMaterials() const;

    void mapDebugRenderFrames(const SystemPtr& system);
    void createConnectorAxes(const MateConnectorPtr& connector);
    void createMateAxes(const velmora::Physics3D::Interactions::Mate& mate);
    void createRangeVisual(const velmora::Physics3D::Interactions::RotationalRange& range);
    // Sectors from the smaller to the larger bound, at most pi radians each and at most 64 of
    // them from the smaller bound on; nothing for a bound that is not finite.
    void addRangeSectors(kvo::RigidBody& body, const kvo::AffineMatrix4x4& frame, double a,
                         double b);
    // A thin helical fan about the frame's z axis from angle lo to hi; null for a span of no
    // angle, one whose fan would have more than 1,000 points, or a fan without volume.
    static kvoCollide::GeometryRef createSectorGeometry(double lo, double hi);
    void createFrameAxes(kvo::RigidBody& body, const kvo::Frame* frame);
    // The engine body of the object when it is a mapped model rigid body; null otherwise.
    kvo::RigidBodyRef engineBodyOf(const std::shared_ptr<velmora::Core::Object>& object) const;

    std::shared_ptr<VelmoraToKvoMapper> m_toKvoMapper;
    osg::Group* m_root;
    std::shared_ptr<velmora::ErrorReporter> m_errorReporter;
    bool m_debugRenderFrames;
    std::unordered_set<MateConnectorPtr> m_connectorsWithAxes;
    std::unordered_set<VisualGeometryPtr> m_handledGeometries;
    // The engine geometries made without a shape yet, in the order made.
    std::vector<std::pair<VisualGeometryPtr, kvoCollide::GeometryRef>> m_pendingGeometries;
    std::unordered_set<RigidBodyPtr> m_mappedBodies;

    bool m_drawCollisionGeometries = false;
    // Every engine geometry the builder added to a body.
    std::unordered_set<const kvoCollide::Geometry*> m_ownGeometries;
    // The engine bodies mapped whose collision geometries are not yet looked at, in the order
    // mapped.
    std::vector<kvo::RigidBodyRef> m_bodiesToShow;
    std::unordered_set<const kvo::RigidBody*> m_bodiesWithUnreadMeshes;
    std::unordered_set<std::string> m_unreadMeshFiles;
    std::vector<osg::ref_ptr<osg::Node>> m_collisionGeometryNodes;
};

} // namespace kvovelmora
