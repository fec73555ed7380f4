/*
 * Gives expressions their types from the leaves up, binds names and calls to their declarations,
 * and checks values, arguments and operands against the types expected of them. A walk starts at a
 * document's models and assignments; `m_path` records the nodes being typed, from which `this` and
 * unqualified names find their enclosing model, and `m_document` supplies symbols and the source
 * id for reports. A failed expression is usually reported and marked invalid, and many visits skip
 * invalid nodes, which limits follow-up errors. Declared types and base links must already be
 * bound. Models whose typing proved free of errors can be remembered and skipped when another
 * model extends them.
 */
#include "velmora/BindExpressionTypesVisitor.h"

#include "velmora/AnalysisContext.h"
#include "velmora/AnalysisContextLookups.h"
#include "velmora/Annotation.h"
#include "velmora/Array.h"
#include "velmora/ArrayType.h"
#include "velmora/BinaryOp.h"
#include "velmora/Call.h"
#include "velmora/Constant.h"
#include "velmora/Document.h"
#include "velmora/Error.h"
#include "velmora/ErrorReporter.h"
#include "velmora/Indexing.h"
#include "velmora/Initializer.h"
#include "velmora/InitializerType.h"
#include "velmora/MemberAccess.h"
#include "velmora/MethodDeclaration.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/OperatorOverload.h"
#include "velmora/Parameter.h"
#include "velmora/PrimitiveType.h"
#include "velmora/SharedAnalysis.h"
#include "velmora/StringParameterError.h"
#include "velmora/TopologicalPath.h"
#include "velmora/TraitImpl.h"
#include "velmora/Unary.h"
#include "velmora/VarAssignment.h"

namespace velmora {

namespace {

// Accepts null, so the result of a failed cast can be passed in directly.
bool isPrimitive(const PrimitiveTypePtr& type, PrimitiveKind kind)
{
    return type && type->getPrimitive() == kind;
}

// Returns null for a null model as well, so callers can pass enclosingModel() without checking it
// first.
MethodDeclPtr findMethod(const ModelDeclPtr& model, const std::string& name)
{
    const auto member =
        model ? model->findMemberOfKind(name, NodeType::MethodDeclaration) : NodePtr{};
    return member ? member->asMethodDeclaration() : MethodDeclPtr{};
}

} // namespace

BindExpressionTypesVisitor::BindExpressionTypesVisitor(
    std::shared_ptr<Analysis::AnalysisContext> context,
    std::shared_ptr<ErrorReporter> errorReporter, BaseTyping baseTyping)
    : m_context(std::move(context))
    , m_errorReporter(std::move(errorReporter))
    , m_baseTyping(baseTyping)
    , m_real(PrimitiveType::create(PrimitiveKind::Real))
    , m_string(PrimitiveType::create(PrimitiveKind::String))
    , m_bool(PrimitiveType::create(PrimitiveKind::Bool))
    , m_int(PrimitiveType::create(PrimitiveKind::Int))
{}

// --- Traversal -------------------------------------------------------------------------

void BindExpressionTypesVisitor::visitDocument(const DocPtr& document)
{
    // `m_document` is not set here: the visits of models and assignments take it from the node's
    // own document, because a base model may belong to another one.
    for (const auto& member : document->getMembers()) {
        if (member->isModelDeclaration() || member->isVarAssignment()) {
            member->accept(*this);
        }
    }
}

void BindExpressionTypesVisitor::visitModelDeclaration(const ModelDeclPtr& model)
{
    if (model->isTrait()) {
        return;
    }
    // A model whose own parts and whole base chain are settled would be walked to no effect
    // but for the document the walk leaves current.
    if (const auto settled = m_settledChains.find(model.get()); settled != m_settledChains.end()) {
        m_document = settled->second;
        return;
    }
    // Results held by the shared analysis are used like a settled chain: the walk is skipped, and
    // the document it would have left current is restored for the caller.
    if (const auto* shared = m_context ? m_context->getSharedAnalysis().get() : nullptr;
        shared && shared->holds(*model)) {
        m_document = shared->documentAfterTyping(*model);
        return;
    }
    m_document = model->getOwningDocument();
    enter(model);
    // A model met again on the path is reached through its own base chain: stop there.
    if (!m_path->lastNodeRepeats()) {
        // Own parts come before the base, and the base is visited while this model is still on the
        // path. That is what lets lastNodeRepeats notice a chain that returns to a model already
        // being walked.
        const bool ownPartsSettled = typeOwnParts(model);
        // The base model's members are typed again in the context of every model extending it.
        const auto base = model->getBaseModel();
        const bool walksBase = base && base->isValid();
        if (walksBase) {
            base->accept(*this);
        }
        // A chain that ends without meeting a model again, every model of it settled.
        if (ownPartsSettled && (!walksBase || m_settledChains.contains(base.get()))) {
            m_settledChains.emplace(model.get(), m_document);
        }
    }
    // Runs for a repeated model too, since enter has already put it on the path.
    leave();
}

bool BindExpressionTypesVisitor::typeOwnParts(const ModelDeclPtr& model)
{
    // A model's own parts are typed against the model itself (or a trait's model, or an
    // attribute's type), whichever models extend it, and only from what earlier passes bound
    // and from the parts' own state. So a typing that reported nothing changed nothing, and
    // typing the parts again would bind the same and report nothing: it is skipped, leaving the
    // current document where the typing left it.
    if (const auto settled = m_settledModels.find(model.get()); settled != m_settledModels.end()) {
        m_document = settled->second;
        return true;
    }
    // An unchanged error count after the walk is the proof that typing reported nothing. Only
    // BaseTyping::Once records it; in another mode this method always returns false, so no chain
    // settles either and bases are typed again for each model that extends them.
    const auto reported = m_errorReporter->getErrors().size();
    for (const auto& annotation : model->getAnnotations()) {
        annotation->accept(*this);
    }
    for (const auto& trait : model->getTraits()) {
        trait->accept(*this);
    }
    for (const auto& member : model->getMembers()) {
        member->accept(*this);
    }
    if (m_baseTyping == BaseTyping::Once && m_errorReporter->getErrors().size() == reported) {
        m_settledModels.emplace(model.get(), m_document);
        return true;
    }
    return false;
}

void BindExpressionTypesVisitor::visitTraitImpl(const TraitImplPtr& trait)
{
    // The base trait's parts are typed before the members given in this trait.
    if (const auto base = trait->getBaseTrait()) {
        base->accept(*this);
    }
    for (const auto& member : trait->getMembers()) {
        member->accept(*this);
    }
}

void BindExpressionTypesVisitor::visitAnnotation(const AnnotationPtr& annotation)
{
    if (annotation->isValid() && annotation->getValue()) {
        annotation->getValue()->accept(*this);
    }
}

void BindExpressionTypesVisitor::visitVarAssignment(const VarAssignPtr& assignment)
{
    if (!assignment->isValid()) {
        return;
    }
    // An assignment without an owning document keeps the current one. The document is not put back
    // afterwards, so whatever is visited next has to set its own or work with this one.
    if (auto document = assignment->getOwningDocument()) {
        m_document = std::move(document);
    }
    enter(assignment);
    for (const auto& annotation : assignment->getAnnotations()) {
        annotation->accept(*this);
    }
    // Nested assignments are typed while this one is on the path, so `this` inside them refers to
    // this assignment's segment. The value comes last and is checked once its type is known.
    for (const auto& nested : assignment->getNestedAssignments()) {
        nested->accept(*this);
    }
    if (const auto value = assignment->getValue()) {
        value->accept(*this);
    }
    checkValue(assignment);
    leave();
}

void BindExpressionTypesVisitor::checkValue(const VarAssignPtr& assignment)
{
    const auto value = assignment->getValue();
    if (!value) {
        return;
    }
    const auto declared = assignment->getDeclaredType();
    const auto type = value->getType();
    // A value that is already invalid or has no type is not reported a second time. An assignment
    // extended in a base is a mismatch even if the types would convert.
    if (declared && value->isValid() && type &&
        (!type->isConvertibleTo(declared) || assignment->isExtendedInBase())) {
        invalidate(value, SemanticError::TypeMismatch);
    }
    // A declaration keeps its type when its value fails; a plain assignment is dropped.
    if (!value->isValid() && !assignment->hasTypeSegments()) {
        assignment->setValid(false);
    }
}

void BindExpressionTypesVisitor::enter(const NodePtr& node)
{
    if (m_path) {
        m_path->appendNode(node);
    } else {
        m_path = TopologicalPath::create(node);
    }
}

void BindExpressionTypesVisitor::leave()
{
    // An emptied path is kept for the next walk, with the room its segments took.
    m_path->popNode();
}

// The result points into the segments of `m_path`, so it must be used before the next enter or
// leave. While the value of a model's direct member is typed, the path ends with the model and
// then the member, and this gives the model's segment. It is null when nothing encloses the
// current node.
const TopologicalPath::Segment* BindExpressionTypesVisitor::enclosingSegment() const
{
    // The last segment of the path's parent, read in place rather than from a copied parent path.
    const auto count = m_path ? m_path->parentSegmentCount() : 0;
    return count > 0 ? &m_path->getSegments()[count - 1] : nullptr;
}

TypePtr BindExpressionTypesVisitor::enclosingType() const
{
    const auto* segment = enclosingSegment();
    return segment ? segment->getType() : TypePtr{};
}

ModelDeclPtr BindExpressionTypesVisitor::enclosingModel() const
{
    return Analysis::modelTypeOf(enclosingType());
}

// --- Expressions -----------------------------------------------------------------------

void BindExpressionTypesVisitor::visitConstant(const ConstantPtr& constant)
{
    if (!constant->isValid()) {
        return;
    }
    const auto& token = constant->getToken();
    switch (token.kind) {
    case TokenType::Number:
        // A decimal point or an exponent makes the number real: `1.5` and `1e3` are real, `12` is
        // an integer.
        constant->setType(token.text.find_first_of(".eE") != std::string::npos ? m_real : m_int);
        break;
    case TokenType::String:
    case TokenType::MultilineString:
        constant->setType(m_string);
        break;
    case TokenType::True:
    case TokenType::False:
        constant->setType(m_bool);
        break;
    case TokenType::Identifier:
        typeIdentifier(constant);
        break;
    default:
        break;
    }
}

// Tries `this`, then the document's symbols, then the attributes of the enclosing model, and stops
// at the first that applies. A document symbol therefore hides an attribute of the same name, even
// if that symbol turns out to have no type.
void BindExpressionTypesVisitor::typeIdentifier(const ConstantPtr& constant)
{
    const auto& token = constant->getToken();
    if (token.text == "this") {
        if (const auto* segment = enclosingSegment()) {
            constant->setType(segment->getType());
            constant->setDeclaration(segment->node);
        }
    } else if (const auto symbol =
                   m_document ? m_document->lookupValueSymbol(token.text) : NodePtr{}) {
        if (const auto assignment = symbol->asVarAssignment()) {
            constant->setType(assignment->getType());
        } else {
            constant->setType(symbol->asModelDeclaration());
        }
        constant->setDeclaration(symbol);
    } else if (const auto model = enclosingModel()) {
        // The buffer is a member so that its storage is reused for each lookup. Both bounds of the
        // search are inclusive, so 0 and 0 cover the single token.
        m_singleSegment.assign(1, token);
        if (const auto found = model->findAssignmentBySegments(m_singleSegment, 0, 0)) {
            constant->setType(found->getType());
            constant->setDeclaration(found);
        }
    }
    // Reached by all the branches: `this` outside a model, an unknown name and a symbol without a
    // type are reported alike.
    if (!constant->getType()) {
        reportError(SemanticError::VariableNotFound, token);
        constant->setValid(false);
    }
}

void BindExpressionTypesVisitor::visitMemberAccess(const MemberAccessPtr& access)
{
    if (!access->isValid()) {
        return;
    }
    // A whole dotted path may name a document-level value or a const model.
    if (access->isIdentifierChain() && m_document) {
        if (const auto symbol = m_document->lookupValueSymbol(access->getPath(false, false))) {
            const auto assignment = symbol->asVarAssignment();
            access->setType(assignment ? assignment->getType()
                                       : TypePtr(symbol->asModelDeclaration()));
        }
    }
    // A path typed as a whole needs no walk of its operand, which might not resolve on its own. An
    // access typed on an earlier visit stops here as well.
    if (access->getType()) {
        return;
    }
    const auto& operand = access->getOperand();
    operand->accept(*this);
    // The operand's failure is passed on without a second report.
    if (!operand->isValid()) {
        access->setValid(false);
        return;
    }
    if (const auto model = Analysis::modelTypeOf(operand->getType())) {
        typeMemberOfModel(access, model);
    }
    if (!access->getType()) {
        reportError(SemanticError::MemberNotFound, access->getName());
        access->setValid(false);
    }
}

// Looks for the attribute that an access names and leaves the access untyped if there is none;
// visitMemberAccess then reports it.
void BindExpressionTypesVisitor::typeMemberOfModel(const MemberAccessPtr& access,
                                                   const ModelDeclPtr& model)
{
    VarAssignPtr found;
    if (access->isIdentifierChain()) {
        std::vector<Token> tokens;
        access->collectSegmentTokens(tokens, true);
        // Without this check, `size() - 1` would wrap around to a huge index.
        if (tokens.empty()) {
            return;
        }
        const auto last = tokens.size() - 1;
        // For `a.b` the tokens are `a` and `b`, and `last` is 1. The enclosing model is searched
        // for the whole path first, since it may assign `a.b` itself. Otherwise the operand `a` is
        // a plain name, so its model is searched from index 1, which leaves just `b`. With a
        // longer path the operand is itself an access and does the lookup.
        if (const auto enclosing = enclosingModel()) {
            found = enclosing->findAssignmentBySegments(tokens, 0, last);
        }
        const auto operandAccess = access->getOperand()->asMemberAccess();
        if (!found && operandAccess) {
            found = operandAccess->lookupDeclarationFromSegments(tokens, last);
        }
        if (!found && !operandAccess) {
            found = model->findAssignmentBySegments(tokens, 1, last);
        }
    } else {
        // The operand is not a plain name path, for example the result of a call, so there is no
        // path to match and only the last name is looked up in its model.
        found = model->findDeclaredAttribute(access->getName().text);
    }
    if (found) {
        access->setType(found->getType());
        access->setDeclaration(found);
    }
}

// Tries the callee as a method of a named model first, then as a method of an object or of the
// enclosing model. A failed static binding makes the call invalid, which keeps the second attempt
// from reporting it again. The arity check comes before the arguments are typed, because a wrong
// count invalidates the call and its arguments are then skipped.
void BindExpressionTypesVisitor::visitCall(const CallPtr& call)
{
    if (!call->isValid()) {
        return;
    }
    const auto& callee = call->getCallee();
    if (!bindStaticCall(call) && !callee->isMemberAccess() && !callee->isConstant()) {
        invalidate(callee, SyntaxError::InvalidExpression);
        call->setValid(false);
    }
    if (call->isValid() && !call->getMethodDeclaration()) {
        bindMethodCall(call);
    }
    checkArity(call);
    typeArguments(call);
}

// Returns true once the callee's path names a model, even if no static method is found there and
// the call is invalidated. False means only that this is not such a call, so the caller goes on to
// bindMethodCall.
bool BindExpressionTypesVisitor::bindStaticCall(const CallPtr& call)
{
    const auto callee = call->getCallee()->asMemberAccess();
    if (!callee || !callee->isIdentifierChain() || !m_document) {
        return false;
    }
    const auto symbol = m_document->lookupSymbol(callee->getPath(true, false));
    const auto model = symbol ? symbol->asModelDeclaration() : ModelDeclPtr{};
    if (!model) {
        return false;
    }
    const auto method = findMethod(model, callee->getName().text);
    if (method && method->isStatic()) {
        bindMethod(call, method);
        callee->setType(method);
    } else {
        m_errorReporter->reportError(MethodNotFound::create(
            callee->getName(), m_document->getSourceId(), callee->getPath(false, false)));
        call->setValid(false);
    }
    return true;
}

void BindExpressionTypesVisitor::bindMethodCall(const CallPtr& call)
{
    const auto& callee = call->getCallee();
    if (const auto access = callee->asMemberAccess()) {
        const auto& operand = access->getOperand();
        // Only the operand is visited, not the callee: visiting the whole access would look for an
        // attribute with the method's name and report it as missing. The same holds for a plain
        // name below.
        operand->accept(*this);
        if (!operand->isValid() || !operand->getType()) {
            // The call stays valid but has no method. checkArity then does nothing, and
            // typeArguments types the arguments without comparing them to parameters.
            return;
        }
        const auto model = Analysis::modelTypeOf(operand->getType());
        if (!model) {
            invalidate(callee, SyntaxError::InvalidExpression);
            call->setValid(false);
        } else if (const auto method = findMethod(model, access->getName().text)) {
            bindMethod(call, method);
        } else {
            reportError(SemanticError::MemberNotFound, access->getName());
            call->setValid(false);
        }
    } else if (const auto constant = callee->asConstant()) {
        const auto& token = constant->getToken();
        if (token.kind != TokenType::Identifier) {
            invalidate(callee, SyntaxError::InvalidExpression);
            // A literal, such as a number, cannot be called; only an identifier is looked up in
            // the enclosing model.
            call->setValid(false);
        } else if (const auto method = findMethod(enclosingModel(), token.text)) {
            bindMethod(call, method);
        } else {
            reportError(SemanticError::VariableNotFound, token);
            call->setValid(false);
        }
    }
}

void BindExpressionTypesVisitor::bindMethod(const CallPtr& call, const MethodDeclPtr& method)
{
    // A method without a return type leaves the call untyped, and the later conversion checks pass
    // over expressions that have no type.
    call->setType(method->getReturnType());
    call->setMethodDeclaration(method);
}

void BindExpressionTypesVisitor::checkArity(const CallPtr& call)
{
    const auto method = call->getMethodDeclaration();
    if (!method) {
        return;
    }
    const auto& arguments = call->getArguments();
    const auto expected = method->getParameters().size();
    if (arguments.size() > expected) {
        // Points at the first surplus argument: with two parameters and three arguments, that is
        // `arguments[2]`.
        reportError(SemanticError::WrongNumberOfArguments, arguments[expected]->getStartToken());
        call->setValid(false);
    } else if (arguments.size() < expected) {
        // Just after the last argument, or inside the empty parentheses.
        const auto last =
            arguments.empty() ? call->getCallee()->getEndToken() : arguments.back()->getEndToken();
        // For `f()` with `f` at column 5 this gives 5 + 1 + 1 = 7, the column of the closing
        // parenthesis. If the last argument is `12` at column 8, it gives 8 + 2 = 10. The token
        // made from it has empty text, as it marks a place where nothing was written.
        const auto column = static_cast<std::uint32_t>(last.column + last.text.size() +
                                                       (arguments.empty() ? 1 : 0));
        reportError(SemanticError::WrongNumberOfArguments, Token{last.kind, {}, last.line, column});
        call->setValid(false);
    }
}

void BindExpressionTypesVisitor::typeArguments(const CallPtr& call)
{
    if (!call->isValid()) {
        return;
    }
    const auto method = call->getMethodDeclaration();
    const auto& arguments = call->getArguments();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto& argument = arguments[i];
        argument->accept(*this);
        if (method && i < method->getParameters().size()) {
            const auto expected = method->getParameters()[i]->getType();
            const auto actual = argument->getType();
            // Compared only if both types are known; a parameter whose type did not resolve
            // accepts what it is given.
            if (expected && actual && !actual->isConvertibleTo(expected)) {
                invalidate(argument, SemanticError::TypeMismatch);
            }
        }
        // One bad argument invalidates the call, but the loop continues so that the remaining
        // arguments are typed and reported too.
        if (!argument->isValid()) {
            call->setValid(false);
        }
    }
}

void BindExpressionTypesVisitor::visitBinaryOp(const BinaryOpPtr& operation)
{
    if (!operation->isValid()) {
        return;
    }
    operation->getLeft()->accept(*this);
    operation->getRight()->accept(*this);
    const auto left = operation->getLeft()->getType();
    const auto right = operation->getRight()->getType();
    // The operation stays untyped and no mismatch is reported, since there is nothing to compare.
    if (!left || !right) {
        return;
    }
    const auto leftPrimitive = left->asPrimitiveType();
    const auto rightPrimitive = right->asPrimitiveType();
    if (leftPrimitive && rightPrimitive) {
        // Tested before the kinds are compared, so dividing two integers gives a real: `1 / 2` is
        // not typed as an integer.
        if (operation->getOperator() == "/") {
            operation->setType(m_context->Real);
        } else if (leftPrimitive->getPrimitive() == rightPrimitive->getPrimitive()) {
            operation->setType(left);
        } else if (isPrimitive(leftPrimitive, PrimitiveKind::Real) &&
                   isPrimitive(rightPrimitive, PrimitiveKind::Int)) {
            operation->setType(left);
        } else if (isPrimitive(leftPrimitive, PrimitiveKind::Int) &&
                   isPrimitive(rightPrimitive, PrimitiveKind::Real)) {
            operation->setType(right);
        } else {
            invalidate(operation, SemanticError::TypeMismatch);
        }
        return;
    }
    // Reached when at least one operand is not primitive, so a number combined with a model is
    // also resolved through an overload. The result has the overload's return type.
    if (const auto overload = Analysis::findBinaryOperatorOverload(
            *m_context, operation->getOperator(), left, right)) {
        operation->setType(overload->getReturnType());
        operation->setOperatorOverload(overload);
    } else {
        invalidate(operation, SemanticError::TypeMismatch);
    }
}

void BindExpressionTypesVisitor::visitUnary(const UnaryPtr& operation)
{
    if (!operation->isValid()) {
        return;
    }
    operation->getOperand()->accept(*this);
    const auto type = operation->getOperand()->getType();
    // Unlike a binary operation, this one becomes invalid when its operand has no type, though
    // without a report of its own.
    if (!type) {
        operation->setValid(false);
        return;
    }
    if (const auto primitive = type->asPrimitiveType()) {
        // Only numbers keep their type under a unary operator; a primitive string or bool is a
        // mismatch, and overloads are not searched for primitives.
        if (isPrimitive(primitive, PrimitiveKind::Real) ||
            isPrimitive(primitive, PrimitiveKind::Int)) {
            operation->setType(type);
        } else {
            invalidate(operation, SemanticError::TypeMismatch);
        }
        return;
    }
    if (const auto overload =
            Analysis::findUnaryOperatorOverload(*m_context, operation->getOperator(), type)) {
        operation->setType(overload->getReturnType());
        operation->setOperatorOverload(overload);
    } else {
        invalidate(operation, SemanticError::TypeMismatch);
    }
}

void BindExpressionTypesVisitor::visitArray(const ArrayPtr& array)
{
    if (!array->isValid()) {
        return;
    }
    // Elements are visited first, so their types are in place when the array type is created from
    // the array. An empty array has none to offer and gets an anonymous type.
    for (const auto& element : array->getElements()) {
        element->accept(*this);
    }
    array->setType(array->getElements().empty() ? ArrayType::createAnonymous()
                                                : ArrayType::create(array));
}

void BindExpressionTypesVisitor::visitIndexing(const IndexingPtr& indexing)
{
    if (!indexing->isValid()) {
        return;
    }
    const auto& array = indexing->getArray();
    const auto& index = indexing->getIndex();
    array->accept(*this);
    index->accept(*this);
    // The array and the index are checked separately, so one indexing can lead to two reports. An
    // array without a type is passed over here, while an index without a type fails the integer
    // test below.
    if (const auto type = array->getType()) {
        const auto arrayType = type->asArrayType();
        if (arrayType && !arrayType->hasUnknownElementType()) {
            indexing->setType(arrayType->getElementType());
        } else {
            reportError(SemanticError::TypeMismatch, array->getStartToken());
        }
    }
    const auto indexType = index->getType();
    if (!isPrimitive(indexType ? indexType->asPrimitiveType() : PrimitiveTypePtr{},
                     PrimitiveKind::Int)) {
        reportError(SemanticError::TypeMismatch, index->getStartToken());
    }
}

void BindExpressionTypesVisitor::visitInitializer(const InitializerPtr& initializer)
{
    if (!initializer->isValid()) {
        return;
    }
    // The type is created from the initializer before its elements are visited, so it is set
    // whatever becomes of them.
    initializer->setType(InitializerType::create(initializer));
    for (const auto& element : initializer->getElements()) {
        element->accept(*this);
    }
}

// --- Reports ---------------------------------------------------------------------------

void BindExpressionTypesVisitor::invalidate(const ExprPtr& expression, ErrorCode code)
{
    reportError(code, expression->getStartToken());
    expression->setValid(false);
}

void BindExpressionTypesVisitor::reportError(ErrorCode code, const Token& token)
{
    // The source id comes from the current document, which is why the walk has to restore
    // `m_document` even when it skips a model. Without a document the id is empty.
    auto sourceId = m_document ? m_document->getSourceId() : std::string{};
    // These two errors carry the name that was not found, so each has its own factory; the others
    // need only a code and a position.
    if (code.value() == SemanticError::VariableNotFound) {
        m_errorReporter->reportError(
            VariableNotFound::create(token.line, token.column, std::move(sourceId), token.text));
    } else if (code.value() == SemanticError::MemberNotFound) {
        m_errorReporter->reportError(MemberNotFound::create(token, std::move(sourceId)));
    } else {
        m_errorReporter->reportError(
            Error::create(code, token.line, token.column, std::move(sourceId)));
    }
}

} // namespace velmora
