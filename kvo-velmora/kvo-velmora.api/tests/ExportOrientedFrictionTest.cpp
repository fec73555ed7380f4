// Oriented friction in exported text: the reference body or geometry is named by the root
// system's member of the contact model, so that the path resolves where the members live, and
// the friction is oriented again when the text is loaded and mapped.

#include "ExportSupport.h"

#include "kvovelmora/KvoVelmoraApi.h"
#include "kvovelmora/KvoVelmoraErrorFormatter.h"

#include "kvovelmora/Export/KvoToVelmoraMapper.h"

#include "kvo/AutoInit.h"
#include "kvo/FrictionOrientation.h"
#include "kvo/OrientedBoxFrictionModel.h"
#include "kvo/OrientedIterativeProjectedConeFrictionModel.h"
#include "kvo/OrientedScaleBoxFrictionModel.h"
#include "kvoSDK/MaterialManager.h"
#include "kvoSDK/Simulation.h"
#include "velmora/LogCapture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

// The friction's reference frame, named by the body or geometry that owns it, and its primary
// direction.
std::string describeOrientation(const kvoSDK::Assembly& assembly, const kvo::FrictionModel* model)
{
    const auto* oriented = dynamic_cast<const kvo::FrictionOrientation*>(model);
    if (oriented == nullptr) {
        return "not oriented";
    }
    std::string owner = "another frame";
    const auto* frame = oriented->getReferenceFrame();
    for (const auto& body : assembly.getRigidBodies()) {
        if (frame == body->getFrame()) {
            owner = "body " + body->getName().str();
        }
        for (const auto& geometry : body->getGeometries()) {
            if (frame == geometry->getFrame()) {
                owner = "geometry " + geometry->getName().str();
            }
        }
    }
    for (const auto& geometry : assembly.getGeometries()) {
        if (frame == geometry->getFrame()) {
            owner = "geometry " + geometry->getName().str();
        }
    }
    const auto& d = oriented->getPrimaryDirection();
    return fmt::format("{}, direction ({}, {}, {})", owner, d.x, d.y, d.z);
}

// The friction's primary direction in world coordinates.
kvo::Vec3 worldDirection(const kvo::FrictionModel* model)
{
    const auto* oriented = dynamic_cast<const kvo::FrictionOrientation*>(model);
    return oriented->getReferenceFrame()->getMatrix().transformVector(
        oriented->getPrimaryDirection());
}

class ExportOrientedFriction : public ::testing::Test {
protected:
    // The text loaded through the loading API into a fresh simulation; no error is expected.
    Result load(const std::string& text)
    {
        loaded = new kvoSDK::Simulation();
        auto result = load_from_string(loaded.get(), text, bundles.path().string());
        KvoVelmoraErrorFormatter formatter;
        std::vector<std::string> errors;
        for (const auto& error : result.errors()) {
            errors.push_back(formatter.format(*error));
        }
        EXPECT_EQ(errors, std::vector<std::string>{}) << text;
        return result;
    }

    // The friction model of the loaded simulation's contact material between the material
    // named `first` and another.
    const kvo::FrictionModel* loadedFriction(const std::string& first) const
    {
        for (const auto& contact : loaded->getMaterialManager()->getContactMaterialVector()) {
            if (contact->getMaterial1()->getName().str() == first) {
                return contact->getFrictionModel();
            }
        }
        ADD_FAILURE() << "no contact material of " << first;
        return nullptr;
    }

    kvo::AutoInit init;
    test::TempFolder bundles{"kvo-oriented-friction-"};
    kvoSDK::SimulationRef loaded;
};

// Text as the exporter writes it: the friction model with its trait, the contact model with the
// friction's other members, and the reference in the root system's member of the contact model,
// relative to the root system.
std::string orientedScene(const std::string& trait, const std::string& reference)
{
    return R"(const steel is Physics.Charges.LinearElasticMaterial:
    unique_name: "steel"

const rubber is Physics.Charges.LinearElasticMaterial:
    unique_name: "rubber"

DryBoxFrictionC is Physics.Interactions.Dissipation.DryBoxFriction:
    with Physics3D.Interactions.SurfaceContact.)" +
           trait + R"(
    .kvo_friction_solve_type: "DIRECT"

C is Physics.Interactions.SurfaceContact.Model:
    material_1: steel
    material_2: rubber
    friction becomes DryBoxFrictionC:
        coefficient: 0.3
        secondary_coefficient: 0.2
        primary_direction.x: 0.0
        primary_direction.y: 1.0
        primary_direction.z: 0.0

b_g_0 is Physics3D.Charges.Box:
    material: steel

b is Physics3D.Bodies.RigidBody:
    b_g_0 is b_g_0

Root_f_0 is Physics3D.Charges.Box:
    material: rubber

Root is Physics3D.System:
    Root_f_0 is Root_f_0
    b is b
    C is C:
        )" +
           reference + "\n";
}

TEST_F(ExportOrientedFriction, ANestedReferenceInTheRootSystemLoadsAndOrientsTheFriction)
{
    const struct {
        std::string trait;
        std::string reference;
        std::string orientation;
    } cases[] = {
        {"BodyOrientedFrictionTrait", "friction.reference_body: b", "body b, direction (0, 1, 0)"},
        {"GeometryOrientedFrictionTrait", "friction.reference_geometry: b.b_g_0",
         "geometry b_g_0, direction (0, 1, 0)"},
        {"GeometryOrientedFrictionTrait", "friction.reference_geometry: Root_f_0",
         "geometry Root_f_0, direction (0, 1, 0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        const auto result = load(orientedScene(c.trait, c.reference));
        EXPECT_EQ(describeOrientation(*result.assembly(), loadedFriction("steel")), c.orientation);
    }
}

// An engine scene of oriented frictions, one contact material per row, each between materials
// of its own: body b (turned) with geometry g (turned, its one shape turned again), a free
// geometry f, and references the export cannot write.
class OrientedFrictionScene : public ExportOrientedFriction {
protected:
    OrientedFrictionScene()
    {
        body->getFrame()->setLocalRotate(kvo::Quat::fromAxisAngle(kvo::Vec3(1, 0, 0), M_PI / 2));
        // The shape turned by 90 degrees about z in its geometry, as the shape rows (0, 1, 0),
        // (-1, 0, 0), (0, 0, 1) say.
        inBody = test::geometry(
            "g", test::box(1, 2, 3),
            kvo::AffineMatrix4x4(kvo::Quat::fromAxisAngle(kvo::Vec3(0, 1, 0), M_PI / 2),
                                 kvo::Vec3(0, 0, 1)));
        inBody->getShape()->setLocalTransform(kvo::AffineMatrix4x4(
            kvo::Quat::fromAxisAngle(kvo::Vec3(0, 0, 1), M_PI / 2), kvo::Vec3(0.5, 0, 0)));
        body->add(inBody.get());
        assembly->add(body.get());
        free = test::geometry("f", test::box(1, 1, 1));
        assembly->add(free.get());
        // Written: none of these.
        inSubAssembly = test::geometry("s", test::box(1, 1, 1));
        subAssembly->add(inSubAssembly.get());
        subAssembly->add(subBody.get());
        assembly->add(subAssembly.get());
        body->add(shapeless.get());
    }

    // The contact material of row i, between materials first<i> and second<i>, with the
    // friction model.
    void addContact(std::size_t i, kvo::FrictionModel* friction)
    {
        kvo::MaterialRef first = new kvo::Material(kvo::Name("first" + std::to_string(i)));
        kvo::MaterialRef second = new kvo::Material(kvo::Name("second" + std::to_string(i)));
        auto* manager = simulation->getMaterialManager();
        manager->add(first.get());
        manager->add(second.get());
        auto* contact = manager->getOrCreateContactMaterial(first.get(), second.get());
        contact->setFrictionCoefficient(0.5, kvo::ContactMaterial::PRIMARY_DIRECTION);
        contact->setFrictionCoefficient(0.25, kvo::ContactMaterial::SECONDARY_DIRECTION);
        contact->setFrictionModel(friction);
    }

    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly(kvo::Name("Root"));
    kvoSDK::AssemblyRef subAssembly = new kvoSDK::Assembly(kvo::Name("Sub"));
    kvo::RigidBodyRef body = test::rigidBody("b");
    kvo::RigidBodyRef subBody = test::rigidBody("sb");
    kvoCollide::GeometryRef inBody;
    kvoCollide::GeometryRef free;
    kvoCollide::GeometryRef inSubAssembly;
    kvoCollide::GeometryRef shapeless = new kvoCollide::Geometry();
    kvo::FrameRef loose = new kvo::Frame();
};

TEST_F(OrientedFrictionScene, EachReferenceIsWrittenFromTheRootSystemAndOrientsTheSameWayLoaded)
{
    const kvo::Vec3 direction(0.6, 0.8, 0);
    const std::string bodyLost = "Can't find mapped body for oriented friction model";
    const struct {
        std::string row;
        std::function<kvo::FrictionModel*()> make;
        // The reference as the root system's member of the contact model names it.
        std::string reference;
        // What the loaded friction is oriented by; "not oriented" for a friction written
        // without its orientation, after the error line.
        std::string loaded;
        std::string error;
    } cases[] = {
        {"a box by the body",
         [&] { return new kvo::OrientedBoxFrictionModel(body->getFrame(), direction); },
         "friction.reference_body: b", "body b", ""},
        {"a scale box by the body's geometry, in its first shape's coordinates",
         [&] { return new kvo::OrientedScaleBoxFrictionModel(inBody->getFrame(), direction); },
         "friction.reference_geometry: b.b_g_0", "geometry b_g_0", ""},
        {"a cone by a geometry without a body, named by its root member",
         [&] {
             return new kvo::OrientedIterativeProjectedConeFrictionModel(free->getFrame(),
                                                                         direction);
         },
         "friction.reference_geometry: Root_f_0", "geometry Root_f_0", ""},
        {"a body of a sub-assembly",
         [&] { return new kvo::OrientedBoxFrictionModel(subBody->getFrame(), direction); }, "",
         "not oriented", bodyLost},
        {"a geometry of a sub-assembly",
         [&] { return new kvo::OrientedBoxFrictionModel(inSubAssembly->getFrame(), direction); },
         "", "not oriented", bodyLost},
        {"a geometry without shapes",
         [&] { return new kvo::OrientedBoxFrictionModel(shapeless->getFrame(), direction); }, "",
         "not oriented", bodyLost},
        {"a frame of no body or geometry",
         [&] { return new kvo::OrientedBoxFrictionModel(loose.get(), direction); }, "",
         "not oriented",
         "Can't map oriented friction model, could not find matching body or geometry"},
    };
    std::vector<std::string> errors;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        addContact(i, cases[i].make());
        if (!cases[i].error.empty()) {
            errors.push_back(cases[i].error);
        }
    }
    KvoToVelmoraMapper exporter(simulation.get(), KvoToVelmoraTrimeshMode::INLINE, 17);
    const velmora::log::LogCapture capture(spdlog::level::err);
    const auto document = exporter.assemblyToDocument(assembly);
    EXPECT_EQ(capture.texts(spdlog::level::err), errors);
    const auto rootMembers = test::memberTexts(test::model(document, "Root"));
    const auto contacts = simulation->getMaterialManager()->getContactMaterialVector();
    const auto result = load(test::printed(document));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.row);
        const auto name = contacts[i]->getUuid().str();
        EXPECT_NE(std::find(rootMembers.begin(), rootMembers.end(),
                            fmt::format("`{}` is `{}`{}", name, name,
                                        c.reference.empty() ? "" : ":\n    " + c.reference)),
                  rootMembers.end());
        const auto* original = contacts[i]->getFrictionModel();
        const auto* friction = loadedFriction("first" + std::to_string(i));
        const auto described = describeOrientation(*result.assembly(), friction);
        EXPECT_EQ(described.substr(0, described.find(',')), c.loaded);
        if (c.loaded != "not oriented") {
            const auto before = worldDirection(original);
            const auto after = worldDirection(friction);
            EXPECT_NEAR(after.x, before.x, 1e-12);
            EXPECT_NEAR(after.y, before.y, 1e-12);
            EXPECT_NEAR(after.z, before.z, 1e-12);
        }
    }
}

} // namespace
} // namespace kvovelmora
