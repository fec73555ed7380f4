/*
 * Looks up native functions by key in four tables, one per kind of function, and keeps a
 * collection of objects without duplicates. The register functions write single entries, while
 * registerNatives takes over the tables of a whole other registry, by sharing them where it can
 * and entry by entry otherwise. Objects live in a set and in an order list, which have to grow
 * together.
 */
#include "velmora/Registry.h"

#include <utility>

namespace velmora::Core {

TypeFactory Registry::findTypeFactory(const std::string& key) const
{
    return m_typeFactories.find(key);
}

StaticFunction Registry::findStaticFunction(const std::string& key) const
{
    return m_staticFunctions.find(key);
}

BinaryOperatorFunction Registry::findBinaryOperator(const std::string& key) const
{
    return m_binaryOperators.find(key);
}

UnaryOperatorFunction Registry::findUnaryOperator(const std::string& key) const
{
    return m_unaryOperators.find(key);
}

void Registry::addObject(const std::shared_ptr<Object>& object)
{
    // The set decides what is new, so adding an object again leaves its first place in the order
    // list.
    if (m_objects.insert(object).second) {
        m_objectOrder.push_back(object);
    }
}

void Registry::addReachableObjects(const Object& from)
{
    // The walk appends to the order list just what it newly inserts into the set, which keeps the
    // two in step. `from` itself is added only when something it reaches holds it.
    from.collectReachableObjects(m_objects, m_objectOrder);
}

} // namespace velmora::Core

namespace velmora {

void registerTypeFactory(Core::Registry& context, const char* key, Core::TypeFactory factory)
{
    context.m_typeFactories.assign(key, factory);
}

void registerStaticFunction(Core::Registry& context, const char* key, Core::StaticFunction function)
{
    context.m_staticFunctions.assign(key, function);
}

void registerBinaryOperator(Core::Registry& context, const char* key,
                            Core::BinaryOperatorFunction function)
{
    context.m_binaryOperators.assign(key, function);
}

void registerUnaryOperator(Core::Registry& context, const char* key,
                           Core::UnaryOperatorFunction function)
{
    context.m_unaryOperators.assign(key, function);
}

void registerNatives(Core::Registry& context, std::shared_ptr<const Core::Registry> natives)
{
    if (natives.get() == &context)
        return; // its own natives over themselves change nothing
    const bool holdsOwn =
        context.m_typeFactories.hasOwnEntries() || context.m_staticFunctions.hasOwnEntries() ||
        context.m_binaryOperators.hasOwnEntries() || context.m_unaryOperators.hasOwnEntries();
    // Natives that read through to a registry of their own are not shared onward; they take the
    // assignAll path.
    const bool nativesLayered = natives->m_shared != nullptr;
    // Sharing the same natives again is fine, but a context that already reads through to a
    // different registry is not switched over.
    if (!holdsOwn && !nativesLayered && (!context.m_shared || context.m_shared == natives)) {
        // Nothing registered here yet to replace: read through to the natives instead.
        context.m_typeFactories.share(natives->m_typeFactories);
        context.m_staticFunctions.share(natives->m_staticFunctions);
        context.m_binaryOperators.share(natives->m_binaryOperators);
        context.m_unaryOperators.share(natives->m_unaryOperators);
        // Holding the pointer keeps the shared tables alive while this registry reads from them.
        // The move comes last because the lines above still use `natives`.
        context.m_shared = std::move(natives);
        return;
    }
    context.m_typeFactories.assignAll(natives->m_typeFactories);
    context.m_staticFunctions.assignAll(natives->m_staticFunctions);
    context.m_binaryOperators.assignAll(natives->m_binaryOperators);
    context.m_unaryOperators.assignAll(natives->m_unaryOperators);
}

} // namespace velmora
