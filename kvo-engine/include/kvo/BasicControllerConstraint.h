#pragma once

#include "kvo/ConstraintAngleBasedData.h"
#include "kvo/ElementaryConstraint.h"

namespace kvo {

// A one-row controller on one angle of a constraint, acting along or about the main axis of
// the attachment frames; disabled when made.
class BasicControllerConstraint : public ElementaryConstraint {
public:
    const ConstraintAngleBasedData& getData() const { return m_data; }
    // The degree of freedom the controller acts on: its only row's.
    Dof getDof() const { return ElementaryConstraint::getDof(0); }

protected:
    explicit BasicControllerConstraint(const ConstraintAngleBasedData& data)
        : ElementaryConstraint({data.getAngle()->getDof()}, false)
        , m_data(data)
    {}

private:
    ConstraintAngleBasedData m_data;
};

using BasicControllerConstraintRef = ref_ptr<BasicControllerConstraint>;

} // namespace kvo
