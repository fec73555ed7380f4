/*
 * Turns written type paths into types and finds the operator overload that fits given operand
 * types. A type path is tried as a primitive, then as an array, and what remains is looked up
 * among the symbols of the document it is seen from, so those symbols must be filled beforehand.
 * Operator lookups use no symbols: they scan the members of the context's documents anew on each
 * call. A miss comes back as a null pointer and no error is reported here, which leaves that to
 * the caller.
 */
#include "velmora/AnalysisContextLookups.h"

#include "velmora/ArrayType.h"
#include "velmora/Document.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/OperatorOverload.h"
#include "velmora/Parameter.h"
#include "velmora/PrimitiveType.h"
#include "velmora/StringParameterError.h"

namespace velmora::Analysis {

namespace {

PrimitiveTypePtr primitiveNamed(const AnalysisContext& context, const std::string& name)
{
    if (name == "Real") {
        return context.Real;
    }
    if (name == "Bool") {
        return context.Bool;
    }
    if (name == "String") {
        return context.String;
    }
    if (name == "Int") {
        return context.Int;
    }
    return {};
}

// The first overload of `op` whose parameters, in order, accept the operand types.
OpOverloadPtr findOperatorOverload(const AnalysisContext& context, const std::string& op,
                                   const std::vector<TypePtr>& operands)
{
    // The first fit in document and member order wins, not the closest one: an earlier overload
    // reached by conversion hides a later exact match.
    for (const auto& document : getAllDocuments(context)) {
        for (const auto& member : document->getMembers()) {
            const auto overload = member->asOperatorOverload();
            if (!overload || overload->getOperatorToken().text != op) {
                continue;
            }
            const auto& parameters = overload->getParameters();
            // Keeps parameters[i] below in range, and tells a unary from a binary overload of the
            // same operator text.
            if (parameters.size() != operands.size()) {
                continue;
            }
            bool accepted = true;
            for (std::size_t i = 0; i < operands.size() && accepted; ++i) {
                const auto parameterType = parameters[i]->getType();
                // A parameter whose type is unresolved rejects the overload. The operand is
                // dereferenced unchecked, so callers must pass non-null operand types.
                accepted = parameterType && operands[i]->isConvertibleTo(parameterType);
            }
            if (accepted) {
                return overload;
            }
        }
    }
    return {};
}

} // namespace

ModelDeclPtr modelTypeOf(const TypePtr& type)
{
    return type ? type->asModelDeclaration() : ModelDeclPtr{};
}

TypePtr resolveType(const AnalysisContext& context, const DocPtr& document,
                    std::span<const Token> typePath)
{
    // Primitives are tried first, so a model that bears a primitive's name cannot be reached by
    // its bare name.
    if (typePath.size() == 1) {
        if (auto primitive = primitiveNamed(context, typePath.front().text)) {
            return primitive;
        }
    }
    // Peels one array level, the last two tokens, per call: Real[][] has five tokens, recurses
    // with three, then with one, which is the primitive, and is wrapped in an array type twice on
    // the way back.
    if (typePath.size() > 2 && typePath.back().kind == TokenType::RightBracket) {
        const std::vector<Token> elementPath(typePath.begin(), typePath.end() - 2);
        auto element = resolveType(context, document, elementPath);
        // An unresolved element makes the whole array type null instead of an array without an
        // element type.
        return element ? ArrayType::create(element) : TypePtr{};
    }
    return lookupModelDeclaration(document, typePath);
}

ModelDeclPtr lookupModelDeclaration(const DocPtr& document, std::span<const Token> path)
{
    if (!document) {
        return {};
    }
    // A document's symbols are its namespace and the model's name joined with dots as they
    // are: a type path is no member path, whose names keep their dots apart.
    const auto symbol = document->lookupSymbol(joinedTokenPath(path));
    return symbol ? symbol->asModelDeclaration() : ModelDeclPtr{};
}

std::vector<DocPtr> getAllDocuments(const AnalysisContext& context)
{
    std::vector<DocPtr> documents;
    for (const auto& group : context.getDocumentGroups()) {
        for (const auto& documentContext : group.documents) {
            // Contexts without a document are skipped, so callers may dereference every entry.
            if (documentContext->document) {
                documents.push_back(documentContext->document);
            }
        }
    }
    return documents;
}

OpOverloadPtr findBinaryOperatorOverload(const AnalysisContext& context, const std::string& op,
                                         const TypePtr& left, const TypePtr& right)
{
    return findOperatorOverload(context, op, {left, right});
}

OpOverloadPtr findUnaryOperatorOverload(const AnalysisContext& context, const std::string& op,
                                        const TypePtr& operand)
{
    return findOperatorOverload(context, op, {operand});
}

} // namespace velmora::Analysis
