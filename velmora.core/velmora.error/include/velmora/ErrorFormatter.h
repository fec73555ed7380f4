#pragma once

#include "velmora/ErrorVisitor.h"

#include <string>

namespace velmora {

// Formats an error as one line "<source id>:<line>:<column> <message>".
// A derived formatter may handle its own codes and pass the rest on to these operations.
class ErrorFormatter : public ErrorVisitor {
public:
    std::string visitError(const Error& error) override;
    std::string visitCycleFoundError(const CycleFoundError& error) override;
    std::string visitStringParameterError(const StringParameterError& error) override;
    ~ErrorFormatter() override = default;

    virtual std::string format(const Error& error);
    virtual std::string formatMessage(const std::string& message, const Error& error);
};

} // namespace velmora
