#include "kvoIO/SceneFile.h"
#include "kvo/ConstantNormalForceOrientedBoxFrictionModel.h"
#include "kvo/Hinge.h"
#include "kvo/LockController.h"
#include "kvo/OrientedIterativeProjectedConeFrictionModel.h"
#include "kvo/RangeController.h"
#include "kvo/ScaleBoxFrictionModel.h"
#include "kvo/SlackCylindricalJoint.h"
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
#include "kvoPowerLine/RotationalUnit.h"
#include "kvoVehicle/Track.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

using kvoIO::SceneFormat;

constexpr double inf = std::numeric_limits<double>::infinity();

// A small scene that sets every value the format carries away from its default.
struct Scene {
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly("root");

    Scene()
    {
        assembly->getFrame()->setLocalTranslate({1.0, -0.0, 2.0});
        auto* steel = new kvo::Material("steel");
        steel->getBulkMaterial()->setDensity(7800.5);
        steel->getBulkMaterial()->setYoungsModulus(2.1e11);
        auto* rubber = new kvo::Material("rubber");
        auto* spare = new kvo::Material("spare");
        simulation->getMaterialManager()->add(spare);

        kvo::RigidBodyRef body = new kvo::RigidBody("arm");
        body->setLocalTransform(
            kvo::AffineMatrix4x4(kvo::Quat::fromAxisAngle({0.0, 0.0, 1.0}, 0.7), {0.1, 0.2, 0.3}));
        body->getCmFrame()->setLocalTranslate({0.01, 0.0, -0.02});
        body->setVelocity({1.0, 2.0, 3.0});
        body->setAngularVelocity({-1.0, 0.5, 0.25});
        body->setMotionControl(kvo::RigidBody::KINEMATICS);
        body->getMassProperties()->setMass(12.5);
        body->getMassProperties()->setInertiaTensor(
            kvo::SPDMatrix3x3(kvo::Matrix3x3(1.0, 0.1, 0.2, 0.1, 2.0, 0.3, 0.2, 0.3, 3.0)));
        body->getMassProperties()->setAutoGenerateMask(2);

        kvoCollide::ShapeGroupRef group = new kvoCollide::ShapeGroup();
        kvoCollide::BoxRef box = new kvoCollide::Box({0.5, 0.25, -0.0});
        box->setRenderData(new kvoCollide::RenderData({0.1, 0.2, 0.3, 0.5}));
        box->setLocalTransform(
            kvo::AffineMatrix4x4(kvo::Quat::fromAxisAngle({2.0, -1.0, 0.5}, 0.7), {0.0, 0.0, 1.0}));
        group->add(box.get());
        group->add(new kvoCollide::Sphere(inf));
        group->add(new kvoCollide::Capsule(0.1, 0.4));
        group->add(new kvoCollide::Cylinder(0.2, std::nan("")));
        group->add(new kvoCollide::Convex({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -inf}}));
        group->add(
            new kvoCollide::Trimesh({{0, 0, 0}, {1, 0, 0}, {0, -0.0, 1}}, {0, 1, 2, 2, 1, 0}, 64));
        kvoCollide::HeightFieldRef field = new kvoCollide::HeightField(2, 3, 4.0, 6.0);
        field->setHeight(1, 2, 0.75);
        group->add(field.get());
        kvoCollide::GeometryRef hull = new kvoCollide::Geometry(group.get());
        hull->setName("hull");
        hull->setMaterial(steel);
        hull->setEnableCollisions(false);
        hull->setEnableMassProperties(false);
        hull->addGroup(7u);
        hull->addGroup(3u);
        hull->addGroup(kvo::Name("wheels"));
        body->add(hull.get());
        body->add(new kvoCollide::Geometry());
        assembly->add(body.get());

        kvoCollide::GeometryRef ground = new kvoCollide::Geometry(new kvoCollide::Box({9, 9, 1}));
        ground->setName("ground");
        ground->setMaterial(rubber);
        ground->setLocalTransform(kvo::AffineMatrix4x4(kvo::Quat(), {0, 0, -1}));
        assembly->add(ground.get());

        kvoSDK::AssemblyRef sub = new kvoSDK::Assembly("sub");
        sub->getFrame()->setLocalRotate(kvo::Quat::fromAxisAngle({1.0, 0.0, 0.0}, 0.3));
        kvoSDK::AssemblyRef subSub = new kvoSDK::Assembly("subSub");
        subSub->add(new kvo::RigidBody("deep"));
        sub->add(subSub.get());
        sub->add(new kvo::RigidBody("inner"));
        assembly->add(sub.get());

        kvo::ObserverFrameRef tip =
            new kvo::ObserverFrame(body.get(), kvo::AffineMatrix4x4(kvo::Quat(), {0.0, 0.0, 0.5}));
        tip->setName("tip");
        assembly->add(tip.get());
        assembly->add(new kvo::ObserverFrame());

        auto* manager = simulation->getMaterialManager();
        auto* contact = manager->getOrCreateContactMaterial(steel, rubber);
        contact->setYoungsModulus(1e8);
        contact->setDamping(0.075);
        contact->setRestitution(0.4);
        contact->setUseContactAreaApproach(true);
        contact->setAdhesion(10.0, 0.001);
        contact->setFrictionCoefficient(0.6, kvo::ContactMaterial::PRIMARY_DIRECTION);
        contact->setFrictionCoefficient(0.3, kvo::ContactMaterial::SECONDARY_DIRECTION);
        contact->setTangentialRestitution(0.2, kvo::ContactMaterial::SECONDARY_DIRECTION);
        contact->setFrictionModel(new kvo::ConstantNormalForceOrientedBoxFrictionModel(
            50.0, hull->getFrame(), {0.0, 1.0, 0.0}, true, kvo::FrictionModel::ITERATIVE));
        auto* cone =
            new kvo::OrientedIterativeProjectedConeFrictionModel(body->getFrame(), {1.0, 0.0, 0.0});
        cone->setEnableDirectExactConeProjection(true);
        manager->getOrCreateContactMaterial(rubber, rubber)->setFrictionModel(cone);
        manager->getOrCreateContactMaterial(steel, steel)
            ->setFrictionModel(new kvo::ScaleBoxFrictionModel(kvo::FrictionModel::SPLIT));
        manager->getOrCreateContactMaterial(spare, steel)->setFrictionModel(cone);

        kvo::FrameRef attachment = new kvo::Frame();
        attachment->setLocalTranslate({0.0, 0.0, -0.5});
        kvo::HingeRef hinge =
            new kvo::Hinge(body.get(), attachment.get(), sub->getRigidBodies()[0].get(), nullptr);
        hinge->setName("elbow");
        hinge->setSolveType(kvo::Constraint::ITERATIVE);
        hinge->setCompliance(1e-8, 4);
        hinge->setDamping(0.125, 0);
        hinge->getElementaryConstraint(0)->setForceRange(-5.0, inf, 1);
        hinge->getElementaryConstraint(1)->setName("rotational");
        hinge->getMotor1D()->setEnable(true);
        hinge->getMotor1D()->setSpeed(-0.0);
        hinge->getMotor1D()->setLockedAtZeroSpeed(true);
        hinge->getRange1D()->setRange(-1.5, 1.5);
        hinge->getFrictionController()->setMinimumStaticFrictionForceRange(-2.0, 3.0);
        auto* spring = new kvo::LockController(hinge->getLock1D()->getData());
        spring->setPosition(0.25);
        spring->setCompliance(1e-4);
        hinge->addSecondaryConstraint("spring", spring);
        hinge->addSecondaryConstraint(
            "extra", new kvo::ElementaryConstraint({{kvo::Dof::ROTATIONAL, kvo::Dof::NORMAL}}));
        subSub->add(hinge.get());
        kvo::SlackCylindricalJointRef slack =
            new kvo::SlackCylindricalJoint(nullptr, nullptr, body.get(), nullptr);
        slack->setEnable(false);
        slack->setSlackParameters({0.01, 0.02}, 0.003);
        slack->getRange1D(1)->setEnable(true);
        assembly->add(slack.get());

        simulation->getSpace()->setEnablePair(3u, 7u, false);
        simulation->getSpace()->setEnablePair(7u, 3u, false);
        simulation->getSpace()->setEnablePair(kvo::Name("wheels"), kvo::Name(""), false);
    }
};

std::string written(const Scene& scene, SceneFormat format)
{
    const auto bytes = kvoIO::writeScene(*scene.simulation, *scene.assembly, format);
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or("");
}

// A scene read back from a document, into a fresh simulation and assembly.
Scene readBack(const std::string& bytes, SceneFormat format)
{
    Scene empty;
    empty.simulation = new kvoSDK::Simulation();
    empty.assembly = new kvoSDK::Assembly();
    std::string error;
    EXPECT_TRUE(kvoIO::readScene(bytes, format, *empty.simulation, *empty.assembly, &error))
        << error;
    return empty;
}

class SceneFormatTest : public ::testing::TestWithParam<SceneFormat> {};

INSTANTIATE_TEST_SUITE_P(BothForms, SceneFormatTest,
                         ::testing::Values(SceneFormat::TEXT, SceneFormat::BINARY));

// The document holds every carried value, so a scene read back writes the same bytes again;
// the checks after that make sure the values went into the objects, not only into the text.
TEST_P(SceneFormatTest, ReadBackWritesTheSameBytesAndKeepsEveryValue)
{
    const Scene scene;
    const auto first = written(scene, GetParam());
    const auto copy = readBack(first, GetParam());
    EXPECT_EQ(written(copy, GetParam()), first);

    const auto& assembly = *copy.assembly;
    EXPECT_EQ(assembly.getName().str(), "root");
    EXPECT_EQ(assembly.getUuid(), scene.assembly->getUuid());
    EXPECT_TRUE(std::signbit(assembly.getFrame()->getLocalTranslate().y));
    ASSERT_EQ(assembly.getRigidBodies().size(), 1u);
    const auto& body = *assembly.getRigidBodies()[0];
    const auto& original = *scene.assembly->getRigidBodies()[0];
    EXPECT_EQ(body.getUuid(), original.getUuid());
    EXPECT_EQ(body.getLocalTransform(), original.getLocalTransform());
    EXPECT_EQ(body.getMotionControl(), kvo::RigidBody::KINEMATICS);
    EXPECT_EQ(body.getMassProperties()->getInertiaTensor(),
              original.getMassProperties()->getInertiaTensor());
    ASSERT_EQ(body.getGeometries().size(), 2u);
    const auto& hull = *body.getGeometries()[0];
    EXPECT_EQ(hull.getGroups().getIds(), (std::vector<std::uint32_t>{7, 3}));
    EXPECT_EQ(hull.getMaterial()->getName().str(), "steel");
    const auto shapes = hull.getShapes();
    ASSERT_EQ(shapes.size(), 7u);
    EXPECT_TRUE(std::signbit(static_cast<kvoCollide::Box&>(*shapes[0]).getHalfExtents().z));
    EXPECT_EQ(shapes[0]->getLocalTransform(), scene.assembly->getRigidBodies()[0]
                                                  ->getGeometries()[0]
                                                  ->getShapes()[0]
                                                  ->getLocalTransform());
    EXPECT_EQ(shapes[0]->getRenderData()->getColor(),
              (kvoCollide::RenderData::Color{0.1, 0.2, 0.3, 0.5}));
    EXPECT_EQ(static_cast<kvoCollide::Sphere&>(*shapes[1]).getRadius(), inf);
    EXPECT_TRUE(std::isnan(static_cast<kvoCollide::Cylinder&>(*shapes[3]).getHeight()));
    const auto& mesh = static_cast<kvoCollide::Trimesh&>(*shapes[5]);
    EXPECT_EQ(mesh.getIndices(), (std::vector<std::uint32_t>{0, 1, 2, 2, 1, 0}));
    EXPECT_TRUE(std::signbit(mesh.getVertices()[2].y));
    EXPECT_EQ(static_cast<kvoCollide::HeightField&>(*shapes[6]).getHeight(1, 2), 0.75);
    ASSERT_EQ(assembly.getObserverFrames().size(), 2u);
    EXPECT_EQ(assembly.getObserverFrames()[0]->getRigidBody(), &body);
    ASSERT_EQ(assembly.getAssemblies().size(), 1u);
    const auto& subSub = *assembly.getAssemblies()[0]->getAssemblies()[0];
    EXPECT_EQ(subSub.getName().str(), "subSub");
    ASSERT_EQ(subSub.getConstraints().size(), 1u);
    const auto* hinge = dynamic_cast<kvo::Hinge*>(subSub.getConstraints()[0].get());
    ASSERT_NE(hinge, nullptr);
    EXPECT_EQ(hinge->getBodyAt(0), &body);
    EXPECT_EQ(hinge->getBodyAt(1), assembly.getAssemblies()[0]->getRigidBodies()[0].get());
    EXPECT_EQ(hinge->getCompliance(4), 1e-8);
    EXPECT_EQ(hinge->getForceRange(1), kvo::RangeReal(-5.0, inf));
    EXPECT_TRUE(std::signbit(hinge->getMotor1D()->getSpeed()));
    EXPECT_EQ(hinge->getRange1D()->getRange(), kvo::RangeReal(-1.5, 1.5));
    ASSERT_EQ(hinge->getNumSecondaryConstraints(), 2u);
    const auto* spring =
        dynamic_cast<kvo::LockController*>(hinge->getSecondaryConstraint("spring"));
    ASSERT_NE(spring, nullptr);
    EXPECT_EQ(spring->getData().getAngle(), hinge->getLock1D()->getData().getAngle());
    EXPECT_EQ(spring->getPosition(), 0.25);
    const auto* slack =
        dynamic_cast<kvo::SlackCylindricalJoint*>(assembly.getConstraints()[0].get());
    ASSERT_NE(slack, nullptr);
    EXPECT_EQ(slack->getSlackAngle(), 0.003);
    EXPECT_EQ(slack->getBodyAt(0), nullptr);

    const auto& contacts = copy.simulation->getMaterialManager()->getContactMaterialVector();
    ASSERT_EQ(contacts.size(), 4u);
    const auto* constant = dynamic_cast<kvo::ConstantNormalForceOrientedBoxFrictionModel*>(
        contacts[0]->getFrictionModel());
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->getReferenceFrame(), hull.getFrame());
    EXPECT_EQ(contacts[1]->getFrictionModel(), contacts[3]->getFrictionModel());
    EXPECT_FALSE(copy.simulation->getSpace()->getEnablePair(kvo::Name("wheels"), kvo::Name("")));
}

// A document whose members come in another order reads back the same: entries that refer to
// tables further on wait for them, whichever those are.
TEST(SceneFileTest, MembersInAnyOrderReadBackTheSame)
{
    const Scene scene;
    const auto text = written(scene, SceneFormat::TEXT);
    const auto document = nlohmann::json::parse(text);
    std::string reversed = "{";
    for (auto member = document.crbegin(); member != document.crend(); ++member) {
        reversed += (reversed.size() > 1 ? ",\n" : "\n");
        reversed += nlohmann::json(member.key()).dump() + ": " + member.value().dump();
    }
    reversed += "\n}\n";
    const auto copy = readBack(reversed, SceneFormat::TEXT);
    EXPECT_EQ(written(copy, SceneFormat::TEXT), text);
}

// A table longer than the writer's blocks of a megabyte, with an entry after the first block:
// the bytes are still exactly what the library writes for the document.
TEST_P(SceneFormatTest, LargeSceneWritesWhatTheLibraryWrites)
{
    Scene scene;
    kvo::RigidBodyRef ground = new kvo::RigidBody("terrain");
    for (int field = 0; field < 4; ++field) {
        kvoCollide::HeightFieldRef heights = new kvoCollide::HeightField(175, 175, 20.0, 20.0);
        for (std::size_t y = 0; y < 175; ++y) {
            for (std::size_t x = 0; x < 175; ++x) {
                heights->setHeight(x, y, 0.001 * static_cast<double>(x * y + 1));
            }
        }
        ground->add(new kvoCollide::Geometry(heights.get()));
    }
    // Before the assembly's own geometries, whose shapes then come after the heights.
    scene.assembly->add(ground.get());
    const auto bytes = written(scene, GetParam());
    ASSERT_GT(bytes.size(), std::size_t{1} << 20);
    std::ostringstream streamed;
    ASSERT_TRUE(kvoIO::writeScene(*scene.simulation, *scene.assembly, GetParam(), streamed));
    EXPECT_TRUE(streamed.str() == bytes);
    if (GetParam() == SceneFormat::TEXT) {
        EXPECT_TRUE(nlohmann::json::parse(bytes).dump(1, '\t') + "\n" == bytes);
    } else {
        std::string again = bytes.substr(0, 12);
        nlohmann::json::to_cbor(nlohmann::json::from_cbor(bytes.substr(12)), again);
        EXPECT_TRUE(again == bytes);
    }
}

// Text holds non-finite numbers as strings; the library alone would write null.
TEST(SceneFileTest, TextSpellsNonFiniteNumbersAndNegativeZero)
{
    const auto text = written(Scene(), SceneFormat::TEXT);
    for (const char* spelling : {"\"inf\"", "\"-inf\"", "\"nan\"", "-0.0"}) {
        EXPECT_NE(text.find(spelling), std::string::npos) << spelling;
    }
}

TEST(SceneFileTest, SameSceneWritesSameBytes)
{
    const Scene scene;
    EXPECT_EQ(written(scene, SceneFormat::BINARY), written(scene, SceneFormat::BINARY));
    EXPECT_EQ(written(scene, SceneFormat::TEXT), written(scene, SceneFormat::TEXT));
}

TEST(SceneFileTest, WhatTheFormatLeavesOutIsWarnedOncePerKind)
{
    Scene scene;
    scene.assembly->add(new kvo::MergedBody());
    scene.assembly->add(new kvo::MergedBody());
    scene.assembly->add(new kvoPowerLine::PowerLine());
    scene.assembly->add(new kvoTerrain::Terrain(2, 2, 1.0, 1.0));
    scene.assembly->add(new kvo::Hinge(new kvo::RigidBody(), nullptr, nullptr, nullptr));
    scene.assembly->add(new kvoVehicle::Track(4, 0.5, 0.1, 100.0));
    scene.assembly->add(new kvoModel::SuctionGripper(scene.assembly->getRigidBodies()[0].get()));
    scene.assembly->add(new kvoDriveTrain::VelocityConstraint(new kvoPowerLine::RotationalUnit()));
    const velmora::log::LogCapture capture(spdlog::level::warn);
    written(scene, SceneFormat::TEXT);
    EXPECT_EQ(capture.texts(spdlog::level::warn),
              (std::vector<std::string>{
                  "Scene files do not carry merged bodies; they are left out",
                  "Scene files do not carry terrains; they are left out",
                  "Scene files do not carry power lines and drive trains; they are left out",
                  "Scene files do not carry tracks; they are left out",
                  "Scene files do not carry grippers; they are left out",
                  "Scene files do not carry constraints on bodies outside the scene; they are "
                  "left out",
                  "Scene files do not carry velocity constraints; they are left out"}));
}

TEST(SceneFileTest, SharedUuidIsRefusedOnWrite)
{
    Scene scene;
    scene.assembly->getRigidBodies()[0]->setUuid(scene.assembly->getUuid());
    std::string error;
    EXPECT_FALSE(kvoIO::writeScene(*scene.simulation, *scene.assembly, SceneFormat::TEXT, &error));
    EXPECT_NE(error.find("used by two objects"), std::string::npos) << error;
    std::ostringstream stream;
    error.clear();
    EXPECT_FALSE(
        kvoIO::writeScene(*scene.simulation, *scene.assembly, SceneFormat::BINARY, stream, &error));
    EXPECT_NE(error.find("used by two objects"), std::string::npos) << error;
    EXPECT_TRUE(stream.str().empty());
}

// Writing into a stream that fails is a failure, with its reason.
TEST(SceneFileTest, FailingStreamIsReported)
{
    const Scene scene;
    std::ostringstream stream;
    stream.setstate(std::ios::badbit);
    std::string error;
    EXPECT_FALSE(
        kvoIO::writeScene(*scene.simulation, *scene.assembly, SceneFormat::TEXT, stream, &error));
    EXPECT_NE(error.find("could not be written"), std::string::npos) << error;
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A member named twice within an entry takes its later value, as a tree of the document would.
TEST(SceneFileTest, MemberNamedTwiceInAnEntryTakesTheLaterValue)
{
    const Scene scene;
    const auto text = written(scene, SceneFormat::TEXT);
    const auto copy = readBack(
        replaced(text, "\"mass\": 12.5", "\"mass\": [true],\n\"mass\": 12.5"), SceneFormat::TEXT);
    EXPECT_EQ(written(copy, SceneFormat::TEXT), text);
}

// The text document changed by `change`.
template <typename Change>
std::string modified(const std::string& text, Change change)
{
    auto document = nlohmann::json::parse(text);
    change(document);
    return document.dump();
}

// A uuid of its own for each number.
std::string numberedUuid(std::size_t number)
{
    const auto digits = std::to_string(number);
    return "00000000-0000-4000-8000-" + std::string(12 - digits.size(), '0') + digits;
}

// `levels` more assemblies, each inside the one before, below the root.
void chainAssemblies(nlohmann::json& document, std::size_t levels)
{
    auto& assemblies = document["assemblies"];
    auto parent = assemblies[0]["uuid"];
    for (std::size_t i = 0; i < levels; ++i) {
        auto entry = assemblies[0];
        entry["parent"] = parent;
        entry["uuid"] = parent = numberedUuid(i);
        assemblies.push_back(entry);
    }
}

// `levels` shape groups, each inside the one before.
void chainShapeGroups(nlohmann::json& document, std::size_t levels)
{
    auto& shapes = document["shapes"];
    nlohmann::json parent;
    for (std::size_t i = 0; i < levels; ++i) {
        auto entry = shapes[0];
        entry.erase("halfExtents");
        entry.erase("color");
        entry["type"] = kvoCollide::Shape::GROUP;
        entry["parent"] = parent;
        entry["uuid"] = parent = numberedUuid(i);
        shapes.push_back(entry);
    }
}

// Each refusal leaves the target simulation and assembly as they were.
TEST(SceneFileTest, RefusedDocumentsChangeNothing)
{
    const Scene source;
    const auto text = written(source, SceneFormat::TEXT);
    const auto binary = written(source, SceneFormat::BINARY);
    const auto bodyUuid = source.assembly->getRigidBodies()[0]->getUuid().str();
    const auto hullUuid = source.assembly->getRigidBodies()[0]->getGeometries()[0]->getUuid().str();
    const auto rootUuid = source.assembly->getUuid().str();
    const auto subSubUuid =
        source.assembly->getAssemblies()[0]->getAssemblies()[0]->getUuid().str();
    std::string wrongVersion = binary;
    wrongVersion[8] = 2;
    std::string deep(100000, '[');
    struct Case {
        const char* name;
        SceneFormat format;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", SceneFormat::TEXT, "", "parse"},
        {"truncated text", SceneFormat::TEXT, text.substr(0, text.size() / 2), "parse"},
        {"truncated binary", SceneFormat::BINARY, binary.substr(0, binary.size() - 5), "parse"},
        {"header only", SceneFormat::BINARY, binary.substr(0, 12), "parse"},
        {"corrupt", SceneFormat::TEXT, replaced(text, "{", "{]"), "parse"},
        {"no header", SceneFormat::BINARY, text, "header"},
        {"too deep text", SceneFormat::TEXT, deep, "deeper"},
        {"too deep binary", SceneFormat::BINARY,
         binary.substr(0, 12) + std::string(std::size_t{1} << 20, '\x81'), "deeper"},
        {"huge declared size", SceneFormat::BINARY,
         binary.substr(0, 12) + std::string("\xbb\x24\x32\0\0\0\0\0\0", 9), "entries"},
        {"wrong version", SceneFormat::BINARY, wrongVersion, "version"},
        {"wrong version text", SceneFormat::TEXT,
         replaced(text, "\"version\": 1", "\"version\": 7"), "version"},
        {"not a scene", SceneFormat::TEXT, "[1, 2]", "not an object"},
        {"member named twice", SceneFormat::TEXT,
         replaced(text, "\"version\": 1", "\"version\": 1,\n\t\"version\": 1"), "twice"},
        {"table that is no array", SceneFormat::TEXT,
         replaced(text, "\"materials\": [", "\"materials\": 3, \"x\": ["), "no table"},
        {"duplicate uuid", SceneFormat::TEXT,
         replaced(text, "\"uuid\": \"" + hullUuid, "\"uuid\": \"" + bodyUuid), "another object"},
        {"dangling reference", SceneFormat::TEXT,
         replaced(text, "\"owner\": \"" + bodyUuid,
                  "\"owner\": \"ffffffff-ffff-ffff-ffff-ffffffffffff"),
         "names no body"},
        {"body in itself", SceneFormat::TEXT,
         replaced(text, "\"assembly\": \"" + rootUuid, "\"assembly\": \"" + bodyUuid),
         "names no assembly"},
        {"geometry owned by itself", SceneFormat::TEXT,
         replaced(text, "\"owner\": \"" + bodyUuid, "\"owner\": \"" + hullUuid),
         "names no body or assembly"},
        {"parent cycle", SceneFormat::TEXT,
         replaced(text, "\"parent\": \"" + rootUuid, "\"parent\": \"" + subSubUuid),
         "names no earlier assembly"},
        {"malformed uuid", SceneFormat::TEXT, replaced(text, bodyUuid, "B" + bodyUuid.substr(1)),
         "malformed uuid"},
        {"wrong type", SceneFormat::TEXT, replaced(text, "\"mass\": 12.5", "\"mass\": true"),
         "number"},
        {"object for an array", SceneFormat::TEXT,
         replaced(text, "\"velocity\": [", "\"velocity\": {\"x\": 1}, \"unused\": ["),
         "\"velocity\" is not an array"},
        {"entry that is no object", SceneFormat::TEXT,
         replaced(text, "\"materials\": [", "\"materials\": [[1, {\"a\": 2}], "),
         "materials[0] is not an object"},
        {"unknown joint kind", SceneFormat::TEXT,
         replaced(text, "\"kind\": \"hinge\"", "\"kind\": \"hinges\""), "unknown kind"},
        {"controller of the wrong kind", SceneFormat::TEXT,
         replaced(text, "\"kind\": \"targetSpeed\"", "\"kind\": \"lock\""),
         "does not fit its slot"},
        {"negative play", SceneFormat::TEXT,
         replaced(text, "\"slack\": [\n\t\t\t\t0.01", "\"slack\": [\n\t\t\t\t-0.01"), "play"},
        {"index out of range", SceneFormat::TEXT,
         replaced(text, "\"indices\": [\n\t\t\t\t0,", "\"indices\": [\n\t\t\t\t3,"), "indices"},
        // What a hostile file holds: arrays longer than what they are read into, sizes their
        // data does not bear out, nesting deeper than a file holds.
        {"an inertia of ten numbers", SceneFormat::TEXT,
         replaced(text, "\"inertia\": [", "\"inertia\": [0.0, "),
         "\"inertia\" is not an array of 9"},
        {"a height field of more samples than heights", SceneFormat::TEXT,
         modified(text,
                  [](auto& d) {
                      for (auto& shape : d["shapes"]) {
                          if (shape.contains("resolution")) {
                              shape["resolution"] = {10000, 10000};
                          }
                      }
                  }),
         "does not have one height per sample: 6 heights for 10000 by 10000 samples"},
        {"a pair of three", SceneFormat::TEXT,
         modified(text, [](auto& d) { d["disabledIdPairs"][0].push_back(5); }), "is not a pair"},
        {"a pair that is an object", SceneFormat::TEXT,
         modified(text,
                  [](auto& d) {
                      d["disabledNamePairs"][0] = {{"a", "b"}};
                  }),
         "is not a pair"},
        {"pairs that are no table", SceneFormat::TEXT,
         modified(text, [](auto& d) { d["disabledIdPairs"] = 3; }), "no table"},
        {"a group id beyond 32 bits", SceneFormat::TEXT,
         modified(text, [](auto& d) { d["geometries"][0]["groupIds"].push_back(1ull << 32); }),
         "\"groupIds\" is not a whole number"},
        {"a group name that is a number", SceneFormat::TEXT,
         modified(text, [](auto& d) { d["geometries"][0]["groupNames"].push_back(1); }),
         "\"groupNames\" is not a string"},
        {"more collision groups than a file holds", SceneFormat::TEXT,
         modified(text,
                  [](auto& d) {
                      d["geometries"][0]["groupIds"] =
                          std::vector<std::uint32_t>(kvoIO::maxSceneCollisionGroups + 1, 1);
                  }),
         "\"groupIds\" has more than 4096 items"},
        {"more disabled pairs than a file holds", SceneFormat::TEXT,
         modified(text,
                  [](auto& d) {
                      d["disabledNamePairs"] = std::vector<std::vector<std::string>>(
                          kvoIO::maxSceneDisabledPairs + 1, {"a", "b"});
                  }),
         "disables more than 65536 pairs"},
        {"assemblies nested one level too deep", SceneFormat::TEXT,
         modified(text, [](auto& d) { chainAssemblies(d, kvoIO::maxSceneNesting); }),
         "nests assemblies deeper than 1000 levels"},
        {"shape groups nested one level too deep", SceneFormat::TEXT,
         modified(text, [](auto& d) { chainShapeGroups(d, kvoIO::maxSceneNesting + 1); }),
         "nests shape groups deeper than 1000 levels"},
        {"a format that is an array", SceneFormat::TEXT,
         modified(text,
                  [](auto& d) {
                      d["format"] = {1, 2, 3};
                  }),
         "\"format\" is not a string"},
        {"a version that is a string", SceneFormat::TEXT,
         modified(text, [](auto& d) { d["version"] = "1"; }), "unknown scene version"},
    };
    for (const auto& c : cases) {
        Scene target;
        const auto before = written(target, SceneFormat::TEXT);
        std::string error;
        EXPECT_FALSE(
            kvoIO::readScene(c.bytes, c.format, *target.simulation, *target.assembly, &error))
            << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(written(target, SceneFormat::TEXT) == before) << c.name;
    }
}

// The parser is handed a run of blanks as one blank, so that it keeps no run whole; blanks in
// strings stay as they are, and a parse error names the line and column of the text as written.
TEST(SceneFileTest, RunsOfBlanksReadAsOneAndStringsKeepTheirs)
{
    Scene scene;
    scene.assembly->setName("a  \t name \" with  \\ blanks  ");
    const auto text = written(scene, SceneFormat::TEXT);
    const std::string run(std::size_t{1} << 20, ' ');
    const auto padded =
        run + replaced(replaced(text, ",\n", ",\n" + run + "\n\r\t"), "[", "[" + run);
    const auto copy = readBack(padded, SceneFormat::TEXT);
    EXPECT_EQ(copy.assembly->getName().str(), scene.assembly->getName().str());
    EXPECT_EQ(written(copy, SceneFormat::TEXT), text);

    const struct {
        std::string bytes;
        const char* position;
    } broken[] = {
        {"{\n\n\n     ]", "at line 4, column 6"},
        {"{\"format\":   \"a \\\"  b\" ,\n\t  \n  x", "at line 3, column 3"},
        {"\n" + run + "x", "at line 2, column 1048577"},
    };
    for (const auto& each : broken) {
        SCOPED_TRACE(each.position);
        kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
        kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly();
        std::string error;
        EXPECT_FALSE(
            kvoIO::readScene(each.bytes, SceneFormat::TEXT, *simulation, *assembly, &error));
        EXPECT_NE(error.find(each.position), std::string::npos) << error;
        EXPECT_LE(error.size(), 220u);
    }
}

// A scene beyond a limit of scene files is refused by the writer with the reason, as the reader
// refuses it: deep nesting recurses into no crash. At the limit, it writes and reads back the
// same.
TEST(SceneFileTest, ScenesBeyondAFileLimitAreRefusedByTheWriterAsByTheReader)
{
    struct Case {
        const char* what;
        std::size_t count;
        // Builds `count` of the thing into the scene; the objects it makes are held in `kept`.
        void (*build)(kvoSDK::Simulation&, kvoSDK::Assembly&, std::size_t count,
                      std::vector<kvo::ref_ptr<kvo::Referenced>>& kept);
        std::size_t limit;
        std::string refusal;
    };
    const auto assemblies = [](kvoSDK::Simulation&, kvoSDK::Assembly& root, std::size_t count,
                               std::vector<kvo::ref_ptr<kvo::Referenced>>& kept) {
        kvoSDK::Assembly* parent = &root;
        for (std::size_t level = 1; level < count; ++level) {
            kvoSDK::AssemblyRef inner = new kvoSDK::Assembly("inner");
            parent->add(inner.get());
            parent = inner.get();
            kept.emplace_back(inner.get());
        }
    };
    const auto shapeGroups = [](kvoSDK::Simulation&, kvoSDK::Assembly& root, std::size_t count,
                                std::vector<kvo::ref_ptr<kvo::Referenced>>& kept) {
        kvoCollide::ShapeGroupRef top = new kvoCollide::ShapeGroup();
        kvoCollide::ShapeGroup* parent = top.get();
        kept.emplace_back(parent);
        for (std::size_t level = 1; level < count; ++level) {
            kvoCollide::ShapeGroupRef inner = new kvoCollide::ShapeGroup();
            parent->add(inner.get());
            parent = inner.get();
            kept.emplace_back(inner.get());
        }
        root.add(new kvoCollide::Geometry(top.get()));
    };
    const auto groups = [](kvoSDK::Simulation&, kvoSDK::Assembly& root, std::size_t count,
                           std::vector<kvo::ref_ptr<kvo::Referenced>>&) {
        auto* geometry = new kvoCollide::Geometry();
        for (std::uint32_t id = 0; id < count; ++id) {
            geometry->addGroup(id);
        }
        root.add(geometry);
    };
    const auto pairs = [](kvoSDK::Simulation& simulation, kvoSDK::Assembly&, std::size_t count,
                          std::vector<kvo::ref_ptr<kvo::Referenced>>&) {
        std::vector<std::pair<kvo::Name, kvo::Name>> named;
        for (std::size_t i = 0; i < count; ++i) {
            named.emplace_back(kvo::Name("a"), kvo::Name(std::to_string(i)));
        }
        simulation.getSpace()->disablePairs(named);
    };
    const Case cases[] = {
        {"assemblies to the limit", 1000, assemblies, 1000, ""},
        {"assemblies one level too deep", 1001, assemblies, 1000,
         "the scene nests assemblies deeper than 1000 levels"},
        {"a chain of 8,000 assemblies", 8000, assemblies, 1000,
         "the scene nests assemblies deeper than 1000 levels"},
        {"shape groups to the limit", 1000, shapeGroups, 1000, ""},
        {"shape groups one level too deep", 1001, shapeGroups, 1000,
         "the scene nests shape groups deeper than 1000 levels"},
        {"a chain of 30,000 shape groups", 30000, shapeGroups, 1000,
         "the scene nests shape groups deeper than 1000 levels"},
        {"collision groups to the limit", 4096, groups, 4096, ""},
        {"one collision group more", 4097, groups, 4096,
         "the scene puts a geometry in more collision groups by id than 4096"},
        {"disabled pairs to the limit", 65536, pairs, 65536, ""},
        {"one disabled pair more", 65537, pairs, 65536,
         "the scene disables more pairs of group names than 65536"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
        kvoSDK::AssemblyRef root = new kvoSDK::Assembly("root");
        // Each level of a chain is held here, so that it can be let go of from its deepest end.
        std::vector<kvo::ref_ptr<kvo::Referenced>> kept;
        c.build(*simulation, *root, c.count, kept);
        for (const auto format : {SceneFormat::TEXT, SceneFormat::BINARY}) {
            std::string error;
            const auto bytes = kvoIO::writeScene(*simulation, *root, format, &error);
            if (c.count <= c.limit) {
                ASSERT_TRUE(bytes.has_value()) << error;
                const auto copy = readBack(*bytes, format);
                EXPECT_EQ(written(copy, format), *bytes);
            } else {
                EXPECT_FALSE(bytes.has_value());
                EXPECT_EQ(error, c.refusal);
            }
        }
        // From the deepest level up, each release ends at its own level.
        for (std::size_t i = kept.size(); i > 1; --i) {
            if (auto* assembly = dynamic_cast<kvoSDK::Assembly*>(kept[i - 1].get())) {
                static_cast<kvoSDK::Assembly&>(*kept[i - 2]).remove(assembly);
            } else if (auto* group = dynamic_cast<kvoCollide::ShapeGroup*>(kept[i - 1].get())) {
                static_cast<kvoCollide::ShapeGroup&>(*kept[i - 2]).remove(group);
            }
            kept.pop_back();
        }
    }
}

class SceneFileOnDiskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder =
            std::filesystem::temp_directory_path() /
            ("kvo-scene-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }
    std::string path(const char* name) const { return (m_folder / name).string(); }
    std::filesystem::path m_folder;
};

// A file is parsed as it is read, a block of 64 KiB at a time: a chain of bodies whose files
// span many blocks (in either form) reads back to the same bytes.
TEST_F(SceneFileOnDiskTest, FilesOfManyBlocksReadBack)
{
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    kvoSDK::AssemblyRef chain = new kvoSDK::Assembly("chain");
    kvo::RigidBody* previous = nullptr;
    for (int i = 0; i < 200; ++i) {
        kvo::RigidBodyRef body = new kvo::RigidBody("link");
        body->setLocalTransform(kvo::AffineMatrix4x4(kvo::Quat(), {0.1 * i, 0.0, 0.0}));
        body->add(new kvoCollide::Geometry(new kvoCollide::Box({0.4, 0.1, 0.1})));
        chain->add(body.get());
        chain->add(new kvo::Hinge(previous, nullptr, body.get(), nullptr));
        previous = body.get();
    }
    for (const char* name : {"chain.akvo", "chain.kvo"}) {
        ASSERT_TRUE(kvoIO::writeFile(path(name), simulation.get(), chain.get()));
        ASSERT_GT(std::filesystem::file_size(path(name)), std::size_t{4} << 16) << name;
        kvoSDK::SimulationRef readSimulation = new kvoSDK::Simulation();
        kvoSDK::AssemblyRef read = new kvoSDK::Assembly();
        std::string error;
        ASSERT_TRUE(kvoIO::readFile(path(name), readSimulation.get(), read.get(), 13, &error))
            << name << ": " << error;
        const auto format = *kvoIO::formatOf(path(name));
        EXPECT_TRUE(*kvoIO::writeScene(*readSimulation, *read, format) ==
                    *kvoIO::writeScene(*simulation, *chain, format))
            << name;
    }
}

TEST_F(SceneFileOnDiskTest, WritesByExtensionAndReadsBack)
{
    const Scene scene;
    for (const char* name : {"scene.akvo", "scene.kvo"}) {
        ASSERT_TRUE(kvoIO::writeFile(path(name), scene.simulation.get(), scene.assembly.get()));
        kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
        kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly();
        std::string error;
        EXPECT_TRUE(kvoIO::readFile(path(name), simulation.get(), assembly.get(), 13, &error))
            << error;
        EXPECT_EQ(assembly->getUuid(), scene.assembly->getUuid());
        // The file is written block by block: its bytes are the document's.
        std::ifstream file(path(name), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), {}};
        EXPECT_TRUE(bytes == written(scene, *kvoIO::formatOf(path(name))));
    }
    std::ifstream binary(path("scene.kvo"), std::ios::binary);
    std::string magic(8, '\0');
    binary.read(magic.data(), 8);
    EXPECT_EQ(magic, "KVOSCENE");
    // Only the two files: no temporary is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder),
                            std::filesystem::directory_iterator()),
              2);
}

TEST_F(SceneFileOnDiskTest, FailuresReturnFalse)
{
    const Scene scene;
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly("kept");
    std::string error;
    EXPECT_FALSE(
        kvoIO::readFile(path("missing.akvo"), simulation.get(), assembly.get(), 13, &error));
    EXPECT_NE(error.find("no scene file"), std::string::npos);
    EXPECT_FALSE(kvoIO::readFile(m_folder.string() + "/x.akvo/", simulation.get(), assembly.get()));
    std::ofstream(path("big.kvo")).put('x');
    std::filesystem::resize_file(path("big.kvo"), kvoIO::maxSceneFileBytes + 1);
    EXPECT_FALSE(kvoIO::readFile(path("big.kvo"), simulation.get(), assembly.get(), 13, &error));
    EXPECT_NE(error.find("larger than 512 MiB"), std::string::npos) << error;
    std::filesystem::remove(path("big.kvo"));
    EXPECT_FALSE(kvoIO::writeFile(path("scene.txt"), scene.simulation.get(), scene.assembly.get()));
    EXPECT_FALSE(kvoIO::writeFile(path("no/folder/scene.kvo"), scene.simulation.get(),
                                  scene.assembly.get()));
    std::filesystem::create_directory(path("taken.kvo"));
    EXPECT_FALSE(kvoIO::writeFile(path("taken.kvo"), scene.simulation.get(), scene.assembly.get()));
    EXPECT_EQ(assembly->getName().str(), "kept");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
