// Whole loads: model choice, files and bundles, object names and owners, const sharing,
// initializers, registered native code, uuids, and models the analysis only half understood.

#include "LoadFixture.h"

#include "../../velmora.bundle/tests/TempTree.h"

#include "velmora/Document.h"
#include "velmora/DocumentContext.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/Registry.h"
#include "velmora/VelmoraContextInternal.h"

#include <gmock/gmock.h>

#include <fmt/format.h>

#include <filesystem>
#include <iterator>

namespace velmora::test {
namespace {

using Core::Any;
using ::testing::Contains;
using ::testing::ElementsAre;

// A fixed input of the name-based uuids: with another namespace the uuid expected in the first
// test would differ.
const std::string uuidNamespace = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";
// Comes from the build as a macro holding a string literal; the tests below expect the folders
// loose and Shapes in it.
const std::string dataDir = VELMORA_TEST_DATA_DIR;

// A name-based uuid is a hash of the namespace and a name, with nothing random in it, so two loads
// in separate contexts must give the same literal value. The 5 that starts its third group is the
// version digit.
TEST(Uuids, NameBasedUuidsAreTheSameOnEveryLoad)
{
    for (int load = 0; load < 2; ++load) {
        const auto loaded = loadText("M:\n    x is Real: 1\n", std::nullopt, uuidNamespace);
        ASSERT_TRUE(loaded.root);
        EXPECT_EQ(loaded.root->getUuid(), "BEFCE25A-EB3B-5EB2-A3D7-184008407F2F");
    }
}

TEST(Uuids, EveryObjectIsInitialisedOnceWithARandomUuid)
{
    const auto loaded = loadText("A:\n    v is Real: 1\nM:\n    a is A\n    b is A\n");
    ASSERT_TRUE(loaded.errorLines().empty());
    const auto objects = loaded.context->getAllObjects();
    // The root M and one A each for a and b: attributes of the same type do not share an object
    // unless the model is const.
    EXPECT_EQ(objects.size(), 3u);
    for (const auto& object : objects) {
        EXPECT_TRUE(object->isInitialized());
        // The text form of a uuid has 32 hex digits and 4 hyphens. The length is asserted first
        // because the next line indexes into the string.
        ASSERT_EQ(object->getUuid().size(), 36u);
        // Index 14 is the version digit, the first after the second hyphen (8 + 1 + 4 + 1 = 14); 4
        // stands for a random uuid.
        EXPECT_EQ(object->getUuid()[14], '4');
    }
    EXPECT_NE(loaded.valueAt("a").asObject()->getUuid(), loaded.valueAt("b").asObject()->getUuid());
}

TEST(Objects, NestedObjectsAreNamedAlongTheirPathAndOwnedByTheirHolder)
{
    // Only v gets a value from M, three levels down. The objects on the way, a, a.b and a.b.c,
    // have to be made from their declared types before it can be written.
    const auto loaded = loadText("C:\n    v is Int: 0\nB:\n    c is C\nA:\n    b is B\n"
                                 "M:\n    a is A\n    a.b.c.v: 1\n");
    ASSERT_TRUE(loaded.root);
    EXPECT_TRUE(loaded.errorLines().empty()) << ::testing::PrintToString(loaded.errorLines());
    EXPECT_EQ(loaded.root->getName(), "M");
    const auto a = loaded.valueAt("a").asObject();
    const auto b = loaded.valueAt("a.b").asObject();
    const auto c = loaded.valueAt("a.b.c").asObject();
    // All three are checked before any is dereferenced, since valueAt gives Undefined for a path
    // that does not lead to an object.
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->getName(), "M.a");
    EXPECT_EQ(b->getName(), "M.a.b");
    EXPECT_EQ(c->getName(), "M.a.b.c");
    // Ownership follows the path one step at a time: each object belongs to its direct holder, not
    // to the root.
    EXPECT_EQ(a->getOwner(), loaded.root);
    EXPECT_EQ(b->getOwner(), a);
    EXPECT_EQ(c->getOwner(), b);
    EXPECT_TRUE(loaded.valueAt("a.b.c.v") == Any(std::int64_t{1}));
}

TEST(Objects, ConstModelsAreSharedUnownedAndNamedByTheirFullName)
{
    const auto loaded =
        loadText("const Steel:\n    density is Real: 7.8\n"
                 "M:\n    a is Steel\n    b is Steel\n    d is Real: Steel.density\n");
    ASSERT_TRUE(loaded.root);
    EXPECT_TRUE(loaded.errorLines().empty()) << ::testing::PrintToString(loaded.errorLines());
    const auto a = loaded.valueAt("a").asObject();
    const auto b = loaded.valueAt("b").asObject();
    ASSERT_TRUE(a);
    // Compares pointers: both attributes hold the very same object, not two equal ones.
    EXPECT_EQ(a, b);
    // A shared object has no single holder, so it carries the model's own name instead of M.a or
    // M.b, and it has no owner.
    EXPECT_EQ(a->getName(), "Steel");
    EXPECT_FALSE(a->getOwner());
    EXPECT_TRUE(loaded.valueAt("d") == Any(7.8));
    // Being unowned does not keep it out of the context's list of objects.
    EXPECT_THAT(loaded.context->getAllObjects(), Contains(a));
}

TEST(Objects, AnInitializerObjectIsNamedAfterItsMemberAndOwnedByItsHolder)
{
    // The initializer gives values by position: 1 goes to x and 2.5 to y, in the order V declares
    // them.
    const auto loaded = loadText("V:\n    x is Real\n    y is Real\nM:\n    v is V: {1, 2.5}\n");
    ASSERT_TRUE(loaded.root);
    EXPECT_TRUE(loaded.errorLines().empty()) << ::testing::PrintToString(loaded.errorLines());
    const auto v = loaded.valueAt("v").asObject();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->getName(), "M.v");
    EXPECT_EQ(v->getOwner(), loaded.root);
    // The member must count as declared on the root, besides holding a value.
    EXPECT_TRUE(loaded.root->hasDeclaredMember("v"));
    EXPECT_TRUE(v->getDynamic("x") == Any(std::int64_t{1}));
    EXPECT_TRUE(v->getDynamic("y") == Any(2.5));
}

TEST(Objects, ThisIsAReferenceToTheHolderAndLeavesTheRootUnowned)
{
    // M extends B so that "this", an M, fits the declared type of me.
    const auto loaded = loadText("B:\n    x is Real: 1\nM is B:\n    me is B: this\n");
    ASSERT_TRUE(loaded.root);
    EXPECT_TRUE(loaded.errorLines().empty()) << ::testing::PrintToString(loaded.errorLines());
    const auto me = loaded.root->getDynamic("me");
    // The root holds itself here. As a Reference the value does not own the object; an owning
    // pointer would be a cycle that keeps the root alive for good.
    EXPECT_EQ(me.getKind(), Any::Kind::Reference);
    EXPECT_EQ(me.asObject(), loaded.root);
    // Storing an object in a member normally makes the holder its owner and names it after the
    // member. For "this" neither may happen, or the root would own itself and be called M.me.
    EXPECT_FALSE(loaded.root->getOwner());
    EXPECT_EQ(loaded.root->getName(), "M");
}

TEST(ModelChoice, WithoutANameTheLastModelIsEvaluated)
{
    const auto loaded = loadText("First:\n    x is Int: 1\nSecond:\n    y is Int: 2\n");
    ASSERT_TRUE(loaded.root);
    EXPECT_EQ(loaded.root->getName(), "Second");
}

TEST(ModelChoice, TheNamedModelIsEvaluated)
{
    const auto loaded = loadText("First:\n    x is Int: 1\nSecond:\n    y is Int: 2\n", "First");
    ASSERT_TRUE(loaded.root);
    EXPECT_EQ(loaded.root->getName(), "First");
    EXPECT_TRUE(loaded.valueAt("x") == Any(std::int64_t{1}));
}

TEST(Files, AModelOutsideEveryBundleSeesTheBundlesOnTheBundlePaths)
{
    // Scene.velmora lies in no bundle, so whatever it uses from one must be found through this
    // path.
    Core::Api::VelmoraContext context({dataDir});
    const auto root =
        Core::Api::loadModelFromFile(dataDir + "/loose/Scene.velmora", std::nullopt, context);
    ASSERT_TRUE(root);
    ErrorFormatter formatter;
    // Reports each error by its text, which says more on failure than a check that there are none.
    for (const auto& error : context.getErrors()) {
        ADD_FAILURE() << formatter.format(*error);
    }
    EXPECT_TRUE(root->getDynamic("total") == Any(28.0));
}

TEST(Files, AModelInsideABundleAddsItsBundleDirectory)
{
    // No bundle paths are given: the bundle must be found from the place of the file, which lies
    // one folder below the bundle's directory.
    Core::Api::VelmoraContext context({});
    const auto root = Core::Api::loadModelFromFile(dataDir + "/Shapes/solids/Cube.velmora",
                                                   std::nullopt, context);
    ASSERT_TRUE(root);
    EXPECT_FALSE(context.hasErrors());
    EXPECT_TRUE(root->getDynamic("volume") == Any(8.0));
    EXPECT_THAT(context.getInternal().getBundlePaths(),
                Contains(std::filesystem::path(dataDir + "/Shapes").string()));
}

// A relative path is relative to the working folder, and its bundle is found as from its
// absolute path: a bare name is in the working folder, which may lie inside the bundle.
TEST(Files, ARelativePathFindsTheBundleAsItsAbsolutePathDoes)
{
    // Robot names Arm directly, while Cell, in a subfolder, names it through the bundle as
    // Robots.Arm. Both resolve only if the load finds the bundle folder.
    TempTree tree;
    tree.bundle("robot", "Robots");
    tree.write("robot/Arm.velmora", "Arm:\n    reach is Real: 2\n");
    tree.write("robot/Robot.velmora", "Robot:\n    arm is Arm\n");
    tree.write("robot/cell/Cell.velmora", "Cell:\n    arm is Robots.Arm\n");
    // The working folder inside the tree, then the path given to the load. The empty folder is the
    // tree itself, outside the bundle; the last row climbs out of the subfolder with "..".
    const std::vector<std::pair<std::string, std::string>> cases{
        {"robot", "Robot.velmora"},     {"robot", "./Robot.velmora"},
        {"", "robot/Robot.velmora"},    {"robot", "cell/Cell.velmora"},
        {"robot/cell", "Cell.velmora"}, {"robot/cell", "../Robot.velmora"},
    };
    for (const auto& [folder, path] : cases) {
        SCOPED_TRACE(folder + ": " + path);
        // Needs a name so that it lasts to the end of the iteration: the relative path is resolved
        // during the load, and a temporary would be gone by then.
        WorkingFolder inFolder(tree.path(folder));
        Loaded loaded{std::make_unique<Core::Api::VelmoraContext>(std::vector<std::string>{}),
                      nullptr};
        loaded.root = Core::Api::loadModelFromFile(path, std::nullopt, *loaded.context);
        // Checked before the root, so that a failed load shows its errors first.
        EXPECT_THAT(loaded.errorLines(), ::testing::IsEmpty());
        ASSERT_TRUE(loaded.root);
        EXPECT_TRUE(loaded.valueAt("arm.reach") == Any(std::int64_t{2}));
    }
}

// Units.velmora holds no model. Other files of its bundle do, Cube.velmora for one, yet none of
// them may be taken in its place.
TEST(Files, OnlyTheLoadedDocumentIsSearchedForTheModel)
{
    Core::Api::VelmoraContext context({});
    const auto path = dataDir + "/Shapes/Units.velmora";
    EXPECT_FALSE(Core::Api::loadModelFromFile(path, std::nullopt, context));
    ASSERT_EQ(context.getErrors().size(), 1u);
    EXPECT_EQ(ErrorFormatter().format(*context.getErrors().front()),
              path + ":1:1 No model could be found");
}

TEST(Files, AFileOfABundleThatIsNoModelFileRaises)
{
    Core::Api::VelmoraContext context({});
    const auto path = dataDir + "/Shapes/notes.txt";
    // The inner catch compares the message and throws again, so that EXPECT_THROW still sees the
    // exception and can check its type. Without the rethrow the outer check would report that
    // nothing was thrown.
    EXPECT_THROW(
        {
            try {
                Core::Api::loadModelFromFile(path, std::nullopt, context);
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(std::string(error.what()),
                          "Unexpected error - could not find file " + path + " in parsed bundle");
                throw;
            }
        },
        std::runtime_error);
}

// Native code the registry reaches.
class Gauge : public Core::Object {
public:
    Gauge() { appendTypeName<Gauge>("velmora::test::Gauge"); }
};

std::shared_ptr<Core::Object> makeGauge()
{
    return std::make_shared<Gauge>();
}
// asReal also accepts the Int that the model text passes: twice(3) gives 6.0. A call without
// arguments throws from at().
Any twice(std::vector<Any> arguments)
{
    return Any(arguments.at(0).asReal() * 2);
}
// The sum is a bare object with neither a declaration nor a name; the test of operators expects
// the load to add both.
Any addVectors(Any left, Any right)
{
    auto sum = std::make_shared<Core::Object>();
    sum->setDynamic("x", Any(left.asObject()->getDynamic("x").asReal() +
                             right.asObject()->getDynamic("x").asReal()));
    return Any(sum);
}
// Hands out a reference to an object that is gone as soon as the call returns.
Any vanishing(std::vector<Any>)
{
    // This is the only owner of the object, so the weak pointer handed back has expired by the
    // time the caller sees it.
    auto object = std::make_shared<Core::Object>();
    return Any(std::weak_ptr<Core::Object>(object));
}

// Does the work of loadText with a step in between: the native code has to be in the registry
// before the load evaluates anything, and loadText offers no such moment.
Loaded loadWithNatives(const std::string& text)
{
    Loaded loaded{std::make_unique<Core::Api::VelmoraContext>(std::vector<std::string>{}), nullptr};
    auto& registry = *loaded.context->getInternal().getRegistry();
    registerTypeFactory(registry, "Gauge", makeGauge);
    // The keys have to match the model text: the function's name follows that of the model
    // declaring it, and the operator's key below ends with the types of both operands.
    registerStaticFunction(registry, "M::twice", twice);
    registerStaticFunction(registry, "M::vanishing", vanishing);
    registerBinaryOperator(registry, "::operator_+::Vec::Vec", addVectors);
    loaded.root = Core::Api::loadModelFromString(text, std::nullopt, *loaded.context);
    return loaded;
}

// A load tells its phase listener each phase it enters, in order; initialisation only when no
// error was reported, nothing after the phase that stopped the load.
TEST(Phases, ALoadReportsEachPhaseItEnters)
{
    using Core::Api::LoadPhase;
    struct Case {
        const char* label;
        const char* text;
        std::vector<LoadPhase> phases;
    };
    // An error in the analysis does not stop the load: evaluation is still entered and only
    // initialisation is left out. A text without a model ends after parsing, as there is nothing
    // to analyse.
    const std::vector<Case> cases = {
        {"clean load",
         "M:\n    x is Real: 1\n",
         {LoadPhase::Parsing, LoadPhase::Analysis, LoadPhase::Evaluation,
          LoadPhase::Initialisation}},
        {"analysis error",
         "M:\n    x is Real: missing\n",
         {LoadPhase::Parsing, LoadPhase::Analysis, LoadPhase::Evaluation}},
        {"no model", "x is Real: 1\n", {LoadPhase::Parsing}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Core::Api::VelmoraContext context({});
        std::vector<LoadPhase> phases;
        // Set before the load so that no phase is missed. It captures phases by reference, so this
        // context must not load again once phases is gone.
        context.setPhaseListener([&](LoadPhase phase) { phases.push_back(phase); });
        Core::Api::loadModelFromString(c.text, std::nullopt, context);
        EXPECT_EQ(phases, c.phases);
    }
}

TEST(Natives, AModelExtendingARegisteredTypeIsMadeByItsFactory)
{
    // Only Gauge has a factory. Dial has none of its own and must reach it through its base.
    const auto loaded =
        loadWithNatives("Gauge:\n    v is Real: 1\nDial is Gauge:\n    w is Real: 2\n"
                        "M:\n    d is Dial\n");
    ASSERT_TRUE(loaded.root);
    const auto dial = loaded.valueAt("d").asObject();
    ASSERT_TRUE(std::dynamic_pointer_cast<Gauge>(dial));
    // The C++ type comes from the base's factory, but the declaration must be that of the model
    // actually asked for.
    EXPECT_EQ(dial->getDeclaration()->getName(), "Dial");
    // M extends no registered type, so its object must not come from the factory even though one
    // of its members does.
    EXPECT_FALSE(std::dynamic_pointer_cast<Gauge>(loaded.root));
}

TEST(Natives, StaticFunctionsAndOperatorsGiveValues)
{
    const auto loaded =
        loadWithNatives("Vec:\n    x is Real\noperator +(a: Vec, b: Vec) -> Vec\n"
                        "M:\n    static fn twice(v: Real) -> Real\n    t is Real: twice(3)\n"
                        "    p is Vec: {1}\n    q is Vec: {2}\n    s is Vec: p + q\n");
    ASSERT_TRUE(loaded.root);
    EXPECT_TRUE(loaded.errorLines().empty()) << ::testing::PrintToString(loaded.errorLines());
    EXPECT_TRUE(loaded.valueAt("t") == Any(6.0));
    const auto sum = loaded.valueAt("s").asObject();
    ASSERT_TRUE(sum);
    // 1 from p plus 2 from q, computed by addVectors.
    EXPECT_TRUE(sum->getDynamic("x") == Any(3.0));
    // addVectors returned an object without declaration or name, so both were added from the
    // operator's result type and the member it was assigned to.
    EXPECT_EQ(sum->getDeclaration()->getName(), "Vec");
    EXPECT_EQ(sum->getName(), "M.s");
}

TEST(HalfAnalysed, AReferenceWhoseObjectIsGoneIsNotInstantiated)
{
    // The analysis has nothing to object to, since the function is declared to return an M and M
    // has a member v. Only the evaluation finds that the object no longer exists, and it reports
    // this at v, column 28.
    const auto loaded = loadWithNatives("M:\n    static fn vanishing() -> M\n    v is Real: 1\n"
                                        "    x is Real: vanishing().v\n");
    ASSERT_TRUE(loaded.root);
    EXPECT_THAT(loaded.errorLines(), Contains("<no file>:4:28 Not instantiated"));
    EXPECT_TRUE(loaded.valueAt("x").isUndefined());
}

TEST(HalfAnalysed, ANameOfAValuelessDocumentLevelAssignmentHasNoValue)
{
    // k has a type but no value, so x, which reads it, stays undefined, while y does not depend on
    // it and is evaluated.
    const auto loaded = loadText("k is Real\nM:\n    x is Real: k\n    y is Real: 2\n");
    ASSERT_TRUE(loaded.root);
    EXPECT_TRUE(loaded.valueAt("x").isUndefined());
    EXPECT_TRUE(loaded.valueAt("y") == Any(std::int64_t{2}));
}

TEST(HalfAnalysed, ADocumentLevelValueDoesNotReadAFieldOfTheReadingObject)
{
    // The w in "k is Real: w" must be looked up in the document, where there is none. Were it
    // looked up in the object that reads k, x would wrongly become 3.
    const auto loaded = loadText("k is Real: w\nM:\n    w is Real: 3\n    x is Real: k\n");
    ASSERT_TRUE(loaded.root);
    EXPECT_TRUE(loaded.valueAt("x").isUndefined());
    EXPECT_TRUE(loaded.valueAt("w") == Any(std::int64_t{3}));
    // Column 12 is the w in the first line. Only the position is fixed here, not the wording.
    EXPECT_THAT(loaded.errorLines(), Contains(::testing::StartsWith("<no file>:1:12 ")));
}

TEST(DocumentValues, AValueNamedTwiceByEachOfAChainIsComputedOnce)
{
    // Each value names the one before twice: computed anew at every use, the chain would take
    // 2^40 steps.
    std::string text = "a0 is Int: 1\n";
    // Each value doubles the one before: a1 is 2, a2 is 4, and a40 is 2^40, which fits an Int.
    for (int i = 1; i <= 40; ++i) {
        fmt::format_to(std::back_inserter(text), "a{} is Int: a{} + a{}\n", i, i - 1, i - 1);
    }
    const auto loaded = loadText(text + "M:\n    x is Int: a40\n");
    ASSERT_TRUE(loaded.root);
    EXPECT_TRUE(loaded.errorLines().empty()) << ::testing::PrintToString(loaded.errorLines());
    EXPECT_TRUE(loaded.valueAt("x") == Any(std::int64_t{1} << 40));
}

TEST(DocumentValues, AnObjectValueIsMadeAnewForEveryHolder)
{
    const auto loaded = loadText("V:\n    x is Real\norigin is V: {1}\nM:\n    a is V: origin\n"
                                 "    b is V: origin\n");
    ASSERT_TRUE(loaded.root);
    EXPECT_TRUE(loaded.errorLines().empty()) << ::testing::PrintToString(loaded.errorLines());
    const auto a = loaded.valueAt("a").asObject();
    const auto b = loaded.valueAt("b").asObject();
    ASSERT_TRUE(a && b);
    // Two holders, two objects. If origin were evaluated once and shared, the second attribute
    // would take over the name and owner of the first. Const models are the case where sharing is
    // wanted.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->getName(), "M.a");
    EXPECT_EQ(b->getName(), "M.b");
    EXPECT_EQ(b->getOwner(), loaded.root);
}

TEST(HalfAnalysed, DocumentLevelValuesReadingEachOtherEndInACycleReport)
{
    const auto loaded = loadText("a is Int: b\nb is Int: a\nM:\n    x is Int: a\n");
    ASSERT_TRUE(loaded.root);
    EXPECT_TRUE(loaded.valueAt("x").isUndefined());
    // Exactly one error for the entire cycle, at the position of the model that reads it. M.x is
    // listed too, although it only depends on the cycle.
    EXPECT_THAT(loaded.errorLines(),
                ElementsAre("<no file>:3:1 Found cyclic dependencies in model M, nodes a, b, M.x"));
}

TEST(HalfAnalysed, UnknownNamesAndTypesStillGiveARoot)
{
    // Three faults at once: an unknown type, a member of that type and an unknown name. None of
    // them may keep c from being evaluated.
    const auto loaded = loadText("M:\n    a is Nowhere\n    b is Real: a.c + missing\n"
                                 "    c is Real: 1\n");
    ASSERT_TRUE(loaded.root);
    EXPECT_TRUE(loaded.valueAt("c") == Any(std::int64_t{1}));
    EXPECT_TRUE(loaded.context->hasErrors());
}

TEST(Release, EveryNodeOfALoadGoesWithItsContext)
{
    // Texts whose declarations refer to each other in a circle or through a chain of traits. Nodes
    // that held each other by shared pointers would never be freed, even after their context is
    // gone.
    const std::vector<std::string> texts = {
        // A const model taking over a trait whose member has the const model's type.
        "trait N:\n e is re\nconst re:\n with N\n",
        "A:\n e is re\nconst re:\n a is A\n",
        "trait U:\n    u is Real: 1\ntrait T is U:\n    t is Real: u\nM:\n    with T\n",
    };
    for (const auto& text : texts) {
        // Weak pointers watch the nodes without keeping them alive. The vector is declared outside
        // the block below, so it outlasts the load.
        std::vector<std::weak_ptr<Node>> watched;
        {
            // Lives only inside this block: the context and everything it owns must be destroyed
            // before the check after it.
            auto loaded = loadText(text);
            for (const auto& document : loaded.context->getInternal().getDocuments()) {
                ASSERT_TRUE(document->document);
                watched.emplace_back(document->document);
                for (const auto& member : document->document->getMembers()) {
                    watched.emplace_back(member);
                }
            }
        }
        // The index in the message follows the order of collection, a document first and then its
        // members, so node 0 is the first document.
        for (std::size_t i = 0; i < watched.size(); ++i) {
            EXPECT_TRUE(watched[i].expired()) << "node " << i << " of " << text;
        }
    }
}

} // namespace
} // namespace velmora::test
