// Model objects handed to Python as their most derived class known to the shared type table:
// the type names of the object (velmora::Core::Object first, the most derived class last) are
// walked from the last, and the first whose holder type "std::shared_ptr< X > *" a module of the
// process knows, and whose holder this module can make, wins; the base always does. Each model
// class's holder type converts to the holder types of its model bases (ModelTypes.i, written from
// the generated classes).

%include "OwnedHolders.i"

%{
#include "velmora/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kvovelmora::python {

using ModelHolderMaker = void* (*)(const std::shared_ptr<velmora::Core::Object>& object);

template <typename Model>
void* makeModelHolder(const std::shared_ptr<velmora::Core::Object>& object)
{
    return new std::shared_ptr<Model>(std::dynamic_pointer_cast<Model>(object));
}

// A model class by its qualified name, the maker of its holder and the deletion of that holder.
struct ModelClass {
    const char* name;
    ModelHolderMaker make;
    PyMethodDef* deletion;
};

std::string holderTypeName(std::string_view modelClass)
{
    return "std::shared_ptr< " + std::string(modelClass) + " > *";
}

} // namespace kvovelmora::python
%}

// %model_base_cast(TYPE, BASE): a holder of a TYPE object passes as a holder of BASE, through a
// new shared pointer that the conversion frees after the call.
%define %model_base_cast(TYPE, BASE)
%types(std::shared_ptr< TYPE > = std::shared_ptr< BASE >) %{
  *newmemory = SWIG_CAST_NEW_MEMORY;
  return new std::shared_ptr< BASE >(*static_cast< std::shared_ptr< TYPE > * >($from));
%}
%enddef

%include "ModelTypes.i"

%{
namespace kvovelmora::python {

const std::unordered_map<std::string_view, const ModelClass*>& modelClassesByName()
{
    static const auto byName = [] {
        std::unordered_map<std::string_view, const ModelClass*> classes;
        for (const ModelClass& modelClass : modelClasses)
            classes.emplace(modelClass.name, &modelClass);
        return classes;
    }();
    return byName;
}

// The most derived class of a chain of type names that the module can make holders of, with its
// type record; none (nulls) when no class of the chain is known.
struct MostDerivedClass {
    const ModelClass* modelClass = nullptr;
    swig_type_info* type = nullptr;
};

MostDerivedClass findMostDerivedClass(const std::vector<std::string>& names)
{
    const auto& classes = modelClassesByName();
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        const auto found = classes.find(*name);
        if (found == classes.end())
            continue;
        if (swig_type_info* type = SWIG_TypeQuery(holderTypeName(*name).c_str()))
            return {found->second, type};
    }
    return {};
}

// None for an empty pointer, else a new owned holder of the most derived class found. The class
// found is kept for each chain: a class's chain of type names is one for all its objects and
// lives as long as the process, and the records of the shared type table do too. Every call runs
// with the interpreter lock held.
PyObject* mostDerivedModelObject(const std::shared_ptr<velmora::Core::Object>& object,
                                 swig_type_info* objectType)
{
    if (!object)
        return SWIG_Py_Void();
    static std::unordered_map<const std::vector<std::string>*, MostDerivedClass> found;
    const auto& names = object->getTypeNames();
    auto known = found.find(&names);
    if (known == found.end())
        known = found.emplace(&names, findMostDerivedClass(names)).first;
    if (const MostDerivedClass& derived = known->second; derived.modelClass != nullptr)
        return SWIG_NewPointerObj(derived.modelClass->make(object), derived.type, SWIG_POINTER_OWN);
    return SWIG_NewPointerObj(new std::shared_ptr<velmora::Core::Object>(object), objectType,
                              SWIG_POINTER_OWN);
}

// Every model class's holders are deleted when their pointer objects die.
void deleteModelHolders()
{
    for (const ModelClass& modelClass : modelClasses)
        holderDeletions().emplace_back(holderTypeName(modelClass.name), modelClass.deletion);
}

} // namespace kvovelmora::python
%}

// A model object result handed over as its most derived class.
%typemap(out, noblock=1) kvovelmora::python::MostDerivedObject {
  $result = kvovelmora::python::mostDerivedModelObject($1, $descriptor(std::shared_ptr< velmora::Core::Object > *));
}
