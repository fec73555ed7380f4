#pragma once

// The log of the velmora programs, as a user reads it.

#include <string>

namespace velmora::cli {

// Log records of `level` and above go to standard error as "velmora: warning: <text>" (the
// level's name, then the text), with the source position of the call in parentheses at the
// debug and trace levels. std::runtime_error ("<level> is not a valid loglevel") for a level of
// another name.
void useToolLog(const std::string& level);

// Whether a record of level error or above was logged since useToolLog, whether or not its
// level is shown.
bool errorLogged();

} // namespace velmora::cli
