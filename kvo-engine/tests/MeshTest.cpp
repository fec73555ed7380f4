// Triangle meshes and convex shapes from data and files: what is refused and what a refused file
// is said to lack, how .obj and both STL forms read, and that an exported mesh reads back
// exactly.

#include "kvo/Defaults.h"
#include "kvo/UuidGenerator.h"
#include "kvoUtil/ConvexReaderWriter.h"
#include "kvoUtil/TrimeshReaderWriter.h"

#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>

namespace kvoUtil {
namespace {

namespace fs = std::filesystem;
using Indices = std::vector<std::uint32_t>;
using Points = std::vector<kvo::Vec3>;

// Feeds the mesh and convex readers with tables of good and bad input, first as data in memory,
// then as files in a temporary folder. Reading and checking are separate steps: readObj and
// readStl turn text or bytes into MeshData, and createTrimesh or createRenderData then judges
// indices and coordinates, so text can parse and still be refused as a mesh. The tests on files go
// through the overloads that take a path, and compare the logged error lines as well as the
// results. Export is checked by reading the written file back.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
// Its corners run counterclockwise seen from +z, so its normal is (0, 0, 1), which the render data
// checks rely on.
const Points triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

TEST(MeshTest, TrimeshFromDataRefusesWhatWouldReadOutOfRange)
{
    // Three vertices allow indices 0 to 2, so 3 is the first one out of range. In the last row the
    // input is finite, but 1e308 * 10 overflows to infinity: coordinates have to be finite after
    // the transform too. An empty transform is the identity.
    const struct {
        const char* what;
        Points vertices;
        Indices indices;
        kvo::Matrix3x3 transform;
    } refused[] = {
        {"no vertex", {}, {0, 0, 0}, {}},
        {"no index", triangle, {}, {}},
        {"index count not a multiple of 3", triangle, {0, 1, 2, 0}, {}},
        {"index at the vertex count", triangle, {0, 1, 3}, {}},
        {"largest index", triangle, {0, 1, 0xffffffffu}, {}},
        {"NaN coordinate", {{0, 0, 0}, {nan, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {}},
        {"infinite coordinate", {{0, 0, inf}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {}},
        {"overflow by the transform",
         {{1e308, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         {0, 1, 2},
         kvo::Matrix3x3::diagonal(10, 1, 1)},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(TrimeshReaderWriter::createTrimesh(c.vertices, c.indices, 64, c.transform))
            << c.what;
        // Render data of a mesh read by other means is refused alike.
        EXPECT_FALSE(
            TrimeshReaderWriter::createRenderData(MeshData{c.vertices, c.indices}, c.transform))
            << c.what;
    }
    // The matrix is applied before the translation: (1, 0, 0) becomes (2, 0, 0) and then (3, 1,
    // 1). The other way round it would end at (4, 3, 4).
    const auto mesh = TrimeshReaderWriter::createTrimesh(
        triangle, {0, 1, 2, 2, 1, 0}, 64, kvo::Matrix3x3::diagonal(2, 3, 4), {1, 1, 1});
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getVertices(), (Points{{1, 1, 1}, {3, 1, 1}, {1, 4, 1}}));
    // The two triangles are the same one in opposite windings, and both are kept.
    EXPECT_EQ(mesh->getNumTriangles(), 2u);
    EXPECT_EQ(mesh->getOptions(), 64u);
    const auto data = TrimeshReaderWriter::createRenderData(
        MeshData{triangle, {0, 1, 2}}, kvo::Matrix3x3::diagonal(2, 3, 4), {1, 1, 1});
    ASSERT_TRUE(data);
    EXPECT_EQ(data->getVertices(), (Points{{1, 1, 1}, {3, 1, 1}, {1, 4, 1}}));
    // The normals keep unit length although the transform stretches each axis by a different
    // factor.
    EXPECT_EQ(data->getNormals(), (Points{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}));
}

TEST(MeshTest, ObjTextReadsVerticesAndFacesAsFans)
{
    const std::string square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
    const struct {
        const char* what;
        std::string text;
        // Whether the text parses at all. A text with vertices but no face does, and gives an
        // empty index list.
        bool read;
        // Indices count from 0 where the text counts from 1. A quad 1 2 3 4 becomes (0, 1, 2) and
        // (0, 2, 3), both starting at its first corner. With four vertices read, -4 means index 0
        // and -1 means index 3. The refused 4294967297 is 2^32 + 1, which cut to 32 bits would
        // pass for vertex 1.
        Indices indices;
    } cases[] = {
        {"triangle", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", true, {0, 1, 2}},
        {"quad as a fan", square + "f 1 2 3 4", true, {0, 1, 2, 0, 2, 3}},
        {"slashed corners", square + "f 1/1/1 2//2 3/7 4/1/", true, {0, 1, 2, 0, 2, 3}},
        {"negative indices count back",
         square + "f -4 -3 -2\nf -1 -4 -2",
         true,
         {0, 1, 2, 3, 0, 2}},
        {"other lines ignored",
         "# c\nmtllib /etc/passwd\no x\ng y\nvn 0 0 1\nvt 0 0\n"
         "usemtl m\ns off\r\n" +
             square + "f 1 2 3\r\n",
         true,
         {0, 1, 2}},
        {"vertex with w, plus signs", "v +1 2 3 1\nv 0 0 0\nv 1 1 1\nf 1 2 3", true, {0, 1, 2}},
        {"no faces", square, true, {}},
        {"index zero", square + "f 0 1 2", false, {}},
        {"negative before the first vertex", "f -1 -2 -3\n" + square, false, {}},
        {"two corners", square + "f 1 2", false, {}},
        {"index past 32 bits", square + "f 1 2 4294967297", false, {}},
        {"word for an index", square + "f 1 2 x", false, {}},
        {"short vertex", "v 1 2\n", false, {}},
        {"bad number", "v 1 2 3x\n", false, {}},
    };
    for (const auto& c : cases) {
        const auto mesh = TrimeshReaderWriter::readObj(c.text);
        ASSERT_EQ(mesh.has_value(), c.read) << c.what;
        if (mesh) {
            EXPECT_EQ(mesh->indices, c.indices) << c.what;
        }
    }
    // A face may name a vertex that comes later; the mesh check then decides.
    const auto forward = TrimeshReaderWriter::readObj("f 1 2 3\n" + square);
    ASSERT_TRUE(forward);
    EXPECT_TRUE(TrimeshReaderWriter::createTrimesh(forward->vertices, forward->indices, 64));
    // Corner 5 becomes index 4, which equals the vertex count. The parser lets it through, as a
    // later line could still have added the vertex, and createTrimesh refuses it.
    const auto beyond = TrimeshReaderWriter::readObj(square + "f 1 2 5");
    ASSERT_TRUE(beyond);
    EXPECT_FALSE(TrimeshReaderWriter::createTrimesh(beyond->vertices, beyond->indices, 64));
}

// Builds a binary STL in memory: an 80-byte header, a 4-byte triangle count, then 50 bytes per
// triangle, made up of a 12-byte normal, 36 bytes of corners and 2 attribute bytes. Two triangles
// thus take 80 + 4 + 2 * 50 = 184 bytes.
std::string binaryStl(const std::string& header, const std::vector<Points>& triangles)
{
    std::string bytes = header;
    // Pads a short header and cuts a long one, as the count has to start at byte 80.
    bytes.resize(80, ' ');
    // Writes the low byte first, as STL wants it, whatever the byte order of the machine.
    const auto put32 = [&bytes](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
        }
    };
    put32(static_cast<std::uint32_t>(triangles.size()));
    for (const auto& corners : triangles) {
        // The normal is left at zero, so a reader can't take a useful one from these files.
        for (int i = 0; i < 3; ++i) {
            put32(0);
        }
        for (const auto& corner : corners) {
            for (double c : {corner.x, corner.y, corner.z}) {
                // STL stores 32-bit floats. The coordinates used here, such as 0.5, fit a float
                // exactly, so tests may compare them for equality.
                put32(std::bit_cast<std::uint32_t>(static_cast<float>(c)));
            }
        }
        bytes.append(2, '\0');
    }
    return bytes;
}

// Holds the same three corners in the same order as the triangle above, so tests can expect equal
// vertices from the ASCII and the binary form.
const std::string asciiTriangle = "solid t\n facet normal 0 0 1\n  outer loop\n"
                                  "   vertex 0 0 0\n   vertex 1 0 0\n   vertex 0 1 0\n"
                                  "  endloop\n endfacet\nendsolid t\n";

// A mesh beyond the caps is refused as it is read, with its counts in an error line.
TEST(MeshTest, AMeshBeyondTheCapsIsRefusedWithItsCounts)
{
    std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    // The <= makes one face more than the cap, 10000001 in all. They share three vertices, so it
    // is the triangle cap alone that is passed.
    for (std::size_t i = 0; i <= kvo::defaults::maxMeshTriangles; ++i) {
        text += "f 1 2 3\n";
    }
    velmora::log::LogCapture log(spdlog::level::err);
    EXPECT_FALSE(TrimeshReaderWriter::readObj(text));
    // Comparing the whole list also proves that there is just one error line. The caps stand in
    // the text as literals, so a change of the defaults must be made here as well.
    EXPECT_EQ(log.texts(spdlog::level::err),
              std::vector<std::string>{
                  "A triangle mesh of 3 vertices and 10000001 triangles is refused: a mesh has "
                  "at most 30000000 vertices and 10000000 triangles"});
}

TEST(MeshTest, StlFormIsDecidedBySizeNotByTheHeader)
{
    const std::vector<Points> two = {triangle, {{0, 0, 1}, {1, 0, 1}, {0.5, 1, 1}}};
    // The size has to match the triangle count exactly: two triangles need 184 bytes, so both 183
    // and 185 fail. Such bytes are no ASCII STL either, as their header does not begin with
    // "solid".
    const struct {
        const char* what;
        std::string bytes;
        bool read;
        std::size_t vertices;
    } cases[] = {
        {"binary", binaryStl("mesh", two), true, 6},
        {"binary with a header that begins with solid", binaryStl("solid part", two), true, 6},
        {"binary without triangles", binaryStl("solid", {}), true, 0},
        {"ascii", asciiTriangle, true, 3},
        {"binary one byte short", binaryStl("mesh", two).substr(0, 183), false, 0},
        {"binary one byte long", binaryStl("mesh", two) + " ", false, 0},
        {"ascii with a bad vertex", "solid t\nvertex 0 0\nendsolid", false, 0},
        {"nothing", "", false, 0},
    };
    for (const auto& c : cases) {
        const auto mesh = TrimeshReaderWriter::readStl(c.bytes);
        ASSERT_EQ(mesh.has_value(), c.read) << c.what;
        if (mesh) {
            EXPECT_EQ(mesh->vertices.size(), c.vertices) << c.what;
            // Corners are numbered in the order they are read, so there are as many indices as
            // vertices.
            EXPECT_EQ(mesh->indices.size(), c.vertices) << c.what;
        }
    }
    const auto binary = TrimeshReaderWriter::readStl(binaryStl("solid part", two));
    // Vertex 5 is the last corner of the second triangle, so this shows that the reader kept its
    // place through both records.
    EXPECT_EQ(binary->vertices[5], kvo::Vec3(0.5, 1, 1));
    EXPECT_EQ(binary->indices, (Indices{0, 1, 2, 3, 4, 5}));
}

// A UTF-8 byte-order mark before the text is no part of its first line or word.
TEST(MeshTest, AByteOrderMarkIsPassedOver)
{
    const std::string mark = "\xEF\xBB\xBF";
    const struct {
        const char* what;
        // Both readers have the same signature, so a plain function pointer lets one loop run
        // them.
        std::optional<MeshData> (*read)(std::string_view);
        std::string text;
        std::size_t vertices;
    } cases[] = {
        {"obj", TrimeshReaderWriter::readObj, mark + "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 3},
        {"ascii stl", TrimeshReaderWriter::readStl, mark + asciiTriangle, 3},
    };
    for (const auto& c : cases) {
        const auto mesh = c.read(c.text);
        ASSERT_TRUE(mesh) << c.what;
        EXPECT_EQ(mesh->vertices.size(), c.vertices) << c.what;
        // An .obj reader that left the mark in place would not know the first word as "v" and
        // would lose that vertex.
        EXPECT_EQ(mesh->vertices.front(), kvo::Vec3(0, 0, 0)) << c.what;
    }
}

// Gives each test a new folder of its own and deletes it afterwards, so files left by one test
// can't change the result of another.
class MeshFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps folders apart when another test has seeded the uuids.
        m_dir = fs::temp_directory_path() / ("kvo-mesh-" + std::to_string(getpid()) + "-" +
                                             kvo::UuidGenerator::generate().str());
        fs::create_directories(m_dir);
    }
    // remove_all deletes a symbolic link itself and does not follow it, so the links to /dev/zero
    // made below do no harm.
    void TearDown() override { fs::remove_all(m_dir); }

    // Writes the bytes unchanged, replacing a file of that name, and returns its full path. The
    // stream is a temporary that closes at the end of its statement, so the file is complete
    // before a test reads it.
    std::string write(const std::string& name, const std::string& bytes) const
    {
        const auto path = m_dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path m_dir;
};

TEST_F(MeshFileTest, FilesReadByExtensionWithScaleAndTranslation)
{
    // The extension counts in either case, and .stl covers both the ASCII and the binary form. The
    // material library named in the first file does not exist, which must not stop the read.
    const struct {
        std::string name;
        std::string bytes;
    } files[] = {
        {"part.obj", "mtllib missing.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
        {"PART.OBJ", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
        {"part.stl", asciiTriangle},
        {"part.STL", binaryStl("solid", {triangle})},
    };
    for (const auto& file : files) {
        // Scale comes before translation here as well: (1, 0, 0) becomes (2, 0, 0) and then (2, 0,
        // 1).
        const auto mesh = TrimeshReaderWriter::createTrimesh(
            write(file.name, file.bytes), 64, kvo::Matrix3x3::diagonal(2, 2, 2), {0, 0, 1});
        ASSERT_TRUE(mesh) << file.name;
        EXPECT_EQ(mesh->getVertices(), (Points{{0, 0, 1}, {2, 0, 1}, {0, 2, 1}})) << file.name;
        EXPECT_EQ(mesh->getIndices(), (Indices{0, 1, 2}));
        // The same file as render data, with the triangle's normal at each corner.
        const auto data = TrimeshReaderWriter::createRenderData(
            (m_dir / file.name).string(), kvo::Matrix3x3::diagonal(2, 2, 2), {0, 0, 1});
        ASSERT_TRUE(data) << file.name;
        EXPECT_EQ(data->getVertices(), mesh->getVertices()) << file.name;
        EXPECT_EQ(data->getIndices(), mesh->getIndices());
        EXPECT_EQ(data->getNormals(), (Points{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}));
    }
}

TEST_F(MeshFileTest, RenderDataNormalsWeighEachTriangleByItsArea)
{
    // A large triangle in the plane z = 0 and a small one standing up along x, sharing the
    // vertex at the origin; a lone vertex of no triangle has no normal.
    const auto data = TrimeshReaderWriter::createRenderData(
        write("two.obj", "v 0 0 0\nv 4 0 0\nv 0 4 0\nv 0 0 1\nv 0 1 0\nv 9 9 9\n"
                         "f 1 2 3\nf 1 5 4\n"));
    ASSERT_TRUE(data);
    const auto& normals = data->getNormals();
    // There is one normal per vertex, even for the lone vertex. The assertion guards the indexing
    // below.
    ASSERT_EQ(normals.size(), 6u);
    EXPECT_EQ(normals[1], kvo::Vec3(0, 0, 1));
    // This vertex belongs to the small triangle alone, whose edges (0, 1, 0) and (0, 0, 1) have
    // the cross product (1, 0, 0).
    EXPECT_EQ(normals[3], kvo::Vec3(1, 0, 0));
    // At the shared vertex, (0, 0, 16) + (1, 0, 0) made unit: the large triangle dominates.
    EXPECT_NEAR(normals[0].x, 1.0 / std::sqrt(257.0), 1e-12);
    EXPECT_NEAR(normals[0].z, 16.0 / std::sqrt(257.0), 1e-12);
    // The sum for this vertex is zero, and dividing it by its length would give NaN; the result is
    // the zero vector instead.
    EXPECT_EQ(normals[5], kvo::Vec3());
}

TEST_F(MeshFileTest, OnlyRegularFilesWithinTheLimitAreRead)
{
    // This is a good mesh, so the files that hold it below are refused for their names, not for
    // their content.
    const auto valid = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    fs::create_directories(m_dir / "folder.obj");
    // Reading this device has no end, so a reader that followed the link and read to the end of
    // the file would hang.
    fs::create_symlink("/dev/zero", m_dir / "zero.stl");
    const auto big = write("big.stl", "solid");
    // A sparse file just over the limit: nothing of it may be read.
    fs::resize_file(big, kvo::defaults::maxMeshFileBytes + 1);
    // The loop after this one picks the first three entries by position, so new entries belong at
    // the end.
    const std::string refused[] = {
        (m_dir / "missing.obj").string(),
        (m_dir / "folder.obj").string(),
        (m_dir / "zero.stl").string(),
        big,
        write("part.ply", valid),
        write("part", valid),
        write("broken.obj", "v 0 0 0\nf 1 1 x\n"),
        write("nan.obj", "v nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"),
        write("empty.stl", ""),
        "",
    };
    for (const auto& path : refused) {
        EXPECT_FALSE(TrimeshReaderWriter::createTrimesh(path, 64)) << path;
        EXPECT_FALSE(TrimeshReaderWriter::createRenderData(path)) << path;
    }
    EXPECT_TRUE(fs::exists(m_dir / "zero.stl"));
    // What is no file to read, whatever its format; a regular file of another format is one.
    for (const auto& path : {refused[0], refused[1], refused[2], big, std::string()}) {
        EXPECT_FALSE(TrimeshReaderWriter::isMeshFileWithinLimit(path)) << path;
    }
    // This check looks at the kind and size of the file and not at its extension, so the .ply file
    // passes here although createTrimesh refuses it.
    EXPECT_TRUE(TrimeshReaderWriter::isMeshFileWithinLimit((m_dir / "part.ply").string()));
}

// Each refused file gives one error line that names it and why, the line of an .obj fault with
// it and the form an STL file was read as.
TEST_F(MeshFileTest, ARefusedFileIsNamedWithWhy)
{
    const std::string square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
    fs::create_directories(m_dir / "folder.obj");
    // Opening a FIFO for reading normally waits for a writer. None comes here, so a reader that
    // did not look at the kind of file first could block the test.
    ASSERT_EQ(mkfifo((m_dir / "fifo.obj").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", m_dir / "zero.stl");
    const auto big = write("big.stl", "solid");
    fs::resize_file(big, kvo::defaults::maxMeshFileBytes + 1);
    const struct {
        std::string path;
        std::string why;
        std::string shownPath = {}; // the path as the line shows it, when not as it is
    } cases[] = {
        {(m_dir / "missing.obj").string(), "it does not exist"},
        {(m_dir / "folder.obj").string(), "it is a folder"},
        {(m_dir / "fifo.obj").string(), "it is a FIFO"},
        {(m_dir / "zero.stl").string(), "it is a device"},
        {big, "it has 268435457 bytes, more than the 268435456 a mesh file may have"},
        {write("part.ply", square + "f 1 2 3\n"), "only .obj and .stl files are read"},
        {write("past.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99\nf 1 2 3\n"),
         "line 4: the face index 99 is past the 3 vertices"},
        {write("word.obj", square + "f 1 2 x\n"), "line 5: the face corner x names no vertex"},
        {write("back.obj", "f -1 -2 -3\n" + square), "line 1: the face index -1 counts back past "
                                                     "the first vertex"},
        {write("corners.obj", square + "\nf 1 2\n"), "line 6: a face needs three corners"},
        {write("short.obj", "v 1 2\n"), "line 1: a vertex needs three numbers"},
        {write("huge.obj", "v 0 1e999 0\n"),
         "line 1: the coordinate 1e999 is out of range for a number"},
        {write("tiny.obj", "v 0 0 -1e-999\n"),
         "line 1: the coordinate -1e-999 is out of range for a number"},
        {write("huge.stl", "solid t\n vertex 0 0 0\n vertex 1e999 0 0\n"),
         "read as ASCII STL, vertex 2: the coordinate 1e999 is out of range for a number"},
        {write("controls.obj", square + "f 1 2 \x1b[2J\x7f\n"),
         "line 5: the face corner \\x1b[2J\\x7f names no vertex"},
        {write("bytes.obj", square + "f 1 2 \xff\xc3\n"),
         "line 5: the face corner \\xff\\xc3 names no vertex"},
        {(m_dir / "latin\xe9.obj").string(), "it does not exist",
         (m_dir / "latin\\xe9.obj").string()},
        {(m_dir / "new\nline.obj").string(), "it does not exist",
         (m_dir / "new\\nline.obj").string()},
        {write("faceless.obj", square), "it holds no triangle"},
        {write("nan.obj", "v 0 0 0\nv nan 0 0\nv 0 1 0\nf 1 2 3\n"), "vertex 2 is not finite"},
        {write("empty.stl", ""), "read as ASCII STL, it does not begin with \"solid\""},
        {write("open.stl", "solid t\n vertex 0 0 0\n vertex 1 0 0\nendsolid t\n"),
         "read as ASCII STL, its 2 corners make no whole triangles"},
        {write("none.stl", binaryStl("solid", {})), "read as binary STL, it holds no vertex"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> line{
            "Mesh file " + (c.shownPath.empty() ? c.path : c.shownPath) + " is refused: " + c.why};
        // Made anew for each case, so lines from an earlier case can't be counted in this one.
        velmora::log::LogCapture log(spdlog::level::err);
        EXPECT_FALSE(TrimeshReaderWriter::createTrimesh(c.path, 64)) << c.path;
        EXPECT_EQ(log.texts(spdlog::level::err), line);
        // Without this the line from createTrimesh would still be there, and the second comparison
        // would see two.
        log.clear();
        EXPECT_FALSE(TrimeshReaderWriter::createRenderData(c.path)) << c.path;
        EXPECT_EQ(log.texts(spdlog::level::err), line);
    }
}

TEST_F(MeshFileTest, ExportedMeshReadsBackExactly)
{
    // These values are hard to carry through text: 1/3 and pi need 17 significant digits to come
    // back exactly, and 5e-324 is the smallest positive double. It must be read although the
    // smaller 1e-999 is refused as out of range.
    const Points vertices = {
        {0.1, -0.0, 1e-300}, {std::numbers::pi, -123456.789, 5e-324}, {1.0 / 3.0, 2e300, -7.25}};
    const auto mesh = TrimeshReaderWriter::createTrimesh(vertices, {0, 1, 2, 2, 1, 0}, 64);
    ASSERT_TRUE(mesh);
    const auto path = (m_dir / "out.obj").string();
    // The target already exists, so the export also has to replace earlier content.
    write("out.obj", "old content");
    ASSERT_TRUE(TrimeshReaderWriter::exportTrimesh(mesh.get(), path));
    const auto back = TrimeshReaderWriter::createTrimesh(path, 64);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getVertices(), vertices);
    EXPECT_EQ(back->getIndices(), mesh->getIndices());
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);

    EXPECT_FALSE(TrimeshReaderWriter::exportTrimesh(nullptr, path));
    // Export fails if the parent folder is missing or the path is itself a folder. The count after
    // it shows that no folder was created and no partial file stayed behind.
    EXPECT_FALSE(TrimeshReaderWriter::exportTrimesh(mesh.get(), (m_dir / "no/such.obj").string()));
    EXPECT_FALSE(TrimeshReaderWriter::exportTrimesh(mesh.get(), m_dir.string()));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST(MeshTest, ConvexKeepsItsPointsAndRefusesTooFewOrNonFinite)
{
    const Points four = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    EXPECT_FALSE(ConvexReaderWriter::createConvex(triangle));
    // Four points are enough in number, so it is the NaN that gets this refused; the triangle
    // before it fails for having three.
    EXPECT_FALSE(ConvexReaderWriter::createConvex({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {nan, 0, 1}}));
    // The points are finite, but the infinite scale makes them infinite, or NaN where it meets a
    // zero.
    EXPECT_FALSE(ConvexReaderWriter::createConvex(four, kvo::Matrix3x3::diagonal(inf, 1, 1)));
    // Inner points stay: no hull is computed.
    Points five = four;
    five.push_back({0.1, 0.1, 0.1});
    const auto convex = ConvexReaderWriter::createConvex(five, kvo::Matrix3x3(), {1, 0, 0});
    ASSERT_TRUE(convex);
    ASSERT_EQ(convex->getVertices().size(), 5u);
    // The inner point keeps its place at the end and moves with the translation: 0.1 + 1 = 1.1.
    EXPECT_EQ(convex->getVertices()[4], kvo::Vec3(1.1, 0.1, 0.1));
}

} // namespace
} // namespace kvoUtil
