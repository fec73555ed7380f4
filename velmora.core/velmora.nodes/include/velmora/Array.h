#pragma once

#include "velmora/Expression.h"

#include <vector>

namespace velmora {

// Array literal ([a, b, c]).
class Array : public Expression, public std::enable_shared_from_this<Array> {
public:
    // The parser passes the "[" and "]" tokens as start and end.
    static ArrayPtr create(std::vector<ExprPtr> elements, Token start, Token end);

    const std::vector<ExprPtr>& getElements() const { return m_elements; }

    ArrayPtr asArray() override { return shared_from_this(); }
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    // Keeps the start and end tokens.
    ExprPtr clone() const override;

protected:
    Array(std::vector<ExprPtr> elements, Token start, Token end);

private:
    std::vector<ExprPtr> m_elements;
};

} // namespace velmora
