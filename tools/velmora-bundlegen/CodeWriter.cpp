/*
 * Turns an analysed bundle model into C++ text, returned as a map from file path to contents;
 * nothing is written to disk here. writeBundle builds one Writer over the model and asks it for
 * the forward header, the bundle header, a header for each generated class and a source for each
 * model file, then adds the registration source. Class headers and sources are written separately
 * but must agree, so both take their field accessors from ownFieldAccess and test the same
 * conditions. A default that cannot be written as a C++ literal ends the run through refuse.
 */
#include "CodeWriter.h"

#include "CppSpelling.h"
#include "RegistrationWriter.h"

#include "velmora/Constant.h"
#include "velmora/Unary.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <sstream>

namespace velmora::BundleGen {

namespace {

constexpr const char* core = "velmora::Core::";

// Answers the default as C++ source text, copied from the token. One leading minus is taken off
// first and is accepted only before a number: `-2.5` on a Real field becomes sign "-" and token
// "2.5" and is joined again, while a minus before a bool or a string is refused. A missing default
// is refused too, so callers test field.value first.
std::string literalValue(const ClassInfo& info, const FieldInfo& field)
{
    ExprPtr value = field.value;
    std::string sign;
    if (const auto unary = value ? value->asUnary() : nullptr) {
        if (unary->getOperator() == "-") {
            sign = "-";
            value = unary->getOperand();
        }
    }
    const auto constant = value ? value->asConstant() : nullptr;
    if (!constant) {
        refuse(field.position, fmt::format("{} stores its defaults, but the default of {} is no "
                                           "literal",
                                           info.modelPath(), field.name));
    }
    const auto& token = constant->getToken();
    switch (token.kind) {
    case TokenType::Number:
        if (field.type.kind == Kind::Real || field.type.kind == Kind::Int) {
            return sign + token.text;
        }
        break;
    case TokenType::True:
    case TokenType::False:
        if (field.type.kind == Kind::Bool && sign.empty()) {
            return token.text;
        }
        break;
    case TokenType::String:
        // The text is copied unchanged, and C++ would apply its own escape rules to a backslash,
        // so a string containing one is refused.
        if (field.type.kind == Kind::String && sign.empty() &&
            token.text.find('\\') == std::string::npos) {
            return token.text;
        }
        break;
    default:
        break;
    }
    // Reached by each literal whose kind does not fit the field's type, such as a number on a
    // String field.
    refuse(field.position, fmt::format("{} stores its defaults, but the default of {} cannot be "
                                       "written in C++",
                                       info.modelPath(), field.name));
}

// Holds no state that changes between calls: each public method builds its text in a stream of its
// own, so they can be called in any order. The model must outlive the writer.
class Writer {
public:
    explicit Writer(BundleModel& model)
        : m_model(model)
        , m_classes(model.generatedClasses())
    {}

    std::string forwardHeader() const
    {
        std::ostringstream out;
        out << "#pragma once\n\n"
            << banner("the model files of bundle " + m_model.bundleName)
            << "// Every class the bundle knows, and its operator implementations.\n\n"
            << "#include \"velmora/MemberPtr.h\"\n\n"
            << "#include <cstdint>\n#include <memory>\n#include <string>\n#include <vector>\n\n";
        // Takes the dependencies' classes as well as the generated ones, because signatures and
        // members in this bundle may name them.
        for (const auto& info : m_model.classes) {
            out << "namespace " << info->cppNamespace() << " {\nclass " << info->name << ";\n}\n";
        }
        // A friend declaration with a qualified name needs an earlier declaration of that name, so
        // Natives is declared here as soon as one class is going to befriend it.
        if (std::any_of(m_classes.begin(), m_classes.end(),
                        [](const ClassInfo* info) { return info->writtenByNatives; })) {
            out << "\nnamespace velmora::" << m_model.bundleName
                << " {\n// Hand-written helpers of the bundle that write members of its classes.\n"
                << "struct Natives;\n}\n";
        }
        // These declarations also serve writeFriends, whose qualified friend lines must match a
        // function already declared in its namespace. Both places skip the same operators through
        // hasImplementation.
        for (const auto& native : m_model.operators) {
            if (!native.hasImplementation()) {
                continue;
            }
            out << "\nnamespace " << operatorNamespace(native) << " {\n"
                << resultType(native) << " operator" << native.name << "("
                << parameterList(native, true) << ");\n}\n";
        }
        return out.str();
    }

    std::string bundleHeader() const
    {
        std::ostringstream out;
        out << "#pragma once\n\n" << banner("the model files of bundle " + m_model.bundleName);
        for (const auto* info : m_classes) {
            out << "#include \"" << info->headerPath() << "\"\n";
        }
        // Registry is only declared, as a reference parameter needs no definition; users of this
        // header are spared the include.
        out << "\nnamespace velmora::Core {\nclass Registry;\n}\n\nnamespace velmora::"
            << m_model.bundleName
            << " {\n\n// Registers every factory, static function, operator and method of the "
               "bundle.\nvoid registerBundle(velmora::Core::Registry& context);\n\n}\n";
        return out.str();
    }

    // C++ needs the full definition of a base class, so the headers of the base and of the traits
    // are included. Classes used only as field or parameter types are left to the declarations in
    // Forward.h, which lets two models refer to each other without a circular include.
    std::string classHeader(const ClassInfo& info) const
    {
        std::ostringstream out;
        out << "#pragma once\n\n" << banner(info.relativeFile) << "\n";
        out << "#include \"velmora/" << m_model.bundleName << "/Forward.h\"\n";
        // A class without a model base derives from Object and needs its header; a trait without a
        // base derives from nothing.
        if (info.base != nullptr) {
            out << "#include \"" << info.base->headerPath() << "\"\n";
        } else if (!info.isTrait) {
            out << "#include \"velmora/Object.h\"\n";
        }
        for (const auto* trait : info.traits) {
            out << "#include \"" << trait->headerPath() << "\"\n";
        }
        if (!info.isTrait) {
            out << "#include \"velmora/MethodTable.h\"\n";
        }
        out << "\nnamespace " << info.cppNamespace() << " {\n\n";
        if (info.isTrait) {
            writeTraitClass(out, info);
        } else {
            writeModelClass(out, info);
        }
        out << "\n} // namespace " << info.cppNamespace() << "\n";
        return out.str();
    }

    // Writes one source for a model file, holding the classes whose relativeFile equals `file`
    // exactly. The set gives each include once and in sorted order, so the text does not vary with
    // the order in which fields are met.
    std::string modelFileSource(const std::string& file) const
    {
        std::ostringstream out;
        out << banner(file);
        std::set<std::string> includes;
        std::vector<const ClassInfo*> classes;
        for (const auto* info : m_classes) {
            if (info->relativeFile != file) {
                continue;
            }
            classes.push_back(info);
            includes.insert(info->headerPath());
            // The field tables cover inherited fields, so the whole chain is searched. For a
            // narrowed field both classes are included: the member has the declared type and the
            // accessor answers the narrower one.
            for (const auto& field : chainFields(*info)) {
                for (const auto* type : {field.type.object, field.declared.object}) {
                    if (type != nullptr) {
                        includes.insert(type->headerPath());
                    }
                }
            }
        }
        // writeBundle makes a source for each model file it is given, so a file without models
        // still gets one, with just a comment after the banner.
        if (classes.empty()) {
            out << "// The file declares no model.\n";
            return out.str();
        }
        out << "\n#include \"velmora/GeneratedClass.h\"\n";
        for (const auto& include : includes) {
            out << "#include \"" << include << "\"\n";
        }
        for (const auto* info : classes) {
            out << "\nnamespace " << info->cppNamespace() << " {\n";
            if (info->isTrait) {
                writeTraitSource(out, *info);
            } else {
                writeModelSource(out, *info);
            }
            out << "\n} // namespace " << info->cppNamespace() << "\n";
        }
        return out.str();
    }

private:
    // A class lets the operator implementations taking or answering it write its members, and
    // the bundle's hand-written Natives helpers when its directives say so; no one else.
    void writeFriends(std::ostream& out, const ClassInfo& info) const
    {
        if (info.writtenByNatives) {
            out << "    friend struct velmora::" << m_model.bundleName << "::Natives;\n";
        }
        for (const auto& native : m_model.operators) {
            if (native.hasImplementation() && concerns(native, info)) {
                out << "    friend " << resultType(native) << " " << operatorNamespace(native)
                    << "::operator" << native.name << "(" << parameterList(native, false) << ");\n";
            }
        }
    }

    // Classes are compared by address, so an operator concerns exactly the classes its signature
    // names and not their subclasses. An operator taking two Vectors and answering a Real is a
    // friend of Vector alone. An object array counts through its element class.
    static bool concerns(const NativeInfo& native, const ClassInfo& info)
    {
        if (native.result && native.result->object == &info) {
            return true;
        }
        return std::any_of(
            native.parameters.begin(), native.parameters.end(),
            [&](const ParamInfo& parameter) { return parameter.type.object == &info; });
    }

    // With storesDefaults the members get no initialiser here, because the constructor from
    // writeModelSource assigns them; otherwise the zero value is part of the member's declaration.
    void writeMembers(std::ostream& out, const ClassInfo& info) const
    {
        for (const auto& field : info.fields) {
            out << "    " << memberType(field.type) << " m_" << field.name
                << (info.storesDefaults ? "" : zeroValue(field.type)) << ";\n";
        }
    }

    void writeTraitClass(std::ostream& out, const ClassInfo& info) const
    {
        out << "// Trait interface " << info.modelPath() << ".\nclass " << info.name;
        if (info.base != nullptr) {
            out << " : public " << info.base->qualifiedName();
        }
        out << " {\npublic:\n";
        // Only the root of a trait chain needs to declare the virtual destructor; those of derived
        // traits are virtual by inheritance.
        if (info.base == nullptr) {
            out << "    virtual ~" << info.name << "() = default;\n";
        }
        // The accessors are virtual so that a class carrying the trait can override one when it
        // narrows the field.
        for (const auto& field : info.fields) {
            out << "    virtual " << cppType(field.type) << " " << field.name << "() const "
                << accessorBody(field.type, field.name) << "\n";
        }
        if (!info.fields.empty()) {
            out << "\nprotected:\n";
            writeMembers(out, info);
        }
        out << "\nprivate:\n";
        writeFriends(out, info);
        out << "};\n";
    }

    // Used for the class head and for the calls passed up in the source, so both name the same
    // direct base.
    std::string baseName(const ClassInfo& info) const
    {
        return info.base ? info.base->qualifiedName() : std::string(core) + "Object";
    }

    // A field the class declares again with a narrower type: its accessors are its own.
    static bool isNarrowed(const ChainField& field)
    {
        // Both tests matter. A field declared again with the same type keeps the inherited
        // accessor; only a changed type needs one of the class's own. With the holder declaring
        // Shape and this class Box, type and declared differ and the field counts as narrowed.
        return field.field->redeclared && !(field.type == field.declared);
    }

    // Decides whether the dynamic access overrides exist. writeModelClass and writeModelSource
    // both ask it, as an override declared without a definition would not link. A class for which
    // it is false adds no fields, so the inherited overrides already cover its chain.
    static bool hasFieldAccess(const ClassInfo& info) { return !ownFieldAccess(info).empty(); }

    void writeModelClass(std::ostream& out, const ClassInfo& info) const
    {
        out << "// Model " << info.modelPath() << ".\nclass " << info.name << " : public "
            << baseName(info);
        for (const auto* trait : info.traits) {
            out << ", public " << trait->qualifiedName();
        }
        out << " {\npublic:\n    " << info.name << "();\n\n";
        if (hasFieldAccess(info)) {
            out << "    void setDynamic(const std::string& name, velmora::Core::Any&& value) "
                   "override;\n"
                << "    void extractObjectFieldsTo(\n"
                << "        std::vector<std::shared_ptr<velmora::Core::Object>>& objects) const "
                   "override;\n"
                << "    void extractEntriesTo(\n"
                << "        std::vector<std::pair<std::string, velmora::Core::Any>>& entries) "
                   "const override;\n"
                << "    void extractArrayObjectsTo(\n"
                << "        std::vector<std::shared_ptr<velmora::Core::Object>>& objects) const "
                   "override;\n"
                << "    void lendObjectFieldsTo(velmora::Core::LentObjects& objects) const "
                   "override;\n"
                << "    void lendArrayObjectsTo(velmora::Core::LentObjects& objects) const "
                   "override;\n"
                << "    velmora::Core::Any getDynamic(const std::string& name) const override;\n";
        }
        // Written for every class, even one without natives: s_methods is static, so an inherited
        // callDynamic would look in the base's table instead of this class's.
        out << "    velmora::Core::Any callDynamic(const std::string& name,\n"
            << "                                   const std::vector<velmora::Core::Any>& "
               "arguments) override;\n";
        if (info.onInit) {
            out << "    // Hand-written.\n"
                << "    void on_init(velmora::Core::RuntimeContext& context) override;\n"
                << "    void triggerOnInit(velmora::Core::RuntimeContext& context) override;\n";
        }
        bool first = true;
        // These bodies stand in the header because the member has exactly the answered type and
        // nothing is converted, hence the same type passed twice to the borrowing helpers.
        for (const auto& field : info.fields) {
            out << (first ? "\n" : "") << "    " << cppType(field.type) << " " << field.name
                << "() const " << accessorBody(field.type, field.name) << "\n";
            if (isBorrowable(field.type, &info)) {
                out << "    " << borrowedType(field.type, field.type) << " "
                    << borrowingAccessor(field.name) << "() const { return "
                    << borrowedValue(field.type, field.type, field.name) << "; }\n";
            }
            first = false;
        }
        // Narrowed accessors are only declared here. Answering the narrower class from a member of
        // the wider type needs the classes' definitions, which the source includes and this header
        // may not.
        for (const auto& chained : ownFieldAccess(info)) {
            if (isNarrowed(chained)) {
                out << (first ? "\n" : "") << "    " << cppType(chained.type) << " "
                    << chained.field->name << "() const;\n";
                if (isBorrowable(chained.type, chained.storage)) {
                    out << "    " << borrowedType(chained.type, chained.declared) << " "
                        << borrowingAccessor(chained.field->name) << "() const;\n";
                }
                first = false;
            }
        }
        bool firstNative = true;
        // A native sharing another's glue or not yet implemented gets no declaration, since the
        // bundle's code defines no function for it.
        for (const auto& native : info.natives) {
            if (!native.hasImplementation()) {
                continue;
            }
            out << (firstNative ? "\n    // Natives, defined by the bundle's own code.\n" : "")
                << "    " << (native.kind == NativeKind::Static ? "static " : "")
                << resultType(native) << " " << native.name << "(" << parameterList(native, true)
                << ");\n";
            firstNative = false;
        }
        for (const auto& member : info.extraMembers) {
            // An entry may come with or without its semicolon: `int m_count` and `int m_count;`
            // give the same line. Entries must not be empty, because back() on an empty string is
            // undefined.
            out << "    " << member << (member.back() == ';' ? "" : ";") << "\n";
        }
        out << "\n    static velmora::Core::ClassMethods s_methods;\n";
        if (!info.fields.empty()) {
            out << "\nprotected:\n";
            writeMembers(out, info);
        }
        // Fields is nested so that its tables may name the class's protected members. It is
        // declared even for a class without field access, where it stays undefined and nothing
        // uses it.
        out << "\nprivate:\n    struct Fields;\n";
        // The flag is private to each class with an on_init, so the classes of one chain track
        // their own runs separately on the same object.
        if (info.onInit) {
            out << "    // Set while this class's on_init runs on the object.\n"
                << "    bool m_onInitRunning = false;\n";
        }
        writeFriends(out, info);
        out << "};\n";
    }

    // Writes nothing, as a trait's accessors have their bodies in the header and its destructor is
    // defaulted there.
    void writeTraitSource(std::ostream&, const ClassInfo&) const {}

    void writeModelSource(std::ostream& out, const ClassInfo& info) const
    {
        const std::string base = baseName(info);
        const std::string& name = info.name;
        out << "\nvelmora::Core::ClassMethods " << name << "::s_methods;\n";
        // The tables must come before the functions below, which call Fields::table() and so need
        // the struct to be complete.
        if (hasFieldAccess(info)) {
            writeFieldTables(out, info);
        }
        out << "\n" << name << "::" << name << "()\n{\n";
        // The header left these members without initialisers, so each field is settled here: its
        // literal default, else its zero value, else nothing when zeroValue is empty and the
        // type's own default constructor is enough.
        if (info.storesDefaults) {
            for (const auto& field : info.fields) {
                if (field.value) {
                    out << "    m_" << field.name << " = " << literalValue(info, field) << ";\n";
                } else if (!zeroValue(field.type).empty()) {
                    // zeroValue's text follows the member name directly, here as an assignment and
                    // in writeMembers as an initialiser, so it has to be valid in both places, as
                    // ` = 0` is.
                    out << "    m_" << field.name << zeroValue(field.type) << ";\n";
                }
            }
        }
        // Base constructors run first, so a class's name is appended after those of its bases.
        out << "    appendTypeName<" << name << ">(\"" << info.qualifiedName() << "\");\n}\n";
        // Setting and getting try the class's own table and pass an unknown name to the base, step
        // by step up the chain. The extract and lend functions never call the base, because their
        // tables already span the whole chain and each inherited field would appear twice. The
        // second std::move in setDynamic relies on setOwnField leaving the value untouched when it
        // answers false.
        if (hasFieldAccess(info)) {
            out << "\nvoid " << name
                << "::setDynamic(const std::string& name, velmora::Core::Any&& value)\n{\n"
                << "    if (!velmora::Core::setOwnField(Fields::table(), *this, name, "
                   "std::move(value))) {\n"
                << "        " << base << "::setDynamic(name, std::move(value));\n    }\n}\n"
                << "\nvoid " << name << "::extractObjectFieldsTo(\n"
                << "    std::vector<std::shared_ptr<velmora::Core::Object>>& objects) const\n{\n"
                << "    velmora::Core::extractObjectFields(Fields::table(), *this, objects);\n}\n"
                << "\nvoid " << name << "::extractEntriesTo(\n"
                << "    std::vector<std::pair<std::string, velmora::Core::Any>>& entries) "
                   "const\n{\n"
                << "    velmora::Core::extractFieldEntries(Fields::table(), *this, entries);\n}\n"
                << "\nvoid " << name << "::extractArrayObjectsTo(\n"
                << "    std::vector<std::shared_ptr<velmora::Core::Object>>& objects) const\n{\n"
                << "    velmora::Core::extractArrayObjects(Fields::table(), *this, objects);\n}\n"
                << "\nvoid " << name
                << "::lendObjectFieldsTo(velmora::Core::LentObjects& objects) const\n{\n"
                << "    velmora::Core::lendObjectFields(Fields::table(), *this, objects);\n}\n"
                << "\nvoid " << name
                << "::lendArrayObjectsTo(velmora::Core::LentObjects& objects) const\n{\n"
                << "    velmora::Core::lendArrayObjects(Fields::table(), *this, objects);\n}\n"
                << "\nvelmora::Core::Any " << name
                << "::getDynamic(const std::string& name) const\n{\n"
                << "    velmora::Core::Any value;\n"
                << "    if (velmora::Core::getOwnField(Fields::table(), *this, name, value)) {\n"
                << "        return value;\n    }\n"
                << "    return " << base << "::getDynamic(name);\n}\n";
        }
        out << "\nvelmora::Core::Any " << name << "::callDynamic(const std::string& name,\n"
            << "    const std::vector<velmora::Core::Any>& arguments)\n{\n"
            << "    return velmora::Core::callMethod(s_methods.table, *this, name, "
               "arguments);\n}\n";
        // The on_init call is qualified with the class name and therefore not virtual: each level
        // runs its own on_init and not that of the most derived class. The base's triggerOnInit
        // follows, so a derived on_init runs before its base's. Clearing the flag in the catch
        // block is what allows a later attempt after an exception.
        if (info.onInit) {
            // The flag is set only after on_init has returned; an object reached again through
            // its own fields while its on_init runs returns at once, and an exception leaves the
            // object uninitialised, to be initialised again later.
            out << "\nvoid " << name << "::triggerOnInit(velmora::Core::RuntimeContext& context)\n"
                << "{\n    if (m_initialized || m_onInitRunning) {\n        return;\n    }\n"
                << "    m_onInitRunning = true;\n    try {\n        " << name
                << "::on_init(context);\n    } catch (...) {\n        m_onInitRunning = false;\n"
                << "        throw;\n    }\n    m_onInitRunning = false;\n    " << base
                << "::triggerOnInit(context);\n}\n";
        }
        // Defines exactly the accessors that writeModelClass declared for narrowed fields; the two
        // loops must keep the same conditions. The member belongs to a base or trait and still has
        // the declared type, so narrowArgument adds what readField needs to answer the narrower
        // one.
        for (const auto& chained : ownFieldAccess(info)) {
            if (!isNarrowed(chained)) {
                continue;
            }
            const std::string& field = chained.field->name;
            out << "\n"
                << cppType(chained.type) << " " << name << "::" << field
                << "() const\n{\n    return velmora::Core::Fields::readField<" << name << ", &"
                << name << "::m_" << field << narrowArgument(chained) << ">(*this);\n}\n";
            if (isBorrowable(chained.type, chained.storage)) {
                out << "\n"
                    << borrowedType(chained.type, chained.declared) << " " << name
                    << "::" << borrowingAccessor(field) << "() const\n{\n    return "
                    << borrowedValue(chained.type, chained.declared, field) << ";\n}\n";
            }
        }
    }

    // Defines the nested Fields struct with two views of the fields. `own` holds what this class
    // handles itself, in declared order; names, objects and arrays cover the whole chain, sorted
    // by name. If a base holds `b` and the class adds `a`, own lists a, while names lists a and b.
    void writeFieldTables(std::ostream& out, const ClassInfo& info) const
    {
        const std::string& name = info.name;
        // The member is named through this class even when a base holds it: C++ allows a pointer
        // to a protected base member only when it is formed through the class that has the access.
        const auto member = [&](const ChainField& field) {
            return fmt::format("{}, &{}::m_{}{}", name, name, field.field->name,
                               narrowArgument(field));
        };
        // A trait's field is read through the trait's virtual accessor.
        const auto ofTrait = [](const ChainField& field) {
            return field.storage != nullptr && field.storage->isTrait;
        };
        const auto accessor = [&](const ChainField& field) {
            return fmt::format("&{}::{}", name, field.field->name);
        };
        // C++ has no empty arrays, so own and names need at least one entry. The caller ensures it
        // by calling this only when hasFieldAccess is true, and each field in own is also in the
        // chain.
        out << "\nstruct " << name << "::Fields {\n"
            << "    static constexpr velmora::Core::FieldDescriptor own[] = {\n";
        for (const auto& field : ownFieldAccess(info)) {
            if (ofTrait(field)) {
                out << "        velmora::Core::traitField<" << member(field) << ", "
                    << accessor(field) << ">(\"" << field.field->name << "\"),\n";
            } else {
                out << "        velmora::Core::field<" << member(field) << ">(\""
                    << field.field->name << "\"),\n";
            }
        }
        out << "    };\n    static constexpr std::string_view names[] = {\n";
        const auto chain = chainFields(info);
        for (const auto& field : chain) {
            out << "        \"" << field.field->name << "\",\n";
        }
        out << "    };\n";
        // The table of the chain's fields of one kind, as `table` named `descriptor`s made by
        // `maker`, or by `traitMaker` for a trait's field; the span to pass for it.
        const auto writeKindTable = [&](Kind kind, const std::string& table,
                                        const std::string& descriptor, const std::string& maker,
                                        const std::string& traitMaker) {
            // The opening line is written with the first match only, as a kind without fields must
            // not produce an empty array. The answer is then an empty span expression instead of
            // the table's name. A chain with a Real `mass` and an Object `shape` gets an objects
            // table with one entry and an empty span for arrays.
            bool any = false;
            for (const auto& field : chain) {
                if (field.type.kind != kind) {
                    continue;
                }
                out << (any ? ""
                            : "    static constexpr velmora::Core::" + descriptor + " " + table +
                                  "[] = {\n")
                    << "        velmora::Core::"
                    << (ofTrait(field) ? traitMaker + "<" + name + ", " + accessor(field)
                                       : maker + "<" + member(field))
                    << ">(\"" << field.field->name << "\"),\n";
                any = true;
            }
            out << (any ? "    };\n" : "");
            return any ? table : "std::span<const velmora::Core::" + descriptor + ">()";
        };
        const std::string objects = writeKindTable(Kind::Object, "objects", "ObjectFieldDescriptor",
                                                   "objectField", "traitObjectField");
        const std::string arrays =
            writeKindTable(Kind::ObjectArray, "arrays", "ObjectArrayFieldDescriptor",
                           "objectArrayField", "traitObjectArrayField");
        // The values are matched by position, so their order must stay that of ClassFields'
        // members.
        out << "    static constexpr velmora::Core::ClassFields table()\n    {\n"
            << "        return {own, names, " << objects << ", " << arrays << "};\n    }\n};\n";
    }

    BundleModel& m_model;
    // Pointers into the model, taken once in the constructor; their order is the order of the
    // includes in the bundle header and of the classes within a source.
    std::vector<const ClassInfo*> m_classes;
};

} // namespace

// Paths are relative to an output root. The headers lie under `velmora/<bundle>/` because the
// generated includes spell them that way. Assigning to an existing key replaces the text without
// notice, so the paths must be distinct.
std::map<std::string, std::string> writeBundle(BundleModel& model,
                                               const std::vector<std::string>& modelFiles)
{
    Writer writer(model);
    std::map<std::string, std::string> files;
    const std::string bundleDirectory = "velmora/" + model.bundleName + "/";
    files[bundleDirectory + "Forward.h"] = writer.forwardHeader();
    files[bundleDirectory + model.bundleName + ".h"] = writer.bundleHeader();
    for (const auto* info : model.generatedClasses()) {
        files[info->headerPath()] = writer.classHeader(*info);
    }
    // The names must be spelled as in relativeFile: a class whose file is not in the list gets a
    // header but no source. The name is kept whole, so `Bodies/Box.model` becomes
    // `src/Bodies/Box.model.cpp`.
    for (const auto& file : modelFiles) {
        files["src/" + file + ".cpp"] = writer.modelFileSource(file);
    }
    files["src/" + model.bundleName + "Registration.cpp"] = registrationSource(model);
    return files;
}

} // namespace velmora::BundleGen
