#pragma once

// The engine calls the listeners back inside its step and the viewer inside its frame; neither
// expects them to throw. A piece of work that fails there is logged and given up, and the
// callback goes on with its next piece.

#include <exception>
#include <string>

namespace kvovelmora {

// Logs one error, "<what>: <text>".
void logCallbackFailure(const std::string& what, const char* text) noexcept;

// Logs one error, "<describe()>: <text>"; a description that cannot be made is lost with the
// failure it reports.
template <typename Describe>
void reportCallbackFailure(Describe& describe, const char* text) noexcept
{
    try {
        logCallbackFailure(describe(), text);
    } catch (...) {
        return;
    }
}

// Runs `work`. What it throws is logged as one error, "<describe()>: <the exception's text>"
// ("unknown exception" for one that is no std::exception), and goes no further. True when the
// work completed.
template <typename Work, typename Describe>
bool runLoggingFailure(Work&& work, Describe&& describe) noexcept
{
    try {
        work();
        return true;
    } catch (const std::exception& error) {
        reportCallbackFailure(describe, error.what());
    } catch (...) {
        reportCallbackFailure(describe, "unknown exception");
    }
    return false;
}

} // namespace kvovelmora
