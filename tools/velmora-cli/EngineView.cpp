/*
 * Lists a mapped assembly as indented text, writing each line straight to the stream. The listing
 * is one recursion: printAssembly writes an assembly's own line, then its contents one level
 * deeper, and calls itself for the sub-assemblies with that deeper level. The depth passed down is
 * the only state, and the engine objects are only read.
 */
#include "EngineView.h"

#include "kvo/JointKind.h"
#include "kvoPowerLine/PowerLine.h"
#include "velmora/EchoedText.h"

#include <fmt/format.h>

#include <cstdint>
#include <string>

namespace velmora::cli {

namespace {

// `depth` must not be negative, because the conversion to an unsigned size would make it huge.
// Depth 2 gives four blanks.
std::string indent(int depth)
{
    return std::string(static_cast<std::size_t>(depth) * 2, ' ');
}

// An object's kind followed by its name, whose control characters show escaped as in
// messages; an unnamed object shows its kind alone.
std::string named(std::string kind, const kvo::Name& name)
{
    if (!name.str().empty()) {
        kind += ' ';
        kind += escapedControls(name.str());
    }
    return kind;
}

// A body's mass, centre of mass (in the body frame) and the diagonal of its inertia tensor (in
// the axes of its centre-of-mass frame), each marked where the engine generated it.
std::string massProperties(const kvo::RigidBody& body)
{
    const kvo::MassProperties& properties = *body.getMassProperties();
    // The mask has one bit for each of the three quantities, so each gets its own mark: a body
    // given a mass but no inertia can show "(generated)" behind the inertia alone.
    const auto generated = [&properties](std::uint32_t bit) {
        return (properties.getGeneratedMask() & bit) != 0 ? " (generated)" : "";
    };
    const kvo::Vec3& centre = body.getCmFrame()->getLocalTranslate();
    const kvo::SPDMatrix3x3& tensor = properties.getInertiaTensor();
    // {:g} keeps six significant digits, so a mass of 1234567 prints as 1.23457e+06. Only the
    // diagonal of the tensor is shown; off-diagonal terms leave no trace in the line.
    return fmt::format("mass {:g}{}, centre of mass [{:g}, {:g}, {:g}]{}, inertia diagonal "
                       "[{:g}, {:g}, {:g}]{}",
                       properties.getMass(), generated(kvo::MassProperties::MASS), centre.x,
                       centre.y, centre.z, generated(kvo::MassProperties::CM_OFFSET), tensor(0, 0),
                       tensor(1, 1), tensor(2, 2), generated(kvo::MassProperties::INERTIA));
}

// Puts the type names of all shapes on the geometry's one line, separated by blanks. A geometry
// without shapes says so, so that the line does not end at the colon.
void printGeometry(const kvoCollide::Geometry& geometry, int depth, std::ostream& out)
{
    out << indent(depth) << named("geometry", geometry.getName()) << ':';
    const auto shapes = geometry.getShapes();
    if (shapes.empty()) {
        out << " no shape";
    }
    for (const auto& shape : shapes) {
        out << ' ' << shape->getTypeName();
    }
    out << '\n';
}

void printAssembly(const kvoSDK::Assembly& assembly, int depth, std::ostream& out)
{
    // A power line is an assembly too, so it has to be recognised before the general listing. It
    // gets one line with its counts, and the return leaves out its contents. As the test stands at
    // the top of the recursion, it covers a power line at the root as well as one nested in
    // another assembly.
    if (const auto* powerLine = dynamic_cast<const kvoPowerLine::PowerLine*>(&assembly)) {
        out << indent(depth) << named("power line", powerLine->getName()) << ": "
            << powerLine->getUnits().size() << " units, " << powerLine->getConnectors().size()
            << " connectors\n";
        return;
    }
    out << indent(depth) << named("assembly", assembly.getName()) << '\n';
    const int inner = depth + 1;
    for (const auto& body : assembly.getRigidBodies()) {
        out << indent(inner) << named("body", body->getName()) << ": " << massProperties(*body)
            << '\n';
        for (const auto& geometry : body->getGeometries()) {
            printGeometry(*geometry, inner + 1, out);
        }
    }
    // These geometries belong to the assembly and not to a body, so they stand at the level of the
    // bodies, one level above the bodies' own geometries.
    for (const auto& geometry : assembly.getGeometries()) {
        printGeometry(*geometry, inner, out);
    }
    for (const auto& constraint : assembly.getConstraints()) {
        out << indent(inner) << named(kvo::jointKindName(*constraint), constraint->getName())
            << '\n';
    }
    for (const auto& merged : assembly.getMergedBodies()) {
        out << indent(inner) << named("merged body", merged->getName()) << '\n';
    }
    for (const auto& terrain : assembly.getTerrains()) {
        out << indent(inner) << named("terrain", terrain->getName()) << '\n';
    }
    for (const auto& frame : assembly.getObserverFrames()) {
        out << indent(inner) << named("observer frame", frame->getName()) << '\n';
    }
    for (const auto& child : assembly.getAssemblies()) {
        printAssembly(*child, inner, out);
    }
}

} // namespace

void printEngineView(const kvoSDK::Assembly& assembly, std::ostream& out)
{
    printAssembly(assembly, 0, out);
}

} // namespace velmora::cli
