#pragma once

#include "kvoPowerLine/Connector.h"
#include "kvoPowerLine/Unit.h"
#include "kvoSDK/Assembly.h"

#include <unordered_set>
#include <vector>

namespace kvoPowerLine {

// A one-dimensional drive network of units and connectors, added to an assembly like a
// sub-assembly. Its parts are kept in add order.
class PowerLine : public kvoSDK::Assembly {
public:
    using Assembly::add;
    using Assembly::Assembly;

    // False for a null part or one already added.
    bool add(SubGraph* subGraph);

    const std::vector<SubGraphRef>& getSubGraphs() const { return m_subGraphs; }
    std::vector<UnitRef> getUnits() const;
    std::vector<ConnectorRef> getConnectors() const;
    // The first unit of the name, null for none.
    Unit* getUnit(const kvo::Name& name) const;

private:
    std::vector<SubGraphRef> m_subGraphs;
    // The parts held, so that a part added again is found without a walk over all of them.
    std::unordered_set<const SubGraph*> m_members;
};

using PowerLineRef = kvo::ref_ptr<PowerLine>;

} // namespace kvoPowerLine
