#pragma once

#include "velmora/Token.h"
#include "velmora/Type.h"

#include <string>
#include <vector>

namespace velmora {

// A native method declared in a model body: [static] fn name(params) [-> Type].
// The method has no body; the bundles register its implementation.
//
// As a type, its name (`getName`, inherited from Type) is the method's plain name.
// It is not counted as a type node: `asType` answers empty and it converts to nothing.
class MethodDeclaration : public Type, public std::enable_shared_from_this<MethodDeclaration> {
public:
    static MethodDeclPtr create(Token qualifier, Token name, std::vector<ParamPtr> parameters,
                                std::vector<Token> returnTypeSegments);

    // The method's name as written; errors about the method are placed at it.
    const Token& getNameToken() const { return m_name; }
    // The qualifier is the "static" keyword.
    bool isStatic() const { return m_qualifier.kind == TokenType::Static; }

    const std::vector<ParamPtr>& getParameters() const { return m_parameters; }
    const std::vector<Token>& getReturnTypeSegments() const { return m_returnTypeSegments; }

    // The type the return type path resolves to; bound by the analysis.
    TypePtr getReturnType() const { return m_returnType; }
    void setReturnType(TypePtr type) { m_returnType = std::move(type); }

    ModelDeclPtr getOwningModel() const { return m_owningModel; }
    void setOwningModel(ModelDeclPtr model) { m_owningModel = std::move(model); }
    // The owning model's source id; empty without an owning model.
    std::string getSourceId() const;

    // The method's name.
    std::string getTypeName() const override { return m_name.text; }
    // The owning model's underscored name, "_" and the method's name; the method's name alone
    // without an owning model.
    std::string getUnderscoredName() const override;
    bool isConvertibleTo(const TypePtr&) const override { return false; }

    MethodDeclPtr asMethodDeclaration() override { return shared_from_this(); }
    void accept(NodeVisitor& visitor) override;
    // Drops the owning model and the return type, then unbinds the parameters.
    void unbind() override;

protected:
    MethodDeclaration(Token qualifier, Token name, std::vector<ParamPtr> parameters,
                      std::vector<Token> returnTypeSegments);

private:
    Token m_qualifier;
    Token m_name;
    std::vector<ParamPtr> m_parameters;
    std::vector<Token> m_returnTypeSegments;
    TypePtr m_returnType;
    ModelDeclPtr m_owningModel;
};

} // namespace velmora
