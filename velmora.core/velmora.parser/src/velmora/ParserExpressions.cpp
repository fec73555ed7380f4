// Rules below the level of declarations: value expressions with their operators, calls,
// member accesses, indexing, array literals and initializers; dotted names; type
// references.
//
// An expression lies on one line, except inside parentheses, square brackets or braces,
// where it may continue over several; the bracket stack records which are open.

#include "ParserImpl.h"

#include "velmora/Array.h"
#include "velmora/BinaryOp.h"
#include "velmora/Call.h"
#include "velmora/Constant.h"
#include "velmora/Indexing.h"
#include "velmora/Initializer.h"
#include "velmora/MemberAccess.h"
#include "velmora/Parser.h"
#include "velmora/Unary.h"

#include <algorithm>
#include <utility>

namespace velmora {

// Starts each value with no open brackets. The rules below move currentLine forward as brackets
// span lines, while the caller's own line stays the one it asked for.
ExprPtr ParserImpl::parseExpression(Line line)
{
    BracketStack stack;
    Line currentLine = line;
    return parseAdditive(currentLine, stack).node;
}

// Precedence comes from the chain of calls: this level takes its operands from
// parseMultiplicative, and that one from parseUnary, so in "1 + 2 * 3" the product is complete
// before the sum is built.
ParserImpl::Parsed ParserImpl::parseAdditive(Line& line, BracketStack& stack)
{
    return parseBinaryLevel(line, stack, TokenType::Plus, TokenType::Minus,
                            &ParserImpl::parseMultiplicative);
}

ParserImpl::Parsed ParserImpl::parseMultiplicative(Line& line, BracketStack& stack)
{
    return parseBinaryLevel(line, stack, TokenType::Star, TokenType::Slash,
                            &ParserImpl::parseUnary);
}

// One left-associative level of two-operand operators over the next level.
ParserImpl::Parsed
ParserImpl::parseBinaryLevel(Line& line, BracketStack& stack, TokenType first, TokenType second,
                             Parsed (ParserImpl::*parseOperand)(Line&, BracketStack&))
{
    Parsed left = (this->*parseOperand)(line, stack);
    // Each finished node becomes the left operand of the next round, so "8 - 3 - 2" is built as (8
    // - 3) - 2. A null left operand, also one refused by deeper, ends the loop and is returned as
    // the failure.
    while (left.node && check2_expr(first, second, line, stack)) {
        const Token op = consumeOnLine(line);
        Parsed right = (this->*parseOperand)(line, stack);
        if (!right.node) {
            return {};
        }
        BinaryOpPtr node = BinaryOp::create(std::move(left.node), std::move(right.node), op);
        node->spanOperands();
        // A long chain deepens the tree through this loop without any recursion, so the nesting
        // counter does not notice it; the depth carried along with the node does.
        left = deeper(std::move(node), std::max(left.depth, right.depth), op);
    }
    return left;
}

ParserImpl::Parsed ParserImpl::parseUnary(Line& line, BracketStack& stack)
{
    // Parentheses, lists, arguments and indexes all come back through this method, as do repeated
    // minus signs, so this one counter bounds the recursion of the expression rules.
    const NestingLevel level(m_nesting);
    if (level.tooDeep()) {
        reportAtCurrent(SyntaxError::NestedTooDeeply);
        return {};
    }
    if (!check_expr(TokenType::Minus, line, stack)) {
        return parsePostfix(line, stack);
    }
    const Token op = consumeOnLine(line);
    // The operand takes its postfix parts first, so "-a.b" negates the member and not a. Calling
    // itself allows "- -a".
    Parsed operand = parseUnary(line, stack);
    if (!operand.node) {
        return {};
    }
    return deeper(Unary::create(op, std::move(operand.node)), operand.depth, op);
}

// Applies calls, member accesses and indexings from left to right, each wrapping the result so
// far: "a.b(1)[2]" indexes the result of the call. A failed step returns no node, which ends the
// loop.
ParserImpl::Parsed ParserImpl::parsePostfix(Line& line, BracketStack& stack)
{
    Parsed expression = parsePrimary(line, stack);
    while (expression.node) {
        if (check_expr(TokenType::LeftParen, line, stack)) {
            expression = parseCall(std::move(expression), line, stack);
        } else if (check_expr(TokenType::Dot, line, stack)) {
            expression = parseMemberAccess(std::move(expression), line);
        } else if (check_expr(TokenType::LeftBracket, line, stack)) {
            expression = parseIndexing(std::move(expression), line, stack);
        } else {
            break;
        }
    }
    return expression;
}

ParserImpl::Parsed ParserImpl::parseCall(Parsed callee, Line& line, BracketStack& stack)
{
    const Token leftParen = consumeOnLine(line);
    // From here on the arguments may continue on later lines. On a fault the bracket stays on the
    // stack, which does no harm: the whole expression fails and its stack goes with it.
    stack.push_back(TokenType::LeftParen);
    std::vector<ExprPtr> arguments;
    std::size_t depth = callee.depth;
    // Unlike the elements of a list, the arguments need each comma on the line where the
    // argument before it ended.
    bool more = !check_expr(TokenType::RightParen, line, stack);
    while (more) {
        Parsed argument = parseAdditive(line, stack);
        if (!argument.node) {
            return {};
        }
        arguments.push_back(std::move(argument.node));
        depth = std::max(depth, argument.depth);
        // After a comma another argument is required, so "f(a,)" fails in parsePrimary at the ")".
        more = match(TokenType::Comma, line);
    }
    if (!check_expr(TokenType::RightParen, line, stack)) {
        reportAfterPrevious();
        return {};
    }
    const Token rightParen = consumeOnLine(line);
    // Copied before the callee is moved into the call. The call then spans from the start of the
    // callee to the ")".
    Token start = callee.node->getStartToken();
    CallPtr call = Call::create(std::move(callee.node), std::move(arguments));
    call->setStartToken(std::move(start));
    call->setEndToken(rightParen);
    // The bracket is removed only after ")" has been taken, since the check for it may rely on the
    // open bracket to reach a later line.
    if (!popBracket(stack, TokenType::LeftParen, rightParen)) {
        return {};
    }
    return deeper(std::move(call), depth, leftParen);
}

ParserImpl::Parsed ParserImpl::parseMemberAccess(Parsed operand, Line& line)
{
    const Token dot = consumeOnLine(line);
    // The name has to be on the same line as the dot, even inside brackets, as the stack is not
    // asked here.
    if (!check(TokenType::Identifier, line)) {
        reportAfterPrevious();
        return {};
    }
    const Token name = consumeOnLine(line);
    Token start = operand.node->getStartToken();
    MemberAccessPtr access = MemberAccess::create(std::move(operand.node), name);
    access->setStartToken(std::move(start));
    access->setEndToken(name);
    return deeper(std::move(access), operand.depth, dot);
}

// The "[" of an indexing is not pushed: the index must close on its line unless the
// indexed expression itself stands inside brackets.
ParserImpl::Parsed ParserImpl::parseIndexing(Parsed operand, Line& line, BracketStack& stack)
{
    const Token leftBracket = consumeOnLine(line);
    Parsed index = parseAdditive(line, stack);
    if (!index.node) {
        return {};
    }
    // A wrong token within reach is reported where it stands. If the line has ended instead, the
    // error goes behind the last token consumed.
    if (check_not_expr(TokenType::RightBracket, line, stack)) {
        reportAtCurrent(SyntaxError::InvalidSyntax);
        return {};
    }
    if (!onLineOrInBrackets(line, stack)) {
        reportAfterPrevious();
        return {};
    }
    const Token rightBracket = consumeOnLine(line);
    Token start = operand.node->getStartToken();
    IndexingPtr indexing = Indexing::create(std::move(operand.node), std::move(index.node));
    indexing->setStartToken(std::move(start));
    indexing->setEndToken(rightBracket);
    return deeper(std::move(indexing), std::max(operand.depth, index.depth), leftBracket);
}

ParserImpl::Parsed ParserImpl::parsePrimary(Line& line, BracketStack& stack)
{
    // Catches an operand missing at the end of a line: for "x: 1 +" the error goes behind the "+"
    // and not to the next line.
    if (!onLineOrInBrackets(line, stack)) {
        reportAfterPrevious();
        return {};
    }
    switch (peekType()) {
    case TokenType::Identifier:
    case TokenType::String:
    case TokenType::Number:
    case TokenType::True:
    case TokenType::False:
        // Leaves have depth 1; each node above them adds one through deeper.
        return {Constant::create(consumeOnLine(line)), 1};
    case TokenType::MultilineString: {
        const Token token = consume();
        line =
            token.line + static_cast<Line>(std::count(token.text.begin(), token.text.end(), '\n'));
        return {Constant::create(token), 1};
    }
    case TokenType::ImportPath:
        return {Constant::create(resolveImportPath(consume())), 1};
    case TokenType::LeftParen:
        return parseParenthesized(line, stack);
    case TokenType::LeftBracket:
        return parseBracketList(line, stack, TokenType::RightBracket);
    case TokenType::LeftBrace:
        return parseBracketList(line, stack, TokenType::RightBrace);
    default:
        // The token is left in place; the rule that asked for the expression skips it during
        // recovery.
        reportAt(SyntaxError::InvalidExpression, line, peekColumn());
        return {};
    }
}

// Parentheses make no node: the inner expression gets them as its start and end tokens.
ParserImpl::Parsed ParserImpl::parseParenthesized(Line& line, BracketStack& stack)
{
    const Token leftParen = consumeOnLine(line);
    stack.push_back(TokenType::LeftParen);
    Parsed inner = parseAdditive(line, stack);
    if (!inner.node) {
        return {};
    }
    if (!check_expr(TokenType::RightParen, line, stack)) {
        reportAfterPrevious();
        return {};
    }
    const Token rightParen = consumeOnLine(line);
    // A node built around this one takes its start token from here, so its span includes the
    // parentheses.
    inner.node->setStartToken(leftParen);
    inner.node->setEndToken(rightParen);
    if (!popBracket(stack, TokenType::LeftParen, rightParen)) {
        return {};
    }
    // The depth is unchanged because no node was added; the recursion through nested parentheses
    // is bounded in parseUnary.
    return inner;
}

// An array literal "[a, b]" or an initializer "{a, b}": elements separated by commas that
// may stand on any line inside the brackets; no trailing comma.
ParserImpl::Parsed ParserImpl::parseBracketList(Line& line, BracketStack& stack,
                                                TokenType closingKind)
{
    const Token opening = consumeOnLine(line);
    stack.push_back(opening.kind);
    std::vector<ExprPtr> elements;
    std::size_t depth = 0;
    // An empty list is valid. Its depth of 0 makes the node count as 1, like a leaf.
    bool more = !check_expr(closingKind, line, stack);
    while (more) {
        Parsed element = parseAdditive(line, stack);
        if (!element.node) {
            return {};
        }
        elements.push_back(std::move(element.node));
        depth = std::max(depth, element.depth);
        // Looks for the comma with the bracket stack, so it may begin a later line, which the
        // plain match used for call arguments does not allow.
        more = match_expr(TokenType::Comma, line, stack);
    }
    if (!check_expr(closingKind, line, stack)) {
        reportAfterPrevious();
        return {};
    }
    const Token closing = consumeOnLine(line);
    if (!popBracket(stack, opening.kind, closing)) {
        return {};
    }
    if (closingKind == TokenType::RightBracket) {
        return deeper(Array::create(std::move(elements), opening, closing), depth, opening);
    }
    return deeper(Initializer::create(std::move(elements), opening, closing), depth, opening);
}

// A new node over children of depth `childDepth`; too deep a tree is refused at `at`.
ParserImpl::Parsed ParserImpl::deeper(ExprPtr node, std::size_t childDepth, const Token& at)
{
    // A leaf has depth 1, so children at one below the limit still get a parent and children at
    // the limit do not. The refused node is dropped and the caller sees a failure.
    if (childDepth + 1 > Parser::maxNestingDepth) {
        reportAtToken(SyntaxError::NestedTooDeeply, at);
        return {};
    }
    return {std::move(node), childDepth + 1};
}

namespace {

// How many tokens a dotted name from `first` on takes on the line: its names, and the brackets
// of a "[]" right after it.
std::size_t dottedNameTokenCount(LexedTokens& tokens, std::uint64_t line)
{
    // The line is compared as well, so the count stops where parseDottedName will stop.
    const auto isAt = [&tokens, line](std::size_t ahead, TokenType kind) {
        const LexedToken* token = tokens.peek(ahead);
        return token && token->kind == kind && token->line == line;
    };
    std::size_t count = 0;
    std::size_t index = 0;
    while (isAt(index, TokenType::Identifier)) {
        // Dots are stepped over but not counted, as they are not stored: "a.b.c[]" gives 3 names
        // and 2 brackets, 5 in all. The result is used only to reserve room.
        ++count;
        ++index;
        if (!isAt(index, TokenType::Dot)) {
            break;
        }
        ++index;
    }
    if (isAt(index, TokenType::LeftBracket) && isAt(index + 1, TokenType::RightBracket)) {
        count += 2;
    }
    return count;
}

} // namespace

// Without an identifier on the line it returns an empty list, consumes nothing and reports
// nothing, so each caller can choose its own error. The flag is set only after a fault has been
// reported.
std::vector<Token> ParserImpl::parseDottedName(Line line, bool& failed)
{
    std::vector<Token> names;
    // The list is kept in the node: sized to the name (and a "[]" after it) so that it neither
    // regrows nor holds unused room.
    names.reserve(dottedNameTokenCount(m_tokens, line));
    while (check(TokenType::Identifier, line)) {
        names.push_back(consume());
        if (!check(TokenType::Dot, line)) {
            break;
        }
        const Token dot = consume();
        if (!check(TokenType::Identifier, line)) {
            // After a dot a name is required. Another token on the line is reported where it
            // stands; at the end of the line the error goes behind the dot.
            if (!pastEnd() && peekLine() == line) {
                reportAtCurrent(SyntaxError::ExpectedIdentifier);
            } else {
                reportAfterToken(SyntaxError::ExpectedIdentifier, dot);
            }
            failed = true;
            break;
        }
    }
    return names;
}

// Returns the names of a type, with "[" and "]" as two further tokens for an array: "int[]" gives
// three. An absent type gives an empty list without an error, as in parseDottedName.
std::vector<Token> ParserImpl::parseTypeSegments(Line line, bool& failed)
{
    std::vector<Token> type = parseDottedName(line, failed);
    if (failed || !check(TokenType::LeftBracket, line)) {
        return type;
    }
    const Token leftBracket = consume();
    // Nothing may stand between the brackets, and both have to be on the line. The names read so
    // far are returned along with the flag, so callers test the flag first.
    if (!check(TokenType::RightBracket, line)) {
        if (!pastEnd() && peekLine() == line) {
            reportAtCurrent(SyntaxError::InvalidSyntax);
        } else {
            reportAfterToken(SyntaxError::UnexpectedEndOfLine, leftBracket);
        }
        failed = true;
        return type;
    }
    type.push_back(leftBracket);
    type.push_back(consume());
    return type;
}

} // namespace velmora
