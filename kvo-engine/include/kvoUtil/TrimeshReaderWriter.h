#pragma once

#include "kvo/Matrix3x3.h"
#include "kvo/Vec3.h"
#include "kvoCollide/RenderData.h"
#include "kvoCollide/Trimesh.h"
#include "kvoUtil/MeshData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvoUtil {

// Makes triangle meshes from data or from .obj and STL files, and writes them as .obj files.
class TrimeshReaderWriter {
public:
    // Each vertex becomes v · transform + translation. Null, and nothing read out of range,
    // for: no vertex, an index count that is not a positive multiple of 3, an index at or past
    // the vertex count, a non-finite coordinate (before or after the transform), more vertices
    // or triangles than kvo::defaults::maxMeshVertices and maxMeshTriangles (an error line names
    // the counts). Why it refuses them goes to `refusal` where one is given ("it holds no
    // triangle", "its 4 corners make no whole triangles", "the index 3 is past the 3 vertices").
    static kvoCollide::TrimeshRef
    createTrimesh(const std::vector<kvo::Vec3>& vertices, const std::vector<std::uint32_t>& indices,
                  std::uint32_t options, const kvo::Matrix3x3& transform = kvo::Matrix3x3(),
                  const kvo::Vec3& translation = kvo::Vec3(), std::string* refusal = nullptr);
    // Reads a .obj or .stl file (by extension, in any case); null as above, and for a file that
    // is not a regular file of at most kvo::defaults::maxMeshFileBytes, or that does not parse.
    // A refused file is named on an error line with why: what it is instead of a regular file,
    // the line of an .obj fault (a face index past the vertices too), the form an STL file was
    // read as. Nothing a file names (material libraries) is opened.
    static kvoCollide::TrimeshRef createTrimesh(const std::string& path, std::uint32_t options,
                                                const kvo::Matrix3x3& transform = kvo::Matrix3x3(),
                                                const kvo::Vec3& translation = kvo::Vec3());
    // The same file read and placed alike, as render data to draw in place of a shape's own
    // form: its triangles with one unit normal per vertex (the area-weighted mean of its
    // triangles' normals). Null where createTrimesh refuses the file.
    static kvoCollide::RenderDataRef
    createRenderData(const std::string& path, const kvo::Matrix3x3& transform = kvo::Matrix3x3(),
                     const kvo::Vec3& translation = kvo::Vec3());
    // The same of a mesh read by other means (a file format this class does not read): null
    // where createTrimesh refuses the data.
    static kvoCollide::RenderDataRef createRenderData(const MeshData& mesh,
                                                      const kvo::Matrix3x3& transform,
                                                      const kvo::Vec3& translation = kvo::Vec3());
    // Whether the path names a regular file of at most kvo::defaults::maxMeshFileBytes, the
    // files the readers read.
    static bool isMeshFileWithinLimit(const std::string& path);
    // Why the readers refuse the path before reading it ("it does not exist", "it is a
    // directory", a size past the limit); empty for a file within the limit.
    static std::string meshFileRefusal(const std::string& path);

    // The text of an .obj file: "v" lines (every other line is skipped) and "f" lines, whose
    // polygons become fans; "a/b/c" takes a, negative indices count back from the last vertex.
    // Both readers stop at, and refuse, a mesh beyond the caps of createTrimesh.
    static std::optional<MeshData> readObj(std::string_view text);
    // The bytes of an STL file: binary when the size is 84 + 50 · (the count at byte 80),
    // otherwise ASCII ("vertex x y z", three per facet).
    static std::optional<MeshData> readStl(std::string_view bytes);

    // Writes "v" lines that read back exactly and 1-based "f" lines to a temporary file beside
    // the path and renames it into place, replacing a link there rather than writing through
    // it; false (the path untouched) on any failure.
    static bool exportTrimesh(const kvoCollide::Trimesh* trimesh, const std::string& path);
};

} // namespace kvoUtil
