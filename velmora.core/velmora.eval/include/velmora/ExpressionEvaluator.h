#pragma once

#include "velmora/Any.h"
#include "velmora/ErrorCodes.h"
#include "velmora/ErrorReporter.h"
#include "velmora/NodeVisitor.h"
#include "velmora/Object.h"
#include "velmora/Registry.h"
#include "velmora/Token.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace velmora::Core {

class MemberOrders;

// Computes the value of one expression of an analysed document. Every successful visit leaves
// exactly one value on the value stack; a visit that cannot produce a value sets the failure
// flag instead and pushes nothing. Native code is reached through the registry and through the
// objects' own methods.
class ExpressionEvaluator : public velmora::NodeVisitor {
public:
    ExpressionEvaluator(std::shared_ptr<Registry> registry,
                        std::shared_ptr<velmora::ErrorReporter> errorReporter);
    ~ExpressionEvaluator() override;

    // The value of the expression, or Any::Undefined when it has none.
    Any evaluate(const velmora::ExprPtr& expression, const velmora::TypePtr& expectedType);

    // The document whose names and source id the next evaluations use.
    void setDocument(velmora::DocPtr document) { m_document = std::move(document); }
    // The object whose member is computed next: unqualified names are read from it.
    void setCurrentObject(std::shared_ptr<Object> object) { m_currentObject = std::move(object); }

    // A new object for the declaration, made by the nearest registered ancestor's factory (a
    // plain object when there is none), or the one shared instance of a const model. `block`
    // is the assignment whose indented block fills the object, if any: the members it names
    // are listed after the declaration's (DynamicFields.h).
    std::shared_ptr<Object> createInstance(const velmora::ModelDeclPtr& declaration,
                                           const std::shared_ptr<Object>& owner,
                                           const velmora::VarAssignPtr& block = nullptr);
    // The factory registered for the declaration or its nearest base model, or none.
    TypeFactory findFactory(const velmora::ModelDeclPtr& declaration) const;

    // How many native functions, methods and operators the evaluations have called so far: a
    // call may change any object it reaches.
    std::uint64_t getNativeCallCount() const { return m_nativeCalls; }

    // The shared instances of the const models used so far, in the order made.
    const std::vector<std::shared_ptr<Object>>& getConstInstances() const
    {
        return m_constInstanceOrder;
    }

    void visitConstant(const velmora::ConstantPtr& constant) override;
    void visitCall(const velmora::CallPtr& call) override;
    void visitMemberAccess(const velmora::MemberAccessPtr& access) override;
    void visitArray(const velmora::ArrayPtr& array) override;
    void visitUnary(const velmora::UnaryPtr& operation) override;
    void visitBinaryOp(const velmora::BinaryOpPtr& operation) override;
    void visitIndexing(const velmora::IndexingPtr& indexing) override;
    void visitInitializer(const velmora::InitializerPtr& initializer) override;

private:
    // Visits a child with an expected type; false (failure flag set) when it has no value.
    bool evaluateChild(const velmora::ExprPtr& child, const velmora::TypePtr& expectedType,
                       Any& value);
    // The same, leaving the value on top of the value stack.
    bool pushChild(const velmora::ExprPtr& child, const velmora::TypePtr& expectedType);
    void push(Any value) { m_values.push_back(std::move(value)); }
    void fail() { m_failed = true; }
    void failWithLog(const std::string& text);
    void report(velmora::ErrorCode code, const velmora::Token& token);
    // Passes a native result through its declared type and pushes it; undefined reports 30006.
    void pushNativeResult(Any result, const velmora::TypePtr& declaredType,
                          const velmora::Token& position);

    void visitNumber(const velmora::ConstantPtr& constant);
    void visitIdentifier(const velmora::ConstantPtr& constant);
    // Evaluates a document-level value where it is written: in its own document, with no
    // current object. A value that (through others) reads itself has none. A value without
    // objects is computed once, so values naming others repeatedly stay linear.
    void visitDocumentValue(const velmora::VarAssignPtr& assignment,
                            const velmora::TypePtr& expectedType);
    // Pushes the value of a field of an object; a missing object or value reports 30002.
    void pushField(const std::shared_ptr<Object>& object, const std::string& member,
                   const velmora::Token& position);
    void pushIntResult(bool overflowed, std::int64_t value, const velmora::Token& position);
    // findFactory, searched once per declaration.
    TypeFactory factoryOf(const velmora::ModelDeclPtr& declaration);

    std::vector<Any> m_values;
    std::shared_ptr<Object> m_currentObject;
    std::shared_ptr<Registry> m_registry;
    std::vector<velmora::TypePtr> m_expectedTypes;
    std::unordered_map<velmora::ModelDeclPtr, std::shared_ptr<Object>> m_constInstances;
    std::vector<std::shared_ptr<Object>> m_constInstanceOrder;
    // The factories found so far; the declaration is held so that its address stays its own.
    std::unordered_map<const velmora::ModelDeclaration*,
                       std::pair<velmora::ModelDeclPtr, TypeFactory>>
        m_factories;
    std::uint64_t m_nativeCalls = 0;
    // The member orders of the declarations instantiated so far, shared by their objects.
    std::unique_ptr<MemberOrders> m_memberOrders;
    std::shared_ptr<velmora::ErrorReporter> m_errorReporter;
    velmora::DocPtr m_document;
    bool m_failed = false;
    std::unordered_set<const velmora::VarAssignment*> m_documentValuesInProgress;
    // Document-level values already computed. Only values without objects are kept: such a value
    // is the same wherever it is named, while an object is made anew for every use.
    std::unordered_map<const velmora::VarAssignment*, Any> m_documentValues;
};

} // namespace velmora::Core
