#pragma once

// What the generator knows of a bundle: its classes and trait interfaces with their fields and
// natives, read from the analysed model declarations of the bundle and its dependencies.

#include "velmora/Node.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::BundleGen {

// A declaration the generator cannot turn into code: the message starts with "file:line:col".
class GenerationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Position {
    std::string file;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
};

[[noreturn]] void refuse(const Position& position, const std::string& message);

struct ClassInfo;

enum class Kind { Real, Int, Bool, String, Object, ObjectArray, RealArray, IntArray, BoolArray };

struct TypeRef {
    Kind kind = Kind::Real;
    // The class or trait of an object or object-array type.
    const ClassInfo* object = nullptr;

    bool isObject() const { return kind == Kind::Object; }
    bool isArray() const { return kind >= Kind::ObjectArray; }
    bool operator==(const TypeRef&) const = default;
};

struct FieldInfo {
    std::string name;
    TypeRef type;
    Position position;
    // The class or trait whose member holds the value.
    const ClassInfo* storage = nullptr;
    // Declared again by a class below the one that holds it (narrowed or the same type).
    bool redeclared = false;
    // The literal default of the model text, when the declaration gives one.
    ExprPtr value;
};

struct ParamInfo {
    std::string name;
    TypeRef type;
};

enum class NativeKind { Static, Method, BinaryOperator, UnaryOperator };

struct NativeInfo {
    NativeKind kind = NativeKind::Static;
    // The function or method name, or the operator's text.
    std::string name;
    // Registry key; a method is named by its class's key, "::" and its name.
    std::string key;
    std::vector<ParamInfo> parameters;
    std::optional<TypeRef> result;
    Position position;
    // The class of a static function or method.
    const ClassInfo* owner = nullptr;
    // The namespace of the document declaring an operator ("Math", or "Physics", "Signals").
    std::vector<std::string> documentNamespace;
    // The implementation's parameters as indexes into `parameters`.
    std::vector<std::size_t> order;
    // Registered with the glue of this native instead of its own.
    const NativeInfo* sameAs = nullptr;
    // Declared by the model, not implemented yet: no C++ declaration, glue or registration.
    bool unimplemented = false;
    // The glue reads the declared arguments and ignores any further ones.
    bool ignoresExtraArguments = false;
    // The glue converts the arguments from the last to the first.
    bool convertsLastFirst = false;

    // Whether the bundle's code defines an implementation of its own for it.
    bool hasImplementation() const { return sameAs == nullptr && !unimplemented; }
};

struct ClassInfo {
    ModelDeclPtr declaration;
    bool isTrait = false;
    // Bundle first, then the sub-namespaces of the document.
    std::vector<std::string> namespaces;
    std::string name;
    Position position;
    // The model file declaring it, relative to the bundle's model directory.
    std::string relativeFile;
    // Part of the bundle being generated.
    bool generated = false;
    // The model supertype's class, or the trait's base trait.
    const ClassInfo* base = nullptr;
    // The traits the model itself declares, in order.
    std::vector<const ClassInfo*> traits;
    // The fields this class or trait holds, in declared order.
    std::vector<FieldInfo> fields;
    // Inherited fields it declares again, in declared order.
    std::vector<FieldInfo> redeclared;
    std::vector<NativeInfo> natives;
    // Side-channel settings.
    bool onInit = false;
    bool storesDefaults = false;
    // The bundle's hand-written struct Natives writes its members.
    bool writtenByNatives = false;
    std::vector<std::string> extraMembers;

    std::string registryKey() const;   // "Physics3D::Bodies::RigidBody"
    std::string modelPath() const;     // "Physics3D.Bodies.RigidBody"
    std::string qualifiedName() const; // "velmora::Physics3D::Bodies::RigidBody"
    // "velmora/Physics3D/Bodies/RigidBody.h"; a model at the bundle root named like the bundle
    // or "Forward" gets "<Name>.model.h", as the bundle's own headers have those names.
    std::string headerPath() const;
    std::string cppNamespace() const; // "velmora::Physics3D::Bodies"
};

// A field of a class's whole chain as the class sees it.
struct ChainField {
    const FieldInfo* field = nullptr;
    // The declared type after the narrowings of the chain down to the class.
    TypeRef type;
    // The type the class holding the member declares.
    TypeRef declared;
    // The class or trait whose member holds the value.
    const ClassInfo* storage = nullptr;
};

struct BundleModel {
    std::string bundleName;
    // Every class and trait of the bundle and of its dependencies.
    std::vector<std::unique_ptr<ClassInfo>> classes;
    // The operators the bundle declares.
    std::vector<NativeInfo> operators;

    std::vector<const ClassInfo*> generatedClasses() const;
    // Every native of the bundle, classes' first.
    std::vector<NativeInfo*> allNatives();
};

// The traits a class carries, its base chain's included, each trait with its base traits.
std::vector<const ClassInfo*> carriedTraits(const ClassInfo& info);
// Every field of the class's chain (bases and carried traits), each once, sorted by name.
std::vector<ChainField> chainFields(const ClassInfo& info);
// The fields the class's own set and get handle: those it holds, those it declares again and
// those of the traits it adds, in declared order.
std::vector<ChainField> ownFieldAccess(const ClassInfo& info);

// Whether a class has a borrowing accessor (borrowingAccessor) for a field of the type whose
// member `storage` holds: an object or object array that a model holds. A trait's field is read
// through the trait's virtual accessor alone, which a class may answer with an object of its own.
bool isBorrowable(const TypeRef& type, const ClassInfo* storage);
// The name of a field's borrowing accessor, "<field>_ref": it answers the object without
// touching its reference count (MemberPtr.h).
std::string borrowingAccessor(const std::string& fieldName);

// Builds the model of `bundleName` from analysed documents (the bundle's and its dependencies')
// and checks it, throwing GenerationError for what cannot be generated.
BundleModel buildBundleModel(const std::string& bundleName,
                             const std::vector<std::pair<DocPtr, bool>>& documents,
                             const std::string& modelDirectory);

} // namespace velmora::BundleGen
