#pragma once

// A context that knows the Robotics bundle and the bundles below it, a fixture holding one, and
// the listing helpers of the Robotics tests.

#include "velmora/DriveTrain/DriveTrain.h"
#include "velmora/LoadingContext.h"
#include "velmora/Math/Math.h"
#include "velmora/ModelClassChecks.h"
#include "velmora/Physics/Physics.h"
#include "velmora/Physics1D/Physics1D.h"
#include "velmora/Physics3D/Physics3D.h"
#include "velmora/Robotics/Robotics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velmora::Robotics::test {

// The signal type codes of the ports' tables.
constexpr std::int64_t angleType = 4;
constexpr std::int64_t angularVelocityType = 7;
constexpr std::int64_t torqueType = 9;
constexpr std::int64_t forceType = 11;
constexpr std::int64_t booleanType = 15;
constexpr std::int64_t integerType = 18;

inline Core::Any list(std::vector<Core::Any> elements)
{
    return Core::Any(std::move(elements));
}

class RoboticsContext : public velmora::Testing::LoadingContext {
public:
    RoboticsContext()
        : LoadingContext({VELMORA_BUNDLE_Math_MODEL_DIR, VELMORA_BUNDLE_Physics_MODEL_DIR,
                          VELMORA_BUNDLE_Physics1D_MODEL_DIR, VELMORA_BUNDLE_Physics3D_MODEL_DIR,
                          VELMORA_BUNDLE_DriveTrain_MODEL_DIR, VELMORA_BUNDLE_Robotics_MODEL_DIR},
                         &Math::registerBundle, &Physics::registerBundle,
                         &Physics1D::registerBundle, &Physics3D::registerBundle,
                         &DriveTrain::registerBundle, &Robotics::registerBundle)
    {}

    Core::Any callStatic(const std::string& key, std::vector<Core::Any> arguments)
    {
        const auto function = registry().findStaticFunction(key);
        if (function == nullptr) {
            throw std::logic_error("no static " + key);
        }
        return function(std::move(arguments));
    }
};

// A test whose registry knows the Robotics bundle and the bundles below it.
class RoboticsFixture : public ::testing::Test {
protected:
    Core::Registry& registry() { return m_context.registry(); }

    RoboticsContext m_context;
};

using velmora::Testing::entryNames;
using velmora::Testing::make;
using velmora::Testing::objectFields;
using velmora::Testing::raisedBy;

// Reads an object field of an object of class C through C's typed accessor.
template <typename C, auto Accessor>
std::shared_ptr<Core::Object> readThrough(const Core::Object& object)
{
    return (dynamic_cast<const C&>(object).*Accessor)();
}

// Assigns a field through the operation of class C, passing by the narrowings of its subclasses.
template <typename C>
void setThrough(Core::Object& object, const std::string& name, Core::Any value)
{
    dynamic_cast<C&>(object).C::setDynamic(name, std::move(value));
}

// A field that a class narrows: an object of `keptKey` is of the narrowed type, one of
// `refusedKey` only of the type the ancestor declares. `narrowed` reads the class's own accessor,
// `stored` the accessor of the ancestor that holds the member, and `setInAncestor` assigns
// through the ancestor's operation.
struct NarrowingCase {
    const char* key;
    const char* field;
    const char* keptKey;
    const char* refusedKey;
    std::shared_ptr<Core::Object> (*narrowed)(const Core::Object&);
    std::shared_ptr<Core::Object> (*stored)(const Core::Object&);
    void (*setInAncestor)(Core::Object&, const std::string&, Core::Any);
};

// What the object gives for the field by name, in its entry listing, in its object listing (of a
// fresh object, where every other reference is empty) and through the narrowed accessor.
inline void expectSeenAs(const Core::Object& object, const NarrowingCase& test,
                         const std::shared_ptr<Core::Object>& expected)
{
    const Core::Any value = expected ? Core::Any(expected) : Core::Any::Undefined;
    EXPECT_EQ(object.getDynamic(test.field), value);
    std::vector<std::pair<std::string, Core::Any>> entries;
    object.extractEntriesTo(entries);
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&](const auto& pair) { return pair.first == test.field; });
    ASSERT_NE(entry, entries.end());
    EXPECT_EQ(entry->second, value);
    std::vector<std::shared_ptr<Core::Object>> listed;
    for (const auto& reference : objectFields(object)) {
        if (reference) {
            listed.push_back(reference);
        }
    }
    EXPECT_EQ(listed, expected ? std::vector<std::shared_ptr<Core::Object>>{expected}
                               : std::vector<std::shared_ptr<Core::Object>>{});
    EXPECT_EQ(test.narrowed(object), expected);
}

// The narrowed value lives in the ancestor's member: a value of the narrowed type is stored there
// and seen everywhere; one of the ancestor's type only is stored empty by the class, and when the
// ancestor's own operation stores it, the class still shows it empty.
inline void checkNarrowing(const Core::Registry& registry, const NarrowingCase& test)
{
    SCOPED_TRACE(std::string(test.key) + " " + test.field + " " + test.keptKey);
    const auto kept = make(registry, test.keptKey);
    const auto refused = make(registry, test.refusedKey);

    const auto object = make(registry, test.key);
    object->setDynamic(test.field, Core::Any(kept));
    expectSeenAs(*object, test, kept);
    EXPECT_EQ(test.stored(*object), kept);

    object->setDynamic(test.field, Core::Any(refused));
    expectSeenAs(*object, test, nullptr);
    EXPECT_EQ(test.stored(*object), nullptr);

    test.setInAncestor(*object, test.field, Core::Any(refused));
    EXPECT_EQ(test.stored(*object), refused);
    expectSeenAs(*object, test, nullptr);
}

} // namespace velmora::Robotics::test
