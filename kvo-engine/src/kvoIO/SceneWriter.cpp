/*
 * Turns a simulation's scene into the tables of a scene document and hands out their bytes as a
 * string or to a stream. One walk down the assembly tree encodes assemblies, bodies, geometries
 * and shapes, and fills the set of used uuids and the map from frames to their owners. Constraints
 * and contact materials are gathered after the walk because they look things up in that map. A
 * shared uuid or an exceeded limit is noted on the way and refused at the end, so a refused scene
 * hands out no bytes. Kinds the writer does not know are dropped with a warning.
 */
#include "SceneWriter.h"
#include "SceneDocument.h"
#include "SceneJoints.h"
#include "SceneTables.h"
#include "SceneUuids.h"
#include "kvoIO/SceneFile.h"

#include "kvo/BoxFrictionModel.h"
#include "kvo/ConstantNormalForceOrientedBoxFrictionModel.h"
#include "kvo/FrictionController.h"
#include "kvo/IterativeProjectedConeFriction.h"
#include "kvo/LockController.h"
#include "kvo/OrientedBoxFrictionModel.h"
#include "kvo/OrientedIterativeProjectedConeFrictionModel.h"
#include "kvo/OrientedScaleBoxFrictionModel.h"
#include "kvo/RangeController.h"
#include "kvo/ScaleBoxFrictionModel.h"
#include "kvo/TargetSpeedController.h"
#include "kvoCollide/Box.h"
#include "kvoCollide/Capsule.h"
#include "kvoCollide/Convex.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/HeightField.h"
#include "kvoCollide/ShapeGroup.h"
#include "kvoCollide/Sphere.h"
#include "kvoCollide/Trimesh.h"
#include "kvoDriveTrain/VelocityConstraint.h"
#include "kvoModel/SuctionGripper.h"
#include "kvoPowerLine/PowerLine.h"
#include "kvoVehicle/Track.h"
#include "velmora/Log.h"

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <unordered_map>

namespace kvoIO {

using scene::Json;

namespace {

// Is filled once by gather, after which size and write read nothing but the tables and the form.
// The pointers to scene objects in the members below serve the gathering alone and are not
// followed later, so the scene may change between gather and write.
class Writer : public scene::GatheredScene {
public:
    explicit Writer(bool text)
        : m_text(text)
    {}

    // Gathers the scene into tables; false (the reason in `error`) when two of its objects
    // share a uuid.
    bool gather(const kvoSDK::Simulation& simulation, const kvoSDK::Assembly& root,
                std::string* error);
    std::size_t size() const override { return scene::headerBytes + m_tables.size(); }
    void write(const std::function<void(std::string_view)>& out) const override;

private:
    // Floating-point values go through here instead of straight into Json, because scene::number
    // is told which form is being written. Flags, counts and enum values are stored directly.
    Json num(double value) const { return scene::number(value, m_text); }
    Json vec(const kvo::Vec3& v) const { return Json::array({num(v.x), num(v.y), num(v.z)}); }
    // The scalar part w goes last, so a reader has to take the four numbers in that order.
    Json quat(const kvo::Quat& q) const
    {
        return Json::array({num(q.x), num(q.y), num(q.z), num(q.w)});
    }
    // Stores the frame's local rotation and translation under two keys. An entry that holds two
    // frames must pass different keys for them, or the second would overwrite the first.
    void frame(Json& object, const kvo::Frame& frame, const char* rotate = "rotate",
               const char* translate = "translate") const
    {
        object[rotate] = quat(frame.getLocalRotate());
        object[translate] = vec(frame.getLocalTranslate());
    }
    // A missing object becomes JSON null: the parent of the root assembly, a constraint side with
    // no body, a geometry with no shape.
    static Json uuidOf(const kvoStream::Serializable* object)
    {
        return object ? Json(object->getUuid().str()) : Json();
    }
    // Notes the uuid; false when another object of the scene has it already.
    bool claim(const kvoStream::Serializable& object)
    {
        // Callers ignore the result and carry on; gather refuses the scene at the end if
        // m_duplicate is not empty. A later clash overwrites an earlier one, so the error names
        // the last one found.
        if (m_uuids.insert(object.getUuid()).second) {
            return true;
        }
        m_duplicate = object.getUuid().str();
        return false;
    }
    void warnOnce(const char* kind)
    {
        // Kinds are compared as strings, not by address, so a scene with a thousand tracks logs a
        // single line about them.
        if (m_warned.insert(kind).second) {
            VELMORA_LOG_WARN("Scene files do not carry {}; they are left out", kind);
        }
    }

    // Whether a count fits a scene file's limit; when not, the first refusal is kept: "the
    // scene", `what`, the limit and `unit`.
    bool fits(std::size_t count, std::size_t limit, const char* what, const char* unit)
    {
        // The limit itself is allowed: with a limit of 8, a count of 8 passes and 9 is refused.
        if (count <= limit) {
            return true;
        }
        if (m_refusal.empty()) {
            // The pieces must read as one sentence: "nests assemblies deeper than", a limit of 8
            // and " levels" give "the scene nests assemblies deeper than 8 levels".
            m_refusal = std::string("the scene ") + what + " " + std::to_string(limit) + unit;
        }
        return false;
    }
    // Whether an object at the nesting level fits a scene file; nothing below one that does
    // not is gathered.
    bool nests(std::size_t level, const char* what)
    {
        // Levels count from 1, for the root assembly and for the outermost shape of a geometry. As
        // the callers return when this is false, it also bounds the depth of their recursion.
        return fits(level, maxSceneNesting, what, " levels");
    }

    void assembly(const kvoSDK::Assembly& assembly, const kvoSDK::Assembly* parent,
                  std::size_t level);
    void body(const kvo::RigidBody& body, const kvoSDK::Assembly& owner);
    void geometry(const kvoCollide::Geometry& geometry, const kvoStream::Serializable& owner);
    void shape(const kvoCollide::Shape& shape, const kvoCollide::Shape* parent, std::size_t level);
    void material(const kvo::Material* material);
    void constraint(const kvo::Constraint& constraint, const kvoSDK::Assembly& owner);
    Json rows(const kvo::ElementaryConstraint& elementary) const;
    Json controller(const kvo::ElementaryConstraint& controller, const kvo::Constraint& owner,
                    std::string_view slot, std::size_t dof) const;
    Json frictionModel(const kvo::FrictionModel* model);

    // Must stay declared before m_tables, whose initializer reads it: members are initialized in
    // the order of their declaration.
    bool m_text;
    scene::SceneTables m_tables{m_text};
    // One set for all tables, so a body and a shape may not share a uuid either.
    scene::UuidSet m_uuids;
    std::string m_duplicate;
    // Why the scene cannot be written, besides a shared uuid.
    std::string m_refusal;
    std::set<std::string> m_warned;
    // Materials already written, by address. Several geometries can use one material, and claiming
    // it a second time would look like a shared uuid.
    std::set<const kvo::Material*> m_materials;
    // Maps a model to its position in the frictionModels table, which is how a contact material
    // refers to it; the model's entry carries no uuid.
    std::map<const kvo::FrictionModel*, std::size_t> m_frictionModels;
    // Maps the frame of each gathered body and geometry to its owner. Constraints use it to tell
    // whether a body belongs to the scene, friction models to name their reference frame, so both
    // must wait until the walk is done.
    std::unordered_map<const kvo::Frame*, const kvoStream::Serializable*> m_frames;
    // Written once every body is known, so that each names bodies of the scene only.
    std::vector<std::pair<const kvo::Constraint*, const kvoSDK::Assembly*>> m_constraints;
};

// Flattens each row to four numbers: compliance, damping, lower and upper end of the force range.
// Row r starts at position 4 * r, so two rows give eight numbers.
Json Writer::rows(const kvo::ElementaryConstraint& elementary) const
{
    Json flat = Json::array();
    for (std::size_t row = 0; row < elementary.getNumRows(); ++row) {
        flat.push_back(num(elementary.getCompliance(row)));
        flat.push_back(num(elementary.getDamping(row)));
        flat.push_back(num(elementary.getForceRange(row).lower));
        flat.push_back(num(elementary.getForceRange(row).upper));
    }
    return flat;
}

// Encodes one controller of a constraint. The entry points to its constraint by uuid, while `slot`
// and `dof` tell which of that constraint's controllers it is.
Json Writer::controller(const kvo::ElementaryConstraint& controller, const kvo::Constraint& owner,
                        std::string_view slot, std::size_t dof) const
{
    Json entry{{"constraint", owner.getUuid().str()},
               {"slot", slot},
               {"dof", dof},
               {"name", controller.getName().str()},
               {"enable", controller.getEnable()},
               {"rows", rows(controller)}};
    // The first cast that succeeds decides the kind. An object of a class derived from one tested
    // here is written as that base, so a new derived kind needs its test placed ahead of its
    // base's.
    if (const auto* motor = dynamic_cast<const kvo::TargetSpeedController*>(&controller)) {
        entry["kind"] = "targetSpeed";
        entry["speed"] = num(motor->getSpeed());
        entry["lockedAtZeroSpeed"] = motor->getLockedAtZeroSpeed();
    } else if (const auto* range = dynamic_cast<const kvo::RangeController*>(&controller)) {
        entry["kind"] = "range";
        entry["range"] = {num(range->getRange().lower), num(range->getRange().upper)};
    } else if (const auto* lock = dynamic_cast<const kvo::LockController*>(&controller)) {
        entry["kind"] = "lock";
        entry["position"] = num(lock->getPosition());
    } else if (const auto* friction = dynamic_cast<const kvo::FrictionController*>(&controller)) {
        entry["kind"] = "friction";
        entry["coefficient"] = num(friction->getFrictionCoefficient());
        const auto& minimum = friction->getMinimumStaticFrictionForceRange();
        entry["minimumRange"] = {num(minimum.lower), num(minimum.upper)};
    } else {
        entry["kind"] = "elementary";
        // Two integers per row, kind then axis, in the row order of `rows`: those of row 1 are at
        // positions 2 and 3.
        Json dofs = Json::array();
        for (std::size_t row = 0; row < controller.getNumRows(); ++row) {
            dofs.push_back(static_cast<int>(controller.getDof(row).kind));
            dofs.push_back(static_cast<int>(controller.getDof(row).axis));
        }
        entry["dofs"] = std::move(dofs);
    }
    return entry;
}

void Writer::constraint(const kvo::Constraint& constraint, const kvoSDK::Assembly& owner)
{
    const auto kinds = scene::jointKinds();
    const auto kind =
        std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.is(constraint); });
    // An unrecognised constraint is dropped before it claims its uuid or adds anything, so it
    // cannot cause a refusal and leaves no controllers without their constraint.
    if (kind == kinds.end()) {
        warnOnce(dynamic_cast<const kvoDriveTrain::VelocityConstraint*>(&constraint)
                     ? "velocity constraints"
                     : "constraints of other kinds");
        return;
    }
    // Both bodies must have been gathered, or the entry would name uuids that no body in the
    // document has. A null body passes and is written as null. Bodies below a skipped sub-assembly
    // are not in m_frames, so constraints that reach into one are dropped here.
    for (std::size_t index = 0; index < 2; ++index) {
        const auto* body = constraint.getBodyAt(index);
        if (body && !m_frames.count(body->getFrame())) {
            warnOnce("constraints on bodies outside the scene");
            return;
        }
    }
    claim(constraint);
    const auto* pair = constraint.getAttachmentPair();
    Json names = Json::array();
    Json enables = Json::array();
    Json allRows = Json::array();
    // The rows of all elementary constraints run on in one array without separators, while names
    // and enables get one element each. One constraint with 3 rows followed by one with 2 gives 20
    // numbers, the second starting at position 12.
    for (std::size_t i = 0; i < constraint.getNumElementaryConstraints(); ++i) {
        const auto& elementary = *constraint.getElementaryConstraint(i);
        names.push_back(elementary.getName().str());
        enables.push_back(elementary.getEnable());
        for (auto& value : rows(elementary)) {
            allRows.push_back(std::move(value));
        }
    }
    Json entry{{"uuid", constraint.getUuid().str()},
               {"name", constraint.getName().str()},
               {"assembly", owner.getUuid().str()},
               {"kind", kind->name},
               {"enable", constraint.getEnable()},
               {"solveType", constraint.getSolveType()},
               {"body1", uuidOf(constraint.getBodyAt(0))},
               {"body2", uuidOf(constraint.getBodyAt(1))},
               {"elementaryNames", std::move(names)},
               {"elementaryEnables", std::move(enables)},
               {"rows", std::move(allRows)}};
    frame(entry, *pair->getAttachment(0)->getFrame(), "rotate1", "translate1");
    frame(entry, *pair->getAttachment(1)->getFrame(), "rotate2", "translate2");
    // The key is left out altogether, not set to null, for a constraint that slackOf gives no
    // values for.
    if (const auto slack = scene::slackOf(constraint)) {
        Json values = Json::array();
        for (const double value : *slack) {
            values.push_back(num(value));
        }
        entry["slack"] = std::move(values);
    }
    m_tables.add("constraints", std::move(entry));
    for (const auto& builtIn : scene::builtInControllers(constraint)) {
        m_tables.add("controllers",
                     controller(*builtIn.controller, constraint, builtIn.slot, builtIn.dof));
    }
    const auto& angles = pair->getAngles();
    for (std::size_t i = 0; i < constraint.getNumSecondaryConstraints(); ++i) {
        const auto* secondary = constraint.getSecondaryConstraint(i);
        // Stays 0 for a secondary constraint that is not a BasicControllerConstraint, as it has no
        // angle to look up.
        std::size_t dof = 0;
        if (const auto* basic = dynamic_cast<const kvo::BasicControllerConstraint*>(secondary)) {
            // The angle is stored as its position in the list of this constraint's attachment
            // pair, so the second angle gives dof 1. An angle that belongs to another pair has no
            // such position, and its controller is skipped while the loop goes on with the rest.
            const auto angle = std::find(angles.begin(), angles.end(), basic->getData().getAngle());
            if (basic->getData().getAttachmentPair() != pair || angle == angles.end()) {
                warnOnce("secondary controllers on the angles of another constraint");
                continue;
            }
            dof = static_cast<std::size_t>(angle - angles.begin());
        }
        m_tables.add("controllers", controller(*secondary, constraint, "secondary", dof));
    }
}

// Adds the assembly's own entry before its contents and visits sub-assemblies last, so a parent
// comes before its children in the table.
void Writer::assembly(const kvoSDK::Assembly& assembly, const kvoSDK::Assembly* parent,
                      std::size_t level)
{
    if (!nests(level, "nests assemblies deeper than")) {
        return;
    }
    claim(assembly);
    Json entry{{"uuid", assembly.getUuid().str()},
               {"name", assembly.getName().str()},
               {"parent", uuidOf(parent)}};
    frame(entry, *assembly.getFrame());
    m_tables.add("assemblies", std::move(entry));
    for (const auto& body : assembly.getRigidBodies()) {
        this->body(*body, assembly);
    }
    for (const auto& geometry : assembly.getGeometries()) {
        this->geometry(*geometry, assembly);
    }
    for (const auto& observer : assembly.getObserverFrames()) {
        claim(*observer);
        Json observerEntry{{"uuid", observer->getUuid().str()},
                           {"name", observer->getName().str()},
                           {"assembly", assembly.getUuid().str()},
                           {"body", uuidOf(observer->getRigidBody())}};
        frame(observerEntry, *observer->getFrame());
        m_tables.add("observerFrames", std::move(observerEntry));
    }
    // A constraint may join a body of a sub-assembly that the walk has not reached yet, so it is
    // put aside together with its owner, whose uuid its entry needs.
    for (const auto& constraint : assembly.getConstraints()) {
        m_constraints.emplace_back(constraint.get(), &assembly);
    }
    if (!assembly.getMergedBodies().empty()) {
        warnOnce("merged bodies");
    }
    if (!assembly.getTerrains().empty()) {
        warnOnce("terrains");
    }
    for (const auto& sub : assembly.getAssemblies()) {
        // Skipping a sub-assembly leaves out everything below it as well. These tests have to
        // precede the recursion, which would write such an object as a plain assembly and lose
        // what sets it apart without a warning.
        if (dynamic_cast<const kvoPowerLine::PowerLine*>(sub.get())) {
            warnOnce("power lines and drive trains");
        } else if (dynamic_cast<const kvoVehicle::Track*>(sub.get())) {
            warnOnce("tracks");
        } else if (dynamic_cast<const kvoModel::SuctionGripper*>(sub.get())) {
            warnOnce("grippers");
        } else {
            this->assembly(*sub, &assembly, level + 1);
        }
    }
}

void Writer::body(const kvo::RigidBody& body, const kvoSDK::Assembly& owner)
{
    claim(body);
    m_frames.emplace(body.getFrame(), &body);
    const auto* mass = body.getMassProperties();
    Json inertia = Json::array();
    // Nine numbers, row by row: element (1, 2) is at position 1 * 3 + 2 = 5.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            inertia.push_back(num(mass->getInertiaTensor()(row, column)));
        }
    }
    Json entry{
        {"uuid", body.getUuid().str()},
        {"name", body.getName().str()},
        {"assembly", owner.getUuid().str()},
        {"velocity", vec(body.getVelocity())},
        {"angularVelocity", vec(body.getAngularVelocity())},
        {"motionControl", static_cast<int>(body.getMotionControl())},
        {"mass", num(mass->getMass())},
        {"inertia", std::move(inertia)},
        {"autoGenerateMask", mass->getAutoGenerateMask()},
    };
    frame(entry, *body.getFrame());
    // The second frame needs keys of its own, as the body's frame has just taken the default ones.
    frame(entry, *body.getCmFrame(), "cmRotate", "cmTranslate");
    m_tables.add("bodies", std::move(entry));
    for (const auto& geometry : body.getGeometries()) {
        this->geometry(*geometry, body);
    }
}

void Writer::geometry(const kvoCollide::Geometry& geometry, const kvoStream::Serializable& owner)
{
    claim(geometry);
    // The results are not needed here: a count over the limit leaves its message in m_refusal,
    // from which gather refuses the scene at the end.
    fits(geometry.getGroups().getIds().size(), maxSceneCollisionGroups,
         "puts a geometry in more collision groups by id than", "");
    fits(geometry.getGroups().getNames().size(), maxSceneCollisionGroups,
         "puts a geometry in more collision groups by name than", "");
    m_frames.emplace(geometry.getFrame(), &geometry);
    // Writes the material at its first use, so that the uuid stored below has an entry even if the
    // material manager does not list the material.
    material(geometry.getMaterial());
    Json names = Json::array();
    for (const auto& name : geometry.getGroups().getNames()) {
        names.push_back(name.str());
    }
    Json entry{{"uuid", geometry.getUuid().str()},
               {"name", geometry.getName().str()},
               {"owner", owner.getUuid().str()},
               {"enableCollisions", geometry.getEnableCollisions()},
               {"enableMassProperties", geometry.getEnableMassProperties()},
               {"material", uuidOf(geometry.getMaterial())},
               {"groupIds", geometry.getGroups().getIds()},
               {"groupNames", std::move(names)},
               {"shape", uuidOf(geometry.getShape())}};
    frame(entry, *geometry.getFrame());
    m_tables.add("geometries", std::move(entry));
    // The shape's entry does not name the geometry; the uuid stored above is the link between
    // them. Nesting starts at 1 for each geometry, however deep its assembly lies.
    if (geometry.getShape()) {
        shape(*geometry.getShape(), nullptr, 1);
    }
}

void Writer::shape(const kvoCollide::Shape& shape, const kvoCollide::Shape* parent,
                   std::size_t level)
{
    using kvoCollide::Shape;
    if (!nests(level, "nests shape groups deeper than")) {
        return;
    }
    claim(shape);
    // The matrix entries as they are: through a quaternion they would not come back exactly.
    Json transform = Json::array();
    // Sixteen numbers, row by row: element (3, 1) is at position 3 * 4 + 1 = 13.
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            transform.push_back(num(shape.getLocalTransform()(row, column)));
        }
    }
    Json entry{{"uuid", shape.getUuid().str()},
               {"parent", uuidOf(parent)},
               {"transform", std::move(transform)},
               {"type", shape.getType()}};
    if (const auto* render = shape.getRenderData()) {
        const auto& c = render->getColor();
        entry["color"] = Json::array({num(c.r), num(c.g), num(c.b), num(c.a)});
    }
    const auto points = [&](const std::vector<kvo::Vec3>& vertices) {
        Json flat = Json::array();
        for (const auto& v : vertices) {
            flat.push_back(num(v.x));
            flat.push_back(num(v.y));
            flat.push_back(num(v.z));
        }
        return flat;
    };
    // The static casts rely on getType agreeing with the object's real class; if it did not, the
    // behaviour would be undefined. A new shape type needs a case here, or its entry gets the
    // common fields and none of its dimensions.
    switch (shape.getType()) {
    case Shape::BOX:
        entry["halfExtents"] = vec(static_cast<const kvoCollide::Box&>(shape).getHalfExtents());
        break;
    case Shape::SPHERE:
        entry["radius"] = num(static_cast<const kvoCollide::Sphere&>(shape).getRadius());
        break;
    // Both are read through their common base RoundedShape; the type stored above keeps them
    // apart.
    case Shape::CAPSULE:
    case Shape::CYLINDER: {
        const auto& rounded = static_cast<const kvoCollide::RoundedShape&>(shape);
        entry["radius"] = num(rounded.getRadius());
        entry["height"] = num(rounded.getHeight());
        break;
    }
    case Shape::CONVEX:
        entry["vertices"] = points(static_cast<const kvoCollide::Convex&>(shape).getVertices());
        break;
    case Shape::TRIMESH: {
        const auto& mesh = static_cast<const kvoCollide::Trimesh&>(shape);
        entry["vertices"] = points(mesh.getVertices());
        entry["indices"] = mesh.getIndices();
        entry["options"] = mesh.getOptions();
        break;
    }
    case Shape::HEIGHT_FIELD: {
        const auto& field = static_cast<const kvoCollide::HeightField&>(shape);
        entry["resolution"] = {field.getResolutionX(), field.getResolutionY()};
        entry["size"] = {num(field.getSizeX()), num(field.getSizeY())};
        Json heights = Json::array();
        // With y in the outer loop, sample (x, y) is at position y * resolutionX + x: for 4
        // samples along x, sample (1, 2) is at 9.
        for (std::size_t y = 0; y < field.getResolutionY(); ++y) {
            for (std::size_t x = 0; x < field.getResolutionX(); ++x) {
                heights.push_back(num(field.getHeight(x, y)));
            }
        }
        entry["heights"] = std::move(heights);
        break;
    }
    case Shape::GROUP:
        break;
    }
    // Added ahead of the children, so a group comes before its members. Its entry does not list
    // them; each child points back to it through `parent`.
    m_tables.add("shapes", std::move(entry));
    if (shape.getType() == Shape::GROUP) {
        for (const auto& child : static_cast<const kvoCollide::ShapeGroup&>(shape).getShapes()) {
            this->shape(*child, &shape, level + 1);
        }
    }
}

void Writer::material(const kvo::Material* material)
{
    // Geometries, the material manager and contact materials all lead here, and a material seen
    // before is passed over. The null test comes first, which keeps null out of the set.
    if (!material || !m_materials.insert(material).second) {
        return;
    }
    claim(*material);
    m_tables.add("materials",
                 {{"uuid", material->getUuid().str()},
                  {"name", material->getName().str()},
                  {"density", num(material->getBulkMaterial()->getDensity())},
                  {"youngsModulus", num(material->getBulkMaterial()->getYoungsModulus())}});
}

// Returns the model's index in the frictionModels table, adding its entry on the first call for
// it, or JSON null when there is no model. Contact materials that share a model thus get the same
// index.
Json Writer::frictionModel(const kvo::FrictionModel* model)
{
    if (!model) {
        return nullptr;
    }
    // The size is read before the insertion, so the first model gets 0 and the second 1. This
    // equals the entry's position in the table as long as each new model adds exactly one entry,
    // in this order.
    const auto [found, added] = m_frictionModels.emplace(model, m_frictionModels.size());
    if (!added) {
        return found->second;
    }
    Json entry{{"solveType", static_cast<int>(model->getSolveType())}};
    // Looked up apart from the kind, because it splits the cone into two kinds and adds the same
    // two fields to whichever model has an orientation.
    const auto* orientation = dynamic_cast<const kvo::FrictionOrientation*>(model);
    const auto* cone = dynamic_cast<const kvo::IterativeProjectedConeFriction*>(model);
    // The first cast that succeeds wins, so a more derived model has to be tested ahead of its
    // base. A model that matches no test is written as "box".
    if (const auto* constant =
            dynamic_cast<const kvo::ConstantNormalForceOrientedBoxFrictionModel*>(model)) {
        entry["kind"] = "constantNormalForceOrientedBox";
        entry["normalForce"] = num(constant->getNormalForceMagnitude());
        entry["scaleWithDepth"] = constant->getEnableScaleWithDepth();
    } else if (dynamic_cast<const kvo::OrientedScaleBoxFrictionModel*>(model)) {
        entry["kind"] = "orientedScaleBox";
    } else if (dynamic_cast<const kvo::OrientedBoxFrictionModel*>(model)) {
        entry["kind"] = "orientedBox";
    } else if (cone) {
        entry["kind"] = orientation ? "orientedIterativeProjectedCone" : "iterativeProjectedCone";
        entry["exactCone"] = cone->getEnableDirectExactConeProjection();
    } else if (dynamic_cast<const kvo::ScaleBoxFrictionModel*>(model)) {
        entry["kind"] = "scaleBox";
    } else {
        entry["kind"] = "box";
    }
    if (orientation) {
        entry["primaryDirection"] = vec(orientation->getPrimaryDirection());
        // A frame that belongs to no gathered body or geometry is written as null, with a warning;
        // a model that has no reference frame gets null without one.
        const auto owner = m_frames.find(orientation->getReferenceFrame());
        if (owner != m_frames.end()) {
            entry["referenceFrame"] = owner->second->getUuid().str();
        } else {
            if (orientation->getReferenceFrame()) {
                warnOnce("friction reference frames outside the scene's bodies and geometries");
            }
            entry["referenceFrame"] = nullptr;
        }
    }
    m_tables.add("frictionModels", std::move(entry));
    return found->second;
}

bool Writer::gather(const kvoSDK::Simulation& simulation, const kvoSDK::Assembly& root,
                    std::string* error)
{
    m_tables.set("format", scene::formatName);
    m_tables.set("version", scene::version);
    // Tables that may stay empty are listed too. A table newly used by an add has to be listed
    // here as well.
    for (const char* table :
         {"assemblies", "bodies", "geometries", "shapes", "observerFrames", "materials",
          "contactMaterials", "frictionModels", "constraints", "controllers"}) {
        m_tables.open(table);
    }
    assembly(root, nullptr, 1);
    for (const auto& [constraint, owner] : m_constraints) {
        this->constraint(*constraint, *owner);
    }
    const auto* manager = simulation.getMaterialManager();
    // Adds the materials that no gathered geometry uses; the others are already in m_materials and
    // are passed over.
    for (const auto& material : manager->getMaterialVector()) {
        this->material(material.get());
    }
    for (const auto& contact : manager->getContactMaterialVector()) {
        claim(*contact);
        // Both materials get their entries before the contact material that names their uuids is
        // added.
        material(contact->getMaterial1());
        material(contact->getMaterial2());
        using kvo::ContactMaterial;
        // frictionModel runs while this argument is built, so a new model's entry is in its table
        // before the contact material that refers to its index is encoded.
        m_tables.add(
            "contactMaterials",
            {{"uuid", contact->getUuid().str()},
             {"material1", contact->getMaterial1()->getUuid().str()},
             {"material2", contact->getMaterial2()->getUuid().str()},
             {"youngsModulus", num(contact->getYoungsModulus())},
             {"damping", num(contact->getDamping())},
             {"restitution", num(contact->getRestitution())},
             {"useContactArea", contact->getUseContactAreaApproach()},
             {"adhesion", num(contact->getAdhesion())},
             {"adhesiveOverlap", num(contact->getAdhesiveOverlap())},
             {"friction",
              {num(contact->getFrictionCoefficient(ContactMaterial::PRIMARY_DIRECTION)),
               num(contact->getFrictionCoefficient(ContactMaterial::SECONDARY_DIRECTION))}},
             {"tangentialRestitution",
              {num(contact->getTangentialRestitution(ContactMaterial::PRIMARY_DIRECTION)),
               num(contact->getTangentialRestitution(ContactMaterial::SECONDARY_DIRECTION))}},
             {"frictionModel", frictionModel(contact->getFrictionModel())}});
    }
    const auto disabled = simulation.getSpace()->findDisabledCollisionsState();
    fits(disabled.getDisabledIds().size(), maxSceneDisabledPairs,
         "disables more pairs of group ids than", "");
    fits(disabled.getDisabledNames().size(), maxSceneDisabledPairs,
         "disables more pairs of group names than", "");
    Json idPairs = Json::array();
    for (const auto& [a, b] : disabled.getDisabledIds()) {
        idPairs.push_back({a, b});
    }
    Json namePairs = Json::array();
    for (const auto& [a, b] : disabled.getDisabledNames()) {
        namePairs.push_back({a.str(), b.str()});
    }
    m_tables.set("disabledIdPairs", std::move(idPairs));
    m_tables.set("disabledNamePairs", std::move(namePairs));
    // Tested after everything is gathered. When a uuid is shared and a limit exceeded too, the
    // uuid is what gets reported. The caller may pass a null `error` if the reason does not
    // matter.
    if (!m_duplicate.empty()) {
        if (error) {
            *error = "uuid " + m_duplicate + " is used by two objects of the scene";
        }
        return false;
    }
    if (!m_refusal.empty()) {
        if (error) {
            *error = m_refusal;
        }
        return false;
    }
    return true;
}

void Writer::write(const std::function<void(std::string_view)>& out) const
{
    // Just the binary form has a header. It is a local string, so `out` must use or copy the piece
    // before it returns.
    if (!m_text) {
        std::string header(scene::magic);
        // Four bytes, lowest first, whatever the byte order of the machine: a version of 258 would
        // be written as 2, 1, 0, 0.
        for (int shift = 0; shift < 32; shift += 8) {
            header.push_back(static_cast<char>((scene::version >> shift) & 0xff));
        }
        out(header);
    }
    m_tables.write(out);
}

} // namespace

std::unique_ptr<scene::GatheredScene> scene::gather(const kvoSDK::Simulation& simulation,
                                                    const kvoSDK::Assembly& assembly,
                                                    SceneFormat format, std::string* error)
{
    // On a refusal the writer is destroyed here along with its half-filled tables, so a caller
    // never gets a document that failed to gather.
    auto writer = std::make_unique<Writer>(format == SceneFormat::TEXT);
    if (!writer->gather(simulation, assembly, error)) {
        return nullptr;
    }
    return writer;
}

std::optional<std::string> writeScene(const kvoSDK::Simulation& simulation,
                                      const kvoSDK::Assembly& assembly, SceneFormat format,
                                      std::string* error)
{
    const auto document = scene::gather(simulation, assembly, format, error);
    if (!document) {
        return std::nullopt;
    }
    std::string bytes;
    // Reserving up front keeps the string from growing, and being copied, again and again while
    // the pieces are appended.
    bytes.reserve(document->size());
    document->write([&bytes](std::string_view piece) { bytes += piece; });
    return bytes;
}

bool writeScene(const kvoSDK::Simulation& simulation, const kvoSDK::Assembly& assembly,
                SceneFormat format, std::ostream& out, std::string* error)
{
    // Gathering comes before the first write, so a refused scene leaves the stream untouched.
    const auto document = scene::gather(simulation, assembly, format, error);
    if (!document) {
        return false;
    }
    document->write([&out](std::string_view piece) {
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    });
    // Covers a stream that had failed before the call as well as one that fails midway, where
    // earlier pieces may already have gone out. The stream is not flushed here, so an error that
    // shows up at a later flush is for the caller to check.
    if (!out && error) {
        *error = "the scene could not be written to its stream";
    }
    return static_cast<bool>(out);
}

} // namespace kvoIO
