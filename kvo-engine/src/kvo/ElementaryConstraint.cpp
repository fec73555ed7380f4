/*
 * A group of constraint rows, each with its degree of freedom, compliance, damping, force range
 * and current force. The first row lives in the object and the others in a vector, so a group of
 * one needs no vector storage; rowAt hides that split from the other methods. For a row that does
 * not exist, the numeric getters give NaN and the setters false.
 */
#include "kvo/ElementaryConstraint.h"

#include "kvo/Defaults.h"

#include <limits>

namespace kvo {

ElementaryConstraint::ElementaryConstraint(std::span<const Dof> rows, bool enable)
    : m_enable(enable)
    , m_numRows(rows.size())
{
    const auto row = [](const Dof& dof) {
        return Row{dof, defaults::rowCompliance, defaults::rowDamping,
                   RangeReal(defaults::forceRangeLower, defaults::forceRangeUpper), 0.0};
    };
    // Leaves before front(), which needs an element, and before size() - 1, which would wrap
    // around at zero.
    if (rows.empty()) {
        return;
    }
    m_first = row(rows.front());
    m_more.reserve(rows.size() - 1);
    for (const Dof& dof : rows.subspan(1)) {
        m_more.push_back(row(dof));
    }
}

const ElementaryConstraint::Row* ElementaryConstraint::rowAt(std::size_t row) const
{
    if (row >= m_numRows) {
        return nullptr;
    }
    // The vector starts at row 1, so row 2 is m_more[1].
    return row == 0 ? &m_first : &m_more[row - 1];
}

Dof ElementaryConstraint::getDof(std::size_t row) const
{
    const Row* found = rowAt(row);
    return found ? found->dof : Dof();
}

template <typename Set>
bool ElementaryConstraint::setRows(int row, const Set& set)
{
    // -1 means every row, and succeeds even for a group that has none. Any other negative number
    // is refused before the cast could turn it into a huge index.
    if (row == -1) {
        for (std::size_t each = 0; each < m_numRows; ++each) {
            set(*rowAt(each));
        }
        return true;
    }
    Row* found = row < 0 ? nullptr : rowAt(static_cast<std::size_t>(row));
    if (!found) {
        return false;
    }
    set(*found);
    return true;
}

bool ElementaryConstraint::setCompliance(double compliance, int row)
{
    return setRows(row, [compliance](Row& each) { each.compliance = compliance; });
}

bool ElementaryConstraint::setDamping(double damping, int row)
{
    return setRows(row, [damping](Row& each) { each.damping = damping; });
}

bool ElementaryConstraint::setForceRange(const RangeReal& range, int row)
{
    return setRows(row, [&range](Row& each) { each.forceRange = range; });
}

double ElementaryConstraint::getCompliance(std::size_t row) const
{
    const Row* found = rowAt(row);
    return found ? found->compliance : std::numeric_limits<double>::quiet_NaN();
}

double ElementaryConstraint::getDamping(std::size_t row) const
{
    const Row* found = rowAt(row);
    return found ? found->damping : std::numeric_limits<double>::quiet_NaN();
}

RangeReal ElementaryConstraint::getForceRange(std::size_t row) const
{
    const Row* found = rowAt(row);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return found ? found->forceRange : RangeReal(nan, nan);
}

double ElementaryConstraint::getCurrentForce(std::size_t row) const
{
    const Row* found = rowAt(row);
    return found ? found->currentForce : std::numeric_limits<double>::quiet_NaN();
}

bool ElementaryConstraint::setCurrentForce(double force, std::size_t row)
{
    // Unlike the setters above, this one has no form for all rows: a -1 passed here becomes a huge
    // index and is refused.
    Row* found = rowAt(row);
    if (!found) {
        return false;
    }
    found->currentForce = force;
    return true;
}

} // namespace kvo
