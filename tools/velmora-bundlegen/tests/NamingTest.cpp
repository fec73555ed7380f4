// Classes named alike in two bundles, a model named like its bundle, lower-case names with
// digits and two namespace levels: each name binds to its own class in the generated code.

#include "velmora/Naming/Naming.h"
#include "FixtureBundles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <type_traits>

namespace velmora::Naming {
namespace {

using Core::Any;

// Inside velmora::Naming an unqualified System is the bundle's own class, so the FixtureBase one
// has to be qualified. These checks run at compile time on the generated base clauses. The two
// negated ones matter as much as the others: Shapes::Box and Shapes::Material share only their
// last name with a FixtureBase class and must not inherit from it.
static_assert(std::is_base_of_v<FixtureBase::System, System>);
static_assert(std::is_base_of_v<System, Tracks::System>);
static_assert(!std::is_base_of_v<FixtureBase::Box, Shapes::Box>);
static_assert(!std::is_base_of_v<FixtureBase::Material, Shapes::Material>);
static_assert(std::is_base_of_v<FixtureBase::Material, Library::Soils::wet_dirt_2>);
// An unimplemented native has no C++ declaration.
template <typename T>
concept CountsSystems = requires(T named)
{
    // The call is only tested for validity and never executed. Because T is a template parameter,
    // a missing member makes the concept false instead of stopping the build.
    named.system_count();
};
template <typename T>
concept NamesSystems = requires(T named)
{
    named.system_names();
};
// The plain name Naming finds the class here, not the enclosing namespace. The positive half
// guards the negative one: it shows that this form of concept can hold for the class, so the
// failing one points at the missing system_names.
static_assert(CountsSystems<Naming> && !NamesSystems<Naming>);

// Hands the bundle's name and its registerBundle to the fixture base, which supplies the
// registry(), load() and errors() that the tests call. Each test builds its own context, so errors
// gathered by one load do not reach another test.
class NamingContext : public test::FixtureBundles {
public:
    NamingContext()
        : FixtureBundles("Naming", &registerBundle)
    {}

    std::shared_ptr<Core::Object> create(const std::string& key)
    {
        const auto factory = registry().findTypeFactory(key);
        // An unknown key yields a null pointer instead of a call through an empty factory, so the
        // caller can report which key failed.
        return factory ? factory() : nullptr;
    }
};

TEST(Naming, EveryKeyCreatesItsOwnClass)
{
    NamingContext naming;
    const std::string object = "velmora::Core::Object";
    // Pairs a registry key with the whole chain of type names, from the object base down to the
    // class itself. Keys leave out the velmora:: prefix that type names carry.
    // Naming::Tracks::System must give four names, passing through both other System classes,
    // while Naming::Shapes::Box must give two, because FixtureBase::Box is no ancestor of it.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"Naming::Naming", {object, "velmora::Naming::Naming"}},
        {"Naming::System", {object, "velmora::FixtureBase::System", "velmora::Naming::System"}},
        {"Naming::Tracks::System",
         {object, "velmora::FixtureBase::System", "velmora::Naming::System",
          "velmora::Naming::Tracks::System"}},
        {"FixtureBase::System", {object, "velmora::FixtureBase::System"}},
        {"Naming::Shapes::Box", {object, "velmora::Naming::Shapes::Box"}},
        {"FixtureBase::Box", {object, "velmora::FixtureBase::Box"}},
        {"Naming::Shapes::Material", {object, "velmora::Naming::Shapes::Material"}},
        {"FixtureBase::Material", {object, "velmora::FixtureBase::Material"}},
        {"Naming::Library::Soils::dirt_1",
         {object, "velmora::FixtureBase::Material", "velmora::Naming::Library::Soils::dirt_1"}},
        {"Naming::Library::Soils::wet_dirt_2",
         {object, "velmora::FixtureBase::Material", "velmora::Naming::Library::Soils::dirt_1",
          "velmora::Naming::Library::Soils::wet_dirt_2"}},
    };
    for (const auto& [key, typeNames] : cases) {
        const auto created = naming.create(key);
        ASSERT_NE(created, nullptr) << key;
        // Compares the complete vector, so a missing, additional or reordered ancestor fails and
        // not just a wrong last name.
        EXPECT_EQ(created->getTypeNames(), typeNames) << key;
    }
    // The names above are strings the object reports about itself. The casts check the real C++
    // type behind two of the nested keys.
    EXPECT_NE(std::dynamic_pointer_cast<Tracks::System>(naming.create("Naming::Tracks::System")),
              nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<Library::Soils::dirt_1>(
                  naming.create("Naming::Library::Soils::dirt_1")),
              nullptr);
}

TEST(Naming, FieldsTakeOnlyTheClassTheyDeclareNotItsNamesake)
{
    const auto baseBox = std::make_shared<FixtureBase::Box>();
    const auto ownBox = std::make_shared<Shapes::Box>();
    const auto roundBox = std::make_shared<Shapes::RoundBox>();
    const auto baseMaterial = std::make_shared<FixtureBase::Material>();
    const auto ownMaterial = std::make_shared<Shapes::Material>();
    const auto baseSystem = std::make_shared<FixtureBase::System>();
    const auto ownSystem = std::make_shared<System>();
    const auto trackSystem = std::make_shared<Tracks::System>();
    // One write to one field; kept tells whether the value must still be there when the field is
    // read back.
    struct Case {
        std::shared_ptr<Core::Object> object;
        const char* field;
        std::shared_ptr<Core::Object> value;
        bool kept;
    };
    // Each row writes to a new object, so an undefined result cannot be confused with a value left
    // by an earlier row. Subclasses of the declared class are accepted: base_system takes the
    // bundle's own System, which derives from FixtureBase::System. dirt_1 is refused as material
    // because its parent is FixtureBase::Material, not Shapes::Material.
    const std::vector<Case> cases = {
        {std::make_shared<System>(), "box", baseBox, false},
        {std::make_shared<System>(), "box", ownBox, true},
        {std::make_shared<System>(), "material", baseMaterial, false},
        {std::make_shared<System>(), "material", ownMaterial, true},
        {std::make_shared<System>(), "material", std::make_shared<Library::Soils::dirt_1>(), false},
        {std::make_shared<FixtureBase::System>(), "boxes", ownBox, false},
        {std::make_shared<FixtureBase::System>(), "boxes", baseBox, true},
        // Narrowed to a subclass of the bundle's own Box.
        {std::make_shared<Tracks::System>(), "box", ownBox, false},
        {std::make_shared<Tracks::System>(), "box", roundBox, true},
        {std::make_shared<Tracks::System>(), "wheels", baseSystem, false},
        {std::make_shared<Tracks::System>(), "wheels", trackSystem, true},
        {std::make_shared<Naming>(), "system", baseSystem, false},
        {std::make_shared<Naming>(), "system", trackSystem, true},
        {std::make_shared<Naming>(), "base_system", ownSystem, true},
    };
    for (const auto& [object, field, value, kept] : cases) {
        // Array fields are recognised by name, so a row for another array field needs its name
        // added here. The conversion to std::string makes this a comparison of text, not of
        // pointers.
        const bool isArray = std::string(field) == "boxes" || std::string(field) == "wheels";
        object->setDynamic(field, isArray ? Any(std::vector<Any>{Any(value)}) : Any(value));
        const auto stored = object->getDynamic(field);
        // A refused array element is expected to keep its slot and read as undefined, so element 0
        // is read in both outcomes.
        const auto element = isArray ? stored.asArray().at(0) : stored;
        // setDynamic gives no sign of a refusal here, so the test judges by what can be read back.
        // The message prints qualified type names, since the short names would be the same for
        // both classes.
        EXPECT_EQ(element.isUndefined(), !kept) << object->getTypeNames().back() << "." << field
                                                << " given " << value->getTypeNames().back();
    }
}

TEST(Naming, TypedAccessorsAndGlueCastToTheDeclaredClass)
{
    const auto track = std::make_shared<Tracks::System>();
    track->setDynamic("box", Any(std::make_shared<Shapes::RoundBox>()));
    // The declared type is part of the check: a shared_ptr to Box does not convert implicitly to a
    // shared_ptr to RoundBox, so this compiles only if the accessor of Tracks::System is itself
    // narrowed.
    const std::shared_ptr<Shapes::RoundBox> narrowed = track->box();
    // The cast to the base selects the accessor of Naming::System, which the one in Tracks::System
    // would otherwise hide. Both must return the same object.
    const std::shared_ptr<Shapes::Box> inherited = static_cast<const System&>(*track).box();
    EXPECT_NE(narrowed, nullptr);
    EXPECT_EQ(inherited, narrowed);

    NamingContext naming;
    const auto pick = naming.registry().findStaticFunction("Naming::Shapes::Box::pick");
    ASSERT_NE(pick, nullptr);
    const auto ownBox = std::make_shared<Shapes::Box>();
    const auto baseBox = std::make_shared<FixtureBase::Box>();
    // Each argument is narrowed to its own declared Box, not to its namesake.
    EXPECT_EQ(pick({Any(ownBox), Any(ownBox)}).asObject(), ownBox);
    // A Box of the other bundle in either position makes the result undefined; no exception is
    // expected.
    EXPECT_TRUE(pick({Any(baseBox), Any(ownBox)}).isUndefined());
    EXPECT_TRUE(pick({Any(ownBox), Any(baseBox)}).isUndefined());

    const auto root = std::make_shared<Naming>();
    root->setDynamic("system", Any(track));
    // Only system is set on this root, so the count is 1. The load further down sets base_system
    // as well and gets 2.
    EXPECT_EQ(root->callDynamic("system_count", {}), Any(std::int64_t(1)));
    EXPECT_EQ(Naming::s_methods.table.count("system_count"), 1u);
    // An unimplemented native has no entry in the method table, so the dynamic call below finds
    // nothing and returns undefined.
    EXPECT_EQ(Naming::s_methods.table.count("system_names"), 0u);
    EXPECT_TRUE(root->callDynamic("system_names", {}).isUndefined());
}

TEST(Naming, ModelTextBindsEachNameToItsBundle)
{
    NamingContext naming;
    // Model text separates bundle, namespace and class with dots, where registry keys use "::".
    // The track is a Naming.Tracks.System stored in a field that also accepts other Naming.System
    // objects.
    const auto root = naming.load("M:\n"
                                  "    base_box is FixtureBase.Box\n"
                                  "    own_box is Naming.Shapes.Box\n"
                                  "    round is Naming.Shapes.RoundBox:\n"
                                  "        radius: 0.5\n"
                                  "    paint is Naming.Shapes.Material\n"
                                  "    base_system is FixtureBase.System:\n"
                                  "        boxes: [base_box]\n"
                                  "    track is Naming.Tracks.System:\n"
                                  "        box: round\n"
                                  "        material: paint\n"
                                  "    named is Naming.Naming:\n"
                                  "        system: track\n"
                                  "        base_system: base_system\n"
                                  "    soil is Naming.Library.Soils.wet_dirt_2:\n"
                                  "        grain: 2\n"
                                  "    count is Int: named.system_count()\n");
    // The streamed message is evaluated only when the assertion fails, so front() is not called on
    // an empty list.
    ASSERT_TRUE(naming.errors().empty()) << naming.errors().front();
    ASSERT_NE(root, nullptr);
    const auto named = std::dynamic_pointer_cast<Naming>(root->getDynamic("named").asObject());
    ASSERT_NE(named, nullptr);
    const auto boxes = named->base_system()->boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The size alone would not prove the binding, because a refused element can keep its slot; the
    // pointer has to be set too.
    EXPECT_NE(boxes[0], nullptr);
    // The accessor returns the declared class, so a downcast is needed to reach the narrowed box()
    // and its radius().
    const auto track = std::dynamic_pointer_cast<Tracks::System>(named->system());
    ASSERT_NE(track, nullptr);
    ASSERT_NE(track->box(), nullptr);
    EXPECT_EQ(track->box()->radius(), 0.5);
    EXPECT_NE(track->material(), nullptr);
    const auto soil =
        std::dynamic_pointer_cast<Library::Soils::wet_dirt_2>(root->getDynamic("soil").asObject());
    ASSERT_NE(soil, nullptr);
    EXPECT_EQ(soil->grain(), 2.0);
    EXPECT_EQ(root->getDynamic("count"), Any(std::int64_t(2)));
}

TEST(Naming, AnUnimplementedMethodCalledFromModelTextIsReportedMissing)
{
    NamingContext naming;
    naming.load("M:\n    named is Naming.Naming\n    names is String: named.system_names()\n");
    // The load records the problem instead of throwing, and exactly one entry shows that the
    // failed call causes no further errors.
    ASSERT_EQ(naming.errors().size(), 1u);
    EXPECT_THAT(naming.errors().front(),
                ::testing::HasSubstr("Missing implementation (or registration)"));
}

TEST(Naming, ModelTextRefusesTheNamesakeOfTheDeclaredClass)
{
    // Each text is the body of a model M, whose header is added in the loop. The pairings repeat
    // refused rows of the setDynamic test, but here a mismatch must be reported, not just read
    // back as undefined.
    const std::vector<std::string> members = {
        "    box is Naming.Shapes.Box\n    system is FixtureBase.System:\n        boxes: [box]\n",
        "    box is FixtureBase.Box\n    system is Naming.System:\n        box: box\n",
        "    box is Naming.Shapes.Box\n    system is Naming.Tracks.System:\n        box: box\n",
        "    paint is FixtureBase.Material\n    system is Naming.System:\n        material: "
        "paint\n",
        "    soil is Naming.Library.Soils.dirt_1\n    system is Naming.System:\n"
        "        material: soil\n",
    };
    for (const auto& text : members) {
        // A new context for each text keeps the expected error count at one.
        NamingContext naming;
        naming.load("M:\n" + text);
        ASSERT_EQ(naming.errors().size(), 1u) << text;
        EXPECT_THAT(naming.errors().front(), ::testing::EndsWith("Type mismatch")) << text;
    }
}

} // namespace
} // namespace velmora::Naming
