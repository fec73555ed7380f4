/*
 * Round-trips a sample scene through the text and binary scene forms and checks bytes, object
 * values and failures. The usual path is written() for the bytes, readBack() for a new scene, then
 * written() again, so that comparing bytes covers the whole document and the getters only confirm
 * that the objects hold the values. SceneFormatTest runs its cases once per form; the plain tests
 * fix the form themselves, and the disk tests choose it by file extension inside a folder of their
 * own. The failure cases look at the false return, and most also look at the error text or at what
 * was left untouched.
 */
#include "SampleScene.h"

#include "kvoIO/SceneFile.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using kvo::test::inf;
using kvo::test::readBack;
using kvo::test::replaced;
using kvo::test::Scene;
using kvo::test::written;
using kvoIO::SceneFormat;

// The parameter is the form to write and read, so a case written with TEST_P must hold for both
// and branch on GetParam() where the two differ.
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
    // A negative zero compares equal to 0.0, so only the sign bit shows that it was kept. The same
    // goes for the other signbit checks below.
    EXPECT_TRUE(std::signbit(assembly.getFrame()->getLocalTranslate().y));
    // The sizes are asserted, not just expected, because the lines after them index into the
    // vectors and would read past the end if an entry were lost.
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
    // The comparison is by order too: 7 before 3, so a reader or writer that sorted the ids would
    // fail here.
    EXPECT_EQ(hull.getGroups().getIds(), (std::vector<std::uint32_t>{7, 3}));
    EXPECT_EQ(hull.getMaterial()->getName().str(), "steel");
    const auto shapes = hull.getShapes();
    ASSERT_EQ(shapes.size(), 7u);
    // The static casts in this block are unchecked and rely on the order of the shapes in the
    // sample scene. If a shape is added or moved there, these indices and the count of 7 have to
    // follow.
    EXPECT_TRUE(std::signbit(static_cast<kvoCollide::Box&>(*shapes[0]).getHalfExtents().z));
    EXPECT_EQ(shapes[0]->getLocalTransform(), scene.assembly->getRigidBodies()[0]
                                                  ->getGeometries()[0]
                                                  ->getShapes()[0]
                                                  ->getLocalTransform());
    EXPECT_EQ(shapes[0]->getRenderData()->getColor(),
              (kvoCollide::RenderData::Color{0.1, 0.2, 0.3, 0.5}));
    EXPECT_EQ(static_cast<kvoCollide::Sphere&>(*shapes[1]).getRadius(), inf);
    // NaN is unequal to itself, so EXPECT_EQ could not confirm it.
    EXPECT_TRUE(std::isnan(static_cast<kvoCollide::Cylinder&>(*shapes[3]).getHeight()));
    const auto& mesh = static_cast<kvoCollide::Trimesh&>(*shapes[5]);
    EXPECT_EQ(mesh.getIndices(), (std::vector<std::uint32_t>{0, 1, 2, 2, 1, 0}));
    EXPECT_TRUE(std::signbit(mesh.getVertices()[2].y));
    EXPECT_EQ(static_cast<kvoCollide::HeightField&>(*shapes[6]).getHeight(1, 2), 0.75);
    ASSERT_EQ(assembly.getObserverFrames().size(), 2u);
    // Compares addresses: the frame must refer to the body of the copy itself, not to another body
    // with the same values.
    EXPECT_EQ(assembly.getObserverFrames()[0]->getRigidBody(), &body);
    ASSERT_EQ(assembly.getAssemblies().size(), 1u);
    const auto& subSub = *assembly.getAssemblies()[0]->getAssemblies()[0];
    EXPECT_EQ(subSub.getName().str(), "subSub");
    ASSERT_EQ(subSub.getConstraints().size(), 1u);
    const auto* hinge = dynamic_cast<kvo::Hinge*>(subSub.getConstraints()[0].get());
    ASSERT_NE(hinge, nullptr);
    EXPECT_EQ(hinge->getBodyAt(0), &body);
    // The hinge sits two assemblies down, its first body in the root and its second in the
    // assembly between. This shows that references are resolved across levels and not only within
    // one assembly.
    EXPECT_EQ(hinge->getBodyAt(1), assembly.getAssemblies()[0]->getRigidBodies()[0].get());
    EXPECT_EQ(hinge->getCompliance(4), 1e-8);
    // A range may be open on one side, so the infinite bound has to survive next to a finite one.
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
    // A constraint with no first body must come back with null there, not be dropped or tied to
    // some other body.
    EXPECT_EQ(slack->getBodyAt(0), nullptr);

    const auto& contacts = copy.simulation->getMaterialManager()->getContactMaterialVector();
    ASSERT_EQ(contacts.size(), 4u);
    const auto* constant = dynamic_cast<kvo::ConstantNormalForceOrientedBoxFrictionModel*>(
        contacts[0]->getFrictionModel());
    ASSERT_NE(constant, nullptr);
    // The friction model has to point at the frame of the hull that was read, which ties the
    // contact materials to the geometry of the assembly.
    EXPECT_EQ(constant->getReferenceFrame(), hull.getFrame());
    // Contacts 1 and 3 use one friction model between them. Equal pointers show that the sharing
    // survived, where reading a separate model for each contact would give equal values but
    // different addresses.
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
    // nlohmann::json keeps object members sorted by key, so walking backwards gives them in
    // descending order, the opposite of how the library writes them. Only the outermost members
    // are turned round; dump() writes the nested ones in sorted order again.
    for (auto member = document.crbegin(); member != document.crend(); ++member) {
        // The string starts as a lone brace of size 1, so the first member gets no comma and each
        // later one does.
        reversed += (reversed.size() > 1 ? ",\n" : "\n");
        // Dumping the key as a JSON value adds the quotes and any escapes it needs.
        reversed += nlohmann::json(member.key()).dump() + ": " + member.value().dump();
    }
    reversed += "\n}\n";
    const auto copy = readBack(reversed, SceneFormat::TEXT);
    // Writing puts the members back in their usual order, so the result is compared with the
    // original text and not with the reversed one.
    EXPECT_EQ(written(copy, SceneFormat::TEXT), text);
}

// A table longer than the writer's blocks of a megabyte, with an entry after the first block:
// the bytes are still exactly what the library writes for the document.
TEST_P(SceneFormatTest, LargeSceneWritesWhatTheLibraryWrites)
{
    Scene scene;
    kvo::RigidBodyRef ground = new kvo::RigidBody("terrain");
    // Four fields of 175 by 175 make 122,500 heights. A CBOR double takes 9 bytes, so that many
    // come to about 1.1 million bytes, only a little above the 1,048,576 asserted below; a smaller
    // grid could fall short in the binary form.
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
    // Guards the point of the test: with a smaller document no table would cross a block, and the
    // comparisons below would pass without having tried it.
    ASSERT_GT(bytes.size(), std::size_t{1} << 20);
    std::ostringstream streamed;
    ASSERT_TRUE(kvoIO::writeScene(*scene.simulation, *scene.assembly, GetParam(), streamed));
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings on a mismatch, here
    // more than a megabyte each.
    EXPECT_TRUE(streamed.str() == bytes);
    if (GetParam() == SceneFormat::TEXT) {
        // The text form is the library's dump with one tab per level, plus a final newline that
        // dump() does not add.
        EXPECT_TRUE(nlohmann::json::parse(bytes).dump(1, '\t') + "\n" == bytes);
    } else {
        // The binary form has 12 bytes in front of the CBOR. They are carried over as they are,
        // and to_cbor() then appends to the string, so only the part after them is checked against
        // the library.
        std::string again = bytes.substr(0, 12);
        nlohmann::json::to_cbor(nlohmann::json::from_cbor(bytes.substr(12)), again);
        EXPECT_TRUE(again == bytes);
    }
}

// Text holds non-finite numbers as strings; the library alone would write null.
TEST(SceneFileTest, TextSpellsNonFiniteNumbersAndNegativeZero)
{
    const auto text = written(Scene(), SceneFormat::TEXT);
    // The quotes are part of the search, so the first spelling cannot be found inside the second.
    // Negative zero has none because it stays a plain number.
    for (const char* spelling : {"\"inf\"", "\"-inf\"", "\"nan\"", "-0.0"}) {
        EXPECT_NE(text.find(spelling), std::string::npos) << spelling;
    }
}

TEST(SceneFileTest, SameSceneWritesSameBytes)
{
    const Scene scene;
    // One scene object is written twice, so this also fails if writing changes the scene in a way
    // that shows in the next write.
    EXPECT_EQ(written(scene, SceneFormat::BINARY), written(scene, SceneFormat::BINARY));
    EXPECT_EQ(written(scene, SceneFormat::TEXT), written(scene, SceneFormat::TEXT));
}

TEST(SceneFileTest, WhatTheFormatLeavesOutIsWarnedOncePerKind)
{
    Scene scene;
    scene.assembly->add(new kvo::MergedBody());
    // A second merged body, so that the single message expected below proves one warning per kind
    // and not per object: eight objects are added and seven messages come out.
    scene.assembly->add(new kvo::MergedBody());
    scene.assembly->add(new kvoPowerLine::PowerLine());
    scene.assembly->add(new kvoTerrain::Terrain(2, 2, 1.0, 1.0));
    // The first body is never added to the scene, which is what rules the hinge out. The null
    // second body is no reason, since the slack joint of the sample scene has a null body and is
    // carried.
    scene.assembly->add(new kvo::Hinge(new kvo::RigidBody(), nullptr, nullptr, nullptr));
    scene.assembly->add(new kvoVehicle::Track(4, 0.5, 0.1, 100.0));
    scene.assembly->add(new kvoModel::SuctionGripper(scene.assembly->getRigidBodies()[0].get()));
    scene.assembly->add(new kvoDriveTrain::VelocityConstraint(new kvoPowerLine::RotationalUnit()));
    // Made after the scene is built, so that only warnings from the write are captured.
    const velmora::log::LogCapture capture(spdlog::level::warn);
    written(scene, SceneFormat::TEXT);
    // The whole list is compared, so an extra, missing or moved warning fails. The order is the
    // writer's and not that of the adds: the power line was added before the terrain but is
    // reported after it.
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
    // Cleared so that the second search cannot succeed on the message left by the first call.
    error.clear();
    EXPECT_FALSE(
        kvoIO::writeScene(*scene.simulation, *scene.assembly, SceneFormat::BINARY, stream, &error));
    EXPECT_NE(error.find("used by two objects"), std::string::npos) << error;
    // The refusal has to come before the first byte goes out, so a caller's stream does not end up
    // with part of a scene.
    EXPECT_TRUE(stream.str().empty());
}

// Writing into a stream that fails is a failure, with its reason.
TEST(SceneFileTest, FailingStreamIsReported)
{
    const Scene scene;
    std::ostringstream stream;
    // With badbit set beforehand each insertion fails, so the error must come from checking the
    // stream and not from anything in the scene, which is valid.
    stream.setstate(std::ios::badbit);
    std::string error;
    EXPECT_FALSE(
        kvoIO::writeScene(*scene.simulation, *scene.assembly, SceneFormat::TEXT, stream, &error));
    EXPECT_NE(error.find("could not be written"), std::string::npos) << error;
}

// A member named twice within an entry takes its later value, as a tree of the document would.
TEST(SceneFileTest, MemberNamedTwiceInAnEntryTakesTheLaterValue)
{
    const Scene scene;
    const auto text = written(scene, SceneFormat::TEXT);
    // The earlier value is an array where a number belongs. Reading must still succeed, so a value
    // of the wrong kind may not be refused before it is known whether a later one replaces it.
    const auto copy = readBack(
        replaced(text, "\"mass\": 12.5", "\"mass\": [true],\n\"mass\": 12.5"), SceneFormat::TEXT);
    EXPECT_EQ(written(copy, SceneFormat::TEXT), text);
}

// Gives each test a temporary folder with the test's name in it, so the tests of this fixture do
// not share files. Some tests count the folder's entries at the end, so any file added to them
// changes the expected count.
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
    // Runs even when an ASSERT ends the test early, and removes folders along with files.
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
    // A plain pointer is enough because the assembly holds each body once it is added. It starts
    // as null, so the first hinge ties its link to no other body.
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
        // Four blocks of 64 KiB are 262,144 bytes. The check keeps the file from shrinking until
        // it no longer spans several blocks.
        ASSERT_GT(std::filesystem::file_size(path(name)), std::size_t{4} << 16) << name;
        kvoSDK::SimulationRef readSimulation = new kvoSDK::Simulation();
        kvoSDK::AssemblyRef read = new kvoSDK::Assembly();
        std::string error;
        ASSERT_TRUE(kvoIO::readFile(path(name), readSimulation.get(), read.get(), 13, &error))
            << name << ": " << error;
        const auto format = *kvoIO::formatOf(path(name));
        // Both scenes are written again in the form of the file and compared there, so a value
        // lost on reading shows up as different bytes.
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
        // The empty braces give a default iterator, which marks the end of the stream, so the
        // whole file is taken. Binary mode keeps line ends from being translated.
        const std::string bytes{std::istreambuf_iterator<char>(file), {}};
        EXPECT_TRUE(bytes == written(scene, *kvoIO::formatOf(path(name))));
    }
    std::ifstream binary(path("scene.kvo"), std::ios::binary);
    std::string magic(8, '\0');
    binary.read(magic.data(), 8);
    // These eight bytes begin the 12 that the large-scene test sets aside in front of the CBOR.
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
    // The target of every read below. Its name is checked at the end to show that a failed read
    // leaves the caller's assembly alone.
    kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly("kept");
    std::string error;
    EXPECT_FALSE(
        kvoIO::readFile(path("missing.akvo"), simulation.get(), assembly.get(), 13, &error));
    EXPECT_NE(error.find("no scene file"), std::string::npos);
    EXPECT_FALSE(kvoIO::readFile(m_folder.string() + "/x.akvo/", simulation.get(), assembly.get()));
    // The temporary stream closes at the end of this statement, so the file exists and is closed
    // before it is resized.
    std::ofstream(path("big.kvo")).put('x');
    // One byte past the limit, reached without writing the content, so the refusal rests on size
    // alone.
    std::filesystem::resize_file(path("big.kvo"), kvoIO::maxSceneFileBytes + 1);
    EXPECT_FALSE(kvoIO::readFile(path("big.kvo"), simulation.get(), assembly.get(), 13, &error));
    EXPECT_NE(error.find("larger than 512 MiB"), std::string::npos) << error;
    std::filesystem::remove(path("big.kvo"));
    // Three ways for a write to fail: an extension that names no form, a folder that does not
    // exist, and a target name already taken by a folder.
    EXPECT_FALSE(kvoIO::writeFile(path("scene.txt"), scene.simulation.get(), scene.assembly.get()));
    EXPECT_FALSE(kvoIO::writeFile(path("no/folder/scene.kvo"), scene.simulation.get(),
                                  scene.assembly.get()));
    std::filesystem::create_directory(path("taken.kvo"));
    EXPECT_FALSE(kvoIO::writeFile(path("taken.kvo"), scene.simulation.get(), scene.assembly.get()));
    EXPECT_EQ(assembly->getName().str(), "kept");
    // The one entry is the folder taken.kvo; the failed writes left neither a partial file nor a
    // temporary.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
