#pragma once

#include "velmora/ErrorCodes.h"
#include "velmora/Token.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace velmora {

class ErrorVisitor;

// The line and column range an error concerns; the end column is just after the last character.
struct SourceRange {
    SourcePosition from;
    SourcePosition to;

    // A zero-width range at one point.
    static SourceRange at(std::uint64_t line, std::uint64_t column);
    // The range of one token (see tokenEnd).
    static SourceRange ofToken(const Token& token);
    // From the first token's start to the last token's end; (1, 1) for an empty list.
    static SourceRange ofTokenPath(std::span<const Token> tokens);
};

// A numbered language error. Made once through a create function, never changed, shared.
class Error {
public:
    static std::shared_ptr<Error> create(ErrorCode code, std::uint64_t line, std::uint64_t column,
                                         std::string sourceId);
    static std::shared_ptr<Error> createRange(ErrorCode code, std::uint64_t fromLine,
                                              std::uint64_t fromColumn, std::uint64_t toLine,
                                              std::uint64_t toColumn, std::string sourceId);
    static std::shared_ptr<Error> fromToken(ErrorCode code, const Token& token,
                                            std::string sourceId);

    // Returns the visitor's text for this error (double dispatch on the error's class).
    virtual std::string accept(ErrorVisitor& visitor) const;
    virtual ~Error() = default;

    Error(const Error&) = delete;
    Error& operator=(const Error&) = delete;

    std::uint64_t getErrorCode() const { return m_code; }
    std::uint64_t getLine() const { return m_range.from.line; }
    std::uint64_t getColumn() const { return m_range.from.column; }
    std::uint64_t getEndLine() const { return m_range.to.line; }
    std::uint64_t getEndColumn() const { return m_range.to.column; }
    std::string getSourceId() const { return m_sourceId; }

protected:
    Error(ErrorCode code, SourceRange range, std::string sourceId);

private:
    std::uint64_t m_code;
    SourceRange m_range;
    std::string m_sourceId;
};

using Errors = std::vector<std::shared_ptr<Error>>;

} // namespace velmora
