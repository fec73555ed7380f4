/*
 * Brings the output directory in line with a map of file names and texts. writeOutputFiles first
 * removes what the previous list names and the map lacks, then compares each file through hasText
 * and replaces those that differ through writeAtomically, and stores the new list last.
 */
#include "OutputFiles.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace velmora::BundleGen {

namespace fs = std::filesystem;

namespace {

const char* const listName = "generated-files.txt";

bool hasText(const fs::path& path, const std::string& text)
{
    // Binary mode on reading and writing keeps line ends as they are, so the comparison is byte
    // for byte.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream existing;
    existing << in.rdbuf();
    return existing.str() == text;
}

void writeAtomically(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    fs::path temporary = path;
    // Beside the target, so that the rename stays within one directory.
    temporary += ".tmp";
    {
        // The inner scope closes the stream before the file is renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            throw std::runtime_error("Failed to write " + temporary.string());
        }
    }
    fs::rename(temporary, path);
}

} // namespace

void writeOutputFiles(const fs::path& directory, const std::map<std::string, std::string>& files)
{
    std::ifstream previous(directory / listName);
    std::string line;
    // Without an earlier list the first getline fails and nothing is removed.
    while (std::getline(previous, line)) {
        if (!line.empty() && files.count(line) == 0) {
            fs::remove(directory / line);
        }
    }
    std::string list;
    for (const auto& [name, text] : files) {
        const auto path = directory / name;
        if (!hasText(path, text)) {
            writeAtomically(path, text);
        }
        list += name + "\n";
    }
    if (!hasText(directory / listName, list)) {
        writeAtomically(directory / listName, list);
    }
}

} // namespace velmora::BundleGen
