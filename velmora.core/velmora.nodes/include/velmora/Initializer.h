#pragma once

#include "velmora/Expression.h"

#include <vector>

namespace velmora {

// Brace initializer ({ a, b }): positional values for a model's attribute declarations.
class Initializer : public Expression, public std::enable_shared_from_this<Initializer> {
public:
    static InitializerPtr create(std::vector<ExprPtr> elements, Token start, Token end);

    const std::vector<ExprPtr>& getElements() const { return m_elements; }

    InitializerPtr asInitializer() override { return shared_from_this(); }
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    // Keeps the start and end tokens.
    ExprPtr clone() const override;

protected:
    Initializer(std::vector<ExprPtr> elements, Token start, Token end);

private:
    std::vector<ExprPtr> m_elements;
};

} // namespace velmora
