/*
 * Reads what acts between objects: friction models, contact materials, disabled pairs of groups,
 * constraints and their controllers. Friction models are given no identity and are addressed by
 * their position in m_frictionModels, so they must be read before the contact materials that use
 * them. Constraints look up their assembly and bodies, and controllers look up their constraint,
 * so those must be recorded first. The rows of constraints and controllers share one flat layout,
 * which setRows unpacks after its caller has asked for a list of the right length.
 */
#include "SceneJoints.h"
#include "SceneObjectReader.h"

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

#include <algorithm>
#include <cmath>
#include <deque>
#include <string_view>

namespace kvoIO::scene {

namespace {

// Called before each append, so a list that holds the maximum refuses the next pair. Testing for
// equality is enough because the lists grow by one pair at a time.
void refuseMorePairs(std::size_t held)
{
    if (held == maxSceneDisabledPairs) {
        throw ReadError("the document disables more than " + std::to_string(maxSceneDisabledPairs) +
                        " pairs of groups of one kind");
    }
}

// Sets the rows from a flat list of compliance, damping, lower and upper force per row,
// starting at `first`.
void setRows(kvo::ElementaryConstraint& elementary, const std::deque<double>& values,
             std::size_t first)
{
    for (std::size_t row = 0; row < elementary.getNumRows(); ++row) {
        // With first at 12, row 2 takes the values at 20 to 23. The list must hold at least first
        // + 4 * getNumRows() numbers; callers see to that by the length they pass to numbers().
        const auto v = values.begin() + static_cast<std::ptrdiff_t>(first + 4 * row);
        const int at = static_cast<int>(row);
        elementary.setCompliance(v[0], at);
        elementary.setDamping(v[1], at);
        elementary.setForceRange(v[2], v[3], at);
    }
}

} // namespace

void ObjectReader::frictionModels(const Fields& fields, std::size_t)
{
    const auto& kind = fields.text("kind");
    const auto solveType = static_cast<int>(fields.count("solveType", 4));
    // Called only for the oriented kinds, so the others need neither field. Without a reference
    // the frame stays null; with one, it is the frame of the body or geometry named, and a
    // reference that fits neither fails.
    const auto oriented = [&]() {
        kvo::Frame* frame = nullptr;
        if (const auto* reference = fields.reference("referenceFrame")) {
            const auto uuid = parseUuid(*reference);
            if (auto* body = uuid ? lookup<kvo::RigidBody>(*uuid) : nullptr) {
                frame = body->getFrame();
            } else if (auto* geometry = uuid ? lookup<kvoCollide::Geometry>(*uuid) : nullptr) {
                frame = geometry->getFrame();
            } else {
                fields.fail("\"referenceFrame\" names no body or geometry " + *reference);
            }
        }
        return std::pair{frame, fields.vec("primaryDirection")};
    };
    kvo::FrictionModelRef model;
    if (kind == "box") {
        model = new kvo::BoxFrictionModel();
    } else if (kind == "scaleBox") {
        model = new kvo::ScaleBoxFrictionModel();
    } else if (kind == "orientedBox") {
        const auto [frame, direction] = oriented();
        model = new kvo::OrientedBoxFrictionModel(frame, direction);
    } else if (kind == "orientedScaleBox") {
        const auto [frame, direction] = oriented();
        model = new kvo::OrientedScaleBoxFrictionModel(frame, direction);
    } else if (kind == "constantNormalForceOrientedBox") {
        const auto [frame, direction] = oriented();
        model = new kvo::ConstantNormalForceOrientedBoxFrictionModel(
            fields.real("normalForce"), frame, direction, fields.flag("scaleWithDepth"));
    } else if (kind == "iterativeProjectedCone" || kind == "orientedIterativeProjectedCone") {
        kvo::IterativeProjectedConeFriction* cone = nullptr;
        if (kind == "iterativeProjectedCone") {
            cone = new kvo::IterativeProjectedConeFriction();
        } else {
            const auto [frame, direction] = oriented();
            cone = new kvo::OrientedIterativeProjectedConeFrictionModel(frame, direction);
        }
        // model takes hold of the cone before the flag is read, since that read may throw.
        model = cone;
        cone->setEnableDirectExactConeProjection(fields.flag("exactCone"));
    } else {
        fields.fail("has an unknown kind \"" + kind + "\"");
    }
    if (!model->setSolveType(solveType)) {
        fields.fail("has an unknown solve type");
    }
    // The position is the model's only address: contactMaterials uses it as an index, so the order
    // of the entries must be kept.
    m_frictionModels.push_back(model);
}

void ObjectReader::contactMaterials(const Fields& fields, std::size_t)
{
    auto& material1 = require<kvo::Material>(fields, "material1", "material");
    auto& material2 = require<kvo::Material>(fields, "material2", "material");
    // Ordering the two addresses makes A with B and B with A the same key, so a second contact
    // material for the pair fails whichever way round it names them.
    if (!m_contactPairs.emplace(std::min(&material1, &material2), std::max(&material1, &material2))
             .second) {
        fields.fail("serves a pair of materials that another contact material serves");
    }
    kvo::ContactMaterialRef contact = new kvo::ContactMaterial(&material1, &material2);
    identify(*contact, fields);
    contact->setYoungsModulus(fields.real("youngsModulus"));
    contact->setDamping(fields.real("damping"));
    contact->setRestitution(fields.real("restitution"));
    contact->setUseContactAreaApproach(fields.flag("useContactArea"));
    contact->setAdhesion(fields.real("adhesion"), fields.real("adhesiveOverlap"));
    const auto friction = fields.reals<2>("friction");
    const auto tangential = fields.reals<2>("tangentialRestitution");
    for (int direction = 0; direction < 2; ++direction) {
        contact->setFrictionCoefficient(friction[direction], direction);
        contact->setTangentialRestitution(tangential[direction], direction);
    }
    const auto& model = fields.at("frictionModel");
    if (model.type != scene::Scalar::Type::NONE) {
        // The limit is the last position, 1 for two models. With no models it is 0 instead of a
        // wrapped size() - 1, and an index of 0 is then refused below.
        const auto index = fields.count(model, "frictionModel",
                                        m_frictionModels.empty() ? 0 : m_frictionModels.size() - 1);
        if (m_frictionModels.empty()) {
            fields.fail("names a friction model where there is none");
        }
        contact->setFrictionModel(m_frictionModels[index].get());
    }
    m_contactMaterials.push_back(contact);
    record(*contact);
}

void ObjectReader::disabledIdPair(const Fields& fields)
{
    // Ids and names are counted apart, so each kind may reach the maximum.
    refuseMorePairs(m_disabledIds.size());
    const auto pair = fields.pair();
    m_disabledIds.emplace_back(static_cast<std::uint32_t>(fields.count(pair[0], "group")),
                               static_cast<std::uint32_t>(fields.count(pair[1], "group")));
}

void ObjectReader::disabledNamePair(const Fields& fields)
{
    refuseMorePairs(m_disabledNames.size());
    const auto pair = fields.pair();
    m_disabledNames.emplace_back(kvo::Name(fields.text(pair[0], "group")),
                                 kvo::Name(fields.text(pair[1], "group")));
}

// Makes the constraint from its kind first, because the finished object tells how many elementary
// constraints and rows the lists must match. It joins its assembly only after all its values have
// been read and accepted.
void ObjectReader::constraints(const Fields& fields, std::size_t)
{
    const auto kinds = scene::jointKinds();
    const auto& name = fields.text("kind");
    const auto kind =
        std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.name == name; });
    if (kind == kinds.end()) {
        fields.fail("has an unknown kind \"" + name + "\"");
    }
    auto& assembly = require<kvoSDK::Assembly>(fields, "assembly", "assembly");
    kvo::FrameRef frame1 = new kvo::Frame();
    kvo::FrameRef frame2 = new kvo::Frame();
    fields.frame(*frame1, "rotate1", "translate1");
    fields.frame(*frame2, "rotate2", "translate2");
    auto constraint = kind->make(find<kvo::RigidBody>(fields, "body1", "body"), frame1.get(),
                                 find<kvo::RigidBody>(fields, "body2", "body"), frame2.get());
    identify(*constraint, fields);
    constraint->setName(fields.name());
    constraint->setEnable(fields.flag("enable"));
    if (!constraint->setSolveType(static_cast<int>(fields.count("solveType", 5)))) {
        fields.fail("has an unknown solve type");
    }
    const auto& names = fields.array("elementaryNames", constraint->getNumElementaryConstraints());
    const auto& enables =
        fields.array("elementaryEnables", constraint->getNumElementaryConstraints());
    const auto& values = fields.numbers("rows", 4 * constraint->getNumRows());
    // Where the current elementary constraint's values start. With elementary constraints of 3, 1
    // and 2 rows, they start at 0, 12 and 16, and the whole list holds 24 numbers.
    std::size_t first = 0;
    for (std::size_t e = 0; e < constraint->getNumElementaryConstraints(); ++e) {
        auto& elementary = *constraint->getElementaryConstraint(e);
        elementary.setName(kvo::Name(fields.text(names[e], "elementaryNames")));
        // The type is tested before the flag is read, so that a number or a text does not pass for
        // true or false.
        if (enables[e].type != scene::Scalar::Type::BOOLEAN) {
            fields.fail("\"elementaryEnables\" is not a list of true or false");
        }
        elementary.setEnable(enables[e].flag);
        setRows(elementary, values, first);
        first += 4 * elementary.getNumRows();
    }
    // Stays empty when the document gives none; setSlack is called all the same and decides
    // whether that fits the kind.
    std::vector<double> slack;
    if (fields.has("slack")) {
        const auto& play = fields.numbers("slack");
        slack.assign(play.begin(), play.end());
    }
    if (!scene::setSlack(*constraint, slack)) {
        fields.fail("has play that does not fit its kind");
    }
    assembly.add(constraint.get());
    record(*constraint);
}

// There are two ways to a controller: the slot "secondary" makes a new one and adds it to the
// constraint, while any other slot picks one the constraint already has. Both ways then share the
// code that sets the rows and the values of the kind.
void ObjectReader::controllers(const Fields& fields, std::size_t)
{
    auto& constraint = require<kvo::Constraint>(fields, "constraint", "constraint");
    const auto& slot = fields.text("slot");
    const auto& kind = fields.text("kind");
    const auto dof = fields.count("dof");
    kvo::ElementaryConstraintRef controller;
    if (slot == "secondary") {
        const auto& angles = constraint.getAttachmentPair()->getAngles();
        // Called only by the kinds that work on an angle, so dof is not checked for "elementary".
        // With 2 angles, dof 0 and 1 pass and 2 fails.
        const auto data = [&]() {
            if (dof >= angles.size()) {
                fields.fail("names an angle the constraint does not have");
            }
            return kvo::ConstraintAngleBasedData(constraint.getAttachmentPair(), angles[dof].get());
        };
        if (kind == "targetSpeed") {
            controller = new kvo::TargetSpeedController(data());
        } else if (kind == "range") {
            controller = new kvo::RangeController(data());
        } else if (kind == "lock") {
            controller = new kvo::LockController(data());
        } else if (kind == "friction") {
            controller = new kvo::FrictionController(data());
        } else if (kind == "elementary") {
            // Kind and axis take turns in this list: 0, 2, 1, 0 gives the pairs (0, 2) and (1, 0).
            // The limit of 2 suits the axis; the kind has the tighter limit of 1, which the loop
            // tests before casting to the enum.
            const auto& flat = fields.counts("dofs", 2);
            if (flat.size() % 2 != 0) {
                fields.fail("\"dofs\" is not a list of pairs");
            }
            std::vector<kvo::Dof> dofs;
            for (std::size_t d = 0; d < flat.size(); d += 2) {
                if (flat[d] > 1) {
                    fields.fail("\"dofs\" is not a whole number up to 1");
                }
                dofs.push_back({static_cast<kvo::Dof::Kind>(flat[d]),
                                static_cast<kvo::Dof::Axis>(flat[d + 1])});
            }
            controller = new kvo::ElementaryConstraint(dofs);
        } else {
            fields.fail("has an unknown kind \"" + kind + "\"");
        }
        constraint.addSecondaryConstraint(fields.name(), controller.get());
    } else {
        const auto builtIns = scene::builtInControllers(constraint);
        const auto found = std::find_if(builtIns.begin(), builtIns.end(), [&](const auto& b) {
            return b.slot == slot && b.dof == dof;
        });
        if (found == builtIns.end()) {
            fields.fail("names a controller the constraint does not have");
        }
        // This controller is already part of the constraint, so it is renamed in place and not
        // added.
        controller = found->controller;
        controller->setName(fields.name());
    }
    controller->setEnable(fields.flag("enable"));
    // The length asked for comes from the controller's own row count, so the controller must have
    // been made or found by now.
    setRows(*controller, fields.numbers("rows", 4 * controller->getNumRows()), 0);
    // The object's real type and the document's kind must agree before values of that kind are
    // read. A built-in range controller listed as "lock" matches none of the typed branches and
    // ends in the failure below. A plain "elementary" has no further values and is accepted only
    // in the slot "secondary".
    auto* target = controller.get();
    if (auto* motor = dynamic_cast<kvo::TargetSpeedController*>(target);
        motor && kind == "targetSpeed") {
        motor->setSpeed(fields.real("speed"));
        motor->setLockedAtZeroSpeed(fields.flag("lockedAtZeroSpeed"));
    } else if (auto* range = dynamic_cast<kvo::RangeController*>(target);
               range && kind == "range") {
        const auto r = fields.reals<2>("range");
        range->setRange(r[0], r[1]);
    } else if (auto* lock = dynamic_cast<kvo::LockController*>(target); lock && kind == "lock") {
        lock->setPosition(fields.real("position"));
    } else if (auto* friction = dynamic_cast<kvo::FrictionController*>(target);
               friction && kind == "friction") {
        friction->setFrictionCoefficient(fields.real("coefficient"));
        const auto r = fields.reals<2>("minimumRange");
        friction->setMinimumStaticFrictionForceRange(r[0], r[1]);
    } else if (kind != "elementary" || slot != "secondary") {
        fields.fail("has a kind that does not fit its slot");
    }
}

} // namespace kvoIO::scene
