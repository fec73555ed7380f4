#pragma once

// Lookups over an analysis context that the type-binding and expression-type passes share:
// resolving written type paths, finding model declarations by path, listing the documents
// of the run and choosing operator overloads for operand types.

#include "velmora/AnalysisContext.h"
#include "velmora/Node.h"
#include "velmora/Token.h"

#include <span>
#include <string>
#include <vector>

namespace velmora::Analysis {

// The type a written type path names in `document`: "Real", "Bool", "String" and "Int" give
// the context's primitive nodes; a path ending in "[" "]" gives a new array type over the
// rest; any other path is looked up, joined with ".", in the document's symbol map and must
// name a model declaration. Empty when nothing is found.
TypePtr resolveType(const AnalysisContext& context, const DocPtr& document,
                    std::span<const Token> typePath);

// The model declaration a type is; empty for another type or none.
ModelDeclPtr modelTypeOf(const TypePtr& type);

// The model declaration that the dotted path names in the document's symbol map, or empty.
ModelDeclPtr lookupModelDeclaration(const DocPtr& document, std::span<const Token> path);

// The documents of every group, in group order, then document order.
std::vector<DocPtr> getAllDocuments(const AnalysisContext& context);

// The first document-level overload of `op` (in group, document and member order) with two
// parameters to which the operand types convert; empty when none matches. Overloads with an
// unbound parameter type match nothing.
OpOverloadPtr findBinaryOperatorOverload(const AnalysisContext& context, const std::string& op,
                                         const TypePtr& left, const TypePtr& right);

// The same search for overloads with one parameter.
OpOverloadPtr findUnaryOperatorOverload(const AnalysisContext& context, const std::string& op,
                                        const TypePtr& operand);

} // namespace velmora::Analysis
