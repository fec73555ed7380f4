// Debugging visuals: axes at annotated connectors and at the connectors of every mate, and
// sectors that show the span of rotational ranges.

#include "kvovelmora/VelmoraToOsgMapper.h"

#include "kvoOSG/Visual.h"
#include "kvoUtil/ConvexReaderWriter.h"
#include "velmora/Log.h"
#include "velmora/Physics3D/Charges/RedirectedMateConnector.h"

#include <cmath>
#include <numbers>

namespace kvovelmora {

namespace {

constexpr const char* debugFrameAnnotation = "kvo_debug_render_frame";
// Axes one tenth of a metre long, three pixels wide.
constexpr double axesLength = 0.1;
constexpr float axesWidth = 3.0f;
// A sector is a fan of this radius whose height climbs this much per radian, so that the pieces
// of a range of more than one turn stand apart.
constexpr double sectorRadius = 0.05;
constexpr double sectorSlope = 0.05 / 30.0;
// Pieces of at most pi radians, at most this many of them, each of at most this many points.
constexpr double sectorSpan = std::numbers::pi;
constexpr int maxSectors = 64;
constexpr double maxSectorPoints = 1000.0;

// Only the presence of the annotation counts; its value is not read.
bool hasDebugFrameAnnotation(const velmora::Core::Object& object)
{
    return !object.findAnnotations(debugFrameAnnotation).empty();
}

} // namespace

// Covers the system's own connectors first, then those declared in its bodies, and last recurses
// into the subsystems, so nested models are covered too. A connector reached by more than one
// route gets its axes once, because createConnectorAxes remembers those it has handled.
void VelmoraToOsgMapper::mapDebugRenderFrames(const SystemPtr& system)
{
    for (const auto& connector :
         system->findObjectFieldsOfType<velmora::Physics3D::Charges::MateConnector>()) {
        if (hasDebugFrameAnnotation(*connector)) {
            createConnectorAxes(connector);
        }
    }
    for (const auto& body :
         system->findObjectFieldsOfType<velmora::Physics3D::Bodies::RigidBody>()) {
        for (const auto& connector :
             body->findObjectFieldsOfType<velmora::Physics3D::Charges::MateConnector>()) {
            if (hasDebugFrameAnnotation(*connector)) {
                createConnectorAxes(connector);
            }
        }
    }
    // The flag governs mates and ranges only: annotated connectors above get their axes even when
    // it is off.
    if (m_debugRenderFrames) {
        for (const auto& mate :
             system->findObjectFieldsOfType<velmora::Physics3D::Interactions::Mate>()) {
            createMateAxes(*mate);
        }
        for (const auto& [name, range] :
             system->findEntriesOfType<velmora::Physics3D::Interactions::RotationalRange>()) {
            createRangeVisual(*range);
        }
    }
    for (const auto& subSystem : system->findObjectFieldsOfType<velmora::Physics3D::System>()) {
        mapDebugRenderFrames(subSystem);
    }
}

// Looks at the first two charges at most and passes over null ones, so a mate with a single
// connector still gets one set of axes.
void VelmoraToOsgMapper::createMateAxes(const velmora::Physics3D::Interactions::Mate& mate)
{
    const auto charges = mate.charges();
    for (std::size_t i = 0; i < 2 && i < charges.size(); ++i) {
        if (charges[i]) {
            createConnectorAxes(charges[i]);
        }
    }
}

void VelmoraToOsgMapper::createConnectorAxes(const MateConnectorPtr& connector)
{
    if (m_connectorsWithAxes.contains(connector)) {
        return;
    }
    const kvo::FrameRef frame = m_toKvoMapper->mapMateConnectorToFrame(connector);
    kvo::RigidBodyRef body = engineBodyOf(connector->getOwner());
    // For a redirected connector the redirected parent replaces the owner outright, even when it
    // has no engine body, and then no axes are drawn.
    if (const auto* redirected =
            dynamic_cast<const velmora::Physics3D::Charges::RedirectedMateConnector*>(
                connector.get())) {
        body = engineBodyOf(redirected->redirected_parent());
    }
    if (body) {
        createFrameAxes(*body, frame.get());
    }
    // Recorded even when no body was found, so later calls do not try this connector again.
    m_connectorsWithAxes.insert(connector);
}

// A null frame gives the identity matrix, which puts the axes at the body's own origin.
void VelmoraToOsgMapper::createFrameAxes(kvo::RigidBody& body, const kvo::Frame* frame)
{
    kvoOSG::createAxes(&body, frame ? frame->getLocalMatrix() : kvo::AffineMatrix4x4(), m_root,
                       axesLength, axesWidth);
}

void VelmoraToOsgMapper::createRangeVisual(
    const velmora::Physics3D::Interactions::RotationalRange& range)
{
    const auto charges = range.charges();
    const auto connector =
        charges.empty() ? nullptr
                        : std::dynamic_pointer_cast<velmora::Physics3D::Charges::MateConnector>(
                              charges.front());
    if (!connector) {
        return;
    }
    kvo::RigidBodyRef body = engineBodyOf(connector->getOwner());
    const auto* redirected =
        dynamic_cast<const velmora::Physics3D::Charges::RedirectedMateConnector*>(connector.get());
    // Unlike in createConnectorAxes, the owner's body takes precedence here and the redirected
    // parent is only the fallback.
    if (!body && redirected) {
        body = engineBodyOf(redirected->redirected_parent());
    }
    const kvo::FrameRef frame = m_toKvoMapper->mapMateConnectorToFrame(connector);
    if (body) {
        addRangeSectors(*body, frame->getLocalMatrix(), range.start(), range.end());
    }
}

void VelmoraToOsgMapper::addRangeSectors(kvo::RigidBody& body, const kvo::AffineMatrix4x4& frame,
                                         double a, double b)
{
    // Must come before the splitting below, which needs a finite distance between the bounds to
    // reach the upper one.
    if (!std::isfinite(a) || !std::isfinite(b)) {
        VELMORA_LOG_DEBUG("No sectors for the range from {} to {}: a bound is not finite", a, b);
        return;
    }
    const auto addSector = [&](double lo, double hi) {
        const kvoCollide::GeometryRef sector = createSectorGeometry(lo, hi);
        if (sector) {
            body.add(sector.get(), frame, false);
            kvoOSG::createVisual(sector.get(), m_root, 1.0f, false, true);
        }
    };
    double lo = std::min(a, b);
    const double hi = std::max(a, b);
    int sectors = 0;
    // Cuts off half turns until the rest fits in one sector, since the convex hull of a wider fan
    // would also fill angles outside the range. From -4 to 4 this gives -4 to -0.858 and -0.858 to
    // 2.283, and the call after the loop adds 2.283 to 4.
    for (; hi - lo > sectorSpan && sectors < maxSectors; ++sectors) {
        addSector(lo, lo + sectorSpan);
        lo += sectorSpan;
    }
    // Below the limit there is room for the remaining piece; at the limit, lo is where the drawing
    // stopped.
    if (sectors < maxSectors) {
        addSector(lo, hi);
    } else {
        VELMORA_LOG_DEBUG("The range from {} to {} is drawn up to {} only", std::min(a, b), hi, lo);
    }
}

// Half a turn gives floor(9.55) + 1 = 10 steps, so 11 arc points and 13 in all. Narrower spans get
// more points: 0.03 would need 1,004 and is refused.
kvoCollide::GeometryRef VelmoraToOsgMapper::createSectorGeometry(double lo, double hi)
{
    const double span = hi - lo;
    // The arc points, the two points on the axis among them: n + 3 for n = floor(30 / span) + 1.
    const double n = std::floor(30.0 / span) + 1.0;
    // A zero span makes n infinite, so this test has to precede the conversion of n to int in the
    // loop.
    if (!(span > 0.0) || n + 3.0 > maxSectorPoints) {
        VELMORA_LOG_DEBUG("No sector from {} to {}: its span gives no fan of at most {} points", lo,
                          hi, maxSectorPoints);
        return nullptr;
    }
    const double step = span / n;
    std::vector<kvo::Vec3> points;
    points.emplace_back(0.0, 0.0, lo * sectorSlope);
    for (int i = 0; i <= static_cast<int>(n); ++i) {
        const double angle = lo + i * step;
        // Each arc point sits one step higher than its angle alone would give. The climb keeps the
        // points out of a common plane, without which the hull would have no volume.
        points.emplace_back(sectorRadius * std::cos(angle), sectorRadius * std::sin(angle),
                            (lo + (i + 1) * step) * sectorSlope);
    }
    points.emplace_back(0.0, 0.0, hi * sectorSlope);
    const kvoCollide::ConvexRef convex = kvoUtil::ConvexReaderWriter::createConvex(points);
    if (!convex || convex->getVolume() == 0.0) {
        return nullptr;
    }
    kvoCollide::GeometryRef sector = new kvoCollide::Geometry(convex.get());
    // A drawing aid: it takes no part in the simulation.
    makeDrawingOnly(*sector);
    return sector;
}

} // namespace kvovelmora
