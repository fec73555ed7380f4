#pragma once

// Writing the generated files: a file whose text is unchanged is not touched (so nothing that
// depends on it rebuilds), every file is replaced atomically, and files of an earlier run that
// are no longer generated are removed.

#include <filesystem>
#include <map>
#include <string>

namespace velmora::BundleGen {

// Writes the files under `directory`; the list of files written is kept in
// `directory`/generated-files.txt for the next run.
void writeOutputFiles(const std::filesystem::path& directory,
                      const std::map<std::string, std::string>& files);

} // namespace velmora::BundleGen
