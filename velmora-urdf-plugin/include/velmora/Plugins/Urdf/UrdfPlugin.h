#pragma once

// The URDF import: a file-format plug-in for ".urdf" files. It reads a robot description and
// builds a document that declares the robot (a Robotics.Robots.Robot) and one rigid link model
// per URDF link, which the loader then analyses and evaluates like any parsed document.

#include "velmora/Plugin.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmora::Core::Api {
class VelmoraContext;
}

namespace velmora::Plugins::Urdf {

class UrdfPluginImpl;

class UrdfPlugin : public Plugin {
public:
    UrdfPlugin();
    ~UrdfPlugin() override;
    UrdfPlugin(const UrdfPlugin&) = delete;
    UrdfPlugin& operator=(const UrdfPlugin&) = delete;

    // The document of the robot described by `text`, or an empty pointer when the text is
    // rejected; a rejection is reported as error 10024 at the import's path token.
    DocPtr parse(const std::string& text, ImportPtr import, ErrorReporter& reporter) override;
    // ".urdf".
    std::vector<std::string> getExtensions() override;
    // Digits after the decimal point of every number written from the next parse on (0 to 100;
    // 10 at first). Any other value raises a runtime error naming it.
    void setPrecision(std::int32_t precision) override;
    // True: parse takes the file's text.
    bool wantsFileContents() override;
    // Logs a warning for every mesh of a robot link whose name still begins with "package://"
    // (no package path of the model resolved it) or is the absolute name of no file, once for
    // each link and name; and for every joint of an imported robot whose effort limit was 0 and
    // whose actuator's effort bounds the model left both 0, naming the members to set as the
    // model that holds the robot writes them.
    void checkInitialised(const Core::ObjectSet& objects) override;

    UrdfPluginImpl& impl() { return *m_impl; }

private:
    std::unique_ptr<UrdfPluginImpl> m_impl;
};

// Registers a new URDF plug-in on the context, as every loading context gets one.
void registerUrdfPlugin(Core::Api::VelmoraContext& context);

} // namespace velmora::Plugins::Urdf
