/*
 * Writes a scene's model as text and computes the geometry that starting positions and checks
 * need. ModelText gathers materials, members and the floor in separate strings, which text() joins
 * at the end. The same Solid gives both the written shape and the Probe, and addBody adds the two
 * together so that they describe the same body. addFloor must run before a body is placed by
 * scene.floorTop, which it may set. Random values come from the caller's Draw, so the order of the
 * calls decides what a seed gives.
 */
#include "ModelText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

namespace kvovelmora::scenes {

namespace {

// Of the box and hull slabs, which reach from here below up to z = 0.
constexpr double floorThickness = 0.2;
// The terrain's grid: 20 elements of 1 m each way.
constexpr int fieldElements = 20;

// atan2 needs only the ratio of s to w, so a small error in the quaternion's length does no harm:
// (0, 0, 0.7071, 0.7071) gives pi/2 about z. Without a turn s is 0 and the axis would be 0/0,
// hence the fixed z axis.
std::string quat(const kvo::Quat& q)
{
    const double s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    const double angle = 2.0 * std::atan2(s, q.w);
    const kvo::Vec3 axis = s > 0.0 ? kvo::Vec3(q.x / s, q.y / s, q.z / s) : kvo::Vec3(0, 0, 1);
    return "Math.Quat.angle_axis(" + number(angle) + ", " + vec(axis) + ")";
}

// The corners of the hexagonal prism of the corner radius and height about the centre.
std::vector<kvo::Vec3> prismCorners(double radius, double height, const kvo::Vec3& centre)
{
    std::vector<kvo::Vec3> corners;
    // The six lower corners come first, then the six upper ones, the first of each six on the +x
    // side.
    for (const double z : {-0.5 * height, 0.5 * height}) {
        for (int k = 0; k < 6; ++k) {
            const double angle = k * std::numbers::pi / 3.0;
            corners.push_back(centre +
                              kvo::Vec3(radius * std::cos(angle), radius * std::sin(angle), z));
        }
    }
    return corners;
}

std::string list(const std::vector<kvo::Vec3>& points)
{
    std::string out = "[";
    for (std::size_t k = 0; k < points.size(); ++k) {
        out += (k ? ", " : "") + vec(points[k]);
    }
    return out + "]";
}

// The lines of a shape member named `name` of the solid at the position, indented by `indent`.
std::string shapeLines(const std::string& name, const Solid& solid, const std::string& material,
                       bool collides, const std::string& indent, const kvo::Vec3& position)
{
    std::string out = indent + name + " is Physics3D.Charges.";
    const std::string inner = indent + "    ";
    switch (solid.shape) {
    case Shape::Box:
        out += "Box:\n" + inner + "size: " + vec({solid.a, solid.b, solid.c}) + "\n";
        break;
    case Shape::Sphere:
        out += "Sphere:\n" + inner + "radius: " + number(solid.a) + "\n";
        break;
    case Shape::Cylinder:
    case Shape::Capsule:
        out += std::string(solid.shape == Shape::Cylinder ? "Cylinder" : "Capsule") + ":\n" +
               inner + "radius: " + number(solid.a) + "\n" + inner + "height: " + number(solid.b) +
               "\n";
        break;
    case Shape::Hull:
    case Shape::Mixed:
        // The centre's offset goes into the vertices themselves; the other shapes do not use
        // solid.centre.
        out += "ConvexMesh:\n" + inner +
               "vertices: " + list(prismCorners(solid.a, solid.b, solid.centre)) + "\n";
        break;
    }
    if (!(position == kvo::Vec3())) {
        out += inner + "local_transform.position: " + vec(position) + "\n";
    }
    out += inner + "material: " + material + "\n";
    if (!collides) {
        out += inner + "enable_collisions: false\n";
    }
    return out;
}

} // namespace

std::string number(double value)
{
    // Ten significant digits fit easily, sign and exponent included. The test for zero also turns
    // -0.0 into 0, so that no "-0" is written.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", value == 0.0 ? 0.0 : value);
    // The model's numbers take no plus sign in their exponent: a density written 1.17e+10 did
    // not map, and the scene failed every check it makes.
    std::string text = buffer;
    // 12345678901 comes out of the format as 1.23456789e+10 and leaves here as 1.23456789e10.
    std::erase(text, '+');
    return text;
}

std::string vec(const kvo::Vec3& v)
{
    return "Math.Vec3.from_xyz(" + number(v.x) + ", " + number(v.y) + ", " + number(v.z) + ")";
}

// What a, b and c mean depends on the shape: a box's edges along x, y and z; a sphere's radius in
// a; the radius and the height of a cylinder, capsule or hull in a and b. Both b and c are drawn
// even where the shape ignores them, so a given shape takes the same number of draws as another.
Solid drawSolid(Draw& draw, Shape shape)
{
    if (shape == Shape::Mixed) {
        // Needs the values 0 to 4 to be the five concrete shapes. This costs one draw more than a
        // fixed shape does.
        shape = static_cast<Shape>(draw.count(0, 4));
    }
    // A size, and the others within a factor of two of it.
    const double size = draw.ratio(0.03, 1.0);
    // The clamp can narrow the factor of two: a size of 0.8 doubled gives 1.0 and not 1.6, and
    // 0.04 halved gives 0.03.
    const auto near = [&draw, size] { return std::clamp(size * draw.ratio(0.5, 2.0), 0.03, 1.0); };
    // A braced list is evaluated from left to right, so b takes the earlier draw and c the later
    // one.
    Solid solid{shape, size, near(), near(), {}};
    if (shape == Shape::Sphere || shape == Shape::Cylinder || shape == Shape::Capsule ||
        shape == Shape::Hull) {
        // A radius of half the size.
        solid.a = 0.5 * size;
    }
    return solid;
}

double volume(const Solid& s)
{
    const double pi = std::numbers::pi;
    switch (s.shape) {
    case Shape::Box:
        return s.a * s.b * s.c;
    case Shape::Sphere:
        return 4.0 / 3.0 * pi * s.a * s.a * s.a;
    case Shape::Cylinder:
        return pi * s.a * s.a * s.b;
    case Shape::Capsule:
        // The height is that of the straight part alone; the two caps add a whole sphere, and the
        // capsule is b + 2a long.
        return pi * s.a * s.a * s.b + 4.0 / 3.0 * pi * s.a * s.a * s.a;
    case Shape::Hull:
    case Shape::Mixed:
        // The hexagon's area is 1.5 * sqrt(3) * a²: a = 0.1 and b = 0.2 give about 0.0052 m³.
        return 1.5 * std::sqrt(3.0) * s.a * s.a * s.b;
    }
    return 0.0;
}

double massOf(const Solid& solid, double density)
{
    return volume(solid) * density;
}

// How high the centre lies above a floor that the body rests on, unturned or turned about the
// vertical. A box stands on its x-y face and a hull on its hexagon; round shapes give their
// radius, as cylinders and capsules lie with their axis along y.
double halfHeight(const Solid& s)
{
    switch (s.shape) {
    case Shape::Box:
        return 0.5 * s.c;
    case Shape::Hull:
    case Shape::Mixed:
        return 0.5 * s.b;
    default:
        return s.a;
    }
}

// The distance from the solid's centre to its farthest point, so a body fits in a ball of this
// radius however it is turned; makeImpact keeps its two bodies apart by it. A cylinder of radius
// 0.3 and height 0.8 reaches hypot(0.3, 0.4) = 0.5, a capsule of the same numbers 0.7.
double reach(const Solid& s)
{
    switch (s.shape) {
    case Shape::Box:
        return 0.5 * std::sqrt(s.a * s.a + s.b * s.b + s.c * s.c);
    case Shape::Sphere:
        return s.a;
    case Shape::Cylinder:
        return std::hypot(s.a, 0.5 * s.b);
    case Shape::Capsule:
        return s.a + 0.5 * s.b;
    default:
        return std::hypot(s.a, 0.5 * s.b);
    }
}

// Describes the solid by points in the body's axes and a rounding radius about them, so that its
// lowest point in any turn is the lowest of the points less the rounding. `inner` is the radius of
// a ball about the body's origin that fits inside the solid.
Probe probeOf(const std::string& name, const Solid& s)
{
    Probe probe{name, {}, 0.0, 0.0};
    switch (s.shape) {
    case Shape::Box:
        for (const double x : {-0.5, 0.5}) {
            for (const double y : {-0.5, 0.5}) {
                for (const double z : {-0.5, 0.5}) {
                    probe.points.emplace_back(x * s.a, y * s.b, z * s.c);
                }
            }
        }
        probe.inner = 0.5 * std::min({s.a, s.b, s.c});
        break;
    case Shape::Sphere:
        probe.points.emplace_back();
        probe.rounding = s.a;
        probe.inner = s.a;
        break;
    case Shape::Capsule:
        // The two ends of the axis; the rounding supplies the caps and the side.
        probe.points = {{0, -0.5 * s.b, 0}, {0, 0.5 * s.b, 0}};
        probe.rounding = s.a;
        probe.inner = s.a;
        break;
    case Shape::Cylinder:
        // Its rims, by 32 points each: the lowest point of a rim tilted any way lies within
        // 0.5 % of its radius above the lowest of them.
        for (const double y : {-0.5 * s.b, 0.5 * s.b}) {
            for (int k = 0; k < 32; ++k) {
                // Steps of 11.25° leave a rim's lowest point at most 5.625° from one of these, and
                // 1 - cos(5.625°) is about 0.0048.
                const double angle = k * std::numbers::pi / 16.0;
                probe.points.emplace_back(s.a * std::cos(angle), y, s.a * std::sin(angle));
            }
        }
        probe.inner = std::min(s.a, 0.5 * s.b);
        break;
    case Shape::Hull:
    case Shape::Mixed:
        probe.points = prismCorners(s.a, s.b, s.centre);
        // The nearest face of a centred prism is a side, at a * sqrt(3) / 2, or an end, at b / 2.
        // An offset centre can bring it closer by its whole length: a = 0.2, b = 0.4 and an offset
        // of 0.05 give 0.1732 - 0.05 = 0.1232. An offset beyond that gives 0.
        probe.inner =
            std::max(0.0, std::min(s.a * std::sqrt(3.0) / 2.0, 0.5 * s.b) - s.centre.length());
        break;
    }
    return probe;
}

// The indent is that of a body's own members, so the result can go into BodyText::extra or a
// support's lines. The shape collides.
std::string shapeText(const std::string& name, const Solid& solid, const std::string& material,
                      const kvo::Vec3& position)
{
    return shapeLines(name, solid, material, true, "        ", position);
}

// Returns the name so that a call can stand where a material's name is wanted. A second call with
// the same name writes a second definition.
std::string ModelText::material(const std::string& name, double density)
{
    m_materials += "const " + name +
                   " is Physics.Charges.LinearElasticMaterial:\n    density: " + number(density) +
                   "\n\n";
    return name;
}

void ModelText::contact(const std::string& first, const std::string& second, double friction,
                        double restitution)
{
    m_largestRestitution = std::max(m_largestRestitution, restitution);
    // The running number keeps the member names apart: contact0, contact1 and so on.
    m_members += "    contact" + std::to_string(m_contacts++) +
                 " is Physics.Interactions.SurfaceContact.Model:\n        material_1: " + first +
                 "\n        material_2: " + second +
                 "\n        normal_restitution: " + number(restitution) +
                 "\n        friction becomes Physics.Interactions.Dissipation.DryBoxFriction:\n"
                 "            coefficient: " +
                 number(friction) + "\n";
}

// The tilt is in radians about the y axis through the origin, which stays on the floor's top. For
// the kinds that return early the reach is left as it was.
void ModelText::floor(Floor kind, const std::string& material, double tilt)
{
    // Bumps and bowls are meshes that addFloor draws.
    if (kind == Floor::None || kind == Floor::Bumps || kind == Floor::Bowl) {
        return;
    }
    std::string out = kind == Floor::Field ? "    floor is Terrain.Terrain:\n"
                                           : "    floor is Physics3D.Bodies.RigidBody:\n"
                                             "        is_dynamic: false\n";
    if (tilt != 0.0) {
        out += "        kinematics.local_transform.rotation: Math.Quat.angle_axis(" + number(tilt) +
               ", Math.Vec3.Y_AXIS())\n";
    }
    const double h = m_floorHalf;
    switch (kind) {
    case Floor::Box:
        // The box is centred on its position, so half its thickness down (0.1 m) puts its top at z
        // = 0, level with the other floors.
        out += "        slab is Physics3D.Charges.Box:\n            size: " +
               vec({2 * h, 2 * h, floorThickness}) +
               "\n            local_transform.position: " + vec({0, 0, -0.5 * floorThickness}) +
               "\n            material: " + material + "\n";
        break;
    case Floor::Hull:
        out += "        slab is Physics3D.Charges.ConvexMesh:\n            vertices: " +
               list({{-h, -h, -floorThickness},
                     {h, -h, -floorThickness},
                     {h, h, -floorThickness},
                     {-h, h, -floorThickness},
                     {-h, -h, 0},
                     {h, -h, 0},
                     {h, h, 0},
                     {-h, h, 0}}) +
               "\n            material: " + material + "\n";
        break;
    case Floor::Mesh:
        // A square of two triangles, counter-clockwise seen from above.
        out += "        skin is Physics3D.Charges.TriMesh:\n            vertices: " +
               list({{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}}) +
               "\n            indices: [0, 1, 2, 0, 2, 3]\n            material: " + material +
               "\n";
        break;
    case Floor::Field:
        // The terrain spans the same 2h as the other floors: with h = 10 an element is 20 / 20 = 1
        // m. It is written without the material.
        out += "        num_elements_x: " + std::to_string(fieldElements) +
               "\n        num_elements_y: " + std::to_string(fieldElements) +
               "\n        element_size: " + number(2 * h / fieldElements) + "\n";
        break;
    case Floor::None:
    case Floor::Bumps:
    case Floor::Bowl:
        break;
    }
    m_floor += out;
    m_floorReach = h;
}

// The indices count from 0, three to a triangle. The reach is measured from the vertices as the
// largest |x| or |y|, since a mesh need not span m_floorHalf. The member is named floor, as in
// floor(), so a model takes one call of either.
void ModelText::meshFloor(const std::vector<kvo::Vec3>& vertices, const std::vector<int>& indices,
                          const std::string& material)
{
    std::string numbers;
    for (std::size_t k = 0; k < indices.size(); ++k) {
        numbers += (k ? ", " : "") + std::to_string(indices[k]);
    }
    m_floorReach = 0.0;
    for (const kvo::Vec3& vertex : vertices) {
        m_floorReach = std::max({m_floorReach, std::abs(vertex.x), std::abs(vertex.y)});
    }
    m_floor += "    floor is Physics3D.Bodies.RigidBody:\n        is_dynamic: false\n"
               "        skin is Physics3D.Charges.TriMesh:\n            vertices: " +
               list(vertices) + "\n            indices: [" + numbers +
               "]\n            material: " + material + "\n";
}

void ModelText::body(const BodyText& body)
{
    std::string out = "    " + body.name + " is Physics3D.Bodies.RigidBody:\n";
    const std::string at = "        kinematics.";
    // An unplaced body, such as a chain's link, gets its position from its joints; the caller's
    // position still serves the scene's own figures.
    if (body.placed) {
        out += at + "local_transform.position: " + vec(body.position) + "\n";
    }
    if (!(body.rotation == kvo::Quat())) {
        out += at + "local_transform.rotation: " + quat(body.rotation) + "\n";
    }
    // The model gives a body's starting velocities in the body's own axes.
    const kvo::Quat back(-body.rotation.x, -body.rotation.y, -body.rotation.z, body.rotation.w);
    // The conjugate undoes the turn only for a unit quaternion. A body turned by 90° about z and
    // moving along the world's +x at 1 m/s is written with (0, -1, 0).
    if (!(body.velocity == kvo::Vec3())) {
        out += at + "initial_local_linear_velocity: " + vec(rotate(back, body.velocity)) + "\n";
    }
    if (!(body.angularVelocity == kvo::Vec3())) {
        out += at + "initial_local_angular_velocity: " + vec(rotate(back, body.angularVelocity)) +
               "\n";
    }
    out += shapeLines("shape", body.solid, body.material, body.collides, "        ", {});
    // The extra lines continue the body's block, so they need its indent of eight spaces and a
    // newline at their end.
    m_members += out + body.extra;
}

// A fixed body without a shape of its own: `lines` supply its shapes and connectors, indented by
// eight spaces. It does not enter scene.bodies, whose indices therefore count only what addBody
// adds.
void ModelText::support(const std::string& name, const kvo::Vec3& position,
                        const std::string& lines)
{
    m_members += "    " + name +
                 " is Physics3D.Bodies.RigidBody:\n        is_dynamic: false\n"
                 "        kinematics.local_transform.position: " +
                 vec(position) + "\n" + lines;
}

// The lines go in unchanged, so the caller brings the indent of four spaces and the last newline.
void ModelText::member(const std::string& lines)
{
    m_members += lines;
}

std::string ModelText::text() const
{
    // The materials stand outside the scene's block and come before it. Nothing is used up, so the
    // text can be asked for again.
    return m_materials + "Scene is Physics3D.System:\n" +
           (m_floorFirst ? m_floor + m_members : m_members + m_floor);
}

void addFloor(Draw& draw, ModelText& model, Floor kind, const std::string& material,
              GeneratedScene& scene)
{
    std::vector<kvo::Vec3> vertices;
    std::vector<int> indices;
    // Quads of the grid of vertices `across` wide, each as two triangles.
    const auto quads = [&indices](int across, int rows, int columns) {
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < columns; ++j) {
                // The corners a and b are neighbours in a row, with a + across and b + across in
                // the next row. The modulo closes a ring, joining point 63 of 64 to point 0; on
                // the bumps' grid j stays below across - 1 and it has no effect.
                const int a = i * across + j;
                const int b = i * across + (j + 1) % across;
                indices.insert(indices.end(), {a, b, b + across, a, b + across, a + across});
            }
        }
    };
    if (kind == Floor::Bumps) {
        // A grid of 0.25 to 1 m over 8 m each way, its points 0 to 0.02 to 0.3 m above the
        // plane: the plane below it is what the floor check measures against.
        const double cell = draw.ratio(0.25, 1.0);
        const double amplitude = draw.ratio(0.02, 0.3);
        // Rounded up, so that the grid covers at least 8 m: a cell of 0.3 m gives 27 cells and 8.1
        // m.
        const int n = static_cast<int>(std::ceil(8.0 / cell));
        for (int i = 0; i <= n; ++i) {
            for (int j = 0; j <= n; ++j) {
                // Row by row with x running fastest, the order that quads(n + 1, ...) counts in;
                // subtracting half of n centres the grid on the origin.
                vertices.emplace_back((j - 0.5 * n) * cell, (i - 0.5 * n) * cell,
                                      draw.uniform(0.0, amplitude));
            }
        }
        quads(n + 1, n, n);
        model.meshFloor(vertices, indices, material);
        // The bound of the heights and not the highest point drawn, so a body placed above it
        // clears the bumps wherever it is.
        scene.floorTop = amplitude;
    } else if (kind == Floor::Bowl) {
        // Rings of 64 points every 1/32 of 1.5 m about the point at its bottom, each clockwise
        // seen from above so that the grid's triangles are not: the mesh lies above the
        // surface between its points.
        constexpr int rings = 32;
        constexpr int around = 64;
        // Starts at 1 because the ring of radius 0 is a single point, added after the others.
        for (int i = 1; i <= rings; ++i) {
            const double r = 1.5 * i / rings;
            for (int j = 0; j < around; ++j) {
                const double angle = -2.0 * std::numbers::pi * j / around;
                // A paraboloid z = r²/2, whose curvature at the bottom is the 1.0 given to the
                // scene below; its rim at r = 1.5 is 1.125 m high.
                vertices.emplace_back(r * std::cos(angle), r * std::sin(angle), 0.5 * r * r);
            }
        }
        vertices.emplace_back();
        const int bottom = rings * around;
        for (int j = 0; j < around; ++j) {
            // A fan from the bottom point, number 32 * 64 = 2048, to the innermost ring. The next
            // point comes before j because the rings run clockwise, which makes the triangle
            // counter-clockwise from above.
            indices.insert(indices.end(), {bottom, (j + 1) % around, j});
        }
        // 32 rings have 31 bands between them.
        quads(around, rings - 1, around);
        model.meshFloor(vertices, indices, material);
        scene.floorCurvature = 1.0;
    } else {
        model.floor(kind, material);
    }
}

// The probe goes to the end of the list, so makers can complete it through scene.bodies.back(),
// and indices such as those in scene.held follow the order of these calls.
void addBody(ModelText& model, GeneratedScene& scene, const BodyText& body)
{
    model.body(body);
    scene.bodies.push_back(probeOf(body.name, body.solid));
}

// Half of the time the pair gets no contact of its own and is left to the model's defaults. That
// path takes one draw and the other three, which shifts the draws that follow.
void drawContact(Draw& draw, ModelText& model, const std::string& first, const std::string& second)
{
    if (draw.chance(0.5)) {
        // Drawn in a statement of its own, because C++ leaves the order in which a call's
        // arguments are evaluated open.
        const double friction = draw.uniform(0.2, 1.0);
        model.contact(first, second, friction, draw.uniform(0.0, 0.6));
    }
}

// Computes v + 2w(u × v) + 2u × (u × v) for a unit quaternion, with t holding 2(u × v). For 90°
// about z and v = (1, 0, 0), t is (0, 1.414, 0), w·t is (0, 1, 0) and u × t is (-1, 0, 0), which
// sum to (0, 1, 0).
kvo::Vec3 rotate(const kvo::Quat& q, const kvo::Vec3& v)
{
    const kvo::Vec3 u(q.x, q.y, q.z);
    const auto cross = [](const kvo::Vec3& a, const kvo::Vec3& b) {
        return kvo::Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    };
    const kvo::Vec3 t = cross(u, v) * 2.0;
    return v + t * q.w + cross(u, t);
}

// How far the turned body reaches below its origin; added to a height, it puts the lowest point
// there. An unturned box 0.4 m high gives 0.2, a sphere its radius. The probe needs at least one
// point, or the result is minus infinity.
double depthBelow(const Probe& probe, const kvo::Quat& rotation)
{
    double lowest = std::numeric_limits<double>::infinity();
    for (const kvo::Vec3& point : probe.points) {
        lowest = std::min(lowest, rotate(rotation, point).z);
    }
    return probe.rounding - lowest;
}

kvo::Quat drawRotation(Draw& draw)
{
    // Half a turn is enough, as the axis may point either way: 270° about z is 90° about -z.
    return kvo::Quat::fromAxisAngle(drawDirection(draw), draw.uniform(0.0, std::numbers::pi));
}

// Slices of a sphere of equal height have equal area, so a uniform z and a uniform angle spread
// the directions evenly. The result has unit length: z = 0.6 leaves s = 0.8 for x and y.
kvo::Vec3 drawDirection(Draw& draw)
{
    const double z = draw.uniform(-1.0, 1.0);
    const double angle = draw.uniform(0.0, 2.0 * std::numbers::pi);
    const double s = std::sqrt(1.0 - z * z);
    return {s * std::cos(angle), s * std::sin(angle), z};
}

} // namespace kvovelmora::scenes
