/*
 * Sets the log level by passing its name on to velmora::log.
 */
#include "kvovelmora/KvoVelmoraApi.h"

#include "velmora/Log.h"

namespace kvovelmora {

void set_log_level(const std::string& log_level_name)
{
    velmora::log::setLevel(log_level_name);
}

} // namespace kvovelmora
