#include "velmora/Parser.h"

#include "ParserImpl.h"

#include "velmora/Document.h"
#include "velmora/Log.h"

#include <utility>

namespace velmora {

DocPtr Parser::parse(const std::string& source, std::string sourceId, ErrorReporter& reporter)
{
    // The text is lexed as it is parsed; its lexical faults are reported before its syntax
    // errors all the same.
    ErrorReporter lexical;
    ErrorReporter syntactic;
    // Lines end at LF (a CR before it is a blank): text whose line ends are all CR is one long
    // line. That is said first, at the text's start, before the errors it leads to.
    if (source.find('\n') == std::string::npos && source.find('\r') != std::string::npos) {
        lexical.reportError(Error::create(SyntaxError::CrOnlyLineEndings, 1, 1, sourceId));
    }
    ParserImpl parser(source, std::move(sourceId), lexical, syntactic);
    DocPtr document = parser.parseDocument();
    for (const ErrorReporter* part : {&lexical, &syntactic}) {
        for (const auto& error : part->getErrors()) {
            reporter.reportError(error);
        }
    }
    return document;
}

ParserImpl::ParserImpl(const std::string& source, std::string sourceId,
                       ErrorReporter& lexicalReporter, ErrorReporter& reporter)
    : m_source(source.data())
    , m_tokens(source.data(), source.size(), sourceId, lexicalReporter)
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
    const LexedToken* token = m_tokens.previous();
    return token ? token->toToken(m_source) : Token{TokenType::OutOfTokens, {}, 0, 0};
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
    while (!atEndOfInput() && m_tokens.peek()->line == line) {
        m_tokens.advance();
    }
}

void ParserImpl::skipIndentedLines(Column column)
{
    while (!atEndOfInput() && m_tokens.peek()->column > column) {
        skipLine();
    }
}

void ParserImpl::skipLineAndIndentedLines(Column column)
{
    skipLine();
    skipIndentedLines(column);
}

} // namespace velmora
