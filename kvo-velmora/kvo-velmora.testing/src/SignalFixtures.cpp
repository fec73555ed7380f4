/*
 * Finds signal fixtures in a directory fixed at build time and reads them whole.
 */
#include "kvovelmora/testing/SignalFixtures.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kvovelmora::testing {

std::string signalFixturePath(std::string_view file)
{
    return std::string(VELMORA_SIGNAL_FIXTURES_DIR) + "/" + std::string(file);
}

std::string signalFixtureText(std::string_view file)
{
    const std::string path = signalFixturePath(file);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // An empty file throws as well, since inserting no characters sets the stream's failbit.
    // Binary mode keeps line endings as stored.
    if (!(in && text << in.rdbuf())) {
        throw std::runtime_error("Cannot read the fixture " + path);
    }
    return text.str();
}

} // namespace kvovelmora::testing
