#pragma once

#include "velmora/Node.h"
#include "velmora/Token.h"

#include <string>
#include <vector>

namespace velmora {

// One parameter (name: Type) of a method or operator declaration.
class Parameter : public Node, public std::enable_shared_from_this<Parameter> {
public:
    static ParamPtr create(Token name, std::vector<Token> typeSegments);

    const std::string& getName() const { return m_name.text; }
    // The name as written; errors about the parameter are placed at it.
    const Token& getNameToken() const { return m_name; }
    const std::vector<Token>& getTypeSegments() const { return m_typeSegments; }

    // The type the type path resolves to; bound by the analysis.
    TypePtr getType() const { return m_type; }
    void setType(TypePtr type) { m_type = std::move(type); }

    ParamPtr asParameter() override { return shared_from_this(); }
    void accept(NodeVisitor& visitor) override;
    // Drops the bound type.
    void unbind() override { m_type.reset(); }

protected:
    Parameter(Token name, std::vector<Token> typeSegments);

private:
    Token m_name;
    std::vector<Token> m_typeSegments;
    TypePtr m_type;
};

} // namespace velmora
