#pragma once

#include "kvo/Defaults.h"
#include "kvo/Referenced.h"
#include "kvo/ref_ptr.h"

namespace kvo {

// How a contact's friction is computed and solved.
class FrictionModel : public Referenced {
public:
    enum SolveType {
        DIRECT = 1,
        ITERATIVE = 2,
        SPLIT = 3,
        DIRECT_AND_ITERATIVE = 4,
    };

    SolveType getSolveType() const { return m_solveType; }
    // Values other than the four solve types are refused: false, nothing changed.
    bool setSolveType(int solveType);

protected:
    explicit FrictionModel(SolveType solveType);

private:
    SolveType m_solveType = static_cast<SolveType>(defaults::frictionSolveType);
};

using FrictionModelRef = ref_ptr<FrictionModel>;

} // namespace kvo
