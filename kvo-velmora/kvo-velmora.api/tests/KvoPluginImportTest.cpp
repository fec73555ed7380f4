// Engine files imported through the plug-in: the assembly's name, the import's options, the
// shapes moved into the cache, and the files it refuses.

#include "ExportSupport.h"

#include "kvovelmora/KvoPlugin.h"
#include "kvovelmora/VelmoraToKvoMapper.h"

#include "kvo/AutoInit.h"
#include "kvoCollide/Trimesh.h"
#include "kvoIO/SceneFile.h"
#include "kvoUtil/TrimeshReaderWriter.h"
#include "velmora/Annotation.h"
#include "velmora/BuiltinBundles.h"
#include "velmora/Constant.h"
#include "velmora/ErrorFormatter.h"
#include "velmora/ErrorReporter.h"
#include "velmora/Import.h"
#include "velmora/LoadingContext.h"
#include "velmora/LogCapture.h"
#include "velmora/NodeBuilders.h"
#include "velmora/Plugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using test::geometry;
using test::memberTexts;
using test::model;
using test::modelNames;
using test::printed;
using test::rigidBody;

velmora::AnnotationPtr option(const std::string& key, velmora::Token value)
{
    return velmora::Annotation::create(velmora::Token::identifier(key),
                                       velmora::Constant::create(std::move(value)));
}

// GoogleTest builds a new fixture object for each test, so a test may change the mass or motion
// control of the body without affecting the others. A test shapes the scene first, writes it to a
// file, and then parses or loads that file.
class KvoPluginImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        body->add(geometry("hull", mesh.get()).get());
        saved->add(body.get());
    }

    // The saved scene written as the file `name` of the test's folder.
    std::string write(const std::string& name)
    {
        // The file holds the scene as it is at this call, so later changes to the body need
        // another write. The check is an EXPECT because ASSERT macros cannot be used in a function
        // that returns a value.
        const auto path = (m_folder / name).string();
        EXPECT_TRUE(kvoIO::writeFile(path, simulation.get(), saved.get()));
        return path;
    }
    // import "path" [as alias]: annotations, at line 3, column 8.
    static velmora::ImportPtr importOf(const std::string& path,
                                       const std::vector<std::string>& alias = {},
                                       std::vector<velmora::AnnotationPtr> annotations = {})
    {
        std::vector<velmora::Token> segments;
        for (const auto& segment : alias) {
            segments.push_back(velmora::Token::identifier(segment));
        }
        // The fixed position is what the error test looks for as ":3:8" in the formatted text.
        auto token = velmora::stringLiteralToken(path);
        token.line = 3;
        token.column = 8;
        return velmora::Import::create(token, std::move(segments), std::move(annotations));
    }
    static std::vector<std::string> errorsOf(const velmora::ErrorReporter& reported)
    {
        std::vector<std::string> texts;
        for (const auto& error : reported.getErrors()) {
            texts.push_back(velmora::ErrorFormatter().format(*error));
        }
        return texts;
    }

    kvoSDK::SimulationRef simulation{new kvoSDK::Simulation()};
    kvoSDK::AssemblyRef saved{new kvoSDK::Assembly("Saved")};
    kvo::RigidBodyRef body = rigidBody("B");
    // A single triangle in the plane z = 0. Its uuid is the key under which the tests look for the
    // shape after an import.
    kvoCollide::TrimeshRef mesh = kvoUtil::TrimeshReaderWriter::createTrimesh(
        {kvo::Vec3(0, 0, 0), kvo::Vec3(1, 0, 0), kvo::Vec3(0, 1, 0)}, {0, 1, 2}, 0);
    velmora::ErrorReporter reporter;
    // The scene importing the file at `path` as Robots.Arm with the given members, loaded with
    // the built-in bundles and a plug-in on `cache`.
    std::shared_ptr<velmora::Core::Object> loadImporting(const std::string& path,
                                                         const std::string& members)
    {
        // The bundles and the plug-in have to be registered before the load, because the loaded
        // text uses Physics3D and imports an engine file.
        velmora::registerBuiltinBundles(loading.context());
        velmora::Core::Api::registerPlugin(std::make_shared<KvoPlugin>(cache), loading.context());
        // The members are appended as they are, directly after the system's colon, so callers
        // supply the indentation and the line ends themselves.
        auto scene = loading.load("import \"" + path +
                                  "\" as Robots.Arm\n\nScene is Physics3D.System:\n" + members);
        // This does not stop the test on an error, so callers assert the returned scene before
        // they use it.
        EXPECT_EQ(loading.errors(), std::vector<std::string>{});
        return scene;
    }

    velmora::Testing::LoadingContext loading{std::vector<std::string>{}};
    std::shared_ptr<KvoCache> cache = std::make_shared<KvoCache>();
    // Must stay declared before m_folder, which is a reference to this object's path: members are
    // initialised in order of declaration.
    test::TempFolder m_temp{"kvo-import-"};
    const std::filesystem::path& m_folder = m_temp.path();
};

// One file name with the expected name of its root assembly. The alias has no effect when
// withImport is false, as parse then gets a null import.
struct ImportNameCase {
    std::string file;
    std::vector<std::string> alias;
    bool withImport;
    std::string root;
};

TEST_F(KvoPluginImport, TheRootIsNamedByTheAliasElseByTheFilesStem)
{
    // With an alias its last segment names the root, so Robots.Arm gives Arm. Without one the stem
    // does, with a dot turned into an underscore: a.b.kvo has the stem a.b and gives a_b. A null
    // import also falls back to the stem.
    const std::vector<ImportNameCase> cases{
        {"scene.kvo", {}, true, "scene"},
        {"scene.kvo", {"Robots", "Arm"}, true, "Arm"},
        {"a.b.kvo", {}, true, "a_b"},
        {"scene.akvo", {}, false, "scene"},
    };
    // Parsing works without a cache. The one plug-in serves all cases so that the change of
    // simulation between parses can be seen.
    KvoPlugin plugin(nullptr);
    kvoSDK::Simulation* previous = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto path = write(c.file);
        const auto document =
            plugin.parse(path, c.withImport ? importOf(path, c.alias) : nullptr, reporter);
        ASSERT_TRUE(document);
        EXPECT_EQ(modelNames(document), (std::vector<std::string>{"B", "B_hull_0", c.root}));
        EXPECT_NE(plugin.getSimulation(), nullptr);
        // Every parse gives the plug-in another simulation. The previous pointer is compared as an
        // address and not dereferenced.
        EXPECT_NE(plugin.getSimulation(), previous);
        previous = plugin.getSimulation();
    }
    EXPECT_TRUE(errorsOf(reporter).empty());
}

TEST_F(KvoPluginImport, OptionsComeFromTheImportsAnnotationsTheLaterWinning)
{
    const auto path = write("scene.kvo");
    const auto yes = velmora::Token::fromBool(true);
    const auto no = velmora::Token::fromBool(false);
    struct Case {
        std::vector<velmora::AnnotationPtr> annotations;
        bool kinematics;
        bool sameUuid;
    };
    // By default the kinematics are kept and the uuid is unchanged. In the third case true is
    // followed by false, so false wins and the kinematics stay. The string "true" is not a boolean
    // and leaves the default in place, and the unknown option "other" changes nothing.
    const std::vector<Case> cases{
        {{}, true, true},
        {{option("discard_rigid_body_positions", yes)}, false, true},
        {{option("discard_rigid_body_positions", yes), option("discard_rigid_body_positions", no)},
         true,
         true},
        {{option("discard_rigid_body_positions", velmora::stringLiteralToken("true"))}, true, true},
        {{option("regenerate_shape_uuids", yes), option("other", no)}, true, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // A new plug-in for each case keeps the options of one import from reaching the next.
        KvoPlugin plugin(nullptr);
        const auto document =
            plugin.parse(path, importOf(path, {}, cases[i].annotations), reporter);
        ASSERT_TRUE(document);
        const auto members = memberTexts(model(document, "B"));
        // The kinematics come first among the members of a body when they are exported, so looking
        // at the front member is enough.
        EXPECT_EQ(members.front().starts_with("kinematics:"), cases[i].kinematics);
        const auto uuid = model(document, "B_hull_0")->getAnnotations().at(0)->getValue();
        // The printed value is a string literal, hence the quotes around the expected uuid.
        EXPECT_EQ(printed(uuid) == "\"" + mesh->getUuid().str() + "\"", cases[i].sameUuid);
    }

    // The capture starts after the loop, so it holds the warnings of the parse below alone. The
    // upper-case value is accepted silently; the lower-case one is refused with a warning, yet the
    // parse still yields a document.
    velmora::log::LogCapture capture(spdlog::level::warn);
    KvoPlugin plugin(nullptr);
    EXPECT_TRUE(plugin.parse(
        path,
        importOf(path, {},
                 {option("material_naming_rule", velmora::stringLiteralToken("KVO_UUID")),
                  option("material_naming_rule", velmora::stringLiteralToken("kvo_uuid"))}),
        reporter));
    EXPECT_EQ(capture.texts(),
              std::vector<std::string>{
                  ".material_naming_rule must be one of \"VELMORA_NAME\", \"KVO_NAME\", or "
                  "\"KVO_UUID\", ignoring user value \"kvo_uuid\""});
}

TEST_F(KvoPluginImport, NumbersHaveThePluginsPrecision)
{
    body->getMassProperties()->setMass(2.5);
    const auto path = write("scene.kvo");
    KvoPlugin plugin(nullptr);
    auto members = memberTexts(model(plugin.parse(path, importOf(path), reporter), "B"));
    // The mass is the last but one member of the body. Until a precision is set, numbers have ten
    // digits after the point.
    EXPECT_EQ(members.at(members.size() - 2), "inertia.mass: 2.5000000000");
    // A new precision applies to the parses that follow, so 2.5 is now written as 2.5000.
    plugin.setPrecision(4);
    members = memberTexts(model(plugin.parse(path, importOf(path), reporter), "B"));
    EXPECT_EQ(members.at(members.size() - 2), "inertia.mass: 2.5000");
    // A refused value throws and leaves the earlier precision of 4 in force.
    for (const std::int32_t refused : {-1, 101}) {
        EXPECT_THROW(plugin.setPrecision(refused), std::runtime_error);
    }
    EXPECT_EQ(plugin.getPrecision(), 4);
}

TEST_F(KvoPluginImport, ShapesMoveIntoTheCacheAfterTheExport)
{
    const auto path = write("scene.kvo");
    const auto uuid = mesh->getUuid().str();
    // The exported uuid must be the same with and without a cache: moving the shapes out must not
    // happen before the export has read them.
    for (const bool withCache : {true, false}) {
        SCOPED_TRACE(withCache);
        KvoPlugin plugin(withCache ? cache : nullptr);
        const auto document = plugin.parse(path, importOf(path), reporter);
        ASSERT_TRUE(document);
        const auto hull = model(document, "B_hull_0");
        EXPECT_EQ(printed(hull->getAnnotations().at(0)->getValue()), "\"" + uuid + "\"");
        if (withCache) {
            // The uuid survives the trip through the file, so the mesh built in memory gives the
            // key of the shape that was read back.
            const auto cached = cache->readCollisionShape(uuid);
            ASSERT_TRUE(cached);
            EXPECT_EQ((*cached)->getType(), kvoCollide::Shape::TRIMESH);
        }
    }
}

TEST_F(KvoPluginImport, UnreadableFilesAreReportedAtTheImport)
{
    const auto good = write("scene.kvo");
    std::ifstream in(good, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    const auto truncated = (m_folder / "truncated.kvo").string();
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the plug-in opens it.
    std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    const auto garbage = (m_folder / "garbage.akvo").string();
    std::ofstream(garbage) << "{\"not\": \"a scene\"";
    // Set after scene.kvo was written, so the good file keeps a valid mass. This file fails later
    // than the other two: it can be read, but NaN has no form in model text.
    body->getMassProperties()->setMass(std::nan(""));
    const auto notANumber = write("nan.akvo");

    KvoPlugin plugin(cache);
    std::vector<std::string> last;
    // The NaN file has to stay last, because the check after the loop looks at the errors of the
    // final path.
    for (const auto& path : {truncated, garbage, notANumber}) {
        SCOPED_TRACE(path);
        // A reporter for each path lets the test demand exactly one error per file.
        velmora::ErrorReporter each;
        EXPECT_EQ(plugin.parse(path, importOf(path), each), nullptr);
        last = errorsOf(each);
        ASSERT_EQ(last.size(), 1u);
        // The reason after the path depends on the kind of failure, so the loop checks the part
        // the three files share.
        EXPECT_NE(last[0].find(":3:8 Invalid engine file " + path + ": "), std::string::npos)
            << last[0];
        EXPECT_EQ(each.getErrors()[0]->getErrorCode(), 10026u);
    }
    EXPECT_TRUE(
        last[0].ends_with(":3:8 Invalid engine file " + notANumber +
                          ": Cannot write NaN as model text: member inertia.mass of model B"))
        << last[0];
    // A failed import stores nothing, even when the file was readable and only its export failed.
    EXPECT_FALSE(cache->readCollisionShape(mesh->getUuid().str()));
}

// The exported text of a scene the engine layer wrote loads as model text: bodies with their
// mass, infinities, uuid names and cached shapes, in a scene that imports the file.
TEST_F(KvoPluginImport, AModelImportingAnEngineFileLoads)
{
    body->getMassProperties()->setMass(2.5);
    body->setMotionControl(kvo::RigidBody::KINEMATICS);
    const auto unnamed = rigidBody("");
    // Infinity, unlike NaN, can be written as model text and must come back unchanged.
    unnamed->getMassProperties()->setMass(std::numeric_limits<double>::infinity());
    unnamed->add(geometry("", test::box(1, 2, 3)).get());
    saved->add(unnamed.get());
    const auto path = write("saved.kvo");

    const auto scene = loadImporting(path, "    arm is Robots.Arm\n");
    ASSERT_TRUE(scene);
    using velmora::Testing::valueAt;
    // The value path runs through the member arm, then the body's name, then the attribute.
    EXPECT_EQ(valueAt(*scene, "arm.B.inertia.mass"), velmora::Core::Any(2.5));
    EXPECT_EQ(valueAt(*scene, "arm.B.is_dynamic"), velmora::Core::Any(false));
    // A body without a name is exported under its uuid, which therefore serves as its member name
    // in the path.
    const auto unnamedMass = valueAt(*scene, "arm." + unnamed->getUuid().str() + ".inertia.mass");
    EXPECT_EQ(unnamedMass, velmora::Core::Any(std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(cache->readCollisionShape(mesh->getUuid().str()));
}

// The engine file's meshes come back from the cache when the model is mapped: the first body
// that claims a shape takes it, a second one a clone.
TEST_F(KvoPluginImport, AnImportedEngineFileMapsWithItsShapesFromTheCache)
{
    const auto path = write("saved.kvo");
    // Both members come from one imported model and so refer to the same shape uuid, which makes
    // two bodies compete for one cached mesh.
    const auto scene = loadImporting(path, "    left is Robots.Arm\n    right is Robots.Arm\n");
    ASSERT_TRUE(scene);
    // Declared before the simulation and the mapper, so that it is destroyed after them.
    kvo::AutoInit init;
    kvoSDK::SimulationRef mapped = new kvoSDK::Simulation();
    // The mapper needs the same cache the plug-in filled during the load, since the shapes are
    // looked up there.
    VelmoraToKvoMapper mapper(mapped.get(), "scene.velmora", cache);
    const auto assembly = mapper.mapObject(scene);
    EXPECT_TRUE(mapper.getErrorReporter()->getErrors().empty());
    std::vector<const kvoCollide::Shape*> shapes;
    // The order matters below: shapes[0] belongs to left and shapes[1] to right.
    for (const auto& name : {"left", "right"}) {
        const auto* arm = assembly->getAssembly(kvo::Name(name));
        ASSERT_NE(arm, nullptr) << name;
        const auto* holder = arm->getRigidBody(kvo::Name("B"));
        ASSERT_NE(holder, nullptr) << name;
        ASSERT_EQ(holder->getGeometries().size(), 1u);
        shapes.push_back(holder->getGeometries()[0]->getShape());
    }
    const auto cached = cache->readCollisionShape(mesh->getUuid().str());
    ASSERT_TRUE(cached);
    // Left got the cached object itself, and the cache still returns it after the mapping.
    EXPECT_EQ(shapes[0], cached->get());
    ASSERT_NE(shapes[1], nullptr);
    EXPECT_NE(shapes[1], shapes[0]);
    ASSERT_EQ(shapes[1]->getType(), kvoCollide::Shape::TRIMESH);
    // The cast relies on the type asserted just above. Equal vertices at another address show that
    // right holds a copy of the mesh.
    EXPECT_EQ(static_cast<const kvoCollide::Trimesh*>(shapes[1])->getVertices(),
              mesh->getVertices());
}

} // namespace
} // namespace kvovelmora
