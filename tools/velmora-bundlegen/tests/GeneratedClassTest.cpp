// The field operations of generated classes, on the fixture bundle's classes.

#include "velmora/ErrorReporter.h"
#include "velmora/Fixture/Fixture.h"
#include "velmora/FixtureBase/Frame.h"
#include "velmora/LogCapture.h"
#include "velmora/RuntimeContext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace velmora::Fixture {
namespace {

using Core::Any;

// Keeps the order in which extractEntriesTo lists the entries, so comparing against a literal
// vector checks the order as well as the set of names.
std::vector<std::string> entryNames(const Core::Object& object)
{
    std::vector<std::pair<std::string, Any>> entries;
    object.extractEntriesTo(entries);
    std::vector<std::string> names;
    for (const auto& entry : entries) {
        names.push_back(entry.first);
    }
    return names;
}

// An unset object field stays in the result as a null pointer; the tests rely on that to see the
// position of each field.
std::vector<std::shared_ptr<Core::Object>> objectFields(const Core::Object& object)
{
    std::vector<std::shared_ptr<Core::Object>> objects;
    object.extractObjectFieldsTo(objects);
    return objects;
}

std::vector<std::shared_ptr<Core::Object>> arrayObjects(const Core::Object& object)
{
    std::vector<std::shared_ptr<Core::Object>> objects;
    object.extractArrayObjectsTo(objects);
    return objects;
}

// The objects in the arrays of extractEntriesTo (arrays inside arrays included), in order.
void appendObjectsOf(const Any& value, std::vector<std::shared_ptr<Core::Object>>& objects)
{
    // A null object adds nothing. Weak references are expected to fall through both branches,
    // which lets this serve as a yardstick for extractArrayObjectsTo.
    if (value.getKind() == Any::Kind::Object && value.asObject()) {
        objects.push_back(value.asObject());
    } else if (value.isArray()) {
        for (const auto& element : value.asArray()) {
            appendObjectsOf(element, objects);
        }
    }
}

// Builds from extractEntriesTo what extractArrayObjectsTo should list, so the two ways of reading
// an object can be compared. Only entries that are arrays count; an object held directly in an
// entry is left out.
std::vector<std::shared_ptr<Core::Object>> objectsInEntryArrays(const Core::Object& object)
{
    std::vector<std::pair<std::string, Any>> entries;
    object.extractEntriesTo(entries);
    std::vector<std::shared_ptr<Core::Object>> objects;
    for (const auto& [name, value] : entries) {
        if (value.isArray()) {
            appendObjectsOf(value, objects);
        }
    }
    return objects;
}

struct ChainCase {
    std::shared_ptr<Core::Object> object;
    std::vector<std::string> typeNames;
};

TEST(GeneratedClass, TypeNamesRunFromTheRootToTheClassWithoutTraits)
{
    // RigidBody and Probe both convert to the trait Sensor in the tests below, yet their expected
    // chains name classes alone.
    const std::vector<ChainCase> cases = {
        {std::make_shared<RigidKinematics>(),
         {"velmora::Core::Object", "velmora::FixtureBase::Frame", "velmora::Fixture::Kinematics",
          "velmora::Fixture::RigidKinematics"}},
        {std::make_shared<RigidBody>(),
         {"velmora::Core::Object", "velmora::Fixture::Body", "velmora::Fixture::RigidBody"}},
        {std::make_shared<Probe>(), {"velmora::Core::Object", "velmora::Fixture::Probe"}},
        {std::make_shared<Parts::Motors::Servo>(),
         {"velmora::Core::Object", "velmora::Fixture::Parts::Motors::Motor",
          "velmora::Fixture::Parts::Motors::Servo"}},
        {std::make_shared<Parts::Motors::spare_motor>(),
         {"velmora::Core::Object", "velmora::Fixture::Parts::Motors::Motor",
          "velmora::Fixture::Parts::Motors::spare_motor"}},
    };
    for (const auto& [object, typeNames] : cases) {
        EXPECT_EQ(object->getTypeNames(), typeNames);
    }
}

TEST(GeneratedClass, ListingsCoverTheWholeChainInByteOrderThenTheDynamicFields)
{
    RigidBody body;
    body.setDynamic("Zeta", Any(1.0));
    // Zeta would sort before active by byte value, since upper-case letters precede lower-case
    // ones; its place at the end shows that dynamic fields follow the sorted declared ones. gain
    // and source_id, which come with the trait, are sorted in among the class's own fields.
    EXPECT_EQ(entryNames(body),
              (std::vector<std::string>{"active", "count", "flags", "gain", "ids", "kinematics",
                                        "label", "mass", "parts", "samples", "source_id", "Zeta"}));
    const auto dynamicObject = std::make_shared<Vec>();
    body.setDynamic("extra", Any(dynamicObject));
    // The null is the unset kinematics field and comes before the dynamic object. Zeta holds a
    // number and the arrays are not object fields, so neither appears.
    EXPECT_EQ(objectFields(body),
              (std::vector<std::shared_ptr<Core::Object>>{nullptr, dynamicObject}));
    Mount mount;
    EXPECT_EQ(entryNames(mount), (std::vector<std::string>{"sensor", "sensors"}));
    EXPECT_EQ(objectFields(mount), (std::vector<std::shared_ptr<Core::Object>>{nullptr}));

    Probe probe;
    EXPECT_EQ(entryNames(probe), (std::vector<std::string>{"gain", "range", "source_id"}));
    RigidKinematics kinematics;
    EXPECT_EQ(entryNames(kinematics), (std::vector<std::string>{"origin", "speed", "spin"}));
}

TEST(GeneratedClass, ArrayObjectsAreThoseOfTheEntriesArraysWithoutTheEntries)
{
    const auto rigid = std::make_shared<RigidKinematics>();
    const auto plain = std::make_shared<Kinematics>();
    const auto vec = std::make_shared<Vec>();
    const auto nested = std::make_shared<Vec>();

    // Narrowed elements as the class reads them, then the dynamic arrays in member order,
    // arrays inside arrays included; single objects and references are no array elements.
    const auto body = std::make_shared<RigidBody>();
    // RigidBody narrows parts to RigidKinematics, so plain reads as null and is left out, while
    // rigid is listed twice because repeats are kept.
    body->setDynamic("parts", Any(std::vector<Any>{Any(plain), Any(rigid), Any(rigid)}));
    body->setDynamic("samples", Any(std::vector<Any>{Any(1.0)}));
    body->setDynamic("kinematics", Any(rigid));
    body->setDynamic("list", Any(std::vector<Any>{Any(vec), Any(std::vector<Any>{Any(nested)}),
                                                  Any(std::weak_ptr<Core::Object>(plain))}));
    body->setDynamic("single", Any(plain));
    EXPECT_EQ(arrayObjects(*body),
              (std::vector<std::shared_ptr<Core::Object>>{rigid, rigid, vec, nested}));

    const auto plainBody = std::make_shared<Body>();
    // Body itself does not narrow parts, so the same plain object that RigidBody left out is
    // listed here.
    plainBody->setDynamic("parts", Any(std::vector<Any>{Any(plain), Any(rigid)}));
    EXPECT_EQ(arrayObjects(*plainBody), (std::vector<std::shared_ptr<Core::Object>>{plain, rigid}));

    // A trait-typed array cross-casts its elements.
    const auto mount = std::make_shared<Mount>();
    // RigidBody is a Sensor and Body is not, so the second element becomes empty and drops out.
    mount->setDynamic("sensors", Any(std::vector<Any>{Any(body), Any(std::make_shared<Body>())}));
    EXPECT_EQ(arrayObjects(*mount), (std::vector<std::shared_ptr<Core::Object>>{body}));

    const std::vector<std::shared_ptr<Core::Object>> objects = {
        body, plainBody, mount, std::make_shared<Body>(), std::make_shared<WideRack>(), vec};
    for (const auto& object : objects) {
        EXPECT_EQ(arrayObjects(*object), objectsInEntryArrays(*object))
            << object->getTypeNames().back();
    }
}

TEST(GeneratedClass, NewObjectsListEmptyValues)
{
    Body body;
    std::vector<std::pair<std::string, Any>> entries;
    body.extractEntriesTo(entries);
    // Body has nine entries: the eleven declared ones of RigidBody less gain and source_id. ASSERT
    // stops here on a mismatch, because the lines below index into the vector.
    ASSERT_EQ(entries.size(), 9u);
    EXPECT_EQ(entries[0].second, Any(false));              // active
    EXPECT_EQ(entries[1].second, Any(std::int64_t(0)));    // count
    EXPECT_EQ(entries[2].second, Any(std::vector<Any>{})); // flags
    EXPECT_TRUE(entries[3].second.isArray());              // ids
    // An unset object reads as undefined, whereas unset numbers, flags and strings read as zero,
    // false and the empty string.
    EXPECT_TRUE(entries[4].second.isUndefined());          // kinematics
    EXPECT_EQ(entries[5].second, Any(std::string()));      // label
    EXPECT_EQ(entries[6].second, Any(0.0));                // mass
}

struct ErrorCase {
    std::string field;
    Any value;
    std::string message;
};

TEST(GeneratedClass, ValuesOfTheWrongKindRaiseAndLeaveTheFieldAlone)
{
    const auto vec = std::make_shared<Vec>();
    // None of these values is converted: a Real is not cut to an Int, an Int is not taken as a
    // flag, and an undefined value does not reset a number. The other direction does work, as an
    // Int given to a Real field is widened.
    const std::vector<ErrorCase> cases = {
        {"mass", Any("heavy"), "Any does not represent a Real"},
        {"count", Any(1.5), "Any does not represent an Int"},
        {"active", Any(std::int64_t(1)), "Any does not represent a Bool"},
        {"label", Any(2.0), "Any does not represent a String"},
        {"kinematics", Any(2.0), "Any does not represent an Object"},
        {"samples", Any(vec), "Any does not represent an Array"},
        {"mass", Any(), "Any does not represent a Real"},
    };
    for (const auto& [field, value, message] : cases) {
        SCOPED_TRACE(field);
        // Each case starts from a new body whose compared fields differ from their initial values,
        // so a field that was reset by the failed call would show up in the comparison.
        RigidBody body;
        body.setDynamic("mass", Any(3.0));
        body.setDynamic("count", Any(std::int64_t(4)));
        body.setDynamic("active", Any(true));
        body.setDynamic("label", Any("tag"));
        const auto kinematics = std::make_shared<RigidKinematics>();
        body.setDynamic("kinematics", Any(kinematics));
        std::vector<Any> before;
        // samples is not compared: a failed assignment empties an array field, as the next test
        // shows. Its case checks the message and that the other fields hold still.
        for (const auto& name : {"mass", "count", "active", "label", "kinematics"}) {
            before.push_back(body.getDynamic(name));
        }
        Any copy = value;
        try {
            body.setDynamic(field, std::move(copy));
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
        std::vector<Any> after;
        for (const auto& name : {"mass", "count", "active", "label", "kinematics"}) {
            after.push_back(body.getDynamic(name));
        }
        EXPECT_EQ(after, before);
    }
}

TEST(GeneratedClass, ArraysAreEmptiedFirstAndKeepWhatWasConvertedBeforeABadElement)
{
    Body body;
    body.setDynamic("samples", Any(std::vector<Any>{Any(std::int64_t(1)), Any(2.5)}));
    EXPECT_EQ(body.samples(), (std::vector<double>{1.0, 2.5}));
    body.setDynamic("samples", Any(std::vector<Any>{Any(3.0)}));
    EXPECT_EQ(body.samples(), (std::vector<double>{3.0}));
    // The old 3.0 is dropped, 4.0 is converted and kept, the string raises, and 5.0 is never
    // reached, which leaves {4.0}.
    EXPECT_THROW(body.setDynamic("samples", Any(std::vector<Any>{Any(4.0), Any("x"), Any(5.0)})),
                 std::runtime_error);
    EXPECT_EQ(body.samples(), (std::vector<double>{4.0}));
    // Emptying comes before the check that the value is an array, so even this call loses the
    // stored 4.0.
    EXPECT_THROW(body.setDynamic("samples", Any("no array")), std::runtime_error);
    EXPECT_TRUE(body.samples().empty());

    body.setDynamic("ids", Any(std::vector<Any>{Any(std::int64_t(7))}));
    // 9.0 is a whole number but still a Real, and an Int element takes no Real; 8 was stored
    // before it.
    EXPECT_THROW(body.setDynamic("ids", Any(std::vector<Any>{Any(std::int64_t(8)), Any(9.0)})),
                 std::runtime_error);
    EXPECT_EQ(body.ids(), (std::vector<std::int64_t>{8}));
    body.setDynamic("flags", Any(std::vector<Any>{Any(true), Any(false)}));
    EXPECT_EQ(body.getDynamic("flags"), Any(std::vector<Any>{Any(true), Any(false)}));

    const auto kinematics = std::make_shared<Kinematics>();
    // An object of another class raises nothing: it leaves a null that keeps the positions of its
    // neighbours, and reads back as undefined. A value that is no object, like the 1.0 further
    // down, does raise.
    body.setDynamic("parts", Any(std::vector<Any>{Any(kinematics), Any(std::make_shared<Vec>()),
                                                  Any(kinematics)}));
    EXPECT_EQ(body.parts(),
              (std::vector<std::shared_ptr<Kinematics>>{kinematics, nullptr, kinematics}));
    EXPECT_EQ(body.getDynamic("parts"),
              Any(std::vector<Any>{Any(kinematics), Any(), Any(kinematics)}));
    EXPECT_THROW(body.setDynamic("parts", Any(std::vector<Any>{Any(kinematics), Any(1.0)})),
                 std::runtime_error);
    EXPECT_EQ(body.parts().size(), 1u);
}

TEST(GeneratedClass, AnObjectOfAnotherClassIsStoredEmpty)
{
    Body body;
    body.setDynamic("kinematics", Any(std::make_shared<Kinematics>()));
    // The Vec replaces the Kinematics with null instead of raising, so a wrong class clears the
    // field and does not keep the old object.
    body.setDynamic("kinematics", Any(std::make_shared<Vec>()));
    EXPECT_EQ(body.kinematics(), nullptr);
    EXPECT_TRUE(body.getDynamic("kinematics").isUndefined());
    EXPECT_EQ(objectFields(body), (std::vector<std::shared_ptr<Core::Object>>{nullptr}));

    const auto gone = std::make_shared<Kinematics>();
    const std::weak_ptr<Core::Object> reference = gone;
    const auto alive = std::make_shared<Kinematics>();
    body.setDynamic("kinematics", Any(std::weak_ptr<Core::Object>(alive)));
    EXPECT_EQ(body.kinematics(), alive);
}

TEST(GeneratedClass, NarrowedFieldsStoreInTheBaseMemberAndReadNarrowed)
{
    RigidBody body;
    const auto plain = std::make_shared<Kinematics>();
    // A plain Kinematics is no RigidKinematics, so the field is stored empty and the base's view
    // is null as well.
    body.setDynamic("kinematics", Any(plain));
    EXPECT_EQ(body.kinematics(), nullptr);
    EXPECT_EQ(static_cast<Body&>(body).kinematics(), nullptr);
    EXPECT_TRUE(body.getDynamic("kinematics").isUndefined());

    const auto rigid = std::make_shared<RigidKinematics>();
    body.setDynamic("kinematics", Any(rigid));
    EXPECT_EQ(body.kinematics(), rigid);
    EXPECT_EQ(static_cast<Body&>(body).kinematics(), rigid);
    EXPECT_EQ(objectFields(body)[0], rigid);

    // The array keeps a slot for each element in both views; in the narrowed one the plain
    // Kinematics reads as null.
    body.setDynamic("parts", Any(std::vector<Any>{Any(rigid), Any(plain)}));
    EXPECT_EQ(body.parts(), (std::vector<std::shared_ptr<RigidKinematics>>{rigid, nullptr}));
    EXPECT_EQ(static_cast<Body&>(body).parts().size(), 2u);

    // The same-type redeclaration behaves as the base's field.
    body.setDynamic("mass", Any(std::int64_t(2)));
    EXPECT_EQ(body.mass(), 2.0);
    EXPECT_EQ(body.getDynamic("mass"), Any(2.0));
}

// Holds when held_ref() can be called on a const T; used below to check that a trait offers no
// such borrowing accessor.
template <typename T>
concept BorrowsHeld = requires(const T& holder)
{
    holder.held_ref();
};

// What the getters answer, read through the borrowing accessors of the class `Holder`.
template <typename Holder>
void expectBorrowedAsShared(const Holder& holder)
{
    EXPECT_EQ(holder.kinematics_ref(), holder.kinematics().get());
    const auto shared = holder.parts();
    const auto borrowed = holder.parts_ref();
    // The sizes must agree before shared[index] is read. On a mismatch ASSERT leaves this helper
    // only, and the caller goes on.
    ASSERT_EQ(borrowed.size(), shared.size());
    EXPECT_EQ(borrowed.empty(), shared.empty());
    std::size_t index = 0;
    for (auto* part : borrowed) {
        EXPECT_EQ(part, shared[index].get()) << index;
        EXPECT_EQ(borrowed[index], part) << index;
        ++index;
    }
    EXPECT_EQ(index, shared.size());
}

TEST(GeneratedClass, BorrowingAccessorsAnswerWhatTheGettersAnswer)
{
    static_assert(
        std::is_same_v<decltype(std::declval<const Body&>().kinematics_ref()), Kinematics*>);
    static_assert(std::is_same_v<decltype(std::declval<const RigidBody&>().kinematics_ref()),
                                 RigidKinematics*>);
    // The view of the narrowing class names the narrowed element type first and the base's second,
    // while that of Mount, which narrows nothing here, names one type.
    static_assert(std::is_same_v<decltype(std::declval<const RigidBody&>().parts_ref()),
                                 Core::MemberRefs<RigidKinematics, Kinematics>>);
    static_assert(std::is_same_v<decltype(std::declval<const Mount&>().sensors_ref()),
                                 Core::MemberRefs<Sensor>>);
    // A trait's field is read through the trait's virtual accessor alone.
    static_assert(!BorrowsHeld<Rack>);

    const auto rigid = std::make_shared<RigidKinematics>();
    const auto plain = std::make_shared<Kinematics>();
    const auto other = std::make_shared<Vec>();
    struct BorrowCase {
        const char* what;
        std::vector<std::pair<std::string, Any>> members;
    };
    // In the third case RigidBody sees rigid, null, null, rigid in parts, while Body sees rigid,
    // plain, null, rigid; getter and borrowing accessor must agree slot by slot.
    const std::vector<BorrowCase> cases = {
        {"unset", {}},
        {"of the declared class",
         {{"kinematics", Any(plain)}, {"parts", Any(std::vector<Any>{Any(plain)})}}},
        {"of the narrowed class",
         {{"kinematics", Any(rigid)},
          {"parts", Any(std::vector<Any>{Any(rigid), Any(plain), Any(other), Any(rigid)})}}},
        {"emptied", {{"kinematics", Any(other)}, {"parts", Any(std::vector<Any>{})}}},
    };
    for (const auto& [what, members] : cases) {
        SCOPED_TRACE(what);
        Body body;
        RigidBody narrowing;
        for (const auto& [name, value] : members) {
            body.setDynamic(name, Any(value));
            narrowing.setDynamic(name, Any(value));
        }
        expectBorrowedAsShared(body);
        // The same RigidBody is checked as a Body and as itself, because each class has accessors
        // of its own type over the shared members.
        expectBorrowedAsShared(static_cast<const Body&>(narrowing));
        expectBorrowedAsShared(narrowing);
    }

    // Trait-typed members cross-cast.
    Mount mount;
    const auto probe = std::make_shared<Probe>();
    mount.setDynamic("sensor", Any(probe));
    mount.setDynamic("sensors", Any(std::vector<Any>{Any(probe), Any(std::make_shared<Body>())}));
    EXPECT_EQ(mount.sensor_ref(), mount.sensor().get());
    EXPECT_EQ(std::vector<Sensor*>(mount.sensors_ref().begin(), mount.sensors_ref().end()),
              (std::vector<Sensor*>{probe.get(), nullptr}));
}

TEST(GeneratedClass, TraitFieldsAndTraitTypedFieldsCrossCast)
{
    const auto rigid = std::make_shared<RigidBody>();
    // Fields that RigidBody takes from the traits are set through the class and read through the
    // trait; the Int 3 arrives as the Real 3.0.
    rigid->setDynamic("gain", Any(std::int64_t(3)));
    rigid->setDynamic("source_id", Any(std::int64_t(11)));
    const std::shared_ptr<Sensor> sensor = rigid;
    EXPECT_EQ(sensor->gain(), 3.0);
    EXPECT_EQ(sensor->source_id(), 11);
    EXPECT_EQ(rigid->getDynamic("source_id"), Any(std::int64_t(11)));

    Mount holder;
    const auto probe = std::make_shared<Probe>();
    holder.setDynamic("sensor", Any(probe));
    EXPECT_EQ(holder.getDynamic("sensor"), Any(probe));
    EXPECT_EQ(holder.sensor(), std::shared_ptr<Source>(probe));
    EXPECT_EQ(objectFields(holder)[0], probe);
    holder.setDynamic("sensors", Any(std::vector<Any>{Any(rigid), Any(std::make_shared<Body>())}));
    EXPECT_EQ(holder.getDynamic("sensors"), Any(std::vector<Any>{Any(rigid), Any()}));
    holder.setDynamic("sensor", Any(std::make_shared<Vec>()));
    EXPECT_TRUE(holder.getDynamic("sensor").isUndefined());
}

// Classes implementing a trait whose accessors answer values of their own choosing.
class AnsweringProbe : public Probe {
public:
    std::int64_t source_id() const override { return 42; }
    double gain() const override { return 0.5; }
};

// held and holds answer m_answer whatever was stored, so a result shows at once whether it came
// from the accessor or from the stored member.
class AnsweringRack : public WideRack {
public:
    std::shared_ptr<Kinematics> held() const override { return m_answer; }
    std::vector<std::shared_ptr<Kinematics>> holds() const override { return {m_answer}; }
    std::shared_ptr<Kinematics> m_answer = std::make_shared<Kinematics>();
};

TEST(GeneratedClass, TraitFieldsAreReadThroughTheTraitsAccessors)
{
    AnsweringProbe probe;
    probe.setDynamic("source_id", Any(std::int64_t(7)));
    // The qualified call bypasses the override and shows the stored 7; getDynamic goes through the
    // virtual accessor and answers 42.
    EXPECT_EQ(probe.Source::source_id(), 7);
    EXPECT_EQ(probe.getDynamic("source_id"), Any(std::int64_t(42)));
    std::vector<std::pair<std::string, Any>> entries;
    probe.extractEntriesTo(entries);
    EXPECT_EQ(entries,
              (std::vector<std::pair<std::string, Any>>{
                  {"gain", Any(0.5)}, {"range", Any(0.0)}, {"source_id", Any(std::int64_t(42))}}));

    // Through a subclass of the class that carries the trait, in both listings.
    AnsweringRack rack;
    const auto stored = std::make_shared<RigidKinematics>();
    rack.setDynamic("held", Any(stored));
    EXPECT_EQ(rack.Holder::held(), stored);
    EXPECT_EQ(rack.getDynamic("held"), Any(rack.m_answer));
    EXPECT_EQ(objectFields(rack), (std::vector<std::shared_ptr<Core::Object>>{rack.m_answer}));
    EXPECT_EQ(entryNames(rack), (std::vector<std::string>{"held", "holds", "width"}));
    const auto listed = std::make_shared<Kinematics>();
    rack.setDynamic("holds", Any(std::vector<Any>{Any(listed)}));
    // The stored array holds listed, yet the listing shows m_answer, because it too asks the
    // accessor.
    EXPECT_EQ(arrayObjects(rack), (std::vector<std::shared_ptr<Core::Object>>{rack.m_answer}));

    // Plain classes read the stored value; destroying one through its trait part frees it all.
    auto plainRack = std::make_unique<WideRack>();
    plainRack->setDynamic("held", Any(stored));
    EXPECT_EQ(plainRack->getDynamic("held"), Any(stored));
    plainRack->setDynamic("holds", Any(std::vector<Any>{Any(listed)}));
    EXPECT_EQ(arrayObjects(*plainRack), (std::vector<std::shared_ptr<Core::Object>>{listed}));
    // Deleting the object through this pointer needs a virtual destructor in Holder to destroy the
    // whole WideRack.
    std::unique_ptr<Holder> part = std::move(plainRack);
    // The three are the test's own pointer, the one stored in rack and the one in plainRack;
    // destroying plainRack removes the last of them.
    EXPECT_EQ(stored.use_count(), 3);
    part.reset();
    EXPECT_EQ(stored.use_count(), 2);
}

std::vector<std::shared_ptr<Core::Object>> shared(const Core::LentObjects& lent)
{
    std::vector<std::shared_ptr<Core::Object>> objects;
    for (const auto& object : lent) {
        // Each lent entry has two forms, a plain reference and a shared pointer, and both must
        // name the same object.
        EXPECT_EQ(&object.object(), object.share().get());
        objects.push_back(object.share());
    }
    return objects;
}

std::vector<std::shared_ptr<Core::Object>>
withoutEmpty(std::vector<std::shared_ptr<Core::Object>> objects)
{
    // objectFields keeps nulls for unset fields, while lending leaves them out, so they are
    // removed before comparing.
    objects.erase(std::remove(objects.begin(), objects.end(), nullptr), objects.end());
    return objects;
}

TEST(GeneratedClass, LentObjectsAreThoseListedWithoutTheEmptyOnes)
{
    const auto rigid = std::make_shared<RigidKinematics>();
    const auto plain = std::make_shared<Kinematics>();
    const auto vec = std::make_shared<Vec>();

    // Narrowed members, dynamic objects and arrays, a trait-typed array, trait accessors that
    // answer objects of their own and members held weakly.
    const auto body = std::make_shared<RigidBody>();
    body->setDynamic("parts", Any(std::vector<Any>{Any(plain), Any(rigid), Any(rigid)}));
    body->setDynamic("kinematics", Any(rigid));
    body->setDynamic("single", Any(vec));
    body->setDynamic("list", Any(std::vector<Any>{Any(vec), Any(std::vector<Any>{Any(plain)})}));
    const auto narrowedAway = std::make_shared<RigidBody>();
    // The narrowed field stores plain as empty, so this body lends no object field.
    narrowedAway->setDynamic("kinematics", Any(plain));
    const auto mount = std::make_shared<Mount>();
    mount->setDynamic("sensor", Any(std::make_shared<Probe>()));
    mount->setDynamic("sensors", Any(std::vector<Any>{Any(body), Any(std::make_shared<Body>())}));
    const auto rack = std::make_shared<AnsweringRack>();
    rack->setDynamic("held", Any(rigid));
    const auto owned = std::make_shared<Body>();
    // Setting the owner before the fields makes the members that refer to rigid hold it weakly;
    // lending has to yield it all the same.
    owned->setOwner(rigid);
    owned->setDynamic("kinematics", Any(rigid));
    owned->setDynamic("parts", Any(std::vector<Any>{Any(rigid), Any(plain)}));

    const std::vector<std::shared_ptr<Core::Object>> objects = {
        body, narrowedAway, mount, rack, owned, std::make_shared<Body>(), vec};
    for (const auto& object : objects) {
        SCOPED_TRACE(object->getTypeNames().back());
        Core::LentObjects fields;
        object->lendObjectFieldsTo(fields);
        EXPECT_EQ(shared(fields), withoutEmpty(objectFields(*object)));
        Core::LentObjects arrays;
        object->lendArrayObjectsTo(arrays);
        EXPECT_EQ(shared(arrays), arrayObjects(*object));
    }
}

TEST(GeneratedClass, TheWalkVisitsObjectsWithoutCopyingTheirPointers)
{
    const auto root = std::make_shared<Body>();
    const auto kinematics = std::make_shared<Kinematics>();
    const auto part = std::make_shared<RigidKinematics>();
    root->setDynamic("kinematics", Any(kinematics));
    root->setDynamic("parts", Any(std::vector<Any>{Any(part), Any(kinematics)}));
    std::vector<std::pair<const Core::Object*, long>> counts;
    // Counts are taken during the visit, when a pointer copied by the walk would still raise them.
    root->forEachReachableObject([&](const Core::LentObject& lent) {
        const auto& reached = lent.object();
        counts.emplace_back(&reached, &reached == kinematics.get() ? kinematics.use_count()
                                                                   : part.use_count());
    });
    // Each held by the test and by the root's members alone.
    EXPECT_EQ(counts, (std::vector<std::pair<const Core::Object*, long>>{{kinematics.get(), 3},
                                                                         {part.get(), 2}}));
}

TEST(GeneratedClass, MembersReferringToAnOwnerHoldItWeakly)
{
    // A body owned by a kinematics (and that by another) whose fields refer to both owners and to
    // a sibling; the narrowing class and its array too.
    auto owner = std::make_shared<RigidKinematics>();
    auto grandOwner = std::make_shared<RigidKinematics>();
    const auto sibling = std::make_shared<RigidKinematics>();
    owner->setOwner(grandOwner);
    for (const std::shared_ptr<Body>& body :
         {std::make_shared<Body>(), std::shared_ptr<Body>(std::make_shared<RigidBody>())}) {
        SCOPED_TRACE(body->getTypeNames().back());
        // With the owner known before the fields are set, the assignments themselves can store it
        // weakly; an owner that comes later has a test of its own below.
        body->setOwner(owner);
        // Both bodies live until the loop ends, so the first still holds sibling during the second
        // pass: the starting count is 1, then 2, and each pass adds one.
        const auto siblingHolders = sibling.use_count();
        body->setDynamic("kinematics", Any(owner));
        body->setDynamic("parts", Any(std::vector<Any>{Any(grandOwner), Any(sibling)}));
        EXPECT_EQ(body->kinematics(), owner);
        EXPECT_EQ(body->parts(), (std::vector<std::shared_ptr<Kinematics>>{grandOwner, sibling}));
        EXPECT_EQ(objectFields(*body), (std::vector<std::shared_ptr<Core::Object>>{owner}));
        // Only the test's own pointers count: neither the fields nor the links made by setOwner
        // add to them.
        EXPECT_EQ(owner.use_count(), 1);
        EXPECT_EQ(grandOwner.use_count(), 1);
        EXPECT_EQ(sibling.use_count(), siblingHolders + 1);
    }

    // Once the owners are gone, the members that referred to them read as unset, borrowed too.
    const auto body = std::make_shared<Body>();
    body->setOwner(owner);
    body->setDynamic("kinematics", Any(owner));
    body->setDynamic("parts", Any(std::vector<Any>{Any(grandOwner), Any(sibling)}));
    EXPECT_EQ(body->kinematics_ref(), owner.get());
    EXPECT_EQ(body->parts_ref()[0], grandOwner.get());
    // These were the last counted pointers, so both owners are destroyed here while body still
    // refers to them.
    owner.reset();
    grandOwner.reset();
    EXPECT_EQ(body->kinematics_ref(), nullptr);
    EXPECT_EQ(body->parts_ref()[0], nullptr);
    EXPECT_EQ(body->parts_ref()[1], sibling.get());
    EXPECT_EQ(body->kinematics(), nullptr);
    EXPECT_TRUE(body->getDynamic("kinematics").isUndefined());
    EXPECT_EQ(body->parts(), (std::vector<std::shared_ptr<Kinematics>>{nullptr, sibling}));
    EXPECT_EQ(body->getDynamic("parts"), Any(std::vector<Any>{Any(), Any(sibling)}));
}

TEST(GeneratedClass, AnObjectMadeWithoutOwnerHoldsItsLaterOwnerWeakly)
{
    auto owner = std::make_shared<Kinematics>();
    const auto body = std::make_shared<Body>();
    body->setDynamic("kinematics", Any(owner));
    body->setDynamic("label", Any("made"));
    // Without an owner the field holds its object strongly, so the test and the field make 2.
    EXPECT_EQ(owner.use_count(), 2);
    body->setOwner(owner);
    // The owner has to be set first, as it is what this call looks for; afterwards the field no
    // longer counts but still answers the owner, and an unrelated field such as label is
    // unchanged.
    body->holdOwnersWeakly();
    EXPECT_EQ(owner.use_count(), 1);
    EXPECT_EQ(body->kinematics(), owner);
    EXPECT_EQ(body->label(), "made");
}

TEST(GeneratedClass, UndeclaredNamesBecomeDynamicFieldsAndNamesMatchExactly)
{
    Body body;
    // Mass differs from mass in case only; it goes to the dynamic fields and the declared mass
    // stays 0.0.
    body.setDynamic("Mass", Any(5.0));
    EXPECT_EQ(body.mass(), 0.0);
    EXPECT_EQ(body.getDynamic("Mass"), Any(5.0));
    // Reading a name that was never set answers undefined and does not throw.
    EXPECT_TRUE(body.getDynamic("never").isUndefined());
}

TEST(GeneratedClass, ConstructorStoresTheModelDefaultsWhenToldTo)
{
    // Nothing is set here, so the values can come from the constructor alone.
    Codes codes;
    EXPECT_EQ(codes.first(), 1);
    EXPECT_EQ(codes.second(), -2);
    EXPECT_EQ(codes.scale(), 2.5);
    EXPECT_TRUE(codes.enabled());
    EXPECT_EQ(codes.name(), "codes");
}

TEST(GeneratedClass, OnInitRunsOnceAndSubclassesKeepIt)
{
    Core::RuntimeContext context(std::make_shared<ErrorReporter>());
    // Servo derives from Motor, so the loop also checks that a subclass still runs the hook.
    for (const auto& motor : std::vector<std::shared_ptr<Parts::Motors::Motor>>{
             std::make_shared<Parts::Motors::Motor>(), std::make_shared<Parts::Motors::Servo>()}) {
        motor->triggerOnInit(context);
        // Kept from the first call to show that the second neither runs the hook again nor hands
        // out a new identifier.
        const auto uuid = motor->getUuid();
        motor->triggerOnInit(context);
        EXPECT_EQ(motor->hookRuns(), 1);
        EXPECT_EQ(motor->getUuid(), uuid);
        EXPECT_FALSE(uuid.empty());
        EXPECT_TRUE(motor->isInitialized());
        // The object counts as initialised only once the hook has returned, so code inside the
        // hook still sees false.
        EXPECT_FALSE(motor->initializedDuringHook());
    }
}

TEST(GeneratedClass, OnInitThatThrowsLeavesTheObjectUninitialisedAndRunsAgainLater)
{
    Core::RuntimeContext context(std::make_shared<ErrorReporter>());
    const auto motor = std::make_shared<Parts::Motors::Servo>();
    // A negative power makes the hook throw; the later value of 2.0 lets it pass.
    motor->setDynamic("power", Any(-1.0));
    EXPECT_THROW(motor->triggerOnInit(context), std::runtime_error);
    EXPECT_FALSE(motor->isInitialized());
    // A failed attempt leaves no identifier behind; one is present only after the successful run
    // below.
    EXPECT_TRUE(motor->getUuid().empty());

    motor->setDynamic("power", Any(2.0));
    motor->triggerOnInit(context);
    // The failed run is counted too: one that threw and one that succeeded make 2.
    EXPECT_EQ(motor->hookRuns(), 2);
    EXPECT_TRUE(motor->isInitialized());
    EXPECT_FALSE(motor->getUuid().empty());
}

} // namespace
} // namespace velmora::Fixture
