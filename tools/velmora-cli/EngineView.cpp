#include "EngineView.h"

#include "kvo/JointKind.h"
#include "kvoPowerLine/PowerLine.h"

#include <string>

namespace velmora::cli {

namespace {

std::string indent(int depth)
{
    return std::string(static_cast<std::size_t>(depth) * 2, ' ');
}

void printGeometry(const kvoCollide::Geometry& geometry, int depth, std::ostream& out)
{
    out << indent(depth) << "geometry " << geometry.getName().str() << ':';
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
    if (const auto* powerLine = dynamic_cast<const kvoPowerLine::PowerLine*>(&assembly)) {
        out << indent(depth) << "power line " << powerLine->getName().str() << ": "
            << powerLine->getUnits().size() << " units, " << powerLine->getConnectors().size()
            << " connectors\n";
        return;
    }
    out << indent(depth) << "assembly " << assembly.getName().str() << '\n';
    const int inner = depth + 1;
    for (const auto& body : assembly.getRigidBodies()) {
        out << indent(inner) << "body " << body->getName().str() << '\n';
        for (const auto& geometry : body->getGeometries()) {
            printGeometry(*geometry, inner + 1, out);
        }
    }
    for (const auto& geometry : assembly.getGeometries()) {
        printGeometry(*geometry, inner, out);
    }
    for (const auto& constraint : assembly.getConstraints()) {
        out << indent(inner) << kvo::jointKindName(*constraint) << ' '
            << constraint->getName().str() << '\n';
    }
    for (const auto& merged : assembly.getMergedBodies()) {
        out << indent(inner) << "merged body " << merged->getName().str() << '\n';
    }
    for (const auto& terrain : assembly.getTerrains()) {
        out << indent(inner) << "terrain " << terrain->getName().str() << '\n';
    }
    for (const auto& frame : assembly.getObserverFrames()) {
        out << indent(inner) << "observer frame " << frame->getName().str() << '\n';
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
