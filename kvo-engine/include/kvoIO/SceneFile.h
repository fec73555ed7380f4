#pragma once

#include "kvoSDK/Assembly.h"
#include "kvoSDK/Simulation.h"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace kvoIO {

// The two forms of a scene file: ".akvo" JSON text and ".kvo" the same document as CBOR behind
// a magic header and a version.
enum class SceneFormat {
    TEXT,
    BINARY,
};

// The selection the engine-file import passes; every selection reads everything.
constexpr int readAll = 13;

// The largest scene file read, in bytes.
constexpr std::size_t maxSceneFileBytes = std::size_t{512} << 20;

// The deepest nesting of assemblies (the root assembly at level 1, its sub-assemblies at 2, ...)
// and of shape groups (a geometry's shape at level 1) that a scene file holds: a deeper scene is
// refused when it is written and when it is read.
constexpr std::size_t maxSceneNesting = 1000;
// The most collision group ids, and group names, of one geometry in a scene file, and the most
// disabled pairs of group ids, and of group names: more is refused when written and when read.
constexpr std::size_t maxSceneCollisionGroups = 4096;
constexpr std::size_t maxSceneDisabledPairs = 65536;

// The form the extension names (".akvo" or ".kvo", exactly); none for any other path.
std::optional<SceneFormat> formatOf(const std::string& path);

// The assembly (as the root) and the simulation's materials, contact materials and disabled
// group pairs as a document. Power lines, drive trains, terrains, tracks, grippers, merged
// bodies and velocity constraints are left out with one warning per kind. None, with the
// reason in `error`, when two objects of the scene share a uuid or it goes beyond a limit of
// scene files (maxSceneNesting, maxSceneCollisionGroups, maxSceneDisabledPairs).
std::optional<std::string> writeScene(const kvoSDK::Simulation& simulation,
                                      const kvoSDK::Assembly& assembly, SceneFormat format,
                                      std::string* error = nullptr);

// writeScene handing the document to `out` piece by piece as it is joined, so that no string of
// the whole is made. False, with the reason in `error`, when the scene is
// refused (nothing is written then) or the stream fails.
bool writeScene(const kvoSDK::Simulation& simulation, const kvoSDK::Assembly& assembly,
                SceneFormat format, std::ostream& out, std::string* error = nullptr);

// Reads a document into new objects and moves them in only when all of it is sound: the root
// assembly's name, uuid, frame and members go to `assembly`, the materials, contact materials
// and disabled pairs to `simulation`. False (with the reason in `error`, both targets
// unchanged) for anything malformed, too deep, of the wrong type or version, a uuid used
// twice, or a reference that names no object of the right kind in the document.
bool readScene(std::string_view bytes, SceneFormat format, kvoSDK::Simulation& simulation,
               kvoSDK::Assembly& assembly, std::string* error = nullptr);

// writeScene in the form of the extension, through a temporary file in the target folder
// renamed into place; false (the path untouched) on any failure.
bool writeFile(const std::string& path, const kvoSDK::Simulation* simulation,
               const kvoSDK::Assembly* assembly, std::string* error = nullptr);

// readScene of a regular file of at most maxSceneFileBytes, in the form of its extension.
bool readFile(const std::string& path, kvoSDK::Simulation* simulation, kvoSDK::Assembly* assembly,
              int selection = readAll, std::string* error = nullptr);

} // namespace kvoIO
