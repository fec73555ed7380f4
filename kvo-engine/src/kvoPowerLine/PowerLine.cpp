/*
 * Links units and connectors into a graph and lets a power line hold its parts and find them by
 * type or by name. A link is recorded at both ends when it is made, and unit-to-unit couplings are
 * stored apart from links through connectors. Adding a part to a power line takes in that part
 * alone, not the parts it is linked to.
 */
#include "kvoPowerLine/PowerLine.h"

#include <algorithm>

namespace kvoPowerLine {
namespace {

bool validSide(int side)
{
    return side == 0 || side == 1;
}

template <typename T>
std::vector<kvo::ref_ptr<T>> partsOfType(const std::vector<SubGraphRef>& parts)
{
    std::vector<kvo::ref_ptr<T>> found;
    for (const auto& part : parts) {
        if (auto* typed = dynamic_cast<T*>(part.get())) {
            found.emplace_back(typed);
        }
    }
    return found;
}

} // namespace

// Out of line: a connector is complete only here.
Unit::Unit() = default;
Unit::~Unit() = default;

bool Unit::connect(Connector* connector)
{
    // The connector's side 0 is its input, so the unit stands before the connector, joined at its
    // own side 1. Connector::connect(Unit*) uses 1 and 0 to put a unit after it.
    return connector && connector->connect(0, 1, this);
}

bool Unit::connect(Unit* unit)
{
    const auto coupled = getConnectedUnits();
    // Both units record a coupling, so this unit's list alone shows a pair that was made from
    // either end.
    if (!unit || unit == this || std::find(coupled.begin(), coupled.end(), unit) != coupled.end()) {
        return false;
    }
    m_units.emplace_back(unit);
    unit->m_units.emplace_back(this);
    return true;
}

std::vector<Unit*> Unit::getConnectedUnits() const
{
    std::vector<Unit*> alive;
    for (const auto& unit : m_units) {
        if (Unit* each = unit.get()) {
            alive.push_back(each);
        }
    }
    return alive;
}

std::size_t Connector::getCapacity(int /*side*/) const
{
    return 1;
}

bool Connector::connect(int side, int unitSide, Unit* unit)
{
    if (!validSide(side) || !validSide(unitSide) || !unit) {
        return false;
    }
    auto& connections = m_sides[static_cast<std::size_t>(side)];
    const bool taken =
        std::any_of(connections.begin(), connections.end(),
                    [unit](const Connection& each) { return each.unit.get() == unit; });
    // The duplicate test looks at one side, so the same unit may still stand on the other side of
    // this connector.
    if (taken || connections.size() >= getCapacity(side)) {
        return false;
    }
    connections.push_back({kvo::observer_ptr<Unit>(unit), unitSide});
    // The unit refers to the connector by reference while the connector only observes the unit, so
    // the two do not keep each other alive.
    unit->m_links.push_back({ConnectorRef(this), unitSide});
    return true;
}

bool Connector::connect(Unit* unit)
{
    return connect(1, 0, unit);
}

const std::vector<Connector::Connection>& Connector::getConnections(int side) const
{
    // The result is a reference, so an invalid side needs an empty list that outlives the call.
    static const std::vector<Connection> none;
    return validSide(side) ? m_sides[static_cast<std::size_t>(side)] : none;
}

bool Connector::getUnits(int side, std::set<Unit*>& units, bool clearFirst) const
{
    if (clearFirst) {
        units.clear();
    }
    bool found = false;
    for (const Connection& connection : m_sides[static_cast<std::size_t>(side)]) {
        if (Unit* unit = connection.unit.get()) {
            units.insert(unit);
            found = true;
        }
    }
    return found;
}

bool Connector::getInputUnits(std::set<Unit*>& units, bool clearFirst) const
{
    return getUnits(0, units, clearFirst);
}

bool Connector::getOutputUnits(std::set<Unit*>& units, bool clearFirst) const
{
    return getUnits(1, units, clearFirst);
}

PhysicalDimensionMultiBodyConstraintImplementation::
    PhysicalDimensionMultiBodyConstraintImplementation()
    : m_row(new kvo::ElementaryConstraint({kvo::Dof{kvo::Dof::ROTATIONAL, kvo::Dof::MAIN}}))
{}

bool PowerLine::add(SubGraph* subGraph)
{
    // The set finds a duplicate without a scan; the vector keeps the order of adding, in which the
    // parts are later returned.
    if (!subGraph || !m_members.insert(subGraph).second) {
        return false;
    }
    m_subGraphs.emplace_back(subGraph);
    return true;
}

std::vector<UnitRef> PowerLine::getUnits() const
{
    return partsOfType<Unit>(m_subGraphs);
}

std::vector<ConnectorRef> PowerLine::getConnectors() const
{
    return partsOfType<Connector>(m_subGraphs);
}

// Where several units share a name, the one added first is returned.
Unit* PowerLine::getUnit(const kvo::Name& name) const
{
    for (const auto& part : m_subGraphs) {
        auto* unit = dynamic_cast<Unit*>(part.get());
        if (unit && unit->getName() == name) {
            return unit;
        }
    }
    return nullptr;
}

} // namespace kvoPowerLine
