/*
 * Builds scene graph visuals for a model that the engine mapper has already turned into bodies and
 * terrains. map walks the systems down to their bodies and gives each visual an engine geometry:
 * one with a usable cached shape is drawn at once, while the others wait in m_pendingGeometries
 * until their shapes and materials are set. The added geometries neither collide nor add mass, and
 * m_ownGeometries tells them apart from the engine's own. If asked to, the builder then draws
 * collision geometries for bodies that show no visual.
 */
#include "kvovelmora/VelmoraToOsgMapper.h"

#include "kvovelmora/EngineName.h"

#include "kvoCollide/Sphere.h"
#include "kvoOSG/TerrainVoxelRenderer.h"
#include "kvoOSG/Visual.h"
#include "velmora/Annotation.h"
#include "velmora/Log.h"

#include <algorithm>
#include <stdexcept>

namespace kvovelmora {

namespace {

// Markers of bodies that got no new visual.
constexpr double markerRadius = 0.001;
// Visuals are drawn at the scene graph's default fineness, without axes, sensors too.
constexpr float visualDetail = 1.0f;
// The heights a terrain's colours run over, and the priority of its renderer.
constexpr double terrainLowest = -1.25;
constexpr double terrainHighest = 1.25;
constexpr int terrainRendererPriority = 50;

} // namespace

VelmoraToOsgMapper::VelmoraToOsgMapper(std::shared_ptr<VelmoraToKvoMapper> toKvoMapper,
                                       osg::Group* root,
                                       std::shared_ptr<velmora::ErrorReporter> errorReporter,
                                       bool debugRenderFrames)
    : m_toKvoMapper(std::move(toKvoMapper))
    , m_root(root)
    , m_errorReporter(std::move(errorReporter))
    , m_debugRenderFrames(debugRenderFrames)
{
    // Checked once here because the other methods use all three without testing them again.
    if (!m_toKvoMapper || !m_root || !m_errorReporter) {
        throw std::invalid_argument(
            "The visual builder needs an engine mapper, a scene root and an error reporter");
    }
}

// Accepts a rigid body or a system; any other object, null included, gives false. The result tells
// whether something new was mapped, not whether the scene is free of errors.
bool VelmoraToOsgMapper::map(std::shared_ptr<velmora::Core::Object> scene)
{
    const auto system = std::dynamic_pointer_cast<velmora::Physics3D::System>(scene);
    bool result = false;
    if (const auto body = std::dynamic_pointer_cast<velmora::Physics3D::Bodies::RigidBody>(scene)) {
        result = mapBody(body);
    } else if (system) {
        result = mapSystem(system);
    } else {
        return false;
    }
    // The order matters: mapMaterials needs the shapes and render data that mapShapes attaches,
    // and createVisual comes last so that the node is made from the finished geometry.
    if (result) {
        mapShapes();
        mapMaterials();
        for (const auto& [visual, geometry] : m_pendingGeometries) {
            kvoOSG::createVisual(geometry.get(), m_root, visualDetail, false, true);
        }
    }
    // Must follow mapShapes, which settles which geometries have a shape and which bodies have an
    // unread mesh.
    if (m_drawCollisionGeometries) {
        drawCollisionGeometries();
    }
    if (system) {
        mapDebugRenderFrames(system);
    }
    return result;
}

bool VelmoraToOsgMapper::mapSystem(const SystemPtr& system)
{
    bool result = false;
    for (const auto& subSystem : system->findObjectFieldsOfType<velmora::Physics3D::System>()) {
        // The call stands left of the || so that it runs even when result is already true; the
        // other way round, everything after the first success would be skipped.
        result = mapSystem(subSystem) || result;
    }
    for (const auto& body :
         system->findObjectFieldsOfType<velmora::Physics3D::Bodies::RigidBody>()) {
        result = mapBody(body) || result;
    }
    for (const auto& terrain : system->findObjectFieldsOfType<velmora::Terrain::Terrain>()) {
        result = mapTerrain(terrain) || result;
    }
    return result;
}

bool VelmoraToOsgMapper::mapTerrain(const std::shared_ptr<velmora::Terrain::Terrain>& terrain)
{
    const kvoTerrain::TerrainRef engineTerrain = m_toKvoMapper->getKvoTerrainFor(terrain);
    if (!engineTerrain) {
        VELMORA_LOG_ERROR("kvoTerrain not found for Velmora terrain named {}", terrain->getName());
        return false;
    }
    kvo::ref_ptr<kvoOSG::TerrainVoxelRenderer> renderer =
        new kvoOSG::TerrainVoxelRenderer(engineTerrain.get(), m_root);
    renderer->setRenderHeights(false, terrainLowest, terrainHighest);
    renderer->setRenderSoilParticlesMesh(true);
    // Needs a live simulation, which the visual entry points check before they create a builder.
    m_toKvoMapper->getSimulation()->add(renderer.get(), terrainRendererPriority);
    return true;
}

bool VelmoraToOsgMapper::mapBody(const RigidBodyPtr& body)
{
    // A body can be reached through more than one field; only the first visit maps it.
    if (m_mappedBodies.contains(body)) {
        return false;
    }
    const kvo::RigidBodyRef engineBody = m_toKvoMapper->lookupKvoRigidBody(body);
    if (!engineBody) {
        VELMORA_LOG_ERROR("Missing KVO rigid body for {}", body->getName());
        return false;
    }
    bool result = false;
    for (const auto& visual :
         body->findObjectFieldsOfType<velmora::Visuals::Geometries::Geometry>()) {
        // Visuals drawn from the cache do not set result. A body whose visuals all come from the
        // cache therefore returns false and still gets a marker when debug frames are on.
        if (mapCachedShape(visual, *engineBody) || m_handledGeometries.contains(visual)) {
            continue;
        }
        kvoCollide::GeometryRef geometry = new kvoCollide::Geometry();
        configureGeometry(*visual, *geometry);
        addOwnGeometry(*engineBody, *geometry);
        m_handledGeometries.insert(visual);
        m_pendingGeometries.emplace_back(visual, geometry);
        result = true;
    }
    if (!result && m_debugRenderFrames) {
        addMarker(*engineBody);
    }
    m_mappedBodies.insert(body);
    // Kept for drawCollisionGeometries, also for bodies without any visual, as those are the ones
    // that need their collision geometries drawn.
    m_bodiesToShow.push_back(engineBody);
    return result;
}

bool VelmoraToOsgMapper::mapCachedShape(const VisualGeometryPtr& visual, kvo::RigidBody& body)
{
    const std::shared_ptr<KvoCache>& cache = m_toKvoMapper->getKvoCache();
    if (!cache) {
        return false;
    }
    // The first string annotation whose uuid leads to a cached shape with render data wins; other
    // annotations are passed over.
    for (const auto& annotation : visual->findAnnotations("uuid")) {
        if (!annotation->isString()) {
            continue;
        }
        const std::string uuid = annotation->asString();
        const auto cached = cache->readCollisionShapeAndTransform(uuid);
        if (!cached || !cached->first->getRenderData()) {
            continue;
        }
        // The geometry gets a clone, so the cached shape itself is not attached to a body; the
        // render data is set on the clone explicitly.
        const kvoCollide::ShapeRef clone = cached->first->clone();
        clone->setRenderData(cached->first->getRenderData());
        kvoCollide::GeometryRef geometry = new kvoCollide::Geometry(clone.get(), cached->second);
        configureGeometry(*visual, *geometry);
        addOwnGeometry(body, *geometry);
        cache->flagAsConsumed(uuid);
        // Drawn here because this geometry never enters m_pendingGeometries, the list that map
        // draws from.
        kvoOSG::createVisual(geometry.get(), m_root, visualDetail, false, true);
        m_handledGeometries.insert(visual);
        return true;
    }
    return false;
}

void VelmoraToOsgMapper::configureGeometry(const velmora::Visuals::Geometries::Geometry& visual,
                                           kvoCollide::Geometry& geometry)
{
    geometry.setName(VelmoraToKvoMapper::mapName(engineName(visual)));
    if (const auto* transform = visual.local_transform_ref()) {
        VelmoraToKvoMapper::mapLocalTransform(*geometry.getFrame(), *transform);
    }
    makeDrawingOnly(geometry);
}

void VelmoraToOsgMapper::makeDrawingOnly(kvoCollide::Geometry& geometry)
{
    // A visual must not change the physics: it takes no part in contacts and leaves the body's
    // mass properties alone.
    geometry.setEnableCollisions(false);
    geometry.setEnableMassProperties(false);
}

void VelmoraToOsgMapper::addMarker(kvo::RigidBody& body)
{
    kvoCollide::GeometryRef marker =
        new kvoCollide::Geometry(kvoCollide::ShapeRef(new kvoCollide::Sphere(markerRadius)).get());
    addOwnGeometry(body, *marker);
    makeDrawingOnly(*marker);
    // Being a sensor also keeps the marker from counting as a visual in drawCollisionGeometries.
    marker->setSensor(true, false);
    kvoOSG::createVisual(marker.get(), m_root, visualDetail, false, true);
}

void VelmoraToOsgMapper::addOwnGeometry(kvo::RigidBody& body, kvoCollide::Geometry& geometry)
{
    body.add(&geometry, false);
    // Without this entry, drawCollisionGeometries would take the geometry for one of the engine's
    // and draw it a second time.
    m_ownGeometries.insert(&geometry);
}

void VelmoraToOsgMapper::drawCollisionGeometries()
{
    for (const auto& body : m_bodiesToShow) {
        const auto& geometries = body->getGeometries();
        // An own geometry counts only if it has a shape and is no sensor. A body with just a
        // marker, or with a visual left without a shape, thus gets its collision geometries drawn.
        const bool showsVisual =
            std::any_of(geometries.begin(), geometries.end(), [this](const auto& geometry) {
                return m_ownGeometries.contains(geometry.get()) && geometry->getShape() &&
                       !geometry->isSensor();
            });
        // One unread mesh is enough to draw the collision geometries, even if the body's other
        // visuals are shown.
        if (showsVisual && !m_bodiesWithUnreadMeshes.contains(body.get())) {
            continue;
        }
        for (const auto& geometry : geometries) {
            if (!m_ownGeometries.contains(geometry.get())) {
                m_collisionGeometryNodes.emplace_back(
                    kvoOSG::createVisual(geometry.get(), m_root, visualDetail, false, true));
            }
        }
    }
    // Emptied so that a later call does not draw the same bodies again.
    m_bodiesToShow.clear();
}

kvo::RigidBodyRef
VelmoraToOsgMapper::engineBodyOf(const std::shared_ptr<velmora::Core::Object>& object) const
{
    const auto body = std::dynamic_pointer_cast<velmora::Physics3D::Bodies::RigidBody>(object);
    return body ? m_toKvoMapper->lookupKvoRigidBody(body) : nullptr;
}

} // namespace kvovelmora
