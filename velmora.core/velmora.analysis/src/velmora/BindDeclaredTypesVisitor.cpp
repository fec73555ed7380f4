/*
 * Binds the types that declarations name: base models, traits, and the types of attributes,
 * parameters and return values. The walk of a document resolves each token path against that
 * document and stores the result on the node, or reports an error. Members that fail are marked
 * invalid and dropped from their model or document once its walk is over, while methods and typed
 * attributes that succeed are registered as symbols of their owning model. `m_document` and
 * `m_model` hold the current position and are set only during a walk, so the per-node methods
 * count on being reached through visitDocument.
 */
#include "velmora/BindDeclaredTypesVisitor.h"

#include "velmora/AnalysisContext.h"
#include "velmora/AnalysisContextLookups.h"
#include "velmora/Document.h"
#include "velmora/Error.h"
#include "velmora/ErrorReporter.h"
#include "velmora/MethodDeclaration.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/OperatorOverload.h"
#include "velmora/Parameter.h"
#include "velmora/StringParameterError.h"
#include "velmora/StringUtils.h"
#include "velmora/TraitImpl.h"
#include "velmora/VarAssignment.h"

namespace velmora {

namespace {

// The models from `model` along the bound base links back to `model`, which they lead to.
std::vector<ModelDeclPtr> cycleThroughBase(const ModelDeclPtr& model, const ModelDeclPtr& base)
{
    // Call this only after baseChainLeadsTo has returned true: the loop stops at `model` alone and
    // has no check for a chain that ends. A model that extends itself yields just itself.
    std::vector<ModelDeclPtr> chain{model};
    for (auto link = base; link != model; link = link->getBaseModel()) {
        chain.push_back(link);
    }
    return chain;
}

std::string describeModels(const std::vector<ModelDeclPtr>& models)
{
    std::vector<std::string> names;
    for (const auto& model : models) {
        names.push_back(model->getFullName("."));
    }
    return joinStrings(names, ", ", 0);
}

} // namespace

BindDeclaredTypesVisitor::BindDeclaredTypesVisitor(Analysis::AnalysisContext& context)
    : m_context(&context)
{}

void BindDeclaredTypesVisitor::visitDocument(const DocPtr& document)
{
    m_document = document;
    // Visiting binds types and marks invalid members; the list itself only changes afterwards.
    DefaultWalkVisitor::visitDocument(document);
    document->removeInvalidMembers();
    m_document.reset();
}

void BindDeclaredTypesVisitor::visitModelDeclaration(const ModelDeclPtr& model)
{
    // The base has to be bound before the const check reads it. If binding fails the base stays
    // null and the check is skipped; if the check fails the model keeps its base and stays valid.
    bindBaseModel(model);
    const auto base = model->getBaseModel();
    if (base && base->isConst() && !model->isConst()) {
        reportError(SemanticError::MissingConst, model->getNameToken());
    }

    m_model = model;
    model->reserveSymbols(model->getMembers().size());
    for (const auto& trait : model->getTraits()) {
        trait->accept(*this);
    }
    for (const auto& member : model->getMembers()) {
        member->accept(*this);
    }
    // Cleared so that an assignment visited later at document level is not compared with this
    // model in visitVarAssignment.
    m_model.reset();
    model->removeInvalidMembers();
}

void BindDeclaredTypesVisitor::bindBaseModel(const ModelDeclPtr& model)
{
    const auto& basePath = model->getExtendsSegments();
    if (basePath.empty()) {
        return;
    }
    const auto base = Analysis::lookupModelDeclaration(m_document, basePath);
    if (!base) {
        reportTypeNotFound(basePath, model->getSourceId());
        return;
    }
    // Checked before the link is set, so the links bound here never close a cycle and walks along
    // them end. If A extends B and B extends A, A is bound to B first; then B finds that A leads
    // back to it, reports the names of B and A, and stays without a base.
    if (baseChainLeadsTo(base.get(), model.get())) {
        const auto& name = model->getNameToken();
        m_context->getErrorReporter()->reportError(
            CircularDependency::create(name.line, name.column, model->getSourceId(),
                                       describeModels(cycleThroughBase(model, base))));
        return;
    }
    model->setBaseModel(base);
}

// Follows the bound links from `base`, which must not be null, until it meets `model` or the chain
// ends. Shortcuts from earlier walks jump over links already passed, so long chains are not walked
// link by link each time. This relies on `model` having no base link yet: it can then only be the
// end of a chain, not a link that a shortcut skips.
bool BindDeclaredTypesVisitor::baseChainLeadsTo(const ModelDeclaration* base,
                                                const ModelDeclaration* model)
{
    std::vector<const ModelDeclaration*> passed;
    const ModelDeclaration* current = base;
    while (current && current != model) {
        passed.push_back(current);
        const auto shortcut = m_chainShortcuts.find(current);
        current =
            shortcut != m_chainShortcuts.end() ? shortcut->second : current->getBaseModel().get();
    }
    if (current) {
        return true;
    }
    // The end keeps no shortcut: once bound, its own base link goes on from it.
    const auto* end = passed.back();
    // `passed` holds at least `base` here, as the loop can only reach null by stepping on from a
    // model. For A to B to C, both A and B get a shortcut to C; once C is bound to D, a walk from
    // A goes through C to D and moves the shortcuts of A and C to D.
    passed.pop_back();
    for (const auto* walked : passed) {
        m_chainShortcuts[walked] = end;
    }
    return false;
}

void BindDeclaredTypesVisitor::visitTraitImpl(const TraitImplPtr& trait)
{
    // A path that resolves to something other than a model is reported just like one that does not
    // resolve at all.
    const auto type = Analysis::resolveType(*m_context, m_document, trait->getSegments());
    const auto traitModel = type ? type->asModelDeclaration() : ModelDeclPtr{};
    if (traitModel) {
        trait->setTraitModel(traitModel);
        return;
    }
    reportTypeNotFound(trait->getSegments(), trait->getSourceId());
    trait->setValid(false);
}

void BindDeclaredTypesVisitor::visitParameter(const ParamPtr& parameter)
{
    if (auto type = Analysis::resolveType(*m_context, m_document, parameter->getTypeSegments())) {
        parameter->setType(std::move(type));
        return;
    }
    // The parameter stays valid but without a type, so the method around it is still bound.
    reportTypeNotFound(parameter->getTypeSegments(), currentSourceId());
}

void BindDeclaredTypesVisitor::visitMethodDeclaration(const MethodDeclPtr& method)
{
    visitParameters(method->getParameters());
    if (!method->getReturnTypeSegments().empty()) {
        auto returnType = resolveReturnType(method->getReturnTypeSegments());
        // An unresolved return type also keeps the method from being registered below. A method
        // that names no return type skips this block and is registered without one.
        if (!returnType) {
            method->setValid(false);
            return;
        }
        method->setReturnType(std::move(returnType));
    }
    if (const auto owner = method->getOwningModel()) {
        owner->registerSymbol(method->getName(), method);
    }
}

void BindDeclaredTypesVisitor::visitOperatorOverload(const OpOverloadPtr& overload)
{
    // Minus can be unary as well as binary, so it may have fewer than two parameters; the other
    // operators need exactly two. A wrong count does not end the visit, so errors in the parameter
    // and return types are reported in the same walk.
    const auto count = overload->getParameters().size();
    const bool arityFits =
        overload->getOperatorToken().kind == TokenType::Minus ? count <= 2 : count == 2;
    if (!arityFits) {
        reportError(SemanticError::InvalidOperatorParameterCount, overload->getOperatorToken());
        overload->setValid(false);
    }
    visitParameters(overload->getParameters());
    if (!overload->getReturnTypeSegments().empty()) {
        auto returnType = resolveReturnType(overload->getReturnTypeSegments());
        if (!returnType) {
            overload->setValid(false);
            return;
        }
        overload->setReturnType(std::move(returnType));
    }
}

void BindDeclaredTypesVisitor::visitVarAssignment(const VarAssignPtr& assignment)
{
    if (assignment->hasTypeSegments()) {
        auto type = Analysis::resolveType(*m_context, m_document, assignment->getTypeSegments());
        // A model cannot hold a member of its own type.
        if (!type || (m_model && type == m_model)) {
            reportTypeNotFound(assignment->getTypeSegments(), assignment->getSourceId());
            assignment->setValid(false);
            // Returning here leaves the symbol unregistered and the assignment's children
            // unvisited.
            return;
        }
        assignment->setType(std::move(type));
        if (const auto owner = assignment->getOwningModel()) {
            owner->registerSymbol(assignment->getFullName(), assignment);
        }
    }
    DefaultWalkVisitor::visitVarAssignment(assignment);
}

void BindDeclaredTypesVisitor::visitParameters(const std::vector<ParamPtr>& parameters)
{
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        parameters[i]->accept(*this);
        // The later of two equal names is reported and invalidated: with `a, b, a`, index 2
        // matches index 0 and the first `a` stays valid.
        for (std::size_t earlier = 0; earlier < i; ++earlier) {
            if (parameters[earlier]->getName() == parameters[i]->getName()) {
                reportError(SemanticError::SymbolAlreadyDefined, parameters[i]->getNameToken());
                parameters[i]->setValid(false);
            }
        }
    }
}

// Reports a failure itself and returns null, so callers only have to mark their own node invalid.
TypePtr BindDeclaredTypesVisitor::resolveReturnType(std::span<const Token> typePath)
{
    auto type = Analysis::resolveType(*m_context, m_document, typePath);
    if (!type) {
        reportTypeNotFound(typePath, currentSourceId());
    }
    return type;
}

void BindDeclaredTypesVisitor::reportTypeNotFound(std::span<const Token> typePath,
                                                  std::string sourceId)
{
    m_context->getErrorReporter()->reportError(TypeNotFound::create(typePath, std::move(sourceId)));
}

void BindDeclaredTypesVisitor::reportError(ErrorCode code, const Token& token)
{
    auto sourceId = currentSourceId();
    // This error also carries the duplicate name, so it is built by its own factory instead of the
    // general one.
    if (code.value() == SemanticError::SymbolAlreadyDefined) {
        m_context->getErrorReporter()->reportError(SymbolAlreadyDefined::create(
            token.line, token.column, std::move(sourceId), token.text));
        return;
    }
    m_context->getErrorReporter()->reportError(
        Error::create(code, token.line, token.column, std::move(sourceId)));
}

std::string BindDeclaredTypesVisitor::currentSourceId() const
{
    return m_document ? m_document->getSourceId() : std::string{};
}

} // namespace velmora
