// Joint mapping: a URDF joint becomes a joint member of the robot, a mate connector in each of
// its two link declarations, the mate pairing them, the connectors' placement and axes, and the
// joint's range and actuator limits.

#include "UrdfPluginImpl.h"

#include "velmora/Array.h"
#include "velmora/Constant.h"
#include "velmora/Log.h"
#include "velmora/Math/Vec3.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/NodeBuilders.h"
#include "velmora/NodeToStringVisitor.h"
#include "velmora/SegmentsToExpression.h"
#include "velmora/StringUtils.h"
#include "velmora/VarAssignment.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace velmora::Plugins::Urdf {

namespace {

// What a URDF joint type becomes: a model type, or the word the log names when it is skipped.
struct JointType {
    int type;
    const char* modelType;
    const char* skipped;
};

constexpr JointType jointTypes[] = {
    {urdf::Joint::REVOLUTE, "Robotics.Joints.HingeJoint", nullptr},
    {urdf::Joint::CONTINUOUS, "Robotics.Joints.HingeJoint", nullptr},
    {urdf::Joint::PRISMATIC, "Robotics.Joints.PrismaticJoint", nullptr},
    {urdf::Joint::FLOATING, nullptr, "FloatingJoint"},
    {urdf::Joint::PLANAR, nullptr, "PlanarJoint"},
    {urdf::Joint::FIXED, "Robotics.Joints.FixedJoint", nullptr},
};

const JointType unknownJointType{urdf::Joint::UNKNOWN, nullptr, "Unknown"};

const JointType& jointTypeOf(int type)
{
    for (const auto& entry : jointTypes) {
        if (entry.type == type) {
            return entry;
        }
    }
    return unknownJointType;
}

// [first, second] with placeholder brackets.
ExprPtr pair(ExprPtr first, ExprPtr second)
{
    return Array::create({std::move(first), std::move(second)}, Token::none(), Token::none());
}

void append(const ModelDeclPtr& declaration, const VarAssignPtr& member)
{
    member->setOwningModel(declaration);
    declaration->addMember(member);
}

bool isIdentity(const urdf::Rotation& q)
{
    return q.x == 0.0 && q.y == 0.0 && q.z == 0.0;
}

// The member path as model text writes it, names that are no plain identifier in backquotes.
std::string printedPath(const std::vector<Token>& path)
{
    NodeToStringVisitor printer;
    segmentsToExpression(path)->accept(printer);
    return printer.getText();
}

urdf::Vector3 orthogonalUnitVector(const urdf::Vector3& axis)
{
    const auto normal = Math::Vec3::from_xyz(axis.x, axis.y, axis.z)->get_orthogonal_unit_vector();
    return {normal->x(), normal->y(), normal->z()};
}

} // namespace

void UrdfPluginImpl::mapJoint(const urdf::JointSharedPtr& joint, const ModelDeclPtr& robot,
                              const DocPtr&)
{
    const auto& type = jointTypeOf(joint->type);
    if (type.modelType == nullptr) {
        VELMORA_LOG_ERROR("Skipping unsupported joint type {} for joint {}", type.skipped,
                          joint->name);
        return;
    }
    std::string name = joint->name;
    if (m_linkDeclarations.count(joint->name) > 0) {
        VELMORA_LOG_WARN("Joint name {} has same name as link -> renaming to `Joint {}`",
                         joint->name, joint->name);
        name = "Joint " + joint->name;
    }
    const auto connector = name + "_mc";
    const auto& parentName = joint->parent_link_name;
    const auto& childName = joint->child_link_name;
    const auto position = m_elementPositions.joints.find(joint->name);
    setPosition(position == m_elementPositions.joints.end() ? SourcePosition{} : position->second);

    append(robot, valueAssignment(identifiers({name, "links"}),
                                  pair(Constant::create(identifier(parentName)),
                                       Constant::create(identifier(childName)))));
    const auto parent = m_linkDeclarations.find(parentName);
    if (parent == m_linkDeclarations.end()) {
        VELMORA_LOG_ERROR("Parent link: {} for joint: {} is not mapped", parentName, joint->name);
        return;
    }
    const auto mateConnector = pathTokens("Physics3D.Charges.MateConnector");
    append(parent->second, typedMember(identifier(connector), mateConnector));
    const auto child = m_linkDeclarations.find(childName);
    if (child == m_linkDeclarations.end()) {
        VELMORA_LOG_ERROR("Child link: {} for joint: {} is not mapped", childName, joint->name);
        return;
    }
    append(child->second, typedMember(identifier(connector), mateConnector));
    append(robot, typedMember(identifier(name), pathTokens(type.modelType)));
    append(robot,
           VarAssignment::create(identifiers({name, "mate", "charges"}), Token::none(), {}, {}, {},
                                 pair(segmentsToExpression(identifiers({parentName, connector})),
                                      segmentsToExpression(identifiers({childName, connector})))));

    const auto& origin = joint->parent_to_joint_origin_transform;
    addVec3Assignments(origin.position, memberPath(connector, "position"), parent->second);

    const bool fixed = joint->type == urdf::Joint::FIXED;
    // A fixed joint has no axis; its connectors carry the origin's rotation about the x axis.
    if (fixed && isIdentity(origin.rotation)) {
        return;
    }
    const auto axis = fixed ? urdf::Vector3(1.0, 0.0, 0.0) : joint->axis;
    // An axis of zeros, as written, gives the joint no direction to move in.
    if (writesAsZero(axis.x) && writesAsZero(axis.y) && writesAsZero(axis.z)) {
        throw rejection(fmt::format("the axis {} {} {} has no direction", axis.x, axis.y, axis.z));
    }
    const auto normal = orthogonalUnitVector(axis);
    addVec3Assignments(origin.rotation * axis, memberPath(connector, "main_axis"), parent->second);
    addVec3Assignments(origin.rotation * normal, memberPath(connector, "normal"), parent->second);
    addVec3Assignments(axis, memberPath(connector, "main_axis"), child->second);
    addVec3Assignments(normal, memberPath(connector, "normal"), child->second);

    if (fixed || !joint->limits) {
        return;
    }
    // A continuous joint turns without end; the range urdfdom fills in would freeze it.
    if (joint->type != urdf::Joint::CONTINUOUS) {
        // No position lies in a range whose ends are swapped: the joint could never be placed.
        if (joint->limits->lower > joint->limits->upper) {
            throw rejection(fmt::format("the lower limit {} lies above the upper limit {}",
                                        joint->limits->lower, joint->limits->upper));
        }
        robot->addMember(makeRealAssignment(memberPath(name, "range.start"), joint->limits->lower));
        robot->addMember(makeRealAssignment(memberPath(name, "range.end"), joint->limits->upper));
    }
    const auto minEffort = memberPath(name, "actuator.min_effort");
    const auto maxEffort = memberPath(name, "actuator.max_effort");
    // CAD exporters write effort="0" for "not given": the bounds are kept as written, but a
    // motor held within them exerts nothing. Whether the model that uses the robot gives it room
    // is known once it is initialised.
    if (writesAsZero(joint->limits->effort)) {
        m_zeroEffortJoints.push_back(
            {robot, joint->name, name, printedPath(memberPath(name, "actuator"))});
    }
    robot->addMember(makeRealAssignment(minEffort, -joint->limits->effort));
    robot->addMember(makeRealAssignment(maxEffort, joint->limits->effort));
}

} // namespace velmora::Plugins::Urdf
