/*
 * Turns an error into one line of text. format calls the error's accept, which calls back the
 * visit operation for its class; that builds the message and hands it to formatMessage for the
 * position prefix. Plain and string-parameter errors take their wording from a table built at
 * compile time from ErrorCodes.def, while the cycle error's wording stands here. Source ids, names
 * and parameters pass through echoed first, which keeps them on one line and bounded.
 */
#include "velmora/ErrorFormatter.h"

#include "velmora/CycleFoundError.h"
#include "velmora/EchoedText.h"
#include "velmora/ErrorCodeText.h"
#include "velmora/Log.h"
#include "velmora/StringParameterError.h"

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace velmora {

namespace {

// Every class that the list names for a code fixes exactly that code.
template <class ErrorClass>
constexpr bool classFixesCode(std::uint64_t code)
{
    // Error takes any code and has no `code` member, so the comparison below must not be compiled
    // for it.
    if constexpr (std::is_same_v<ErrorClass, Error>) {
        return true;
    } else {
        return ErrorClass::code == code;
    }
}
#define VELMORA_ERROR_CODE(code, enumeration, enumerator, errorClass, message, withParameter)      \
    static_assert(classFixesCode<errorClass>(code), #errorClass " fixes another code");
#include "velmora/ErrorCodes.def"

constexpr ErrorCodeText codeTexts[]{
#define VELMORA_ERROR_CODE VELMORA_ERROR_CODE_TEXT
#include "velmora/ErrorCodes.def"
};

// The longest source id shown: a path longer than the system ever opens is cut as well.
constexpr std::size_t maxSourceIdEcho = 4096;

// The parameterized text with the parameter filled in. The model-not-found text has a
// second placeholder: one blank after a non-empty model name, nothing otherwise.
std::string parameterMessage(const ErrorCodeText& entry, const std::string& input)
{
    const auto parameter = echoed(input);
    if (entry.code == static_cast<std::uint64_t>(RuntimeError::ModelDeclarationNotFound)) {
        // The pattern comes from the table, so fmt::runtime is needed in place of a compile-time
        // check; a placeholder without an argument throws only when that error is formatted.
        return fmt::format(fmt::runtime(entry.withParameter), parameter,
                           parameter.empty() ? "" : " ");
    }
    return fmt::format(fmt::runtime(entry.withParameter), parameter);
}

} // namespace

const ErrorCodeText* findErrorCodeText(std::span<const ErrorCodeText> texts, std::uint64_t code)
{
    for (const ErrorCodeText& entry : texts) {
        if (entry.code == code) {
            // The first match wins, and the pointer is valid only as long as the caller's array.
            return &entry;
        }
    }
    return nullptr;
}

std::string ErrorFormatter::format(const Error& error)
{
    return error.accept(*this);
}

std::string ErrorFormatter::formatMessage(const std::string& message, const Error& error)
{
    // The message goes in as an argument, so braces in it are not read as placeholders.
    return fmt::format("{}:{}:{} {}", echoed(error.getSourceId(), maxSourceIdEcho), error.getLine(),
                       error.getColumn(), message);
}

std::string ErrorFormatter::visitError(const Error& error)
{
    const ErrorCodeText* entry = findErrorCodeText(codeTexts, error.getErrorCode());
    if (entry == nullptr) {
        return formatMessage(fmt::format("Unknown Error with error code {}", error.getErrorCode()),
                             error);
    }
    // This only logs; the line is still made from the row's plain message.
    if (entry->hasOwnClass) {
        VELMORA_LOG_WARN("{} is missing Class - please report this error to developers!",
                         entry->enumeratorName);
    }
    return formatMessage(entry->message, error);
}

std::string ErrorFormatter::visitCycleFoundError(const CycleFoundError& error)
{
    return formatMessage(fmt::format("Found cyclic dependencies in model {}, nodes {}",
                                     echoed(error.getModelName()), echoed(error.getNodes())),
                         error);
}

std::string ErrorFormatter::visitStringParameterError(const StringParameterError& error)
{
    const ErrorCodeText* entry = findErrorCodeText(codeTexts, error.getErrorCode());
    // A known code may still have a null withParameter, which cannot serve as a format string.
    if (entry == nullptr || entry->withParameter == nullptr) {
        return formatMessage(
            fmt::format("Unknown StringParameterError with error code {}", error.getErrorCode()),
            error);
    }
    return formatMessage(parameterMessage(*entry, error.getParameter()), error);
}

} // namespace velmora
