#pragma once

// The object-valued members of one model object, read once and grouped by class, for a mapper
// that asks a system or a body for its members of many kinds in every pass. Each answer is what
// the object's own typed query gives; only the reading and the class tests are done once: a
// test is made once per class, not once per member. The object's members must not change while
// the index is used.

#include "velmora/Object.h"

#include <cstddef>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kvovelmora {

class MemberIndex {
public:
    // Reads the object fields; the entries are read when first asked for.
    explicit MemberIndex(const velmora::Core::Object& object);

    // What Object::findObjectFieldsOfType<T> gives.
    template <typename T>
    std::vector<std::shared_ptr<T>> fieldsOf() const
    {
        std::vector<std::shared_ptr<T>> found;
        m_fields.forEachOf<T>([&found](std::size_t, std::shared_ptr<T> object) {
            found.push_back(std::move(object));
        });
        return found;
    }

    // What Object::findEntriesOfType<T> gives.
    template <typename T>
    std::vector<std::pair<std::string, std::shared_ptr<T>>> entriesOf()
    {
        readEntries();
        std::vector<std::pair<std::string, std::shared_ptr<T>>> found;
        m_entries.forEachOf<T>([this, &found](std::size_t at, std::shared_ptr<T> object) {
            found.emplace_back(m_entryNames[at], std::move(object));
        });
        return found;
    }

private:
    // Objects in their order, each with the place of its class in `classes`.
    struct Members {
        static constexpr std::size_t none = static_cast<std::size_t>(-1);

        std::vector<std::shared_ptr<velmora::Core::Object>> objects;
        std::vector<std::size_t> classOf;
        // One object of each class met.
        std::vector<const velmora::Core::Object*> classes;
        std::unordered_map<std::type_index, std::size_t> classIndex;

        void add(std::shared_ptr<velmora::Core::Object> object);

        // Calls `visit` with the place and the T of every object that is a T.
        template <typename T, typename Visit>
        void forEachOf(Visit visit) const
        {
            std::vector<bool> isT(classes.size());
            for (std::size_t i = 0; i < classes.size(); ++i) {
                isT[i] = dynamic_cast<const T*>(classes[i]) != nullptr;
            }
            for (std::size_t i = 0; i < objects.size(); ++i) {
                if (classOf[i] != none && isT[classOf[i]]) {
                    visit(i, std::dynamic_pointer_cast<T>(objects[i]));
                }
            }
        }
    };

    void readEntries();

    const velmora::Core::Object& m_object;
    // Each object once, at its first field.
    Members m_fields;
    bool m_entriesRead = false;
    Members m_entries;
    std::vector<std::string> m_entryNames;
};

} // namespace kvovelmora
