#include "kvoSDK/Assembly.h"
#include "kvoSDK/KeyPiece.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

namespace kvoSDK {

std::string keyPiece(const std::string& name)
{
    return name.find('.') == std::string::npos ? name : "`" + name + "`";
}

// A body, free geometry or sub-assembly is held by the assembly whose frame is its frame's
// parent: that parent is the membership test, in constant time.
template <typename T>
bool Assembly::place(std::vector<kvo::ref_ptr<T>>& list, T* item)
{
    // Frame::setParent refuses a cycle: an assembly into itself or into a descendant.
    if (!item || item->getFrame()->getParent() || !item->getFrame()->setParent(m_frame.get())) {
        return false;
    }
    list.emplace_back(item);
    return true;
}

template <typename T>
bool Assembly::unplace(std::vector<kvo::ref_ptr<T>>& list, T* item)
{
    if (!item || item->getFrame()->getParent() != m_frame.get()) {
        return false;
    }
    item->getFrame()->setParent(nullptr);
    // From the back: emptying an assembly from its last member on costs no shifting.
    list.erase(std::next(std::find(list.rbegin(), list.rend(), item)).base());
    return true;
}

template <typename T>
bool Assembly::appendNew(std::vector<kvo::ref_ptr<T>>& list, T* item)
{
    if (!item || !m_others.insert(item).second) {
        return false;
    }
    list.emplace_back(item);
    return true;
}

Assembly::Assembly(const kvo::Name& name)
    : m_name(name)
    , m_frame(new kvo::Frame())
{}

namespace {

// Lets go of each member of a list after `leave` (which places it in the world again), both in
// one pass from the first on, so that a member of a large assembly is loaded once to leave and
// to die. Members that live on may join another assembly.
template <typename T, typename Leave>
void releaseAll(std::vector<kvo::ref_ptr<T>>& list, Leave leave)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        leave(*list[i]);
        list[i] = nullptr;
    }
}

} // namespace

Assembly::~Assembly()
{
    // Constraints first: they hold bodies, which then die with the pass over the bodies.
    releaseAll(m_constraints, [](kvo::Constraint&) {});
    releaseAll(m_bodies, [](kvo::RigidBody& body) { body.getFrame()->setParent(nullptr); });
    releaseAll(m_geometries,
               [](kvoCollide::Geometry& geometry) { geometry.getFrame()->setParent(nullptr); });
    releaseAll(m_assemblies, [](Assembly& assembly) {
        assembly.m_parent = nullptr;
        assembly.getFrame()->setParent(nullptr);
    });
}

bool Assembly::add(kvo::RigidBody* body)
{
    return place(m_bodies, body);
}

bool Assembly::add(kvoCollide::Geometry* geometry)
{
    return place(m_geometries, geometry);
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
    if (!place(m_assemblies, assembly)) {
        return false;
    }
    assembly->m_parent = this;
    return true;
}

bool Assembly::add(kvo::Constraint* constraint)
{
    return appendNew(m_constraints, constraint);
}

bool Assembly::add(kvoTerrain::Terrain* terrain)
{
    return appendNew(m_terrains, terrain);
}

bool Assembly::remove(kvo::RigidBody* body)
{
    return unplace(m_bodies, body);
}

bool Assembly::remove(kvoCollide::Geometry* geometry)
{
    return unplace(m_geometries, geometry);
}

bool Assembly::remove(Assembly* assembly)
{
    // Keep the assembly alive while its links are cut.
    const AssemblyRef keep(assembly);
    if (!unplace(m_assemblies, assembly)) {
        return false;
    }
    assembly->m_parent = nullptr;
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

kvo::Constraint* Assembly::getConstraint(const kvo::Name& name, bool recursive) const
{
    return find(&Assembly::m_constraints, name, recursive);
}

kvo::Constraint1DOF* Assembly::getConstraint1DOF(const kvo::Name& name, bool recursive) const
{
    return dynamic_cast<kvo::Constraint1DOF*>(getConstraint(name, recursive));
}

template <>
const std::vector<kvo::RigidBodyRef>& Assembly::listOf<kvo::RigidBody>() const
{
    return m_bodies;
}

template <>
const std::vector<kvo::ConstraintRef>& Assembly::listOf<kvo::Constraint>() const
{
    return m_constraints;
}

template <>
const std::vector<AssemblyRef>& Assembly::listOf<Assembly>() const
{
    return m_assemblies;
}

template <typename T>
void Assembly::collectKeyed(const std::string& prefix, std::vector<Keyed<T>>& keyed) const
{
    for (const auto& assembly : m_assemblies) {
        assembly->collectKeyed(prefix + keyPiece(assembly->getName().str()) + ".", keyed);
    }
    for (const auto& item : listOf<T>()) {
        keyed.push_back({prefix + keyPiece(item->getName().str()), item.get()});
    }
}

template <typename T>
std::vector<Keyed<T>> Assembly::getKeyed() const
{
    std::vector<Keyed<T>> keyed;
    collectKeyed("", keyed);
    return keyed;
}

template <typename T>
std::vector<Keyed<T>> Assembly::findNamed(const kvo::Name& name, bool recursive) const
{
    std::vector<Keyed<T>> found;
    if (!recursive) {
        for (const auto& item : listOf<T>()) {
            if (item->getName() == name) {
                found.push_back({name.str(), item.get()});
            }
        }
        return found;
    }
    for (auto& keyed : getKeyed<T>()) {
        if (keyed.key == name.str() || keyed.object->getName() == name) {
            found.push_back(std::move(keyed));
        }
    }
    return found;
}

template std::vector<Keyed<kvo::RigidBody>> Assembly::getKeyed() const;
template std::vector<Keyed<kvo::Constraint>> Assembly::getKeyed() const;
template std::vector<Keyed<Assembly>> Assembly::getKeyed() const;
template std::vector<Keyed<kvo::RigidBody>> Assembly::findNamed(const kvo::Name&, bool) const;
template std::vector<Keyed<kvo::Constraint>> Assembly::findNamed(const kvo::Name&, bool) const;
template std::vector<Keyed<Assembly>> Assembly::findNamed(const kvo::Name&, bool) const;

} // namespace kvoSDK
