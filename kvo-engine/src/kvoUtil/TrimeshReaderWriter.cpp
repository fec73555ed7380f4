#include "kvoUtil/TrimeshReaderWriter.h"

#include "kvo/Defaults.h"
#include "kvoUtil/ReplaceFile.h"
#include "velmora/Log.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

namespace kvoUtil {
namespace {

constexpr std::uint64_t maxMeshIndex = std::numeric_limits<std::uint32_t>::max();

// Whether a mesh of so many vertices and triangles is within the caps; when not, says so with
// the numbers.
bool withinCaps(std::size_t vertices, std::size_t triangles)
{
    if (vertices <= kvo::defaults::maxMeshVertices &&
        triangles <= kvo::defaults::maxMeshTriangles) {
        return true;
    }
    VELMORA_LOG_ERROR("A triangle mesh of {} vertices and {} triangles is refused: a mesh has at "
                      "most {} vertices and {} triangles",
                      vertices, triangles, kvo::defaults::maxMeshVertices,
                      kvo::defaults::maxMeshTriangles);
    return false;
}

// The whitespace-separated words of a text, one at a time.
class Words {
public:
    explicit Words(std::string_view text)
        : m_text(text)
    {}

    // Empty once the text is used up.
    std::string_view next()
    {
        const auto isSpace = [](char c) {
            return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
        };
        while (m_pos < m_text.size() && isSpace(m_text[m_pos])) {
            ++m_pos;
        }
        const auto start = m_pos;
        while (m_pos < m_text.size() && !isSpace(m_text[m_pos])) {
            ++m_pos;
        }
        return m_text.substr(start, m_pos - start);
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

template <typename T>
std::optional<T> parseNumber(std::string_view word)
{
    if (!word.empty() && word.front() == '+') {
        word.remove_prefix(1);
    }
    T value{};
    const auto* end = word.data() + word.size();
    const auto [ptr, error] = std::from_chars(word.data(), end, value);
    if (word.empty() || error != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<kvo::Vec3> parseVertex(Words& words)
{
    const auto x = parseNumber<double>(words.next());
    const auto y = parseNumber<double>(words.next());
    const auto z = parseNumber<double>(words.next());
    if (!x || !y || !z) {
        return std::nullopt;
    }
    return kvo::Vec3(*x, *y, *z);
}

// An .obj face corner: the vertex index before any "/", 1-based or counting back when negative.
std::optional<std::uint32_t> parseCorner(std::string_view word, std::size_t vertexCount)
{
    const auto index = parseNumber<std::int64_t>(word.substr(0, word.find('/')));
    if (!index || *index == 0) {
        return std::nullopt;
    }
    const auto count = static_cast<std::int64_t>(vertexCount);
    const std::int64_t zeroBased = *index > 0 ? *index - 1 : count + *index;
    if (zeroBased < 0 || static_cast<std::uint64_t>(zeroBased) > maxMeshIndex) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(zeroBased);
}

// corners: the face's corners, a buffer kept from line to line.
bool readObjLine(std::string_view line, MeshData& mesh, std::vector<std::uint32_t>& corners)
{
    Words words(line);
    const auto keyword = words.next();
    if (keyword == "v") {
        const auto vertex = parseVertex(words);
        if (!vertex || !withinCaps(mesh.vertices.size() + 1, mesh.indices.size() / 3)) {
            return false;
        }
        mesh.vertices.push_back(*vertex);
    } else if (keyword == "f") {
        corners.clear();
        for (auto word = words.next(); !word.empty(); word = words.next()) {
            const auto corner = parseCorner(word, mesh.vertices.size());
            if (!corner) {
                return false;
            }
            corners.push_back(*corner);
        }
        if (corners.size() < 3) {
            return false;
        }
        if (!withinCaps(mesh.vertices.size(), mesh.indices.size() / 3 + corners.size() - 2)) {
            return false;
        }
        for (std::size_t i = 1; i + 1 < corners.size(); ++i) {
            mesh.indices.insert(mesh.indices.end(), {corners[0], corners[i], corners[i + 1]});
        }
    }
    return true;
}

std::uint32_t littleEndian32(std::string_view bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= std::uint32_t{static_cast<unsigned char>(bytes[offset + i])} << (8 * i);
    }
    return value;
}

constexpr std::size_t stlHeaderBytes = 84;
constexpr std::size_t stlTriangleBytes = 50;

bool isBinaryStl(std::string_view bytes)
{
    return bytes.size() >= stlHeaderBytes &&
           bytes.size() - stlHeaderBytes ==
               std::uint64_t{littleEndian32(bytes, 80)} * stlTriangleBytes;
}

std::optional<MeshData> readBinaryStl(std::string_view bytes)
{
    MeshData mesh;
    const std::size_t triangles = (bytes.size() - stlHeaderBytes) / stlTriangleBytes;
    if (!withinCaps(3 * triangles, triangles)) {
        return std::nullopt;
    }
    mesh.vertices.reserve(triangles * 3);
    mesh.indices.reserve(triangles * 3);
    for (std::size_t t = 0; t < triangles; ++t) {
        // Each triangle: a normal (ignored), three corners, two attribute bytes.
        const std::size_t corners = stlHeaderBytes + t * stlTriangleBytes + 12;
        for (std::size_t c = 0; c < 3; ++c) {
            double xyz[3];
            for (std::size_t k = 0; k < 3; ++k) {
                xyz[k] = std::bit_cast<float>(littleEndian32(bytes, corners + (c * 3 + k) * 4));
            }
            mesh.indices.push_back(static_cast<std::uint32_t>(mesh.vertices.size()));
            mesh.vertices.emplace_back(xyz[0], xyz[1], xyz[2]);
        }
    }
    return mesh;
}

std::optional<MeshData> readAsciiStl(std::string_view text)
{
    Words words(text);
    if (words.next() != "solid") {
        return std::nullopt;
    }
    MeshData mesh;
    for (auto word = words.next(); !word.empty(); word = words.next()) {
        if (word != "vertex") {
            continue;
        }
        const auto vertex = parseVertex(words);
        if (!vertex || !withinCaps(mesh.vertices.size() + 1, mesh.vertices.size() / 3 + 1)) {
            return std::nullopt;
        }
        mesh.indices.push_back(static_cast<std::uint32_t>(mesh.vertices.size()));
        mesh.vertices.push_back(*vertex);
    }
    return mesh;
}

// The size of a regular file of at most the mesh limit; none for any other path.
std::optional<std::uintmax_t> meshFileSize(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > kvo::defaults::maxMeshFileBytes) {
        return std::nullopt;
    }
    return size;
}

// The file's bytes when it is a regular file of at most the mesh limit.
std::optional<std::string> readMeshFile(const std::filesystem::path& path)
{
    const auto size = meshFileSize(path);
    if (!size) {
        return std::nullopt;
    }
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    // Read no more than the limit allows, even if the file grew since its size was taken.
    std::string bytes(static_cast<std::size_t>(*size), '\0');
    stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (stream.gcount() != static_cast<std::streamsize>(bytes.size())) {
        return std::nullopt;
    }
    return bytes;
}

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void appendNumber(std::string& line, double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    line.push_back(' ');
    line.append(buffer, result.ptr);
}

// The mesh with each vertex placed; none for what would read out of range or is not finite
// (see createTrimesh).
std::optional<MeshData> placeMesh(const std::vector<kvo::Vec3>& vertices,
                                  const std::vector<std::uint32_t>& indices,
                                  const kvo::Matrix3x3& transform, const kvo::Vec3& translation)
{
    if (vertices.empty() || indices.empty() || indices.size() % 3 != 0 ||
        !withinCaps(vertices.size(), indices.size() / 3)) {
        return std::nullopt;
    }
    const auto count = vertices.size();
    if (std::any_of(indices.begin(), indices.end(), [count](auto i) { return i >= count; })) {
        return std::nullopt;
    }
    MeshData placed{{}, indices};
    placed.vertices.reserve(vertices.size());
    for (const auto& vertex : vertices) {
        if (!vertex.isFinite()) {
            return std::nullopt;
        }
        placed.vertices.push_back(transform.preMult(vertex) + translation);
        if (!placed.vertices.back().isFinite()) {
            return std::nullopt;
        }
    }
    return placed;
}

// The placed mesh of an .obj or .stl file; none, with a debug line for a file that is refused
// before it is parsed, as createTrimesh says.
std::optional<MeshData> readPlacedMesh(const std::string& path, const kvo::Matrix3x3& transform,
                                       const kvo::Vec3& translation)
{
    const std::filesystem::path file(path);
    const auto extension = lowercase(file.extension().string());
    if (extension != ".obj" && extension != ".stl") {
        VELMORA_LOG_DEBUG("Mesh file {} is neither .obj nor .stl", path);
        return std::nullopt;
    }
    const auto bytes = readMeshFile(file);
    if (!bytes) {
        VELMORA_LOG_DEBUG("Mesh file {} is not a readable regular file within the size limit",
                          path);
        return std::nullopt;
    }
    const auto mesh = extension == ".obj" ? TrimeshReaderWriter::readObj(*bytes)
                                          : TrimeshReaderWriter::readStl(*bytes);
    if (!mesh) {
        return std::nullopt;
    }
    return placeMesh(mesh->vertices, mesh->indices, transform, translation);
}

// One normal per vertex: the unit sum of the normals of its triangles, each as long as the
// triangle is large (twice its area), so that large triangles weigh more; none for a vertex of
// no area.
std::vector<kvo::Vec3> vertexNormals(const MeshData& mesh)
{
    std::vector<kvo::Vec3> normals(mesh.vertices.size());
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const auto& a = mesh.vertices[mesh.indices[i]];
        const kvo::Vec3 u = mesh.vertices[mesh.indices[i + 1]] - a;
        const kvo::Vec3 v = mesh.vertices[mesh.indices[i + 2]] - a;
        const kvo::Vec3 n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
        for (std::size_t k = 0; k < 3; ++k) {
            normals[mesh.indices[i + k]] = normals[mesh.indices[i + k]] + n;
        }
    }
    for (auto& normal : normals) {
        const double length = normal.length();
        normal = length > 0.0 && std::isfinite(length) ? normal * (1.0 / length) : kvo::Vec3();
    }
    return normals;
}

// Render data of a placed mesh, with its vertex normals.
kvoCollide::RenderDataRef renderDataOf(MeshData mesh)
{
    auto normals = vertexNormals(mesh);
    kvoCollide::RenderDataRef data = new kvoCollide::RenderData();
    data->setMesh(std::move(mesh.vertices), std::move(mesh.indices), std::move(normals));
    return data;
}

} // namespace

kvoCollide::TrimeshRef TrimeshReaderWriter::createTrimesh(const std::vector<kvo::Vec3>& vertices,
                                                          const std::vector<std::uint32_t>& indices,
                                                          std::uint32_t options,
                                                          const kvo::Matrix3x3& transform,
                                                          const kvo::Vec3& translation)
{
    auto placed = placeMesh(vertices, indices, transform, translation);
    if (!placed) {
        return nullptr;
    }
    return new kvoCollide::Trimesh(std::move(placed->vertices), std::move(placed->indices),
                                   options);
}

kvoCollide::TrimeshRef TrimeshReaderWriter::createTrimesh(const std::string& path,
                                                          std::uint32_t options,
                                                          const kvo::Matrix3x3& transform,
                                                          const kvo::Vec3& translation)
{
    auto mesh = readPlacedMesh(path, transform, translation);
    if (!mesh) {
        return nullptr;
    }
    return new kvoCollide::Trimesh(std::move(mesh->vertices), std::move(mesh->indices), options);
}

kvoCollide::RenderDataRef TrimeshReaderWriter::createRenderData(const std::string& path,
                                                                const kvo::Matrix3x3& transform,
                                                                const kvo::Vec3& translation)
{
    auto mesh = readPlacedMesh(path, transform, translation);
    return mesh ? renderDataOf(std::move(*mesh)) : nullptr;
}

kvoCollide::RenderDataRef TrimeshReaderWriter::createRenderData(const MeshData& mesh,
                                                                const kvo::Matrix3x3& transform,
                                                                const kvo::Vec3& translation)
{
    auto placed = placeMesh(mesh.vertices, mesh.indices, transform, translation);
    return placed ? renderDataOf(std::move(*placed)) : nullptr;
}

bool TrimeshReaderWriter::isMeshFileWithinLimit(const std::string& path)
{
    return meshFileSize(path).has_value();
}

std::optional<MeshData> TrimeshReaderWriter::readObj(std::string_view text)
{
    MeshData mesh;
    std::vector<std::uint32_t> corners;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = std::min(text.find('\n', start), text.size());
        if (!readObjLine(text.substr(start, end - start), mesh, corners)) {
            return std::nullopt;
        }
        start = end + 1;
    }
    return mesh;
}

std::optional<MeshData> TrimeshReaderWriter::readStl(std::string_view bytes)
{
    if (isBinaryStl(bytes)) {
        return readBinaryStl(bytes);
    }
    return readAsciiStl(bytes);
}

bool TrimeshReaderWriter::exportTrimesh(const kvoCollide::Trimesh* trimesh, const std::string& path)
{
    if (!trimesh) {
        return false;
    }
    std::string text;
    for (const auto& vertex : trimesh->getVertices()) {
        text += "v";
        appendNumber(text, vertex.x);
        appendNumber(text, vertex.y);
        appendNumber(text, vertex.z);
        text += "\n";
    }
    const auto& indices = trimesh->getIndices();
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        text += "f " + std::to_string(std::uint64_t{indices[i]} + 1) + " " +
                std::to_string(std::uint64_t{indices[i + 1]} + 1) + " " +
                std::to_string(std::uint64_t{indices[i + 2]} + 1) + "\n";
    }
    return replaceFile(path, text, LinkRule::REPLACE_LINK);
}

} // namespace kvoUtil
