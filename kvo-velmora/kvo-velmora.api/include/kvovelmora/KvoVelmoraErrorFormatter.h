#pragma once

#include "velmora/ErrorFormatter.h"

#include <string>

namespace kvovelmora {

// Formats the engine side's errors with their own texts and passes every other code to the
// language's formatter.
class KvoVelmoraErrorFormatter : public velmora::ErrorFormatter {
public:
    // A code that has a string-parameter class but arrives plain still formats, after a warning.
    std::string visitError(const velmora::Error& error) override;
    std::string visitStringParameterError(const velmora::StringParameterError& error) override;
    ~KvoVelmoraErrorFormatter() override = default;
};

} // namespace kvovelmora
