// Feeds arbitrary bytes to the engine's file readers: the first byte picks the reader (0 .obj
// text, 1 STL bytes, taken modulo the number of readers), the rest is the file's content. A mesh
// that reads is then built into a triangle mesh, which checks every index against the
// vertices. Besides crashes, hangs and sanitizer reports, nothing is expected: every bad input
// must give a refusal.

#include "kvoUtil/TrimeshReaderWriter.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

using Reader = std::optional<kvoUtil::MeshData> (*)(std::string_view);

constexpr Reader readers[] = {
    &kvoUtil::TrimeshReaderWriter::readObj,
    &kvoUtil::TrimeshReaderWriter::readStl,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const auto reader = readers[data[0] % std::size(readers)];
    const std::string_view content(reinterpret_cast<const char*>(data + 1), size - 1);
    if (const auto mesh = reader(content)) {
        kvoUtil::TrimeshReaderWriter::createTrimesh(mesh->vertices, mesh->indices, 64);
    }
    return 0;
}
