#pragma once

#include "SceneBytes.h"
#include "kvoIO/SceneFile.h"

#include <string>

namespace kvoIO::scene {

// readScene of a document's bytes from memory or from a stream.
bool readScene(DocumentBytes& bytes, SceneFormat format, kvoSDK::Simulation& simulation,
               kvoSDK::Assembly& assembly, std::string* error);

} // namespace kvoIO::scene
