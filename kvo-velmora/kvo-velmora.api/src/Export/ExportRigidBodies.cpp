/*
 * Fills an already created body model with the state of an engine rigid body: motion control,
 * kinematics, mass, inertia and finally its geometries. mapRigidBody drives the work and adds the
 * members to the model, while mapInitialVelocities and mapInertiaTensor just build and return
 * lists of assignments.
 */
#include "kvovelmora/Export/KvoToVelmoraMapper.h"

#include "velmora/ModelDeclaration.h"
#include "velmora/NodeBuilders.h"
#include "velmora/VarAssignment.h"

namespace kvovelmora {

void KvoToVelmoraMapper::mapRigidBody(const kvo::RigidBody& body,
                                      const velmora::ModelDeclPtr& bodyModel,
                                      const velmora::DocPtr& document)
{
    m_writingModel = bodyModel->getName();
    // Nothing is written for a dynamic body, so is_dynamic appears solely where it is false.
    if (body.getMotionControl() != kvo::RigidBody::DYNAMICS) {
        bodyModel->addMember(createBoolAssignment("is_dynamic", false));
    }
    // Discarding positions drops the whole kinematics member, which includes the centre of mass
    // transform and the initial velocities.
    if (!m_discardRigidBodyPositions) {
        auto kinematics = mapLocalTransformFrame(*body.getFrame(), "local_transform");
        for (auto& member : mapLocalTransformFrame(*body.getCmFrame(), "local_cm_transform")) {
            kinematics.push_back(std::move(member));
        }
        for (auto& member : mapInitialVelocities(body)) {
            kinematics.push_back(std::move(member));
        }
        bodyModel->addMember(velmora::VarAssignment::create(velmora::pathTokens("kinematics"),
                                                            velmora::Token::none(), {}, {},
                                                            std::move(kinematics), nullptr));
    }
    const auto& massProperties = *body.getMassProperties();
    const auto mass = createRealAssignment("inertia.mass", massProperties.getMass());
    appendMembers(bodyModel, mapInertiaTensor(velmora::pathTokens("inertia.tensor"),
                                              massProperties.getInertiaTensor()));
    bodyModel->addMember(mass);

    // Starts at zero for each body and is handed to mapGeometry for all of the body's geometries
    // in turn.
    std::size_t counter = 0;
    for (const auto& geometry : body.getGeometries()) {
        mapGeometry(geometry, bodyModel, document, counter);
    }
}

std::vector<velmora::VarAssignPtr>
KvoToVelmoraMapper::mapInitialVelocities(const kvo::RigidBody& body) const
{
    // The engine keeps velocities in world terms; the model reads them in the body's.
    const auto toBody = body.getFrame()->getMatrix().inverse();
    // A body turned 90 degrees about z and moving at (0, 2, 0) in the world gets the local
    // velocity (2, 0, 0).
    const auto linearVelocity = toBody.transformVector(body.getVelocity());
    const auto angularVelocity = toBody.transformVector(body.getAngularVelocity());
    return {
        createRealAssignment("initial_local_linear_velocity.x", linearVelocity.x),
        createRealAssignment("initial_local_linear_velocity.y", linearVelocity.y),
        createRealAssignment("initial_local_linear_velocity.z", linearVelocity.z),
        createRealAssignment("initial_local_angular_velocity.x", angularVelocity.x),
        createRealAssignment("initial_local_angular_velocity.y", angularVelocity.y),
        createRealAssignment("initial_local_angular_velocity.z", angularVelocity.z),
    };
}

std::vector<velmora::VarAssignPtr>
KvoToVelmoraMapper::mapInertiaTensor(const std::vector<velmora::Token>& prefix,
                                     const kvo::SPDMatrix3x3& tensor) const
{
    // All nine elements are written although the tensor is symmetric, so e10 and e01 carry the
    // same value. The pairs are row and column: {1, 0} becomes e10 and reads tensor(1, 0).
    static constexpr int elements[][2]{{0, 0}, {1, 0}, {2, 0}, {1, 1}, {0, 1},
                                       {0, 2}, {2, 2}, {1, 2}, {2, 1}};
    std::vector<velmora::VarAssignPtr> members;
    for (const auto& [row, column] : elements) {
        members.push_back(createPrefixedRealAssignment(
            prefix, "e" + std::to_string(row) + std::to_string(column), tensor(row, column)));
    }
    return members;
}

} // namespace kvovelmora
