#pragma once

#include "velmora/Error.h"

#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

namespace velmora {

// The texts of one error code, made from a line of an error-code list (ErrorCodes.def, or a
// list of the same shape holding further codes) by VELMORA_ERROR_CODE_TEXT.
struct ErrorCodeText {
    std::uint64_t code;
    // "<enumeration>::<enumerator>", named in the warning about a plain error of a code that
    // has an error class of its own.
    const char* enumeratorName;
    bool hasOwnClass;
    const char* message;
    // The text a string-parameter error fills in; nullptr for a code without one.
    const char* withParameter;
};

// Expands one line of an error-code list into an ErrorCodeText initializer followed by a comma:
//     constexpr ErrorCodeText texts[]{
//     #define VELMORA_ERROR_CODE VELMORA_ERROR_CODE_TEXT
//     #include "MoreErrorCodes.def"
//     };
#define VELMORA_ERROR_CODE_TEXT(code, enumeration, enumerator, errorClass, message, withParameter) \
    ::velmora::ErrorCodeText{code, #enumeration "::" #enumerator,                                  \
                             !std::is_same_v<errorClass, ::velmora::Error>, message,               \
                             withParameter},

// The entry of `texts` for `code`; nullptr when there is none.
const ErrorCodeText* findErrorCodeText(std::span<const ErrorCodeText> texts, std::uint64_t code);

} // namespace velmora
