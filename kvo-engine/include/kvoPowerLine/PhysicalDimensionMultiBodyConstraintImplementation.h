#pragma once

#include "kvo/ElementaryConstraint.h"
#include "kvo/Referenced.h"
#include "kvo/ref_ptr.h"

namespace kvoPowerLine {

// The constraint a connector couples its units by: one rotational row, whose current force
// (the torque it transmitted in the last step) is stored on it.
class PhysicalDimensionMultiBodyConstraintImplementation : public kvo::Referenced {
public:
    PhysicalDimensionMultiBodyConstraintImplementation();

    kvo::ElementaryConstraint* getElementaryConstraint() const { return m_row.get(); }

private:
    kvo::ElementaryConstraintRef m_row;
};

using PhysicalDimensionMultiBodyConstraintImplementationRef =
    kvo::ref_ptr<PhysicalDimensionMultiBodyConstraintImplementation>;

} // namespace kvoPowerLine
