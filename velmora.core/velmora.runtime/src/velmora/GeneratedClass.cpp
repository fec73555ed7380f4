/*
 * Gives classes described by ClassFields tables their field access and their listings. Setting and
 * getting scan the class's own descriptors by name and report a miss with false. The other
 * functions append to the caller's list, first what the tables describe, in table order, then what
 * the Object base contributes.
 */
#include "velmora/GeneratedClass.h"

namespace velmora::Core {

namespace {

// Length first, then the bytes: most names differ in length.
const FieldDescriptor* findOwnField(const ClassFields& fields, const std::string& name)
{
    for (const auto& field : fields.own) {
        if (field.name.size() == name.size() && field.name == name) {
            return &field;
        }
    }
    return nullptr;
}

} // namespace

bool setOwnField(const ClassFields& fields, Object& self, const std::string& name, Any&& value)
{
    const auto* field = findOwnField(fields, name);
    if (field == nullptr) {
        // Nothing has been moved out of `value` on this path, so the caller can still pass it on.
        return false;
    }
    field->set(self, std::move(value));
    return true;
}

bool getOwnField(const ClassFields& fields, const Object& self, const std::string& name, Any& value)
{
    const auto* field = findOwnField(fields, name);
    if (field == nullptr) {
        // `value` keeps what it held before the call.
        return false;
    }
    value = field->get(self);
    return true;
}

void extractFieldEntries(const ClassFields& fields, const Object& self,
                         std::vector<std::pair<std::string, Any>>& entries)
{
    for (const auto name : fields.sortedNames) {
        std::string key(name);
        // The tables give only a name here, so the value is read through the object by that name.
        // This must precede the move of `key` into the entry.
        Any value = self.getDynamic(key);
        entries.emplace_back(std::move(key), std::move(value));
    }
    // The qualified name picks Object's own version; an ordinary virtual call from an override
    // that forwards here would recurse without end.
    self.Object::extractEntriesTo(entries);
}

void extractObjectFields(const ClassFields& fields, const Object& self,
                         std::vector<std::shared_ptr<Object>>& objects)
{
    for (const auto& field : fields.sortedObjectFields) {
        // Appended untested: an empty pointer from `get` ends up in the list as well, so readers
        // have to check for it.
        objects.push_back(field.get(self));
    }
    self.Object::extractObjectFieldsTo(objects);
}

void extractArrayObjects(const ClassFields& fields, const Object& self,
                         std::vector<std::shared_ptr<Object>>& objects)
{
    for (const auto& field : fields.sortedObjectArrays) {
        field.appendObjects(self, objects);
    }
    self.Object::extractArrayObjectsTo(objects);
}

// Keeps the order of extractObjectFields, but fills a LentObjects instead of pushing shared
// pointers.
void lendObjectFields(const ClassFields& fields, const Object& self, LentObjects& objects)
{
    for (const auto& field : fields.sortedObjectFields) {
        field.lend(self, objects);
    }
    self.lendDynamicObjectsTo(objects);
}

void lendArrayObjects(const ClassFields& fields, const Object& self, LentObjects& objects)
{
    for (const auto& field : fields.sortedObjectArrays) {
        field.lendObjects(self, objects);
    }
    self.lendDynamicArrayObjectsTo(objects);
}

} // namespace velmora::Core
