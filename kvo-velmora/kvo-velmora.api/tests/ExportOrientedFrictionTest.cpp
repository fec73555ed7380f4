// Oriented friction in exported text: the reference body or geometry is named by the root
// system's member of the contact model, so that the path resolves where the members live, and
// the friction is oriented again when the text is loaded and mapped.

#include "ExportSupport.h"

#include "kvovelmora/KvoVelmoraApi.h"
#include "kvovelmora/KvoVelmoraErrorFormatter.h"

#include "kvo/AutoInit.h"
#include "kvo/FrictionOrientation.h"
#include "kvoSDK/MaterialManager.h"
#include "kvoSDK/Simulation.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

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

    // The friction model of the loaded simulation's one contact material, described.
    std::string loadedOrientation(const Result& result) const
    {
        const auto& contacts = loaded->getMaterialManager()->getContactMaterialVector();
        EXPECT_EQ(contacts.size(), 1U);
        return contacts.size() == 1
                   ? describeOrientation(*result.assembly(), contacts[0]->getFrictionModel())
                   : "no contact material";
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
        EXPECT_EQ(loadedOrientation(result), c.orientation);
    }
}

} // namespace
} // namespace kvovelmora
