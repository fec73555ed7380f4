// Bundles on shared bundle paths: read, parsed and analysed once per process and shared by the
// loads that need them, which give what a load that reads them itself gives, and never change
// them; a load whose own model could change what they see reads its own copies. A context that
// loads again does not read its bundles again.

#include "../../velmora.bundle/tests/TempTree.h"

#include "velmora/Document.h"
#include "velmora/DocumentContext.h"
#include "velmora/ErrorFormatter.h"
#include "velmora/Object.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velmora::Core::Api {
namespace {

const std::string uuidNamespace = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";

// Two bundles, Geo and Paint (which needs Geo), in the folder "shared", and a bundle Robots of
// the user's in "user", with a sub-folder named like the Geo bundle.
class SharedBundlesTest : public ::testing::Test {
protected:
    SharedBundlesTest()
    {
        tree.bundle("shared/Geo", "Geo");
        tree.write("shared/Geo/Shapes.velmora", "const Origin:\n    x is Real: 0\n"
                                                "scale is Real: 2\n"
                                                "Shape:\n    area is Real: 0\n"
                                                "    size is Real: scale\n"
                                                "Square is Shape:\n    side is Real: 1\n"
                                                "    area: side * side\n"
                                                "trait Named:\n    label is String: \"none\"\n"
                                                "    fn describe() -> String\n"
                                                "Tagged:\n    with Named\n    at is Origin\n"
                                                "operator +(a: Shape, b: Shape) -> Shape\n");
        tree.write("shared/Geo/sub/Deep.velmora", "Deep is Geo.Square:\n"
                                                  "    depth is Real: size + 1\n");
        tree.bundle("shared/Paint", "Paint", "", {"Geo"});
        tree.write("shared/Paint/Brush.velmora", "Brush:\n    shape is Geo.Square\n"
                                                 "    width is Real: Geo.scale * 3\n");
        tree.bundle("user/Robots", "Robots", "", {"Paint"});
        tree.write("user/Robots/Geo/Square.velmora", "Square:\n    corners is Int: 4\n");
        tree.write("user/Robots/Arm.velmora", "Arm:\n    part is Geo.Square\n"
                                              "    brush is Paint.Brush\n");
    }

    // A context that finds the bundles of "shared" on a shared bundle path, or on a plain one.
    std::unique_ptr<VelmoraContext> context(bool shared) const
    {
        auto made = std::make_unique<VelmoraContext>(std::vector<std::string>{});
        made->setUuidv5Namespace(uuidNamespace);
        if (shared) {
            made->appendSharedBundlePath(tree.path("shared").string());
        } else {
            made->appendBundlePath(tree.path("shared").string());
        }
        made->appendBundlePath(tree.path("user").string());
        return made;
    }

    test::TempTree tree;
};

// What a load gives: the root's tree, the uuids of all objects and the errors.
std::vector<std::string> outcome(const VelmoraContext& context, const std::shared_ptr<Object>& root)
{
    std::vector<std::string> lines{root ? root->toJson(true) : "no root"};
    for (const auto& object : context.getAllObjects()) {
        lines.push_back(object->getName() + " " + object->getUuid());
    }
    ErrorFormatter formatter;
    for (const auto& error : context.getErrors()) {
        lines.push_back(formatter.format(*error));
    }
    return lines;
}

// The documents of the context that the shared bundles hold.
std::set<const Document*> bundleDocuments(const VelmoraContext& context)
{
    std::set<const Document*> documents;
    for (const auto& document : context.getDocuments()) {
        if (document->bundle->name == "Geo" || document->bundle->name == "Paint") {
            documents.insert(document->document.get());
        }
    }
    return documents;
}

struct SharingCase {
    std::string name;
    std::string text;
    bool shares; // false: the load reads its own copies of the shared bundles
};

TEST_F(SharedBundlesTest, SharedLoadsGiveWhatLoadsOfTheirOwnGive)
{
    const std::vector<SharingCase> cases = {
        {"uses",
         "M:\n    s is Geo.Square\n    b is Paint.Brush\n    d is Geo.sub.Deep\n"
         "    t is Geo.Tagged\n    w is Real: Geo.scale\n",
         true},
        {"extends and re-types",
         "Big is Geo.sub.Deep:\n    side: 4\n"
         "M:\n    b is Big\n    s is Geo.Shape\n    s becomes Big\n",
         true},
        // The trait's method, taken over by M, stays bound when M's context goes.
        {"trait", "M:\n    with Geo.Named\n    label: \"m\"\n    d is String: describe()\n", true},
        {"trait again", "N:\n    with Geo.Named\n    d is Int: describe()\n", true},
        {"errors",
         "M:\n    s is Geo.Nope\n    x is Real: y\n    b is Paint.Brush\n"
         "    b.shape.side: \"wide\"\n",
         true},
        {"a model named like a model of a bundle",
         "Square:\n    v is Real: 1\n"
         "M:\n    a is Square\n    b is Geo.Square\n",
         true},
        // A bare name the bundles look up: Square.area reads `side` as a value of the document
        // first, which the text's own assignment now is.
        {"a value named like a name the bundles read",
         "side is Real: 10\n"
         "M:\n    s is Geo.Square\n",
         false},
        {"a model named like a bundle", "Geo:\n    v is Real: 1\nM:\n    s is Geo.Square\n", false},
        // Clashes with the operator of Geo, which is reported too.
        {"an operator like one of the bundles'",
         "operator +(a: Geo.Square, b: Geo.Square) -> Geo.Square\nM:\n    s is Geo.Square\n",
         false},
    };
    for (const auto& sharingCase : cases) {
        SCOPED_TRACE(sharingCase.name);
        const auto own = context(false);
        const auto ownRoot = loadModelFromString(sharingCase.text, std::nullopt, *own);
        const auto shared = context(true);
        const auto sharedRoot = loadModelFromString(sharingCase.text, std::nullopt, *shared);
        EXPECT_EQ(outcome(*shared, sharedRoot), outcome(*own, ownRoot));

        // A later load of the same bundles shares their documents or not, as the case says.
        const auto later = context(true);
        loadModelFromString("M:\n    s is Geo.Square\n", std::nullopt, *later);
        EXPECT_FALSE(later->hasErrors());
        EXPECT_EQ(bundleDocuments(*shared) == bundleDocuments(*later), sharingCase.shares);
        EXPECT_EQ(bundleDocuments(*later).size(), 3u);
    }
}

TEST_F(SharedBundlesTest, AModelFileOfAnotherBundleSeesItsOwnDeclarationsFirst)
{
    // Arm's Geo.Square is the Robots bundle's own (in its folder Geo), not the shared bundle's.
    const auto file = tree.path("user/Robots/Arm.velmora").string();
    const auto own = context(false);
    const auto ownRoot = loadModelFromFile(file, std::nullopt, *own);
    const auto shared = context(true);
    const auto sharedRoot = loadModelFromFile(file, std::nullopt, *shared);
    ASSERT_TRUE(sharedRoot);
    EXPECT_FALSE(shared->hasErrors());
    EXPECT_EQ(outcome(*shared, sharedRoot), outcome(*own, ownRoot));
    EXPECT_TRUE(sharedRoot->getDynamic("part").asObject()->getDynamic("corners").isInt());

    const auto later = context(true);
    loadModelFromString("M:\n    s is Geo.Square\n", std::nullopt, *later);
    EXPECT_EQ(bundleDocuments(*shared), bundleDocuments(*later));
}

TEST_F(SharedBundlesTest, ABundleWithErrorsIsNotShared)
{
    tree.write("shared/Geo/Broken.velmora", "Broken:\n    x is Nowhere\n");
    const auto text = "M:\n    s is Geo.Square\n";
    const auto own = context(false);
    const auto ownRoot = loadModelFromString(text, std::nullopt, *own);
    for (int load = 0; load < 2; ++load) {
        const auto shared = context(true);
        const auto sharedRoot = loadModelFromString(text, std::nullopt, *shared);
        EXPECT_TRUE(shared->hasErrors());
        EXPECT_EQ(outcome(*shared, sharedRoot), outcome(*own, ownRoot));
        EXPECT_NE(bundleDocuments(*shared), bundleDocuments(*own));
    }
}

TEST_F(SharedBundlesTest, ReleasedBundlesAreReadAgainAndHeldOnWhereUsed)
{
    const auto first = context(true);
    const auto root = loadModelFromString("M:\n    s is Geo.Square\n", std::nullopt, *first);
    releaseSharedBundles();
    const auto second = context(true);
    loadModelFromString("M:\n    s is Geo.Square\n", std::nullopt, *second);
    EXPECT_NE(bundleDocuments(*first), bundleDocuments(*second));
    // The first context's bundles are still bound: it loads again.
    const auto again = loadModelFromString("N:\n    s is Geo.sub.Deep\n", std::nullopt, *first);
    ASSERT_TRUE(again);
    EXPECT_FALSE(first->hasErrors());
    EXPECT_EQ(again->getDynamic("s").asObject()->getDynamic("depth").asReal(), 3.0);
}

struct SecondLoadCase {
    std::string name;
    bool shared;
};

TEST_F(SharedBundlesTest, AContextLoadsAgainWithoutReadingItsBundlesAgain)
{
    for (const auto& [name, shared] :
         std::vector<SecondLoadCase>{{"shared bundles", true}, {"bundles of its own", false}}) {
        SCOPED_TRACE(name);
        const auto loading = context(shared);
        const auto first = loadModelFromString("M:\n    s is Geo.Square\n", std::nullopt, *loading);
        const auto documents = bundleDocuments(*loading);
        const auto second =
            loadModelFromString("N:\n    b is Paint.Brush\n", std::nullopt, *loading);
        ASSERT_TRUE(first && second);
        EXPECT_FALSE(loading->hasErrors());
        EXPECT_EQ(bundleDocuments(*loading), documents);
        EXPECT_EQ(second->getDynamic("b").asObject()->getDynamic("width").asReal(), 6.0);

        // A model file of a bundle, loaded twice: its bundle is read once too.
        const auto file = tree.path("user/Robots/Arm.velmora").string();
        ASSERT_TRUE(loadModelFromFile(file, std::nullopt, *loading));
        ASSERT_TRUE(loadModelFromFile(file, std::nullopt, *loading));
        EXPECT_FALSE(loading->hasErrors());
    }
}

} // namespace
} // namespace velmora::Core::Api
