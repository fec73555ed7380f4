/*
 * Reads a whole document into a local ObjectReader and calls commit on the simulation and assembly
 * only after parsing and finish have succeeded.
 */
#include "SceneReader.h"
#include "SceneObjectReader.h"
#include "kvoIO/SceneFile.h"

#include <new>
#include <string_view>

namespace kvoIO {

bool scene::readScene(DocumentBytes& bytes, SceneFormat format, kvoSDK::Simulation& simulation,
                      kvoSDK::Assembly& assembly, std::string* error)
{
    try {
        scene::ObjectReader reader;
        reader.finish(scene::parse(bytes, format, reader));
        reader.commit(simulation, assembly);
        return true;
    } catch (const scene::ReadError& e) {
        // A caller that wants no message may pass null. Exceptions other than the two kinds caught
        // here go on to the caller.
        if (error) {
            *error = e.what();
        }
    } catch (const std::bad_alloc&) {
        if (error) {
            *error = "the document does not fit in memory";
        }
    }
    return false;
}

bool readScene(std::string_view bytes, SceneFormat format, kvoSDK::Simulation& simulation,
               kvoSDK::Assembly& assembly, std::string* error)
{
    scene::DocumentBytes document(bytes);
    return scene::readScene(document, format, simulation, assembly, error);
}

} // namespace kvoIO
