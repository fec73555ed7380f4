// Runtime and semantic errors of a load, with their exact text and position.

#include "LoadFixture.h"

#include "../../velmora.bundle/tests/TempTree.h"

#include "velmora/LogCapture.h"
#include "velmora/ReadFile.h"

#include <gmock/gmock.h>

#include <sys/mman.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace velmora::test {
namespace {

// One text with one error line it must produce. The line is the complete formatted error: source
// id, line and column counted from 1, then the message. Texts loaded from a string have the source
// id "<no file>".
struct ErrorCase {
    std::string name;
    std::string text;
    // Empty, written {} in the rows, leaves the choice of model to the load; the last row names a
    // model the text does not have.
    std::optional<std::string> modelName;
    std::string expectedLine;
};

class LoadErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(LoadErrors, AreReportedWithTextAndPosition)
{
    const auto& c = GetParam();
    const auto loaded = loadText(c.text, c.modelName);
    // Contains lets other errors stand beside the expected one, so a row does not claim that its
    // error is the only one.
    EXPECT_THAT(loaded.errorLines(), ::testing::Contains(c.expectedLine));
    // Some of these texts give no root, others give one in spite of the error. Where there is one,
    // its uuid must still be empty, because uuids are given at initialisation and an error
    // prevents that step.
    if (loaded.root) {
        EXPECT_TRUE(loaded.root->getUuid().empty())
            << "objects are initialised only without errors";
    }
}

// The columns point at the part that is to blame. In "    x is Real: 1 / 0" the literal 1 is at
// column 16 and the divisor at 20, so division by zero is reported at 2:20. An overflowing sum,
// difference or product is reported at its operator, a bad index at the index expression, and a
// member without value at the member's name after the dot. IntProductOverflows multiplies 2^32 by
// itself, giving 2^64, which is past the Int limit of 2^63 - 1.
const std::vector<ErrorCase> errorCases = {
    ErrorCase{
        "DivisionByZeroInt", "M:\n    x is Real: 1 / 0\n", {}, "<no file>:2:20 Division by zero"},
    ErrorCase{"DivisionByZeroReal",
              "M:\n    x is Real: 1.0 / 0.0\n",
              {},
              "<no file>:2:22 Division by zero"},
    ErrorCase{"IndexPastTheEnd",
              "M:\n    a is Int[]: [1, 2]\n    y is Int: a[2]\n",
              {},
              "<no file>:3:17 Index out of bounds"},
    ErrorCase{"NegativeIndex",
              "M:\n    a is Int[]: [1, 2]\n    y is Int: a[-1]\n",
              {},
              "<no file>:3:17 Index out of bounds"},
    ErrorCase{"IntLiteralTooLarge",
              "M:\n    x is Int: 9223372036854775808\n",
              {},
              "<no file>:2:15 Int value out of bounds"},
    ErrorCase{"IntSumOverflows",
              "M:\n    x is Int: 9223372036854775807 + 1\n",
              {},
              "<no file>:2:35 Int value out of bounds"},
    ErrorCase{"IntDifferenceOverflows",
              "M:\n    x is Int: -9223372036854775807 - 2\n",
              {},
              "<no file>:2:36 Int value out of bounds"},
    ErrorCase{"IntProductOverflows",
              "M:\n    x is Int: 4294967296 * 4294967296\n",
              {},
              "<no file>:2:26 Int value out of bounds"},
    ErrorCase{"IntNegationOverflows",
              "M:\n    a is Int: -9223372036854775807 - 1\n    x is Int: -a\n",
              {},
              "<no file>:3:15 Int value out of bounds"},
    ErrorCase{"NameWithoutValue",
              "M:\n    a is Real\n    b is Real: a\n",
              {},
              "<no file>:3:16 Not instantiated"},
    ErrorCase{"MemberWithoutValue",
              "A:\n    v is Real\n    w is Real: 1\nM:\n    a is A\n    b is Real: a.v\n",
              {},
              "<no file>:6:18 Not instantiated"},
    ErrorCase{"OperatorWithoutImplementation",
              "Vec:\n    x is Real\noperator +(a: Vec, b: Vec) -> Vec\nM:\n    p is Vec: {1}\n"
              "    q is Vec: {2}\n    s is Vec: p + q\n",
              {},
              "<no file>:7:17 Missing implementation (or registration)"},
    ErrorCase{"MethodWithoutImplementation",
              "M:\n    fn f() -> Real\n    x is Real: f()\n",
              {},
              "<no file>:3:16 Missing implementation (or registration)"},
    ErrorCase{"StaticFunctionWithoutRegistration",
              "M:\n    static fn g() -> Real\n    x is Real: g()\n",
              {},
              "<no file>:3:16 Missing implementation (or registration)"},
    ErrorCase{"SelfReference",
              "M:\n    x is Real: x + 1\n",
              {},
              "<no file>:1:1 Found cyclic dependencies in model M, nodes M.x"},
    // The bases are bound in file order; the last closes the chain bound before it.
    ErrorCase{"BaseCycleClosedByTheLastOfAChain",
              "M1 is M0\nM2 is M1\nM3 is M2\nM0 is M3:\n    x is Real: 1\nN:\n    m is M2\n",
              {},
              "<no file>:4:1 Circular dependency between models found, cycle involves: M0, M3, "
              "M2, M1"},
    // A model met again inside its own attributes: every model being expanded is named by its
    // path, from the root down, at the root's position.
    ErrorCase{"AttributeTypeCycle",
              "A:\n    b is B\nB:\n    a is A\nM:\n    x is A\n",
              {},
              "<no file>:5:1 Circular dependency between models found, cycle involves: M, "
              "M.x.A, M.x.A.b.B"},
    ErrorCase{"AttributeTypeCycleBelowAnnotatedBodies",
              "A:\n    .colour: \"red\"\n    b is B\nB:\n    .size: 2\n    q is Q\n    a is A\n"
              "Q:\n    r is Real: 1\nM:\n    .note: 3\n    x is A\n    y is B\n",
              {},
              "<no file>:10:1 Circular dependency between models found, cycle involves: M, "
              "M.y.B, M.y.B.a.A"},
    ErrorCase{"AttributeTypeCycleThroughABaseModel",
              "T is A:\n    n is Real: 1\nA:\n    t is T\nM:\n    z is A\n",
              {},
              "<no file>:5:1 Circular dependency between models found, cycle involves: M, "
              "M.z.A, M.z.A.t.T"},
    ErrorCase{"WriteThroughReference",
              "B:\n    c is Real: 0\nM:\n    b is B\n    a is B: b\n    a.c: 1\n",
              {},
              "<no file>:6:5 Trying to modify a referenced attribute: M.a"},
    ErrorCase{"MissingAssignment",
              "M:\n    x is Real\n",
              {},
              "<no file>:2:5 Missing assignment M.x, owning model is not complete"},
    ErrorCase{"NoModelOfThatName", "M:\n    x is Real: 1\n", std::string("Car"),
              "<no file>:1:1 No model Car could be found"}};

// The prefix makes this suite Load/LoadErrors, which keeps it apart from the plain
// TEST(LoadErrors, ...) cases below; gtest does not allow two fixture classes under one suite
// name.
INSTANTIATE_TEST_SUITE_P(Load, LoadErrors, ::testing::ValuesIn(errorCases),
                         [](const auto& testInfo) { return testInfo.param.name; });

// Checks the two outputs of a failed model search separately: the log line, which quotes the name
// sought, and the error kept in the context.
TEST(LoadErrors, AMissingModelIsLoggedWithTheNameSought)
{
    struct Case {
        std::string text;
        std::optional<std::string> modelName;
        std::string logLine;
        std::string errorLine;
    };
    // The rows cover a name that occurs nowhere, a document without a model, and a name that
    // belongs to an attribute: k exists inside M, but only models count. The two spaces before
    // "in" are part of the logged text and have to match.
    const std::vector<Case> loadCases{
        {"M:\n    x is Real: 1\n", std::string("Car"),
         "No model declaration could be found for model named \"Car\"  in <no file>",
         "<no file>:1:1 No model Car could be found"},
        {"k is Real: 1\n", std::nullopt, "No model declaration could be found  in <no file>",
         "<no file>:1:1 No model could be found"},
        {"M:\n    k is Real: 1\n", std::string("k"),
         "No model declaration could be found for model named \"k\"  in <no file>",
         "<no file>:1:1 No model k could be found"},
    };
    for (const auto& c : loadCases) {
        SCOPED_TRACE(c.logLine);
        // Made before the load and anew for each row, so that it is in place when the line is
        // logged and a line from an earlier row cannot satisfy this one.
        log::LogCapture capture;
        const auto loaded = loadText(c.text, c.modelName);
        EXPECT_FALSE(loaded.root);
        EXPECT_TRUE(capture.contains(c.logLine)) << ::testing::PrintToString(capture.texts());
        // Stricter than the log check above: exactly one error is allowed, while other log lines
        // may appear.
        EXPECT_THAT(loaded.errorLines(), ::testing::ElementsAre(c.errorLine));
    }
}

TEST(LoadErrors, AMissingFileGivesNoRootAndOneError)
{
    Core::Api::VelmoraContext context({});
    const std::string path = "/nonexistent/velmora/Model.velmora";
    EXPECT_FALSE(Core::Api::loadModelFromFile(path, std::nullopt, context));
    // An ASSERT, since front() on an empty list would be undefined behaviour. The same guard
    // stands before each later use of front().
    ASSERT_EQ(context.getErrors().size(), 1u);
    // The position is 0:0 because no text was read; a missing model in a text that was read is
    // reported at 1:1.
    EXPECT_EQ(ErrorFormatter().format(*context.getErrors().front()),
              path + ":0:0 File not found \"" + path + "\"");
}

// A path the system cannot even look up is not found either; its error line stays short.
TEST(LoadErrors, APathTooLongToLookUpIsNotFound)
{
    Core::Api::VelmoraContext context({});
    // The path is 1 + 5000 + 8 = 5009 bytes with a single component of 5008, more than Linux
    // accepts for either, so the lookup itself fails rather than reporting that the file is
    // absent.
    const std::string path = "/" + std::string(5000, 'a') + ".velmora";
    EXPECT_FALSE(Core::Api::loadModelFromFile(path, std::nullopt, context));
    ASSERT_EQ(context.getErrors().size(), 1u);
    EXPECT_EQ(context.getErrors().front()->getErrorCode(), 30009u);
    // The UTF-8 bytes of "…", escaped so that the comparison does not depend on the encoding the
    // compiler assumes for this source.
    const auto ellipsis = "\xE2\x80\xA6";
    // The same path is cut at two lengths: the source id keeps its first 4096 bytes and the quoted
    // path in the message its first 200, each followed by the ellipsis.
    EXPECT_EQ(ErrorFormatter().format(*context.getErrors().front()),
              path.substr(0, 4096) + ellipsis + ":0:0 File not found \"" + path.substr(0, 200) +
                  ellipsis + "\"");
}

// Only a regular file is read; anything else given to load is one error at the file.
TEST(LoadErrors, AFileThatIsNoRegularFileGivesNoRootAndOneError)
{
    TempTree tree;
    const auto fifo = tree.path("pipe.velmora");
    // Opening a pipe for reading blocks until a writer appears, and none does here, so a load that
    // opened the file before checking its type would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Puts one of the bad files inside a bundle, where the load also has a bundle to find; the
    // file asked for must still give the one plain error.
    tree.bundle("b", "B");
    const auto zeroInBundle = tree.path("b/zero.velmora");
    // /dev/zero never reaches an end of file, so a reader that went on until the end would never
    // return.
    std::filesystem::create_symlink("/dev/zero", zeroInBundle);
    const auto selfLink = tree.path("self.velmora");
    std::filesystem::create_symlink(selfLink, selfLink);
    const auto loop = tree.path("l1.velmora");
    // The first link is made while its target does not exist yet, which create_symlink permits;
    // the next line closes the loop l1 to l2 to l1.
    std::filesystem::create_symlink(tree.path("l2.velmora"), loop);
    std::filesystem::create_symlink(loop, tree.path("l2.velmora"));
    // Each reason is the middle of the expected message, between "File " and the quoted path. The
    // links to /dev/zero are described by what they lead to, not as links.
    const std::vector<std::pair<std::filesystem::path, std::string>> cases{
        {selfLink, "is a loop of symbolic links"},     {loop, "is a loop of symbolic links"},
        {tree.mkdir("dir.velmora"), "is a directory"}, {fifo, "is not a regular file"},
        {"/dev/zero", "is not a regular file"},        {zeroInBundle, "is not a regular file"},
    };
    for (const auto& [file, reason] : cases) {
        const auto path = file.string();
        SCOPED_TRACE(path);
        // A fresh context for each file, since errors collected from an earlier one would break
        // the count of exactly one.
        Core::Api::VelmoraContext context({});
        EXPECT_FALSE(Core::Api::loadModelFromFile(path, std::nullopt, context));
        ASSERT_EQ(context.getErrors().size(), 1u);
        EXPECT_EQ(ErrorFormatter().format(*context.getErrors().front()),
                  path + ":0:0 File " + reason + ": \"" + path + "\"");
    }
}

// Text longer than a file may be is refused as such a file is, before anything reads it: the
// text is a mapping of untouched pages, so the test costs no memory.
TEST(LoadErrors, TextOverTheFileCapGivesNoRootAndOneError)
{
    // One byte over the cap, the shortest length that must be refused.
    const std::size_t length = maxFileSize + 1;
    // MAP_NORESERVE asks the kernel not to set aside swap for the gigabyte. Read access is enough,
    // as the load only gets a view of the pages.
    void* pages =
        ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    Core::Api::VelmoraContext context({});
    EXPECT_FALSE(Core::Api::loadModelFromString(
        std::string_view(static_cast<const char*>(pages), length), std::nullopt, context));
    ::munmap(pages, length);
    // The pages are already unmapped here, so the errors have to own their text; one that still
    // pointed into the loaded text would crash when formatted.
    ASSERT_EQ(context.getErrors().size(), 1u);
    EXPECT_EQ(context.getErrors().front()->getErrorCode(), 30013u);
    EXPECT_EQ(ErrorFormatter().format(*context.getErrors().front()),
              "<no file>:0:0 File is larger than 1073741824 bytes: \"<no file>\"");
}

// Lines end at LF, with or without a CR before it. A file or text whose line ends are all CR is
// one long line: the load says so first, naming the file, rather than only that no model was
// found. A CR alone among LF line ends joins two lines; where that breaks the text, the CR is
// named first, at its place.
TEST(LoadErrors, LineEndingsOfCrAreNamedAsTheCause)
{
    // One text, loaded once from a file and once from a string; both loads must agree on
    // everything but the source id.
    struct Case {
        std::string name;
        std::string text;
        // The first error line after the source id; empty when the text loads.
        std::string firstError;
    };
    // This message carries its position because it is always reported at the start of the text.
    // The other one has none, and each row puts the place of its CR in front.
    const std::string crOnly = ":1:1 Line endings are CR only; lines end at LF";
    const std::string stray = "Carriage return without a line feed; lines end at LF";
    const std::vector<Case> cases{
        {"LF", "M:\n    x is Real: 1.0\n", ""},
        {"CR LF", "M:\r\n    x is Real: 1.0\r\n", ""},
        {"CR", "M:\r    x is Real: 1.0\r", crOnly},
        {"a CR alone between lines", "M:\n    x is Real: 1.0\r    y is Real: 2.0\n",
         ":2:19 " + stray},
        {"a CR alone at the first line's end", "M:\r    x is Real: 1.0\n", ":1:3 " + stray},
        {"a CR alone after CR LF ends",
         "M:\r\n    x is Real: 1.0\r\r\n    y is Real: 2.0\r\n"
         "    z is Real: 1.0\r    w is Real: 2.0\n",
         ":4:19 " + stray},
        {"a CR alone between words", "M:\n    x is\rReal: 1.0\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        const auto file = tree.write("M.velmora", c.text).string();
        // Built by hand because loadText only takes text; using the same struct lets both loads go
        // through errorLines below.
        Loaded fromFile{std::make_unique<Core::Api::VelmoraContext>(std::vector<std::string>{}),
                        nullptr};
        fromFile.root = Core::Api::loadModelFromFile(file, std::nullopt, *fromFile.context);
        const auto fromText = loadText(c.text);
        // Both pairs must have the same type to form one list. fromText is const, so as_const
        // makes the first pointer a pointer to const as well.
        for (const auto& [loaded, sourceId] : {std::pair{&std::as_const(fromFile), file},
                                               std::pair{&fromText, std::string("<no file>")}}) {
            const auto errors = loaded->errorLines();
            if (c.firstError.empty()) {
                EXPECT_TRUE(loaded->root && errors.empty()) << ::testing::PrintToString(errors);
            } else {
                ASSERT_FALSE(errors.empty()) << sourceId;
                // Only the first error is fixed, because the broken text may well cause others
                // after it.
                EXPECT_EQ(errors.front(), sourceId + c.firstError);
            }
        }
    }
}

// A file of the loaded file's bundle that is no regular file is refused at once, never read
// or waited for: it raises like any bundle file that cannot be read.
TEST(LoadErrors, ABundleFileThatIsNoRegularFileRaisesAtOnce)
{
    TempTree tree;
    tree.bundle("fifo", "F");
    // The models loaded in this test are ordinary files; what stops each load is another file in
    // the same bundle.
    const auto model = tree.write("fifo/M.velmora", "M:\n    x: 1\n");
    const auto fifo = tree.path("fifo/pipe.velmora");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto zeroConfig = tree.path("zero/config.velmora");
    // Here the bundle's configuration file is itself the link to /dev/zero, so the folder is made
    // directly and not through tree.bundle.
    std::filesystem::create_directories(zeroConfig.parent_path());
    std::filesystem::create_symlink("/dev/zero", zeroConfig);
    const auto zeroModel = tree.write("zero/M.velmora", "M:\n    x: 1\n");
    tree.bundle("loop", "L");
    const auto loopModel = tree.write("loop/M.velmora", "M:\n    x: 1\n");
    const auto loop = tree.path("loop/loop.velmora");
    std::filesystem::create_symlink(loop, loop);
    // First the model to load, then the file in its bundle that the exception has to name.
    const std::vector<std::pair<std::filesystem::path, std::filesystem::path>> cases{
        {model, fifo},
        {zeroModel, zeroConfig},
        {loopModel, loop},
    };
    for (const auto& [loaded, refused] : cases) {
        SCOPED_TRACE(refused);
        Core::Api::VelmoraContext context({});
        // Caught by hand rather than with EXPECT_THROW, because the message must name the refused
        // file and not the loaded one.
        try {
            Core::Api::loadModelFromFile(loaded.string(), std::nullopt, context);
            // ADD_FAILURE lets the loop go on to the remaining bundles, where FAIL would leave the
            // test.
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Failed to open file \"" + refused.string() + "\"");
        }
    }
}

// The position is the user's first-level attribute; the file is the one holding it, not the
// bundle file that declares the missing leaf.
TEST(LoadErrors, AMissingAssignmentNamesTheFileOfItsPosition)
{
    TempTree tree;
    tree.bundle("paths/Parts", "Parts");
    tree.write("paths/Parts/Pulley.velmora", "Pulley:\n    radius is Real\n");
    const auto model = tree.write("model/M.velmora", "M:\n    width is Real: 1\n"
                                                     "    idler is Parts.Pulley\n");
    Core::Api::VelmoraContext context({tree.path("paths").string()});
    Core::Api::loadModelFromFile(model.string(), std::nullopt, context);
    ASSERT_EQ(context.getErrors().size(), 1u);
    EXPECT_EQ(ErrorFormatter().format(*context.getErrors().front()),
              model.string() +
                  ":3:5 Missing assignment M.idler.radius, owning model is not complete");
}

// A failed assignment costs only its own member: x stays undefined while y is still evaluated.
// Initialisation, by contrast, is all or nothing, so a single error leaves every object of the
// load without a uuid.
TEST(LoadErrors, AnErrorStillGivesTheRootUninitialised)
{
    const auto loaded = loadText("M:\n    x is Real: 1 / 0\n    y is Real: 2\n");
    ASSERT_TRUE(loaded.root);
    EXPECT_TRUE(loaded.valueAt("x").isUndefined());
    EXPECT_TRUE(loaded.valueAt("y") == Core::Any(std::int64_t{2}));
    for (const auto& object : loaded.context->getAllObjects()) {
        EXPECT_FALSE(object->isInitialized());
        EXPECT_TRUE(object->getUuid().empty());
    }
}

// A literal too large for a double ends the load with an exception instead of an error in the
// context. Too small is no failure: 1e-400 is read as zero.
TEST(LoadErrors, ARealLiteralBeyondTheDoubleRangeRaises)
{
    Core::Api::VelmoraContext context({});
    try {
        Core::Api::loadModelFromString("M:\n    x is Real: 1e999\n", std::nullopt, context);
        FAIL() << "no exception";
    } catch (const std::out_of_range& error) {
        // The position 2:16 is the first character of the literal, and the message repeats the
        // literal as it was written.
        EXPECT_STREQ(error.what(), "stod argument out of range: the Real literal 1e999 at "
                                   "<no file>:2:16 does not fit in a double");
    }
}

// A megabyte literal is echoed as every message echoes input: its first 200 bytes and "…".
TEST(LoadErrors, AMegabyteRealLiteralIsEchoedCut)
{
    Core::Api::VelmoraContext context({});
    // 2^20 ones, to which the text below adds ".5" so that it is read as a Real literal and not as
    // an Int. Its value, about 10^1048575, is far beyond a double.
    const std::string digits(std::size_t{1} << 20, '1');
    try {
        Core::Api::loadModelFromString("M:\n    x is Real: " + digits + ".5\n", std::nullopt,
                                       context);
        FAIL() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_EQ(std::string(error.what()),
                  "stod argument out of range: the Real literal " + digits.substr(0, 200) +
                      "\xE2\x80\xA6 at <no file>:2:16 does not fit in a double");
    }
}

} // namespace
} // namespace velmora::test
