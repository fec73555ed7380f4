// The registry against the table of the bundle's 95 model types: every key registered (and
// nothing else besides the system initialisation's one static function), every class's entry
// names in listing order, its object fields in listing order and its method table empty.

#include "ClassTable.h"
#include "Physics3DTestSupport.h"

#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

namespace velmora::Physics3D {
namespace {

using Core::Any;
using Testing::allRows;
using Testing::BundleContext;
using Testing::entriesOf;
using Testing::entryNames;
using Testing::modelPathOf;
using Testing::objectFieldsOf;
using Testing::orientedFrictionTraitRows;

TEST(Physics3DRegistry, TheBundleRegistersItsNinetyFiveTypesAndNoOperator)
{
    const auto rows = allRows();
    ASSERT_EQ(rows.size(), 95U);

    Core::Api::VelmoraContext context({});
    auto& registry = context.getRegistry();
    Math::registerBundle(registry);
    Physics::registerBundle(registry);
    const auto factories = registry.getTypeFactoryCount();
    const auto statics = registry.getStaticFunctionCount();
    const auto binaries = registry.getBinaryOperatorCount();
    const auto unaries = registry.getUnaryOperatorCount();
    registerBundle(registry);

    EXPECT_EQ(registry.getTypeFactoryCount() - factories, rows.size());
    for (const auto& row : rows) {
        EXPECT_NE(registry.findTypeFactory(row.key), nullptr) << row.key;
    }
    // Trait interfaces are no model types.
    for (const auto& row : orientedFrictionTraitRows()) {
        EXPECT_EQ(registry.findTypeFactory(row.key), nullptr) << row.key;
    }
    // The one static function of the bundle comes with the system initialisation.
    const bool tensor =
        registry.findStaticFunction("Physics3D::Bodies::Inertia::symmetric_tensor") != nullptr;
    EXPECT_EQ(registry.getStaticFunctionCount() - statics, tensor ? 1U : 0U);
    EXPECT_EQ(registry.getBinaryOperatorCount(), binaries);
    EXPECT_EQ(registry.getUnaryOperatorCount(), unaries);

    registerBundle(registry);
    EXPECT_EQ(registry.getTypeFactoryCount() - factories, rows.size());
}

TEST(Physics3DRegistry, AFreshObjectListsTheEntriesOfItsClassAndAnswersNoMethod)
{
    BundleContext bundles;
    const log::LogCapture capture(spdlog::level::err);
    std::size_t notFound = 0;
    for (const auto& row : allRows()) {
        const auto object = bundles.create(row.key);
        EXPECT_EQ(object->getTypeNames().back(), "velmora::" + row.key);
        EXPECT_EQ(entryNames(*object), entriesOf(row)) << row.key;
        // System's own table holds the methods of the system initialisation.
        if (row.key != "Physics3D::System") {
            EXPECT_EQ(object->callDynamic("reduce_to_world_system_transform", {}), Any::Undefined)
                << row.key;
            ++notFound;
        }
        std::vector<std::shared_ptr<Core::Object>> objects;
        object->extractObjectFieldsTo(objects);
        EXPECT_EQ(objects.size(), objectFieldsOf(row).size()) << row.key;
    }
    EXPECT_EQ(capture.texts(spdlog::level::err).size(), notFound);
}

// One member of every type, filled by the model files' defaults, so that the object fields hold
// distinct objects whose order the listing shows.
TEST(Physics3DRegistry, ObjectFieldsAreListedInTheOrderOfTheirNames)
{
    const auto rows = allRows();
    std::string text = "Everything is Physics3D.System:\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        text += "    m" + std::to_string(i) + " is " + modelPathOf(rows[i].key) + "\n";
    }
    BundleContext bundles;
    const auto root = bundles.load(text);
    ASSERT_TRUE(root);
    ASSERT_FALSE(bundles.context().hasErrors());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto member = root->resolveObjectPath("m" + std::to_string(i));
        ASSERT_TRUE(member) << rows[i].key;
        EXPECT_EQ(member->getTypeNames().back(), "velmora::" + rows[i].key);
        std::vector<std::shared_ptr<Core::Object>> expected;
        for (const auto& name : objectFieldsOf(rows[i])) {
            const auto value = member->getDynamic(name);
            expected.push_back(value.isUndefined() ? nullptr : value.asObject());
        }
        std::vector<std::shared_ptr<Core::Object>> listed;
        member->extractObjectFieldsTo(listed);
        EXPECT_EQ(listed, expected) << rows[i].key;
    }
}

} // namespace
} // namespace velmora::Physics3D
