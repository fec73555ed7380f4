#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

// Kind of a syntax-tree node. The numbering is fixed; it is not the order of
// the typed casts nor the order of the visitor's operations.
enum class NodeType : std::int32_t {
    Document = 0,
    ModelDeclaration = 1,
    VarDeclaration = 2, // reserved: no node of this kind is ever made
    VarAssignment = 3,
    BinaryOp = 4,
    MethodDeclaration = 5,
    Parameter = 6,
    Array = 7,
    ArrayType = 8,
    Constant = 9,
    Call = 10,
    MemberAccess = 11,
    PrimitiveType = 12,
    Unary = 13,
    Indexing = 14,
    OperatorOverload = 15,
    Annotation = 16,
    Import = 17,
    TraitImpl = 18,
    Initializer = 19,
    InitializerType = 20,
    Deletion = 21,
};

class Node;
class Document;
class ModelDeclaration;
class VarDeclaration;
class VarAssignment;
class MethodDeclaration;
class Parameter;
class Expression;
class Type;
class Constant;
class Array;
class Call;
class MemberAccess;
class BinaryOp;
class Unary;
class Indexing;
class Initializer;
class InitializerType;
class PrimitiveType;
class ArrayType;
class OperatorOverload;
class Annotation;
class Import;
class TraitImpl;
class Deletion;
class NodeVisitor;

using NodePtr = std::shared_ptr<Node>;
using DocPtr = std::shared_ptr<Document>;
using ModelDeclPtr = std::shared_ptr<ModelDeclaration>;
using VarDeclPtr = std::shared_ptr<VarDeclaration>;
using VarAssignPtr = std::shared_ptr<VarAssignment>;
using MethodDeclPtr = std::shared_ptr<MethodDeclaration>;
using ParamPtr = std::shared_ptr<Parameter>;
using ExprPtr = std::shared_ptr<Expression>;
using TypePtr = std::shared_ptr<Type>;
using ConstantPtr = std::shared_ptr<Constant>;
using ArrayPtr = std::shared_ptr<Array>;
using CallPtr = std::shared_ptr<Call>;
using MemberAccessPtr = std::shared_ptr<MemberAccess>;
using BinaryOpPtr = std::shared_ptr<BinaryOp>;
using UnaryPtr = std::shared_ptr<Unary>;
using IndexingPtr = std::shared_ptr<Indexing>;
using InitializerPtr = std::shared_ptr<Initializer>;
using InitializerTypePtr = std::shared_ptr<InitializerType>;
using PrimitiveTypePtr = std::shared_ptr<PrimitiveType>;
using ArrayTypePtr = std::shared_ptr<ArrayType>;
using OpOverloadPtr = std::shared_ptr<OperatorOverload>;
using AnnotationPtr = std::shared_ptr<Annotation>;
using ImportPtr = std::shared_ptr<Import>;
using TraitImplPtr = std::shared_ptr<TraitImpl>;
using DeletionPtr = std::shared_ptr<Deletion>;

// Base of every syntax-tree node. Nodes live only in shared pointers made by
// the static `create` functions of the concrete classes; every concrete class
// also derives std::enable_shared_from_this of itself.
//
// Links written by the analysis (owners, bound declarations and types) are
// strong shared pointers and form cycles; `unbind` releases them.
class Node {
public:
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    NodeType getNodeType() const { return m_nodeType; }

    bool isValid() const { return m_valid; }
    void setValid(bool valid) { m_valid = valid; }

    bool isModelDeclaration() const { return m_nodeType == NodeType::ModelDeclaration; }
    bool isVarDeclaration() const { return m_nodeType == NodeType::VarDeclaration; }
    bool isVarAssignment() const { return m_nodeType == NodeType::VarAssignment; }
    bool isMethodDeclaration() const { return m_nodeType == NodeType::MethodDeclaration; }
    bool isArray() const { return m_nodeType == NodeType::Array; }
    bool isArrayType() const { return m_nodeType == NodeType::ArrayType; }
    bool isConstant() const { return m_nodeType == NodeType::Constant; }
    bool isMemberAccess() const { return m_nodeType == NodeType::MemberAccess; }
    bool isPrimitiveType() const { return m_nodeType == NodeType::PrimitiveType; }
    bool isUnary() const { return m_nodeType == NodeType::Unary; }
    bool isOperatorOverload() const { return m_nodeType == NodeType::OperatorOverload; }
    bool isAnnotation() const { return m_nodeType == NodeType::Annotation; }
    bool isImport() const { return m_nodeType == NodeType::Import; }
    bool isTraitImpl() const { return m_nodeType == NodeType::TraitImpl; }
    // Model declarations, array types and primitive types only; method
    // declarations and initializer types derive from Type but do not count.
    bool isType() const;

    // Typed casts: a node answers its own class's cast with itself (the type
    // classes other than MethodDeclaration also answer asType); every other
    // cast gives an empty pointer. A cast never converts.
    virtual DocPtr asDocument() { return {}; }
    virtual ModelDeclPtr asModelDeclaration() { return {}; }
    virtual VarDeclPtr asVarDeclaration() { return {}; }
    virtual VarAssignPtr asVarAssignment() { return {}; }
    virtual MethodDeclPtr asMethodDeclaration() { return {}; }
    virtual ParamPtr asParameter() { return {}; }
    virtual ConstantPtr asConstant() { return {}; }
    virtual BinaryOpPtr asBinaryOp() { return {}; }
    virtual UnaryPtr asUnary() { return {}; }
    virtual ArrayPtr asArray() { return {}; }
    virtual ArrayTypePtr asArrayType() { return {}; }
    virtual MemberAccessPtr asMemberAccess() { return {}; }
    virtual CallPtr asCall() { return {}; }
    virtual PrimitiveTypePtr asPrimitiveType() { return {}; }
    virtual TypePtr asType() { return {}; }
    virtual IndexingPtr asIndexing() { return {}; }
    virtual OpOverloadPtr asOperatorOverload() { return {}; }
    virtual AnnotationPtr asAnnotation() { return {}; }
    virtual ImportPtr asImport() { return {}; }
    virtual TraitImplPtr asTraitImpl() { return {}; }
    virtual InitializerPtr asInitializer() { return {}; }
    virtual InitializerTypePtr asInitializerType() { return {}; }
    virtual DeletionPtr asDeletion() { return {}; }

    // Calls exactly one visit operation of the visitor, with this node's own
    // shared pointer; no traversal. Throws std::bad_weak_ptr on a node that no
    // shared pointer owns.
    virtual void accept(NodeVisitor& visitor) = 0;

    // Releases, recursively, every link the analysis wrote. Syntax content
    // (tokens, names, child lists, values) and the valid flag stay.
    virtual void unbind() {}

    virtual ~Node() = default;

protected:
    explicit Node(NodeType nodeType)
        : m_nodeType(nodeType)
    {}

private:
    NodeType m_nodeType;
    bool m_valid = true;
};

// Takes every node whose valid flag is clear out of `nodes`, keeping the order of the others.
// A removed node is unbound: its links up into the tree would otherwise keep the tree alive.
void removeInvalidNodes(std::vector<NodePtr>& nodes);

} // namespace velmora
