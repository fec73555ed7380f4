#pragma once

#include "kvo/Defaults.h"
#include "kvoPowerLine/PhysicalDimensionMultiBodyConstraintImplementation.h"
#include "kvoPowerLine/Unit.h"

#include <array>
#include <cstddef>
#include <set>
#include <vector>

namespace kvoPowerLine {

// Joins units of a power line (a gear, a clutch): side 0 its input, side 1 its output, each
// joined to one unit at that unit's side 0 or 1.
class Connector : public SubGraph {
public:
    struct Connection {
        kvo::observer_ptr<Unit> unit;
        int unitSide;
    };

    // False, nothing changed: a side or unit side other than 0 or 1, a null unit, a side
    // already taken, or a unit already on that side.
    bool connect(int side, int unitSide, Unit* unit);
    // This connector's output side to the unit's input side (connect(1, 0, unit)).
    bool connect(Unit* unit);

    // The units joined at a side, in connect order; empty for any side other than 0 or 1.
    const std::vector<Connection>& getConnections(int side) const;

    // The units joined at side 0 (input) or side 1 (output), added to the set (emptied first
    // with the flag); false when no unit is joined there.
    bool getInputUnits(std::set<Unit*>& units, bool clearFirst) const;
    bool getOutputUnits(std::set<Unit*>& units, bool clearFirst) const;

    // The constraint the connector couples its units by; never null.
    PhysicalDimensionMultiBodyConstraintImplementation* getConstraint() const
    {
        return m_constraint.get();
    }

    double getDamping() const { return m_damping; }
    void setDamping(double damping) { m_damping = damping; }

protected:
    // How many units a side takes.
    virtual std::size_t getCapacity(int side) const;

private:
    bool getUnits(int side, std::set<Unit*>& units, bool clearFirst) const;

    std::array<std::vector<Connection>, 2> m_sides;
    PhysicalDimensionMultiBodyConstraintImplementationRef m_constraint =
        new PhysicalDimensionMultiBodyConstraintImplementation();
    double m_damping = kvo::defaults::connectorDamping;
};

} // namespace kvoPowerLine
