#include "kvoCollide/Space.h"
#include "kvoCollide/CollisionGroupManager.h"
#include "kvoCollide/CollisionGroupSet.h"

#include <algorithm>

namespace kvoCollide {
namespace {

template <typename T>
bool addOnce(std::vector<T>& items, const T& item)
{
    if (std::find(items.begin(), items.end(), item) != items.end()) {
        return false;
    }
    items.push_back(item);
    return true;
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
