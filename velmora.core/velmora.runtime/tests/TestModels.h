/*
 * Gives the tests two classes whose fields can be reached both as C++ members and by name. Each
 * override of the named access deals with the fields of its own class and hands other names to
 * Object; the extract methods add their own fields first and then call Object. Named calls go
 * through one static method table per class, which the tests fill.
 */
#pragma once

// Small model classes written the way generated bundle classes are, for the tests.

#include "velmora/MethodTable.h"
#include "velmora/Object.h"
#include "velmora/RuntimeContext.h"

namespace velmora::Core::test {

// A class with one real field and native methods.
class Vec : public Object {
public:
    static inline MethodTable methods;

    // Runs after the constructor of Object, so the name of the most derived class is the last one
    // in the list.
    Vec() { appendTypeName<Vec>("velmora::Test::Vec"); }

    double x = 0.0;

    void setDynamic(const std::string& name, Any&& value) override
    {
        if (name == "x") {
            x = value.asReal();
            return;
        }
        Object::setDynamic(name, std::move(value));
    }
    Any getDynamic(const std::string& name) const override
    {
        if (name == "x") {
            return Any(x);
        }
        return Object::getDynamic(name);
    }
    void extractEntriesTo(std::vector<std::pair<std::string, Any>>& entries) const override
    {
        entries.emplace_back("x", getDynamic("x"));
        Object::extractEntriesTo(entries);
    }
    Any callDynamic(const std::string& name, const std::vector<Any>& arguments) override
    {
        // Only the table of Vec is passed on, so a method registered for Body is not found here.
        return callMethod(methods, *this, name, arguments);
    }
};

// A class with an object field, an array-of-objects field and an initialisation hook.
class Body : public Object {
public:
    static inline MethodTable methods;

    Body() { appendTypeName<Body>("velmora::Test::Body"); }

    std::shared_ptr<Vec> position;
    std::vector<std::shared_ptr<Body>> parts;
    int hookCalls = 0;

    void on_init(RuntimeContext& context) override
    {
        ++hookCalls;
        Object::on_init(context);
    }
    void triggerOnInit(RuntimeContext& context) override
    {
        // The flag is only read here. Once it is set, a further call does nothing and hookCalls
        // stays as it is.
        if (!m_initialized) {
            // The qualified call bypasses virtual dispatch, so an on_init of a class derived from
            // Body would not run at this point.
            Body::on_init(context);
            Object::triggerOnInit(context);
        }
    }
    void setDynamic(const std::string& name, Any&& value) override
    {
        if (name == "parts") {
            // Assigning replaces the old parts instead of adding to them.
            parts.clear();
            for (const auto& element : value.asArray()) {
                // An element that is not a Body becomes a null pointer but keeps its place, so
                // parts stays as long as the array.
                parts.push_back(std::dynamic_pointer_cast<Body>(element.asObject()));
            }
            return;
        }
        if (name == "position") {
            // An object of another class leaves position null, whatever it held before.
            position = std::dynamic_pointer_cast<Vec>(value.asObject());
            return;
        }
        Object::setDynamic(name, std::move(value));
    }
    Any getDynamic(const std::string& name) const override
    {
        if (name == "parts") {
            std::vector<Any> elements;
            for (const auto& part : parts) {
                elements.emplace_back(part);
            }
            return Any(std::move(elements));
        }
        if (name == "position") {
            return Any(position);
        }
        return Object::getDynamic(name);
    }
    void extractEntriesTo(std::vector<std::pair<std::string, Any>>& entries) const override
    {
        entries.emplace_back("parts", getDynamic("parts"));
        entries.emplace_back("position", getDynamic("position"));
        Object::extractEntriesTo(entries);
    }
    void extractObjectFieldsTo(std::vector<std::shared_ptr<Object>>& objects) const override
    {
        // Pushed even when it is null, so a caller must expect null entries; null parts, by
        // contrast, are left out of the array objects below.
        objects.push_back(position);
        Object::extractObjectFieldsTo(objects);
    }
    void extractArrayObjectsTo(std::vector<std::shared_ptr<Object>>& objects) const override
    {
        for (const auto& part : parts) {
            if (part) {
                objects.push_back(part);
            }
        }
        Object::extractArrayObjectsTo(objects);
    }
    Any callDynamic(const std::string& name, const std::vector<Any>& arguments) override
    {
        return callMethod(methods, *this, name, arguments);
    }
};

} // namespace velmora::Core::test
