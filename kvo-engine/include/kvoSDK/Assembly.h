#pragma once

#include "kvo/Constraint.h"
#include "kvo/Constraint1DOF.h"
#include "kvo/Frame.h"
#include "kvo/MergedBody.h"
#include "kvo/Name.h"
#include "kvo/ObserverFrame.h"
#include "kvo/Referenced.h"
#include "kvo/RigidBody.h"
#include "kvo/ref_ptr.h"
#include "kvoCollide/Geometry.h"
#include "kvoStream/Serializable.h"
#include "kvoTerrain/Terrain.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace kvoSDK {

class Assembly;
using AssemblyRef = kvo::ref_ptr<Assembly>;

// An object of an assembly's tree under its key below that assembly: the names of the
// sub-assemblies leading to it and its own name, joined with "." ("arm./j2.mate").
template <typename T>
struct Keyed {
    std::string key;
    T* object = nullptr;
};

// A named tree of engine objects with a frame of its own. Each kind is listed in the order it
// was added. Bodies, free geometries and sub-assemblies are placed relative to its frame.
class Assembly : public kvo::Referenced, public kvoStream::Serializable {
public:
    explicit Assembly(const kvo::Name& name = kvo::Name());

    const kvo::Name& getName() const { return m_name; }
    void setName(const kvo::Name& name) { m_name = name; }
    kvo::Frame* getFrame() const { return m_frame.get(); }

    // Each add is false (and changes nothing) for a null object or one already added. A
    // body or geometry in another assembly, a geometry on a body, and an assembly that already
    // has a parent or is this one or one of its ancestors are refused too.
    bool add(kvo::RigidBody* body);
    bool add(kvoCollide::Geometry* geometry);
    bool add(kvo::ObserverFrame* frame);
    bool add(kvo::MergedBody* mergedBody);
    bool add(Assembly* assembly);
    bool add(kvo::Constraint* constraint);
    bool add(kvoTerrain::Terrain* terrain);

    bool remove(kvo::RigidBody* body);
    bool remove(kvoCollide::Geometry* geometry);
    bool remove(Assembly* assembly);

    const kvo::RigidBodyRefVector& getRigidBodies() const { return m_bodies; }
    const kvoCollide::GeometryRefVector& getGeometries() const { return m_geometries; }
    const std::vector<kvo::ObserverFrameRef>& getObserverFrames() const { return m_observers; }
    const std::vector<kvo::MergedBodyRef>& getMergedBodies() const { return m_mergedBodies; }
    const std::vector<AssemblyRef>& getAssemblies() const { return m_assemblies; }
    const kvo::ConstraintRefVector& getConstraints() const { return m_constraints; }
    const std::vector<kvoTerrain::TerrainRef>& getTerrains() const { return m_terrains; }
    Assembly* getParent() const { return m_parent; }

    // By name; the recursive forms search this assembly first, then each sub-assembly depth
    // first in add order. Null when none has the name.
    kvo::RigidBody* getRigidBody(const kvo::Name& name, bool recursive = false) const;
    kvo::ObserverFrame* getObserverFrame(const kvo::Name& name, bool recursive = false) const;
    Assembly* getAssembly(const kvo::Name& name, bool recursive = false) const;
    kvo::Constraint* getConstraint(const kvo::Name& name, bool recursive = false) const;
    // The constraint getConstraint finds, when it has one degree of freedom; else null.
    kvo::Constraint1DOF* getConstraint1DOF(const kvo::Name& name, bool recursive = false) const;

    // The objects of one kind (kvo::RigidBody, kvo::Constraint or Assembly) of this assembly and
    // its sub-assemblies under their keys: each sub-assembly's before the assembly's own, depth
    // first in add order, as a mapper adds them.
    template <typename T>
    std::vector<Keyed<T>> getKeyed() const;
    // The objects of one kind that `name` names, in the order of getKeyed: this assembly's by
    // their names and, when recursive, its sub-assemblies' by their names or their keys. More
    // than one: the name is ambiguous.
    template <typename T>
    std::vector<Keyed<T>> findNamed(const kvo::Name& name, bool recursive = false) const;

    ~Assembly() override;

private:
    template <typename T>
    bool place(std::vector<kvo::ref_ptr<T>>& list, T* item);
    template <typename T>
    bool unplace(std::vector<kvo::ref_ptr<T>>& list, T* item);
    // Appends an observer frame, merged body, constraint or terrain not yet held.
    template <typename T>
    bool appendNew(std::vector<kvo::ref_ptr<T>>& list, T* item);
    template <typename T>
    T* find(const std::vector<kvo::ref_ptr<T>> Assembly::*list, const kvo::Name& name,
            bool recursive) const;
    // The list of objects of kind T (getKeyed).
    template <typename T>
    const std::vector<kvo::ref_ptr<T>>& listOf() const;
    template <typename T>
    void collectKeyed(const std::string& prefix, std::vector<Keyed<T>>& keyed) const;

    kvo::Name m_name;
    kvo::FrameRef m_frame;
    Assembly* m_parent = nullptr;
    kvo::RigidBodyRefVector m_bodies;
    kvoCollide::GeometryRefVector m_geometries;
    std::vector<kvo::ObserverFrameRef> m_observers;
    std::vector<kvo::MergedBodyRef> m_mergedBodies;
    std::vector<AssemblyRef> m_assemblies;
    kvo::ConstraintRefVector m_constraints;
    std::vector<kvoTerrain::TerrainRef> m_terrains;
    // The observer frames, merged bodies, constraints and terrains held, for the membership
    // test only: the lists keep the order.
    std::unordered_set<const kvo::Referenced*> m_others;
};

} // namespace kvoSDK
