#pragma once

#include "velmora/Expression.h"

namespace velmora {

// Element access (a[i]).
class Indexing : public Expression, public std::enable_shared_from_this<Indexing> {
public:
    // Start and end tokens stay unset; the parser sets them.
    static IndexingPtr create(ExprPtr array, ExprPtr index);

    const ExprPtr& getArray() const { return m_array; }
    const ExprPtr& getIndex() const { return m_index; }

    IndexingPtr asIndexing() override { return shared_from_this(); }
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    // The copy's start and end tokens stay unset.
    ExprPtr clone() const override;

protected:
    Indexing(ExprPtr array, ExprPtr index);

private:
    ExprPtr m_array;
    ExprPtr m_index;
};

} // namespace velmora
