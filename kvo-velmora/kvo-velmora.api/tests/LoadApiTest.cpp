/*
 * Drives loading from end to end: model text or a model file goes in with a simulation and a
 * bundle path, and the Result that comes out is checked for its assembly, its scene tree and its
 * errors. What is printed during a load is captured with printedBy and compared apart from the
 * returned errors, since a caller meets both. Smaller tests take single steps of that route alone:
 * the options, the splitting of bundle paths, mapToResult, the migration hint and the printing of
 * errors. The simulation, the temporary files and the bundle path come from the ApiTest fixture.
 */
#include "kvovelmora/KvoVelmoraApi.h"
#include "kvovelmora/OptParams.h"

#include "ApiFixture.h"
#include "kvo/Material.h"
#include "kvoCollide/Box.h"
#include "kvoIO/SceneFile.h"
#include "velmora/ModelClassChecks.h"
#include "velmora/Plugin.h"

#include "velmora/LogCapture.h"
#include "velmora/Physics3D/System.h"
#include "velmora/StringParameterError.h"
#include "velmora/Uuid.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using test::ApiTest;
using test::boldRed;

using velmora::Testing::raisedBy;

// A model that loads without errors, so that a test using it can put a failure down to its own
// setup, such as a missing bundle path or an engine that is shut down. The one sub-system gives
// the mapped assembly a child to look for.
const std::string sceneText = "Scene is Physics3D.System:\n    inner is Physics3D.System\n";

// Each setter is called on the result of the one before, and the earlier objects are read only
// after the later ones exist. A setter that changed its own object would show up in none or named.
TEST(OptParamsTest, SettersReturnChangedCopies)
{
    const std::string uuid = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";
    const OptParams none;
    const OptParams named = none.with_model_name("Arm");
    const OptParams both = named.with_uuidv5(uuid);
    EXPECT_FALSE(none.model_name());
    EXPECT_FALSE(none.uuidv5_namespace_id());
    EXPECT_EQ(named.model_name(), "Arm");
    EXPECT_FALSE(named.uuidv5_namespace_id());
    EXPECT_EQ(both.model_name(), "Arm");
    EXPECT_EQ(both.uuidv5_namespace_id(), uuid);
}

TEST(OptParamsTest, ANamespaceThatIsNoUuidIsLoggedAndIgnored)
{
    // Each of the longer texts breaks the UUID form in one place: the last group has 11 digits
    // instead of 12, an x stands where the first hyphen belongs, or the final digit is g, which is
    // not hexadecimal.
    const char* refused[]{"", "6ba7b810-9dad-11d1-80b4-00c04fd430c",
                          "6ba7b810x9dad-11d1-80b4-00c04fd430c8",
                          "6ba7b810-9dad-11d1-80b4-00c04fd430cg"};
    for (const std::string text : refused) {
        SCOPED_TRACE(text);
        velmora::log::LogCapture capture;
        // The model name is set first to show that a refused namespace costs only itself: the copy
        // still carries what was chosen before it.
        const OptParams kept = OptParams().with_model_name("Arm").with_uuidv5(text);
        EXPECT_FALSE(kept.uuidv5_namespace_id());
        EXPECT_EQ(kept.model_name(), "Arm");
        EXPECT_EQ(capture.texts(spdlog::level::err),
                  std::vector<std::string>{"uuidv5_namespace_id " + text +
                                           " is not a valid UUID, parameter ignored"});
    }
}

class BundlePathsTest : public ApiTest {};

TEST_F(BundlePathsTest, PiecesBecomeCanonicalPathsInOrder)
{
    // Real directories are needed, because canonical paths are resolved against the file system,
    // links included.
    const auto first = files.mkdir("one");
    const auto second = files.mkdir("two/deeper");
    std::filesystem::create_directory_symlink(second, files.path("link"));
    // The temporary directory may itself be reached through a link, so the expected paths start
    // from its canonical form and not from files.root() as given.
    const std::string root = std::filesystem::canonical(files.root()).string();
    // Two spellings lead to one directory: one/../two/./deeper folds to two/deeper, and the link
    // resolves to it as well. Both entries stay in the list, so duplicates are not merged, and one
    // comes last because it was given last, not sorted.
    EXPECT_EQ(
        split_bundle_paths(files.path("one/../two/./deeper").string() + ";" +
                           files.path("link").string() + ";" + first.string()),
        (std::vector<std::string>{root + "/two/deeper", root + "/two/deeper", root + "/one"}));
}

TEST_F(BundlePathsTest, TheFirstMissingPieceRaises)
{
    const std::string there = files.mkdir("there").string();
    const std::string missing = files.path("missing").string();
    const std::string alsoMissing = files.path("also-missing").string();
    struct Case {
        std::string paths;
        std::string raised;
    };
    // Pieces are taken from left to right and the first that does not exist is named, even when a
    // later one is missing too. Empty pieces are not skipped: a trailing semicolon makes an empty
    // last piece, and in the last row the empty piece between two semicolons is reported before
    // the missing path behind it. The message ends with a space after the closing quote.
    const Case cases[]{
        {there + ";" + missing, "No such file or directory \"" + missing + "\" "},
        {alsoMissing + ";" + there + ";" + missing,
         "No such file or directory \"" + alsoMissing + "\" "},
        {"", "No such file or directory \"\" "},
        {there + ";", "No such file or directory \"\" "},
        {there + ";;" + missing, "No such file or directory \"\" "},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.paths);
        EXPECT_EQ(raisedBy([&] { split_bundle_paths(row.paths); }), row.raised);
    }
}

class LoadApiTest : public ApiTest {};

TEST_F(LoadApiTest, AModelMapsIntoTheSimulationAndKeepsItsTree)
{
    const auto model = modelFile(sceneText);
    for (const bool fromFile : {true, false}) {
        SCOPED_TRACE(fromFile ? "load_from_file" : "load_from_string");
        // The optional lets the Result be built inside the lambda, where printedBy captures the
        // output, and still be there for the checks after it.
        std::optional<Result> loaded;
        EXPECT_EQ(printedBy([&] {
                      loaded.emplace(
                          fromFile ? load_from_file(simulation.get(), model, bundlePath())
                                   : load_from_string(simulation.get(), sceneText, bundlePath()));
                  }),
                  "");
        const Result& result = *loaded;
        EXPECT_TRUE(result.errors().empty());
        ASSERT_TRUE(result.assembly());
        EXPECT_EQ(result.assembly()->getName().str(), "Scene");
        // The model declares only inner; the power line is added by the mapping and stands behind
        // the model's own systems. The last check of the loop ties that final child to the
        // mapper's power line by pointer, not just by name.
        EXPECT_EQ(children(*result.assembly()),
                  (std::vector<std::string>{"inner", "VelmoraPowerLine"}));
        const auto root = std::dynamic_pointer_cast<velmora::Physics3D::System>(result.scene());
        ASSERT_TRUE(root);
        EXPECT_EQ(root->getName(), "Scene");
        EXPECT_TRUE(root->isInitialized());
        ASSERT_TRUE(result.to_kvo_mapper());
        EXPECT_EQ(result.to_kvo_mapper()->getSimulation(), simulation.get());
        EXPECT_EQ(result.assembly()->getAssemblies().back(),
                  result.to_kvo_mapper()->getPowerLine());
    }
}

// The body holds the connector and the connector refers back to the body, a loop that would keep
// both alive for good if each link owned its target.
TEST_F(LoadApiTest, AModelReferringToItsOwnersIsFreedWithItsResult)
{
    // A connector declared in a body that belongs to that body.
    const std::string text = "Part is Physics3D.Bodies.RigidBody:\n"
                             "    box is Physics3D.Charges.Box\n"
                             "    connector is Physics3D.Charges.RedirectedMateConnector\n"
                             "    connector.redirected_parent: this\n"
                             "Scene is Physics3D.System:\n"
                             "    body is Part\n";
    // Weak pointers watch the objects without adding an owner, so they can tell after the block
    // whether the Result was the last one.
    std::weak_ptr<velmora::Core::Object> scene;
    std::weak_ptr<velmora::Core::Object> body;
    {
        const Result loaded = load_from_string(simulation.get(), text, bundlePath());
        EXPECT_TRUE(loaded.errors().empty());
        ASSERT_TRUE(loaded.scene());
        scene = loaded.scene();
        body = loaded.scene()->resolveObjectPath("body");
        ASSERT_FALSE(body.expired());
        // Walking from the body to its connector and back to the body proves that the loop was
        // really built; without it the expiry below would show nothing. The locked pointer lives
        // only for this statement.
        EXPECT_EQ(loaded.scene()->resolveObjectPath("body.connector.redirected_parent"),
                  body.lock());
    }
    EXPECT_TRUE(scene.expired());
    EXPECT_TRUE(body.expired());
}

TEST_F(LoadApiTest, OptionsChooseTheModelAndNameBasedUuids)
{
    // Two root models in one text make the choice visible: with a model name First is loaded, and
    // without one the last in the text, Second.
    const std::string text = "First is Physics3D.System\n\nSecond is Physics3D.System\n";
    const std::string uuid = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";
    const Result named = load_from_string(simulation.get(), text, bundlePath(),
                                          OptParams().with_model_name("First").with_uuidv5(uuid));
    EXPECT_EQ(named.assembly()->getName().str(), "First");
    // A name-based UUID follows from the namespace and the model's name alone, so the test can
    // compute the same value itself. The load without options gets a valid UUID too, but not the
    // one derived from its name.
    EXPECT_EQ(named.scene()->getUuid(), velmora::Core::uuidV5(uuid, "First"));
    const Result last = load_from_string(simulation.get(), text, bundlePath());
    EXPECT_EQ(last.assembly()->getName().str(), "Second");
    EXPECT_NE(last.scene()->getUuid(), velmora::Core::uuidV5(uuid, "Second"));
    EXPECT_TRUE(velmora::Core::isValidUuid(last.scene()->getUuid()));
}

TEST_F(LoadApiTest, AModelWithErrorsIsNotMappedAndItsErrorsArePrintedOnce)
{
    // The sum lacks its right operand. In the second line the plus sign stands in column 16, after
    // four spaces, so the error at 2:17 points just past it, where the operand was expected.
    const auto model =
        modelFile("Scene is Physics.Charges.Material:\n    density: 1 +\n", {"Physics"});
    std::optional<Result> result;
    const std::string printed =
        printedBy([&] { result.emplace(load_from_file(simulation.get(), model, bundlePath())); });
    const std::vector<std::string> texts = get_error_strings(result->errors());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], model + ":2:17 Invalid expression");
    // Comparing the whole output with one formatted error also rules out a second printing of it.
    EXPECT_EQ(printed, boldRed(texts[0]));
    // After an error the Result still holds an assembly and a scene that can be used without a
    // null check: the assembly is unnamed and has only the power line, and the scene is a bare
    // Object with no declaration behind it.
    EXPECT_EQ(children(*result->assembly()), std::vector<std::string>{"VelmoraPowerLine"});
    EXPECT_EQ(result->assembly()->getName().str(), "");
    EXPECT_EQ(result->scene()->getTypeNames(), std::vector<std::string>{"velmora::Core::Object"});
    EXPECT_EQ(result->scene()->getDeclaration(), nullptr);
}

TEST_F(LoadApiTest, TheMappersErrorsFollowTheLanguagesAndCarryTheSourceId)
{
    const std::string text = "Steel is Physics.Charges.Material:\n    density: 7800\n";
    // A material evaluates without complaint, so the error here comes from the mapper, which
    // accepts only a system or a rigid body as the root. Text loaded from a string has no path,
    // and its errors carry <no file> in that place.
    const Result notASystem = load_from_string(simulation.get(), text, bundlePath());
    EXPECT_EQ(get_error_strings(notASystem.errors()),
              std::vector<std::string>{"<no file>:1:1 Expected Simulated Model to inherit one of "
                                       "Physics3D.System or Physics3D.Bodies.RigidBody"});

    // Only this one load runs with the engine shut down. It has to be started again straight
    // afterwards, because the tests that follow in the same process use it.
    kvo::shutdown();
    std::optional<Result> uninitialised;
    const std::string printed = printedBy([&] {
        uninitialised.emplace(load_from_string(simulation.get(), sceneText, bundlePath()));
    });
    kvo::init();
    // The error belongs to no place in the model, so the source id in front is empty and line and
    // column are both 0.
    const std::string notInitialised = ":0:0 KVO is not initialized, did you forget kvoInit?";
    EXPECT_EQ(get_error_strings(uninitialised->errors()), std::vector<std::string>{notInitialised});
    EXPECT_EQ(printed, boldRed(notInitialised));
}

// A motor that re-types a sub-system's interaction through a dotted target, inside a system
// held by another: the tree evaluates, and only the motor's missing connectors are an error.
TEST_F(LoadApiTest, ADottedRetypingInAHeldSystemReportsOnlyTheMotorsMissingConnectors)
{
    const std::string text = "Inner is Physics3D.System:\n"
                             "    m is Physics.Interactions.Interaction1DOF\n"
                             "Outer is Physics3D.System:\n"
                             "    sub is Inner\n"
                             "    sub.m becomes Physics3D.Interactions.RotationalVelocityMotor:\n"
                             "        gain: 5\n"
                             "Top is Physics3D.System:\n"
                             "    o is Outer\n";
    const std::string motorError = "<no file>:5:9 Interaction must have at least one "
                                   "mateconnector belonging to a RigidBody";
    // Listens for errors that are logged rather than returned, so that the evaluation cannot
    // complain on the side while the Result shows just the motor's error.
    velmora::log::LogCapture capture(spdlog::level::err);
    std::optional<Result> loaded;
    EXPECT_EQ(
        printedBy([&] { loaded.emplace(load_from_string(simulation.get(), text, bundlePath())); }),
        boldRed(motorError));
    EXPECT_EQ(get_error_strings(loaded->errors()), std::vector<std::string>{motorError});
    EXPECT_EQ(capture.texts(), std::vector<std::string>{});
    ASSERT_TRUE(loaded->scene());
    // The last type name is the re-typed one, which shows that the change made in Outer reaches
    // the interaction when Outer is itself held by Top.
    EXPECT_EQ(loaded->scene()->resolveObjectPath("o.sub.m")->getTypeNames().back(),
              "velmora::Physics3D::Interactions::RotationalVelocityMotor");
}

// A body a plug-in made of an imported file stands where the file gives it: a robot
// description's element (of the link, or of its collision for a mesh), or else, for a scene
// file, the import in the model, with the file, the body's path in the model and its entry's
// uuid named.
TEST_F(LoadApiTest, ErrorsOfImportedBodiesStandAtTheirElementOrTheImport)
{
    kvoSDK::SimulationRef source = new kvoSDK::Simulation();
    kvoSDK::AssemblyRef saved = new kvoSDK::Assembly("saved");
    kvo::RigidBodyRef body = new kvo::RigidBody("heavy");
    // The negative mass is what the import has to report; the rest of the body is ordinary.
    body->getMassProperties()->setMass(-1.0);
    body->add(new kvoCollide::Geometry(new kvoCollide::Box({1, 1, 1})));
    saved->add(body.get());
    // Writing an empty file first yields a path in the temporary directory, which the engine's
    // writer then fills.
    const auto scene = files.write("saved.akvo", "").string();
    ASSERT_TRUE(kvoIO::writeFile(scene, source.get(), saved.get()));
    // The robot stands on a single line, so the column alone tells the element: the opening robot
    // tag takes 16 characters, and the link begins in column 17.
    const auto negative =
        files
            .write("robot.urdf", "<robot name=\"r\"><link name=\"base\"><inertial><mass "
                                 "value=\"-1\"/><inertia ixx=\"1\" iyy=\"1\" izz=\"1\" ixy=\"0\" "
                                 "ixz=\"0\" iyz=\"0\"/></inertial><collision><geometry><box "
                                 "size=\"1 1 1\"/></geometry></collision></link></robot>")
            .string();
    const auto missingMesh =
        files
            .write("meshes.urdf", "<robot name=\"r\">\n"
                                  "  <link name=\"base\">\n"
                                  "    <collision>\n"
                                  "      <geometry><mesh filename=\"missing.obj\"/></geometry>\n"
                                  "    </collision>\n"
                                  "  </link>\n"
                                  "</robot>\n")
            .string();
    // The scene file offers no line to point at, so its error stands at 1:8 of the model, where
    // the quoted path begins after "import ". The expected entry uuid is read from the body in
    // memory, which means that saving and importing must preserve it.
    const struct {
        std::string file;
        std::string error;
    } cases[] = {
        {negative, negative + ":1:17 A rigid body's mass cannot be negative"},
        {missingMesh, missingMesh + ":3:5 Invalid .obj file"},
        {scene, "<no file> (" + scene + ": Scene.arm.heavy, entry " + body->getUuid().str() +
                    "):1:8 A rigid body's mass cannot be negative"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Result loaded = load_from_string(
            simulation.get(),
            "import \"" + c.file +
                "\" as Robots.Arm\n\nScene is Physics3D.System:\n    arm is Robots.Arm\n",
            bundlePath());
        EXPECT_EQ(get_error_strings(loaded.errors()), std::vector<std::string>{c.error});
    }
}

// A name of an imported file is held and copied in every path of the model below it: a file
// with a name longer than a plug-in takes is refused at the import, with the name's length; a
// name of the longest length loads.
TEST_F(LoadApiTest, ImportedFilesWithOverlongNamesAreRefused)
{
    const std::string longest(velmora::maxImportedNameBytes, 'n');
    // Two times 2^20 is 2097152, the byte count that the refusal must quote further down.
    const std::string huge(std::size_t{2} << 20, 'n');
    // The link's name is written twice, once on the link and once as the joint's parent. Both must
    // be the same, or the joint would refer to a link that does not exist and the case would fail
    // for another reason.
    const auto urdf = [&](const std::string& link, const std::string& joint) {
        return files
            .write("robot.urdf",
                   "<robot name=\"r\"><link name=\"" + link +
                       "\"><collision><geometry><box size=\"1 1 1\"/></geometry></collision>"
                       "</link><link name=\"tip\"/><joint name=\"" +
                       joint + "\" type=\"fixed\"><parent link=\"" + link +
                       "\"/><child link=\"tip\"/></joint></robot>")
            .string();
    };
    const auto scene = [&](const std::string& body, const std::string& material) {
        kvoSDK::SimulationRef source = new kvoSDK::Simulation();
        kvoSDK::AssemblyRef saved = new kvoSDK::Assembly("saved");
        kvo::RigidBodyRef made = new kvo::RigidBody(kvo::Name(body));
        kvoCollide::GeometryRef geometry = new kvoCollide::Geometry(new kvoCollide::Box({1, 1, 1}));
        geometry->setMaterial(new kvo::Material(kvo::Name(material)));
        made->add(geometry.get());
        saved->add(made.get());
        const auto path = files.write("saved.kvo", "").string();
        EXPECT_TRUE(kvoIO::writeFile(path, source.get(), saved.get()));
        return path;
    };
    // The files are made by functions and not up front because the cases share paths: each urdf
    // call overwrites robot.urdf and each scene call saved.kvo, so a file must be written just
    // before its own load. An empty refusal means that the load is expected to succeed.
    const struct {
        const char* what;
        std::function<std::string()> file;
        std::string refusal;
    } cases[] = {
        {"a link's name of the longest length", [&] { return urdf(longest, "j"); }, ""},
        {"a link's name of 2 MiB", [&] { return urdf(huge, "j"); }, "link nnn"},
        {"a joint's name of 2 MiB", [&] { return urdf("base", huge); }, "joint nnn"},
        {"a body's name of the longest length", [&] { return scene(longest, "steel"); }, ""},
        {"a body's name of 2 MiB", [&] { return scene(huge, "steel"); }, "the name nnn"},
        {"a material's name of 2 MiB", [&] { return scene("body", huge); }, "the name nnn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = c.file();
        std::optional<Result> loaded;
        // The captured output is dropped, as the errors are read from the Result.
        printedBy([&] {
            loaded.emplace(load_from_string(simulation.get(),
                                            "import \"" + file +
                                                "\" as Robots.Arm\n\nScene is Physics3D.System:\n"
                                                "    arm is Robots.Arm\n",
                                            bundlePath()));
        });
        const auto errors = get_error_strings(loaded->errors());
        if (c.refusal.empty()) {
            EXPECT_EQ(errors, std::vector<std::string>{});
            continue;
        }
        // Stops the test before front() is called on an empty list.
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.front().find(c.refusal), std::string::npos) << errors.front();
        // The limit is spelled out as 1024 here while the longest name is built from
        // maxImportedNameBytes, so a change of that constant needs this text changed as well.
        EXPECT_NE(errors.front().find(" has 2097152 bytes, more than the 1024 a name may have"),
                  std::string::npos)
            << errors.front();
    }
}

TEST_F(LoadApiTest, AMissingBundlePathOrSimulationRaisesBeforeAnythingIsLoaded)
{
    const std::string missing = files.path("missing").string();
    // Capturing from trace level up makes the empty log at the end meaningful: even the least
    // important message would show that loading had begun.
    velmora::log::LogCapture capture(spdlog::level::trace);
    std::string raised;
    const std::string printed = printedBy([&] {
        // raisedBy sits inside printedBy so that the exception has become text before the capture
        // of the output ends.
        raised = raisedBy([&] { load_from_string(simulation.get(), sceneText, missing); });
    });
    EXPECT_EQ(raised, "No such file or directory \"" + missing + "\" ");
    // The bundle path is missing in these calls too, yet the message is about the simulation, so
    // the simulation is checked first.
    EXPECT_EQ(raisedBy([&] { load_from_file(nullptr, "Scene.velmora", missing); }),
              "load_from_file needs a simulation to load into");
    EXPECT_EQ(raisedBy([&] { load_from_string(nullptr, sceneText, missing); }),
              "load_from_string needs a simulation to load into");
    EXPECT_EQ(printed, "");
    EXPECT_TRUE(capture.texts().empty());
}

TEST_F(LoadApiTest, ARaiseOfTheLoadPassesThroughUnchangedAfterTheErrorsBeforeIt)
{
    struct Case {
        std::string text;
        std::string printed;
    };
    const Case cases[]{
        {"Scene is Physics3D.System:\n    x is Real: 1e999\n", ""},
        {"Scene is Physics3D.System:\n    y is Nothing\n    x is Real: 1e999\n",
         boldRed("<no file>:2:10 Type \"Nothing\" not found")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        std::string what;
        const std::string printed = printedBy([&] {
            // Only std::out_of_range is caught: an exception wrapped in or replaced by another
            // type would leave the lambda and fail the test.
            try {
                load_from_string(simulation.get(), row.text, bundlePath());
            } catch (const std::out_of_range& error) {
                what = error.what();
            }
        });
        // rfind with position 0 can match only at the start, so this tests for a prefix and prints
        // the full text when it fails.
        EXPECT_EQ(what.rfind("stod argument out of range", 0), 0u) << what;
        EXPECT_EQ(printed, row.printed);
        // The same simulation is used once more to show that the exception left nothing behind
        // that disturbs the next load.
        const Result next = load_from_string(simulation.get(), sceneText, bundlePath());
        EXPECT_TRUE(next.errors().empty());
        EXPECT_EQ(next.assembly()->getName().str(), "Scene");
    }
}

TEST_F(LoadApiTest, ADependencyOnAnOlderBundleVersionPrintsTheMigrationHint)
{
    // The second argument lists the dependencies for the model's config file, and that is the file
    // the error names. The hint names the model file instead, since that is the path handed to the
    // load.
    const auto model = modelFile(sceneText, {"Physics==0.15.0", "Physics3D"});
    std::optional<Result> result;
    const std::string printed =
        printedBy([&] { result.emplace(load_from_file(simulation.get(), model, bundlePath())); });
    const std::vector<std::string> texts = get_error_strings(result->errors());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], files.path("model/config.velmora").string() +
                            ":4:20 The dependency Physics==0.15.0 could not be satisfied");
    // The hint follows the error and takes its version, 0.15.0, from the entry that could not be
    // satisfied.
    EXPECT_EQ(printed, boldRed(texts[0]) +
                           test::bold("Dependency errors might be due to upgrade. If so, try "
                                      "running: velmora_migrate --from-version 0.15.0 " +
                                      model));
}

TEST_F(LoadApiTest, MapToResultMapsAnEmptyObjectForAMissingTreeOrErrors)
{
    velmora::Core::Api::VelmoraContext context({});
    register_bundles(context);
    {
        velmora::log::LogCapture capture(spdlog::level::debug);
        // Neither a tree nor an error is passed in. The Result then has an empty error list
        // although nothing was mapped, so an empty list alone does not prove that a model was
        // loaded; the reason appears only in the debug log.
        const Result silent = mapToResult(simulation.get(), context, nullptr, nullptr, "model");
        EXPECT_TRUE(capture.contains("Evaluation failed, but without any reported errors."));
        EXPECT_TRUE(capture.contains("Errors found - no mapping to KVO will occur."));
        EXPECT_EQ(children(*silent.assembly()), std::vector<std::string>{"VelmoraPowerLine"});
        EXPECT_TRUE(silent.errors().empty());
    }
    // The unknown type leaves an error in the context, but a root is still returned. Here it is
    // therefore the error, not a missing tree, that prevents the mapping.
    const auto root = velmora::Core::Api::loadModelFromString("Scene is Physics3D.System:\n"
                                                              "    x is Nothing\n",
                                                              std::nullopt, context);
    ASSERT_TRUE(root);
    ASSERT_TRUE(context.hasErrors());
    // A new capture, opened after the block has closed the first one, so the message about a
    // silent failure cannot be left over from the call above.
    velmora::log::LogCapture capture(spdlog::level::debug);
    const Result failed = mapToResult(simulation.get(), context, root, nullptr, "model");
    EXPECT_FALSE(capture.contains("Evaluation failed, but without any reported errors."));
    EXPECT_TRUE(capture.contains("Errors found - no mapping to KVO will occur."));
    EXPECT_EQ(children(*failed.assembly()), std::vector<std::string>{"VelmoraPowerLine"});
    // The tree that was evaluated with errors is not passed on; the Result holds a substitute
    // object and the context's errors.
    EXPECT_NE(failed.scene(), root);
    EXPECT_EQ(failed.errors(), context.getErrors());
}

TEST(PrintErrorsTest, TheHintComesFromTheFirstOlderBuiltinBundle)
{
    // The return type is spelled out as the base pointer so that the results fit straight into the
    // error lists of the cases.
    const auto dependency = [](const std::string& entry) -> std::shared_ptr<velmora::Error> {
        return velmora::DependencyNotSatisfied::create(1, 1, "config.velmora", entry);
    };
    // Has the number 30011 but is no DependencyNotSatisfied, so there is no entry from which a
    // version could be read.
    const auto plain = velmora::Error::create(30011, 1, 1, "config.velmora");
    struct Case {
        const char* title;
        velmora::Errors errors;
        std::string hint;
    };
    // The hint is the version of the first entry that qualifies, not the oldest. In the second row
    // Vehicles is passed over and Math gives 0.2 before Physics1D is reached. In the row with
    // Terrain, 0.16.8 is the supported version and is skipped, and 0.14.0 wins although 0.13
    // follows.
    const Case cases[]{
        {"an older Physics", {dependency("Physics==0.15.0")}, "0.15.0"},
        {"each built-in bundle but Vehicles",
         {dependency("Vehicles==0.1"), dependency("Math==0.2"), dependency("Physics1D==0.3")},
         "0.2"},
        {"Urdf", {dependency("Urdf==0.16.7")}, "0.16.7"},
        {"the supported version", {dependency("Physics3D==0.16.8")}, ""},
        {"no version", {dependency("Physics3D")}, ""},
        {"an empty version", {dependency("Physics3D==")}, ""},
        {"a bundle of the caller", {dependency("Robots==0.15.0")}, ""},
        {"the first that qualifies",
         {dependency("Terrain==0.16.8"), dependency("Visuals==0.14.0"),
          dependency("Robotics==0.13")},
         "0.14.0"},
        {"a 30011 without the dependency", {plain}, ""},
        {"no errors", {}, ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        EXPECT_EQ(check_if_migrate_hint_is_justified(supportedBundleVersion, row.errors), row.hint);
    }
    // The first row's entry yields no hint once 0.15.0 is itself the supported version: the
    // comparison goes by the argument, not by a fixed number.
    EXPECT_EQ(check_if_migrate_hint_is_justified("0.15.0", {dependency("Physics==0.15.0")}), "");
}

TEST_F(ApiTest, ErrorsPrintInBoldRedAndTheHintInBold)
{
    // The first error takes its text from number 17 and fills in the parameter chassis; the number
    // itself is not printed, only the line and column, 12:5.
    const velmora::Errors errors{
        velmora::StringParameterError::create(17, 12, 5, "model.velmora", "chassis"),
        velmora::DependencyNotSatisfied::create(3, 7, "config.velmora", "Physics==0.15.0")};
    const std::vector<std::string> texts = get_error_strings(errors);
    EXPECT_EQ(texts,
              (std::vector<std::string>{
                  "model.velmora:12:5 Body chassis must be placed in a System",
                  "config.velmora:3:7 The dependency Physics==0.15.0 could not be satisfied"}));
    // All errors are printed first, in their order, and the hint comes once at the end, even
    // though only the second error calls for it.
    EXPECT_EQ(printedBy([&] { print_errors(errors, "model.velmora"); }),
              boldRed(texts[0]) + boldRed(texts[1]) +
                  test::bold("Dependency errors might be due to upgrade. If so, try running: "
                             "velmora_migrate --from-version 0.15.0 model.velmora"));
    EXPECT_EQ(printedBy([&] { print_errors({}, "model.velmora"); }), "");
    EXPECT_TRUE(get_error_strings({}).empty());
}

} // namespace
} // namespace kvovelmora
