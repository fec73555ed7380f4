#pragma once

#include "velmora/Node.h"
#include "velmora/Token.h"

#include <string>

namespace velmora {

// One annotation line (.key: value) of a model body or an assignment block,
// with typed readers of its value.
class Annotation : public Node, public std::enable_shared_from_this<Annotation> {
public:
    static AnnotationPtr create(Token key, ExprPtr value);

    // A copy with a cloned value and the same owner links.
    AnnotationPtr clone() const;

    const Token& getKey() const { return m_key; }
    const ExprPtr& getValue() const { return m_value; }

    DocPtr getOwningDocument() const { return m_owningDocument; }
    void setOwningDocument(DocPtr document);
    ModelDeclPtr getOwningModel() const { return m_owningModel; }
    void setOwningModel(ModelDeclPtr model);
    VarAssignPtr getOwningAssignment() const { return m_owningAssignment; }
    void setOwningAssignment(VarAssignPtr assignment);

    // Value predicates; all false without a value.
    bool isTrue() const;
    bool isFalse() const;
    // A number constant, or a unary minus over one.
    bool isNumber() const;
    // A string or triple-quoted string constant (import paths do not count).
    bool isString() const;
    // A one-line string constant whose text without quotes equals `text`.
    bool stringEquals(const std::string& text) const;

    // The number value; throws std::runtime_error("token xxx was not a number")
    // unless isNumber holds, and passes on the exceptions of numberTextToDouble (those of
    // std::stod, without its dependence on the process locale).
    double asNumber() const;
    // The constant's string value (empty for constants that are no strings);
    // throws std::runtime_error("token xxx was not a string") without a constant.
    std::string asString() const;
    // The value as written for a constant or a negated constant, else empty.
    std::string valueToString() const;

    AnnotationPtr asAnnotation() override { return shared_from_this(); }
    void accept(NodeVisitor& visitor) override;
    // Unbinds the value, then drops the three owner links.
    void unbind() override;

protected:
    Annotation(Token key, ExprPtr value);

private:
    Token m_key;
    ExprPtr m_value;
    DocPtr m_owningDocument;
    ModelDeclPtr m_owningModel;
    VarAssignPtr m_owningAssignment;
};

} // namespace velmora
