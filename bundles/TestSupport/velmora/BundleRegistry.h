#pragma once

// Registries for the bundles' tests: a fixture whose registry holds the bundle under test on top
// of the bundles it needs, and the checks that a registration stores what it should and nothing
// else.

#include "velmora/ModelClassChecks.h"
#include "velmora/Registry.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora::Testing {

using RegisterBundle = void (*)(Core::Registry&);

// How many type factories, static functions, binary and unary operators a registry holds.
using RegistryCounts = std::vector<std::size_t>;

inline RegistryCounts registryCounts(const Core::Registry& registry)
{
    return {registry.getTypeFactoryCount(), registry.getStaticFunctionCount(),
            registry.getBinaryOperatorCount(), registry.getUnaryOperatorCount()};
}

// A test whose registry holds the bundles `Below`, registered in the order given, and then the
// bundle under test, `Tested`; `m_before` holds the registry's counts from just before `Tested`.
template <RegisterBundle Tested, RegisterBundle... Below>
class BundleRegistry : public ::testing::Test {
protected:
    BundleRegistry()
    {
        (Below(m_registry), ...);
        m_before = registryCounts(m_registry);
        Tested(m_registry);
    }

    std::shared_ptr<Core::Object> create(const std::string& key) const
    {
        return make(m_registry, key);
    }

    // The bundle under test added `factories` type factories and nothing else, and registering
    // it again changes nothing.
    void expectAddedFactoriesOnly(std::size_t factories)
    {
        auto expected = m_before;
        expected[0] += factories;
        EXPECT_EQ(registryCounts(m_registry), expected);
        Tested(m_registry);
        EXPECT_EQ(registryCounts(m_registry), expected);
    }

    Core::Registry m_registry;
    RegistryCounts m_before;
};

// Registered twice into `registry`, which held nothing, the bundle holds exactly the type
// factories under `keys` and no static function or operator; each factory makes an object whose
// type names end with its own class, which `alsoExpect`, when given, checks further.
inline void checkRegistersOnly(Core::Registry& registry, RegisterBundle registerBundle,
                               const std::vector<std::string>& keys,
                               const std::function<void(Core::Object&)>& alsoExpect = {})
{
    registerBundle(registry);
    registerBundle(registry);
    EXPECT_EQ(registryCounts(registry), (RegistryCounts{keys.size(), 0, 0, 0}));
    for (const auto& key : keys) {
        SCOPED_TRACE(key);
        const auto created = make(registry, key);
        EXPECT_EQ(created->getTypeNames().back(), "velmora::" + key);
        if (alsoExpect) {
            alsoExpect(*created);
        }
    }
}

} // namespace velmora::Testing
