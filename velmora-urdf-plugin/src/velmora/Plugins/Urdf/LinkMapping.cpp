/*
 * Turns one URDF link into a model declaration. mapLink adds the declaration to the document and a
 * member typed by it to the robot, then writes the inertial, collision and visual sections into
 * the declaration. The position is set before each section, because tokens take the position set
 * last. Collision and visual shapes share geometryAssignments, which gets mesh names from
 * meshPath. addDummyInertia writes to the robot instead of the declaration.
 */
#include "UrdfPluginImpl.h"

#include "velmora/Constant.h"
#include "velmora/Document.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/NodeBuilders.h"
#include "velmora/VarAssignment.h"

#include <fmt/format.h>

#include <string_view>
#include <system_error>

namespace velmora::Plugins::Urdf {

namespace {

namespace fs = std::filesystem;

const std::string cmTransform = "kinematics.local_cm_transform";

// URDF cylinders lie along their z axis, the model's along y: a quarter turn about x carries
// one onto the other. The factor is written as it always has been, not as the square root of
// one half.
const urdf::Rotation quarterTurnAboutX(0.7071, 0, 0, 0.7071);

// A free function cannot know the current element, so callers pass the result through placed.
std::vector<Token> typeSegments(const char* bundle, const char* space, const std::string& kind)
{
    return {Token::identifier(bundle), Token::identifier(space), Token::identifier(kind)};
}

// The kind's model name, shared by the contact geometries and the visuals; empty for a kind
// without one.
std::string kindName(const urdf::Geometry& geometry)
{
    switch (geometry.type) {
    case urdf::Geometry::CYLINDER:
        return "Cylinder";
    case urdf::Geometry::BOX:
        return "Box";
    case urdf::Geometry::SPHERE:
        return "Sphere";
    case urdf::Geometry::MESH:
        return "ExternalTriMeshGeometry";
    }
    return {};
}

bool isAsciiLetter(char c)
{
    // Explicit ranges, since std::isalpha depends on the locale and is undefined for negative char
    // values.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isSchemeCharacter(char c)
{
    return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '.' || c == '-';
}

// A name with a scheme ("package://", "file://": a letter, then letters, digits, "+", "." or
// "-", then "://") is a reference, not a file name. One pass over the name, whatever its length.
bool hasScheme(std::string_view name)
{
    if (name.empty() || !isAsciiLetter(name.front())) {
        return false;
    }
    std::size_t end = 1;
    while (end < name.size() && isSchemeCharacter(name[end])) {
        ++end;
    }
    return name.substr(end).starts_with("://");
}

// The text of a file name enclosed in double quotes, or the name itself.
std::string unquoted(const std::string& name)
{
    // The size test keeps a lone quote, which is both front and back, from making size() - 2 wrap
    // around. The find rejects inner quotes: in "a"b" the next quote is at 2, not at 4, so the
    // name stays as it is.
    const bool enclosed = name.size() >= 2 && name.front() == '"' && name.back() == '"' &&
                          name.find('"', 1) == name.size() - 1;
    return enclosed ? name.substr(1, name.size() - 2) : name;
}

} // namespace

std::string UrdfPluginImpl::meshPath(const std::string& fileName) const
{
    const auto name = unquoted(fileName);
    if (!m_meshDirectory || name.empty() || hasScheme(name) || fs::path(name).is_absolute()) {
        return name;
    }
    std::error_code error;
    // weakly_canonical follows links and removes ".." but accepts a path whose tail does not
    // exist, so a missing mesh file is no error here.
    const auto directory = fs::weakly_canonical(*m_meshDirectory, error);
    // A failure on the directory skips the second call and so leaves error set for the single test
    // below.
    const auto resolved = error ? fs::path() : fs::weakly_canonical(directory / name, error);
    if (error) {
        throw rejection(fmt::format("the mesh {} cannot be resolved: {}", name, error.message()));
    }
    // With the directory /r/arm, "../hand/a.stl" resolves to /r/hand/a.stl, whose relative path
    // begins with the component "..". Comparing a whole component still admits a file named
    // "..a.stl". The empty test must come first, as begin() of an empty path cannot be
    // dereferenced.
    const auto inside = resolved.lexically_relative(directory);
    if (inside.empty() || inside == "." || *inside.begin() == "..") {
        throw rejection(
            fmt::format("the mesh {} lies outside the directory of the URDF file", name));
    }
    return resolved.string();
}

std::vector<VarAssignPtr> UrdfPluginImpl::geometryAssignments(const urdf::Pose& origin,
                                                              const urdf::Geometry& geometry) const
{
    std::vector<VarAssignPtr> nested;
    const auto placement = [&](const urdf::Rotation& rotation) {
        appendVec3(nested, origin.position, "local_transform.position");
        appendQuat(nested, rotation, "local_transform.rotation");
    };
    switch (geometry.type) {
    case urdf::Geometry::CYLINDER: {
        // The casts in this switch rely on geometry.type matching the concrete class.
        const auto& cylinder = static_cast<const urdf::Cylinder&>(geometry);
        // The quarter turn is the right factor, so it acts first, in the cylinder's own frame: it
        // carries the model's y axis onto z, and the URDF origin then turns the result.
        placement(origin.rotation * quarterTurnAboutX);
        nested.push_back(makeRealAssignment("radius", cylinder.radius));
        nested.push_back(makeRealAssignment("height", cylinder.length));
        break;
    }
    case urdf::Geometry::BOX:
        placement(origin.rotation);
        appendVec3(nested, static_cast<const urdf::Box&>(geometry).dim, "size");
        break;
    case urdf::Geometry::SPHERE:
        placement(origin.rotation);
        nested.push_back(
            makeRealAssignment("radius", static_cast<const urdf::Sphere&>(geometry).radius));
        break;
    case urdf::Geometry::MESH: {
        const auto& mesh = static_cast<const urdf::Mesh&>(geometry);
        nested.push_back(makeStringAssignment("path", meshPath(mesh.filename)));
        placement(origin.rotation);
        appendVec3(nested, mesh.scale, "scale");
        break;
    }
    }
    return nested;
}

void UrdfPluginImpl::mapLink(const urdf::LinkSharedPtr& link, const ModelDeclPtr& robot,
                             const DocPtr& document)
{
    const auto& name = link->name;
    const auto positions = linkPositions(name);
    setPosition(positions.link);
    const auto declaration =
        modelDeclaration(identifier(name), placed(typeSegments("Robotics", "Links", "RigidLink")));
    // placeByRoot looks the root up here once all links are mapped; an entry already present under
    // the name is kept.
    m_linkDeclarations.try_emplace(name, declaration);
    document->addMember(declaration);
    declaration->setOwningDocument(document);

    const auto member = typedMember(identifier(name), {identifier(name)});
    robot->addMember(member);
    member->setOwningModel(robot);

    if (const auto& inertial = link->inertial) {
        setPosition(positions.inertial);
        addVec3Assignments(inertial->origin.position, cmTransform + ".position", declaration);
        addQuatAssignments(inertial->origin.rotation, cmTransform + ".rotation", declaration);
        // The tensor is symmetric: URDF gives six values, and each off-diagonal one is written
        // twice, ixy to e01 and e10, to fill all nine entries.
        const std::pair<const char*, double> values[]{
            {"inertia.mass", inertial->mass},      {"inertia.tensor.e00", inertial->ixx},
            {"inertia.tensor.e11", inertial->iyy}, {"inertia.tensor.e22", inertial->izz},
            {"inertia.tensor.e01", inertial->ixy}, {"inertia.tensor.e10", inertial->ixy},
            {"inertia.tensor.e02", inertial->ixz}, {"inertia.tensor.e20", inertial->ixz},
            {"inertia.tensor.e12", inertial->iyz}, {"inertia.tensor.e21", inertial->iyz},
        };
        for (const auto& [path, value] : values) {
            declaration->addMember(makeRealAssignment(path, value));
        }
    }

    const auto addGeometry = [&](const char* target, TokenType keyword, const char* bundle,
                                 const char* space, const urdf::Pose& origin,
                                 const urdf::GeometrySharedPtr& geometry) {
        // Tested before anything is built, so an unknown kind adds no assignment at all rather
        // than one with an empty type.
        if (!geometry || kindName(*geometry).empty()) {
            return;
        }
        const auto assignment =
            VarAssignment::create({identifier(target)}, Token::keyword(keyword),
                                  placed(typeSegments(bundle, space, kindName(*geometry))), {},
                                  geometryAssignments(origin, *geometry), nullptr);
        declaration->addMember(assignment);
        assignment->setOwningModel(declaration);
    };
    if (const auto& collision = link->collision) {
        setPosition(positions.collision);
        addGeometry("contact_geometry", TokenType::Becomes, "Physics3D", "Charges",
                    collision->origin, collision->geometry);
    }
    if (const auto& visual = link->visual) {
        setPosition(positions.visual);
        addGeometry("visual", TokenType::Is, "Visuals", "Geometries", visual->origin,
                    visual->geometry);
    }
}

void UrdfPluginImpl::addDummyInertia(const std::string& linkName, const ModelDeclPtr& robot)
{
    // Kept as text because makeRealAssignment rounds to the set precision: at the default 10
    // digits these values would be written as zero.
    const std::pair<const char*, const char*> values[]{
        {"inertia.mass", "0.00000000000001"},
        {"inertia.tensor.e00", "0.000000000001"},
        {"inertia.tensor.e11", "0.000000000001"},
        {"inertia.tensor.e22", "0.000000000001"},
    };
    // The position stays at this link afterwards, so a caller making further tokens must set its
    // own again.
    setPosition(linkPositions(linkName).link);
    for (const auto& [path, text] : values) {
        // Only the path is split at dots; the link name goes in front as one token, so a name such
        // as "link_1.001" stays whole.
        auto target = pathTokens(path);
        target.insert(target.begin(), identifier(linkName));
        robot->addMember(
            valueAssignment(std::move(target), placed(Token{TokenType::Number, text})));
    }
}

} // namespace velmora::Plugins::Urdf
