#pragma once

// velmora::Core::Object: the base class of every evaluated model object.
//
// Generated model classes keep their declared fields as typed members and override the
// field operations for them; every name a class does not know ends up in the dynamic-field
// map of this base. The contract every generated class follows:
// - the constructor appends the class's fully qualified name to the type names with
//   appendTypeName<Class>, so that all objects of the class share one chain;
// - setDynamic / getDynamic handle the class's own field names and pass every other name to
//   the direct base class;
// - extractEntriesTo lists the fields of the whole class chain in byte order of their names
//   (values read through getDynamic) and then calls Object::extractEntriesTo;
// - extractObjectFieldsTo lists the single-object fields of the whole class chain (empty ones
//   included, arrays not) in byte order of their names, each as the most derived class narrows
//   it, and then calls Object::extractObjectFieldsTo; the intermediate bases are not called;
// - extractArrayObjectsTo lists the objects held in the object-array fields of the whole class
//   chain (fields in byte order of their names, elements in order, empty ones skipped), each
//   field read as extractEntriesTo reads it, and then calls Object::extractArrayObjectsTo; the
//   intermediate bases are not called. It lists the same objects, in the same order, as the
//   arrays among the entries of extractEntriesTo, without building the entries;
// - lendObjectFieldsTo and lendArrayObjectsTo list what extractObjectFieldsTo (empty ones
//   skipped) and extractArrayObjectsTo list, in the same order, lent from the members in place
//   (LentObjects.h), the dynamic fields through lendDynamicObjectsTo and
//   lendDynamicArrayObjectsTo;
// - callDynamic looks the name up in the class's own MethodTable only (callMethod,
//   MethodTable.h);
// - a class with its own on_init overrides triggerOnInit: when not yet initialised it calls
//   its own on_init and then the direct base class's triggerOnInit; every other class inherits
//   triggerOnInit, so subclasses keep the hook.
// GeneratedClass.h holds the shared implementation of the field operations.

#include "velmora/Any.h"
#include "velmora/DeclaredMembers.h"
#include "velmora/DynamicFields.h"
#include "velmora/JsonOptions.h"
#include "velmora/LentObjects.h"
#include "velmora/Node.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace velmora::Core {

class RuntimeContext;

// A set of objects keyed by their address.
using ObjectSet = std::unordered_set<std::shared_ptr<Object>>;

class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // The virtual operations, in their fixed order.
    virtual ~Object();
    // Per-class initialisation hook; the base version sets the uuid for the object's name.
    virtual void on_init(RuntimeContext& context);
    // Stores a member value; the base version moves it into m_dynamicFields (a new name takes
    // its place in member order, a known one keeps it). An Object that is this object or one of
    // its owners, alone or in an array, is stored as a Reference (MemberPtr.h).
    virtual void setDynamic(const std::string& name, Any&& value);
    // Appends the object-valued members; the base version lists the dynamic Objects, in member
    // order.
    virtual void extractObjectFieldsTo(std::vector<std::shared_ptr<Object>>& objects) const;
    // Appends every member with its value; the base version lists the dynamic fields, in member
    // order.
    virtual void extractEntriesTo(std::vector<std::pair<std::string, Any>>& entries) const;
    // Reads a member; a dynamic Object comes back as a Reference, a missing name as Undefined.
    virtual Any getDynamic(const std::string& name) const;
    // Calls a native method of the object's class; the base version finds none.
    virtual Any callDynamic(const std::string& name, const std::vector<Any>& arguments);
    // One-time initialisation: sets initialised and the uuid, once.
    virtual void triggerOnInit(RuntimeContext& context);
    // Appends the Objects held in array-valued members, arrays inside arrays included; the base
    // version lists those of the dynamic arrays, in member order. References are not listed.
    virtual void extractArrayObjectsTo(std::vector<std::shared_ptr<Object>>& objects) const;
    // Lends the objects extractObjectFieldsTo lists, empty ones skipped, and
    // extractArrayObjectsTo lists (LentObjects.h). The base versions keep what those list, so
    // that a class listing objects of its own there is still read right; generated classes lend
    // their members in place.
    virtual void lendObjectFieldsTo(LentObjects& objects) const;
    virtual void lendArrayObjectsTo(LentObjects& objects) const;
    // Lends what the base versions of extractObjectFieldsTo and extractArrayObjectsTo list: the
    // dynamic Objects, the Objects of the dynamic arrays.
    void lendDynamicObjectsTo(LentObjects& objects) const;
    void lendDynamicArrayObjectsTo(LentObjects& objects) const;

    // The fully qualified class names of the class chain, most basic first; one list per class,
    // shared by all its objects.
    const std::vector<std::string>& getTypeNames() const { return *m_typeNames; }
    bool isInitialized() const { return m_initialized; }

    const std::string& getName() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& getUuid() const { return m_uuid; }

    std::shared_ptr<Object> getOwner() const { return m_owner.lock(); }
    void setOwner(std::weak_ptr<Object> owner) { m_owner = std::move(owner); }
    // Whether this object is `object` or one of its owners, up the owner chain.
    bool ownsOrIs(const Object& object) const;
    // Stores again every member that refers to this object or one of its owners, so that it holds
    // it weakly; for an object made without owner (by a native or an initializer) that has just
    // been given one.
    void holdOwnersWeakly();

    const ModelDeclPtr& getDeclaration() const { return m_declaration; }
    void setDeclaration(ModelDeclPtr declaration) { m_declaration = std::move(declaration); }
    // The order of the dynamic members that the model declaration names (DynamicFields.h).
    void setMemberOrder(std::shared_ptr<const MemberOrder> order)
    {
        m_dynamicFields.setOrder(std::move(order));
    }

    const std::vector<AnnotationPtr>& getAnnotations() const { return m_annotations; }
    void addAnnotation(AnnotationPtr annotation) { m_annotations.push_back(std::move(annotation)); }
    // The annotations whose key is exactly `key`, in the order added.
    std::vector<AnnotationPtr> findAnnotations(const std::string& key) const;

    bool hasDeclaredMember(std::string_view name) const { return m_declaredMembers.contains(name); }
    void addDeclaredMember(std::string_view name) { m_declaredMembers.add(name); }

    // Value comparison of two objects of the same class chain whose members are all plain
    // values; an object, reference or array member makes the objects unequal.
    bool equals(const Object& other) const;

    // Follows a dotted member path from this object; empty when a step is not an object.
    std::shared_ptr<Object> resolveObjectPath(const std::string& path) const;

    // Adds every object reachable from this one through object-valued members and through
    // arrays, this object excluded. References are not followed.
    void collectReachableObjects(ObjectSet& objects) const;
    // The same, also appending each object it adds to the set to `added`, in the order first
    // reached.
    void collectReachableObjects(ObjectSet& objects,
                                 std::vector<std::shared_ptr<Object>>& added) const;
    // The same objects, each once, in the order the walk first reaches them (a repeatable order).
    std::vector<std::shared_ptr<Object>> reachableObjectsInOrder() const;
    // Calls `visit` with each of the same objects once, in the same order, as the walk reaches
    // it: no list of a large graph is built, each object is visited while it is still in the
    // cache, and it is lent (LentObjects.h), so that only the objects the visitor shares have
    // their reference counts touched. `visit` must not change the objects' members.
    using ReachedVisitor = std::function<void(const LentObject&)>;
    void forEachReachableObject(const ReachedVisitor& visit) const;

    // Typed queries (definitions in ObjectQueries.h).
    // The object-valued entries of extractEntriesTo that are a T, with their member names.
    template <typename T>
    std::vector<std::pair<std::string, std::shared_ptr<T>>> findEntriesOfType() const;
    // The objects of extractObjectFieldsTo that are a T, each once.
    template <typename T>
    std::vector<std::shared_ptr<T>> findObjectFieldsOfType() const;
    // The objects of reachableObjectsInOrder that are a T, in that order; never this object
    // itself.
    template <typename T>
    std::vector<std::shared_ptr<T>> findNestedObjectsOfType() const;

    // One line of JSON. With `writeNested` false, a nested object that has a uuid is written
    // as a stub of its name, uuid and type list.
    std::string toJson(bool writeNested) const;
    std::string toJson(const JsonOptions& options) const;

    using ObjectsBeingWritten = std::unordered_set<const Object*>;
    void writeMembersAsJson(std::ostream& out, ObjectsBeingWritten& beingWritten,
                            bool writeNested) const;
    static void writeValueAsJson(const Object& writer, std::ostream& out, const Any& value,
                                 ObjectsBeingWritten& beingWritten, bool writeNested);

protected:
    // Called by each constructor of a class chain, after its base's constructor: points the object
    // at the chain of `Class`, the base's chain followed by `name`. The chain is built on the first
    // construction of a `Class` (thread-safe) and shared by all objects of the class.
    template <typename Class>
    void appendTypeName(const char* name)
    {
        static_assert(std::is_base_of_v<Object, Class>);
        static const std::vector<std::string> chain = extendedTypeNames(name);
        m_typeNames = &chain;
    }

    // The class's chain of type names (appendTypeName), never null.
    const std::vector<std::string>* m_typeNames;
    bool m_initialized = false;
    // Members that no generated class holds as a typed field, in member order.
    DynamicFields m_dynamicFields;

private:
    // The object's type names followed by `name`.
    std::vector<std::string> extendedTypeNames(const char* name) const;

    std::vector<AnnotationPtr> m_annotations;
    DeclaredMembers m_declaredMembers;
    ModelDeclPtr m_declaration;
    std::string m_name;
    std::string m_uuid;
    std::weak_ptr<Object> m_owner;
};

} // namespace velmora::Core

#include "velmora/ObjectQueries.h"
