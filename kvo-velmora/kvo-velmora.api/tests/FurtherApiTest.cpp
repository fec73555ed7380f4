/*
 * Checks the API calls that parse, load and serialize models and the one that sets the log level,
 * by what they return, throw, print and log. Model text goes through temporary files or strings
 * into a call together with the bundle path, and the result is compared as plain text, names and
 * error counts. Model errors come back as data or printed text, while a missing bundle folder
 * throws. The log level belongs to the whole process, so the tests that change it put the earlier
 * level back at their end. One serializing test starts this same program again, with another test
 * here acting as the child's writer.
 */
#include "kvovelmora/KvoVelmoraApi.h"

#include "ApiFixture.h"
#include "velmora/ModelClassChecks.h"

#include "velmora/Document.h"
#include "velmora/Import.h"
#include "velmora/Log.h"
#include "velmora/LogCapture.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/Uuid.h"

#include <spdlog/sinks/null_sink.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using test::ApiTest;
using velmora::Testing::raisedBy;

// A plug-in that remembers what it was given and answers with a document of one model, or with
// none.
class RecordingPlugin : public velmora::Plugin {
public:
    RecordingPlugin(bool wantsContents, bool makesDocument)
        : m_wantsContents(wantsContents)
        , m_makesDocument(makesDocument)
    {}

    velmora::DocPtr parse(const std::string& input, velmora::ImportPtr import,
                          velmora::ErrorReporter& reporter) override
    {
        // The input and the path token are stored before the outcome is chosen, so a test can
        // inspect them even when no document is made. The error is reported on both paths too,
        // which shows that a reported error alone does not keep a document from being printed.
        inputs.push_back(input);
        pathToken = import->getPathToken();
        reporter.reportError(velmora::Error::create(10001, 1, 1, "plugin"));
        if (!m_makesDocument) {
            return nullptr;
        }
        // The smallest document that still prints something: one model with a name and nothing
        // else, which the caller turns into "Made" followed by two line breaks.
        return velmora::Document::create(
            "plugin", {velmora::ModelDeclaration::create(
                          velmora::Token::none(), velmora::Token::identifier("Made"),
                          velmora::Token::none(), {}, {}, {}, {}, {})});
    }
    std::vector<std::string> getExtensions() override { return {".rec"}; }
    void setPrecision(std::int32_t) override {}
    bool wantsFileContents() override { return m_wantsContents; }

    std::vector<std::string> inputs;
    velmora::Token pathToken;

private:
    bool m_wantsContents;
    bool m_makesDocument;
};

TEST_F(ApiTest, ParseWithPluginGivesThePluginThePathOrTheText)
{
    const std::string file = files.write("robot.rec", "the file's text").string();
    for (const bool wantsContents : {false, true}) {
        SCOPED_TRACE(wantsContents);
        // A new plug-in for each round keeps the recorded inputs apart, so the one-element
        // comparison below also proves that parse ran exactly once.
        const auto plugin = std::make_shared<RecordingPlugin>(wantsContents, true);
        EXPECT_EQ(parseWithPlugin(plugin, file), "Made\n\n");
        EXPECT_EQ(plugin->inputs,
                  std::vector<std::string>{wantsContents ? "the file's text" : file});
        EXPECT_EQ(plugin->pathToken.kind, velmora::TokenType::String);
        EXPECT_EQ(plugin->pathToken.text, "\"" + file + "\"");
        EXPECT_EQ(plugin->pathToken.line, 0u);
        EXPECT_EQ(plugin->pathToken.column, 0u);
    }
}

TEST_F(ApiTest, ParseWithPluginWithoutAPluginFileOrDocument)
{
    const std::string missing = files.path("missing.rec").string();
    // The file is missing here as well, so the message shows that the null plug-in is what gets
    // reported when both are wrong.
    EXPECT_EQ(raisedBy([&] { parseWithPlugin(nullptr, missing); }),
              "parseWithPlugin needs a plug-in to parse with");
    EXPECT_EQ(
        raisedBy([&] { parseWithPlugin(std::make_shared<RecordingPlugin>(true, true), missing); }),
        "Failed to open file \"" + missing + "\"");
    // This plug-in takes the path, so the missing file is no error for the call; the null document
    // it answers with becomes an empty text.
    EXPECT_EQ(parseWithPlugin(std::make_shared<RecordingPlugin>(false, false), missing), "");
}

TEST_F(ApiTest, ParseAndEvaluateStringNeitherMapsNorPrints)
{
    const std::string bundles = bundlePath();
    const std::string text = "First is Physics3D.System\n\nSecond is Physics3D.System\n";
    struct Case {
        std::string source;
        std::string modelname;
        std::string root;
        std::size_t errors;
    };
    // An empty model name picks the last model of the text, hence Second. A model with a faulty
    // member still yields its root beside the error, whereas an unknown name yields a null root,
    // compared below as an empty name, and one error.
    const Case cases[]{
        {text, "", "Second", 0},
        {text, "First", "First", 0},
        {"Broken is Physics3D.System:\n    x is Nothing\n", "", "Broken", 1},
        {text, "Third", "", 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.modelname + " of " + row.source);
        velmora::log::LogCapture capture(spdlog::level::info);
        std::pair<std::shared_ptr<velmora::Core::Object>, velmora::Errors> loaded;
        const std::string printed = printedBy(
            [&] { loaded = parse_and_evaluate_string(bundles, row.source, row.modelname); });
        // Model errors are printed in bold red by calls that print them; here they must come back
        // in the returned pair alone, so the style may not appear even in the rows with an error.
        EXPECT_EQ(printed.find(test::boldRedStyle), std::string::npos) << printed;
        EXPECT_EQ(loaded.first ? loaded.first->getName() : "", row.root);
        EXPECT_EQ(loaded.second.size(), row.errors);
        EXPECT_TRUE(capture.contains("Loading model tree from string"));
        // An empty listener list shows that loading added nothing to the simulation.
        EXPECT_TRUE(simulation->getEventListeners().empty());
    }
    EXPECT_THROW(parse_and_evaluate_string(files.path("missing").string(), text, ""),
                 std::runtime_error);
}

TEST(SetLogLevelTest, SetsEveryLoggerByName)
{
    const auto before = velmora::log::logger().level();
    // A second registered logger shows that the call reaches loggers other than velmora's own.
    const auto other = spdlog::create<spdlog::sinks::null_sink_mt>("set-log-level-test-other");
    struct Case {
        const char* name;
        spdlog::level::level_enum level;
    };
    const Case cases[]{
        {"trace", spdlog::level::trace}, {"debug", spdlog::level::debug},
        {"info", spdlog::level::info},   {"warn", spdlog::level::warn},
        {"error", spdlog::level::err},   {"critical", spdlog::level::critical},
        {"off", spdlog::level::off},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        set_log_level(row.name);
        EXPECT_EQ(velmora::log::logger().level(), row.level);
        EXPECT_EQ(other->level(), row.level);
        // spdlog gives a newly created logger its global level, so this one catches a call that
        // changed just the loggers existing at the time. It is dropped in each round because
        // spdlog refuses to register a name twice.
        const auto later = spdlog::create<spdlog::sinks::null_sink_mt>("set-log-level-test-later");
        EXPECT_EQ(later->level(), row.level);
        spdlog::drop("set-log-level-test-later");
    }
    for (const std::string refused : {"warning", "ERROR", "", "off "}) {
        SCOPED_TRACE(refused);
        // Starting each refusal from debug makes a silent change visible: spdlog's own name lookup
        // answers off for a name it does not know, which would differ from debug.
        set_log_level("debug");
        EXPECT_EQ(raisedBy([&] { set_log_level(refused); }), refused + " is not a valid loglevel");
        EXPECT_EQ(velmora::log::logger().level(), spdlog::level::debug);
        EXPECT_EQ(other->level(), spdlog::level::debug);
    }
    spdlog::drop("set-log-level-test-other");
    spdlog::set_level(before);
}

TEST(SetLogLevelTest, OffSilencesTheLogger)
{
    const auto before = velmora::log::logger().level();
    set_log_level("off");
    {
        velmora::log::LogCapture capture(spdlog::level::critical);
        // Set again once the capture exists, so that off is the level in force when the message is
        // logged, whatever the capture did with its own level argument.
        velmora::log::logger().set_level(spdlog::level::off);
        VELMORA_LOG_CRITICAL("not written");
        EXPECT_TRUE(capture.texts().empty());
    }
    // Restored after the capture's scope has closed, so nothing its destructor does to the logger
    // can undo this.
    spdlog::set_level(before);
}

class SerializeFileTest : public ApiTest {
protected:
    // getline drops the line breaks and gives no extra empty line for a final one, so a test that
    // cares about the end of the text has to look at the text itself.
    static std::vector<std::string> lines(const std::string& text)
    {
        std::vector<std::string> result;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            result.push_back(line);
        }
        return result;
    }

    // With a fixed namespace an object's uuid follows from its name alone, so a test can compute
    // the expected one and two processes can agree on it.
    const OptParams named = OptParams().with_uuidv5("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
};

TEST_F(SerializeFileTest, TheRootsUuidThenOneLinePerObject)
{
    const std::string text = serialize_file(
        modelFile("Scene is Physics.Charges.Material:\n    density: 7800\n", {"Physics"}),
        bundlePath(), named);
    const auto written = lines(text);
    ASSERT_EQ(written.size(), 4u) << text;
    const std::string uuid = velmora::Core::uuidV5(*named.uuidv5_namespace_id(), "Scene");
    EXPECT_EQ(written[0], "{");
    EXPECT_EQ(written[1], "\"uuid\":\"" + uuid + "\",");
    // rfind with position 0 matches at the start or not at all, so this is a prefix test. The line
    // ends in a brace without a comma because it holds the last object.
    EXPECT_EQ(written[2].rfind("\"" + uuid + "\":{", 0), 0u) << written[2];
    EXPECT_EQ(written[2].back(), '}');
    EXPECT_EQ(written[3], "}");
    EXPECT_NE(text.back(), '\n');
}

TEST_F(SerializeFileTest, ObjectsComeFromTheRootFirstThenTheConstInstances)
{
    const std::string text =
        serialize_file(modelFile("const Steel is Physics.Charges.Material:\n    density: 7800\n\n"
                                 "Part is Physics.Charges.Material\n\n"
                                 "Scene is Physics3D.System:\n    b is Physics3D.System:\n"
                                 "        part is Part\n    a is Physics3D.System\n"
                                 "    material is Physics.Charges.Material: Steel\n"),
                       bundlePath(), named);
    std::vector<std::string> names;
    for (const auto& line : lines(text)) {
        const auto at = line.find("\"__name\":\"");
        // Keeps the object lines, which start with a quoted uuid, and passes over the braces and
        // the root's uuid line.
        if (line.rfind("\"", 0) == 0 && line.rfind("\"uuid\"", 0) != 0 && at != std::string::npos) {
            // The searched key with its colon and opening quote is 10 characters long, so the name
            // starts 10 past the match and runs to the next quote.
            const auto start = at + 10;
            names.push_back(line.substr(start, line.find('"', start) - start));
        }
    }
    ASSERT_FALSE(names.empty()) << text;
    EXPECT_EQ(names.front(), "Scene") << text;
    // A set drops duplicates, so equal sizes mean that no name was written twice.
    EXPECT_EQ(names.size(), std::set<std::string>(names.begin(), names.end()).size()) << text;
    // The objects reached from the root (the const Steel among them) come first, those reached
    // only from const instances (the World's vectors) after them.
    const auto fromTree = [](const std::string& name) {
        return name.rfind("Scene", 0) == 0 || name == "Model.Steel";
    };
    const auto firstConst = std::find_if_not(names.begin(), names.end(), fromTree);
    // Without a name from outside the tree, the order check on the next line would pass with
    // nothing to compare.
    EXPECT_NE(firstConst, names.end()) << text;
    EXPECT_EQ(std::find_if(firstConst, names.end(), fromTree), names.end()) << text;
}

TEST_F(SerializeFileTest, ModelErrorsGiveAnEmptyObjectAfterPrintingThem)
{
    const std::string file = modelFile("Scene is Physics3D.System:\n    x is Real: 1 +\n");
    std::string text;
    const std::string printed =
        printedBy([&] { text = serialize_file(file, bundlePath(), named); });
    EXPECT_EQ(text, "{}");
    EXPECT_EQ(printed.rfind(test::boldRedStyle + file + ":2:", 0), 0u) << printed;
    EXPECT_THROW(serialize_file(file, files.path("missing").string()), std::runtime_error);
}

// The text of serialize_file of the scene named by VELMORA_SERIALIZE_SCENE, written to the file
// named by VELMORA_SERIALIZE_OUT: what another process of this program writes for the test below.
TEST_F(SerializeFileTest, WritesForAnotherProcess)
{
    const char* scene = std::getenv("VELMORA_SERIALIZE_SCENE");
    const char* out = std::getenv("VELMORA_SERIALIZE_OUT");
    // Both variables are needed, so an ordinary run of the whole program skips this test and
    // writes nothing.
    if (scene == nullptr || out == nullptr) {
        GTEST_SKIP() << "run by SerializeFileTest.TheTextIsTheSameInAnotherProcess";
    }
    // The stream is a temporary, closed and flushed at the end of this statement, so the file is
    // complete before the child exits.
    std::ofstream(out, std::ios::binary) << serialize_file(scene, bundlePath(), named);
}

TEST_F(SerializeFileTest, TheTextIsTheSameInAnotherProcess)
{
    std::string text = "Wheel is Physics3D.System:\n    rim is Physics.Charges.Material\n\n"
                       "Scene is Physics3D.System:\n";
    // Forty wheels with a rim each, plus the scene, make 81 objects, enough for an order that
    // hangs on addresses to show up as a difference between processes.
    for (int i = 0; i < 40; ++i) {
        text += "    wheel" + std::to_string(i) + " is Wheel\n";
    }
    const std::string scene = modelFile(text);
    const std::string out = files.path("other.json").string();
    const std::string here = serialize_file(scene, bundlePath(), named);
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    // The filter limits the child to the writing test, and the variables are set for that one
    // command. A status of 0 means that the child's run passed; its output is discarded.
    ASSERT_EQ(std::system(("VELMORA_SERIALIZE_SCENE='" + scene + "' VELMORA_SERIALIZE_OUT='" + out +
                           "' '" + program +
                           "' --gtest_filter=SerializeFileTest.WritesForAnotherProcess"
                           " >/dev/null 2>&1")
                              .c_str()),
              0);
    std::ifstream in(out, std::ios::binary);
    const std::string there((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Guards against two texts that agree because both are nearly empty, such as the one given for
    // a model with errors.
    EXPECT_GT(lines(here).size(), 80u);
    EXPECT_EQ(there, here);
}

} // namespace
} // namespace kvovelmora
