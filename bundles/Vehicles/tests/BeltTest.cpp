// Belts, link descriptions and their variations: listings, assignments by name, the three
// narrowed fields and the accessors the track mapping reads.

#include "velmora/BundleRegistry.h"
#include "velmora/Math/Math.h"
#include "velmora/ModelClassChecks.h"
#include "velmora/Physics/Physics.h"
#include "velmora/Physics3D/Physics3D.h"
#include "velmora/Vehicles/Vehicles.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace velmora::Vehicles::Tracks {
namespace {

using Core::Any;
using Testing::object;
using Testing::plain;

using BeltRegistry = Testing::BundleRegistry<&registerBundle, &Math::registerBundle,
                                             &Physics::registerBundle, &Physics3D::registerBundle>;

// Builds the expected inheritance list of a class in this namespace, root first. The caller passes
// the classes from base to derived and leaves out the common root: chain({"Belt",
// "FixedLinkCountBelt"}) gives velmora::Core::Object, then the full names of Belt and
// FixedLinkCountBelt. A listing case with the bases in another order would describe another
// hierarchy.
std::vector<std::string> chain(const std::vector<std::string>& classes)
{
    std::vector<std::string> names = {"velmora::Core::Object"};
    for (const auto& name : classes) {
        names.push_back("velmora::Vehicles::Tracks::" + name);
    }
    return names;
}

// Each case gives a class key, its field names in alphabetical order, the object-valued fields
// paired with a type, and the inheritance list from chain. Number fields such as link_count, width
// or period appear among the names but have no pair, so a new number field changes one list and a
// new object field changes two.
TEST_F(BeltRegistry, ListingsFollowTheTables)
{
    const std::pair<std::string, std::string> inertia = {"inertia", "Physics3D::Bodies::Inertia"};
    const std::pair<std::string, std::string> frame = {"local_cm_transform",
                                                       "Math::AffineTransform"};
    // The type paired with a field need not be the one its accessor declares. FixedLinkCountBelt
    // names BoxLinkDescription here, while its link_description() returns the base
    // ContactGeometryLinkDescription; likewise the two variations of BoxLinkVariation name
    // concrete classes although both accessors return CyclicVariation.
    const std::vector<Testing::ListingCase> cases = {
        {"Vehicles::Tracks::Belt",
         {"link_description"},
         {{"link_description", "Vehicles::Tracks::DefaultLinkDescription"}},
         chain({"Belt"})},
        {"Vehicles::Tracks::FixedLinkCountBelt",
         {"link_count", "link_description"},
         {{"link_description", "Vehicles::Tracks::BoxLinkDescription"}},
         chain({"Belt", "FixedLinkCountBelt"})},
        {"Vehicles::Tracks::DefaultLinkDescription",
         {"inertia", "local_cm_transform", "variation"},
         {inertia, frame, {"variation", "Vehicles::Tracks::DefaultLinkVariation"}},
         chain({"DefaultLinkDescription"})},
        {"Vehicles::Tracks::ContactGeometryLinkDescription",
         {"contact_geometry", "inertia", "local_cm_transform", "variation"},
         {{"contact_geometry", "Physics3D::Charges::Cylinder"},
          inertia,
          frame,
          {"variation", "Vehicles::Tracks::BoxLinkVariation"}},
         chain({"DefaultLinkDescription", "ContactGeometryLinkDescription"})},
        {"Vehicles::Tracks::BoxLinkDescription",
         {"contact_geometry", "height", "inertia", "local_cm_transform", "variation", "width"},
         {{"contact_geometry", "Physics3D::Charges::Box"},
          inertia,
          frame,
          {"variation", "Vehicles::Tracks::BoxLinkVariation"}},
         chain({"DefaultLinkDescription", "ContactGeometryLinkDescription", "BoxLinkDescription"})},
        {"Vehicles::Tracks::DefaultLinkVariation", {}, {}, chain({"DefaultLinkVariation"})},
        {"Vehicles::Tracks::BoxLinkVariation",
         {"height_variation", "width_variation"},
         {{"height_variation", "Vehicles::Tracks::SinusoidalVariation"},
          {"width_variation", "Vehicles::Tracks::DiscretePulseVariation"}},
         chain({"DefaultLinkVariation", "BoxLinkVariation"})},
        {"Vehicles::Tracks::CyclicVariation", {}, {}, chain({"CyclicVariation"})},
        {"Vehicles::Tracks::SinusoidalVariation",
         {"additional_amplitude", "period"},
         {},
         chain({"CyclicVariation", "SinusoidalVariation"})},
        {"Vehicles::Tracks::DiscretePulseVariation",
         {"additional_amplitude", "discrete_period"},
         {},
         chain({"CyclicVariation", "DiscretePulseVariation"})},
    };
    // The registry of the fixture has the Math, Physics and Physics3D bundles beside this one,
    // because the cases name types from them, such as Math::AffineTransform and
    // Physics3D::Charges::Cylinder.
    Testing::checkEach(m_registry, cases, &Testing::checkListing);
}

// Covers three outcomes of a set by name: the value is stored, an object of an unsuitable class
// leaves the field empty, or a value of the wrong kind raises. Objects of the wrong class do not
// raise; the messages here come from plain values that are no Int or no Real.
TEST_F(BeltRegistry, AssignmentsByNameStoreConvertOrRaise)
{
    const char* fixed = "Vehicles::Tracks::FixedLinkCountBelt";
    const char* box = "Vehicles::Tracks::BoxLinkDescription";
    const char* boxVariation = "Vehicles::Tracks::BoxLinkVariation";
    // A case reads: label, class, field, assigned values, form, expected marks, then optionally
    // the error text, the earlier content and the converted value. The mark "=" stands for a
    // stored value and "-" for an empty one; an empty string goes with an error. Conversion runs
    // one way: Int 1 assigned to width is expected back as Real 1.0, whereas Real 64.0 for
    // link_count raises even though it is a whole number.
    const std::vector<Testing::AssignmentCase> cases = {
        {"an Int link count",
         fixed,
         "link_count",
         {plain(Any(std::int64_t(64)))},
         Testing::Form::Single,
         "="},
        {"a Real is no link count",
         fixed,
         "link_count",
         {plain(Any(64.0))},
         Testing::Form::Single,
         "",
         "Any does not represent an Int",
         {plain(Any(std::int64_t(64)))}},
        {"a box link is a contact-geometry link",
         fixed,
         "link_description",
         {object(box)},
         Testing::Form::Single,
         "="},
        {"a plain link description is not",
         fixed,
         "link_description",
         {object("Vehicles::Tracks::DefaultLinkDescription")},
         Testing::Form::Single,
         "-"},
        {"a plain belt takes a plain link description",
         "Vehicles::Tracks::Belt",
         "link_description",
         {object("Vehicles::Tracks::DefaultLinkDescription")},
         Testing::Form::Single,
         "="},
        {"a cylinder is no box",
         box,
         "contact_geometry",
         {object("Physics3D::Charges::Cylinder")},
         Testing::Form::Single,
         "-"},
        {"a box is",
         box,
         "contact_geometry",
         {object("Physics3D::Charges::Box")},
         Testing::Form::Single,
         "="},
        {"a cylinder is a contact geometry",
         "Vehicles::Tracks::ContactGeometryLinkDescription",
         "contact_geometry",
         {object("Physics3D::Charges::Cylinder")},
         Testing::Form::Single,
         "="},
        {"a plain link variation is no box variation",
         box,
         "variation",
         {object("Vehicles::Tracks::DefaultLinkVariation")},
         Testing::Form::Single,
         "-"},
        {"a box variation is",
         box,
         "variation",
         {object(boxVariation)},
         Testing::Form::Single,
         "="},
        {"a plain description takes a plain variation",
         "Vehicles::Tracks::DefaultLinkDescription",
         "variation",
         {object("Vehicles::Tracks::DefaultLinkVariation")},
         Testing::Form::Single,
         "="},
        {"an Int width is a Real",
         box,
         "width",
         {plain(Any(std::int64_t(1)))},
         Testing::Form::Single,
         "=",
         nullptr,
         {},
         Any(1.0)},
        {"a Bool is no height",
         box,
         "height",
         {plain(Any(true))},
         Testing::Form::Single,
         "",
         "Any does not represent a Real",
         {plain(Any(0.1))}},
        {"a sinusoidal variation is cyclic",
         boxVariation,
         "height_variation",
         {object("Vehicles::Tracks::SinusoidalVariation")},
         Testing::Form::Single,
         "="},
        {"a pulse variation is cyclic",
         boxVariation,
         "width_variation",
         {object("Vehicles::Tracks::DiscretePulseVariation")},
         Testing::Form::Single,
         "="},
        {"a link variation is not cyclic",
         boxVariation,
         "height_variation",
         {object(boxVariation)},
         Testing::Form::Single,
         "-"},
        {"a Real is no discrete period",
         "Vehicles::Tracks::DiscretePulseVariation",
         "discrete_period",
         {plain(Any(3.0))},
         Testing::Form::Single,
         "",
         "Any does not represent an Int",
         {plain(Any(std::int64_t(3)))}},
        {"an Int period is a Real",
         "Vehicles::Tracks::SinusoidalVariation",
         "period",
         {plain(Any(std::int64_t(8)))},
         Testing::Form::Single,
         "=",
         nullptr,
         {},
         Any(8.0)},
        {"a link variation keeps other names",
         "Vehicles::Tracks::DefaultLinkVariation",
         "scale",
         {plain(Any(2.0))},
         Testing::Form::Single,
         "="},
        {"and so does a cyclic one",
         "Vehicles::Tracks::CyclicVariation",
         "phase",
         {object("Math::Vec3")},
         Testing::Form::Single,
         "="},
    };
    Testing::checkEach(m_registry, cases, &Testing::checkAssignment);
}

// A subclass can narrow the type of a field it inherits, and both its set and its reads apply the
// narrower type. The qualified calls below go round the subclass to show what is really stored,
// which the narrowed accessor alone cannot tell.
TEST_F(BeltRegistry, NarrowedFieldsAreListedAndReadAsTheNarrowedType)
{
    const auto plainDescription = std::make_shared<DefaultLinkDescription>();
    FixedLinkCountBelt belt;
    // The belt's own set wants a ContactGeometryLinkDescription, so this plain one is refused.
    belt.setDynamic("link_description", Any(plainDescription));
    // Read through the base on purpose: the narrowed accessor would give null for a refused value
    // and for a stored one of the wrong class alike. Null from the base shows that nothing was
    // stored.
    EXPECT_EQ(belt.Belt::link_description(), nullptr);
    // Stored through the base's set, which does not narrow.
    belt.Belt::setDynamic("link_description", Any(plainDescription));
    EXPECT_EQ(belt.Belt::link_description(), plainDescription);
    // The object is still held, as the base accessor has just shown, but the narrowed view of it
    // is null and the read by name is undefined.
    EXPECT_EQ(belt.link_description(), nullptr);
    EXPECT_TRUE(belt.getDynamic("link_description").isUndefined());
    // A value hidden by narrowing still takes its place in the list as a null entry; it is not
    // skipped, so positions stay in step with the field names.
    EXPECT_EQ(Testing::objectFields(belt), (std::vector<std::shared_ptr<Core::Object>>{nullptr}));

    const auto cylinder = Testing::make(m_registry, "Physics3D::Charges::Cylinder");
    const auto plainVariation = std::make_shared<DefaultLinkVariation>();
    // This class narrows two inherited fields, contact_geometry to a box and variation to a
    // BoxLinkVariation. Each unsuitable value is stored through an ancestor whose set accepts it,
    // so that the null reads below come from the narrowing and not from a refusal.
    BoxLinkDescription box;
    box.ContactGeometryLinkDescription::setDynamic("contact_geometry", Any(cylinder));
    box.DefaultLinkDescription::setDynamic("variation", Any(plainVariation));
    EXPECT_EQ(box.ContactGeometryLinkDescription::contact_geometry(), cylinder);
    EXPECT_EQ(box.contact_geometry(), nullptr);
    EXPECT_EQ(box.DefaultLinkDescription::variation(), plainVariation);
    EXPECT_EQ(box.variation(), nullptr);
    const auto listed = Testing::objectFields(box);
    // Four object fields are expected, in name order: contact_geometry, inertia,
    // local_cm_transform, variation. The narrowed ones are therefore at 0 and 3. The size is
    // asserted, not just expected, since the next lines index the list.
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[0], nullptr);
    EXPECT_EQ(listed[3], nullptr);
}

// Fills a whole belt by name, from the link count down to the two variations, and reads it back
// through the typed accessors.
TEST_F(BeltRegistry, TypedAccessorsGiveWhatTheTrackMappingReads)
{
    const auto box = std::make_shared<BoxLinkDescription>();
    const auto geometry = std::make_shared<Physics3D::Charges::Box>();
    const auto inertia = std::make_shared<Physics3D::Bodies::Inertia>();
    const auto frame = std::make_shared<Math::AffineTransform>();
    const auto variation = std::make_shared<BoxLinkVariation>();
    const auto sine = std::make_shared<SinusoidalVariation>();
    const auto pulse = std::make_shared<DiscretePulseVariation>();
    FixedLinkCountBelt belt;
    belt.setDynamic("link_count", Any(std::int64_t(80)));
    // The box is attached while still empty. The belt hands back this same object, so the fields
    // set on it afterwards are seen through the belt as well.
    belt.setDynamic("link_description", Any(box));
    box->setDynamic("width", Any(0.5));
    box->setDynamic("height", Any(0.05));
    box->setDynamic("contact_geometry", Any(geometry));
    box->setDynamic("variation", Any(variation));
    box->setDynamic("inertia", Any(inertia));
    box->setDynamic("local_cm_transform", Any(frame));
    variation->setDynamic("height_variation", Any(sine));
    variation->setDynamic("width_variation", Any(pulse));
    // Both variations have a field called additional_amplitude; the different values, 0.01 and
    // 0.02, make a mix-up of height and width show.
    sine->setDynamic("additional_amplitude", Any(0.01));
    sine->setDynamic("period", Any(4.0));
    pulse->setDynamic("additional_amplitude", Any(0.02));
    // The explicit std::int64_t makes the Any an Int. A Real such as 5.0 would raise for this
    // field.
    pulse->setDynamic("discrete_period", Any(std::int64_t(5)));

    static_assert(std::is_same_v<decltype(belt.link_count()), std::int64_t>);
    // The return types are part of what callers compile against. The belt promises a
    // contact-geometry link and not a box, which is why a cast is needed below to reach width and
    // height.
    static_assert(std::is_same_v<decltype(belt.link_description()),
                                 std::shared_ptr<ContactGeometryLinkDescription>>);
    static_assert(std::is_same_v<decltype(box->contact_geometry()),
                                 std::shared_ptr<Physics3D::Charges::Box>>);
    static_assert(std::is_same_v<decltype(box->variation()), std::shared_ptr<BoxLinkVariation>>);
    static_assert(
        std::is_same_v<decltype(variation->height_variation()), std::shared_ptr<CyclicVariation>>);
    static_assert(std::is_same_v<decltype(pulse->discrete_period()), std::int64_t>);
    EXPECT_EQ(belt.link_count(), 80);
    const auto description = std::dynamic_pointer_cast<BoxLinkDescription>(belt.link_description());
    // A failed cast gives null, so this must stop the test before description is dereferenced.
    ASSERT_EQ(description, box);
    EXPECT_EQ(description->inertia(), inertia);
    EXPECT_EQ(description->local_cm_transform(), frame);
    // Exact comparison of reals works here because the same double literal is stored and read with
    // no arithmetic between.
    EXPECT_EQ(description->width(), 0.5);
    EXPECT_EQ(description->height(), 0.05);
    EXPECT_EQ(description->contact_geometry(), geometry);
    EXPECT_EQ(description->variation(), variation);
    // The accessor returns the cyclic base, which does not list a period; the concrete class has
    // to be recovered first.
    const auto height =
        std::dynamic_pointer_cast<SinusoidalVariation>(variation->height_variation());
    const auto width =
        std::dynamic_pointer_cast<DiscretePulseVariation>(variation->width_variation());
    ASSERT_EQ(height, sine);
    ASSERT_EQ(width, pulse);
    EXPECT_EQ(height->additional_amplitude(), 0.01);
    EXPECT_EQ(height->period(), 4.0);
    EXPECT_EQ(width->additional_amplitude(), 0.02);
    EXPECT_EQ(width->discrete_period(), 5);
}

} // namespace
} // namespace velmora::Vehicles::Tracks
