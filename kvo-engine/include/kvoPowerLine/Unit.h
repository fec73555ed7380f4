#pragma once

#include "kvo/observer_ptr.h"
#include "kvoPowerLine/SubGraph.h"

#include <vector>

namespace kvoPowerLine {

class Connector;
class Unit;
using ConnectorRef = kvo::ref_ptr<Connector>;
using UnitRef = kvo::ref_ptr<Unit>;

// A body of a power line (a shaft, a rod, an engine) with an input side 0 and an output side
// 1. A unit holds the connectors joined to it; a connector only observes its units.
class Unit : public SubGraph {
public:
    // A connector joined to this unit, and the side of this unit it is joined at.
    struct Link {
        ConnectorRef connector;
        int unitSide;
    };

    Unit();
    ~Unit() override;

    // This unit's output side to the connector's input side (Connector::connect(0, 1, this)).
    bool connect(Connector* connector);
    // Couples two units directly, both ways. False for a null unit, this one, or one already
    // coupled.
    bool connect(Unit* unit);

    const std::vector<Link>& getConnectors() const { return m_links; }
    // The directly coupled units still alive, in coupling order.
    std::vector<Unit*> getConnectedUnits() const;

private:
    friend class Connector;

    std::vector<Link> m_links;
    std::vector<kvo::observer_ptr<Unit>> m_units;
};

} // namespace kvoPowerLine
