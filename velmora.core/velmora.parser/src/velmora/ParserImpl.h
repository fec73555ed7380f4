#pragma once

// The recursive-descent parser behind Parser::parse. Layout is decided by comparing the
// lines and columns of tokens; there are no layout tokens. Rules that fail report one
// error and hand up an empty pointer; the rule above skips by indentation and goes on.

#include "LexedToken.h"

#include "velmora/ErrorCodes.h"
#include "velmora/ErrorReporter.h"
#include "velmora/Node.h"
#include "velmora/Token.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class ParserImpl {
public:
    // Lexes `source` as it parses: lexical faults go to `lexicalReporter`, syntax errors to
    // `reporter`.
    ParserImpl(const std::string& source, std::string sourceId, ErrorReporter& lexicalReporter,
               ErrorReporter& reporter);

    DocPtr parseDocument();

private:
    using Line = std::uint64_t;
    using Column = std::uint64_t;
    // Kinds of the brackets an expression has opened and not yet closed.
    using BracketStack = std::vector<TokenType>;

    // What an expression rule hands up: the node (empty after an error) and the depth of
    // the tree it roots.
    struct Parsed {
        ExprPtr node;
        std::size_t depth = 0;
    };

    // One level of recursion of the nesting rules, counted while it lives.
    class NestingLevel {
    public:
        explicit NestingLevel(std::size_t& depth);
        ~NestingLevel();
        NestingLevel(const NestingLevel&) = delete;
        NestingLevel& operator=(const NestingLevel&) = delete;
        bool tooDeep() const;

    private:
        std::size_t& m_depth;
    };

    // Token primitives. Past the end (the cursor beyond EndOfInput) they log and answer
    // neutral values.
    bool pastEnd() const;
    void logPastEnd() const;
    const LexedToken& current() const;
    bool atEndOfInput() const;
    void advance();
    Token consume();
    TokenType peekType() const;
    TokenType peekNextType() const;
    Line peekLine() const;
    Column peekColumn() const;
    Token previous() const;
    bool check(TokenType kind, Line line) const;
    bool check2(TokenType first, TokenType second, Line line) const;
    bool match(TokenType kind, Line line);

    // The expression forms: inside brackets the line does not matter.
    bool onLineOrInBrackets(Line line, const BracketStack& stack) const;
    bool check_expr(TokenType kind, Line line, const BracketStack& stack) const;
    bool check2_expr(TokenType first, TokenType second, Line line, const BracketStack& stack) const;
    bool check_not_expr(TokenType kind, Line line, const BracketStack& stack) const;
    bool match_expr(TokenType kind, Line& line, const BracketStack& stack);
    Token consumeOnLine(Line& line);
    bool popBracket(BracketStack& stack, TokenType kind, const Token& closing);

    // Error placement.
    void reportAt(SyntaxError code, Line line, Column column);
    void reportAtCurrent(SyntaxError code);
    void reportAtToken(SyntaxError code, const Token& token);
    void reportAfterToken(SyntaxError code, const Token& token);
    void reportAfterPrevious();

    // Recovery.
    void skipLine();
    void skipIndentedLines(Column column);
    void skipLineAndIndentedLines(Column column);

    // Documents and declarations.
    NodePtr parseTopLevel();
    NodePtr parseDeclaration();
    NodePtr parseExtension(const Token& qualifier, const Token& name, Column declarationColumn);
    NodePtr parseTopLevelAssignment(const Token& name, const Token& keyword,
                                    std::vector<Token> type, const Token& colon);
    ModelDeclPtr parseModelBody(const Token& qualifier, const Token& name, const Token& external,
                                std::vector<Token> extends);
    VarAssignPtr parseAssignment();
    void parseNestedBlock(Column column, std::vector<AnnotationPtr>& annotations,
                          std::vector<VarAssignPtr>& nested);
    MethodDeclPtr parseMethodDeclaration();
    OpOverloadPtr parseOperatorOverload();
    // "(" right after `before` on `line`, the parameters, ")" and an optional return type:
    // the signature shared by methods and operator overloads.
    bool parseSignature(Line line, const Token& before, std::vector<ParamPtr>& parameters,
                        std::vector<Token>& returnType);
    bool parseParameters(const Token& leftParen, std::vector<ParamPtr>& parameters);
    bool parseSignatureEnd(Line line, const Token& leftParen, std::vector<Token>& returnType);
    ImportPtr parseImport();
    AnnotationPtr parseAnnotation();
    TraitImplPtr parseTraitImpl();
    DeletionPtr parseDeletion();
    bool parseNameAfterKeyword(std::vector<Token>& name);
    ExprPtr parseValueOnLine(Line line, Column skipColumn);
    static ModelDeclPtr makeEmptyModel(const Token& qualifier, const Token& name);
    Token resolveImportPath(const Token& token) const;

    // Expressions, dotted names and type references.
    ExprPtr parseExpression(Line line);
    Parsed parseAdditive(Line& line, BracketStack& stack);
    Parsed parseMultiplicative(Line& line, BracketStack& stack);
    Parsed parseBinaryLevel(Line& line, BracketStack& stack, TokenType first, TokenType second,
                            Parsed (ParserImpl::*parseOperand)(Line&, BracketStack&));
    Parsed parseUnary(Line& line, BracketStack& stack);
    Parsed parsePostfix(Line& line, BracketStack& stack);
    Parsed parseCall(Parsed callee, Line& line, BracketStack& stack);
    Parsed parseMemberAccess(Parsed operand, Line& line);
    Parsed parseIndexing(Parsed operand, Line& line, BracketStack& stack);
    Parsed parsePrimary(Line& line, BracketStack& stack);
    Parsed parseParenthesized(Line& line, BracketStack& stack);
    Parsed parseBracketList(Line& line, BracketStack& stack, TokenType closingKind);
    Parsed deeper(ExprPtr node, std::size_t childDepth, const Token& at);
    std::vector<Token> parseDottedName(Line line, bool& failed);
    std::vector<Token> parseTypeSegments(Line line, bool& failed);

    const char* m_source;
    // Lexing ahead is no change of what the parser reads: the primitives that only look stay
    // const.
    mutable LexedTokens m_tokens;
    std::string m_sourceId;
    ErrorReporter& m_reporter;
    std::size_t m_nesting = 0;
};

// The token primitives are asked for every token by every rule: defined here, to be inlined.

inline bool ParserImpl::pastEnd() const
{
    return m_tokens.peek() == nullptr;
}

inline const LexedToken& ParserImpl::current() const
{
    static const LexedToken outOfTokens{0, 0, 0, 0, TokenType::OutOfTokens};
    const LexedToken* token = m_tokens.peek();
    if (!token) {
        logPastEnd();
        return outOfTokens;
    }
    return *token;
}

inline bool ParserImpl::atEndOfInput() const
{
    const LexedToken* token = m_tokens.peek();
    return !token || token->kind == TokenType::EndOfInput;
}

inline void ParserImpl::advance()
{
    if (pastEnd()) {
        logPastEnd();
        return;
    }
    m_tokens.advance();
}

inline TokenType ParserImpl::peekType() const
{
    const LexedToken* token = m_tokens.peek();
    if (!token) {
        logPastEnd();
        return TokenType::EndOfInput;
    }
    return token->kind;
}

inline TokenType ParserImpl::peekNextType() const
{
    if (pastEnd()) {
        logPastEnd();
        return TokenType::EndOfInput;
    }
    const LexedToken* next = m_tokens.peek(1);
    return next ? next->kind : TokenType::EndOfInput;
}

inline ParserImpl::Line ParserImpl::peekLine() const
{
    return current().line;
}

inline ParserImpl::Column ParserImpl::peekColumn() const
{
    return current().column;
}

inline bool ParserImpl::check(TokenType kind, Line line) const
{
    const LexedToken& token = current();
    return token.kind == kind && token.line == line;
}

inline bool ParserImpl::check2(TokenType first, TokenType second, Line line) const
{
    return check(first, line) || check(second, line);
}

inline bool ParserImpl::onLineOrInBrackets(Line line, const BracketStack& stack) const
{
    const LexedToken* token = m_tokens.peek();
    return token && (token->line == line || !stack.empty());
}

inline bool ParserImpl::check_expr(TokenType kind, Line line, const BracketStack& stack) const
{
    return peekType() == kind && onLineOrInBrackets(line, stack);
}

inline bool ParserImpl::check2_expr(TokenType first, TokenType second, Line line,
                                    const BracketStack& stack) const
{
    return check_expr(first, line, stack) || check_expr(second, line, stack);
}

inline bool ParserImpl::check_not_expr(TokenType kind, Line line, const BracketStack& stack) const
{
    return !pastEnd() && peekType() != kind && onLineOrInBrackets(line, stack);
}

} // namespace velmora
