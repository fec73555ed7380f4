#include "kvoSDK/Assembly.h"

#include <algorithm>

namespace kvoSDK {
namespace {

template <typename T>
bool holds(const std::vector<kvo::ref_ptr<T>>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

template <typename T>
bool appendNew(std::vector<kvo::ref_ptr<T>>& list, T* item)
{
    if (!item || holds(list, item)) {
        return false;
    }
    list.emplace_back(item);
    return true;
}

template <typename T>
bool erase(std::vector<kvo::ref_ptr<T>>& list, const T* item)
{
    const auto it = std::find(list.begin(), list.end(), item);
    if (!item || it == list.end()) {
        return false;
    }
    list.erase(it);
    return true;
}

} // namespace

Assembly::Assembly(const kvo::Name& name)
    : m_name(name)
    , m_frame(new kvo::Frame())
{}

Assembly::~Assembly()
{
    for (const auto& assembly : m_assemblies) {
        assembly->m_parent = nullptr;
    }
}

bool Assembly::add(kvo::RigidBody* body)
{
    // A body's frame has a parent exactly while an assembly holds it.
    if (!body || body->getFrame()->getParent() || !appendNew(m_bodies, body)) {
        return false;
    }
    body->getFrame()->setParent(m_frame.get());
    return true;
}

bool Assembly::add(kvoCollide::Geometry* geometry)
{
    if (!geometry || geometry->getFrame()->getParent() || !appendNew(m_geometries, geometry)) {
        return false;
    }
    geometry->getFrame()->setParent(m_frame.get());
    return true;
}

bool Assembly::add(kvo::ObserverFrame* frame)
{
    return appendNew(m_observers, frame);
}

bool Assembly::add(kvo::MergedBody* mergedBody)
{
    return appendNew(m_mergedBodies, mergedBody);
}

bool Assembly::add(Assembly* assembly)
{
    if (!assembly || assembly->m_parent) {
        return false;
    }
    for (const Assembly* ancestor = this; ancestor; ancestor = ancestor->m_parent) {
        if (ancestor == assembly) {
            return false;
        }
    }
    m_assemblies.emplace_back(assembly);
    assembly->m_parent = this;
    assembly->getFrame()->setParent(m_frame.get());
    return true;
}

bool Assembly::remove(kvo::RigidBody* body)
{
    if (!erase(m_bodies, body)) {
        return false;
    }
    body->getFrame()->setParent(nullptr);
    return true;
}

bool Assembly::remove(kvoCollide::Geometry* geometry)
{
    if (!erase(m_geometries, geometry)) {
        return false;
    }
    geometry->getFrame()->setParent(nullptr);
    return true;
}

bool Assembly::remove(Assembly* assembly)
{
    // Keep the assembly alive while its links are cut.
    const AssemblyRef keep(assembly);
    if (!erase(m_assemblies, assembly)) {
        return false;
    }
    assembly->m_parent = nullptr;
    assembly->getFrame()->setParent(nullptr);
    return true;
}

template <typename T>
T* Assembly::find(const std::vector<kvo::ref_ptr<T>> Assembly::*list, const kvo::Name& name,
                  bool recursive) const
{
    for (const auto& item : this->*list) {
        if (item->getName() == name) {
            return item.get();
        }
    }
    if (recursive) {
        for (const auto& assembly : m_assemblies) {
            if (auto* found = assembly->find(list, name, true)) {
                return found;
            }
        }
    }
    return nullptr;
}

kvo::RigidBody* Assembly::getRigidBody(const kvo::Name& name, bool recursive) const
{
    return find(&Assembly::m_bodies, name, recursive);
}

kvo::ObserverFrame* Assembly::getObserverFrame(const kvo::Name& name, bool recursive) const
{
    return find(&Assembly::m_observers, name, recursive);
}

Assembly* Assembly::getAssembly(const kvo::Name& name, bool recursive) const
{
    return find(&Assembly::m_assemblies, name, recursive);
}

} // namespace kvoSDK
