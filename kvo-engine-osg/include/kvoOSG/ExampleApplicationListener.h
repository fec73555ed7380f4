#pragma once

#include <string>

namespace kvoOSG {

class ExampleApplication;

// Called by the viewer application before and after each frame, in the order listeners were
// added to it (ExampleApplication::addListener). The name says which listener a logged failure
// came from.
class ExampleApplicationListener {
public:
    explicit ExampleApplicationListener(std::string name = "ExampleApplicationListener")
        : m_name(std::move(name))
    {}
    virtual ~ExampleApplicationListener() = default;

    virtual void preFrame(ExampleApplication* /*app*/) {}
    virtual void postFrame(ExampleApplication* /*app*/) {}

    const std::string& getName() const { return m_name; }

private:
    std::string m_name;
};

} // namespace kvoOSG
