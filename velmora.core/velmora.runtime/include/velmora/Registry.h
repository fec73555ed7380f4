#pragma once

// velmora::Core::Registry: the registry of the native code that bundles provide
// (type factories, static functions, operators) and the set of all evaluated objects.
// Bundles fill it through the register* functions of Registry.h; the evaluator looks
// functions up by exact key.

#include "velmora/Any.h"
#include "velmora/MethodTable.h"
#include "velmora/NativeMap.h"
#include "velmora/Object.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace velmora::Core {

// Native function types. Arguments are copies the function owns; results are new values.
using TypeFactory = std::shared_ptr<Object> (*)();
using StaticFunction = Any (*)(std::vector<Any> arguments);
using BinaryOperatorFunction = Any (*)(Any left, Any right);
using UnaryOperatorFunction = Any (*)(Any operand);

class Registry;

} // namespace velmora::Core

namespace velmora {

// Registration of a bundle's native code. Each function enters the function under the key,
// replacing whatever an earlier registration of the same key stored: the last one wins.
//
// Key formats:
//   type factory      "Physics3D::Bodies::RigidBody"        (full model name joined with "::")
//   static function   "Math::Quat::from_xyzw"               (factory key, "::", function name)
//   binary operator   "Math::operator_*::Real::Math.Vec3"   (namespace, operator, left, right)
//   unary operator    "Math::operator_-::Math.Vec3"
// Native methods go into the class's own MethodTable (MethodTable.h).
void registerTypeFactory(Core::Registry& context, const char* key, Core::TypeFactory factory);
void registerStaticFunction(Core::Registry& context, const char* key,
                            Core::StaticFunction function);
void registerBinaryOperator(Core::Registry& context, const char* key,
                            Core::BinaryOperatorFunction function);
void registerUnaryOperator(Core::Registry& context, const char* key,
                           Core::UnaryOperatorFunction function);

// Registers every native of `natives` as if each of its keys were registered now, one after the
// other: they replace the context's earlier entries of the same keys, and later registrations
// replace them. When the context holds no natives yet, `natives` is shared rather than copied:
// lookups read through to it, so it must not change afterwards. Objects are not registered.
void registerNatives(Core::Registry& context, std::shared_ptr<const Core::Registry> natives);

} // namespace velmora

namespace velmora::Core {

class Registry {
public:
    // Each lookup compares the key byte for byte and gives nullptr when nothing is registered.
    TypeFactory findTypeFactory(const std::string& key) const;
    StaticFunction findStaticFunction(const std::string& key) const;
    BinaryOperatorFunction findBinaryOperator(const std::string& key) const;
    UnaryOperatorFunction findUnaryOperator(const std::string& key) const;

    // The number of keys in each map.
    std::size_t getTypeFactoryCount() const { return m_typeFactories.size(); }
    std::size_t getStaticFunctionCount() const { return m_staticFunctions.size(); }
    std::size_t getBinaryOperatorCount() const { return m_binaryOperators.size(); }
    std::size_t getUnaryOperatorCount() const { return m_unaryOperators.size(); }

    // Every object of the evaluated model(s), each once; the evaluator adds, the loader reads.
    const ObjectSet& getObjects() const { return m_objects; }
    // The same objects in the order added, which is the same in every run.
    const std::vector<std::shared_ptr<Object>>& getObjectsInOrder() const { return m_objectOrder; }
    // Adds the object when it is not there yet.
    void addObject(const std::shared_ptr<Object>& object);
    // Adds every object reachable from `from` (Object::collectReachableObjects) that is not there
    // yet, in the order first reached; `from` itself is not added.
    void addReachableObjects(const Object& from);

private:
    friend void velmora::registerTypeFactory(Core::Registry&, const char*, Core::TypeFactory);
    friend void velmora::registerStaticFunction(Core::Registry&, const char*, Core::StaticFunction);
    friend void velmora::registerBinaryOperator(Core::Registry&, const char*,
                                                Core::BinaryOperatorFunction);
    friend void velmora::registerUnaryOperator(Core::Registry&, const char*,
                                               Core::UnaryOperatorFunction);
    friend void velmora::registerNatives(Core::Registry&, std::shared_ptr<const Core::Registry>);

    NativeMap<TypeFactory> m_typeFactories;
    NativeMap<StaticFunction> m_staticFunctions;
    NativeMap<BinaryOperatorFunction> m_binaryOperators;
    NativeMap<UnaryOperatorFunction> m_unaryOperators;
    // The registry whose natives the maps above read through to, kept alive here.
    std::shared_ptr<const Registry> m_shared;
    ObjectSet m_objects;
    std::vector<std::shared_ptr<Object>> m_objectOrder;
};

} // namespace velmora::Core
