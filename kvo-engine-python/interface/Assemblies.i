// Assemblies: named trees of engine objects. A power line comes to Python as a PowerLine, any
// other assembly as an Assembly; lists of engine objects come as tuples.

%{
#include "kvoPowerLine/PowerLine.h"
#include "kvoSDK/Assembly.h"
#include "kvoVehicle/Track.h"
#include "velmora/EchoedText.h"

#include <string>
#include <vector>

namespace kvoengine {

// The classes an assembly comes to Python as.
struct AssemblyTypes {
    swig_type_info* assembly;
    swig_type_info* powerLine;
    swig_type_info* track;
};

// The Python object of an assembly: a PowerLine or a Track for those, else an Assembly. The
// engine reference it holds is taken by the wrapper (%newobject and the ref feature).
inline PyObject* assemblyObject(kvoSDK::Assembly* assembly, const AssemblyTypes& types, int owner)
{
    if (auto* line = dynamic_cast<kvoPowerLine::PowerLine*>(assembly))
        return SWIG_NewPointerObj(line, types.powerLine, owner);
    if (auto* track = dynamic_cast<kvoVehicle::Track*>(assembly))
        return SWIG_NewPointerObj(track, types.track, owner);
    return SWIG_NewPointerObj(assembly, types.assembly, owner);
}

// A tuple of the objects, in order, each made by `wrap` as an owner of one more engine reference.
template <typename T, typename Wrap>
PyObject* engineTuple(const std::vector<kvo::ref_ptr<T>>& objects, Wrap wrap)
{
    PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(objects.size()));
    for (std::size_t i = 0; tuple && i < objects.size(); ++i) {
        T* object = objects[i].get();
        PyObject* item = wrap(object);
        if (item == nullptr) {
            Py_DECREF(tuple);
            return nullptr;
        }
        if (object != nullptr)
            object->ref();
        PyTuple_SET_ITEM(tuple, static_cast<Py_ssize_t>(i), item);
    }
    return tuple;
}

// The one object of kind T that `name` names (kvoSDK::Assembly::findNamed), null for none.
// Raises LookupError listing the keys of all when it names several: picking one would hand out
// an arbitrary object.
template <typename T>
T* uniqueNamed(const kvoSDK::Assembly& assembly, const kvo::Name& name, bool recursive, const char* kind)
{
    const auto found = assembly.findNamed<T>(name, recursive);
    if (found.size() <= 1)
        return found.empty() ? nullptr : found.front().object;
    // The names and keys are echoed as every message echoes input, and only the first keys
    // listed: a name that a thousand objects share gives a line, not a page.
    constexpr std::size_t listedKeys = 8;
    std::string keys;
    for (std::size_t i = 0; i < found.size() && i < listedKeys; ++i)
        keys += (i == 0 ? "" : ", ") + velmora::echoed(found[i].key);
    if (found.size() > listedKeys)
        keys += " and " + std::to_string(found.size() - listedKeys) + " more";
    PyErr_Format(PyExc_LookupError, "'%s' names %zu %s of the assembly '%s': %s; ask for one by its key",
                 velmora::echoed(name.str()).c_str(), found.size(), kind,
                 velmora::echoed(assembly.getName().str()).c_str(), keys.c_str());
    throw kvovelmora::python::PythonError();
}

} // namespace kvoengine
%}


%define %assembly_types
kvoengine::AssemblyTypes{$descriptor(kvoSDK::Assembly *), $descriptor(kvoPowerLine::PowerLine *),
                         $descriptor(kvoVehicle::Track *)}
%enddef

%typemap(out, noblock=1) kvoSDK::Assembly * {
  $result = kvoengine::assemblyObject($1, %assembly_types, $owner);
}

%typemap(out, noblock=1) std::vector< kvo::ref_ptr< kvoSDK::Assembly > > const & {
  {
    const kvoengine::AssemblyTypes types = %assembly_types;
    $result = kvoengine::engineTuple(*$1, [&](kvoSDK::Assembly *assembly) {
      return kvoengine::assemblyObject(assembly, types, SWIG_POINTER_OWN);
    });
  }
}
%typemap(out, noblock=1) std::vector< kvo::ref_ptr< kvo::RigidBody > > const & {
  {
    swig_type_info *bodyType = $descriptor(kvo::RigidBody *);
    $result = kvoengine::engineTuple(*$1, [&](kvo::RigidBody *body) {
      return SWIG_NewPointerObj(body, bodyType, SWIG_POINTER_OWN);
    });
  }
}

%newobject kvoSDK::Assembly::getRigidBody;
%newobject kvoSDK::Assembly::getAssembly;
%newobject kvoSDK::Assembly::getConstraint;
%newobject kvoSDK::Assembly::getParent;

namespace kvoSDK {

%nodefaultctor Assembly;
class Assembly : public kvo::Referenced, public kvoStream::Serializable {
public:
    const kvo::Name& getName() const;
    const std::vector< kvo::ref_ptr< kvo::RigidBody > >& getRigidBodies() const;
    const std::vector< kvo::ref_ptr< kvoSDK::Assembly > >& getAssemblies() const;
    %extend {
        // By name among the assembly's own objects; with `recursive`, among its sub-assemblies'
        // too, by name or by key ("arm./j2.mate", the key `velmora --simulate` prints). None
        // when nothing has the name, LookupError when several have it.
        kvo::RigidBody* getRigidBody(const kvo::Name& name, bool recursive = false) const
        {
            return kvoengine::uniqueNamed<kvo::RigidBody>(*$self, name, recursive, "rigid bodies");
        }
        kvoSDK::Assembly* getAssembly(const kvo::Name& name, bool recursive = false) const
        {
            return kvoengine::uniqueNamed<kvoSDK::Assembly>(*$self, name, recursive, "assemblies");
        }
        kvo::Constraint* getConstraint(const kvo::Name& name, bool recursive = false) const
        {
            return kvoengine::uniqueNamed<kvo::Constraint>(*$self, name, recursive, "constraints");
        }
    }
    kvoSDK::Assembly* getParent() const;
};

} // namespace kvoSDK

namespace kvoPowerLine {

%nodefaultctor PowerLine;
class PowerLine : public kvoSDK::Assembly {
};

} // namespace kvoPowerLine
