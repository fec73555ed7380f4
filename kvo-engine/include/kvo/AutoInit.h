#pragma once

namespace kvo {

// The engine counts its initialisations: init() adds one, shutdown() takes one away (never
// below none), and it is initialised while the count is above zero.
void init();
void shutdown();
bool isInitialized();

// Initialises the engine for the guard's lifetime.
class AutoInit {
public:
    AutoInit() { init(); }
    ~AutoInit() { shutdown(); }
    AutoInit(const AutoInit&) = delete;
    AutoInit& operator=(const AutoInit&) = delete;
};

} // namespace kvo
