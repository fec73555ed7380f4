#pragma once

// The object-valued members of model objects, read once and grouped by class, for a mapper that
// asks each system and body for its members of many kinds in every pass. Each answer is what the
// object's own typed query gives; only the reading and the class tests are done once: whether a
// class is a T is tested once for all the indexes of one MemberIndexes, not once per member. The
// object fields are lent by their holder (LentObjects.h): only those asked for are shared. The
// objects and their members must not change while their indexes are used.

#include "velmora/Object.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kvovelmora {

// The classes met by a set of member indexes, with the answers of the class tests made so far.
// Classes are told apart by the address of their type_info, which is hashed without reading the
// class's name: a class whose type_info has two addresses (one per shared library) gets two
// numbers, each tested on its own.
class MemberClasses {
public:
    // The number of the object's class; the object stands for its class in later tests, so it
    // must live as long as the answers are asked for.
    std::size_t idOf(const velmora::Core::Object& object);

    // Whether each class met so far is a T, by class number.
    template <typename T>
    const std::vector<bool>& testsFor()
    {
        std::vector<bool>& tests = m_tests[&typeid(T)];
        for (std::size_t id = tests.size(); id < m_classes.size(); ++id) {
            tests.push_back(dynamic_cast<const T*>(m_classes[id]) != nullptr);
        }
        return tests;
    }

private:
    std::unordered_map<const std::type_info*, std::size_t> m_ids;
    // One object of each class, by class number.
    std::vector<const velmora::Core::Object*> m_classes;
    // By the type asked for.
    std::unordered_map<const std::type_info*, std::vector<bool>> m_tests;
};

class MemberIndex {
public:
    // Reads the object fields; the entries are read when first asked for.
    MemberIndex(const velmora::Core::Object& object, MemberClasses& classes);
    // The fields point into the index's own list.
    MemberIndex(const MemberIndex&) = delete;
    MemberIndex& operator=(const MemberIndex&) = delete;

    // What Object::findObjectFieldsOfType<T> gives.
    template <typename T>
    std::vector<std::shared_ptr<T>> fieldsOf()
    {
        std::vector<std::shared_ptr<T>> found;
        m_fields.forEachOf<T>(m_classes, [&found](std::size_t, std::shared_ptr<T> object) {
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
        m_entries.forEachOf<T>(m_classes,
                               [this, &found](std::size_t at, std::shared_ptr<T> object) {
                                   found.emplace_back(m_entryNames[at], std::move(object));
                               });
        return found;
    }

private:
    // Objects in their order, each with its class number: one list, allocated once.
    template <typename Object>
    struct Members {
        static constexpr std::size_t none = static_cast<std::size_t>(-1);

        struct Member {
            Object object;
            std::size_t classOf;
        };
        std::vector<Member> members;

        void add(Object object, MemberClasses& classes)
        {
            const std::size_t classOf = object ? classes.idOf(*object) : none;
            members.push_back({std::move(object), classOf});
        }

        // Calls `visit` with the place and the T of every object that is a T, in order.
        template <typename T, typename Visit>
        void forEachOf(MemberClasses& classes, Visit visit) const
        {
            const std::vector<bool>& isT = classes.testsFor<T>();
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (members[i].classOf != none && isT[members[i].classOf]) {
                    // Tested once for its class: a T.
                    visit(i, std::static_pointer_cast<T>(shared(members[i].object)));
                }
            }
        }
    };

    // A field, lent by the object.
    struct Field {
        const velmora::Core::LentObject* lent = nullptr;

        explicit operator bool() const { return lent != nullptr; }
        const velmora::Core::Object& operator*() const { return lent->object(); }
    };
    static std::shared_ptr<velmora::Core::Object> shared(const Field& field)
    {
        return field.lent->share();
    }
    static const std::shared_ptr<velmora::Core::Object>&
    shared(const std::shared_ptr<velmora::Core::Object>& entry)
    {
        return entry;
    }
    void readEntries();

    const velmora::Core::Object& m_object;
    MemberClasses& m_classes;
    // The object fields as the object lends them.
    velmora::Core::LentObjects m_lent;
    // Each object once, at its first field.
    Members<Field> m_fields;
    bool m_entriesRead = false;
    Members<std::shared_ptr<velmora::Core::Object>> m_entries;
    std::vector<std::string> m_entryNames;
};

// The member indexes of the objects asked about, each made at its first use, sharing their class
// tests.
class MemberIndexes {
public:
    MemberIndex& of(const velmora::Core::Object& object)
    {
        return m_indexes.try_emplace(&object, object, *m_classes).first->second;
    }
    // Forgets the object's index, if any: its members are released while they are still in the
    // cache, rather than with every other index at the end. Asked for again, it is made anew.
    void forget(const velmora::Core::Object& object) { m_indexes.erase(&object); }
    // Forgets every index, for objects whose members may have changed.
    void clear()
    {
        m_indexes.clear();
        *m_classes = MemberClasses();
    }

private:
    // Where the indexes find it after a move of the set.
    std::unique_ptr<MemberClasses> m_classes = std::make_unique<MemberClasses>();
    std::unordered_map<const velmora::Core::Object*, MemberIndex> m_indexes;
};

} // namespace kvovelmora
