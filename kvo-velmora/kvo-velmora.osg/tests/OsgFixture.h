#pragma once

// Model text loaded with the built-in bundles, mapped into a fresh simulation by an engine mapper
// on a shape cache, and given its visuals under a scene root, with the errors of the visuals in
// their printed form.

#include "NodeTree.h"
#include "Scenes.h"

#include "kvovelmora/KvoCache.h"
#include "kvovelmora/KvoVelmoraErrorFormatter.h"
#include "kvovelmora/VelmoraToOsgMapper.h"

#include "kvo/AutoInit.h"
#include "kvoSDK/Simulation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kvovelmora::test {

class OsgFixture : public ::testing::Test {
protected:
    // Loads and maps the text, which must map without errors, and makes the visual builder.
    void load(const std::string& text, bool debugRenderFrames = false)
    {
        toKvoMapper =
            std::make_shared<VelmoraToKvoMapper>(simulation.get(), "model.velmora", cache);
        scene = scenes.load(text);
        assembly = toKvoMapper->mapObject(scene);
        for (const auto& error : toKvoMapper->getErrorReporter()->getErrors()) {
            ADD_FAILURE() << KvoVelmoraErrorFormatter().format(*error);
        }
        builder = std::make_unique<VelmoraToOsgMapper>(toKvoMapper, root.get(), reporter,
                                                       debugRenderFrames);
    }

    // load, then map with the builder.
    bool build(const std::string& text, bool debugRenderFrames = false)
    {
        load(text, debugRenderFrames);
        return builder->map(scene);
    }

    // A fresh simulation, an empty root and no errors, for another load in the same test.
    void startOver()
    {
        root->removeChildren(0, root->getNumChildren());
        reporter = std::make_shared<velmora::ErrorReporter>();
        simulation = new kvoSDK::Simulation();
    }

    kvo::RigidBody& body(const std::string& name) const
    {
        kvo::RigidBody* found = assembly->getRigidBody(kvo::Name(name), true);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    std::vector<std::string> errors() const
    {
        std::vector<std::string> texts;
        for (const auto& error : reporter->getErrors()) {
            texts.push_back(KvoVelmoraErrorFormatter().format(*error));
        }
        return texts;
    }

    kvo::AutoInit init;
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    Scenes scenes;
    std::shared_ptr<KvoCache> cache = std::make_shared<KvoCache>();
    osg::ref_ptr<osg::Group> root = new osg::Group();
    std::shared_ptr<velmora::ErrorReporter> reporter = std::make_shared<velmora::ErrorReporter>();
    std::shared_ptr<VelmoraToKvoMapper> toKvoMapper;
    std::shared_ptr<velmora::Core::Object> scene;
    kvoSDK::AssemblyRef assembly;
    std::unique_ptr<VelmoraToOsgMapper> builder;
};

} // namespace kvovelmora::test
