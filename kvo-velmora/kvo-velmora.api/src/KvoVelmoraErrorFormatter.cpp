/*
 * Turns errors into text through a table built at compile time from KvoVelmoraErrorCodes.def. Each
 * visit method looks the error's code up there, takes the text for its kind and hands it to
 * formatMessage. A code without an entry, or without that text, goes to the base ErrorFormatter
 * instead.
 */
#include "kvovelmora/KvoVelmoraErrorFormatter.h"

#include "kvovelmora/KvoVelmoraErrors.h"
#include "velmora/Log.h"
#include "velmora/StringParameterError.h"

#include <fmt/format.h>

#include <type_traits>

namespace velmora::kvoerror {

namespace {

constexpr ErrorCodeText texts[]{
#define KVO_VELMORA_ERROR_CODE(code, name, errorClass, message, withParameter)                     \
    ErrorCodeText{code, "velmora::kvoerror::" #name, !std::is_same_v<errorClass, Error>, message,  \
                  withParameter},
#include "kvovelmora/KvoVelmoraErrorCodes.def"
};

} // namespace

std::span<const ErrorCodeText> codeTexts()
{
    return texts;
}

} // namespace velmora::kvoerror

namespace kvovelmora {

std::string KvoVelmoraErrorFormatter::visitError(const velmora::Error& error)
{
    const auto* entry =
        velmora::findErrorCodeText(velmora::kvoerror::codeTexts(), error.getErrorCode());
    if (entry == nullptr || entry->message == nullptr) {
        return ErrorFormatter::visitError(error);
    }
    // Only warns: the message from the table is still formatted and returned below.
    if (entry->hasOwnClass) {
        VELMORA_LOG_WARN("{} is missing Class - please report this error to developers!",
                         entry->enumeratorName);
    }
    return formatMessage(entry->message, error);
}

std::string
KvoVelmoraErrorFormatter::visitStringParameterError(const velmora::StringParameterError& error)
{
    const auto* entry =
        velmora::findErrorCodeText(velmora::kvoerror::codeTexts(), error.getErrorCode());
    if (entry == nullptr || entry->withParameter == nullptr) {
        return ErrorFormatter::visitStringParameterError(error);
    }
    // The pattern is known only at run time, hence fmt::runtime; one that asks for more than the
    // single parameter raises fmt::format_error here.
    return formatMessage(fmt::format(fmt::runtime(entry->withParameter), error.getParameter()),
                         error);
}

} // namespace kvovelmora
