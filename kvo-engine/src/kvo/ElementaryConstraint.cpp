#include "kvo/ElementaryConstraint.h"

#include "kvo/Defaults.h"

#include <limits>

namespace kvo {

ElementaryConstraint::ElementaryConstraint(std::span<const Dof> rows, bool enable)
    : m_enable(enable)
{
    m_rows.reserve(rows.size());
    for (const Dof& dof : rows) {
        m_rows.push_back({dof, defaults::rowCompliance, defaults::rowDamping,
                          RangeReal(defaults::forceRangeLower, defaults::forceRangeUpper)});
    }
}

const ElementaryConstraint::Row* ElementaryConstraint::rowAt(std::size_t row) const
{
    return row < m_rows.size() ? &m_rows[row] : nullptr;
}

Dof ElementaryConstraint::getDof(std::size_t row) const
{
    const Row* found = rowAt(row);
    return found ? found->dof : Dof();
}

template <typename Set>
bool ElementaryConstraint::setRows(int row, const Set& set)
{
    if (row == -1) {
        for (Row& each : m_rows) {
            set(each);
        }
        return true;
    }
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size()) {
        return false;
    }
    set(m_rows[static_cast<std::size_t>(row)]);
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

} // namespace kvo
