// The generator refuses what it cannot generate, naming the declaration and its position, and
// then writes nothing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Outcome of one generator run: its exit code, or -1 if it did not exit normally, and everything
// it printed on both output streams.
struct RunResult {
    int exitCode = 0;
    std::string output;
};

RunResult runGenerator(const std::string& arguments)
{
    // popen in read mode captures only standard output, so standard error is redirected into it to
    // bring the error messages into the result.
    const std::string command = std::string(VELMORA_BUNDLEGEN) + " " + arguments + " 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 256> buffer{};
    // fgets delivers at most 255 characters at a time and stops after a newline. Longer lines
    // arrive in pieces and are joined by the append. Reading to the end before pclose keeps the
    // generator from writing into a closed pipe.
    while (pipe != nullptr && std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        result.output += buffer.data();
    }
    // pclose returns a wait status, not the exit code, so the next line has to decode it. A pipe
    // that could not be opened is given -1, which does not count as a normal exit and ends up as
    // exit code -1, as does a run ended by a signal.
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// files maps paths to contents. The paths start at the test's root directory, which is why they
// begin with Bad/. message needs to be only a part of the output.
struct RefusalCase {
    const char* what;
    std::map<std::string, std::string> files;
    std::string message;
};

// Gives each test its own directory tree. The input lies under Bad and the generated code under
// out beside it, so either can be replaced without touching the other.
class Refusals : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Unique per process and test: ctest runs the tests of this file side by side.
        static std::atomic<int> counter{0};
        // The process id separates test processes running at the same time, and the counter
        // separates tests within one process.
        m_root = fs::temp_directory_path() / ("velmora-bundlegen-" + std::to_string(::getpid()) +
                                              "-" + std::to_string(counter++));
        // A process id can be reused, so a directory left by an earlier run may have the same name
        // and is cleared first.
        fs::remove_all(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Writes the bundle "Bad" (config and the given files, relative to the bundle directory).
    void writeBundle(const std::map<std::string, std::string>& files)
    {
        // Removes the old input but leaves out in place. Files missing from the new map therefore
        // vanish from the model, while earlier output stays for the next run to compare with; the
        // last test depends on both.
        fs::remove_all(m_root / "Bad");
        // Each bundle gets this config, so the qualified names in the expected messages start with
        // Bad.
        write("Bad/model/config.velmora",
              "config is BundleConfig:\n    name: \"Bad\"\n    version: \"1.0\"\n");
        for (const auto& [path, text] : files) {
            write(path, text);
        }
    }

    RunResult generate()
    {
        // The directives path is passed even when no generator.txt was written. The last test
        // expects exit code 0 in that situation, so an absent file must be accepted.
        return runGenerator("--model " + (m_root / "Bad/model").string() + " --output " +
                            (m_root / "out").string() + " --directives " +
                            (m_root / "Bad/generator.txt").string());
    }

    fs::path m_root;

private:
    void write(const std::string& path, const std::string& text)
    {
        fs::create_directories((m_root / path).parent_path());
        // The stream is a temporary and closes at the end of this statement, so the text is on
        // disk before the generator starts.
        std::ofstream(m_root / path) << text;
    }
};

// Runs the generator once for each faulty bundle. Every case checks three things together: the
// exit code, a message that starts with file, line and column, and the absence of any output
// directory.
TEST_F(Refusals, BadBundleInputFailsNamingDeclarationAndPosition)
{
    const std::vector<RefusalCase> cases = {
        {"an analysis error",
         {{"Bad/model/M.velmora", "M:\n    x is Real: nowhere\n"}},
         "M.velmora:2:16 Variable \"nowhere\" not found"},
        {"an array of String",
         {{"Bad/model/M.velmora", "M:\n    names is String[]: []\n"}},
         "M.velmora:2:5 field names of Bad.M: an array of String cannot be mapped to C++"},
        {"a C++ keyword",
         {{"Bad/model/M.velmora", "M:\n    class is Real: 0\n"}},
         "M.velmora:2:5 field name \"class\" is reserved in C++ or by the generated code"},
        {"a name of the object base",
         {{"Bad/model/M.velmora", "M:\n    toJson is Real: 0\n"}},
         "M.velmora:2:5 field name \"toJson\" is reserved in C++ or by the generated code"},
        {"a field whose member would be a member of the object base",
         {{"Bad/model/M.velmora", "M:\n    typeNames is Real: 0\n"}},
         "M.velmora:2:5 field name \"typeNames\" is reserved in C++ or by the generated code"},
        {"a field whose accessor would hide a method of the object base",
         {{"Bad/model/M.velmora", "M:\n    setMemberOrder is Real: 0\n"}},
         "M.velmora:2:5 field name \"setMemberOrder\" is reserved in C++ or by the generated "
         "code"},
        {"a field whose member would be the generated on_init guard",
         {{"Bad/model/M.velmora", "M:\n    onInitRunning is Bool: false\n"}},
         "M.velmora:2:5 field name \"onInitRunning\" is reserved in C++ or by the generated "
         "code"},
        {"a model named like a keyword",
         {{"Bad/model/M.velmora", "union:\n    x is Real: 0\n"}},
         "M.velmora:1:1 model name \"union\" is reserved in C++ or by the generated code"},
        {"a native named like a member of the object base",
         {{"Bad/model/M.velmora", "M:\n    fn equals() -> Bool\n"}},
         "M.velmora:2:8 native name \"equals\" is reserved in C++ or by the generated code"},
        {"a field named like its class",
         {{"Bad/model/M.velmora", "size:\n    size is Real: 0\n"}},
         "M.velmora:2:5 field size has the name of its class"},
        {"a field named like the borrowing accessor of an object field",
         {{"Bad/model/M.velmora", "N:\n    x is Real: 0\nM:\n    part is Bad.N\n"
                                  "    part_ref is Real: 0\n"}},
         "M.velmora:4:5 the borrowing accessor part_ref of field part clashes with a field or the "
         "class of Bad.M"},
        {"a subclass field named like the borrowing accessor of an inherited array",
         {{"Bad/model/M.velmora", "N:\n    x is Real: 0\nM:\n    parts is Bad.N[]: []\n"
                                  "K is Bad.M:\n    parts_ref is Int: 0\n"}},
         "M.velmora:4:5 the borrowing accessor parts_ref of field parts clashes with a field or "
         "the class of Bad.K"},
        {"a model named like the borrowing accessor of its field",
         {{"Bad/model/M.velmora", "N:\n    x is Real: 0\npart_ref:\n    part is Bad.N\n"}},
         "M.velmora:4:5 the borrowing accessor part_ref of field part clashes with a field or the "
         "class of Bad.part_ref"},
        {"a native named like a borrowing accessor",
         {{"Bad/model/M.velmora", "N:\n    x is Real: 0\nM:\n    part is Bad.N\n"
                                  "    fn part_ref() -> Real\n"}},
         "M.velmora:5:8 native part_ref of Bad.M clashes with the accessor of field part"},
        {"a model named like a namespace",
         {{"Bad/model/Parts.velmora", "Parts:\n    x is Real: 0\n"},
          {"Bad/model/Parts/Gear.velmora", "Gear:\n    y is Real: 0\n"}},
         "Parts.velmora:1:1 model Bad.Parts has the name of the namespace of Bad.Parts.Gear"},
        {"a trait declared again where the base carries it",
         {{"Bad/model/M.velmora", "trait T:\n    x is Real: 0\nA:\n    with Bad.T\n"
                                  "B is Bad.A:\n    with Bad.T\n"}},
         "M.velmora:5:1 Bad.B carries trait Bad.T twice"},
        {"a trait reached through two paths",
         {{"Bad/model/M.velmora", "trait T:\n    x is Real: 0\ntrait U is Bad.T:\n"
                                  "    y is Real: 0\nA:\n    with Bad.U\nB is Bad.A:\n"
                                  "    with Bad.T\n"}},
         "M.velmora:7:1 Bad.B carries trait Bad.T twice"},
        {"an unknown directive",
         {{"Bad/model/M.velmora", "M:\n    x is Real: 0\n"},
          {"Bad/generator.txt", "# comment\nfrobnicate Bad.M\n"}},
         "generator.txt:2:1 unknown directive frobnicate"},
        {"a directive naming no model",
         {{"Bad/model/M.velmora", "M:\n    x is Real: 0\n"},
          {"Bad/generator.txt", "on_init Bad.N\n"}},
         "generator.txt:1:1 no model Bad.N in bundle Bad"},
        {"a directive naming no native",
         {{"Bad/model/M.velmora", "M:\n    x is Real: 0\n"},
          {"Bad/generator.txt", "argument_order Bad::M::f 2 1\n"}},
         "generator.txt:1:1 no native Bad::M::f in bundle Bad"},
        {"an argument order that is no permutation",
         {{"Bad/model/M.velmora", "M:\n    static fn f(a: Real, b: Real) -> Real\n"},
          {"Bad/generator.txt", "argument_order Bad::M::f 1 1\n"}},
         "generator.txt:1:1 argument order of Bad::M::f must name each of its 2 arguments once"},
        {"a native sharing an unimplemented one",
         {{"Bad/model/M.velmora", "M:\n    static fn f() -> Real\n    static fn g() -> Real\n"},
          {"Bad/generator.txt", "unimplemented Bad::M::f\nsame_native Bad::M::g Bad::M::f\n"}},
         "generator.txt:2:1 Bad::M::g cannot share the native of Bad::M::f: the declarations "
         "differ"},
        {"an unimplemented native that another shares",
         {{"Bad/model/M.velmora", "M:\n    static fn f() -> Real\n    static fn g() -> Real\n"},
          {"Bad/generator.txt", "same_native Bad::M::g Bad::M::f\nunimplemented Bad::M::f\n"}},
         "generator.txt:2:1 Bad::M::g shares the native of Bad::M::f, which is unimplemented"},
        {"an operator ignoring extra arguments",
         {{"Bad/model/M.velmora", "M:\n    x is Real: 0\noperator -(a: Bad.M) -> Bad.M\n"},
          {"Bad/generator.txt", "ignores_extra_arguments Bad::operator_-::Bad.M\n"}},
         "generator.txt:1:1 Bad::operator_-::Bad.M is an operator: its operands are fixed"},
        {"a key pattern matching no static function or method",
         {{"Bad/model/M.velmora", "M:\n    static fn f() -> Real\noperator -(a: Bad.M) -> Bad.M\n"},
          {"Bad/generator.txt", "converts_last_first Bad::operator_*\n"}},
         "generator.txt:1:1 no static function or method matches Bad::operator_* in bundle Bad"},
        {"defaults that are no literals",
         {{"Bad/model/M.velmora", "M:\n    x is Real: 1\n    y is Real: x + 1\n"},
          {"Bad/generator.txt", "stores_defaults Bad.M\n"}},
         "M.velmora:3:5 Bad.M stores its defaults, but the default of y is no literal"},
    };
    for (const auto& [what, files, message] : cases) {
        // Adds the label of the case to each failure inside the loop, since the cases share the
        // same assertions.
        SCOPED_TRACE(what);
        writeBundle(files);
        const auto result = generate();
        // The exact value separates a deliberate refusal from a crash, which gives -1, and from a
        // shell that cannot find the program, which gives 127.
        EXPECT_EQ(result.exitCode, 1);
        // Only a part is matched because the output may carry the temporary directory, which
        // differs from run to run.
        EXPECT_THAT(result.output, ::testing::HasSubstr(message));
        // The directory itself must be missing, so a refusal has to come before the first file is
        // written, even when other models of the bundle are fine.
        EXPECT_FALSE(fs::exists(m_root / "out"));
        // TearDown runs only after the whole loop. Without this, output wrongly written in one
        // case would make the check above fail in the later ones too.
        fs::remove_all(m_root);
    }
}

// Three runs share one output directory: the first creates it, the second changes one model and
// the third removes the other.
TEST_F(Refusals, AGoodBundleIsWrittenOnceAndRewrittenOnlyWhereItChanged)
{
    writeBundle({{"Bad/model/M.velmora", "M:\n    x is Real: 0\n"},
                 {"Bad/model/Sub/N.velmora", "N:\n    y is Real: 0\n"}});
    ASSERT_EQ(generate().exitCode, 0);
    // The subdirectory below model returns in the output path: model/Sub/N.velmora becomes
    // velmora/Bad/Sub/N.h.
    const auto header = m_root / "out/velmora/Bad/Sub/N.h";
    ASSERT_TRUE(fs::exists(header));
    const auto written = fs::last_write_time(header);
    // Only M gains a field, but writeBundle deletes and rewrites N.velmora as well, with the same
    // text. Its header may therefore not be rewritten just because the model file is newer.
    writeBundle({{"Bad/model/M.velmora", "M:\n    x is Real: 0\n    z is Int: 0\n"},
                 {"Bad/model/Sub/N.velmora", "N:\n    y is Real: 0\n"}});
    ASSERT_EQ(generate().exitCode, 0);
    // An unchanged time stamp shows that the header was not written again, which equal contents
    // alone could not show.
    EXPECT_EQ(fs::last_write_time(header), written);
    // N is gone from the model, so its header from the earlier runs must be deleted, while M.h has
    // to survive that cleanup.
    writeBundle({{"Bad/model/M.velmora", "M:\n    x is Real: 0\n"}});
    ASSERT_EQ(generate().exitCode, 0);
    EXPECT_FALSE(fs::exists(header));
    EXPECT_TRUE(fs::exists(m_root / "out/velmora/Bad/M.h"));
}

} // namespace
