#include "velmora/Parser.h"

#include "ParserImpl.h"

#include "velmora/Document.h"
#include "velmora/Log.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace velmora {

namespace {

// The line and column of the first run of CRs that no LF follows; none when every CR comes
// before a line's LF.
std::optional<std::pair<std::uint64_t, std::uint64_t>> strayCarriageReturn(std::string_view text)
{
    std::size_t at = text.find('\r');
    while (at != std::string_view::npos) {
        const auto end = text.find_first_not_of('\r', at);
        if (end == std::string_view::npos || text[end] != '\n') {
            break;
        }
        at = text.find('\r', end);
    }
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const auto before = text.substr(0, at);
    const auto lineStart = before.rfind('\n');
    const auto column = lineStart == std::string_view::npos ? at + 1 : at - lineStart;
    return std::pair<std::uint64_t, std::uint64_t>{
        static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n')) + 1, column};
}

} // namespace

DocPtr Parser::parse(const std::string& source, std::string sourceId, ErrorReporter& reporter)
{
    // The text is lexed as it is parsed; its lexical faults are reported before its syntax
    // errors all the same.
    ErrorReporter lexical;
    ErrorReporter syntactic;
    // Lines end at LF (a CR before it is a blank): text whose line ends are all CR is one long
    // line. That is said first, at the text's start, before the errors it leads to.
    const bool crOnly =
        source.find('\n') == std::string::npos && source.find('\r') != std::string::npos;
    if (crOnly) {
        lexical.reportError(Error::create(SyntaxError::CrOnlyLineEndings, 1, 1, sourceId));
    }
    ParserImpl parser(source, sourceId, lexical, syntactic);
    DocPtr document = parser.parseDocument();
    // A CR alone among LF line ends joins the lines either side of it, as a blank does. Where
    // the text has errors, the first such CR is named first, as their likely cause; elsewhere
    // it is the blank it reads as.
    if (!crOnly && (!lexical.getErrors().empty() || !syntactic.getErrors().empty())) {
        if (const auto stray = strayCarriageReturn(source)) {
            reporter.reportError(Error::create(SyntaxError::StrayCarriageReturn, stray->first,
                                               stray->second, sourceId));
        }
    }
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
