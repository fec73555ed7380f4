#pragma once

// Writing a scene document in two steps, so that a scene that is refused writes nothing: the
// scene is gathered into tables first, then its bytes are handed over piece by piece.

#include "kvoIO/SceneFile.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kvoIO::scene {

// A scene's document, gathered.
class GatheredScene {
public:
    virtual ~GatheredScene() = default;

    // The size of the document's bytes.
    virtual std::size_t size() const = 0;
    // Hands the document's bytes to `out` in order: the binary form's header, then the tables
    // block by block.
    virtual void write(const std::function<void(std::string_view)>& out) const = 0;
};

// The scene as a document of the form; null (the reason in `error`) when two of its objects
// share a uuid.
std::unique_ptr<GatheredScene> gather(const kvoSDK::Simulation& simulation,
                                      const kvoSDK::Assembly& assembly, SceneFormat format,
                                      std::string* error);

} // namespace kvoIO::scene
