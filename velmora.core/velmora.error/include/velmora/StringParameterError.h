#pragma once

#include "velmora/Error.h"

#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmora {

// An error that carries one text; what the text means depends on the code.
class StringParameterError : public Error {
public:
    // Any code (the engine side uses it for its own codes); a zero-width range at (line, column).
    static std::shared_ptr<StringParameterError> create(ErrorCode code, std::uint64_t line,
                                                        std::uint64_t column, std::string sourceId,
                                                        std::string parameter);

    std::string accept(ErrorVisitor& visitor) const override;

    std::string getParameter() const { return m_parameter; }

protected:
    StringParameterError(ErrorCode code, SourceRange range, std::string sourceId,
                         std::string parameter);

private:
    std::string m_parameter;
};

// The texts of a dotted name's tokens joined with ".".
std::string joinedTokenPath(std::span<const Token> tokens);
// The parameter of the errors of a file that cannot be read: the reason, ": " and the path in
// double quotes.
std::string unreadableFileParameter(const std::string& path, const std::string& reason);

// The string-parameter error of one code of ErrorCodes.def. Every creator takes the position
// first, then the source id, then what makes the parameter.
template <auto Code>
class CodedStringParameterError final : public StringParameterError {
public:
    static constexpr std::uint64_t code = static_cast<std::uint64_t>(Code);

    // A zero-width range at (line, column).
    static std::shared_ptr<CodedStringParameterError>
    create(std::uint64_t line, std::uint64_t column, std::string sourceId, std::string parameter)
    {
        return make(SourceRange::at(line, column), std::move(sourceId), std::move(parameter));
    }
    // Spans the token; the parameter is the token's text.
    static std::shared_ptr<CodedStringParameterError> create(const Token& token,
                                                             std::string sourceId)
    {
        return make(SourceRange::ofToken(token), std::move(sourceId), token.text);
    }
    // Spans the token.
    static std::shared_ptr<CodedStringParameterError>
    create(const Token& token, std::string sourceId, std::string parameter)
    {
        return make(SourceRange::ofToken(token), std::move(sourceId), std::move(parameter));
    }
    // Spans the written path; the parameter is the path joined with ".".
    static std::shared_ptr<CodedStringParameterError> create(std::span<const Token> path,
                                                             std::string sourceId)
    {
        return make(SourceRange::ofTokenPath(path), std::move(sourceId), joinedTokenPath(path));
    }

private:
    CodedStringParameterError(SourceRange range, std::string sourceId, std::string parameter)
        : StringParameterError(Code, range, std::move(sourceId), std::move(parameter))
    {}

    static std::shared_ptr<CodedStringParameterError> make(SourceRange range, std::string sourceId,
                                                           std::string parameter)
    {
        return std::shared_ptr<CodedStringParameterError>(
            new CodedStringParameterError(range, std::move(sourceId), std::move(parameter)));
    }
};

class CycleFoundError;

namespace ErrorCodeRows {

// The class of a code without a parameter: Error, or the class of its own that a row names.
template <auto Code>
struct PlainErrorClass {
    using Type = Error;
};
template <>
struct PlainErrorClass<SemanticError::CycleFound> {
    using Type = CycleFoundError;
};

constexpr bool hasParameter(const char* messageWithParameter)
{
    return messageWithParameter != nullptr;
}

template <auto Code, bool withParameter>
using ErrorClassOf = std::conditional_t<withParameter, CodedStringParameterError<Code>,
                                        typename PlainErrorClass<Code>::Type>;

} // namespace ErrorCodeRows

namespace ErrorClasses {

// Every row of ErrorCodes.def names its class here: a code with a parameter gets its
// CodedStringParameterError (so TypeNotFound::create makes a 20001), any other row names the class
// it already has again, which the using-directive below leaves unambiguous.
#define VELMORA_ERROR_CODE(code, enumeration, enumerator, errorClass, message, withParameter)      \
    using errorClass = ErrorCodeRows::ErrorClassOf<enumeration::enumerator,                        \
                                                   ErrorCodeRows::hasParameter(withParameter)>;
#include "velmora/ErrorCodes.def"

} // namespace ErrorClasses

using namespace ErrorClasses;

} // namespace velmora
