#include "kvoSDK/Assembly.h"

#include <algorithm>

namespace kvoSDK {
template <typename T>
bool Assembly::appendNew(std::vector<kvo::ref_ptr<T>>& list, T* item)
{
    if (!item || !m_members.insert(item).second) {
        return false;
    }
    list.emplace_back(item);
    return true;
}

template <typename T>
bool Assembly::removeMember(std::vector<kvo::ref_ptr<T>>& list, T* item)
{
    if (!item || m_members.erase(item) == 0) {
        return false;
    }
    list.erase(std::find(list.begin(), list.end(), item));
    return true;
}

Assembly::Assembly(const kvo::Name& name)
    : m_name(name)
    , m_frame(new kvo::Frame())
{}

Assembly::~Assembly()
{
    // Members that live on are placed in the world again and may join another assembly.
    for (const auto& body : m_bodies) {
        body->getFrame()->setParent(nullptr);
    }
    for (const auto& geometry : m_geometries) {
        geometry->getFrame()->setParent(nullptr);
    }
    for (const auto& assembly : m_assemblies) {
        assembly->m_parent = nullptr;
        assembly->getFrame()->setParent(nullptr);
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
    appendNew(m_assemblies, assembly);
    assembly->m_parent = this;
    assembly->getFrame()->setParent(m_frame.get());
    return true;
}

bool Assembly::remove(kvo::RigidBody* body)
{
    if (!removeMember(m_bodies, body)) {
        return false;
    }
    body->getFrame()->setParent(nullptr);
    return true;
}

bool Assembly::remove(kvoCollide::Geometry* geometry)
{
    if (!removeMember(m_geometries, geometry)) {
        return false;
    }
    geometry->getFrame()->setParent(nullptr);
    return true;
}

bool Assembly::remove(Assembly* assembly)
{
    // Keep the assembly alive while its links are cut.
    const AssemblyRef keep(assembly);
    if (!removeMember(m_assemblies, assembly)) {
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
