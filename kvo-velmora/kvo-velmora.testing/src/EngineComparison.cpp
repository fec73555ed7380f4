/*
 * Walks two engine scenes side by side and stops at the first value that disagrees, which it
 * returns as text. Bodies, joints and observer frames are looked up by name, geometries by their
 * position in the list, and materials by the pairing that the geometries set up. The order of the
 * steps matters: the geometry steps fill the material map that the contact material step reads,
 * and their count checks come before the collision step indexes both scenes with the same numbers.
 * Checks of counts and kinds likewise come before the indexing and casts that depend on them.
 * Checks answer true for agreement; a false one has already recorded its message, so callers just
 * pass it up.
 */
#include "kvovelmora/testing/EngineComparison.h"

#include "kvo/BoxFrictionModel.h"
#include "kvo/ConstantNormalForceOrientedBoxFrictionModel.h"
#include "kvo/CylindricalJoint.h"
#include "kvo/Hinge.h"
#include "kvo/IterativeProjectedConeFriction.h"
#include "kvo/JointKind.h"
#include "kvo/OrientedBoxFrictionModel.h"
#include "kvo/OrientedIterativeProjectedConeFrictionModel.h"
#include "kvo/OrientedScaleBoxFrictionModel.h"
#include "kvo/Prismatic.h"
#include "kvo/ScaleBoxFrictionModel.h"
#include "kvoCollide/Box.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/Sphere.h"
#include "kvoCollide/Trimesh.h"
#include "kvoSDK/MaterialManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace kvovelmora::testing {

namespace {

// The joint kind as a model names it; a slack joint counts as its base kind.
std::string jointKind(const kvo::Constraint& constraint)
{
    // The prefix with its blank is 6 characters long, so "slack hinge" becomes "hinge" and agrees
    // with a plain hinge, while a name without the prefix passes unchanged.
    const std::string kind = kvo::jointKindName(constraint);
    return kind.starts_with("slack ") ? kind.substr(6) : kind;
}

// Names the class of a friction model so that two models can be compared as strings. A
// dynamic_cast also succeeds on any class derived from the one it names, so the specific kinds are
// tried before the plain ones; moving "box" to the top could make a derived model report itself as
// "box". Two models that match none of the tests both give "other" and count as the same kind.
const char* frictionKind(const kvo::FrictionModel* model)
{
    if (model == nullptr) {
        return "none";
    }
    if (dynamic_cast<const kvo::ConstantNormalForceOrientedBoxFrictionModel*>(model)) {
        return "constant normal force oriented box";
    }
    if (dynamic_cast<const kvo::OrientedBoxFrictionModel*>(model)) {
        return "oriented box";
    }
    if (dynamic_cast<const kvo::OrientedScaleBoxFrictionModel*>(model)) {
        return "oriented scale box";
    }
    if (dynamic_cast<const kvo::OrientedIterativeProjectedConeFrictionModel*>(model)) {
        return "oriented iterative projected cone";
    }
    if (dynamic_cast<const kvo::ScaleBoxFrictionModel*>(model)) {
        return "scale box";
    }
    if (dynamic_cast<const kvo::BoxFrictionModel*>(model)) {
        return "box";
    }
    if (dynamic_cast<const kvo::IterativeProjectedConeFriction*>(model)) {
        return "iterative projected cone";
    }
    return "other";
}

// The orientation is a separate interface of the model, so this cast answers null both for a null
// model and for one that has no orientation.
const kvo::FrictionOrientation* orientationOf(const kvo::FrictionModel* model)
{
    return dynamic_cast<const kvo::FrictionOrientation*>(model);
}

// The geometries of an assembly's own content that carry a shape: each body's in order, then
// the free ones.
std::vector<const kvoCollide::Geometry*> shapedGeometries(const kvoSDK::Assembly& assembly)
{
    // The pointers are borrowed from the assembly, which must outlive the list. A geometry's place
    // in this list is the number that a collision difference reports.
    std::vector<const kvoCollide::Geometry*> geometries;
    const auto collect = [&](const kvoCollide::GeometryRefVector& list) {
        for (const auto& geometry : list) {
            if (geometry->getShape() != nullptr) {
                geometries.push_back(geometry.get());
            }
        }
    };
    for (const auto& body : assembly.getRigidBodies()) {
        collect(body->getGeometries());
    }
    collect(assembly.getGeometries());
    return geometries;
}

// One disabled pair of groups is enough to keep the geometries apart. Numbered groups are tried
// against numbered ones and named against named ones: with ids {1, 2} on one geometry and {3} on
// the other, the pairs (1, 3) and (2, 3) are asked. Geometries without groups may collide. The
// geometries' own collision switches are not looked at here; compareGeometry compares those.
bool mayCollide(const kvoCollide::Space& space, const kvoCollide::Geometry& a,
                const kvoCollide::Geometry& b)
{
    for (const auto first : a.getGroups().getIds()) {
        for (const auto second : b.getGroups().getIds()) {
            if (!space.getEnablePair(first, second)) {
                return false;
            }
        }
    }
    for (const auto& first : a.getGroups().getNames()) {
        for (const auto& second : b.getGroups().getNames()) {
            if (!space.getEnablePair(first, second)) {
                return false;
            }
        }
    }
    return true;
}

// Holds the state of one comparison: the two scenes, the tolerance, the material pairs found so
// far and the message of the difference. It keeps references to the scenes, so they must outlive
// it.
class Comparer {
public:
    Comparer(const EngineScene& original, const EngineScene& reloaded, double tolerance)
        : m_a(original)
        , m_b(reloaded)
        , m_tolerance(tolerance)
    {}

    // Returns the recorded message, which is still empty when no step has called differ.
    std::string run()
    {
        // The && chain is used only for its short circuit: the first step that fails ends the run,
        // so no later step overwrites the message. Contact materials have to come after both
        // geometry steps, because those pair up the materials, and collisions come last, after the
        // geometry counts have been found equal.
        compareBodies() && compareFreeGeometries() && compareContactMaterials() &&
            compareConstraints() && compareObserverFrames() && compareCollisions();
        return m_difference;
    }

private:
    // Records the message and returns false, so that a check can end with "return differ(...)" or
    // "a == b || differ(...)". A second call would replace the first message, so callers must stop
    // once a check has failed.
    bool differ(const std::string& object, const std::string& member, const std::string& a,
                const std::string& b)
    {
        m_difference = fmt::format("{}: {} {} != {}", object, member, a, b);
        return false;
    }

    // Compares two numbers within the tolerance. With 1e-9, 1000 and 1000.0000005 agree, since the
    // gap of 5e-7 is within 1e-9 * 1000 = 1e-6; 0.001 and 0.001000002 differ, since the scale
    // never falls below 1 and the gap of 2e-9 exceeds 1e-9.
    bool same(const std::string& object, const std::string& member, double a, double b)
    {
        // Equal infinities, as in an unbounded force range, have to be accepted here, because
        // their difference is NaN and would fail the test below. Two NaNs count as equal although
        // == says otherwise.
        if (a == b || (std::isnan(a) && std::isnan(b))) {
            return true;
        }
        const double scale = std::max({1.0, std::abs(a), std::abs(b)});
        // Without the finite checks an infinity would match any number: for infinity and 5, both
        // the gap and the scaled tolerance are infinite, and infinity <= infinity holds.
        if (std::isfinite(a) && std::isfinite(b) && std::abs(a - b) <= m_tolerance * scale) {
            return true;
        }
        return differ(object, member, fmt::format("{}", a), fmt::format("{}", b));
    }

    // Exact comparison for counts, flags, names and enum values, where a tolerance makes no sense.
    // The values are formatted only when they differ, so T needs both == and an fmt formatter.
    template <typename T>
    bool sameValue(const std::string& object, const std::string& member, const T& a, const T& b)
    {
        return a == b || differ(object, member, fmt::format("{}", a), fmt::format("{}", b));
    }

    bool same(const std::string& object, const std::string& member, const kvo::Vec3& a,
              const kvo::Vec3& b)
    {
        // Pointers to members let the loop reach x, y and z by index, so that the message can name
        // the component, as in "velocity[1]" for y.
        const double kvo::Vec3::*components[] = {&kvo::Vec3::x, &kvo::Vec3::y, &kvo::Vec3::z};
        for (int i = 0; i < 3; ++i) {
            if (!same(object, fmt::format("{}[{}]", member, i), a.*components[i],
                      b.*components[i])) {
                return false;
            }
        }
        return true;
    }

    // Compares all 16 elements and names the first that differs by row and column, as in
    // "transform(3, 0)". Each element gets its own tolerance scale, so a large translation does
    // not loosen the check of the rotation.
    bool same(const std::string& object, const std::string& member, const kvo::AffineMatrix4x4& a,
              const kvo::AffineMatrix4x4& b)
    {
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                if (!same(object, fmt::format("{}({}, {})", member, row, column), a(row, column),
                          b(row, column))) {
                    return false;
                }
            }
        }
        return true;
    }

    // The ends are checked separately, so the message says which one differs. An unbounded end
    // agrees only with the same infinity.
    bool same(const std::string& object, const std::string& member, const kvo::RangeReal& a,
              const kvo::RangeReal& b)
    {
        return same(object, member + ".lower", a.lower, b.lower) &&
               same(object, member + ".upper", a.upper, b.upper);
    }

    // A null body stands for an attachment to the world. The name in parentheses lets such an
    // attachment be compared and reported like one to a body.
    static std::string nameOf(const kvo::RigidBody* body)
    {
        return body == nullptr ? std::string("(world)") : body->getName().str();
    }

    bool compareBodies()
    {
        // Equal counts together with a lookup of each original name show that no body was lost or
        // added, as long as names are unique within the assembly. The bodies may be stored in a
        // different order as far as this step goes.
        const auto& bodies = m_a.assembly.getRigidBodies();
        if (!sameValue(m_a.assembly.getName().str(), "body count", bodies.size(),
                       m_b.assembly.getRigidBodies().size())) {
            return false;
        }
        for (const auto& a : bodies) {
            const std::string name = a->getName().str();
            const kvo::RigidBody* b = m_b.assembly.getRigidBody(a->getName());
            if (b == nullptr) {
                return differ(name, "body", "present", "missing");
            }
            const auto* massA = a->getMassProperties();
            const auto* massB = b->getMassProperties();
            // The motion control is cast to int so that sameValue can format it as a number. The
            // centre of mass is compared by its full local matrix, so a turned mass frame is a
            // difference even when its position agrees.
            if (!same(name, "transform", a->getLocalTransform(), b->getLocalTransform()) ||
                !sameValue(name, "motion control", static_cast<int>(a->getMotionControl()),
                           static_cast<int>(b->getMotionControl())) ||
                !same(name, "mass", massA->getMass(), massB->getMass()) ||
                !same(name, "centre of mass", a->getCmFrame()->getLocalMatrix(),
                      b->getCmFrame()->getLocalMatrix()) ||
                !same(name, "velocity", a->getVelocity(), b->getVelocity()) ||
                !same(name, "angular velocity", a->getAngularVelocity(), b->getAngularVelocity())) {
                return false;
            }
            // The full tensor is compared, not just its diagonal, so that products of inertia lost
            // on the way are noticed.
            for (int row = 0; row < 3; ++row) {
                for (int column = 0; column < 3; ++column) {
                    if (!same(name, fmt::format("inertia({}, {})", row, column),
                              massA->getInertiaTensor()(row, column),
                              massB->getInertiaTensor()(row, column))) {
                        return false;
                    }
                }
            }
            if (!compareGeometryLists(name, a->getGeometries(), b->getGeometries())) {
                return false;
            }
        }
        return true;
    }

    bool compareFreeGeometries()
    {
        return compareGeometryLists(m_a.assembly.getName().str(), m_a.assembly.getGeometries(),
                                    m_b.assembly.getGeometries());
    }

    bool compareGeometryLists(const std::string& owner, const kvoCollide::GeometryRefVector& a,
                              const kvoCollide::GeometryRefVector& b)
    {
        // Geometries without a shape are dropped on both sides before counting, so an empty one in
        // only one of the scenes neither changes the count nor shifts the positions of those after
        // it.
        const auto shaped = [](const kvoCollide::GeometryRefVector& list) {
            std::vector<const kvoCollide::Geometry*> result;
            for (const auto& geometry : list) {
                if (geometry->getShape() != nullptr) {
                    result.push_back(geometry.get());
                }
            }
            return result;
        };
        const auto listA = shaped(a);
        const auto listB = shaped(b);
        if (!sameValue(owner, "geometry count", listA.size(), listB.size())) {
            return false;
        }
        // The count check above keeps the index valid for the second list. Geometries are paired
        // by position, so a changed order shows up as a difference in shape, material or
        // placement.
        for (std::size_t i = 0; i < listA.size(); ++i) {
            if (!compareGeometry(fmt::format("{} geometry {}", owner, i), *listA[i], *listB[i])) {
                return false;
            }
        }
        return true;
    }

    bool compareGeometry(const std::string& name, const kvoCollide::Geometry& a,
                         const kvoCollide::Geometry& b)
    {
        // Besides comparing values, compareMaterial records which reloaded material belongs to the
        // original one, which the contact material step depends on.
        if (!sameValue(name, "collisions", a.getEnableCollisions(), b.getEnableCollisions()) ||
            !compareMaterial(name, a.getMaterial(), b.getMaterial())) {
            return false;
        }
        const auto shapesA = a.getShapes();
        const auto shapesB = b.getShapes();
        if (!sameValue(name, "shape count", shapesA.size(), shapesB.size())) {
            return false;
        }
        for (std::size_t i = 0; i < shapesA.size(); ++i) {
            const std::string shape = fmt::format("{} shape {}", name, i);
            // The kind must stay ahead of the parameters: the || chain stops at a mismatch, and
            // compareShapeParameters casts the second shape without checking it. The shape's and
            // the geometry's transforms are multiplied before comparing, so it does not matter how
            // an offset is split between them: a shape shifted by 1 in a geometry shifted by 2
            // agrees with a shape shifted by 3 in a geometry at the origin.
            if (!sameValue(shape, "kind", shapesA[i]->getTypeName(), shapesB[i]->getTypeName()) ||
                !same(shape, "transform", shapesA[i]->getLocalTransform() * a.getLocalTransform(),
                      shapesB[i]->getLocalTransform() * b.getLocalTransform()) ||
                !compareShapeParameters(shape, *shapesA[i], *shapesB[i])) {
                return false;
            }
        }
        return true;
    }

    // Precondition: both shapes have the same type name, since only the first is tested with
    // dynamic_cast and the second follows by static_cast. A shape of none of the kinds below
    // returns true, so only its kind and transform have been compared.
    bool compareShapeParameters(const std::string& name, const kvoCollide::Shape& a,
                                const kvoCollide::Shape& b)
    {
        if (const auto* box = dynamic_cast<const kvoCollide::Box*>(&a)) {
            return same(name, "half extents", box->getHalfExtents(),
                        static_cast<const kvoCollide::Box&>(b).getHalfExtents());
        }
        if (const auto* sphere = dynamic_cast<const kvoCollide::Sphere*>(&a)) {
            return same(name, "radius", sphere->getRadius(),
                        static_cast<const kvoCollide::Sphere&>(b).getRadius());
        }
        if (const auto* cylinder = dynamic_cast<const kvoCollide::Cylinder*>(&a)) {
            const auto& other = static_cast<const kvoCollide::Cylinder&>(b);
            return same(name, "radius", cylinder->getRadius(), other.getRadius()) &&
                   same(name, "height", cylinder->getHeight(), other.getHeight());
        }
        if (const auto* mesh = dynamic_cast<const kvoCollide::Trimesh*>(&a)) {
            const auto& other = static_cast<const kvoCollide::Trimesh&>(b);
            // The indices are joined into one string, so a difference prints both full lists. They
            // must match in order, so the same surface with renumbered vertices counts as
            // different. The vertex count is checked before the loop that reads both vertex lists
            // with one index.
            if (!sameValue(name, "indices", fmt::format("{}", fmt::join(mesh->getIndices(), " ")),
                           fmt::format("{}", fmt::join(other.getIndices(), " "))) ||
                !sameValue(name, "vertex count", mesh->getVertices().size(),
                           other.getVertices().size())) {
                return false;
            }
            for (std::size_t i = 0; i < mesh->getVertices().size(); ++i) {
                if (!same(name, fmt::format("vertex {}", i), mesh->getVertices()[i],
                          other.getVertices()[i])) {
                    return false;
                }
            }
        }
        return true;
    }

    // Materials compare by their values and are paired up for the contact materials.
    bool compareMaterial(const std::string& name, const kvo::Material* a, const kvo::Material* b)
    {
        // True when exactly one of the two is null. After this, a null first material means that
        // both are null.
        if ((a == nullptr) != (b == nullptr)) {
            return differ(name, "material", a ? "set" : "none", b ? "set" : "none");
        }
        if (a == nullptr) {
            return true;
        }
        // An original material may be paired with only one reloaded material. If two geometries
        // share a material and their reloaded counterparts carry two separate ones, the second
        // geometry is reported here, even when all the values agree.
        const auto known = m_materials.find(a);
        if (known != m_materials.end() && known->second != b) {
            return differ(name, "material", a->getName().str(), b->getName().str());
        }
        // Does nothing when the pair is already known, so a material shared by many geometries
        // keeps its first entry.
        m_materials.emplace(a, b);
        const std::string material = fmt::format("{} material {}", name, a->getName().str());
        return same(material, "density", a->getBulkMaterial()->getDensity(),
                    b->getBulkMaterial()->getDensity()) &&
               same(material, "Young's modulus", a->getBulkMaterial()->getYoungsModulus(),
                    b->getBulkMaterial()->getYoungsModulus());
    }

    // The reloaded material paired with an original one: through the geometries that carry
    // it, else by name.
    const kvo::Material* counterpart(const kvo::Material* material) const
    {
        // The recorded pairing comes first because it holds even when a material was renamed on
        // reload. The name is the fallback for materials that no compared geometry carries; null
        // means that neither way found one.
        const auto known = m_materials.find(material);
        if (known != m_materials.end()) {
            return known->second;
        }
        for (const auto& candidate : m_b.simulation.getMaterialManager()->getMaterialVector()) {
            if (candidate->getName() == material->getName()) {
                return candidate.get();
            }
        }
        return nullptr;
    }

    bool compareContactMaterials()
    {
        for (const auto& a : m_a.simulation.getMaterialManager()->getContactMaterialVector()) {
            const std::string name =
                fmt::format("contact material {} {}", a->getMaterial1()->getName().str(),
                            a->getMaterial2()->getName().str());
            const kvo::Material* first = counterpart(a->getMaterial1());
            const kvo::Material* second = counterpart(a->getMaterial2());
            // The lookup is made only when both materials have a counterpart. Otherwise the
            // contact material is reported as missing, just as when the pair of materials exists
            // without one.
            const kvo::ContactMaterial* b =
                first && second
                    ? m_b.simulation.getMaterialManager()->getContactMaterial(first, second)
                    : nullptr;
            if (b == nullptr) {
                return differ(name, "contact material", "present", "missing");
            }
            if (!same(name, "Young's modulus", a->getYoungsModulus(), b->getYoungsModulus()) ||
                !same(name, "damping", a->getDamping(), b->getDamping()) ||
                !same(name, "restitution", a->getRestitution(), b->getRestitution()) ||
                !sameValue(name, "contact area", a->getUseContactAreaApproach(),
                           b->getUseContactAreaApproach()) ||
                !same(name, "adhesion", a->getAdhesion(), b->getAdhesion()) ||
                !same(name, "adhesive overlap", a->getAdhesiveOverlap(), b->getAdhesiveOverlap())) {
                return false;
            }
            // Friction and tangential restitution are held per direction, so both are read for the
            // primary and the secondary one; the number in the message is the engine's constant
            // for the direction.
            for (const int direction : {kvo::ContactMaterial::PRIMARY_DIRECTION,
                                        kvo::ContactMaterial::SECONDARY_DIRECTION}) {
                if (!same(name, fmt::format("friction coefficient {}", direction),
                          a->getFrictionCoefficient(direction),
                          b->getFrictionCoefficient(direction)) ||
                    !same(name, fmt::format("tangential restitution {}", direction),
                          a->getTangentialRestitution(direction),
                          b->getTangentialRestitution(direction))) {
                    return false;
                }
            }
            if (!compareFrictionModel(name, a->getFrictionModel(), b->getFrictionModel())) {
                return false;
            }
        }
        return true;
    }

    bool compareFrictionModel(const std::string& name, const kvo::FrictionModel* a,
                              const kvo::FrictionModel* b)
    {
        // Comparing the kinds first also settles the null cases: a null model gives "none", so
        // once this passes, a null first model means that the second is null too.
        if (!sameValue(name, "friction model", std::string(frictionKind(a)),
                       std::string(frictionKind(b)))) {
            return false;
        }
        if (a == nullptr) {
            return true;
        }
        if (!sameValue(name, "friction solve type", static_cast<int>(a->getSolveType()),
                       static_cast<int>(b->getSolveType()))) {
            return false;
        }
        // This cast can also succeed for an oriented cone model. The second model's cast is
        // dereferenced unchecked, which relies on the kinds having been found equal above.
        if (const auto* cone = dynamic_cast<const kvo::IterativeProjectedConeFriction*>(a)) {
            if (!sameValue(name, "exact cone projection",
                           cone->getEnableDirectExactConeProjection(),
                           dynamic_cast<const kvo::IterativeProjectedConeFriction*>(b)
                               ->getEnableDirectExactConeProjection())) {
                return false;
            }
        }
        const auto* orientedA = orientationOf(a);
        const auto* orientedB = orientationOf(b);
        if (orientedA == nullptr) {
            return true;
        }
        const kvo::Frame* frameA = orientedA->getReferenceFrame();
        const kvo::Frame* frameB = orientedB->getReferenceFrame();
        // Whether a reference frame is set is compared before its matrix, since a frame present on
        // only one side leaves nothing to compare it with. When neither model has one, the primary
        // direction alone decides.
        if ((frameA == nullptr) != (frameB == nullptr)) {
            return differ(name, "friction reference frame", frameA ? "set" : "none",
                          frameB ? "set" : "none");
        }
        return same(name, "primary direction", orientedA->getPrimaryDirection(),
                    orientedB->getPrimaryDirection()) &&
               (frameA == nullptr ||
                same(name, "friction reference frame", frameA->getMatrix(), frameB->getMatrix()));
    }

    bool compareConstraints()
    {
        // Joints are matched as the bodies are, by an equal count and a lookup by name, so their
        // order in the assembly does not matter.
        const auto& constraints = m_a.assembly.getConstraints();
        if (!sameValue(m_a.assembly.getName().str(), "joint count", constraints.size(),
                       m_b.assembly.getConstraints().size())) {
            return false;
        }
        for (const auto& a : constraints) {
            const std::string name = a->getName().str();
            const kvo::Constraint* b = m_b.assembly.getConstraint(a->getName());
            if (b == nullptr) {
                return differ(name, "joint", "present", "missing");
            }
            // The kind has to agree before the controllers are compared, because
            // compareControllers casts the second joint to the class of the first.
            if (!sameValue(name, "kind", jointKind(*a), jointKind(*b)) ||
                !sameValue(name, "solve type", a->getSolveType(), b->getSolveType())) {
                return false;
            }
            // The sides are compared in order, so a joint whose two attachments were swapped
            // counts as different even if it connects the same bodies.
            for (std::size_t side = 0; side < 2; ++side) {
                const auto* attachmentA = a->getAttachmentPair()->getAttachment(side);
                const auto* attachmentB = b->getAttachmentPair()->getAttachment(side);
                const std::string member = fmt::format("attachment {}", side);
                if (!sameValue(name, member + " body", nameOf(attachmentA->getRigidBody()),
                               nameOf(attachmentB->getRigidBody())) ||
                    !same(name, member + " frame", attachmentA->getFrame()->getMatrix(),
                          attachmentB->getFrame()->getMatrix())) {
                    return false;
                }
            }
            if (!compareRows(name, *a, *b) || !compareControllers(name, *a, *b)) {
                return false;
            }
        }
        return true;
    }

    bool compareRows(const std::string& name, const kvo::Constraint& a, const kvo::Constraint& b)
    {
        if (!sameValue(name, "row count", a.getNumRows(), b.getNumRows())) {
            return false;
        }
        for (std::size_t row = 0; row < a.getNumRows(); ++row) {
            const kvo::RangeReal range = a.getForceRange(row);
            // Such a row can apply no force, so its compliance and damping have no effect on the
            // motion and may differ freely.
            if (range.lower == 0.0 && range.upper == 0.0) {
                continue;
            }
            const std::string member = fmt::format("row {}", row);
            if (!same(name, member + " compliance", a.getCompliance(row), b.getCompliance(row)) ||
                !same(name, member + " damping", a.getDamping(row), b.getDamping(row)) ||
                !same(name, member + " force range", range, b.getForceRange(row))) {
                return false;
            }
        }
        return true;
    }

    bool compareControllers(const std::string& name, const kvo::Constraint& a,
                            const kvo::Constraint& b)
    {
        if (const auto* joint = dynamic_cast<const kvo::Constraint1DOF*>(&a)) {
            // A cast to a reference throws std::bad_cast on a joint of another class instead of
            // giving null, so this line relies on the kind check in compareConstraints. Joints
            // that are neither Constraint1DOF nor Constraint2DOF fall through to true, with only
            // their rows compared.
            const auto& other = dynamic_cast<const kvo::Constraint1DOF&>(b);
            return compareControllerSet(name, joint->getMotor1D(), other.getMotor1D(),
                                        joint->getRange1D(), other.getRange1D(), joint->getLock1D(),
                                        other.getLock1D());
        }
        if (const auto* joint = dynamic_cast<const kvo::Constraint2DOF*>(&a)) {
            const auto& other = dynamic_cast<const kvo::Constraint2DOF&>(b);
            // Each degree of freedom has its own motor, range and lock; the label, as in "joint
            // dof 1 motor", tells which one differs.
            for (std::size_t dof = 0; dof < 2; ++dof) {
                if (!compareControllerSet(fmt::format("{} dof {}", name, dof),
                                          joint->getMotor1D(dof), other.getMotor1D(dof),
                                          joint->getRange1D(dof), other.getRange1D(dof),
                                          joint->getLock1D(dof), other.getLock1D(dof))) {
                    return false;
                }
            }
        }
        return true;
    }

    bool compareControllerSet(const std::string& name, const kvo::TargetSpeedController* motorA,
                              const kvo::TargetSpeedController* motorB,
                              const kvo::RangeController* rangeA,
                              const kvo::RangeController* rangeB, const kvo::LockController* lockA,
                              const kvo::LockController* lockB)
    {
        const std::string motor = name + " motor";
        // The motor's damping is left out when the original is locked at zero speed. Should only
        // one of the motors be locked, the comparison of the flag below still reports it if they
        // are enabled.
        if (!compareController(motor, *motorA, *motorB, !motorA->getLockedAtZeroSpeed())) {
            return false;
        }
        // The enabled flags have just been found equal, so asking the original motor answers for
        // both. The same holds for the range and the lock below.
        if (motorA->getEnable() &&
            (!same(motor, "speed", motorA->getSpeed(), motorB->getSpeed()) ||
             !sameValue(motor, "locked at zero speed", motorA->getLockedAtZeroSpeed(),
                        motorB->getLockedAtZeroSpeed()))) {
            return false;
        }
        const std::string range = name + " range";
        if (!compareController(range, *rangeA, *rangeB, true) ||
            (rangeA->getEnable() &&
             !same(range, "range", rangeA->getRange(), rangeB->getRange()))) {
            return false;
        }
        // The lock controller appears as "spring" in messages, with its position as the spring's
        // rest position.
        const std::string lock = name + " spring";
        return compareController(lock, *lockA, *lockB, true) &&
               (!lockA->getEnable() ||
                same(lock, "position", lockA->getPosition(), lockB->getPosition()));
    }

    // Compares what the motor, range and lock have in common. The enabled flag must always agree;
    // two disabled controllers then pass whatever values they hold, since those do not act on the
    // joint.
    bool compareController(const std::string& name, const kvo::ElementaryConstraint& a,
                           const kvo::ElementaryConstraint& b, bool withDamping)
    {
        if (!sameValue(name, "enabled", a.getEnable(), b.getEnable())) {
            return false;
        }
        return !a.getEnable() ||
               (same(name, "compliance", a.getCompliance(), b.getCompliance()) &&
                (!withDamping || same(name, "damping", a.getDamping(), b.getDamping())) &&
                same(name, "force range", a.getForceRange(), b.getForceRange()));
    }

    bool compareObserverFrames()
    {
        for (const auto& a : m_a.assembly.getObserverFrames()) {
            // A frame without a body is static and is skipped before the lookup by name, so its
            // absence from the reloaded scene is no difference.
            if (a->getRigidBody() == nullptr) {
                continue;
            }
            const std::string name = a->getName().str();
            const kvo::ObserverFrame* b = m_b.assembly.getObserverFrame(a->getName());
            if (b == nullptr) {
                return differ(name, "observer frame", "present", "missing");
            }
            if (!sameValue(name, "body", nameOf(a->getRigidBody()), nameOf(b->getRigidBody())) ||
                !same(name, "transform", a->getLocalTransform(), b->getLocalTransform())) {
                return false;
            }
        }
        return true;
    }

    // Which pairs of geometries may collide; group names may differ.
    bool compareCollisions()
    {
        const auto geometriesA = shapedGeometries(m_a.assembly);
        const auto geometriesB = shapedGeometries(m_b.assembly);
        const auto& spaceA = *m_a.simulation.getSpace();
        const auto& spaceB = *m_b.simulation.getSpace();
        for (std::size_t i = 0; i < geometriesA.size(); ++i) {
            // Starting at i + 1 visits each unordered pair once and never pairs a geometry with
            // itself: 4 geometries give 6 pairs. The work grows with the square of the number of
            // geometries, and again with the groups each one has.
            for (std::size_t j = i + 1; j < geometriesA.size(); ++j) {
                const bool a = mayCollide(spaceA, *geometriesA[i], *geometriesA[j]);
                // The second list is read with the first one's indices, which relies on the body
                // and geometry checks having passed and on both lists holding the geometries in
                // the same order.
                const bool b = mayCollide(spaceB, *geometriesB[i], *geometriesB[j]);
                if (a != b) {
                    return differ(fmt::format("geometries {} and {}", i, j), "may collide",
                                  a ? "true" : "false", b ? "true" : "false");
                }
            }
        }
        return true;
    }

    const EngineScene& m_a;
    const EngineScene& m_b;
    double m_tolerance;
    std::string m_difference;
    // Maps an original material to its reloaded one. compareMaterial fills it while the geometries
    // are compared, and counterpart reads it for the contact materials.
    std::map<const kvo::Material*, const kvo::Material*> m_materials;
};

} // namespace

std::string compareEngineScenes(const EngineScene& original, const EngineScene& reloaded,
                                double tolerance)
{
    // Each call uses a fresh Comparer, so neither material pairs nor a message carry over from an
    // earlier comparison, and the references it holds end with this statement.
    return Comparer(original, reloaded, tolerance).run();
}

} // namespace kvovelmora::testing
