#pragma once

#include "velmora/ErrorCodeText.h"

#include <cstdint>
#include <span>

namespace velmora::kvoerror {

// The engine side's error codes; they convert to velmora::ErrorCode like the language's.
enum Code : std::uint64_t {
#define KVO_VELMORA_ERROR_CODE(code, name, errorClass, message, withParameter) name = code,
#include "kvovelmora/KvoVelmoraErrorCodes.def"
};

// One entry per code of KvoVelmoraErrorCodes.def, in its order; the name is
// "velmora::kvoerror::<name>", the message nullptr where the language's formatter gives the text.
std::span<const ErrorCodeText> codeTexts();

} // namespace velmora::kvoerror
