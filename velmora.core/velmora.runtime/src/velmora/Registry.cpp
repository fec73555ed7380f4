#include "velmora/Registry.h"

namespace velmora::Core {

namespace {

template <typename Function>
Function find(const std::unordered_map<std::string, Function>& functions, const std::string& key)
{
    const auto found = functions.find(key);
    return found == functions.end() ? nullptr : found->second;
}

} // namespace

TypeFactory Registry::findTypeFactory(const std::string& key) const
{
    return find(m_typeFactories, key);
}

StaticFunction Registry::findStaticFunction(const std::string& key) const
{
    return find(m_staticFunctions, key);
}

BinaryOperatorFunction Registry::findBinaryOperator(const std::string& key) const
{
    return find(m_binaryOperators, key);
}

UnaryOperatorFunction Registry::findUnaryOperator(const std::string& key) const
{
    return find(m_unaryOperators, key);
}

void Registry::addObject(const std::shared_ptr<Object>& object)
{
    if (m_objects.insert(object).second) {
        m_objectOrder.push_back(object);
    }
}

void Registry::addReachableObjects(const Object& from)
{
    from.collectReachableObjects(m_objects, m_objectOrder);
}

} // namespace velmora::Core

namespace velmora {

void registerTypeFactory(Core::Registry& context, const char* key, Core::TypeFactory factory)
{
    context.m_typeFactories.insert_or_assign(key, factory);
}

void registerStaticFunction(Core::Registry& context, const char* key, Core::StaticFunction function)
{
    context.m_staticFunctions.insert_or_assign(key, function);
}

void registerBinaryOperator(Core::Registry& context, const char* key,
                            Core::BinaryOperatorFunction function)
{
    context.m_binaryOperators.insert_or_assign(key, function);
}

void registerUnaryOperator(Core::Registry& context, const char* key,
                           Core::UnaryOperatorFunction function)
{
    context.m_unaryOperators.insert_or_assign(key, function);
}

} // namespace velmora
