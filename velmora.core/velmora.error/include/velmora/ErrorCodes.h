#pragma once

#include <cstdint>

namespace velmora {

// The three enumerations take their enumerators from the lines of ErrorCodes.def that name them.
#define VELMORA_ERROR_CODE(code, enumeration, enumerator, errorClass, message, withParameter)      \
    VELMORA_ENUMERATOR_OF_##enumeration(enumerator, code)

#define VELMORA_ENUMERATOR_OF_SyntaxError(enumerator, code) enumerator = code,
#define VELMORA_ENUMERATOR_OF_SemanticError(enumerator, code)
#define VELMORA_ENUMERATOR_OF_RuntimeError(enumerator, code)
enum class SyntaxError : std::uint64_t {
#include "velmora/ErrorCodes.def"
};
#undef VELMORA_ENUMERATOR_OF_SyntaxError
#undef VELMORA_ENUMERATOR_OF_SemanticError

#define VELMORA_ERROR_CODE(code, enumeration, enumerator, errorClass, message, withParameter)      \
    VELMORA_ENUMERATOR_OF_##enumeration(enumerator, code)
#define VELMORA_ENUMERATOR_OF_SyntaxError(enumerator, code)
#define VELMORA_ENUMERATOR_OF_SemanticError(enumerator, code) enumerator = code,
enum class SemanticError : std::uint64_t {
#include "velmora/ErrorCodes.def"
};
#undef VELMORA_ENUMERATOR_OF_SemanticError
#undef VELMORA_ENUMERATOR_OF_RuntimeError

#define VELMORA_ERROR_CODE(code, enumeration, enumerator, errorClass, message, withParameter)      \
    VELMORA_ENUMERATOR_OF_##enumeration(enumerator, code)
#define VELMORA_ENUMERATOR_OF_SemanticError(enumerator, code)
#define VELMORA_ENUMERATOR_OF_RuntimeError(enumerator, code) enumerator = code,
enum class RuntimeError : std::uint64_t {
#include "velmora/ErrorCodes.def"
};
#undef VELMORA_ENUMERATOR_OF_SyntaxError
#undef VELMORA_ENUMERATOR_OF_SemanticError
#undef VELMORA_ENUMERATOR_OF_RuntimeError

// An error code: one of the enumerators above, or any other number (the engine side uses
// codes below 10001). Converts implicitly from each, so creators take any of them.
class ErrorCode {
public:
    constexpr ErrorCode(std::uint64_t value)
        : m_value(value)
    {}
    constexpr ErrorCode(SyntaxError code)
        : m_value(static_cast<std::uint64_t>(code))
    {}
    constexpr ErrorCode(SemanticError code)
        : m_value(static_cast<std::uint64_t>(code))
    {}
    constexpr ErrorCode(RuntimeError code)
        : m_value(static_cast<std::uint64_t>(code))
    {}

    constexpr std::uint64_t value() const { return m_value; }

private:
    std::uint64_t m_value;
};

// Comparing a numeric code (as returned by Error::getErrorCode) with an enumerator.
constexpr bool operator==(std::uint64_t code, SyntaxError e)
{
    return code == static_cast<std::uint64_t>(e);
}
constexpr bool operator==(std::uint64_t code, SemanticError e)
{
    return code == static_cast<std::uint64_t>(e);
}
constexpr bool operator==(std::uint64_t code, RuntimeError e)
{
    return code == static_cast<std::uint64_t>(e);
}

} // namespace velmora
