/*
 * Checks how a context turns bundles into parsed documents. Bundles are written into a temporary
 * tree, read and resolved, and handed to parseBundles, which appends to the context's document
 * list, dependencies first; the tests then look at namespaces, order, errors and what was parsed
 * again. A stub plug-in stands in for importers of other file types, so the import tests can see
 * what it was given and where its document was placed. The context keeps its documents and errors
 * between calls, so a test that loads repeatedly must clear them or count from where they stood.
 */
#include "../../velmora.bundle/tests/TempTree.h"

#include "velmora/AnalysisContext.h"
#include "velmora/BindOwningModelAndDocumentVisitor.h"
#include "velmora/Document.h"
#include "velmora/DocumentContext.h"
#include "velmora/ErrorReporter.h"
#include "velmora/FindBundle.h"
#include "velmora/Import.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/Parser.h"
#include "velmora/Plugin.h"
#include "velmora/StringParameterError.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraContextInternal.h"
#include "velmora/VelmoraCoreApi.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

namespace velmora::Core::Api {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Records every call; builds a document with one model named after the import's last
// alias segment (or "Imported").
class StubPlugin : public Plugin {
public:
    // Keeps the import itself as well, so that a test can ask which document it was written in.
    struct Call {
        std::string input;
        ImportPtr import;
    };

    StubPlugin(std::vector<std::string> extensions, bool wantsText)
        : m_extensions(std::move(extensions))
        , m_wantsText(wantsText)
    {}

    DocPtr parse(const std::string& input, ImportPtr import, ErrorReporter& reporter) override
    {
        // Recorded before the early return below, so a call that yields no document is still
        // counted.
        calls.push_back({input, import});
        if (returnsNothing) {
            return nullptr;
        }
        const auto& alias = import->getAliasSegments();
        // For "as Robots.Arm" the segments are Robots and Arm, and the model is named Arm. The
        // segments before the last are left to the caller, which must put them into the document's
        // namespace.
        const auto name = alias.empty() ? std::string("Imported") : alias.back().text;
        return Parser::parse(name + ":\n    x: 1\n", "plugin:" + input, reporter);
    }
    std::vector<std::string> getExtensions() override { return m_extensions; }
    void setPrecision(std::int32_t) override {}
    // Decides what parse receives as input: the file's text when true, its path when false.
    bool wantsFileContents() override { return m_wantsText; }

    std::vector<Call> calls;
    // Makes parse answer with null, as a plug-in that has no document to offer.
    bool returnsNothing = false;

private:
    std::vector<std::string> m_extensions;
    bool m_wantsText;
};

class ParseBundlesTest : public ::testing::Test {
protected:
    VelmoraContextInternal& internal() { return context.getInternal(); }
    std::vector<std::shared_ptr<DocumentContext>>& documents() { return internal().getDocuments(); }
    const Errors& errors() { return internal().getErrorReporter()->getErrors(); }

    // The bundle in `dir` with its dependencies resolved against the bundle path "paths".
    Bundle::BundleConfig resolved(const std::string& dir)
    {
        // The argument is the path of the configuration file, not of the bundle's directory.
        auto bundle = Bundle::readBundleConfig(tree.path(dir + "/config.velmora"));
        // EXPECT is used because ASSERT cannot stand in a function that returns a value; after a
        // failure the bundle is still returned, with the test already marked as failed.
        EXPECT_TRUE(Bundle::FindBundle::resolveDependencies(bundle, {tree.path("paths").string()},
                                                            *internal().getErrorReporter()));
        return bundle;
    }

    std::shared_ptr<DocumentContext> documentOf(const std::filesystem::path& path)
    {
        // Paths are compared as written, without consulting the file system, so a path that
        // reaches the same file through ".." or a link does not match.
        for (const auto& document : documents()) {
            if (document->path == path) {
                return document;
            }
        }
        ADD_FAILURE() << "no document for " << path;
        return nullptr;
    }

    std::vector<std::string> namespaceOf(const std::filesystem::path& path)
    {
        const auto found = documentOf(path);
        // Yields an empty namespace also when the document is missing or not yet parsed. A missing
        // one has been reported as a failure by documentOf; for an unparsed one the caller's
        // comparison has to notice.
        return found && found->document ? found->document->getNamespace()
                                        : std::vector<std::string>{};
    }

    std::shared_ptr<StubPlugin> registerStub(std::vector<std::string> extensions, bool wantsText)
    {
        // Returned to the test while the context holds it too, so the calls can be read after
        // parsing. Register before parsing: imports are looked up against the plug-ins known by
        // then.
        auto plugin = std::make_shared<StubPlugin>(std::move(extensions), wantsText);
        internal().registerPlugin(plugin);
        return plugin;
    }

    // Declared before the context, so the context is destroyed first, while the tree still exists.
    test::TempTree tree;
    // Has no bundle paths of its own. The tests pass the tree's paths to the resolution
    // themselves, or rely on nothing being found.
    VelmoraContext context{{}};
};

// A namespace is the bundle's name followed by the directories between the bundle's root and the
// file: root/arms/left/x.velmora in bundle Robots gives Robots, arms, left. The file's own name
// adds nothing, as top.velmora shows with plain Robots.
TEST_F(ParseBundlesTest, DocumentsGetNamespacesFromBundleAndDirectories)
{
    tree.bundle("root", "Robots", "", {"Math"});
    const auto top = tree.write("root/top.velmora", "Top:\n    a: 1\n");
    const auto left = tree.write("root/arms/left/x.velmora", "X:\n    a: 1\n");
    tree.bundle("paths/Math", "Math");
    const auto vec = tree.write("paths/Math/vec.velmora", "Vec3:\n    x: 0\n");

    internal().parseBundles(resolved("root"));
    // Stops here on a wrong count, since the lines below index into the list.
    ASSERT_EQ(documents().size(), 3u);
    // Dependencies come first.
    EXPECT_EQ(documents()[0]->path, vec);
    EXPECT_EQ(documents()[0]->bundle->name, "Math");
    EXPECT_THAT(namespaceOf(top), ElementsAre("Robots"));
    EXPECT_THAT(namespaceOf(left), ElementsAre("Robots", "arms", "left"));
    EXPECT_THAT(namespaceOf(vec), ElementsAre("Math"));
    EXPECT_EQ(documentOf(left)->document->getSourceId(), left.string());
    EXPECT_EQ(documentOf(left)->text, "X:\n    a: 1\n");
    EXPECT_TRUE(errors().empty());
}

// Text given directly belongs to the bundle "<default>", whose name must not turn up as a
// namespace, while a dependency parsed in the same call keeps its own.
TEST_F(ParseBundlesTest, DefaultBundleDocumentsHaveNoNamespace)
{
    tree.bundle("paths/Math", "Math");
    const auto vec = tree.write("paths/Math/vec.velmora", "Vec3:\n    x: 0\n");
    Bundle::BundleConfig bundle;
    bundle.name = "<default>";
    bundle.resolvedDependencies =
        Bundle::FindBundle::resolveBundleConfigFromPaths({tree.path("paths").string()});
    // The text is already in the entry, so parseBundles has no file to open for it and has to fill
    // in the document of this very entry.
    documents().push_back(std::make_shared<DocumentContext>(
        std::make_shared<const Bundle::BundleConfig>(bundle), "<no file>", "M:\n    v: 1\n"));

    internal().parseBundles(bundle);
    ASSERT_EQ(documents().size(), 2u);
    // The entry was there before the call and keeps its place; the dependency's document is
    // appended behind it.
    EXPECT_EQ(documents()[0]->path, "<no file>");
    EXPECT_TRUE(documents()[0]->document->getNamespace().empty());
    EXPECT_EQ(documents()[0]->document->getSourceId(), "<no file>");
    EXPECT_THAT(namespaceOf(vec), ElementsAre("Math"));
}

TEST_F(ParseBundlesTest, ByteOrderMarkIsNotParsed)
{
    tree.bundle("root", "B");
    // The three bytes are the UTF-8 byte order mark. A hexadecimal escape takes in every hex digit
    // that follows, so a model name beginning with A to F would have to go into a separate string
    // literal.
    const auto file = tree.write("root/m.velmora", "\xEF\xBB\xBFM:\n    a: 1\n");
    internal().parseBundles(resolved("root"));
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(documentOf(file)->document->getMembers().size(), 1u);
}

// Reading comes before parsing for the bundle as a whole: one file that cannot be opened must
// leave no other file half way through, even one listed ahead of it.
TEST_F(ParseBundlesTest, UnreadableFileRaisesBeforeAnyIsParsed)
{
    tree.bundle("root", "B");
    tree.write("root/a.velmora", "A:\n    a: 1\n");
    auto bundle = resolved("root");
    const auto missing = tree.path("root/gone.velmora");
    // Added by hand after the bundle was read, so the list names a file that does not exist.
    bundle.files.push_back(missing);
    try {
        internal().parseBundles(bundle);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Failed to open file \"" + missing.string() + "\"");
    }
    // Entries may remain in the list after the exception; what counts is that none of them carries
    // a parsed document.
    for (const auto& document : documents()) {
        EXPECT_FALSE(document->document);
    }
}

// R depends on A and A on R, so the root turns up again among its own dependencies. Parsing it
// under both roles would declare Root twice, which the duplicate check at the end would report.
TEST_F(ParseBundlesTest, RootReachedThroughItsDependenciesIsParsedOnce)
{
    tree.bundle("paths/R", "R", "", {"A"});
    const auto r = tree.write("paths/R/r.velmora", "Root:\n    a: 1\n");
    tree.bundle("paths/A", "A", "", {"R"});
    tree.write("paths/A/a.velmora", "Dep:\n    a: 1\n");

    const auto bundle = resolved("paths/R");
    // These are A and the second R, which is the copy that must not be parsed again.
    ASSERT_EQ(bundle.resolvedDependencies.size(), 2u);
    internal().parseBundles(bundle);
    ASSERT_EQ(documents().size(), 2u);
    EXPECT_EQ(documentOf(r)->bundle->configPath, bundle.configPath);

    internal().createAnalysisContext();
    const auto analysis = internal().getAnalysisContext();
    // Run after the analysis context is created, because creating one clears the owners bound
    // earlier, and before the duplicate check, so that the declarations have their documents by
    // then.
    BindOwningModelAndDocumentVisitor owners;
    for (const auto& document : documents()) {
        document->document->accept(owners);
    }
    analysis->checkDuplicateDeclarations();
    EXPECT_TRUE(errors().empty());
}

// The public road the bundle generator takes: the dependencies are resolved on the context's
// bundle paths, and an unsatisfied one leaves the documents as they were.
TEST_F(ParseBundlesTest, ParseBundleResolvesOnTheContextsPathsOrParsesNothing)
{
    tree.bundle("paths/A", "A", "", {});
    tree.write("paths/A/a.velmora", "Dep:\n    a: 1\n");
    tree.bundle("paths/R", "R", "", {"A"});
    tree.write("paths/R/r.velmora", "Root:\n    a: 1\n");
    tree.bundle("lone/L", "L", "", {"Missing"});
    tree.write("lone/L/l.velmora", "Lone:\n    a: 1\n");

    // A separate context, because the fixture's has no bundle paths and could not find A.
    VelmoraContext withPaths({tree.path("paths").string()});
    auto root = Bundle::readBundleConfig(tree.path("paths/R/config.velmora"));
    EXPECT_TRUE(parseBundle(withPaths, root));
    EXPECT_EQ(withPaths.getDocuments().size(), 2u);
    EXPECT_FALSE(withPaths.hasErrors());

    auto lone = Bundle::readBundleConfig(tree.path("lone/L/config.velmora"));
    // The fixture's context has nowhere to look for Missing. The bundle's own file is perfectly
    // readable, yet it must not be parsed either.
    EXPECT_FALSE(parseBundle(context, lone));
    EXPECT_TRUE(context.getDocuments().empty());
    ASSERT_EQ(context.getErrors().size(), 1u);
    EXPECT_EQ(context.getErrors()[0]->getErrorCode(), RuntimeError::DependencyNotSatisfied);
}

TEST_F(ParseBundlesTest, LoadingFromABundleInADependencyCycleReportsNoDuplicates)
{
    tree.bundle("paths/R", "R", "", {"A"});
    const auto r = tree.write("paths/R/r.velmora", "Root:\n    x is Real: 2\n");
    tree.bundle("paths/A", "A", "", {"R"});
    tree.write("paths/A/a.velmora", "Dep:\n    y is Real: 1\n");

    // The root is found from the model file, its copy through the bundle paths: the two
    // configuration paths may be written differently.
    for (const auto& model : {r, std::filesystem::relative(r)}) {
        SCOPED_TRACE(model.string());
        // A new context for each spelling of the path, so that documents from the first pass
        // cannot be counted in the second.
        VelmoraContext load({tree.path("paths").string()});
        const auto root = loadModelFromFile(model.string(), std::nullopt, load);
        ASSERT_TRUE(root);
        EXPECT_FALSE(load.hasErrors());
        // One document for Root and one for Dep; a third would be the root read again through A.
        EXPECT_EQ(load.getInternal().getDocuments().size(), 2u);
    }
}

// A context can be loaded into more than once. What it already holds must survive as the same
// objects, since nodes of earlier documents may still be referred to.
TEST_F(ParseBundlesTest, DocumentsOfAnEarlierLoadAreNotParsedAgain)
{
    tree.bundle("root", "B");
    tree.write("root/a.velmora", "A:\n    a: 1\n");
    tree.bundle("other", "C", "", {"D"});
    tree.write("other/c.velmora", "C:\n    c: 1\n");
    tree.bundle("paths/D", "D");
    tree.write("paths/D/d.velmora", "D:\n    d: 1\n");
    const auto bundle = resolved("root");
    internal().parseBundles(bundle);
    // Kept to compare pointers: an equal text parsed again would give another document object and
    // fail the comparisons below.
    const auto first = documents()[0]->document;

    // A bundle the context holds is not read again, as the root or as a dependency.
    internal().parseBundles(bundle);
    ASSERT_EQ(documents().size(), 1u);
    EXPECT_EQ(documents()[0]->document, first);

    // Another bundle joins, after its dependency.
    internal().parseBundles(resolved("other"));
    // The one from before, then D's file, then C's, so the order of dependencies holds among the
    // newcomers without moving the earlier document.
    ASSERT_EQ(documents().size(), 3u);
    EXPECT_EQ(documents()[0]->document, first);
    EXPECT_EQ(documents()[1]->path, tree.path("paths/D/d.velmora"));
    EXPECT_EQ(documents()[2]->path, tree.path("other/c.velmora"));
    EXPECT_TRUE(documents()[2]->document);
}

// One import that must fail. With a tree at /tmp/t, "$/none.urdf" is written to the model file,
// and expected back in the error, as /tmp/t/none.urdf.
struct ImportCase {
    std::string name;
    std::string importLine; // written in file m.velmora of bundle Lib; $ stands for the tree's root
    std::uint64_t code;     // 0: no error
    std::string parameter;  // $ stands for the tree's root
};

// Adds imports to the fixture: load writes a bundle Lib with the given files and parses it, and
// pluginDocuments then picks out what the plug-ins contributed. Plug-ins have to be registered
// before load.
class ImportTest : public ParseBundlesTest {
protected:
    std::string expand(std::string text) const
    {
        // Each search starts again at the front, so the loop ends only because the root's path
        // holds no $ itself.
        for (auto at = text.find('$'); at != std::string::npos; at = text.find('$')) {
            text.replace(at, 1, tree.root().string());
        }
        return text;
    }

    void load(const std::vector<std::pair<std::string, std::string>>& files)
    {
        // The configuration and the files are written before the bundle is read, so that the files
        // are there to be found.
        tree.bundle("lib", "Lib");
        for (const auto& [name, text] : files) {
            tree.write(name, expand(text));
        }
        internal().parseBundles(resolved("lib"));
    }

    // The plug-in's model as its document's namespace places it.
    static std::string placedModel(const DocumentContext& context)
    {
        // For namespace Lib.Robots and a first member Arm this gives Lib.Robots.Arm. The document
        // must have a model as its first member, as the stub's documents do.
        const auto& document = *context.document;
        return document.getNamespaceString(".") + "." +
               document.getMembers()[0]->asModelDeclaration()->getName();
    }

    std::vector<std::shared_ptr<DocumentContext>> pluginDocuments()
    {
        std::vector<std::shared_ptr<DocumentContext>> result;
        for (const auto& document : documents()) {
            // Told apart by extension alone. An entry at "<no file>" has none and would be counted
            // too, so this suits only documents that come from files.
            if (document->path.extension() != ".velmora") {
                result.push_back(document);
            }
        }
        return result;
    }
};

// Each case must add exactly one error, give the path as the import wrote it after expansion, and
// leave no plug-in document behind. Files that exist but cannot be read as regular ones are
// refused before anything is opened, whichever kind of input the plug-in asks for.
TEST_F(ImportTest, ImportsThatFindNoDocumentAreReportedAtThePathToken)
{
    // A name of 300 characters exceeds what common file systems allow, so the lookup itself fails
    // rather than finding nothing; it is to be reported like a missing file. Extensions are
    // matched with their case, so robot.URDF finds no plug-in although .urdf has one.
    const std::vector<ImportCase> cases = {
        {"missing file", "import \"$/none.urdf\"\n", 10023, "$/none.urdf"},
        {"name too long to look up", "import \"$/" + std::string(300, 'a') + ".urdf\"\n", 10023,
         "$/" + std::string(300, 'a') + ".urdf"},
        {"no plug-in", "import \"$/robot.txt\"\n", 10022, "$/robot.txt"},
        {"extension case differs", "import \"$/robot.URDF\"\n", 10022, "$/robot.URDF"},
        {"model file", "import \"$/lib/other.velmora\"\n", 10022, "$/lib/other.velmora"},
        {"directory", "import \"$/dir.urdf\"\n", 10025, "is a directory: \"$/dir.urdf\""},
        {"FIFO", "import \"$/pipe.urdf\"\n", 10025, "is not a regular file: \"$/pipe.urdf\""},
        {"link to a device", "import \"$/zero.urdf\"\n", 10025,
         "is not a regular file: \"$/zero.urdf\""},
        {"FIFO for a plug-in given the path", "import \"$/pipe.part\"\n", 10025,
         "is not a regular file: \"$/pipe.part\""},
        {"loop of links", "import \"$/loop.urdf\"\n", 10025,
         "is a loop of symbolic links: \"$/loop.urdf\""},
        {"loop of links for a plug-in given the path", "import \"$/loop.part\"\n", 10025,
         "is a loop of symbolic links: \"$/loop.part\""},
    };
    // One plug-in takes text and the other a path, so the same obstacles are tried on both ways of
    // handing over a file.
    registerStub({".urdf"}, true);
    registerStub({".part"}, false);
    tree.mkdir("dir.urdf");
    for (const auto* fifo : {"pipe.urdf", "pipe.part"}) {
        // Opening a FIFO for reading blocks until somebody writes to it, so a missing check would
        // show as a hanging test rather than a failed one.
        ASSERT_EQ(::mkfifo(tree.path(fifo).c_str(), 0600), 0);
    }
    // Reading this device never comes to an end, and the link's own name looks like an ordinary
    // file's.
    std::filesystem::create_symlink("/dev/zero", tree.path("zero.urdf"));
    for (const auto* loop : {"loop.urdf", "loop.part"}) {
        // Each link points to itself, so following it never arrives at a file.
        std::filesystem::create_symlink(tree.path(loop), tree.path(loop));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, Lib would count as already held after the first case and its rewritten
        // file would not be read again.
        documents().clear();
        // Errors are not cleared between the cases, so the new one is recognised by the count
        // growing by one.
        const auto before = errors().size();
        // These files exist, so the cases that name them fail for want of a plug-in and not for
        // want of a file.
        tree.write("robot.txt", "");
        tree.write("robot.URDF", "");
        tree.write("lib/other.velmora", "");
        load({{"lib/m.velmora", "M:\n    a: 1\n" + c.importLine}});
        ASSERT_EQ(errors().size(), before + 1);
        const auto error = std::dynamic_pointer_cast<StringParameterError>(errors().back());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->getErrorCode(), c.code);
        EXPECT_EQ(error->getParameter(), expand(c.parameter));
        EXPECT_EQ(error->getSourceId(), tree.path("lib/m.velmora").string());
        EXPECT_EQ(error->getLine(), 3u);
        EXPECT_EQ(error->getColumn(), 8u);
        EXPECT_TRUE(pluginDocuments().empty());
    }
}

// With "as Robots.Arm" the namespace is the importing document's, Lib, plus the alias without its
// last segment, giving Lib.Robots; the last segment names the model. Without an alias the document
// goes into Lib itself.
TEST_F(ImportTest, PluginGetsTextOrPathAndItsDocumentAnAliasNamespace)
{
    tree.write("arm.urdf", "<robot/>");
    tree.write("leg.part", "leg");
    const auto urdf = registerStub({".urdf"}, true);
    const auto part = registerStub({".part"}, false);
    load({{"lib/m.velmora",
           "import \"$/arm.urdf\" as Robots.Arm\nimport @\"../leg.part\"\nM:\n    a: 1\n"}});

    EXPECT_TRUE(errors().empty());
    ASSERT_EQ(urdf->calls.size(), 1u);
    EXPECT_EQ(urdf->calls[0].input, "<robot/>");
    EXPECT_EQ(urdf->calls[0].import->getDocument(),
              documentOf(tree.path("lib/m.velmora"))->document);
    ASSERT_EQ(part->calls.size(), 1u);
    // The path handed over may still contain the ".." of the import, so both sides are made
    // canonical before they are compared.
    EXPECT_EQ(std::filesystem::canonical(part->calls[0].input),
              std::filesystem::canonical(tree.path("leg.part")));

    const auto imported = pluginDocuments();
    ASSERT_EQ(imported.size(), 2u);
    for (const auto& document : imported) {
        EXPECT_EQ(document->bundle->name, "Lib");
        if (document->path.extension() == ".urdf") {
            EXPECT_EQ(document->text, "<robot/>");
            EXPECT_THAT(document->document->getNamespace(), ElementsAre("Lib", "Robots"));
            EXPECT_EQ(placedModel(*document), "Lib.Robots.Arm");
        } else {
            // A plug-in that is given the path reads the file itself, so the context keeps no text
            // for it.
            EXPECT_EQ(document->text, "");
            EXPECT_THAT(document->document->getNamespace(), ElementsAre("Lib"));
        }
    }
    // Plug-in documents come after every parsed file.
    EXPECT_EQ(documents().size(), 3u);
    EXPECT_EQ(documents()[0]->path, tree.path("lib/m.velmora"));
}

// Five imports name the same file, and what tells them apart is the namespace of the importing
// document together with the full alias. Arm and Other both land in Lib, yet they make two
// documents, while the relative and the absolute spelling in b.velmora make none beyond that of
// a.velmora.
TEST_F(ImportTest, SameFileUnderOneNamespaceYieldsOneDocument)
{
    tree.write("arm.urdf", "<robot/>");
    const auto stub = registerStub({".urdf"}, false);
    load({{"lib/a.velmora", "import \"$/arm.urdf\" as Arm\nA:\n    a: 1\n"},
          {"lib/b.velmora",
           "import @\"../arm.urdf\" as Arm\nimport \"$/arm.urdf\" as Arm\nB:\n    b: 1\n"},
          {"lib/sub/c.velmora", "import \"$/arm.urdf\" as Arm\nC:\n    c: 1\n"},
          {"lib/d.velmora", "import \"$/arm.urdf\" as Other\nD:\n    d: 1\n"}});

    // Lib (once, though imported three times), Lib.sub, and Lib under another alias.
    EXPECT_EQ(stub->calls.size(), 3u);
    std::vector<std::string> names;
    for (const auto& document : pluginDocuments()) {
        names.push_back(placedModel(*document));
    }
    EXPECT_THAT(names, UnorderedElementsAre("Lib.Arm", "Lib.sub.Arm", "Lib.Other"));
}

// A null document from a plug-in must not leave an empty entry in the list, since later steps go
// through the entries' documents.
TEST_F(ImportTest, PluginWithoutDocumentAddsNothing)
{
    tree.write("arm.urdf", "<robot/>");
    const auto stub = registerStub({".urdf"}, true);
    stub->returnsNothing = true;
    load({{"lib/m.velmora", "import \"$/arm.urdf\"\nM:\n    a: 1\n"}});
    EXPECT_EQ(stub->calls.size(), 1u);
    EXPECT_TRUE(pluginDocuments().empty());
}

// The path is absolute, so it can be looked up without a directory of the importing text, and the
// error carries "<no file>" as its source.
TEST_F(ImportTest, ImportInTextGivenDirectlyIsPlacedInNoFile)
{
    Bundle::BundleConfig bundle;
    bundle.name = "<default>";
    documents().push_back(std::make_shared<DocumentContext>(
        std::make_shared<const Bundle::BundleConfig>(bundle), "<no file>",
        expand("import \"$/none.urdf\"\nM:\n    a: 1\n")));
    internal().parseBundles(bundle);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0]->getErrorCode(), 10023u);
    EXPECT_EQ(errors()[0]->getSourceId(), "<no file>");
}

// Documents are grouped by bundle in the order they were parsed, so the dependency Math comes
// before Robots. A second call must let go of the first context and undo the owners bound to the
// models.
TEST_F(ParseBundlesTest, CreateAnalysisContextGroupsDocumentsAndReplacesThePrevious)
{
    tree.bundle("root", "Robots", "", {"Math"});
    tree.write("root/top.velmora", "Top:\n    a: 1\n");
    tree.bundle("paths/Math", "Math");
    tree.write("paths/Math/vec.velmora", "Vec3:\n    x: 0\n");
    internal().parseBundles(resolved("root"));

    internal().createAnalysisContext();
    auto first = internal().getAnalysisContext();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getErrorReporter(), internal().getErrorReporter());
    ASSERT_EQ(first->getDocumentGroups().size(), 2u);
    EXPECT_EQ(first->getDocumentGroups()[0].bundleName, "Math");
    EXPECT_EQ(first->getDocumentGroups()[1].bundleName, "Robots");

    BindOwningModelAndDocumentVisitor owners;
    // The first document is Math's vec.velmora, as dependencies are parsed first.
    documents()[0]->document->accept(owners);
    const auto model = documents()[0]->document->getMembers()[0]->asModelDeclaration();
    ASSERT_TRUE(model->getOwningDocument());

    // The weak pointer watches the old context without keeping it alive. The test's own reference
    // has to be dropped before the second call, or the context could not expire.
    const std::weak_ptr<Analysis::AnalysisContext> replaced = first;
    first.reset();
    internal().createAnalysisContext();
    EXPECT_TRUE(replaced.expired());
    EXPECT_TRUE(internal().getAnalysisContext());
    // The document is still in the list, but its model's owner has been cleared, so the visitor
    // has to be run again after each new analysis context.
    EXPECT_EQ(model->getOwningDocument(), nullptr);
}

} // namespace
} // namespace velmora::Core::Api
