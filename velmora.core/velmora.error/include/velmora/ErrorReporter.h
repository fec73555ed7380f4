#pragma once

#include "velmora/Error.h"

#include <memory>

namespace velmora {

// Collects the errors of every stage, in the order reported. Shared by pointer.
class ErrorReporter {
public:
    void reportError(std::shared_ptr<Error> error) { errors_.push_back(std::move(error)); }

    const Errors& getErrors() const { return errors_; }

private:
    Errors errors_;
};

} // namespace velmora
