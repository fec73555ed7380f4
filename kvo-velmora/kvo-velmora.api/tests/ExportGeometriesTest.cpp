// Shapes written by the exporter: the walk over geometries and groups, member and model names,
// type paths in the three trimesh modes, transforms, parameters, .obj files and the records.

#include "ExportSupport.h"

#include "kvovelmora/Export/KvoToVelmoraMapper.h"

#include "kvo/UuidGenerator.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/ShapeGroup.h"
#include "kvoCollide/Sphere.h"
#include "kvoCollide/Trimesh.h"
#include "kvoUtil/TrimeshReaderWriter.h"
#include "velmora/Annotation.h"
#include "velmora/Expression.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using test::box;
using test::geometry;
using test::memberTexts;
using test::model;
using test::modelNames;
using test::printed;
using test::rigidBody;

// Exports bodies and free geometries with known shapes and checks the models written for them:
// names, types, parameters, placement, mesh files and path records. The fixture supplies the root
// assembly, a body B and a temporary folder; a test fills the body first and then calls
// exportWith, which puts the body into the assembly and runs the exporter. Small helpers turn a
// model declaration back into plain text for comparison. The mesh used throughout is a single
// triangle whose coordinates survive printing and reading back unchanged.
kvoCollide::TrimeshRef triangle()
{
    return kvoUtil::TrimeshReaderWriter::createTrimesh(
        {kvo::Vec3(0, 0, 0), kvo::Vec3(1, 0, 0), kvo::Vec3(0, 1.5, 0)}, {0, 1, 2}, 0);
}

// The text of the model's uuid annotation, empty for none.
std::string uuidOf(const velmora::ModelDeclPtr& declaration)
{
    // The value is returned as printed, with its double quotes, so callers put quotes around the
    // uuid they expect. A model without the annotation gives an empty string, which no quoted
    // value can equal.
    for (const auto& annotation : declaration->getAnnotations()) {
        if (annotation->getKey().text == "uuid") {
            return printed(annotation->getValue());
        }
    }
    return {};
}

// Joins the segments of the extended type with dots: Physics3D, Charges and Box give
// Physics3D.Charges.Box. The separator is left out while the path is still empty.
std::string typeOf(const velmora::ModelDeclPtr& declaration)
{
    std::string path;
    for (const auto& token : declaration->getExtendsSegments()) {
        path += (path.empty() ? "" : ".") + token.text;
    }
    return path;
}

// Members after the seven transform members.
std::vector<std::string> parameters(const velmora::ModelDeclPtr& declaration)
{
    // Needs a declaration that starts with the seven transform members, as shape models do here.
    // Anything between them and the sizes, such as enable_collisions, would count as a parameter.
    auto members = memberTexts(declaration);
    members.erase(members.begin(), members.begin() + 7);
    return members;
}

class ExportGeometries : public ::testing::Test {
protected:
    // Root holding body B.
    kvoSDK::AssemblyRef assembly{new kvoSDK::Assembly("Root")};
    kvo::RigidBodyRef body = rigidBody("B");
    // Has to stay above m_folder, which is bound to this object's path: members are initialised in
    // the order of their declaration.
    test::TempFolder m_temp{"kvo-export-"};
    const std::filesystem::path& m_folder = m_temp.path();

    // The body joins the assembly only here, at the last moment. A test that exports the assembly
    // directly has no B in it, and one that calls this twice must take the body out in between.
    velmora::DocPtr exportWith(KvoToVelmoraMapper& exporter)
    {
        assembly->add(body.get());
        return exporter.assemblyToDocument(assembly);
    }
};

TEST_F(ExportGeometries, ShapesAreNumberedAcrossTheBodysGeometriesAndGroups)
{
    // Three shapes in one geometry: each gets a model of its own, named after the geometry and not
    // after the group.
    kvoCollide::ShapeGroupRef group(new kvoCollide::ShapeGroup());
    group->add(box(1, 1, 1));
    group->add(new kvoCollide::Sphere(0.5));
    group->add(new kvoCollide::Cylinder(0.25, 2));
    // A geometry without a shape gets no model and uses up no number. The parts group therefore
    // starts at 0 and takes 0 to 2, and a.b gets 3, with its dot turned into an underscore.
    body->add(geometry("empty", nullptr).get());
    body->add(geometry("parts", group.get()).get());
    body->add(geometry("a.b", box(1, 1, 1)).get());
    const auto unnamed = geometry("", box(1, 1, 1));
    body->add(unnamed.get());
    KvoToVelmoraMapper exporter(nullptr, KvoToVelmoraTrimeshMode::INLINE);
    const auto document = exportWith(exporter);
    // An unnamed geometry is called by the uuid of its shape, not its own, and the running number
    // is left out.
    const auto unnamedShape = unnamed->getShape()->getUuid().str();
    EXPECT_EQ(modelNames(document),
              (std::vector<std::string>{"B", "B_parts_0", "B_parts_1", "B_parts_2", "B_a_b_3",
                                        "B_" + unnamedShape, "Root"}));
    EXPECT_EQ(typeOf(model(document, "B_parts_1")), "Physics3D.Charges.Sphere");
    EXPECT_EQ(typeOf(model(document, "B_parts_2")), "Physics3D.Charges.Cylinder");

    const auto members = memberTexts(model(document, "B"));
    // The shape members are the last ones of the body's model, so they are counted from the end,
    // whatever stands before them.
    const std::vector<std::string> shapeMembers(members.end() - 5, members.end());
    EXPECT_EQ(shapeMembers,
              (std::vector<std::string>{"B_parts_0 is B_parts_0", "B_parts_1 is B_parts_1",
                                        "B_parts_2 is B_parts_2", "B_a_b_3 is B_a_b_3",
                                        "`B_" + unnamedShape + "` is `B_" + unnamedShape + "`"}));

    // The records: one shape path per shape, one geometry path per collision shape.
    EXPECT_EQ(exporter.getShapePaths().at(group->getShapes()[1].get()), "Root.B.B_parts_1");
    // The group's geometry turns up three times, once per shape in it. Each record holds two
    // tokens, body and shape; unlike the shape path Root.B.B_parts_1 it does not start at the
    // root.
    std::vector<std::string> paths;
    for (const auto& [written, tokens] : exporter.getGeometryPaths()) {
        ASSERT_EQ(tokens.size(), 2u);
        EXPECT_EQ(tokens[0].text, "B");
        paths.push_back(written->getName().str() + ":" + tokens[1].text);
    }
    EXPECT_EQ(paths,
              (std::vector<std::string>{"parts:B_parts_0", "parts:B_parts_1", "parts:B_parts_2",
                                        "a.b:B_a_b_3", ":B_" + unnamedShape}));
}

struct ModeCase {
    KvoToVelmoraTrimeshMode mode;
    kvoCollide::Shape::Type shape;
    std::string type;
    bool uuid;
    std::vector<std::string> parameters; // "*" stands for a member checked elsewhere
};

TEST_F(ExportGeometries, TypePathsParametersAndUuidsByMode)
{
    using Mode = KvoToVelmoraTrimeshMode;
    using Shape = kvoCollide::Shape;
    // The box is made from half extents 0.5, 1 and 2, and the model holds full sizes: 1, 2 and 4.
    const std::vector<std::string> boxSize{"size.x: 1.000000", "size.y: 2.000000",
                                           "size.z: 4.000000"};
    // Only the mesh changes its type with the mode; box, sphere and cylinder are written with
    // their sizes in any mode tried here. A cached mesh has no parameters at all and is identified
    // by its uuid alone.
    const std::vector<ModeCase> cases{
        {Mode::OBJ_EXPORT,
         Shape::TRIMESH,
         "Physics3D.Charges.ExternalTriMeshGeometry",
         false,
         {"*"}},
        {Mode::INLINE,
         Shape::TRIMESH,
         "Physics3D.Charges.TriMesh",
         false,
         {"indices: [0, 1, 2]", "vertices: [Math.Vec3.from_xyz(0.000000, 0.000000, 0.000000), "
                                "Math.Vec3.from_xyz(1.000000, 0.000000, 0.000000), "
                                "Math.Vec3.from_xyz(0.000000, 1.500000, 0.000000)]"}},
        {Mode::CACHED, Shape::TRIMESH, "Physics3D.Charges.ContactGeometry", true, {}},
        {Mode::OBJ_EXPORT, Shape::BOX, "Physics3D.Charges.Box", false, boxSize},
        {Mode::INLINE, Shape::BOX, "Physics3D.Charges.Box", false, boxSize},
        {Mode::CACHED, Shape::BOX, "Physics3D.Charges.Box", false, boxSize},
        {Mode::CACHED, Shape::SPHERE, "Physics3D.Charges.Sphere", false, {"radius: 0.500000"}},
        {Mode::INLINE,
         Shape::CYLINDER,
         "Physics3D.Charges.Cylinder",
         false,
         {"radius: 0.250000", "height: 3.000000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        SCOPED_TRACE(c.type);
        // Each case has its own root and body instead of the fixture's, so that exactly one shape
        // is exported and it gets number 0.
        kvoSDK::AssemblyRef scene(new kvoSDK::Assembly("Root"));
        const auto holder = rigidBody("B");
        scene->add(holder.get());
        kvoCollide::ShapeRef shape = c.shape == Shape::TRIMESH ? kvoCollide::ShapeRef(triangle())
                                     : c.shape == Shape::BOX   ? box(0.5, 1, 2)
                                     : c.shape == Shape::SPHERE
                                         ? kvoCollide::ShapeRef(new kvoCollide::Sphere(0.5))
                                         : kvoCollide::ShapeRef(new kvoCollide::Cylinder(0.25, 3));
        // Render data makes the exporter write a second model, the visual one, which shares the
        // number of its collision shape: B_g_0 and B_visual_g_0.
        shape->setRenderData(new kvoCollide::RenderData());
        holder->add(geometry("g", shape.get()).get());
        // The constructor that takes a folder stands for the mode with .obj files; the other one
        // takes the mode itself. Both branches are temporaries, so the exporter is built in place
        // without a copy.
        KvoToVelmoraMapper exporter = c.mode == Mode::OBJ_EXPORT
                                          ? KvoToVelmoraMapper(m_folder.string(), true)
                                          : KvoToVelmoraMapper(nullptr, c.mode);
        const auto document = exporter.assemblyToDocument(scene);
        EXPECT_EQ(modelNames(document),
                  (std::vector<std::string>{"B", "B_g_0", "B_visual_g_0", "Root"}));
        const auto collision = model(document, "B_g_0");
        EXPECT_EQ(typeOf(collision), c.type);
        EXPECT_EQ(uuidOf(collision), c.uuid ? "\"" + shape->getUuid().str() + "\"" : "");
        auto written = parameters(collision);
        // The star row still demands exactly one parameter; only its text is left to the tests on
        // mesh files.
        if (c.parameters == std::vector<std::string>{"*"}) {
            ASSERT_EQ(written.size(), 1u);
            written[0] = "*";
        }
        EXPECT_EQ(written, c.parameters);

        const auto visual = model(document, "B_visual_g_0");
        EXPECT_EQ(typeOf(visual), "Visuals.Geometries.Geometry");
        EXPECT_EQ(parameters(visual), std::vector<std::string>{});
        // The visual model carries the uuid in cached mode for every shape, also for the box and
        // the sphere, whose collision models have none.
        EXPECT_EQ(uuidOf(visual),
                  c.mode == Mode::CACHED ? "\"" + shape->getUuid().str() + "\"" : "");
    }
}

TEST_F(ExportGeometries, CollisionShapesArePlacedInTheBodyAndVisualsByTheGeometryAlone)
{
    // acos(0) is half of pi, a quarter turn about z. As a quaternion that is z = w = sin(45
    // degrees), printed as 0.707.
    const auto quarter = kvo::Quat::fromAxisAngle(kvo::Vec3(0, 0, 1), std::acos(0.0));
    const auto shape = box(1, 1, 1);
    shape->setRenderData(new kvoCollide::RenderData());
    const auto placed = geometry("g", shape, kvo::AffineMatrix4x4(kvo::Quat(), kvo::Vec3(1, 0, 0)));
    // The collision model combines both transforms: the geometry moves by (1, 0, 0) and the shape
    // by (0, 2, 0), which gives (1, 2, 0) and the quarter turn. The visual model takes the
    // geometry's part only, so it stays at (1, 0, 0) without rotation.
    placed->getShape()->setLocalTransform(kvo::AffineMatrix4x4(quarter, kvo::Vec3(0, 2, 0)));
    // Gives the collision model one more member between transform and sizes. The boxes of the test
    // above, which keep the default, print none, and neither does the visual model.
    placed->setEnableCollisions(false);
    body->add(placed.get());
    // The 3 is the number of decimals: 1.000 here against 1.000000 in the tests that leave it out.
    KvoToVelmoraMapper exporter(nullptr, KvoToVelmoraTrimeshMode::INLINE, 3);
    const auto document = exportWith(exporter);
    EXPECT_EQ(memberTexts(model(document, "B_g_0")),
              (std::vector<std::string>{
                  "local_transform.position.x: 1.000", "local_transform.position.y: 2.000",
                  "local_transform.position.z: 0.000", "local_transform.rotation.x: 0.000",
                  "local_transform.rotation.y: 0.000", "local_transform.rotation.z: 0.707",
                  "local_transform.rotation.w: 0.707", "enable_collisions: false", "size.x: 2.000",
                  "size.y: 2.000", "size.z: 2.000"}));
    EXPECT_EQ(memberTexts(model(document, "B_visual_g_0")),
              (std::vector<std::string>{
                  "local_transform.position.x: 1.000", "local_transform.position.y: 0.000",
                  "local_transform.position.z: 0.000", "local_transform.rotation.x: 0.000",
                  "local_transform.rotation.y: 0.000", "local_transform.rotation.z: 0.000",
                  "local_transform.rotation.w: 1.000"}));
}

TEST_F(ExportGeometries, FreeGeometriesBelongToTheRootSystemModel)
{
    const auto free = geometry("floor", box(5, 5, 1));
    assembly->add(free.get());
    KvoToVelmoraMapper exporter(nullptr, KvoToVelmoraTrimeshMode::INLINE);
    const auto document = exportWith(exporter);
    EXPECT_EQ(modelNames(document), (std::vector<std::string>{"Root_floor_0", "B", "Root"}));
    // Place 7 is the first one after the transform members 0 to 6.
    EXPECT_EQ(memberTexts(model(document, "Root"))[7], "Root_floor_0 is Root_floor_0");
    EXPECT_EQ(exporter.getShapePaths().at(free->getShape()), "Root.Root_floor_0");
    ASSERT_EQ(exporter.getGeometryPaths().size(), 1u);
    const auto& tokens = exporter.getGeometryPaths().begin()->second;
    // One token, because there is no body between the root and the shape; a body's shape has two.
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].text, "Root_floor_0");
}

TEST_F(ExportGeometries, MeshFilesStayInTheExportFolderUnderTheirModelsNames)
{
    const auto mesh = triangle();
    // A space may stay in a model name but not in a file name: the model is arm 1_hook_plate_0 and
    // its file arm_1_hook_plate_0.obj. The geometry's dot becomes an underscore in both.
    body->setName("arm 1");
    body->add(geometry("hook.plate", mesh.get()).get());
    // Both rounds write the same file, so the second one also shows that an earlier export is
    // overwritten.
    for (const bool relative : {true, false}) {
        SCOPED_TRACE(relative);
        KvoToVelmoraMapper exporter(m_folder.string(), relative);
        const auto document = exportWith(exporter);
        const auto file = m_folder / "arm_1_hook_plate_0.obj";
        EXPECT_TRUE(std::filesystem::is_regular_file(file));
        // A relative path is the bare file name behind an @ sign; an absolute one is an ordinary
        // string.
        const auto expected = relative
                                  ? "path: @\"arm_1_hook_plate_0.obj\""
                                  : "path: \"" + std::filesystem::absolute(file).string() + "\"";
        EXPECT_EQ(parameters(model(document, "arm 1_hook_plate_0")),
                  std::vector<std::string>{expected});
        const auto read = kvoUtil::TrimeshReaderWriter::createTrimesh(file.string(), 0);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->getVertices(), mesh->getVertices());
        // exportWith adds the body again in the next round, so it has to leave the assembly first.
        assembly->remove(body.get());
    }
    // Only the mesh file, no temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(ExportGeometries, WithoutAnExportFolderMeshFilesGoToTheWorkingFolder)
{
    body->add(geometry("g", triangle().get()).get());
    // The working folder belongs to the whole process, so it is remembered here and put back as
    // soon as the export is done, before other tests can depend on it.
    const auto working = std::filesystem::current_path();
    std::filesystem::current_path(m_folder);
    // An older file under the model's name. The stream is a temporary and closes at the end of the
    // statement, so the text is on disk before the export starts.
    std::ofstream(m_folder / "B_g_0.obj") << "replaced";
    KvoToVelmoraMapper exporter(nullptr, KvoToVelmoraTrimeshMode::OBJ_EXPORT);
    const auto document = exportWith(exporter);
    std::filesystem::current_path(working);
    const auto file = std::filesystem::absolute(m_folder / "B_g_0.obj");
    EXPECT_EQ(parameters(model(document, "B_g_0")),
              std::vector<std::string>{"path: \"" + file.string() + "\""});
    // That the file reads as a mesh shows that the old text is gone.
    EXPECT_TRUE(kvoUtil::TrimeshReaderWriter::createTrimesh(file.string(), 0));
}

TEST_F(ExportGeometries, AnExistingLinkIsReplacedNotFollowed)
{
    const auto target = m_folder / "elsewhere.txt";
    std::ofstream(target) << "keep";
    // The link has the very name the mesh file will get. Writing through it would put the mesh
    // into elsewhere.txt.
    std::filesystem::create_symlink(target, m_folder / "B_g_0.obj");
    body->add(geometry("g", triangle().get()).get());
    KvoToVelmoraMapper exporter(m_folder.string(), true);
    exportWith(exporter);
    // Both checks are needed: is_regular_file follows links, so it would also accept a link that
    // still points to elsewhere.txt.
    EXPECT_FALSE(std::filesystem::is_symlink(m_folder / "B_g_0.obj"));
    EXPECT_TRUE(std::filesystem::is_regular_file(m_folder / "B_g_0.obj"));
    std::ifstream kept(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
}

TEST_F(ExportGeometries, AMeshFileThatCannotBeWrittenEndsTheExportNamingIt)
{
    body->add(geometry("g", triangle().get()).get());
    // This folder is never created, and the exporter is expected to report that and not to create
    // it.
    const auto missing = m_folder / "missing";
    KvoToVelmoraMapper exporter(missing.string(), true);
    try {
        exportWith(exporter);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot write the mesh file " + (missing / "B_g_0.obj").string());
    }
}

// Owner a_b with geometry c and owner a with geometry b_c would both be a_b_c_0.
TEST_F(ExportGeometries, ShapesWhoseNamesWouldCoincideGetTheShapeUuid)
{
    const auto first = rigidBody("a_b");
    const auto second = rigidBody("a");
    first->add(geometry("c", triangle().get()).get());
    const auto clash = geometry("b_c", triangle().get());
    second->add(clash.get());
    // "a b" and "a_b" are two model names but would be one file.
    const auto spaced = rigidBody("x y");
    const auto underscored = rigidBody("x_y");
    spaced->add(geometry("m", triangle().get()).get());
    const auto fileClash = geometry("m", triangle().get());
    underscored->add(fileClash.get());
    for (const auto& each : {first, second, spaced, underscored}) {
        assembly->add(each.get());
    }
    KvoToVelmoraMapper exporter(m_folder.string(), true);
    velmora::log::LogCapture capture(spdlog::level::warn);
    const auto document = exporter.assemblyToDocument(assembly);
    // The shape written later gets the uuid, and the one written first keeps its name.
    const auto renamed = "a_b_c_0_" + clash->getShape()->getUuid().str();
    const auto renamedFile = "x_y_m_0_" + fileClash->getShape()->getUuid().str();
    EXPECT_EQ(modelNames(document),
              (std::vector<std::string>{"a_b", "a_b_c_0", "a", renamed, "x y", "x y_m_0", "x_y",
                                        renamedFile, "Root"}));
    // The second warning speaks of x_y_m_0 although no model had that name: it is the file name
    // taken by x y_m_0. The later shape takes the new name for its model as well as its file.
    EXPECT_EQ(capture.texts(),
              (std::vector<std::string>{
                  "Duplicate model name detected for a_b_c_0, falling back to " + renamed,
                  "Duplicate model name detected for x_y_m_0, falling back to " + renamedFile}));
    // Four shapes must leave four files. The file x_y_m_0 belongs to the model x y_m_0.
    for (const auto& name : {"a_b_c_0", renamed.c_str(), "x_y_m_0", renamedFile.c_str()}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(m_folder / (std::string(name) + ".obj")))
            << name;
    }
}

TEST_F(ExportGeometries, RegeneratedUuidsAreNewInEachExportAndStayOnTheShapes)
{
    const auto mesh = triangle();
    body->add(geometry("g", mesh.get()).get());
    // A copy of the value, taken before the export gives the shape another uuid.
    const auto before = mesh->getUuid();
    KvoToVelmoraMapper exporter(nullptr, KvoToVelmoraTrimeshMode::CACHED, 6, false, true);
    const auto first = uuidOf(model(exportWith(exporter), "B_g_0"));
    // Calls the exporter directly, because the body is already in the assembly after exportWith.
    const auto second = uuidOf(model(exporter.assemblyToDocument(assembly), "B_g_0"));
    EXPECT_NE(first, second);
    EXPECT_NE(first, "\"" + before.str() + "\"");
    // The new uuid is set on the shape itself, so after two exports the mesh carries the one from
    // the second.
    EXPECT_EQ(second, "\"" + mesh->getUuid().str() + "\"");
}

} // namespace
} // namespace kvovelmora
