/*
 * Compares the JSON of objects with complete expected texts, so member order, escaping and
 * punctuation are all fixed. Small helpers build named objects and annotations, and the fixture
 * adds a root that owns a child. From there the tests vary two things: whether an object has a
 * uuid, which it gets through triggerOnInit, and the options given to toJson. Together these
 * decide whether a nested object is written in full, as a stub of name, uuid and type list, or cut
 * as a loop. Captured log texts show which cases count as errors.
 */
#include "TestModels.h"

#include "velmora/Annotation.h"
#include "velmora/Constant.h"
#include "velmora/ErrorReporter.h"
#include "velmora/LogCapture.h"
#include "velmora/MemberAccess.h"
#include "velmora/Object.h"
#include "velmora/RuntimeContext.h"
#include "velmora/Unary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace velmora::Core {
namespace {

// The type list of a plain Object without surrounding braces, so that expected texts can splice it
// in after the uuid of a stub and of a full object alike.
constexpr const char* PlainStub = R"("__type_list":["velmora::Core::Object"])";

// The object has a name but an empty uuid until a test calls triggerOnInit on it, and that
// difference decides how it is written when nested.
std::shared_ptr<Object> named(const std::string& name)
{
    auto object = std::make_shared<Object>();
    object->setName(name);
    return object;
}

// Builds the annotation without a parser. The value may be null, which the test of unsupported
// values uses.
AnnotationPtr annotationOf(const std::string& key, ExprPtr value)
{
    return Annotation::create(Token{TokenType::Identifier, key, 1, 1}, std::move(value));
}

// The text is the token as it stands in source, so a string constant has to bring its own quotes.
ExprPtr constant(TokenType kind, const std::string& text)
{
    return Constant::create(Token{kind, text, 1, 5});
}

TEST(ObjectJsonTest, EmptyPlainObjectWritesOnlyItsIdentity)
{
    Object object;
    // Name and uuid are written even when empty, so a reader finds all three identity members in
    // each object.
    EXPECT_EQ(object.toJson(false),
              R"({"__name":"","__uuid":"","__type_list":["velmora::Core::Object"]})");
}

TEST(ObjectJsonTest, FieldValues)
{
    struct Case {
        const char* label;
        Any value;
        const char* json;
    };
    // By default a Real gets six significant digits and may not read back as the same double:
    // 3.14159265 becomes 3.14159. Rounding 999999.5 to six digits carries into a seventh, which
    // switches the text to 1e+06. Infinity and NaN become null here, unlike with exactReals. Ints
    // are written with all their digits.
    const std::vector<Case> cases = {
        {"quote inside a string", Any("a\"b"), R"("a\"b")"},
        {"escaped bytes", Any("t\tn\nr\rb\\"), R"("t\tn\nr\rb\\")"},
        {"other control bytes", Any(std::string("x\x01y\x1f", 4)), R"("x\u0001y\u001f")"},
        {"bytes beyond ASCII stay", Any("\xc3\xa9"), "\"\xc3\xa9\""},
        {"escapes at both ends and side by side", Any("\"\\\n x\t\r\""), R"("\"\\\n x\t\r\"")"},
        {"a zero byte", Any(std::string("a\0b", 3)), R"("a\u0000b")"},
        {"empty string", Any(""), R"("")"},
        {"delete stays", Any("\x7f"), "\"\x7f\""},
        {"Real 0.5", Any(0.5), "0.5"},
        {"Real 0.1", Any(0.1), "0.1"},
        {"Real 2.0", Any(2.0), "2"},
        {"Real 1e-7", Any(1e-7), "1e-07"},
        {"Real 3e20", Any(3e20), "3e+20"},
        {"Real rounded to six digits", Any(3.14159265), "3.14159"},
        {"Real -0.25", Any(-0.25), "-0.25"},
        {"Real 999999.5 rounds up to an exponent", Any(999999.5), "1e+06"},
        {"Real 123456", Any(123456.0), "123456"},
        {"Real 1e-4 without exponent", Any(1e-4), "0.0001"},
        {"Real -0", Any(-0.0), "-0"},
        {"largest Real", Any(std::numeric_limits<double>::max()), "1.79769e+308"},
        {"smallest Real", Any(std::numeric_limits<double>::denorm_min()), "4.94066e-324"},
        {"largest Int", Any(std::numeric_limits<std::int64_t>::max()), "9223372036854775807"},
        {"smallest Int", Any(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {"infinite Real", Any(std::numeric_limits<double>::infinity()), "null"},
        {"NaN", Any(std::numeric_limits<double>::quiet_NaN()), "null"},
        {"Int", Any(std::int64_t(-42)), "-42"},
        {"Bool", Any(false), "false"},
        {"Array of Int and Bool", Any(std::vector<Any>{Any(std::int64_t(1)), Any(true)}),
         "[1,true]"},
        {"empty Array", Any(std::vector<Any>{}), "[]"},
        {"Undefined", Any(), "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Object object;
        object.setDynamic("f", Any(c.value));
        EXPECT_EQ(object.toJson(false), std::string(R"({"__name":"","__uuid":"",)") + PlainStub +
                                            R"(,"f":)" + c.json + "}");
    }
}

// Stores the value as the single member of an unnamed object and cuts its text out of the result.
// The prefix ends right after the colon, and the one byte taken off the end is the closing brace
// of the object.
std::string fieldJson(const Any& value, const JsonOptions& options)
{
    Object object;
    object.setDynamic("f", Any(value));
    const std::string json = object.toJson(options);
    const std::string prefix = std::string(R"({"__name":"","__uuid":"",)") + PlainStub + R"(,"f":)";
    EXPECT_EQ(json.substr(0, prefix.size()), prefix);
    return json.substr(prefix.size(), json.size() - prefix.size() - 1);
}

// Exact reals: the shortest text that reads back as the same double; the non-finite ones as
// strings that keep their sign.
TEST(ObjectJsonTest, ExactRealsReadBackAsTheSameDouble)
{
    struct Case {
        double value;
        const char* json;
    };
    const std::vector<Case> cases = {
        {1234.56789012, "1234.56789012"},
        {0.1, "0.1"},
        {2.0, "2"},
        {-0.0, "-0"},
        {1e-7, "1e-07"},
        {3e20, "3e+20"},
        {0.30000000000000004, "0.30000000000000004"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {std::numeric_limits<double>::infinity(), R"("inf")"},
        {-std::numeric_limits<double>::infinity(), R"("-inf")"},
        {std::numeric_limits<double>::quiet_NaN(), R"("nan")"},
    };
    // The other options keep their defaults, so differences from the texts in FieldValues come
    // from exactReals alone.
    const JsonOptions exact{.exactReals = true};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const std::string json = fieldJson(Any(c.value), exact);
        EXPECT_EQ(json, c.json);
        // The non-finite texts are quoted strings, which strtod would not read as numbers.
        if (std::isfinite(c.value)) {
            // This comparison takes 0.0 and -0.0 as equal, so the sign of zero is checked by the
            // text above and not here.
            EXPECT_EQ(std::strtod(json.c_str(), nullptr), c.value);
        }
    }
    auto object = named("o");
    // Annotation numbers follow the option as well; with six digits this one would be 1234.57.
    object->addAnnotation(annotationOf("k", constant(TokenType::Number, "1234.56789012")));
    EXPECT_EQ(object->toJson(exact),
              std::string(R"({"__name":"o","__uuid":"",)") + PlainStub + R"(,".k":1234.56789012})");
}

// With replaceInvalidUtf8, each ill-formed UTF-8 sequence becomes one U+FFFD: a sequence cut
// short as a whole, any other byte that cannot stand where it is on its own; well-formed
// sequences stay. The default form keeps every byte.
TEST(ObjectJsonTest, BytesThatAreNotUtf8BecomeReplacementCharacters)
{
    const std::string replacement = "\xef\xbf\xbd";
    struct Case {
        const char* label;
        std::string text;
        std::string json;
    };
    // How many replacements appear depends on whether the bytes begin a sequence that could have
    // been completed. E2 82 could, so the two together become one. C0 never starts a sequence, so
    // C0 AF gives two. After ED a byte A0 is not allowed, nor 90 after F4, so there each byte is
    // replaced by itself.
    const std::vector<Case> cases = {
        {"two, three and four bytes stay", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
         "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"largest code point stays", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
        {"lone continuation byte", "a\x80z", "a" + replacement + "z"},
        {"byte never in UTF-8", "\xff", replacement},
        {"sequence cut by the end", "a\xe2\x82", "a" + replacement},
        {"sequence cut by ASCII", "\xe2\x82x", replacement + "x"},
        {"overlong slash", "\xc0\xaf", replacement + replacement},
        {"overlong three bytes", "\xe0\x80\xaf", replacement + replacement + replacement},
        {"surrogate", "\xed\xa0\x80", replacement + replacement + replacement},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80",
         replacement + replacement + replacement + replacement},
        {"escapes beside", "\"\xff\n", "\\\"" + replacement + "\\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(fieldJson(Any(c.text), {.replaceInvalidUtf8 = true}), "\"" + c.json + "\"");
        EXPECT_EQ(fieldJson(Any(c.text), {}), fieldJson(Any(std::string(c.text)), {}));
    }
    // Without the option the byte passes through, so the output is then valid UTF-8 only if the
    // stored text was.
    EXPECT_EQ(fieldJson(Any(std::string("\xff")), {}), "\"\xff\"");

    // The option also has to reach the object's name and the names of its members, not just string
    // values.
    auto object = named("n\xfe");
    object->setDynamic("m\xc3", Any(std::int64_t(1)));
    EXPECT_EQ(object->toJson(JsonOptions{.replaceInvalidUtf8 = true}),
              R"({"__name":"n)" + replacement + R"(","__uuid":"",)" + PlainStub + R"(,"m)" +
                  replacement + R"(":1})");
}

TEST(ObjectJsonTest, GoneReferenceWritesNull)
{
    Object object;
    auto target = named("t");
    object.setDynamic("r", Any(std::weak_ptr<Object>(target)));
    // The Any was made while the target lived, so it is still a Reference and not Undefined, yet
    // it is written as null. Writing nested objects in full makes no difference, as there is
    // nothing left to write.
    target.reset();
    EXPECT_EQ(object.toJson(true),
              std::string(R"({"__name":"","__uuid":"",)") + PlainStub + R"(,"r":null})");
}

// A class whose qualified name needs escaping, to reach the type list.
class OddlyNamed : public Object {
public:
    // The base constructor has run by now, so this name follows that of the base class in the type
    // list.
    OddlyNamed() { appendTypeName<OddlyNamed>("odd\\\"name"); }
};

TEST(ObjectJsonTest, TextsNeedingEscapesAreEscapedEverywhere)
{
    auto object = std::make_shared<OddlyNamed>();
    object->setName("na\"me");
    object->setDynamic("mem\\ber", Any(std::int64_t(1)));
    // The outer quotes belong to the constant's source text and are dropped; the inner ones are
    // part of the value and are escaped, giving say \"hi\" in the output.
    object->addAnnotation(annotationOf("k\t", constant(TokenType::String, "\"say \"hi\"\"")));
    EXPECT_EQ(
        object->toJson(false),
        R"({"__name":"na\"me","__uuid":"","__type_list":["velmora::Core::Object","odd\\\"name"],)"
        R"("mem\\ber":1,".k\t":"say \"hi\""})");
}

// A root holding a child that holds one Real. Neither has a uuid at first, so a test chooses
// between inline and stub by calling triggerOnInit on the child. The members are initialised
// before the constructor body, which can therefore link them.
class NestedJsonTest : public ::testing::Test {
protected:
    NestedJsonTest()
    {
        root->setDynamic("child", Any(child));
        child->setDynamic("x", Any(1.0));
        context.setUuidv5Namespace("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
    }

    RuntimeContext context{std::make_shared<ErrorReporter>()};
    std::shared_ptr<Object> root = named("root");
    std::shared_ptr<Object> child = named("child");
};

TEST_F(NestedJsonTest, ChildWithUuidIsAStubUnlessWrittenInFull)
{
    // Without this call the child would have no uuid and would be written in full in both forms.
    child->triggerOnInit(context);
    const std::string childUuid = child->getUuid();
    // The stub leaves out x, and a reader has to find the full child by its uuid.
    EXPECT_EQ(root->toJson(false), std::string(R"({"__name":"root","__uuid":"",)") + PlainStub +
                                       R"(,"child":{"__name":"child","__uuid":")" + childUuid +
                                       R"(",)" + PlainStub + "}}");
    EXPECT_EQ(root->toJson(true), std::string(R"({"__name":"root","__uuid":"",)") + PlainStub +
                                      R"(,"child":{"__name":"child","__uuid":")" + childUuid +
                                      R"(",)" + PlainStub + R"(,"x":1}})");
}

// An object without a uuid is written with its members even when nested objects are not asked for
// in full, because a stub would offer nothing to find it by.
TEST_F(NestedJsonTest, ChildWithoutUuidIsWrittenInline)
{
    EXPECT_EQ(root->toJson(false), std::string(R"({"__name":"root","__uuid":"",)") + PlainStub +
                                       R"(,"child":{"__name":"child","__uuid":"",)" + PlainStub +
                                       R"(,"x":1}})");
}

// toJson fills a string directly; a caller's stream is written through the stream. Both get
// the same text for every kind of value, nested objects, stubs and annotations.
TEST_F(NestedJsonTest, AStreamGetsTheTextToJsonGives)
{
    child->triggerOnInit(context);
    auto noUuid = named("in\tline");
    noUuid->setDynamic("s", Any("q\"\\"));
    // Puts all the ways of writing a value in one array: numbers, Bool, Undefined, an object that
    // is inline either way, and the child, which changes between stub and full with the flag.
    root->setDynamic("values", Any(std::vector<Any>{Any(0.25), Any(std::int64_t(-3)), Any(true),
                                                    Any(), Any(noUuid), Any(child)}));
    root->setDynamic("inline", Any(noUuid));
    root->addAnnotation(annotationOf("k", constant(TokenType::String, "\"a\nb\"")));
    for (bool writeNested : {false, true}) {
        SCOPED_TRACE(writeNested);
        std::ostringstream members;
        // The members are written here without going through toJson, so the root has to be entered
        // by hand as being written. The same list then serves the call for the single value.
        Object::ObjectsBeingWritten beingWritten{root.get()};
        root->writeMembersAsJson(members, beingWritten, writeNested);
        // The braces belong to the object and not to its members, so they are added for the
        // comparison.
        EXPECT_EQ("{" + members.str() + "}", root->toJson(writeNested));

        std::ostringstream value;
        Object::writeValueAsJson(*root, value, root->getDynamic("values"), beingWritten,
                                 writeNested);
        const auto json = root->toJson(writeNested);
        // The comma is part of the search because another member follows "values"; it makes sure
        // that the text ends where the value does.
        EXPECT_NE(json.find(R"("values":)" + value.str() + ","), std::string::npos) << value.str();
    }
}

TEST(ObjectJsonLoopTest, LoopIsCutWithALog)
{
    // Has to exist before toJson runs, so that the messages are caught.
    log::LogCapture capture;
    auto owner = named("owner");
    auto child = named("child");
    owner->setDynamic("child", Any(child));
    // A weak pointer closes the loop in the data without making the two objects keep each other
    // alive.
    child->setDynamic("back", Any(std::weak_ptr<Object>(owner)));
    // The reference that would close the loop becomes an empty object, which keeps the text well
    // formed.
    const std::string expected = std::string(R"({"__name":"owner","__uuid":"",)") + PlainStub +
                                 R"(,"child":{"__name":"child","__uuid":"",)" + PlainStub +
                                 R"(,"back":{}}})";
    for (bool writeNested : {false, true}) {
        SCOPED_TRACE(writeNested);
        EXPECT_EQ(owner->toJson(writeNested), expected);
    }
    // One message per pass. The child has no uuid and so is written in full under either flag,
    // which is why the loop is met both times.
    EXPECT_EQ(capture.texts(spdlog::level::err),
              (std::vector<std::string>{"Loop detected for owner in child",
                                        "Loop detected for owner in child"}));
}

TEST_F(NestedJsonTest, SameObjectTwiceIsNoLoop)
{
    log::LogCapture capture;
    // The child now appears three times, once as a member and twice in the array, but never inside
    // itself. A loop is an object met while it is still being written, not one met again
    // afterwards.
    root->setDynamic("list", Any(std::vector<Any>{Any(child), Any(child)}));
    const std::string json = root->toJson(true);
    EXPECT_NE(json.find(R"("list":[{"__name":"child")"), std::string::npos);
    EXPECT_TRUE(capture.texts(spdlog::level::err).empty());
}

// With eachObjectOnce, an object that has a uuid is written in full where it first appears and
// as its stub at every later reference, a reference back to an object being written included
// (no loop); an object without a uuid is written in full at each reference.
TEST_F(NestedJsonTest, EachObjectWithAUuidIsWrittenInFullOnce)
{
    log::LogCapture capture;
    root->triggerOnInit(context);
    child->triggerOnInit(context);
    child->setDynamic("up", Any(std::weak_ptr<Object>(root)));
    auto plain = named("plain");
    plain->setDynamic("y", Any(std::int64_t(2)));
    // The first entry is a weak reference to the child already written as a member, so it must
    // become a stub. The plain object stands twice because it has no uuid and has to be repeated
    // in full.
    root->setDynamic(
        "list", Any(std::vector<Any>{Any(std::weak_ptr<Object>(child)), Any(plain), Any(plain)}));
    // The text expected for a later reference: identity and type list, no members.
    const auto stub = [](const std::shared_ptr<Object>& object) {
        return R"({"__name":")" + object->getName() + R"(","__uuid":")" + object->getUuid() +
               R"(",)" + PlainStub + "}";
    };
    const std::string plainJson =
        std::string(R"({"__name":"plain","__uuid":"",)") + PlainStub + R"(,"y":2})";
    // The child comes first and is written in full with x and up. Its up is a stub, since the root
    // is still open at that point. In the list the child is now a stub, while plain appears in
    // full both times.
    EXPECT_EQ(root->toJson(JsonOptions{.writeNested = true, .eachObjectOnce = true}),
              R"({"__name":"root","__uuid":")" + root->getUuid() + R"(",)" + PlainStub +
                  R"(,"child":{"__name":"child","__uuid":")" + child->getUuid() + R"(",)" +
                  PlainStub + R"(,"x":1,"up":)" + stub(root) + R"(},"list":[)" + stub(child) + "," +
                  plainJson + "," + plainJson + "]}");
    EXPECT_TRUE(capture.texts(spdlog::level::err).empty());
}

// A star of links that all refer to one shared root: the text grows by the same number of
// bytes per link, while writing every reference in full grows with the square.
TEST_F(NestedJsonTest, SharedObjectsKeepTheTextLinear)
{
    root->triggerOnInit(context);
    // Storing under "links" again replaces the earlier array, so a text holds exactly the given
    // number of links. All of them have the one-letter name and so take the same room.
    const auto textWithLinks = [&](std::size_t count) {
        std::vector<Any> links;
        for (std::size_t i = 0; i < count; ++i) {
            auto link = named("l");
            link->setDynamic("root", Any(std::weak_ptr<Object>(root)));
            link->triggerOnInit(context);
            links.emplace_back(link);
        }
        root->setDynamic("links", Any(std::move(links)));
        return root->toJson(JsonOptions{.writeNested = true, .eachObjectOnce = true}).size();
    };
    const std::size_t ten = textWithLinks(10);
    const std::size_t twenty = textWithLinks(20);
    // If a link costs b bytes, going from 10 to 20 adds 10b and from 20 to 40 adds 20b, twice as
    // much. Writing the root in full at each link would break this equality.
    EXPECT_EQ(textWithLinks(40) - twenty, 2 * (twenty - ten));
}

TEST(ObjectJsonAnnotationTest, AnnotationValues)
{
    struct Case {
        const char* label;
        ExprPtr value;
        const char* json;
    };
    auto minus = Token{TokenType::Minus, "-", 1, 5};
    // A negated number is a Unary around a constant and has to be worked out to -2.5. A multi-line
    // string loses three quotes on either side, and its line break is escaped.
    const std::vector<Case> cases = {
        {"number", constant(TokenType::Number, "0.3"), "0.3"},
        {"negated number", Unary::create(minus, constant(TokenType::Number, "2.5")), "-2.5"},
        {"true", constant(TokenType::True, "true"), "true"},
        {"false", constant(TokenType::False, "false"), "false"},
        {"string", constant(TokenType::String, "\"abc\""), R"("abc")"},
        {"multi-line string", constant(TokenType::MultilineString, "\"\"\"a\nb\"\"\""),
         R"("a\nb")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto object = named("o");
        object->setDynamic("m", Any(std::int64_t(1)));
        object->addAnnotation(annotationOf("kvo_relaxation_time", c.value));
        // Annotations come after the members, and a dot before the key keeps them apart from a
        // member of the same name.
        EXPECT_EQ(object->toJson(false), std::string(R"({"__name":"o","__uuid":"",)") + PlainStub +
                                             R"(,"m":1,".kvo_relaxation_time":)" + c.json + "}");
    }
}

TEST(ObjectJsonAnnotationTest, UnsupportedValuesWriteNullWithALog)
{
    struct Case {
        const char* label;
        ExprPtr value;
    };
    // Names and member paths are not evaluated here. The number 1e999 is a valid constant but
    // overflows a double, and it is treated like the others and not written as infinity.
    const std::vector<Case> cases = {
        {"identifier", constant(TokenType::Identifier, "x")},
        {"member path", MemberAccess::create(constant(TokenType::Identifier, "a"),
                                             Token{TokenType::Identifier, "b", 1, 7})},
        {"no value", nullptr},
        {"number beyond a double", constant(TokenType::Number, "1e999")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new capture per case, so that the single message expected below belongs to this case.
        log::LogCapture capture;
        auto object = named("o");
        object->addAnnotation(annotationOf("k", c.value));
        EXPECT_EQ(object->toJson(false),
                  std::string(R"({"__name":"o","__uuid":"",)") + PlainStub + R"(,".k":null})");
        // The value falls back to null but the key stays in the output, and the message names the
        // object that carries the annotation.
        EXPECT_EQ(capture.texts(spdlog::level::err),
                  std::vector<std::string>{
                      "Unexpected annotation value in Object::writeMembersAsJson for o"});
    }
}

TEST(ObjectJsonTest, GeneratedClassListsItsTypedFields)
{
    auto body = std::make_shared<test::Body>();
    body->setName("b");
    // The fields of the class are listed although nothing was stored in them: the array is empty
    // and the position is null. The class adds its own name after that of its base in the type
    // list.
    EXPECT_EQ(
        body->toJson(false),
        R"({"__name":"b","__uuid":"","__type_list":["velmora::Core::Object","velmora::Test::Body"],)"
        R"("parts":[],"position":null})");
}

} // namespace
} // namespace velmora::Core
