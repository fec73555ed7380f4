/*
 * Writes engine joints and observer frames as interaction models. mapConstraint names the joint,
 * picks a table of rows by its class, places two mate connectors through mapInteractionFrame,
 * hands motors, locks and ranges to mapControllers, and last adds damping and stiffness per row.
 * Bodies must already have names in m_uniqueIds and models in m_models, since a connector is added
 * to the model of the body or root system it sits on. The steps share m_writingModel, the model
 * name under which a refused value is reported.
 */
#include "kvovelmora/Export/KvoToVelmoraMapper.h"

#include "kvo/BallJoint.h"
#include "kvo/CylindricalJoint.h"
#include "kvo/Hinge.h"
#include "kvo/LockJoint.h"
#include "kvo/Prismatic.h"

#include "velmora/Annotation.h"
#include "velmora/Array.h"
#include "velmora/Constant.h"
#include "velmora/Document.h"
#include "velmora/Log.h"
#include "velmora/MemberAccess.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/NodeBuilders.h"
#include "velmora/VarAssignment.h"

#include <utility>

namespace kvovelmora {
namespace {

using ControllerNames = KvoToVelmoraMapper::ControllerNames;

// The entries are positional: motor suffix and type, lock suffix and type, the lock's position
// member, then range suffix and type. A suffix is joined to the joint name, so a hinge "j" gets
// "j_motor", "j_spring" and "j_range".
const ControllerNames rotationalControllers{
    "motor", "RotationalVelocityMotor", "spring", "TorsionSpring", "angle",
    "range", "RotationalRange"};
const ControllerNames linearControllers{
    "motor", "LinearVelocityMotor", "spring", "LinearSpring", "position", "range", "LinearRange"};
// A cylindrical joint uses a linear and a rotational set at once, so the suffixes differ between
// the two tables: "j_linear_motor" and "j_rotational_motor" can stand in one root model, where two
// members named "j_motor" would clash.
const ControllerNames cylindricalLinearControllers{
    "linear_motor", "LinearVelocityMotor", "linear_spring", "LinearSpring",
    "position",     "linear_range",        "LinearRange"};
const ControllerNames cylindricalRotationalControllers{
    "rotational_motor", "RotationalVelocityMotor", "torsion_spring", "TorsionSpring", "angle",
    "rotational_range", "RotationalRange"};

// What the constraint model of one kind holds: engine row to direction name, in writing order.
struct ConstraintKind {
    std::string type;
    std::vector<std::pair<std::size_t, std::string>> rows;
};

// The row numbers are passed to getCompliance and getDamping, and the names become member
// prefixes. No row is listed for around_main, the direction in which a hinge turns freely.
const ConstraintKind hingeKind{"Hinge",
                               {{0, "along_normal"},
                                {1, "along_cross"},
                                {2, "along_main"},
                                {3, "around_normal"},
                                {4, "around_cross"}}};
// Here the rotations hold rows 0 to 2 and the translations rows 3 and 4, so the numbers cannot be
// carried over from the hinge. The list order, not the row number, sets the order of the written
// members.
const ConstraintKind prismaticKind{"Prismatic",
                                   {{3, "along_normal"},
                                    {4, "along_cross"},
                                    {0, "around_normal"},
                                    {1, "around_cross"},
                                    {2, "around_main"}}};
const ConstraintKind lockKind{"Lock",
                              {{0, "along_normal"},
                               {1, "along_cross"},
                               {2, "along_main"},
                               {3, "around_normal"},
                               {4, "around_cross"},
                               {5, "around_main"}}};
const ConstraintKind ballKind{"Ball", {{0, "along_normal"}, {1, "along_cross"}, {2, "along_main"}}};
const ConstraintKind cylindricalKind{
    "Cylindrical",
    {{2, "along_normal"}, {3, "along_cross"}, {0, "around_normal"}, {1, "around_cross"}}};

std::string solveTypeText(int solveType)
{
    switch (solveType) {
    case kvo::Constraint::ITERATIVE:
        return "ITERATIVE";
    case kvo::Constraint::DIRECT_AND_ITERATIVE:
        return "DIRECT_AND_ITERATIVE";
    default:
        return "DIRECT";
    }
}

// d / c, the damping constant of a row of compliance c; no damping is none, also for a rigid
// row (0 / 0 would be NaN).
double dampingConstant(double damping, double compliance)
{
    // Damping 0.1 with compliance 0.5 gives 0.2. Positive damping with compliance 0 gives
    // infinity, which the assignment builders write as Math.INF.
    return damping == 0 ? 0.0 : damping / compliance;
}

// v rotated by the unit quaternion q.
kvo::Vec3 rotated(const kvo::Quat& q, const kvo::Vec3& v)
{
    // t = 2 (q × v); v' = v + w t + q × t
    const kvo::Vec3 t(2 * (q.y * v.z - q.z * v.y), 2 * (q.z * v.x - q.x * v.z),
                      2 * (q.x * v.y - q.y * v.x));
    // Turning (0, 0, 1) by 90 degrees about y, with q = (0, 0.7071, 0, 0.7071) in the order x, y,
    // z, w, gives t = (1.4142, 0, 0) and the result (1, 0, 0). The shortcut through t holds for
    // unit quaternions only.
    return {v.x + q.w * t.x + q.y * t.z - q.z * t.y, v.y + q.w * t.y + q.z * t.x - q.x * t.z,
            v.z + q.w * t.z + q.x * t.y - q.y * t.x};
}

// owner.name
velmora::ExprPtr memberAccess(const std::string& owner, const std::string& name)
{
    return velmora::MemberAccess::create(
        velmora::Constant::create(velmora::Token::identifier(owner)),
        velmora::Token::identifier(name));
}

} // namespace

// Adds a connector to the model of the body, or to the root system's model when body is null, and
// returns an expression that reaches it: owner.name for a body, this.name for the world. A body
// that was not named beforehand makes lookupId throw, and an owner without a registered model
// makes the at() call throw.
velmora::ExprPtr
KvoToVelmoraMapper::mapInteractionFrame(const std::string& name, const kvo::Frame& frame,
                                        const kvo::RigidBody* body,
                                        std::vector<velmora::AnnotationPtr> annotations)
{
    const auto owner = body ? m_uniqueIds.lookupId(body->getUuid()) : m_rootSystemName;
    const auto position = frame.getLocalTranslate();
    const auto& rotation = frame.getLocalRotate();
    // The rotation is written as two directions: the frame's z axis as main_axis and its x axis as
    // normal. An unrotated frame gives (0, 0, 1) and (1, 0, 0).
    const auto mainAxis = rotated(rotation, kvo::Vec3(0, 0, 1));
    const auto normal = rotated(rotation, kvo::Vec3(1, 0, 0));
    // Set before the values are built, so that a NaN in the frame is reported against the owner.
    m_writingModel = owner;
    std::vector<velmora::VarAssignPtr> values;
    values.reserve(9);
    for (const auto& [path, v] :
         {std::pair{"position", position}, {"main_axis", mainAxis}, {"normal", normal}}) {
        const std::vector<velmora::Token> prefix{velmora::Token::identifier(path)};
        for (const auto& [axis, x] : {std::pair{"x", v.x}, {"y", v.y}, {"z", v.z}}) {
            values.push_back(createPrefixedRealAssignment(prefix, axis, x));
        }
    }
    const auto connector =
        createMemberAssignment(name, velmora::pathTokens("Physics3D.Charges.MateConnector"),
                               std::move(values), std::move(annotations));
    addMemberTo(m_models.at(owner), connector);
    return memberAccess(body ? owner : "this", name);
}

void KvoToVelmoraMapper::mapObserverFrame(const kvo::ObserverFrame& observer)
{
    const auto name =
        m_uniqueIds.ensureUniqueId(observer.getName().str(), observer.getUuid(), m_usedNames);
    // Unnamed frames take their UUID as name without a warning; the message is for given names
    // that cleaning or a clash has changed.
    if (!observer.getName().empty() && observer.getName().str() != name) {
        VELMORA_LOG_WARN("Observer frame {} renamed to {}", observer.getName().str(), name);
    }
    mapInteractionFrame(
        name, *observer.getFrame(), observer.getRigidBody(),
        {velmora::Annotation::create(velmora::Token::identifier("kvo_observer_frame"),
                                     velmora::Constant::create(velmora::Token::fromBool(true)))});
}

void KvoToVelmoraMapper::mapConstraint(const kvo::Constraint& constraint,
                                       const velmora::ModelDeclPtr& root,
                                       const velmora::DocPtr& document)
{
    const auto name =
        m_uniqueIds.ensureUniqueId(constraint.getName().str(), constraint.getUuid(), m_usedNames);
    const ConstraintKind* kind = nullptr;
    // Holds one entry for a hinge or a prismatic joint and none for the other kinds, for which the
    // loop over it further down does nothing.
    std::vector<std::pair<const kvo::Constraint1DOF*, const ControllerNames*>> oneDof;
    const auto* cylinder = dynamic_cast<const kvo::CylindricalJoint*>(&constraint);
    if (const auto* h = dynamic_cast<const kvo::Hinge*>(&constraint)) {
        kind = &hingeKind;
        oneDof = {{h, &rotationalControllers}};
    } else if (const auto* p = dynamic_cast<const kvo::Prismatic*>(&constraint)) {
        kind = &prismaticKind;
        oneDof = {{p, &linearControllers}};
    } else if (dynamic_cast<const kvo::LockJoint*>(&constraint)) {
        kind = &lockKind;
    } else if (dynamic_cast<const kvo::BallJoint*>(&constraint)) {
        kind = &ballKind;
    } else if (cylinder) {
        kind = &cylindricalKind;
    } else {
        // A joint of another class is left out of the export: no model, connector or member is
        // written for it, though its name is already taken by now.
        return;
    }
    const auto model = velmora::modelDeclaration(
        name, velmora::pathTokens("Physics3D.Interactions." + kind->type));
    m_models.try_emplace(name, RegisteredModel{model});
    m_writingModel = name;

    const auto* pair = constraint.getAttachmentPair();
    const auto connector = name + "_mc";
    const auto first = mapInteractionFrame(connector, *pair->getAttachment(0)->getFrame(),
                                           constraint.getBodyAt(0), {});
    // Two connectors in one model (both sides on one body, or on the world) need two names.
    const auto second = mapInteractionFrame(
        constraint.getBodyAt(0) == constraint.getBodyAt(1) ? connector + "_2" : connector,
        *pair->getAttachment(1)->getFrame(), constraint.getBodyAt(1), {});
    // The member has the same name as its model. In charges the connector of attachment 1 stands
    // before that of attachment 0, and the controllers refer to this same list through the joint's
    // charges, so a change of order here reaches them too.
    root->addMember(createMemberAssignment(
        name, {velmora::Token::identifier(name)},
        {velmora::valueAssignment(velmora::pathTokens("charges"),
                                  velmora::Array::create({second, first}, velmora::Token::none(),
                                                         velmora::Token::none()))}));
    model->addAnnotation(
        velmora::Annotation::create(velmora::Token::identifier("kvo_solve_type"),
                                    velmora::Constant::create(velmora::stringLiteralToken(
                                        solveTypeText(constraint.getSolveType())))));

    for (const auto& [joint, names] : oneDof) {
        mapControllers(name, root, document,
                       {{joint->getMotor1D(), joint->getLock1D(), joint->getRange1D(), names}});
    }
    if (cylinder) {
        // Both degrees of freedom go in one call, so that mapControllers can write all motors
        // before the first lock. Index 0 goes with the linear names and index 1 with the
        // rotational ones.
        mapControllers(name, root, document,
                       {{cylinder->getMotor1D(0), cylinder->getLock1D(0), cylinder->getRange1D(0),
                         &cylindricalLinearControllers},
                        {cylinder->getMotor1D(1), cylinder->getLock1D(1), cylinder->getRange1D(1),
                         &cylindricalRotationalControllers}});
    }

    std::vector<velmora::VarAssignPtr> damping;
    std::vector<velmora::VarAssignPtr> stiffness;
    damping.reserve(kind->rows.size());
    stiffness.reserve(kind->rows.size());
    for (const auto& [row, direction] : kind->rows) {
        // A row of compliance 0.5 and damping 0.1 gives stiffness 2 and damping constant 0.2.
        // Compliance 0, a rigid row, gives 1 / 0 = infinity, written as Math.INF.
        const double c = constraint.getCompliance(row);
        const std::vector<velmora::Token> prefix{velmora::Token::identifier(direction)};
        damping.push_back(createPrefixedRealAssignment(
            prefix, "damping_constant", dampingConstant(constraint.getDamping(row), c)));
        stiffness.push_back(createPrefixedRealAssignment(prefix, "stiffness", 1 / c));
    }
    model->addMember(createBecomesAssignment(
        "dissipation", "Physics3D.Interactions.Dissipation." + kind->type + "MechanicalDamping",
        std::move(damping)));
    model->addMember(createBecomesAssignment("flexibility",
                                             "Physics3D.Interactions.Flexibility.LinearElastic" +
                                                 kind->type + "Flexibility",
                                             std::move(stiffness)));
    // Added only now, so the models that mapControllers declares come before the joint's own in
    // the document.
    document->addMember(model);
}

// Writes enabled controllers as members of root and skips null or disabled ones. Settings that
// belong to the type go into a model declared in the document under the same name as the member;
// speeds, positions, limits and efforts are set on the member itself.
void KvoToVelmoraMapper::mapControllers(const std::string& joint, const velmora::ModelDeclPtr& root,
                                        const velmora::DocPtr& document,
                                        const std::vector<Controllers>& controllers)
{
    // Each acts on the joint's own connectors.
    const auto chargesMember = [&] {
        return velmora::valueAssignment(velmora::pathTokens("charges"),
                                        memberAccess(joint, "charges"));
    };
    // Unlimited forces need no special case here: infinite bounds come out as Math.NEG_INF and
    // Math.INF.
    const auto efforts = [&](const kvo::ElementaryConstraint& controller) {
        const auto range = controller.getForceRange(0);
        return std::vector<velmora::VarAssignPtr>{createRealAssignment("min_effort", range.lower),
                                                  createRealAssignment("max_effort", range.upper)};
    };
    const auto dampingModel = [&](const kvo::ElementaryConstraint& controller) {
        return createRealAssignment(
            "damping_constant",
            dampingConstant(controller.getDamping(0), controller.getCompliance(0)));
    };
    const auto declare = [&](const std::string& name, const std::string& type,
                             const std::vector<velmora::VarAssignPtr>& members) {
        const auto model =
            velmora::modelDeclaration(name, velmora::pathTokens("Physics3D.Interactions." + type));
        appendMembers(model, members);
        document->addMember(model);
    };
    // Motors of every degree of freedom first, then locks, then ranges.
    for (const auto& c : controllers) {
        const auto* motor = c.motor;
        if (!motor || !motor->getEnable()) {
            continue;
        }
        const auto name = joint + "_" + c.names->motorSuffix;
        // Has to precede the declare call, because the member list passed to it is built, and may
        // be refused, before declare runs.
        m_writingModel = name;
        auto type = velmora::pathTokens("Physics3D.Interactions." + c.names->motorType);
        // A plain motor uses the library type directly. One locked at zero speed needs extra
        // settings, so a model of its own is declared and the member's type is switched to it.
        if (motor->getLockedAtZeroSpeed()) {
            declare(name, c.names->motorType,
                    {createBoolAssignment("zero_speed_as_spring", true),
                     createBecomesAssignment("zero_speed_spring_dissipation",
                                             "Physics.Interactions.Dissipation.MechanicalDamping",
                                             {dampingModel(*motor)})});
            type = {velmora::Token::identifier(name)};
        }
        std::vector<velmora::VarAssignPtr> nested{
            createRealAssignment("gain", 1 / motor->getCompliance(0)),
            createRealAssignment("target_speed", motor->getSpeed())};
        const auto effort = efforts(*motor);
        nested.insert(nested.end(), effort.begin(), effort.end());
        nested.push_back(chargesMember());
        root->addMember(createMemberAssignment(name, std::move(type), std::move(nested)));
    }
    for (const auto& c : controllers) {
        const auto* lockController = c.lock;
        if (!lockController || !lockController->getEnable()) {
            continue;
        }
        const auto name = joint + "_" + c.names->lockSuffix;
        m_writingModel = name;
        // A lock is written as a spring: its damping goes into the declared model, while position,
        // effort limits and stiffness are set on the member. Compliance 0.01 gives stiffness 100.
        declare(name, c.names->lockType,
                {createBecomesAssignment("dissipation",
                                         "Physics.Interactions.Dissipation.MechanicalDamping",
                                         {dampingModel(*lockController)})});
        std::vector<velmora::VarAssignPtr> nested{
            createRealAssignment(c.names->lockPosition, lockController->getPosition())};
        const auto effort = efforts(*lockController);
        nested.insert(nested.end(), effort.begin(), effort.end());
        nested.push_back(
            createRealAssignment("flexibility.stiffness", 1 / lockController->getCompliance(0)));
        nested.push_back(chargesMember());
        root->addMember(
            createMemberAssignment(name, {velmora::Token::identifier(name)}, std::move(nested)));
    }
    for (const auto& c : controllers) {
        const auto* range = c.range;
        if (!range || !range->getEnable()) {
            continue;
        }
        const auto name = joint + "_" + c.names->rangeSuffix;
        m_writingModel = name;
        // Unlike a lock, a range keeps its stiffness in the declared model beside the damping; the
        // member holds the two limits, the efforts and the charges.
        declare(name, c.names->rangeType,
                {createBecomesAssignment("dissipation",
                                         "Physics.Interactions.Dissipation.MechanicalDamping",
                                         {dampingModel(*range)}),
                 createBecomesAssignment(
                     "flexibility", "Physics.Interactions.Flexibility.LinearElastic",
                     {createRealAssignment("stiffness", 1 / range->getCompliance(0))})});
        std::vector<velmora::VarAssignPtr> nested{
            createRealAssignment("start", range->getRange().lower),
            createRealAssignment("end", range->getRange().upper)};
        const auto effort = efforts(*range);
        nested.insert(nested.end(), effort.begin(), effort.end());
        nested.push_back(chargesMember());
        root->addMember(
            createMemberAssignment(name, {velmora::Token::identifier(name)}, std::move(nested)));
    }
}

} // namespace kvovelmora
