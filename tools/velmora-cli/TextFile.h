#pragma once

// Files the `velmora` tool writes.

#include <string>
#include <string_view>

namespace velmora::cli {

// Writes `text` to the file at `path`. A regular file (or one a link names) is replaced whole:
// the text goes to a temporary file beside it, which then takes its place and its permissions,
// so a failed write leaves the earlier file as it was. A device or a pipe is written as it is.
// Raises std::runtime_error("cannot write <path>: <reason>") for a file that cannot be written
// (a missing folder, a folder, a file without write permission, a full disk).
void writeTextFile(const std::string& path, std::string_view text);

} // namespace velmora::cli
