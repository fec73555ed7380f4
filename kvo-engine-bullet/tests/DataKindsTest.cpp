// What the solver does not simulate is named once per simulation on an info line, and
// stepping goes on.

#include "Scene.h"
#include "kvo/ContactMaterial.h"
#include "kvo/Hinge.h"
#include "kvo/OrientedBoxFrictionModel.h"
#include "kvoModel/SuctionGripper.h"
#include "kvoPowerLine/PowerLine.h"
#include "kvoPowerLine/RotationalUnit.h"
#include "kvoSDK/MaterialManager.h"
#include "kvoTerrain/Terrain.h"
#include "kvoVehicle/Track.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvoBullet::test {
namespace {

// Builds one scene with a sample of each kind of data the solver leaves alone, steps it and
// compares the whole info log with a fixed list. A second scene, holding only a plain body and an
// empty power line, must log nothing. In both, the capture starts after the scene is built and
// before the run, so it is the stepping that has to write the lines.
TEST(DataKindsTest, EachKindThatStaysDataIsNamedOncePerSimulation)
{
    Scene scene;
    kvo::RigidBody* bucket = scene.body("bucket", nullptr, kvo::Vec3(0, 0, 5));
    kvoPowerLine::PowerLineRef powerLine(new kvoPowerLine::PowerLine());
    scene.assembly->add(powerLine.get());
    // Stays empty, next to a power line that gets a unit: the two together still account for a
    // single line in the list.
    kvoPowerLine::PowerLineRef unused(new kvoPowerLine::PowerLine());
    scene.assembly->add(unused.get());
    // Added after the power line joined the assembly, so its content has to be seen when the scene
    // is stepped.
    powerLine->add(new kvoPowerLine::RotationalUnit());
    scene.assembly->add(new kvoVehicle::Track(10, 0.5, 0.1, 0.0));
    scene.assembly->add(new kvoModel::SuctionGripper(bucket));
    kvoTerrain::TerrainRef terrain(new kvoTerrain::Terrain(4, 4, 0.5, 1.0));
    terrain->add(new kvoTerrain::Shovel(bucket, kvo::Line(kvo::Vec3(), kvo::Vec3(1, 0, 0)),
                                        kvo::Line(kvo::Vec3(0, 0, -1), kvo::Vec3(1, 0, -1)),
                                        kvo::Vec3(0, 1, 0)));
    scene.assembly->add(terrain.get());
    kvo::ref_ptr<kvo::Hinge> hinge(
        new kvo::Hinge(bucket, new kvo::Frame(), nullptr, new kvo::Frame()));
    // The list below has no line for a hinge's solve type; the one on solve types comes from the
    // friction model.
    hinge->setSolveType(kvo::Constraint::ITERATIVE);
    scene.assembly->add(hinge.get());
    kvo::MaterialRef soil(new kvo::Material("soil"));
    kvo::ContactMaterialRef contact(new kvo::ContactMaterial(soil.get(), soil.get()));
    contact->setAdhesion(10.0, 0.01);
    auto* friction = new kvo::OrientedBoxFrictionModel(bucket->getFrame(), kvo::Vec3(1, 0, 0));
    friction->setSolveType(2);
    contact->setFrictionModel(friction);
    // No geometry here is given this material, so registering the contact material must be enough
    // for its adhesion and friction model to be named.
    scene.simulation->getMaterialManager()->add(contact.get());

    velmora::log::LogCapture capture(spdlog::level::info);
    scene.run(0.1);
    // Compares whole vectors, so a repeated line, an extra one or another order fails too. The
    // order is not that of adding: the terrain's line comes before the power line's.
    EXPECT_EQ(capture.texts(spdlog::level::info),
              (std::vector<std::string>{
                  "Terrains are not deformed: they collide as their height fields",
                  "Shovels are not simulated: they stay data",
                  "Power lines and drive trains are not simulated: they stay data",
                  "Tracks are not simulated: they stay data",
                  "Suction grippers are not simulated: they stay data",
                  "Contact adhesion is not simulated: it stays data",
                  "Oriented friction is not simulated: such contacts use plain friction",
                  "Friction solve types are not simulated: every contact is solved iteratively",
              }));
    // The bucket was made at z = 5, so any drop shows that the steps still moved it.
    EXPECT_LT(position(bucket).z, 5.0) << "the bucket still falls";
}

TEST(DataKindsTest, AnEmptyPowerLineAndDefaultsAreNotNamed)
{
    Scene scene;
    scene.body("box", nullptr, kvo::Vec3());
    scene.assembly->add(new kvoPowerLine::PowerLine());
    velmora::log::LogCapture capture(spdlog::level::info);
    scene.run(0.1);
    EXPECT_TRUE(capture.texts(spdlog::level::info).empty());
}

} // namespace
} // namespace kvoBullet::test
