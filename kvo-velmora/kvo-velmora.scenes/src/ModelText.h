#pragma once

// Writing a scene's model text: its materials and contact models, its floor and its bodies with
// their shapes, and the probes the checks read the bodies by.

#include "Draw.h"

#include "kvo/Defaults.h"
#include "kvo/Quat.h"
#include "kvovelmora/scenes/GeneratedScene.h"

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace kvovelmora::scenes {

inline constexpr double gravity = 9.80665;

std::string number(double value);
std::string vec(const kvo::Vec3& v);

// A solid of one shape: a box of the edges (a, b, c); a sphere of radius a; a cylinder or
// capsule of radius a and height b along its y axis; a hull: the hexagonal prism of corner
// radius a and height b along its z axis, centred on `centre` of its frame (its points written
// from another origin: a corner, its base, or a point outside it).
struct Solid {
    Shape shape = Shape::Box;
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    kvo::Vec3 centre;
};

// A solid of the shape (Mixed: one of the five drawn) of sizes between 0.03 and 1 m.
Solid drawSolid(Draw& draw, Shape shape);
double volume(const Solid& solid);
// How far the solid reaches below its origin lying as it is placed to rest: on a face (box,
// hull) or on its side (cylinder, capsule).
double halfHeight(const Solid& solid);
// The largest extent of the solid from its origin.
double reach(const Solid& solid);
Probe probeOf(const std::string& name, const Solid& solid);
// The lines of a shape member of the solid placed at `position` in its body, indented by eight
// spaces: a body's further shapes.
std::string shapeText(const std::string& name, const Solid& solid, const std::string& material,
                      const kvo::Vec3& position);

// A body of the scene as the model writes it.
struct BodyText {
    BodyText(std::string name_, const Solid& solid_, std::string material_)
        : name(std::move(name_))
        , solid(solid_)
        , material(std::move(material_))
    {}

    std::string name;
    Solid solid;
    std::string material;
    kvo::Vec3 position;
    kvo::Quat rotation;
    // In world terms.
    kvo::Vec3 velocity;
    kvo::Vec3 angularVelocity;
    bool collides = true;
    // False: the model leaves the body where Snap puts it (a body a joint places).
    bool placed = true;
    // Lines of its own (connectors), each indented by eight spaces.
    std::string extra;
};

class ModelText {
public:
    // A material of the density; its name.
    std::string material(const std::string& name, double density);
    // How the two materials meet: friction and restitution.
    void contact(const std::string& first, const std::string& second, double friction,
                 double restitution);
    // The floor, turned by `tilt` about the y axis, its surface through the origin, 20 m
    // across (floorHalf), of the material.
    void floor(Floor kind, const std::string& material, double tilt = 0.0);
    // A floor of the triangle mesh (counter-clockwise seen from above): bumps, a bowl.
    void meshFloor(const std::vector<kvo::Vec3>& vertices, const std::vector<int>& indices,
                   const std::string& material);
    void body(const BodyText& body);
    // A static body of no collisions at the place, holding the lines given (connectors).
    void support(const std::string& name, const kvo::Vec3& position, const std::string& lines);
    // Member lines of the system as they are, each indented by four spaces.
    void member(const std::string& lines);

    // Whether the model makes the floor before the other members (else after them).
    void floorFirst(bool first) { m_floorFirst = first; }
    // How far the flat floors reach from their middle each way (m): 10 unless set before them.
    void floorHalf(double half) { m_floorHalf = half; }
    // How far the floor made reaches from its middle along either side (m): infinite before one
    // is made.
    double floorReach() const { return m_floorReach; }
    // The largest restitution two of its materials meet with: the largest of its contacts', or
    // the default where that is larger, which every pair without a contact of its own meets by.
    double largestRestitution() const { return m_largestRestitution; }

    // The whole text: materials, then the system `Scene` with its members in the order given,
    // the floor first or last.
    std::string text() const;

private:
    std::string m_materials;
    std::string m_members;
    std::string m_floor;
    bool m_floorFirst = true;
    double m_floorHalf = 10.0;
    double m_floorReach = std::numeric_limits<double>::infinity();
    double m_largestRestitution = kvo::defaults::restitution;
    int m_contacts = 0;
};

// The floor of the kind, bumps drawn, its surface the plane z = 0 (bumps lie above it) or the
// bowl's (scene.floorCurvature).
void addFloor(Draw& draw, ModelText& model, Floor kind, const std::string& material,
              GeneratedScene& scene);

// Writes a body of the solid and probes it.
void addBody(ModelText& model, GeneratedScene& scene, const BodyText& body);

// The contact between the materials drawn: the defaults (restitution 0.5, friction 0.5) half of
// the time, else a friction of 0.2 to 1 and a restitution of 0 to 0.6.
void drawContact(Draw& draw, ModelText& model, const std::string& first, const std::string& second);

// The vector turned by the rotation.
kvo::Vec3 rotate(const kvo::Quat& q, const kvo::Vec3& v);
// How far the solid turned by the rotation reaches below its origin (negative where all of it
// lies above it).
double depthBelow(const Probe& probe, const kvo::Quat& rotation);

// A rotation drawn uniformly.
kvo::Quat drawRotation(Draw& draw);
// A direction drawn uniformly.
kvo::Vec3 drawDirection(Draw& draw);

// The mass of the solid at the density.
double massOf(const Solid& solid, double density);

} // namespace kvovelmora::scenes
