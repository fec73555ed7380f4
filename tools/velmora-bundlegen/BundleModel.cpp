/*
 * Turns parsed documents into the BundleModel from which C++ is generated, and refuses
 * declarations that have no C++ counterpart. buildBundleModel drives one Builder through fixed
 * stages: register the classes, link bases and traits, read fields, read natives, read operators,
 * then check names and redeclarations. Documents not marked as generated are registered, linked
 * and have their fields read, so that others can refer to them, but they contribute no natives or
 * operators. Classes refer to each other by plain pointers to objects the model owns. The first
 * violation throws a GenerationError through refuse, so no partial model is returned.
 */
#include "BundleModel.h"
#include "ReservedNames.h"

#include "velmora/ArrayType.h"
#include "velmora/Document.h"
#include "velmora/MethodDeclaration.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/OperatorOverload.h"
#include "velmora/Parameter.h"
#include "velmora/PrimitiveType.h"
#include "velmora/TraitImpl.h"
#include "velmora/VarAssignment.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>

namespace velmora::BundleGen {

namespace {

// A token knows only its line and column; the file comes from the class that contains it.
Position positionOf(const ClassInfo& owner, const Token& token)
{
    return {owner.position.file, token.line, token.column};
}

// An empty list gives an empty string, so callers that append a name decide for themselves whether
// a separator is due.
std::string joined(const std::vector<std::string>& parts, const char* separator)
{
    std::string text;
    for (const auto& part : parts) {
        if (!text.empty()) {
            text += separator;
        }
        text += part;
    }
    return text;
}

// Fills a model it does not own, which must outlive it. The calls have to come in the order
// addDocument for each document, resolve, readOperators, check, since each stage relies on
// pointers or lists left by the one before.
class Builder {
public:
    Builder(BundleModel& model, std::string modelDirectory)
        : m_model(model)
        , m_modelDirectory(std::move(modelDirectory))
    {}

    // Only registers the classes. Bases and field types are left alone here because they may be
    // declared in a document that is added later.
    void addDocument(const DocPtr& document, bool generated)
    {
        for (const auto& member : document->getMembers()) {
            if (auto declaration = member->asModelDeclaration()) {
                addClass(document, declaration, generated);
            }
        }
    }

    // Three separate passes over the classes. Reading the fields of one class looks into its bases
    // and traits, so these links must be set for every class first.
    void resolve()
    {
        for (auto& info : m_model.classes) {
            resolveBases(*info);
        }
        for (auto& info : m_model.classes) {
            readFieldsOnce(*info);
        }
        for (auto& info : m_model.classes) {
            if (info->generated) {
                readNatives(*info);
            }
        }
    }

    // Operators stand at the top level of a document, not in a class. Their operand types are
    // looked up among the registered classes, so this must follow addDocument for all documents.
    void readOperators(const DocPtr& document)
    {
        for (const auto& member : document->getMembers()) {
            if (const auto overload = member->asOperatorOverload()) {
                addOperator(document, overload);
            }
        }
    }

    void check()
    {
        for (const auto& info : m_model.classes) {
            if (info->generated) {
                checkClass(*info);
            }
        }
    }

private:
    void addClass(const DocPtr& document, const ModelDeclPtr& declaration, bool generated)
    {
        // The class lives on the heap, so its address stays the same when the vector of classes
        // grows or the model is moved. The pointers in base, traits, owner, storage and object
        // depend on that.
        auto info = std::make_unique<ClassInfo>();
        info->declaration = declaration;
        info->isTrait = declaration->isTrait();
        info->namespaces = document->getNamespace();
        info->name = declaration->getName();
        info->generated = generated;
        const std::filesystem::path file(document->getSourceId());
        info->position = {document->getSourceId(), declaration->getNameToken().line,
                          declaration->getNameToken().column};
        // The relative path is worked out from the text of the two paths alone, without looking at
        // the disk, and is kept with forward slashes on every platform.
        info->relativeFile = file.lexically_relative(m_modelDirectory).generic_string();
        if (generated) {
            checkName(info->name, info->position, "model");
            for (const auto& segment : info->namespaces) {
                checkName(segment, info->position, "namespace");
            }
        }
        // The pointer has to be taken before the next line, which moves the class into the model
        // and leaves info null.
        m_byDeclaration.emplace(declaration.get(), info.get());
        m_model.classes.push_back(std::move(info));
    }

    // Returns null for a declaration that no added document contains; callers turn that into a
    // refusal with their own position.
    ClassInfo* classOf(const ModelDeclPtr& declaration) const
    {
        const auto found = m_byDeclaration.find(declaration.get());
        return found == m_byDeclaration.end() ? nullptr : found->second;
    }

    // Sets base and traits from the declarations. refuse throws, so the code after each test may
    // use the pointer just tested.
    void resolveBases(ClassInfo& info)
    {
        if (const auto base = info.declaration->getBaseModel()) {
            info.base = classOf(base);
            if (info.base == nullptr) {
                refuse(info.position, fmt::format("base of {} is no model of the bundle or of its "
                                                  "dependencies",
                                                  info.modelPath()));
            }
            // A model may extend only a model and a trait only a trait.
            if (info.base->isTrait != info.isTrait) {
                refuse(info.position,
                       fmt::format("{} {} extends {} {}", info.isTrait ? "trait" : "model",
                                   info.modelPath(), info.base->isTrait ? "trait" : "model",
                                   info.base->modelPath()));
            }
        }
        for (const auto& trait : info.declaration->getTraits()) {
            // Null when the trait name was bound to no model, or to one that was not registered. A
            // model used as a trait is found but fails the isTrait test below.
            const auto* traitInfo =
                trait->getTraitModel() ? classOf(trait->getTraitModel()) : nullptr;
            if (traitInfo == nullptr || !traitInfo->isTrait) {
                refuse(info.position, fmt::format("{} names a trait that is no trait declaration",
                                                  info.modelPath()));
            }
            // Since a trait can't name traits, its inherited fields lie on a single chain of
            // bases. inheritedType depends on this when it follows only base from a trait.
            if (info.isTrait) {
                refuse(info.position, fmt::format("trait {} names traits of its own; "
                                                  "derive it from one trait instead",
                                                  info.modelPath()));
            }
            info.traits.push_back(traitInfo);
        }
    }

    // Maps a language type to a kind, plus the class for objects and arrays of objects. what names
    // the place in the error text. A result of kind Object or ObjectArray has a non-null object,
    // which checkRedeclaration relies on.
    TypeRef typeOf(const TypePtr& type, const Position& position, const std::string& what)
    {
        if (!type) {
            refuse(position, fmt::format("{} has no bound type", what));
        }
        TypeRef result;
        if (const auto array = type->asArrayType()) {
            // The element is mapped first and then raised to its array kind. For an array of
            // arrays of Real the element comes back as RealArray, which has no case below, so it
            // is refused; an array of strings is refused the same way.
            const auto element = typeOf(array->getElementType(), position, what);
            switch (element.kind) {
            case Kind::Real:
                result.kind = Kind::RealArray;
                break;
            case Kind::Int:
                result.kind = Kind::IntArray;
                break;
            case Kind::Bool:
                result.kind = Kind::BoolArray;
                break;
            case Kind::Object:
                result.kind = Kind::ObjectArray;
                result.object = element.object;
                break;
            default:
                refuse(position, fmt::format("{}: an array of {} cannot be mapped to C++", what,
                                             array->getElementType()->getTypeName()));
            }
            return result;
        }
        if (const auto primitive = type->asPrimitiveType()) {
            switch (primitive->getPrimitive()) {
            case PrimitiveKind::Real:
                result.kind = Kind::Real;
                break;
            case PrimitiveKind::Int:
                result.kind = Kind::Int;
                break;
            case PrimitiveKind::Bool:
                result.kind = Kind::Bool;
                break;
            case PrimitiveKind::String:
                result.kind = Kind::String;
                break;
            }
            return result;
        }
        if (const auto model = type->asModelDeclaration()) {
            result.kind = Kind::Object;
            result.object = classOf(model);
            // A model that was not registered falls through to the refusal at the end, as does a
            // type of any other sort.
            if (result.object != nullptr) {
                return result;
            }
        }
        refuse(position,
               fmt::format("{}: type {} cannot be mapped to C++", what, type->getTypeName()));
    }

    // Bases and traits first: a class's fields are told apart from inherited ones.
    void readFieldsOnce(ClassInfo& info)
    {
        // The class is marked before its bases are visited. A base shared by several classes is
        // thus read once; a second reading would append its fields again.
        if (!m_fieldsRead.insert(&info).second) {
            return;
        }
        if (info.base != nullptr) {
            readFieldsOnce(*classOf(info.base->declaration));
        }
        for (const auto* trait : info.traits) {
            // The trait list holds pointers to const, so the writable class is fetched again
            // through its declaration. It can't be null, as the pointer itself came from classOf.
            readFieldsOnce(*classOf(trait->declaration));
        }
        readFields(info);
    }

    // Sorts the typed members into new fields and redeclarations of inherited ones. The bases and
    // traits must have been read already, or an inherited field would be taken for a new one.
    void readFields(ClassInfo& info)
    {
        for (const auto& member : info.declaration->getMembers()) {
            const auto assignment = member->asVarAssignment();
            // A field is an assignment with a written type and a single name as target.
            // Assignments without a type or to a dotted path set something that exists already,
            // and are skipped.
            if (!assignment || !assignment->hasTypeSegments() ||
                assignment->getTargetSegments().size() != 1 || assignment->isNestedDeclaration()) {
                continue;
            }
            const auto& target = assignment->getTargetSegments().front();
            FieldInfo field;
            field.name = target.text;
            field.position = positionOf(info, target);
            field.value = assignment->getValue();
            field.type = typeOf(assignment->getType(), field.position,
                                fmt::format("field {} of {}", field.name, info.modelPath()));
            if (info.generated) {
                checkFieldName(field.name, field.position);
            }
            // A redeclared field gets no storage of its own and is kept in a separate list.
            // Whether its type fits the inherited one is decided later, in checkRedeclaration.
            if (inheritedType(info, field.name)) {
                field.redeclared = true;
                info.redeclared.push_back(std::move(field));
            } else if (assignment->getKeyword().kind == TokenType::Becomes) {
                refuse(field.position, fmt::format("{} re-types {}, which no base declares",
                                                   info.modelPath(), field.name));
            } else {
                // storage points at the class that first declares the field, so that derived
                // classes can tell where it is held.
                field.storage = &info;
                info.fields.push_back(std::move(field));
            }
        }
    }

    // owner is null for operators, whose parameters are then reported at the operator's own
    // position instead of the parameter's name.
    ParamInfo parameterOf(const ClassInfo* owner, const ParamPtr& parameter,
                          const Position& position, const std::string& what)
    {
        ParamInfo result;
        result.name = parameter->getName();
        const Position at = owner ? positionOf(*owner, parameter->getNameToken()) : position;
        checkName(result.name, at, "parameter");
        result.type = typeOf(parameter->getType(), at, what);
        return result;
    }

    // Each method declaration of the class becomes a native.
    void readNatives(ClassInfo& info)
    {
        for (const auto& member : info.declaration->getMembers()) {
            const auto method = member->asMethodDeclaration();
            if (!method) {
                continue;
            }
            NativeInfo native;
            native.kind = method->isStatic() ? NativeKind::Static : NativeKind::Method;
            native.name = method->getName();
            // A method run of class C in the namespaces a and b gets the key a::b::C::run.
            native.key = info.registryKey() + "::" + native.name;
            native.position = positionOf(info, method->getNameToken());
            native.owner = &info;
            if (info.isTrait) {
                refuse(native.position, fmt::format("trait {} declares the native {}; only "
                                                    "models can",
                                                    info.modelPath(), native.name));
            }
            checkName(native.name, native.position, "native");
            for (const auto& parameter : method->getParameters()) {
                native.parameters.push_back(
                    parameterOf(&info, parameter, native.position, "parameter of " + native.key));
            }
            // A method without a written return type keeps the default result, whereas an operator
            // must have one.
            if (!method->getReturnTypeSegments().empty()) {
                native.result =
                    typeOf(method->getReturnType(), native.position, "result of " + native.key);
            }
            // order holds indices into parameters, in declared order: three parameters give 0, 1,
            // 2.
            for (std::size_t i = 0; i < native.parameters.size(); ++i) {
                native.order.push_back(i);
            }
            info.natives.push_back(std::move(native));
        }
    }

    // Has no owner class, so the file and namespace are taken from the document, and the key is
    // the overload's own qualified name.
    void addOperator(const DocPtr& document, const OpOverloadPtr& overload)
    {
        NativeInfo native;
        const auto token = overload->getOperatorToken();
        native.name = token.text;
        native.key = overload->getQualifiedName();
        native.position = {document->getSourceId(), token.line, token.column};
        native.documentNamespace = document->getNamespace();
        const auto& parameters = overload->getParameters();
        if (parameters.size() == 1) {
            native.kind = NativeKind::UnaryOperator;
        } else if (parameters.size() == 2) {
            native.kind = NativeKind::BinaryOperator;
        } else {
            refuse(native.position,
                   fmt::format("operator {} takes {} operands", native.name, parameters.size()));
        }
        // C++ allows overloading an operator only if at least one operand is of class or
        // enumeration type. An operand counts here when its type refers to a model, which includes
        // an array of models.
        bool hasClassOperand = false;
        for (const auto& parameter : parameters) {
            native.parameters.push_back(
                parameterOf(nullptr, parameter, native.position, "operand of " + native.key));
            hasClassOperand = hasClassOperand || native.parameters.back().type.object != nullptr;
            // The size is read before the element is added, so the operands get 0 and then 1.
            native.order.push_back(native.order.size());
        }
        if (!hasClassOperand) {
            refuse(native.position, fmt::format("operator {} has no model operand, so it cannot "
                                                "be a C++ operator",
                                                native.key));
        }
        native.result =
            typeOf(overload->getReturnType(), native.position, "result of " + native.key);
        m_model.operators.push_back(std::move(native));
    }

    // Finds clashes that would show up only in the generated C++. It needs the finished model,
    // because it looks at the fields and natives of the whole base chain and at the namespaces of
    // the other classes.
    void checkClass(const ClassInfo& info)
    {
        const auto traits = carriedTraits(info);
        // Each trait is compared with those before it. For the list A, B, A the match comes at i =
        // 2 and j = 0.
        for (std::size_t i = 0; i < traits.size(); ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                if (traits[i] == traits[j]) {
                    refuse(info.position, fmt::format("{} carries trait {} twice", info.modelPath(),
                                                      traits[i]->modelPath()));
                }
            }
        }
        for (const auto& other : m_model.classes) {
            const auto& space = other->namespaces;
            // C++ can't have a class and a namespace of the same name in one scope. Model b in
            // namespace a clashes with any class in a.b or deeper: the namespace list a, b is
            // longer than a, its element 1 is b, and the part before it is equal. The length test
            // must come first, as it keeps the index and the comparison in range.
            if (space.size() > info.namespaces.size() &&
                space[info.namespaces.size()] == info.name &&
                std::equal(info.namespaces.begin(), info.namespaces.end(), space.begin())) {
                refuse(info.position, fmt::format("model {} has the name of the namespace of {}",
                                                  info.modelPath(), other->modelPath()));
            }
        }
        const auto fields = chainFields(info);
        // Each accessor's name with the field it reads.
        std::map<std::string, std::string> accessors;
        for (const auto& chained : fields) {
            accessors.emplace(chained.field->name, chained.field->name);
            // In C++ a member function with the name of its class would be read as a constructor.
            // Inherited fields are tested too, since the list covers the chain.
            if (chained.field->name == info.name) {
                refuse(chained.field->position,
                       fmt::format("field {} has the name of its class", chained.field->name));
            }
        }
        // A second loop, so that the plain names of all fields are in the map before any borrowing
        // accessor is added. In a single loop a clash with a field further down the list would be
        // blamed on that field or missed.
        for (const auto& chained : fields) {
            if (!isBorrowable(chained.type, chained.storage)) {
                continue;
            }
            const std::string accessor = borrowingAccessor(chained.field->name);
            checkName(accessor, chained.field->position, "accessor");
            // emplace reports false when the name is already taken, by a field or by another
            // borrowing accessor.
            if (accessor == info.name || !accessors.emplace(accessor, chained.field->name).second) {
                refuse(chained.field->position,
                       fmt::format("the borrowing accessor {} of field {} clashes with a field or "
                                   "the class of {}",
                                   accessor, chained.field->name, info.modelPath()));
            }
        }
        for (const auto& field : info.redeclared) {
            checkRedeclaration(info, field);
        }
        // Natives of the bases are included, because a field added in this class can clash with a
        // native it inherits. The error then points at the native but names this class.
        for (const ClassInfo* chain = &info; chain; chain = chain->base) {
            for (const auto& native : chain->natives) {
                const auto accessor = accessors.find(native.name);
                if (accessor != accessors.end()) {
                    refuse(native.position,
                           fmt::format("native {} of {} clashes with the accessor of field {}",
                                       native.name, info.modelPath(), accessor->second));
                }
            }
        }
    }

    // Accepts the identical type, or for model fields an object type that is a subtype of the
    // inherited one.
    void checkRedeclaration(const ClassInfo& info, const FieldInfo& field)
    {
        const auto previous = inheritedType(info, field.name);
        if (!previous || field.type == *previous) {
            return;
        }
        // Reached only when the types differ; repeating a trait's field with the same type has
        // already been accepted.
        if (isTraitField(info, field.name)) {
            refuse(field.position, fmt::format("{} narrows {}, a field of a trait; only fields "
                                               "of models can be narrowed",
                                               info.modelPath(), field.name));
        }
        // A single object can't become an array of objects or the reverse. Testing the kinds first
        // also means that the object pointers below are dereferenced only where both are set.
        const bool bothObjects =
            (field.type.kind == Kind::Object && previous->kind == Kind::Object) ||
            (field.type.kind == Kind::ObjectArray && previous->kind == Kind::ObjectArray);
        if (!bothObjects || !isSubtype(*field.type.object, *previous->object)) {
            refuse(field.position, fmt::format("{} declares {} again with a type that does not "
                                               "narrow the inherited one",
                                               info.modelPath(), field.name));
        }
    }

    static bool isTraitField(const ClassInfo& info, const std::string& name)
    {
        for (const auto* trait : carriedTraits(info)) {
            for (const auto& field : trait->fields) {
                if (field.name == name) {
                    return true;
                }
            }
        }
        return false;
    }

    // The type of a field of the base chain or of a trait the class adds, as they declare it.
    static std::optional<TypeRef> inheritedType(const ClassInfo& info, const std::string& name)
    {
        // Traits named by the class itself are searched before the base chain, each together with
        // the traits it derives from. The fields of the class itself are left out, so the answer
        // is the same before and after they are read.
        for (const auto* trait : info.traits) {
            for (const auto* carried = trait; carried; carried = carried->base) {
                for (const auto& field : carried->fields) {
                    if (field.name == name) {
                        return field.type;
                    }
                }
            }
        }
        if (info.base != nullptr) {
            for (const auto& chained : chainFields(*info.base)) {
                if (chained.field->name == name) {
                    return chained.type;
                }
            }
        }
        return std::nullopt;
    }

    BundleModel& m_model;
    std::string m_modelDirectory;
    // Finds the class for a declaration by the declaration's address. The classes belong to the
    // model, not to this map.
    std::unordered_map<const ModelDeclaration*, ClassInfo*> m_byDeclaration;
    // Classes whose fields have been read or are being read, for readFieldsOnce.
    std::set<const ClassInfo*> m_fieldsRead;

public:
    // A class counts as its own subtype. Otherwise the search goes up through the base and then
    // through each trait, so a field typed with a trait can be narrowed to a model that carries
    // it.
    static bool isSubtype(const ClassInfo& derived, const ClassInfo& base)
    {
        if (&derived == &base) {
            return true;
        }
        if (derived.base && isSubtype(*derived.base, base)) {
            return true;
        }
        for (const auto* trait : derived.traits) {
            if (isSubtype(*trait, base)) {
                return true;
            }
        }
        return false;
    }
};

} // namespace

// Does not return. Callers count on this and go on to use pointers they have just tested. The text
// starts with file, line and column, separated by colons.
void refuse(const Position& position, const std::string& message)
{
    throw GenerationError(
        fmt::format("{}:{}:{} {}", position.file, position.line, position.column, message));
}

// Namespaces a and b with name C give a::b::C; without namespaces the name stands alone.
std::string ClassInfo::registryKey() const
{
    return joined(namespaces, "::") + (namespaces.empty() ? "" : "::") + name;
}

// The dotted form, a.b.C, as used in the error messages.
std::string ClassInfo::modelPath() const
{
    return joined(namespaces, ".") + (namespaces.empty() ? "" : ".") + name;
}

std::string ClassInfo::qualifiedName() const
{
    return "velmora::" + registryKey();
}

// Class C in a.b gets velmora/a/b/C.h. A class directly in a single namespace a that is itself
// called a or Forward gets the ending .model.h, for instance velmora/a/a.model.h, which keeps
// those two plain header names free. The size test also guards the call of front.
std::string ClassInfo::headerPath() const
{
    const bool namedLikeBundleHeader =
        namespaces.size() == 1 && (name == namespaces.front() || name == "Forward");
    return "velmora/" + joined(namespaces, "/") + "/" + name +
           (namedLikeBundleHeader ? ".model.h" : ".h");
}

std::string ClassInfo::cppNamespace() const
{
    return "velmora::" + joined(namespaces, "::");
}

// Keeps the order in which the classes were added, which follows the order of the documents.
std::vector<const ClassInfo*> BundleModel::generatedClasses() const
{
    std::vector<const ClassInfo*> result;
    for (const auto& info : classes) {
        if (info->generated) {
            result.push_back(info.get());
        }
    }
    return result;
}

// Natives of the generated classes come first, operators after them. The pointers lead into the
// model's own vectors: changes made through them alter the model, and adding a native or operator
// later may leave them dangling.
std::vector<NativeInfo*> BundleModel::allNatives()
{
    std::vector<NativeInfo*> result;
    for (auto& info : classes) {
        if (info->generated) {
            for (auto& native : info->natives) {
                result.push_back(&native);
            }
        }
    }
    for (auto& native : operators) {
        result.push_back(&native);
    }
    return result;
}

// The flag beside each document says whether code is to be generated for it.
BundleModel buildBundleModel(const std::string& bundleName,
                             const std::vector<std::pair<DocPtr, bool>>& documents,
                             const std::string& modelDirectory)
{
    BundleModel model;
    model.bundleName = bundleName;
    Builder builder(model, modelDirectory);
    // Every document is added before anything is resolved, so the order of the documents does not
    // matter for references between them.
    for (const auto& [document, generated] : documents) {
        builder.addDocument(document, generated);
    }
    builder.resolve();
    for (const auto& [document, generated] : documents) {
        if (generated) {
            builder.readOperators(document);
        }
    }
    // Comes last, once the classes and operators are complete.
    builder.check();
    return model;
}

} // namespace velmora::BundleGen
