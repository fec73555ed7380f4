// Document: symbol precedence, member queries, namespaces, unbind and lifetime.

#include "DeclarationBuilders.h"
#include "ExpressionBuilders.h"

#include "velmora/Annotation.h"
#include "velmora/Import.h"
#include "velmora/NodeVisitor.h"
#include "velmora/OperatorOverload.h"
#include "velmora/Parameter.h"
#include "velmora/TraitImpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace velmora {
namespace {

using test::assignment;
using test::declaration;
using test::document;
using test::model;

using Namespace = std::vector<std::string>;

// One call of addSymbol. The node's name serves only to tell the registered models apart.
struct Registration {
    Namespace providerNamespace;
    std::string node;
};

// The registrations are made in order under the one name, and expected names the node that a
// lookup must find afterwards.
struct AddSymbolCase {
    std::string description;
    std::string name;
    std::vector<Registration> registrations;
    std::string expected;
};

TEST(DocumentSymbols, AddSymbolKeepsOrReplacesByProviderNamespace)
{
    const Namespace physicsBodies = {"Physics3D", "Bodies"};
    // The cases follow one rule: a later node replaces the entry when its provider's namespace
    // shares more leading segments with the document's namespace than the symbol's name does.
    // Physics3D.RigidBody shares one, so a provider in Physics3D (one) loses and one in
    // Physics3D.Bodies (two) wins. The entry's own provider plays no part, so Physics3D.Other can
    // replace a node that came from Physics3D.
    const std::vector<AddSymbolCase> cases = {
        {"a new name always inserts", "RigidBody", {{{"Robotics"}, "A"}}, "A"},
        {"a provider sharing nothing keeps the entry",
         "RigidBody",
         {{{"Robotics"}, "A"}, {{"Robotics"}, "B"}},
         "A"},
        {"a provider of the own namespace replaces",
         "RigidBody",
         {{{"Robotics"}, "A"}, {physicsBodies, "B"}},
         "B"},
        {"a qualified name needs a longer shared run",
         "Physics3D.Bodies.RigidBody",
         {{{"Robotics"}, "A"}, {physicsBodies, "B"}},
         "A"},
        {"the first entry stays against an outsider",
         "RigidBody",
         {{physicsBodies, "A"}, {{"Robotics"}, "B"}},
         "A"},
        {"the last sharing provider wins",
         "RigidBody",
         {{{"Robotics"}, "A"},
          {{"Physics3D"}, "B"},
          {{"Physics3D", "Other"}, "C"},
          {{"Robotics"}, "D"}},
         "C"},
        {"a name sharing one segment needs two",
         "Physics3D.RigidBody",
         {{{"Robotics"}, "A"}, {{"Physics3D"}, "B"}},
         "A"},
        {"a name sharing one segment yields to two",
         "Physics3D.RigidBody",
         {{{"Robotics"}, "A"}, {physicsBodies, "B"}},
         "B"},
        {"segments are compared from the first",
         "Bodies.RigidBody",
         {{{"Robotics"}, "A"}, {{"Physics3D"}, "B"}},
         "B"},
        {"an empty provider namespace never replaces",
         "RigidBody",
         {{{"Robotics"}, "A"}, {{}, "B"}},
         "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        const auto doc = document(physicsBodies);
        std::map<std::string, NodePtr> nodes;
        for (const auto& registration : c.registrations) {
            // A new node for each registration, kept in the map by name so that the lookup can be
            // compared by identity.
            auto node = model(registration.node);
            nodes[registration.node] = node;
            doc->addSymbol(c.name, node, document(registration.providerNamespace));
        }
        EXPECT_EQ(doc->lookupSymbol(c.name), nodes.at(c.expected));
    }
}

TEST(DocumentSymbols, MissingProviderNeverReplaces)
{
    const auto doc = document({"Physics3D"});
    const auto first = model("A");
    // The name is still free, so the node is inserted even without a provider. The second call
    // finds it taken and has no namespace to compare, so the first node stays.
    doc->addSymbol("A", first, nullptr);
    doc->addSymbol("A", model("B"), nullptr);
    EXPECT_EQ(doc->lookupSymbol("A"), first);
}

TEST(DocumentSymbols, ValueLookupsSeeOnlyAssignmentsAndConstModels)
{
    const auto doc = document({});
    const auto attribute = assignment("x", test::numberConstant("1"));
    const auto plain = model("Plain");
    // The const keyword is what lets this model be found as a value. The plain model and the trait
    // are registered in the same way and are not.
    const auto constant = model("Origin", {}, Token::keyword(TokenType::Const));
    const auto trait = model("Movable", {}, Token::keyword(TokenType::Trait));
    doc->addSymbol("x", attribute, doc);
    doc->addSymbol("Plain", plain, doc);
    doc->addSymbol("Origin", constant, doc);
    doc->addSymbol("Movable", trait, doc);

    // Name, result of the symbol lookup, result of the value lookup. Plain and Movable are known
    // as symbols but give null as values.
    const std::vector<std::tuple<std::string, NodePtr, NodePtr>> cases = {
        {"x", attribute, attribute}, {"Plain", plain, nullptr},     {"Origin", constant, constant},
        {"Movable", trait, nullptr}, {"missing", nullptr, nullptr},
    };
    for (const auto& [name, symbol, value] : cases) {
        EXPECT_EQ(doc->lookupSymbol(name), symbol) << name;
        EXPECT_EQ(doc->lookupValueSymbol(name), value) << name;
    }
}

TEST(DocumentSymbols, CopySymbolsReplacesTheWholeMap)
{
    const auto source = document({"A"});
    const auto target = document({"A"});
    const auto x = model("X");
    const auto y = model("Y");
    source->addSymbol("X", x, source);
    target->addSymbol("Y", y, target);
    // Y was registered in the target before the copy and is gone afterwards, so the symbols are
    // replaced and not merged.
    target->copySymbolsFrom(*source);
    EXPECT_EQ(target->lookupSymbol("X"), x);
    EXPECT_EQ(target->lookupSymbol("Y"), nullptr);
}

// A copy and its source each keep their own symbols once either registers or releases one.
TEST(DocumentSymbols, CopiedSymbolsStayApartFromTheirSource)
{
    const auto x = model("X");
    const auto y = model("Y");
    const auto z = model("Z");
    const auto source = document({"A"});
    source->addSymbol("X", x, source);
    const auto copy = document({"A"});
    copy->copySymbolsFrom(*source);
    // Both sides register something after the copy. If they still wrote to one common map, Y would
    // turn up in the source and Z in the copy.
    copy->addSymbol("Y", y, copy);
    source->addSymbol("Z", z, source);
    EXPECT_EQ(source->lookupSymbol("Y"), nullptr);
    EXPECT_EQ(copy->lookupSymbol("Z"), nullptr);
    EXPECT_EQ(copy->lookupSymbol("X"), x);

    const auto second = document({"A"});
    second->copySymbolsFrom(*source);
    // The second copy was made after Z was registered, so it must keep both X and Z while the
    // source loses its symbols.
    source->unbind();
    EXPECT_EQ(source->lookupSymbol("X"), nullptr);
    EXPECT_EQ(second->lookupSymbol("X"), x);
    EXPECT_EQ(second->lookupSymbol("Z"), z);
}

// Foreign, then shared symbols answer what the document's own do not hold; registering looks past
// them; a copy shares them too, and unbinding lets go of them.
TEST(DocumentSymbols, ForeignAndSharedSymbolsAreConsultedAfterTheDocumentsOwn)
{
    const auto own = model("Own");
    const auto ownGripper = model("Gripper");
    const auto sharedGripper = model("Gripper");
    const auto foreignGripper = model("Gripper");
    const auto loose = model("Loose");
    const auto vec = model("Vec3");
    const auto doc = document({"Robots"});
    doc->addSymbol("Own", own, doc);
    // Math.Vec3 is deliberately bound to the wrong model here, so that the lookup shows whether
    // the foreign symbols are asked before the shared ones.
    doc->setSharedSymbols(std::make_shared<const Document::SymbolMap>(Document::SymbolMap{
        {"Gripper", sharedGripper}, {"Loose", loose}, {"Math.Vec3", sharedGripper}}));
    // Own is bound to another model here as well: the document's own entry must win over it.
    doc->setForeignSymbols(std::make_shared<const Document::SymbolMap>(
        Document::SymbolMap{{"Math.Vec3", vec}, {"Own", foreignGripper}}));
    // Without a provider a taken name keeps its entry. That this node is found later shows that
    // registering does not see the Gripper among the shared symbols.
    doc->addSymbol("Gripper", ownGripper, nullptr);
    const auto copy = document({"Robots"});
    // Copied after all three sources are filled, so the copy must answer like the document in
    // every case below.
    copy->copySymbolsFrom(*doc);

    const std::vector<std::pair<std::string, NodePtr>> cases = {{"Own", own},
                                                                {"Gripper", ownGripper},
                                                                {"Loose", loose},
                                                                {"Math.Vec3", vec},
                                                                {"Missing", nullptr}};
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(doc->lookupSymbol(name), expected) << name;
        EXPECT_EQ(copy->lookupSymbol(name), expected) << name;
    }
    // Loose is found as a symbol, but it is a plain model, so the value lookup refuses it among
    // shared symbols too.
    EXPECT_EQ(doc->lookupValueSymbol("Loose"), nullptr);

    // The document lets go of both maps, while the copy has its own hold on them and goes on
    // answering.
    doc->unbind();
    EXPECT_EQ(doc->lookupSymbol("Loose"), nullptr);
    EXPECT_EQ(doc->lookupSymbol("Math.Vec3"), nullptr);
    EXPECT_EQ(copy->lookupSymbol("Loose"), loose);
    EXPECT_EQ(copy->lookupSymbol("Math.Vec3"), vec);
}

TEST(DocumentMembers, FindDeclarationMatchesKindAndName)
{
    // An assignment named M stands before the models of that name, so a search by name alone would
    // return the wrong node.
    const auto valueNamedM = assignment("M", test::numberConstant("1"));
    const auto firstM = model("M");
    const auto secondM = model("M");
    const auto dotted = assignment("a.b", test::numberConstant("2"));
    const auto import = Import::create(Token::stringLiteral("\"M\""), {}, {});
    const auto doc = document({}, {valueNamedM, firstM, secondM, dotted, import});

    // Of two models with the same name the first is found. A dotted target matches only as a
    // whole, so neither a nor b finds a.b, and the import gives null although its path reads M.
    const std::vector<std::tuple<std::string, NodeType, NodePtr>> cases = {
        {"M", NodeType::ModelDeclaration, firstM}, {"M", NodeType::VarAssignment, valueNamedM},
        {"a.b", NodeType::VarAssignment, dotted},  {"b", NodeType::VarAssignment, nullptr},
        {"a", NodeType::VarAssignment, nullptr},   {"a.b", NodeType::ModelDeclaration, nullptr},
        {"M", NodeType::Import, nullptr},          {"N", NodeType::ModelDeclaration, nullptr},
    };
    for (const auto& [name, kind, expected] : cases) {
        EXPECT_EQ(doc->findDeclaration(name, kind), expected)
            << name << " of kind " << static_cast<int>(kind);
    }
}

TEST(DocumentMembers, FindLastMemberOfKind)
{
    const auto a = model("A");
    const auto b = model("B");
    const auto c = model("C");
    const auto x = assignment("x");
    // The assignment stands between models, so the search for it must pass over later members of
    // another kind.
    const auto doc = document({}, {a, x, b, c});
    EXPECT_EQ(doc->findLastMemberOfKind(NodeType::ModelDeclaration), c);
    EXPECT_EQ(doc->findLastMemberOfKind(NodeType::VarAssignment), x);
    // A kind that does not occur gives null.
    EXPECT_EQ(document({}, {x})->findLastMemberOfKind(NodeType::ModelDeclaration), nullptr);
}

TEST(DocumentMembers, ImportsInMemberOrder)
{
    const auto first = Import::create(Token::stringLiteral("\"a.vm\""), {}, {});
    const auto second = Import::create(Token::stringLiteral("\"b.vm\""), {}, {});
    // The model between the two imports must be left out without changing their order.
    const auto doc = document({}, {first, model("M"), second});
    EXPECT_EQ(doc->getImports(), (std::vector<ImportPtr>{first, second}));
    EXPECT_TRUE(document({}, {model("M")})->getImports().empty());
}

TEST(DocumentMembers, RemoveMemberByIdentity)
{
    const auto a = model("A");
    const auto b = model("B");
    const auto sameNameAsA = model("A");
    // a is listed twice on purpose: removing it must take out both entries.
    const auto doc = document({}, {a, b, a});
    doc->addMember(sameNameAsA);

    // A new model that only shares the name B is not a member, so nothing changes.
    doc->removeMember(model("B"));
    EXPECT_EQ(doc->getMembers(), (std::vector<NodePtr>{a, b, a, sameNameAsA}));
    doc->removeMember(a);
    // The other model named A stays, since members are matched by identity and not by name.
    EXPECT_EQ(doc->getMembers(), (std::vector<NodePtr>{b, sameNameAsA}));
}

TEST(DocumentMembers, RemoveInvalidMembersKeepsOrder)
{
    const auto a = model("A");
    const auto b = model("B");
    const auto c = model("C");
    const auto doc = document({}, {a, b, c});
    // Marking a member invalid does not take it out of the document; the next call does that.
    b->setValid(false);
    doc->removeInvalidMembers();
    EXPECT_EQ(doc->getMembers(), (std::vector<NodePtr>{a, c}));
}

TEST(DocumentNamespace, NamespaceString)
{
    // The separator stands only between segments, so a single segment comes back unchanged and an
    // empty namespace gives an empty string.
    const std::vector<std::tuple<Namespace, std::string, std::string>> cases = {
        {{"Physics3D", "Bodies"}, ".", "Physics3D.Bodies"},
        {{"Physics3D", "Bodies"}, "::", "Physics3D::Bodies"},
        {{"Physics3D", "Bodies"}, "_", "Physics3D_Bodies"},
        {{"Math"}, "::", "Math"},
        {{}, ".", ""},
    };
    for (const auto& [space, separator, expected] : cases) {
        EXPECT_EQ(document(space)->getNamespaceString(separator), expected);
    }
}

TEST(DocumentNamespace, CopyNamespaceReplacesIt)
{
    const auto doc = document({"Old", "Space"});
    // Both old segments must go: the new namespace has only one, so appending or overwriting in
    // place would leave some behind.
    doc->copyNamespaceFrom(*document({"Robotics"}));
    EXPECT_EQ(doc->getNamespace(), (Namespace{"Robotics"}));
    EXPECT_EQ(Document::create("file.vm", {})->getSourceId(), "file.vm");
}

TEST(DocumentUnbind, ClearsSymbolsAndUnbindsMembersButKeepsSyntax)
{
    const auto m = model("M");
    const auto doc = document({"Robotics"}, {m});
    // Document and model now refer to each other, as they do after analysis.
    m->setOwningDocument(doc);
    doc->addSymbol("M", m, doc);

    doc->unbind();

    EXPECT_EQ(doc->lookupSymbol("M"), nullptr);
    EXPECT_EQ(m->getOwningDocument(), nullptr);
    // Members and namespace are part of the text and survive, unlike the symbols and the links
    // between nodes.
    EXPECT_EQ(doc->getMembers(), (std::vector<NodePtr>{m}));
    EXPECT_EQ(doc->getNamespace(), (Namespace{"Robotics"}));
    // The full name still carries the namespace although the link to the document is gone, so it
    // does not depend on that link.
    EXPECT_EQ(m->getFullName("."), "Robotics.M");
}

// A document with every kind of analysed link: owners pointing back, a base model, bound
// types, symbols, an operator and an import. Returns weak pointers to watch its nodes.
struct BoundDocument {
    DocPtr doc;
    // Weak, so that watching a node does not keep it alive. The document comes first, which the
    // test without unbind relies on to get it back.
    std::vector<std::weak_ptr<Node>> watched;
};

BoundDocument makeBoundDocument()
{
    const auto base = model("Base", {declaration("x", "Real")});
    const auto attribute = declaration("child", "Base");
    const auto nested = assignment("x", test::numberConstant("1"));
    // Together with the attribute above, this is a member child of type Base whose x is then set
    // to 1 in a block.
    const auto block = assignment("child", nullptr, {nested});
    const auto named =
        model("Named", {declaration("name", "String")}, Token::keyword(TokenType::Trait));
    const auto trait = TraitImpl::create(test::path("Named"));
    // Derived names Base and Named only as text here. The actual links are set by hand below, in
    // place of an analysis.
    const auto derived =
        ModelDeclaration::create(Token::none(), Token::identifier("Derived"), Token::none(),
                                 test::path("Base"), {}, {trait}, {}, {attribute, block});
    const auto param = Parameter::create(Token::identifier("v"), test::path("Derived"));
    const auto op = OperatorOverload::create(Token{TokenType::Minus, "-", 1, 10}, {param},
                                             test::path("Derived"));
    const auto import = Import::create(Token::stringLiteral("\"other.vm\""), {}, {});
    const auto annotation =
        Annotation::create(Token::identifier("kvo_name"), test::stringConstant("\"n\""));
    derived->addAnnotation(annotation);
    const auto doc = document({"Robotics"}, {base, named, derived, op, import});

    derived->setBaseModel(base);
    for (const auto& m : {base, named, derived}) {
        m->setOwningDocument(doc);
        doc->addSymbol(m->getName(), m, doc);
        for (const auto& member : m->getMembers()) {
            // The members of these three models are all assignments, so the result is used without
            // a check.
            const auto a = member->asVarAssignment();
            a->setOwningDocument(doc);
            a->setOwningModel(m);
            // Derived has two members called child, the declaration and the block, and both are
            // registered under that name.
            m->registerSymbol(a->getName(), a);
        }
    }
    attribute->setType(base);
    // The nested assignment is not a direct member of a model, so the loop above did not reach it
    // and its links are set here.
    nested->setParentAssignment(block);
    nested->setOwningModel(derived);
    // The x being set is the one declared in Base, the first and only member of that model.
    nested->setTargetDeclarations({base->getMembers().front()});
    block->setTargetDeclarations({attribute});
    annotation->setOwningDocument(doc);
    annotation->setOwningModel(derived);
    param->setType(derived);
    op->setOwningDocument(doc);
    op->setReturnType(derived);
    import->setDocument(doc);
    // the trait's attribute taken over into the implementing model
    trait->setTraitModel(named);
    trait->setOwningModel(derived);
    // The trait keeps its own attribute. The clone still names the trait as its owner, which is
    // why the next line sets the implementing model.
    const auto takenOver = named->getMembers().front()->asVarAssignment()->clone();
    takenOver->setOwningModel(derived);
    trait->addMember(takenOver);
    trait->addAnnotation(annotation->clone());

    // The local handles end with this function, so from then on the document is the only strong
    // handle held from outside the tree.
    return {doc,
            {doc, base, named, derived, attribute, nested, block, param, op, import, annotation,
             trait, takenOver}};
}

TEST(DocumentLifetime, UnbindFreesTheWholeTree)
{
    auto bound = makeBoundDocument();
    // Must come before the last outside handle is released, because afterwards there is nothing
    // left to call it on.
    bound.doc->unbind();
    bound.doc.reset();
    for (const auto& node : bound.watched) {
        // A node that is still alive here is held by a link that unbind did not drop.
        EXPECT_TRUE(node.expired());
    }
}

TEST(DocumentLifetime, WithoutUnbindTheCyclesKeepTheTreeAlive)
{
    auto bound = makeBoundDocument();
    bound.doc.reset();
    // The first watched node is the document. Its members point back to it, so releasing the
    // outside handle did not free it.
    const auto survivor = std::static_pointer_cast<Document>(bound.watched.front().lock());
    ASSERT_NE(survivor, nullptr);
    // Breaks the cycles by hand, so that the tree is freed when this last handle goes and does not
    // outlive the test.
    survivor->unbind();
}

TEST(DocumentUnbind, NeedsUnbindUntilUnboundAndAgainOnceEnteredOrExtended)
{
    // Each function does one thing after which a document may hold links again. Copying from an
    // empty document or setting an empty map counts too: the call matters, not what it brings in.
    const std::vector<std::pair<std::string, std::function<void(const DocPtr&)>>> rebinders = {
        {"a visitor enters",
         [](const DocPtr& doc) {
             NodeVisitor visitor;
             doc->accept(visitor);
         }},
        {"a symbol is added", [](const DocPtr& doc) { doc->addSymbol("M", model("M"), doc); }},
        {"symbols are copied", [](const DocPtr& doc) { doc->copySymbolsFrom(*document({})); }},
        {"shared symbols are set",
         [](const DocPtr& doc) {
             doc->setSharedSymbols(std::make_shared<const Document::SymbolMap>());
         }},
        {"foreign symbols are set",
         [](const DocPtr& doc) {
             doc->setForeignSymbols(std::make_shared<const Document::SymbolMap>());
         }},
        {"a member is added", [](const DocPtr& doc) { doc->addMember(model("M")); }},
    };
    for (const auto& [description, rebind] : rebinders) {
        SCOPED_TRACE(description);
        // A new document for each case, so that one way of binding it again cannot hide the effect
        // of another.
        const auto doc = document({"Robotics"});
        // A document needs unbinding from the start, even before anything has been linked to it.
        EXPECT_TRUE(doc->needsUnbind());
        doc->unbind();
        EXPECT_FALSE(doc->needsUnbind());
        // Unbinding a second time is allowed and changes nothing.
        doc->unbind();
        EXPECT_FALSE(doc->needsUnbind());
        rebind(doc);
        EXPECT_TRUE(doc->needsUnbind());
    }
}

} // namespace
} // namespace velmora
