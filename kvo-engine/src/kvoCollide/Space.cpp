/*
 * Keeps lists of collision groups and of group pairs whose collisions are disabled. A pair that is
 * not listed is enabled, so a space with empty lists answers true for any pair. Numeric ids and
 * names live in separate lists, and a query by id does not look at pairs given by name, or the
 * other way round. Single additions search the list, while spans go through a sort; both append
 * new entries in order of arrival.
 */
#include "kvoCollide/Space.h"
#include "kvoCollide/CollisionGroupManager.h"
#include "kvoCollide/CollisionGroupSet.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

namespace kvoCollide {
namespace {

template <typename T>
bool addOnce(std::vector<T>& items, const T& item)
{
    // A linear search suits single additions and leaves the list in insertion order, which sorting
    // it would not.
    if (std::find(items.begin(), items.end(), item) != items.end()) {
        return false;
    }
    items.push_back(item);
    return true;
}

// Appends each item the list does not hold yet, in their order: a sort of the items instead of
// a search of the list for each, so that many items cost n log n, not n^2.
template <typename T>
void addEachOnce(std::vector<T>& list, std::span<const T> items)
{
    const auto byValue = [](const T* a, const T* b) { return *a < *b; };
    // Pointers are sorted in place of the items, so the list keeps its order and no item is copied
    // for the sort. They stay valid because the list is not touched until the last loop.
    std::vector<const T*> held;
    held.reserve(list.size());
    for (const T& item : list) {
        held.push_back(&item);
    }
    std::sort(held.begin(), held.end(), byValue);
    std::vector<const T*> given;
    given.reserve(items.size());
    for (const T& item : items) {
        given.push_back(&item);
    }
    // Equal items stay in their order: the first of each is the one kept.
    std::stable_sort(given.begin(), given.end(), byValue);
    std::vector<bool> kept(items.size());
    for (std::size_t i = 0; i < given.size(); ++i) {
        // The pointer's distance from the start of the span gives the item's original place. With
        // a list of {5} and items {3, 5, 3, 1}, the sorted order is 1, 3, 3, 5; the second 3
        // repeats its neighbour and 5 is already held, so the first 3 and the 1 are marked.
        kept[static_cast<std::size_t>(given[i] - items.data())] =
            (i == 0 || *given[i - 1] < *given[i]) &&
            !std::binary_search(held.begin(), held.end(), given[i], byValue);
    }
    // Walking the items rather than the sorted pointers appends them as given: the list above ends
    // as {5, 3, 1}.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (kept[i]) {
            list.push_back(items[i]);
        }
    }
}

template <typename T>
bool removeOne(std::vector<T>& items, const T& item)
{
    const auto it = std::find(items.begin(), items.end(), item);
    if (it == items.end()) {
        return false;
    }
    items.erase(it);
    return true;
}

template <typename Group>
void setPair(std::vector<std::pair<Group, Group>>& pairs, const Group& a, const Group& b,
             bool enable)
{
    if (!enable) {
        addOnce(pairs, {a, b});
    } else if (!removeOne(pairs, {a, b})) {
        removeOne(pairs, {b, a});
    }
}

template <typename Group>
bool pairEnabled(const std::vector<std::pair<Group, Group>>& pairs, const Group& a, const Group& b)
{
    // Order within a pair does not matter here: a stored (1, 2) also answers for (2, 1).
    return std::none_of(pairs.begin(), pairs.end(), [&](const auto& pair) {
        return pair == std::pair{a, b} || pair == std::pair{b, a};
    });
}

} // namespace

bool CollisionGroupSet::add(std::uint32_t id)
{
    return addOnce(m_ids, id);
}

bool CollisionGroupSet::add(const kvo::Name& name)
{
    return addOnce(m_names, name);
}

void CollisionGroupSet::add(std::span<const std::uint32_t> ids)
{
    addEachOnce(m_ids, ids);
}

void CollisionGroupSet::add(std::span<const kvo::Name> names)
{
    addEachOnce(m_names, names);
}

bool CollisionGroupSet::remove(std::uint32_t id)
{
    return removeOne(m_ids, id);
}

bool CollisionGroupSet::remove(const kvo::Name& name)
{
    return removeOne(m_names, name);
}

bool CollisionGroupManager::hasGroup(const CollisionGroupSet& groups, std::uint32_t id)
{
    return std::find(groups.getIds().begin(), groups.getIds().end(), id) != groups.getIds().end();
}

bool CollisionGroupManager::hasGroup(const CollisionGroupSet& groups, const kvo::Name& name)
{
    const auto& names = groups.getNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

void Space::setEnablePair(std::uint32_t group1, std::uint32_t group2, bool enable)
{
    setPair(m_ids, group1, group2, enable);
}

void Space::setEnablePair(const kvo::Name& group1, const kvo::Name& group2, bool enable)
{
    setPair(m_names, group1, group2, enable);
}

void Space::disablePairs(std::span<const std::pair<std::uint32_t, std::uint32_t>> pairs)
{
    addEachOnce(m_ids, pairs);
}

void Space::disablePairs(std::span<const std::pair<kvo::Name, kvo::Name>> pairs)
{
    addEachOnce(m_names, pairs);
}

bool Space::getEnablePair(std::uint32_t group1, std::uint32_t group2) const
{
    return pairEnabled(m_ids, group1, group2);
}

bool Space::getEnablePair(const kvo::Name& group1, const kvo::Name& group2) const
{
    return pairEnabled(m_names, group1, group2);
}

DisabledCollisionsState Space::findDisabledCollisionsState() const
{
    return DisabledCollisionsState(m_ids, m_names);
}

} // namespace kvoCollide
