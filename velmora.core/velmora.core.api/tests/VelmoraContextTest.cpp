/*
 * Checks the state a VelmoraContext holds and how its public accessors relate to the internal
 * object behind it. The tests cover a new context, the error reporter and object registry that it
 * shares with loading, and the choice between random and name-based uuids. Some drive the
 * internals directly, while others load a model and inspect the objects that result. The last test
 * checks that objects don't outlive their context.
 */
#include "velmora/VelmoraContext.h"
#include "velmora/Error.h"
#include "velmora/ErrorReporter.h"
#include "velmora/Uuid.h"
#include "velmora/VelmoraContextInternal.h"
#include "velmora/VelmoraCoreApi.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velmora::Core::Api {
namespace {

TEST(VelmoraContextTest, NewContextIsEmpty)
{
    VelmoraContext context({"/bundles/a", "/bundles/b"});
    auto& internal = context.getInternal();
    EXPECT_FALSE(context.hasErrors());
    EXPECT_TRUE(context.getErrors().empty());
    EXPECT_TRUE(context.getAllObjects().empty());
    EXPECT_EQ(internal.getBundlePaths(), (std::vector<std::string>{"/bundles/a", "/bundles/b"}));
    EXPECT_TRUE(internal.getPlugins().empty());
    EXPECT_TRUE(internal.getDocuments().empty());
    // No analysis context exists before the first load, whereas the registry is there from the
    // start, though empty.
    EXPECT_EQ(internal.getAnalysisContext(), nullptr);
    ASSERT_NE(internal.getRegistry(), nullptr);
    EXPECT_TRUE(internal.getRegistry()->getObjects().empty());
    EXPECT_EQ(internal.getRuntimeContext().getUuidMode(), RuntimeContext::RandomUuids);
    EXPECT_EQ(internal.getRuntimeContext().getUuidNamespace(), "");
}

TEST(VelmoraContextTest, PublicAccessorsShowTheInternalState)
{
    VelmoraContext context({"/bundles/a"});
    context.appendBundlePath("/bundles/b");
    EXPECT_EQ(context.getBundlePaths(), (std::vector<std::string>{"/bundles/a", "/bundles/b"}));
    EXPECT_EQ(context.getInternal().getBundlePaths(), context.getBundlePaths());
    // Compares addresses, so both accessors must give the same registry and not an equal copy.
    EXPECT_EQ(&context.getRegistry(), context.getInternal().getRegistry().get());
    EXPECT_EQ(context.findPlugin(".urdf"), nullptr);
    EXPECT_TRUE(context.getDocuments().empty());
}

TEST(VelmoraContextTest, OneReporterSharedByEveryStage)
{
    VelmoraContext context({});
    auto& internal = context.getInternal();
    // Both getters must give the same reporter, so that errors from loading and from the runtime
    // end up in one list.
    EXPECT_EQ(internal.getErrorReporter(), internal.getRuntimeContext().getErrorReporter());
    auto first = Error::create(RuntimeError::FileNotFound, 0, 0, "missing.velmora");
    auto second = Error::create(SyntaxError::ExpectedDeclarationName, 2, 3, "model.velmora");
    internal.getErrorReporter()->reportError(first);
    internal.getErrorReporter()->reportError(second);
    EXPECT_TRUE(context.hasErrors());
    // Errors come back in the order they were reported, whatever their kind: here a runtime error,
    // then a syntax error.
    EXPECT_EQ(context.getErrors(), (Errors{first, second}));
}

TEST(VelmoraContextTest, AllObjectsAreTheObjectSet)
{
    VelmoraContext context({});
    auto& registry = *context.getInternal().getRegistry();
    auto first = std::make_shared<Object>();
    auto second = std::make_shared<Object>();
    // Added in the reverse of their creation order, so the expected list shows that insertion
    // decides the order.
    registry.addObject(second);
    registry.addObject(first);
    EXPECT_EQ(context.getAllObjects(), (std::vector<std::shared_ptr<Object>>{second, first}));
}

TEST(VelmoraContextTest, UuidNamespaceMakesUuidsNameBased)
{
    VelmoraContext context({});
    auto& runtime = context.getInternal().getRuntimeContext();
    auto object = std::make_shared<Object>();
    // The name feeds the uuid, so it is set before triggerOnInit, as is the namespace.
    object->setName("www.example.com");
    context.setUuidv5Namespace("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
    EXPECT_EQ(runtime.getUuidMode(), RuntimeContext::NameBasedUuids);
    object->triggerOnInit(runtime);
    // A version 5 uuid is a hash of namespace and name, so this exact value can be expected on
    // every run. The third group starts with 5, the version digit.
    EXPECT_EQ(object->getUuid(), "2ED6657D-E927-568B-95E1-2665A8AEA6A2");
}

TEST(VelmoraContextTest, WithoutNamespaceUuidsAreRandom)
{
    VelmoraContext context({});
    auto object = std::make_shared<Object>();
    object->triggerOnInit(context.getInternal().getRuntimeContext());
    EXPECT_TRUE(isValidUuid(object->getUuid()));
    // Index 14 is the version digit: eight hex digits, a dash, four more and a dash take up
    // indexes 0 to 13. Version 4 marks a random uuid.
    EXPECT_EQ(object->getUuid()[14], '4');
}

TEST(VelmoraContextTest, FailedLoadLeavesNoObjects)
{
    VelmoraContext context({});
    EXPECT_EQ(loadModelFromFile("/no/such/dir/model.velmora", std::nullopt, context), nullptr);
    EXPECT_TRUE(context.hasErrors());
    EXPECT_TRUE(context.getAllObjects().empty());
}

// The two V objects are reachable only through the array value of vs, so initialisation and
// registration have to look inside arrays to find them.
TEST(VelmoraContextTest, ObjectsHeldOnlyInAnArrayAreInitialised)
{
    VelmoraContext context({});
    const auto root = loadModelFromString("V:\n    x is Real\nM:\n    vs is V[]: [{1}, {2}]\n",
                                          std::nullopt, context);
    ASSERT_NE(root, nullptr);
    ASSERT_FALSE(context.hasErrors());
    const Any held = root->getDynamic("vs");
    ASSERT_TRUE(held.isArray());
    ASSERT_EQ(held.asArray().size(), 2u);
    const auto all = context.getAllObjects();
    // The root M and the two V elements make three.
    EXPECT_EQ(all.size(), 3u);
    for (const auto& element : held.asArray()) {
        const auto object = element.asObject();
        ASSERT_NE(object, nullptr);
        EXPECT_NE(std::find(all.begin(), all.end(), object), all.end());
        EXPECT_TRUE(object->isInitialized());
        EXPECT_TRUE(isValidUuid(object->getUuid()));
    }
}

TEST(VelmoraContextTest, DestroyingTheContextReleasesItsObjects)
{
    // Declared outside the block so that it can be asked after the context is gone. Inside, the
    // local object pointer is destroyed before the context, which leaves the registry as the last
    // owner the test set up.
    std::weak_ptr<Object> watch;
    {
        VelmoraContext context({});
        auto object = std::make_shared<Object>();
        watch = object;
        context.getInternal().getRegistry()->addObject(object);
    }
    EXPECT_TRUE(watch.expired());
}

} // namespace
} // namespace velmora::Core::Api
