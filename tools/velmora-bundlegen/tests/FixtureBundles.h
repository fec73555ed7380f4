#pragma once

// A loading context holding the FixtureBase bundle and one fixture bundle built on it, both on
// the bundle paths and registered.

#include "velmora/FixtureBase/FixtureBase.h"
#include "velmora/LoadingContext.h"

#include <string>

namespace velmora::test {

class FixtureBundles : public Testing::LoadingContext {
public:
    FixtureBundles(const std::string& bundle, void (*registerBundle)(Core::Registry&))
        : LoadingContext({VELMORA_FIXTURE_DIR "/FixtureBase/model",
                          VELMORA_FIXTURE_DIR "/" + bundle + "/model"},
                         &FixtureBase::registerBundle, registerBundle)
    {}
};

} // namespace velmora::test
