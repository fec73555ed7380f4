#pragma once

#include <string>

namespace velmora {

class Error;
class CycleFoundError;
class StringParameterError;

// Turns errors into text; an error picks the operation through its accept.
class ErrorVisitor {
public:
    virtual std::string visitError(const Error& error) = 0;
    virtual std::string visitCycleFoundError(const CycleFoundError& error) = 0;
    virtual std::string visitStringParameterError(const StringParameterError& error) = 0;
    virtual ~ErrorVisitor() = default;
};

} // namespace velmora
