#include "velmora/Parser.h"

#include "ParserImpl.h"

#include "velmora/Document.h"
#include "velmora/Log.h"

#include <utility>

namespace velmora {

DocPtr Parser::parse(const std::string& source, std::string sourceId, ErrorReporter& reporter)
{
    const std::vector<LexedToken> tokens = lex(source.data(), source.size(), sourceId, reporter);
    ParserImpl parser(tokens, source.data(), std::move(sourceId), reporter);
    return parser.parseDocument();
}

ParserImpl::ParserImpl(const std::vector<LexedToken>& tokens, const char* source,
                       std::string sourceId, ErrorReporter& reporter)
    : m_tokens(tokens)
    , m_source(source)
    , m_sourceId(std::move(sourceId))
    , m_reporter(reporter)
{}

ParserImpl::NestingLevel::NestingLevel(std::size_t& depth)
    : m_depth(depth)
{
    ++m_depth;
}

ParserImpl::NestingLevel::~NestingLevel()
{
    --m_depth;
}

bool ParserImpl::NestingLevel::tooDeep() const
{
    return m_depth > Parser::maxNestingDepth;
}

// Token primitives

void ParserImpl::logPastEnd() const
{
    VELMORA_LOG_ERROR("Unexpected end of tokens in {}", m_sourceId);
}

Token ParserImpl::consume()
{
    Token token = current().toToken(m_source);
    advance();
    return token;
}

Token ParserImpl::previous() const
{
    if (m_cursor == 0) {
        return Token{TokenType::OutOfTokens, {}, 0, 0};
    }
    return m_tokens[m_cursor - 1].toToken(m_source);
}

bool ParserImpl::match(TokenType kind, Line line)
{
    if (!check(kind, line)) {
        return false;
    }
    advance();
    return true;
}

bool ParserImpl::match_expr(TokenType kind, Line& line, const BracketStack& stack)
{
    if (!check_expr(kind, line, stack)) {
        return false;
    }
    consumeOnLine(line);
    return true;
}

Token ParserImpl::consumeOnLine(Line& line)
{
    Token token = consume();
    line = token.line;
    return token;
}

bool ParserImpl::popBracket(BracketStack& stack, TokenType kind, const Token& closing)
{
    if (stack.empty() || stack.back() != kind) {
        reportAtToken(SyntaxError::InvalidExpression, closing);
        return false;
    }
    stack.pop_back();
    return true;
}

// Error placement

void ParserImpl::reportAt(SyntaxError code, Line line, Column column)
{
    m_reporter.reportError(Error::create(code, line, column, m_sourceId));
}

void ParserImpl::reportAtCurrent(SyntaxError code)
{
    reportAtToken(code, current().toToken(m_source));
}

void ParserImpl::reportAtToken(SyntaxError code, const Token& token)
{
    m_reporter.reportError(Error::fromToken(code, token, m_sourceId));
}

void ParserImpl::reportAfterToken(SyntaxError code, const Token& token)
{
    const SourcePosition end = tokenEnd(token);
    reportAt(code, end.line, end.column);
}

// Unlike reportAfterToken, the column is the previous token's column plus the length of
// its text also for a multi-line string.
void ParserImpl::reportAfterPrevious()
{
    const Token token = previous();
    reportAt(SyntaxError::InvalidExpression, token.line, token.column + token.text.size());
}

// Recovery: the only two ways tokens are skipped; neither passes EndOfInput.

void ParserImpl::skipLine()
{
    const Line line = peekLine();
    while (!atEndOfInput() && m_tokens[m_cursor].line == line) {
        ++m_cursor;
    }
}

void ParserImpl::skipIndentedLines(Column column)
{
    while (!atEndOfInput() && m_tokens[m_cursor].column > column) {
        skipLine();
    }
}

void ParserImpl::skipLineAndIndentedLines(Column column)
{
    skipLine();
    skipIndentedLines(column);
}

} // namespace velmora
