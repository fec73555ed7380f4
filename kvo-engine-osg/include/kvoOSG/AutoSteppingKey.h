#pragma once

// A keyboard listener that switches its viewer application's auto-stepping at each press of 'e'
// (the viewer and the application's own setting together). Added to the application's
// simulation, it answers only 'e'; every other key, and every release, is left to the others.

#include "kvoOSG/ExampleApplication.h"
#include "kvoSDK/GuiEventListener.h"

namespace kvoOSG {

class AutoSteppingKey : public kvoSDK::GuiEventListener {
public:
    explicit AutoSteppingKey(ExampleApplication& app)
        : m_app(app)
    {}

    bool keyboard(int key, unsigned int, float, float, bool keyDown) override
    {
        if (key != 'e' || !keyDown) {
            return false;
        }
        m_app.setAutoStepping(!m_app.getAutoStepping(), true);
        return true;
    }

private:
    ExampleApplication& m_app;
};

} // namespace kvoOSG
