#pragma once

#include "velmora/Error.h"

#include <memory>

namespace velmora {

// Collects the errors of every stage, in the order reported. Shared by pointer.
class ErrorReporter {
public:
    void reportError(std::shared_ptr<Error> error) { m_errors.push_back(std::move(error)); }

    const Errors& getErrors() const { return m_errors; }

private:
    Errors m_errors;
};

} // namespace velmora
