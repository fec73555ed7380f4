#pragma once

// Value nodes built in code rather than parsed, shared by the writers that turn other formats
// (robot descriptions, engine assemblies) into model documents. Every token is made at line 0,
// column 0, but for the tokens a caller gives.

#include "velmora/Node.h"
#include "velmora/Token.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// One identifier token per segment of the dotted path ("inertia.mass" gives two).
std::vector<Token> pathTokens(std::string_view path);
// The prefix tokens followed by the path's tokens, in a vector of exactly that size.
std::vector<Token> pathTokens(const std::vector<Token>& prefix, std::string_view path);

// x in fixed notation with exactly `precision` digits after the point, "-" for a negative value
// (also one that rounds to zero), no exponent, no point at precision 0. Raises
// std::invalid_argument for a value that is not finite: model text has no number for it.
std::string fixedNumberText(double x, std::uint32_t precision);
// A number token holding fixedNumberText(x, precision).
Token numberToken(double x, std::uint32_t precision);

// Whether `text` can stand between the double quotes of a string literal: it holds no double
// quote and no line break, which no string token can carry.
bool fitsStringLiteral(std::string_view text);
// The string-literal token "text", or @"text" with `atSign` (a path relative to the file).
// Raises std::invalid_argument when the text does not fit (fitsStringLiteral).
Token stringLiteralToken(std::string_view text, bool atSign = false);

// target: value, an assignment without keyword, type, annotations or nested assignments.
VarAssignPtr valueAssignment(std::vector<Token> target, ExprPtr value);
// target: token, the token as a constant.
VarAssignPtr valueAssignment(std::vector<Token> target, Token value);
// path: token, the path split at every ".".
VarAssignPtr valueAssignment(std::string_view path, Token value);
// name is Type.Path, a member declared of a type, with no value and nothing nested.
VarAssignPtr typedMember(Token name, std::vector<Token> type);
VarAssignPtr typedMember(const std::string& name, std::vector<Token> type);
// name is Base.Path, a model declaration without qualifier, annotations, traits or members.
ModelDeclPtr modelDeclaration(Token name, std::vector<Token> extends);
ModelDeclPtr modelDeclaration(const std::string& name, std::vector<Token> extends);

} // namespace velmora
