/*
 * Computes expression values by visiting the syntax tree with a stack of values. A parent hands
 * each child to pushChild or evaluateChild together with the type expected of it, and a finished
 * visit leaves one value on top. Failure travels through m_failed: report and fail set it, and
 * callers return at once without pushing. Names are resolved through the current document first
 * and the current object after it, so both must be set before evaluate is called. Results of
 * native code all pass through pushNativeResult, and new objects come from createInstance.
 */
#include "velmora/ExpressionEvaluator.h"

#include "MemberOrders.h"
#include "RealLiteral.h"
#include "velmora/Array.h"
#include "velmora/ArrayType.h"
#include "velmora/BinaryOp.h"
#include "velmora/Call.h"
#include "velmora/Constant.h"
#include "velmora/Document.h"
#include "velmora/Error.h"
#include "velmora/Indexing.h"
#include "velmora/Initializer.h"
#include "velmora/Log.h"
#include "velmora/MemberAccess.h"
#include "velmora/MethodDeclaration.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/NumberText.h"
#include "velmora/OperatorOverload.h"
#include "velmora/Parameter.h"
#include "velmora/PrimitiveType.h"
#include "velmora/StringParameterError.h"
#include "velmora/Unary.h"
#include "velmora/VarAssignment.h"

#include <algorithm>
#include <stdexcept>

namespace velmora::Core {

namespace {

// The primitive kind bound to an expression, if it is bound to a primitive type.
const velmora::PrimitiveType* primitiveOf(const velmora::ExprPtr& expression)
{
    // The result is a raw pointer into the type, so it can be used only as long as the expression
    // keeps that type. A missing expression, an unbound one and one bound to another sort of type
    // all give null.
    const auto type = expression ? expression->getType() : nullptr;
    return type && type->isPrimitiveType() ? static_cast<const velmora::PrimitiveType*>(type.get())
                                           : nullptr;
}

bool isPrimitive(const velmora::ExprPtr& expression, velmora::PrimitiveKind kind)
{
    const auto primitive = primitiveOf(expression);
    return primitive && primitive->getPrimitive() == kind;
}

// The last token of an expression that names something: a member access ends in its member
// name, a constant is one token.
velmora::Token lastToken(const velmora::ExprPtr& expression)
{
    if (const auto access = expression->asMemberAccess()) {
        return access->getName();
    }
    if (const auto constant = expression->asConstant()) {
        return constant->getToken();
    }
    return expression->getEndToken();
}

velmora::ModelDeclPtr modelOf(const velmora::TypePtr& type)
{
    return type ? type->asModelDeclaration() : nullptr;
}

bool holdsObject(const Any& value)
{
    if (value.isObject()) {
        return true;
    }
    if (!value.isArray()) {
        return false;
    }
    // Nested arrays are searched as well: one object anywhere inside makes the whole value count
    // as holding objects, and an empty array holds none.
    const auto& elements = value.asArray();
    return std::any_of(elements.begin(), elements.end(), holdsObject);
}

} // namespace

ExpressionEvaluator::ExpressionEvaluator(std::shared_ptr<Registry> registry,
                                         std::shared_ptr<velmora::ErrorReporter> errorReporter)
    : m_registry(std::move(registry))
    , m_memberOrders(std::make_unique<MemberOrders>())
    , m_errorReporter(std::move(errorReporter))
{}

// Defined here because destroying m_memberOrders needs the full MemberOrders type, which the
// header only declares.
ExpressionEvaluator::~ExpressionEvaluator() = default;

Any ExpressionEvaluator::evaluate(const velmora::ExprPtr& expression,
                                  const velmora::TypePtr& expectedType)
{
    if (!expression || !expression->isValid()) {
        return Any::Undefined;
    }
    // The flag stays set after a failed evaluation; without this reset the next one would fail at
    // its first child. Since the expected types are cleared too, evaluate must not be called from
    // inside a running visit.
    m_failed = false;
    m_expectedTypes.clear();
    if (!pushChild(expression, expectedType)) {
        return Any::Undefined;
    }
    Any value(std::move(m_values.back()));
    m_values.pop_back();
    return value;
}

bool ExpressionEvaluator::evaluateChild(const velmora::ExprPtr& child,
                                        const velmora::TypePtr& expectedType, Any& value)
{
    // On failure the caller's value is left as it was.
    if (!pushChild(child, expectedType)) {
        return false;
    }
    value = std::move(m_values.back());
    m_values.pop_back();
    return true;
}

bool ExpressionEvaluator::pushChild(const velmora::ExprPtr& child,
                                    const velmora::TypePtr& expectedType)
{
    if (!child) {
        fail();
        return false;
    }
    // The stack height before the visit is the reference for both checks below. If it was 2 and
    // the visit pushed one value before failing, the stack is cut back to 2, so values of outer
    // visits survive. Expected types are pushed and popped in pairs, which keeps the parent's own
    // type on top between its children.
    const auto stackSize = m_values.size();
    m_expectedTypes.push_back(expectedType);
    child->accept(*this);
    m_expectedTypes.pop_back();
    if (m_failed) {
        m_values.resize(std::min(m_values.size(), stackSize));
        return false;
    }
    // A visit that ends with neither a value nor a failure leaves nothing to take.
    if (m_values.size() <= stackSize) {
        fail();
        return false;
    }
    return true;
}

void ExpressionEvaluator::failWithLog(const std::string& text)
{
    VELMORA_LOG_ERROR("{}", text);
    fail();
}

void ExpressionEvaluator::report(velmora::ErrorCode code, const velmora::Token& token)
{
    // The source id is that of the document in use at this moment. While a document-level value is
    // computed, that is the document the value is written in. Setting the failure flag here spares
    // the callers a second step: they report and return.
    m_errorReporter->reportError(velmora::Error::create(
        code, token.line, token.column, m_document ? m_document->getSourceId() : std::string()));
    fail();
}

void ExpressionEvaluator::pushNativeResult(Any result, const velmora::TypePtr& declaredType,
                                           const velmora::Token& position)
{
    // Counted before the result is looked at, so a call that returned nothing counts too: it may
    // have changed objects all the same.
    ++m_nativeCalls;
    if (result.isUndefined()) {
        report(velmora::RuntimeError::MissingImplementation, position);
        return;
    }
    if (result.isObject()) {
        const auto model = modelOf(declaredType);
        const auto object = result.asObject();
        // An object made by native code may arrive without a declaration; it then takes the
        // method's or operator's declared return model. A declaration it already has is kept.
        if (model && object && !object->getDeclaration()) {
            object->setDeclaration(model);
        }
    }
    push(std::move(result));
}

void ExpressionEvaluator::pushField(const std::shared_ptr<Object>& object,
                                    const std::string& member, const velmora::Token& position)
{
    // A missing object and a member without a value end in the same error, so callers can pass a
    // null object on without checking it.
    Any value = object ? object->getDynamic(member) : Any::Undefined;
    if (value.isUndefined()) {
        report(velmora::RuntimeError::NotInstantiated, position);
        return;
    }
    push(std::move(value));
}

void ExpressionEvaluator::pushIntResult(bool overflowed, std::int64_t value,
                                        const velmora::Token& position)
{
    // On overflow the value holds the wrapped result and is ignored.
    if (overflowed) {
        report(velmora::RuntimeError::IntValueOutOfBounds, position);
        return;
    }
    push(Any(value));
}

void ExpressionEvaluator::visitConstant(const velmora::ConstantPtr& constant)
{
    const auto& token = constant->getToken();
    switch (token.kind) {
    case velmora::TokenType::Number:
        visitNumber(constant);
        return;
    case velmora::TokenType::String:
    case velmora::TokenType::MultilineString:
        push(Any(constant->getStringValue()));
        return;
    case velmora::TokenType::True:
    case velmora::TokenType::False:
        // The kind alone decides the value; the token's text is not read.
        push(Any(token.kind == velmora::TokenType::True));
        return;
    case velmora::TokenType::Identifier:
        visitIdentifier(constant);
        return;
    default:
        failWithLog("Corrupt constant node");
    }
}

void ExpressionEvaluator::visitNumber(const velmora::ConstantPtr& constant)
{
    const auto& token = constant->getToken();
    // The type bound to the literal decides how its text is read, not the way it is written: "3"
    // bound to Int is read as a 64-bit integer, and bound to Real as a real number. A literal
    // without a primitive type fails without a report.
    const auto primitive = primitiveOf(constant);
    if (!primitive) {
        fail();
        return;
    }
    switch (primitive->getPrimitive()) {
    case velmora::PrimitiveKind::Int: {
        const auto read = velmora::numberTextToInt64(token.text);
        if (read.status == velmora::IntegerText::Status::NoDigits) {
            report(velmora::SyntaxError::InvalidExpression, token);
        } else if (read.status == velmora::IntegerText::Status::OutOfRange) {
            report(velmora::RuntimeError::IntValueOutOfBounds, token);
        } else {
            push(Any(read.value));
        }
        return;
    }
    case velmora::PrimitiveKind::Real:
        push(Any(readRealLiteral(token, m_document.get())));
        return;
    default:
        // A number bound to Bool or String: the analysis has reported the mismatch.
        fail();
    }
}

void ExpressionEvaluator::visitIdentifier(const velmora::ConstantPtr& constant)
{
    const auto& token = constant->getToken();
    const auto type = constant->getType();
    // For a method's name the value is the object the method would be called on, the same as for
    // "this".
    if (token.text == "this" || (type && type->isMethodDeclaration())) {
        if (!m_currentObject) {
            report(velmora::RuntimeError::NotInstantiated, token);
            return;
        }
        // Pushed as a weak reference, so a member that stores it does not keep its own object
        // alive.
        push(Any(std::weak_ptr<Object>(m_currentObject)));
        return;
    }
    // Document names are looked up before members: a member with the same name as a document-level
    // value or model is not reached by its plain name.
    const auto symbol = m_document ? m_document->lookupValueSymbol(token.text) : nullptr;
    if (const auto assignment = symbol ? symbol->asVarAssignment() : nullptr) {
        visitDocumentValue(assignment, m_expectedTypes.empty() ? nullptr : m_expectedTypes.back());
        return;
    }
    if (const auto model = symbol ? symbol->asModelDeclaration() : nullptr) {
        // A const model gives its shared instance here; any other model gives a new object for
        // each use.
        push(Any(createInstance(model, nullptr)));
        return;
    }
    pushField(m_currentObject, token.text, token);
}

void ExpressionEvaluator::visitDocumentValue(const velmora::VarAssignPtr& assignment,
                                             const velmora::TypePtr& expectedType)
{
    // The kept value fits whatever type is expected now. The expected type is passed down to
    // choose the model an initializer makes, and values holding objects are not kept. A native
    // function called in a kept value is not called again either.
    if (const auto known = m_documentValues.find(assignment.get());
        known != m_documentValues.end()) {
        push(known->second);
        return;
    }
    const auto& value = assignment->getValue();
    // insert reports false when the assignment is already being computed. With a = b and b = a,
    // visiting a enters a, then b, and the second visit to a fails here. That visit returns
    // without erasing the entry, which belongs to the outer one.
    if (!value || !value->isValid() ||
        !m_documentValuesInProgress.insert(assignment.get()).second) {
        // No value, one the analysis dropped, or one that reads itself (the ordering has
        // reported that cycle).
        fail();
        return;
    }
    // The swaps put the value's own document and an empty current object in place and keep the
    // previous ones in the locals. Reading "this" or a member by its plain name in such a value is
    // therefore reported as not instantiated.
    auto document = assignment->getOwningDocument() ? assignment->getOwningDocument() : m_document;
    std::swap(document, m_document);
    std::shared_ptr<Object> object;
    std::swap(object, m_currentObject);

    const auto stackSize = m_values.size();
    m_expectedTypes.push_back(expectedType);
    // Visited directly rather than through pushChild: the value stays on the stack for the caller,
    // and the pushChild around this visit clears up after a failure.
    value->accept(*this);
    m_expectedTypes.pop_back();
    if (!m_failed && m_values.size() > stackSize && !holdsObject(m_values.back())) {
        m_documentValues.emplace(assignment.get(), m_values.back());
    }

    // Reached after a failure as well, since nothing returns between the swaps. Leaving early
    // would keep the wrong document and object in use and the assignment marked as in progress.
    std::swap(object, m_currentObject);
    std::swap(document, m_document);
    m_documentValuesInProgress.erase(assignment.get());
}

void ExpressionEvaluator::visitCall(const velmora::CallPtr& call)
{
    const auto method = call->getMethodDeclaration();
    const auto callee = call->getCallee();
    if (!method || !callee) {
        fail();
        return;
    }
    const auto& parameters = method->getParameters();
    const auto& arguments = call->getArguments();
    std::vector<Any> values;
    values.reserve(arguments.size());
    // Arguments are computed from left to right and before the receiver, and the first one without
    // a value ends the call. Parameter types are passed on only when the counts match; otherwise
    // the arguments are computed with no expected type.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto expected = parameters.size() == arguments.size() && parameters[i]
                                  ? parameters[i]->getType()
                                  : nullptr;
        Any value;
        if (!evaluateChild(arguments[i], expected, value)) {
            return;
        }
        values.push_back(std::move(value));
    }
    // Errors point at the method's name: for a callee a.b.run that is the token run.
    const auto position = lastToken(callee);
    const auto& name = method->getTypeName();
    if (method->isStatic()) {
        const auto owner = method->getOwningModel();
        if (!owner) {
            failWithLog("Missing owning model on method declaration " + name);
            return;
        }
        // Static functions are found under the model's full name and the method's, joined by "::".
        // When none is registered, the undefined value passed on below turns into the missing
        // implementation error.
        const auto function =
            m_registry->findStaticFunction(owner->getFullName("::") + "::" + name);
        pushNativeResult(function ? function(values) : Any::Undefined, method->getReturnType(),
                         position);
        return;
    }
    std::shared_ptr<Object> receiver;
    // A plain call such as run() goes to the current object, and a.run() to the object that a
    // evaluates to.
    if (callee->asConstant()) {
        receiver = m_currentObject;
    } else if (const auto access = callee->asMemberAccess()) {
        Any operand;
        if (!evaluateChild(access->getOperand(), nullptr, operand)) {
            return;
        }
        receiver = operand.asObject();
    } else {
        failWithLog("Corrupt call");
        return;
    }
    // Either there is no current object or the operand's reference has lost its object.
    if (!receiver) {
        report(velmora::RuntimeError::NotInstantiated, position);
        return;
    }
    pushNativeResult(receiver->callDynamic(name, values), method->getReturnType(), position);
}

void ExpressionEvaluator::visitMemberAccess(const velmora::MemberAccessPtr& access)
{
    // A chain of names is first looked up as one document-level name. If a.b.c is not found as
    // such, a.b is evaluated as the operand, which tries the same lookup with the shorter name,
    // and c is then read as a field of the result.
    if (access->isIdentifierChain() && m_document) {
        const auto symbol = m_document->lookupValueSymbol(access->getPath(false, false));
        if (const auto assignment = symbol ? symbol->asVarAssignment() : nullptr) {
            if (!assignment->getValue() || !assignment->getNestedAssignments().empty()) {
                failWithLog("Corrupt var declaration node");
                return;
            }
            // The assignment's own type is expected here, while a single name in visitIdentifier
            // passes on the type its user expects.
            visitDocumentValue(assignment, assignment->getType());
            return;
        }
        if (const auto model = symbol ? symbol->asModelDeclaration() : nullptr) {
            if (!model->isConst()) {
                failWithLog("Member access with non-const model member not supported");
                return;
            }
            push(Any(createInstance(model, nullptr)));
            return;
        }
    }
    Any operand;
    if (!evaluateChild(access->getOperand(), nullptr, operand)) {
        return;
    }
    // Reading from a value that is not an object raises the accessor's error; a reference
    // whose object is gone has no fields.
    pushField(operand.asObject(), access->getName().text, access->getName());
}

void ExpressionEvaluator::visitArray(const velmora::ArrayPtr& array)
{
    velmora::TypePtr elementType;
    // Without an expected array type the elements get no expected type either. Numbers and strings
    // do not need one, but an initializer among the elements then fails, as it cannot tell its
    // model.
    if (!m_expectedTypes.empty() && m_expectedTypes.back()) {
        if (const auto arrayType = m_expectedTypes.back()->asArrayType()) {
            elementType = arrayType->getElementType();
        }
    }
    std::vector<Any> elements;
    elements.reserve(array->getElements().size());
    for (const auto& element : array->getElements()) {
        Any value;
        if (!evaluateChild(element, elementType, value)) {
            return;
        }
        elements.push_back(std::move(value));
    }
    push(Any(std::move(elements)));
}

void ExpressionEvaluator::visitUnary(const velmora::UnaryPtr& operation)
{
    const auto& operand = operation->getOperand();
    const auto position = operation->getStartToken();
    if (primitiveOf(operand)) {
        Any value;
        if (!evaluateChild(operand, operand->getType(), value)) {
            return;
        }
        const auto own = primitiveOf(operation);
        if (own && own->getPrimitive() == velmora::PrimitiveKind::Real) {
            push(Any(-value.asReal()));
        } else if (own && own->getPrimitive() == velmora::PrimitiveKind::Int) {
            // The negative range reaches one further than the positive: negating
            // -9223372036854775808 does not fit in 64 bits. Signed overflow is undefined in C++,
            // so the subtraction from 0 is checked by the builtin and reported instead.
            std::int64_t negated = 0;
            const bool overflowed =
                __builtin_sub_overflow(std::int64_t{0}, value.asInt(), &negated);
            pushIntResult(overflowed, negated, position);
        } else {
            fail();
        }
        return;
    }
    // Operands of other types need an overload with one parameter, whose type is what the operand
    // is computed for. A function that is not registered ends as a missing implementation in
    // pushNativeResult.
    const auto overload = operation->getOperatorOverload();
    if (!overload || overload->getParameters().size() != 1) {
        fail();
        return;
    }
    Any value;
    if (!evaluateChild(operand, overload->getParameters()[0]->getType(), value)) {
        return;
    }
    const auto function = m_registry->findUnaryOperator(overload->getQualifiedName());
    pushNativeResult(function ? function(std::move(value)) : Any::Undefined,
                     overload->getReturnType(), position);
}

void ExpressionEvaluator::visitBinaryOp(const velmora::BinaryOpPtr& operation)
{
    const auto& left = operation->getLeft();
    const auto& right = operation->getRight();
    const auto position = operation->getOperatorToken();
    // Both sides must be primitive for the built-in arithmetic; one operand of another type sends
    // the operation to the overload below.
    if (primitiveOf(left) && primitiveOf(right)) {
        Any lhs;
        Any rhs;
        if (!evaluateChild(left, left->getType(), lhs) ||
            !evaluateChild(right, right->getType(), rhs)) {
            return;
        }
        const auto op = operation->getOperator();
        // Division works on reals also when both sides are Int: 7 / 2 gives 3.5. A zero divisor,
        // negative zero included, is reported at the right operand.
        if (op == "/") {
            if (rhs.asReal() == 0.0) {
                report(velmora::RuntimeError::DivisionByZero, right->getStartToken());
                return;
            }
            push(Any(lhs.asReal() / rhs.asReal()));
            return;
        }
        // Checked ahead of the arithmetic, so that the last branch of both selections below can
        // stand for "*" without testing it.
        if (op != "+" && op != "-" && op != "*") {
            fail();
            return;
        }
        // Integer arithmetic needs Int on both sides: 2 + 3 stays the integer 5, while 2 + 0.5 is
        // computed as the real 2.5. The builtins catch results outside 64 bits, such as
        // 9223372036854775807 + 1, which is reported at the operator.
        if (isPrimitive(left, velmora::PrimitiveKind::Int) &&
            isPrimitive(right, velmora::PrimitiveKind::Int)) {
            const auto a = lhs.asInt();
            const auto b = rhs.asInt();
            std::int64_t result = 0;
            const bool overflowed = op == "+"   ? __builtin_add_overflow(a, b, &result)
                                    : op == "-" ? __builtin_sub_overflow(a, b, &result)
                                                : __builtin_mul_overflow(a, b, &result);
            pushIntResult(overflowed, result, position);
            return;
        }
        const auto a = lhs.asReal();
        const auto b = rhs.asReal();
        push(Any(op == "+" ? a + b : op == "-" ? a - b : a * b));
        return;
    }
    const auto overload = operation->getOperatorOverload();
    if (!overload || overload->getParameters().size() != 2) {
        fail();
        return;
    }
    Any lhs;
    Any rhs;
    // The left operand goes with the first parameter and the right one with the second. When the
    // left has no value, the right is not evaluated.
    if (!evaluateChild(left, overload->getParameters()[0]->getType(), lhs) ||
        !evaluateChild(right, overload->getParameters()[1]->getType(), rhs)) {
        return;
    }
    const auto function = m_registry->findBinaryOperator(overload->getQualifiedName());
    pushNativeResult(function ? function(std::move(lhs), std::move(rhs)) : Any::Undefined,
                     overload->getReturnType(), position);
}

void ExpressionEvaluator::visitIndexing(const velmora::IndexingPtr& indexing)
{
    const auto& array = indexing->getArray();
    const auto& index = indexing->getIndex();
    Any values;
    Any position;
    if (!array || !index || !evaluateChild(array, array->getType(), values) ||
        !evaluateChild(index, index->getType(), position)) {
        // Needed for a missing array or index, where no child visit has set the flag; after a
        // failed child it changes nothing.
        fail();
        return;
    }
    if (!values.isArray() || !position.isInt()) {
        fail();
        return;
    }
    const auto& elements = values.asArray();
    // The cast lets one comparison catch both ends: -1 becomes 18446744073709551615, which is
    // beyond any array size. With 3 elements the indexes 0 to 2 pass.
    const auto at = static_cast<std::uint64_t>(position.asInt());
    if (at >= elements.size()) {
        report(velmora::RuntimeError::IndexOutOfBounds, index->getStartToken());
        return;
    }
    push(elements[at]);
}

void ExpressionEvaluator::visitInitializer(const velmora::InitializerPtr& initializer)
{
    // An initializer does not name its model, so the expected type on top of the stack has to
    // supply it.
    const auto model = m_expectedTypes.empty() ? nullptr : modelOf(m_expectedTypes.back());
    if (!model) {
        fail();
        return;
    }
    if (!model->isInitializable()) {
        const auto token = initializer->getStartToken();
        m_errorReporter->reportError(velmora::ModelNotInitializable::create(
            token.line, token.column, model->getSourceId(), model->getName()));
        fail();
        return;
    }
    const auto members = model->getAllDeclarations();
    const auto& elements = initializer->getElements();
    // Elements are matched to members by position, so the counts must be equal: three members take
    // exactly three elements, and none is filled in by default.
    if (members.size() != elements.size()) {
        fail();
        return;
    }
    // Made without an owner, since the holder is not known here; the evaluator sets it when the
    // object is stored in a member.
    const auto object = createInstance(model, nullptr);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        Any value;
        if (!evaluateChild(elements[i], members[i]->getType(), value)) {
            return;
        }
        object->setDynamic(members[i]->getTargetSegments().front().text, std::move(value));
    }
    push(Any(object));
}

TypeFactory ExpressionEvaluator::findFactory(const velmora::ModelDeclPtr& declaration) const
{
    // A base chain that loops back on itself (reported by the analysis) ends the search: the
    // checker advances one model for every two the search takes and is met again only on a loop.
    const velmora::ModelDeclaration* checker = nullptr;
    std::size_t steps = 0;
    // With A based on B and B on A, the second step sets the checker to A just before the search
    // moves from B back to A. The loop then ends with both models looked up once.
    for (const velmora::ModelDeclaration* model = declaration.get(); model && model != checker;
         model = model->getBaseModel().get()) {
        // The search starts at the declaration itself, so a factory of its own wins over one of a
        // base model.
        if (const auto factory = m_registry->findTypeFactory(model->getFullName("::"))) {
            return factory;
        }
        if (++steps % 2 == 0) {
            checker = checker ? checker->getBaseModel().get() : declaration.get();
        }
    }
    return nullptr;
}

TypeFactory ExpressionEvaluator::factoryOf(const velmora::ModelDeclPtr& declaration)
{
    // A search without result is kept as well, so a declaration without a factory is not searched
    // again. A factory registered after the first search for a declaration is therefore not picked
    // up by this evaluator.
    auto [found, added] = m_factories.try_emplace(declaration.get());
    if (added) {
        found->second = {declaration, findFactory(declaration)};
    }
    return found->second.second;
}

std::shared_ptr<Object>
ExpressionEvaluator::createInstance(const velmora::ModelDeclPtr& declaration,
                                    const std::shared_ptr<Object>& owner,
                                    const velmora::VarAssignPtr& block)
{
    // For a const model that already has its instance, owner and block have no effect.
    if (declaration->isConst()) {
        if (const auto found = m_constInstances.find(declaration);
            found != m_constInstances.end()) {
            return found->second;
        }
    }
    const auto factory = factoryOf(declaration);
    // A factory may also return nothing; a plain object takes its place, so the result is not
    // null.
    std::shared_ptr<Object> object = factory ? factory() : nullptr;
    if (!object) {
        object = std::make_shared<Object>();
    }
    object->setDeclaration(declaration);
    // A block without nested assignments names no further members and is treated as no block.
    const auto filling = block && !block->getNestedAssignments().empty() ? block : nullptr;
    object->setMemberOrder(m_memberOrders->orderOf(declaration, filling));
    if (declaration->isConst()) {
        object->setName(declaration->getFullName("."));
        // The map finds the instance again, and the vector keeps the order of creation, which an
        // unordered map does not. No owner is set, as the instance belongs to no single user.
        m_constInstances.emplace(declaration, object);
        m_constInstanceOrder.push_back(object);
    } else {
        object->setOwner(owner);
    }
    return object;
}

} // namespace velmora::Core
