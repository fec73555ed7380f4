#pragma once

#include "kvo/Dof.h"
#include "kvo/Name.h"
#include "kvo/RangeReal.h"
#include "kvo/Referenced.h"
#include "kvo/ref_ptr.h"

#include <cstddef>
#include <initializer_list>
#include <span>
#include <vector>

namespace kvo {

// A group of constraint rows. Each row knows the degree of freedom it acts on and holds its
// compliance, damping and force range.
class ElementaryConstraint : public Referenced {
public:
    explicit ElementaryConstraint(std::span<const Dof> rows, bool enable = true);
    explicit ElementaryConstraint(std::initializer_list<Dof> rows, bool enable = true)
        : ElementaryConstraint(std::span<const Dof>(rows.begin(), rows.size()), enable)
    {}

    const Name& getName() const { return m_name; }
    void setName(const Name& name) { m_name = name; }
    bool getEnable() const { return m_enable; }
    void setEnable(bool enable) { m_enable = enable; }

    std::size_t getNumRows() const { return m_numRows; }
    // The degree of freedom of a row; the default Dof beyond the rows.
    Dof getDof(std::size_t row) const;

    // A row of -1 sets every row; any other row beyond the rows is refused (false, nothing set).
    bool setCompliance(double compliance, int row = -1);
    bool setDamping(double damping, int row = -1);
    bool setForceRange(const RangeReal& range, int row = -1);
    bool setForceRange(double lower, double upper, int row = -1)
    {
        return setForceRange(RangeReal(lower, upper), row);
    }

    // NaN, and the range (NaN, NaN), beyond the rows.
    double getCompliance(std::size_t row = 0) const;
    double getDamping(std::size_t row = 0) const;
    RangeReal getForceRange(std::size_t row = 0) const;

    // The force (or torque) a row applied in the last step, along (or about) its axis, as the
    // physics backend writes it after each step: 0 before the first step, NaN beyond the rows.
    double getCurrentForce(std::size_t row = 0) const;
    // For the physics backend; false (nothing set) beyond the rows.
    bool setCurrentForce(double force, std::size_t row = 0);

private:
    struct Row {
        Dof dof;
        double compliance;
        double damping;
        RangeReal forceRange;
        double currentForce;
    };

    template <typename Set>
    bool setRows(int row, const Set& set);
    const Row* rowAt(std::size_t row) const;
    Row* rowAt(std::size_t row)
    {
        return const_cast<Row*>(static_cast<const ElementaryConstraint&>(*this).rowAt(row));
    }

    Name m_name;
    bool m_enable;
    // The first row in place, the rest on the heap: a controller, which has one row, takes no
    // allocation of its own for it.
    std::size_t m_numRows;
    Row m_first{};
    std::vector<Row> m_more;
};

using ElementaryConstraintRef = ref_ptr<ElementaryConstraint>;

} // namespace kvo
