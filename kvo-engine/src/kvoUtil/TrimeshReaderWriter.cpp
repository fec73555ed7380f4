#include "kvoUtil/TrimeshReaderWriter.h"

#include "kvo/Defaults.h"
#include "kvoUtil/ReplaceFile.h"
#include "velmora/EchoedText.h"
#include "velmora/Log.h"

#include <fmt/format.h>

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
// the numbers, and puts the fault in `refusal`.
bool withinCaps(std::size_t vertices, std::size_t triangles, std::string& refusal)
{
    if (vertices <= kvo::defaults::maxMeshVertices &&
        triangles <= kvo::defaults::maxMeshTriangles) {
        return true;
    }
    refusal = "the mesh is beyond the caps";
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

// A number word: its value, or none for a word that is no number or one out of the range of T
// (`outOfRange` then set).
template <typename T>
std::optional<T> parseNumber(std::string_view word, bool* outOfRange = nullptr)
{
    if (!word.empty() && word.front() == '+') {
        word.remove_prefix(1);
    }
    T value{};
    const auto* end = word.data() + word.size();
    const auto [ptr, error] = std::from_chars(word.data(), end, value);
    if (word.empty() || error != std::errc() || ptr != end) {
        if (outOfRange) {
            *outOfRange = error == std::errc::result_out_of_range && ptr == end;
        }
        return std::nullopt;
    }
    return value;
}

// Three coordinates; none for fewer numbers, and with the fault in `refusal` for one out of the
// range of a number.
std::optional<kvo::Vec3> parseVertex(Words& words, std::string& refusal)
{
    double xyz[3];
    for (double& coordinate : xyz) {
        const auto word = words.next();
        bool outOfRange = false;
        const auto value = parseNumber<double>(word, &outOfRange);
        if (!value) {
            if (outOfRange) {
                refusal = fmt::format("the coordinate {} is out of range for a number",
                                      velmora::echoed(word));
            }
            return std::nullopt;
        }
        coordinate = *value;
    }
    return kvo::Vec3(xyz[0], xyz[1], xyz[2]);
}

// The text after a UTF-8 byte-order mark that begins it.
std::string_view withoutByteOrderMark(std::string_view text)
{
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    return text.starts_with(mark) ? text.substr(mark.size()) : text;
}

// An .obj face corner: the vertex index before any "/", 1-based or counting back when negative.
// None, with the fault in `refusal`, for a word that names no vertex index.
std::optional<std::uint32_t> parseCorner(std::string_view word, std::size_t vertexCount,
                                         std::string& refusal)
{
    const auto index = parseNumber<std::int64_t>(word.substr(0, word.find('/')));
    if (!index || *index == 0) {
        refusal = fmt::format("the face corner {} names no vertex", velmora::echoed(word));
        return std::nullopt;
    }
    const auto count = static_cast<std::int64_t>(vertexCount);
    const std::int64_t zeroBased = *index > 0 ? *index - 1 : count + *index;
    if (zeroBased < 0) {
        refusal = fmt::format("the face index {} counts back past the first vertex", *index);
        return std::nullopt;
    }
    if (static_cast<std::uint64_t>(zeroBased) > maxMeshIndex) {
        refusal = fmt::format("the face index {} is past the largest a mesh may have", *index);
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(zeroBased);
}

// What the .obj reader keeps from line to line.
struct ObjReading {
    MeshData mesh;
    // The corners of the current face.
    std::vector<std::uint32_t> corners;
    // The largest index a face names, and the first line that names it: a face may name a
    // vertex that comes later, so whether it is past the vertices is known only at the end.
    std::uint32_t largestIndex = 0;
    std::size_t largestIndexLine = 0;
};

// False, with the fault in `refusal`, for a line that cannot be read.
bool readObjLine(std::string_view line, std::size_t lineNumber, ObjReading& reading,
                 std::string& refusal)
{
    auto& mesh = reading.mesh;
    Words words(line);
    const auto keyword = words.next();
    if (keyword == "v") {
        const auto vertex = parseVertex(words, refusal);
        if (!vertex) {
            if (refusal.empty()) {
                refusal = "a vertex needs three numbers";
            }
            return false;
        }
        if (!withinCaps(mesh.vertices.size() + 1, mesh.indices.size() / 3, refusal)) {
            return false;
        }
        mesh.vertices.push_back(*vertex);
    } else if (keyword == "f") {
        auto& corners = reading.corners;
        corners.clear();
        for (auto word = words.next(); !word.empty(); word = words.next()) {
            const auto corner = parseCorner(word, mesh.vertices.size(), refusal);
            if (!corner) {
                return false;
            }
            corners.push_back(*corner);
        }
        if (corners.size() < 3) {
            refusal = "a face needs three corners";
            return false;
        }
        if (!withinCaps(mesh.vertices.size(), mesh.indices.size() / 3 + corners.size() - 2,
                        refusal)) {
            return false;
        }
        for (std::size_t i = 1; i + 1 < corners.size(); ++i) {
            mesh.indices.insert(mesh.indices.end(), {corners[0], corners[i], corners[i + 1]});
        }
        const auto largest = *std::max_element(corners.begin(), corners.end());
        if (reading.largestIndexLine == 0 || largest > reading.largestIndex) {
            reading.largestIndex = largest;
            reading.largestIndexLine = lineNumber;
        }
    }
    return true;
}

// The mesh of an .obj text; none, with the fault and the line it stands on in `refusal`, for a
// line that cannot be read. A face index past the vertices is left to the mesh check, but named
// here with its line.
std::optional<MeshData> parseObj(std::string_view text, std::string& refusal)
{
    text = withoutByteOrderMark(text);
    ObjReading reading;
    std::size_t start = 0;
    for (std::size_t lineNumber = 1; start <= text.size(); ++lineNumber) {
        const auto end = std::min(text.find('\n', start), text.size());
        if (!readObjLine(text.substr(start, end - start), lineNumber, reading, refusal)) {
            refusal = fmt::format("line {}: {}", lineNumber, refusal);
            return std::nullopt;
        }
        start = end + 1;
    }
    const auto vertices = reading.mesh.vertices.size();
    if (reading.largestIndexLine != 0 && reading.largestIndex >= vertices) {
        refusal = fmt::format("line {}: the face index {} is past the {} vertices",
                              reading.largestIndexLine, std::uint64_t{reading.largestIndex} + 1,
                              vertices);
    }
    return std::move(reading.mesh);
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

std::optional<MeshData> readBinaryStl(std::string_view bytes, std::string& refusal)
{
    MeshData mesh;
    const std::size_t triangles = (bytes.size() - stlHeaderBytes) / stlTriangleBytes;
    if (!withinCaps(3 * triangles, triangles, refusal)) {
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

std::optional<MeshData> readAsciiStl(std::string_view text, std::string& refusal)
{
    Words words(withoutByteOrderMark(text));
    if (words.next() != "solid") {
        refusal = "it does not begin with \"solid\"";
        return std::nullopt;
    }
    MeshData mesh;
    for (auto word = words.next(); !word.empty(); word = words.next()) {
        if (word != "vertex") {
            continue;
        }
        const auto vertex = parseVertex(words, refusal);
        if (!vertex) {
            refusal = refusal.empty()
                          ? fmt::format("vertex {} needs three numbers", mesh.vertices.size() + 1)
                          : fmt::format("vertex {}: {}", mesh.vertices.size() + 1, refusal);
            return std::nullopt;
        }
        if (!withinCaps(mesh.vertices.size() + 1, mesh.vertices.size() / 3 + 1, refusal)) {
            return std::nullopt;
        }
        mesh.indices.push_back(static_cast<std::uint32_t>(mesh.vertices.size()));
        mesh.vertices.push_back(*vertex);
    }
    return mesh;
}

// The mesh of STL bytes, binary or ASCII by their size; none, with the fault in `refusal`.
std::optional<MeshData> parseStl(std::string_view bytes, std::string& refusal)
{
    return isBinaryStl(bytes) ? readBinaryStl(bytes, refusal) : readAsciiStl(bytes, refusal);
}

// What kind of file other than a regular one the status is of.
std::string_view kindOfFile(std::filesystem::file_type type)
{
    switch (type) {
    case std::filesystem::file_type::directory:
        return "a folder";
    case std::filesystem::file_type::fifo:
        return "a FIFO";
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character:
        return "a device";
    case std::filesystem::file_type::socket:
        return "a socket";
    default:
        return "no regular file";
    }
}

// The size of a regular file of at most the mesh limit; none, with the fault in `refusal`, for
// any other path.
std::optional<std::uintmax_t> meshFileSize(const std::filesystem::path& path, std::string& refusal)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        refusal = "it does not exist";
        return std::nullopt;
    }
    if (error || status.type() != std::filesystem::file_type::regular) {
        refusal = error ? "its kind cannot be read: " + error.message()
                        : fmt::format("it is {}", kindOfFile(status.type()));
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > kvo::defaults::maxMeshFileBytes) {
        refusal = error ? "its size cannot be read"
                        : fmt::format("it has {} bytes, more than the {} a mesh file may have",
                                      size, kvo::defaults::maxMeshFileBytes);
        return std::nullopt;
    }
    return size;
}

// The file's bytes when it is a regular file of at most the mesh limit; none, with the fault in
// `refusal`, otherwise.
std::optional<std::string> readMeshFile(const std::filesystem::path& path, std::string& refusal)
{
    const auto size = meshFileSize(path, refusal);
    if (!size) {
        return std::nullopt;
    }
    std::ifstream stream(path, std::ios::binary);
    // Read no more than the limit allows, even if the file grew since its size was taken.
    std::string bytes(static_cast<std::size_t>(*size), '\0');
    if (stream) {
        stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    if (!stream || stream.gcount() != static_cast<std::streamsize>(bytes.size())) {
        refusal = "it cannot be read";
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

// The mesh with each vertex placed; none, with the fault in `refusal`, for what would read out
// of range or is not finite (see createTrimesh).
std::optional<MeshData> placeMesh(const std::vector<kvo::Vec3>& vertices,
                                  const std::vector<std::uint32_t>& indices,
                                  const kvo::Matrix3x3& transform, const kvo::Vec3& translation,
                                  std::string& refusal)
{
    if (vertices.empty() || indices.empty()) {
        refusal = vertices.empty() ? "it holds no vertex" : "it holds no triangle";
        return std::nullopt;
    }
    if (indices.size() % 3 != 0) {
        refusal = fmt::format("its {} corners make no whole triangles", indices.size());
        return std::nullopt;
    }
    if (!withinCaps(vertices.size(), indices.size() / 3, refusal)) {
        return std::nullopt;
    }
    const auto count = vertices.size();
    if (const auto past =
            std::find_if(indices.begin(), indices.end(), [count](auto i) { return i >= count; });
        past != indices.end()) {
        refusal = fmt::format("the index {} is past the {} vertices", *past, count);
        return std::nullopt;
    }
    MeshData placed{{}, indices};
    placed.vertices.reserve(vertices.size());
    for (const auto& vertex : vertices) {
        placed.vertices.push_back(transform.preMult(vertex) + translation);
        if (!vertex.isFinite() || !placed.vertices.back().isFinite()) {
            refusal = fmt::format("vertex {} is not finite{}", placed.vertices.size(),
                                  vertex.isFinite() ? " once placed" : "");
            return std::nullopt;
        }
    }
    return placed;
}

// The placed mesh of an .obj or .stl file; none, with an error line that names the file and
// why, for a file that createTrimesh refuses.
std::optional<MeshData> readPlacedMesh(const std::string& path, const kvo::Matrix3x3& transform,
                                       const kvo::Vec3& translation)
{
    const std::filesystem::path file(path);
    const auto extension = lowercase(file.extension().string());
    std::string refusal;
    std::optional<MeshData> placed;
    if (extension != ".obj" && extension != ".stl") {
        refusal = "only .obj and .stl files are read";
    } else if (const auto bytes = readMeshFile(file, refusal)) {
        const bool obj = extension == ".obj";
        const auto mesh = obj ? parseObj(*bytes, refusal) : parseStl(*bytes, refusal);
        if (mesh && refusal.empty()) {
            placed = placeMesh(mesh->vertices, mesh->indices, transform, translation, refusal);
        }
        if (!placed && !obj) {
            refusal = fmt::format("read as {} STL, {}", isBinaryStl(*bytes) ? "binary" : "ASCII",
                                  refusal);
        }
    }
    if (!placed) {
        VELMORA_LOG_ERROR("Mesh file {} is refused: {}", velmora::escapedControls(path), refusal);
    }
    return placed;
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
                                                          const kvo::Vec3& translation,
                                                          std::string* refusal)
{
    std::string why;
    auto placed = placeMesh(vertices, indices, transform, translation, why);
    if (!placed) {
        if (refusal != nullptr) {
            *refusal = std::move(why);
        }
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
    std::string refusal;
    auto placed = placeMesh(mesh.vertices, mesh.indices, transform, translation, refusal);
    return placed ? renderDataOf(std::move(*placed)) : nullptr;
}

bool TrimeshReaderWriter::isMeshFileWithinLimit(const std::string& path)
{
    return meshFileRefusal(path).empty();
}

std::string TrimeshReaderWriter::meshFileRefusal(const std::string& path)
{
    std::string refusal;
    meshFileSize(path, refusal);
    return refusal;
}

std::optional<MeshData> TrimeshReaderWriter::readObj(std::string_view text)
{
    std::string refusal;
    return parseObj(text, refusal);
}

std::optional<MeshData> TrimeshReaderWriter::readStl(std::string_view bytes)
{
    std::string refusal;
    return parseStl(bytes, refusal);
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
