// Package paths: the generated class, its one-time initialisation and the rewrite of the mesh
// names of a system's tree.

#include "velmora/ErrorReporter.h"
#include "velmora/LoadingContext.h"
#include "velmora/LogCapture.h"
#include "velmora/Math/Math.h"
#include "velmora/ModelClassChecks.h"
#include "velmora/Physics/Physics.h"
#include "velmora/Physics3D/Physics3D.h"
#include "velmora/RuntimeContext.h"
#include "velmora/StringParameterError.h"
#include "velmora/Urdf/ResolvePackagePaths.h"
#include "velmora/Urdf/Urdf.h"
#include "velmora/Visuals/Visuals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace velmora::Urdf {
namespace {

namespace fs = std::filesystem;
using Core::Any;

// The same pattern as the one the resolver logs; a change to either must be made in both, since
// the tests compare the finished text.
const char* const kWarning = "Package path with name {} was defined multiple times: {}:\"{}\"";

// Must match the text logged by PackagePath::on_init letter for letter, its spelling included,
// because the captured log lines are compared whole.
std::string ownerError(const std::string& name)
{
    return "When resolving URDF packagepath with name " + name +
           ", owner of PackagePath is requried to be a Physics3D::System";
}

// `other` is the member name under which the second package path is held, not its package name;
// `path` is that second one's path.
std::string duplicateWarning(const std::string& name, const std::string& other,
                             const std::string& path)
{
    // kWarning is not a constexpr value, so the pattern is passed through fmt::runtime instead of
    // being checked at compile time.
    return fmt::format(fmt::runtime(kWarning), name, other, path);
}

TEST(PackagePathClass, ListsAssignsAndRegistersUnderItsKey)
{
    Core::Registry registry;
    registerBundle(registry);
    // The class has no object fields, so the third list is empty and the check expects no
    // references, neither on a fresh object nor after the assignments.
    Testing::checkListing(registry, {"Urdf::PackagePath",
                                     {"name", "path"},
                                     {},
                                     {"velmora::Core::Object", "velmora::Urdf::PackagePath"}});
    // In the two error rows the "=" is not read: for a single field that raises, checkAssignment
    // compares the field with its value before the attempt. That value is "kept" in the third row
    // and the fresh object's own value in the last, which gives no earlier assignment.
    const std::vector<Testing::AssignmentCase> cases = {
        {"a name is stored",
         "Urdf::PackagePath",
         "name",
         {Testing::plain(Any("arm"))},
         Testing::Form::Single,
         "="},
        {"a path is stored",
         "Urdf::PackagePath",
         "path",
         {Testing::plain(Any("/data/arm/"))},
         Testing::Form::Single,
         "="},
        {"a number is no name",
         "Urdf::PackagePath",
         "name",
         {Testing::plain(Any(1.0))},
         Testing::Form::Single,
         "=",
         "Any does not represent a String",
         {Testing::plain(Any("kept"))}},
        {"a number is no path",
         "Urdf::PackagePath",
         "path",
         {Testing::plain(Any(1.0))},
         Testing::Form::Single,
         "=",
         "Any does not represent a String"},
    };
    Testing::checkEach(registry, cases, &Testing::checkAssignment);
    const auto fresh = Testing::make(registry, "Urdf::PackagePath");
    // An unset name or path is an empty string rather than Undefined, so the resolver can build a
    // prefix from a package path that was never filled in.
    EXPECT_EQ(fresh->getDynamic("name"), Any(""));
    EXPECT_EQ(fresh->getDynamic("path"), Any(""));

    // A second registration replaces the entry with a working factory.
    registerTypeFactory(registry, "Urdf::PackagePath", [] {
        return std::shared_ptr<Core::Object>(std::make_shared<Physics3D::System>());
    });
    registerBundle(registry);
    // Had the System factory stayed in the registry, make would still succeed, but the cast would
    // give null.
    EXPECT_TRUE(
        std::dynamic_pointer_cast<PackagePath>(Testing::make(registry, "Urdf::PackagePath")));
}

// A system that records the uuid of a package path whenever its objects are listed, as the
// package path's resolution does.
class RecordingSystem : public Physics3D::System {
public:
    void extractObjectFieldsTo(std::vector<std::shared_ptr<Core::Object>>& objects) const override
    {
        // `watched` is dereferenced on every listing, so it must be set before the first one.
        uuidsSeen.push_back(watched->getUuid());
        Physics3D::System::extractObjectFieldsTo(objects);
    }
    std::shared_ptr<Core::Object> watched;
    // Mutable because the listing is a const method, yet has to record what it saw.
    mutable std::vector<std::string> uuidsSeen;
};

// The two mesh classes share a name but come from different bundles; returning the base pointer
// lets the tests set and read the path of either by field name.
std::shared_ptr<Core::Object> meshOf(bool visual, const std::string& path)
{
    std::shared_ptr<Core::Object> mesh;
    if (visual) {
        mesh = std::make_shared<Visuals::Geometries::ExternalTriMeshGeometry>();
    } else {
        mesh = std::make_shared<Physics3D::Charges::ExternalTriMeshGeometry>();
    }
    mesh->setDynamic("path", Any(path));
    return mesh;
}

std::string pathOf(const std::shared_ptr<Core::Object>& mesh)
{
    return mesh->getDynamic("path").asString();
}

// Does by hand what these tests need from a loaded model: besides storing the member, it sets the
// name, which duplicate warnings show, and the owner, which on_init looks up. `ownerPointer` must
// point to the same object as `owner`.
void hold(Core::Object& owner, const std::string& name, const std::shared_ptr<Core::Object>& member,
          const std::shared_ptr<Core::Object>& ownerPointer)
{
    owner.setDynamic(name, Any(member));
    member->setName(name);
    member->setOwner(ownerPointer);
}

// The recorded uuids show the order inside triggerOnInit: the resolution lists the system while
// the uuid is still empty, and the uuid is there once the call returns.
TEST(PackagePathInit, RunsOnceBeforeTheUuid)
{
    const auto system = std::make_shared<RecordingSystem>();
    const auto body = std::make_shared<Physics3D::Bodies::RigidBody>();
    const auto mesh = meshOf(false, "package://arm/a.stl");
    hold(*system, "link", body, system);
    hold(*body, "mesh", mesh, body);
    const auto packagePath = std::make_shared<PackagePath>();
    packagePath->setDynamic("name", Any("arm"));
    packagePath->setDynamic("path", Any("/data/arm"));
    hold(*system, "arm", packagePath, system);
    system->watched = packagePath;

    Core::RuntimeContext context(std::make_shared<ErrorReporter>());
    packagePath->triggerOnInit(context);
    EXPECT_EQ(pathOf(mesh), "/data/arm/a.stl");
    // Guards the call of front() below, and shows that the resolution did reach the system.
    ASSERT_FALSE(system->uuidsSeen.empty());
    EXPECT_EQ(system->uuidsSeen.front(), "");
    EXPECT_TRUE(packagePath->isInitialized());
    EXPECT_FALSE(packagePath->getUuid().empty());

    // The second trigger must do nothing. A fresh reference is put in the mesh, which another run
    // would turn into /data/arm/b.stl, and the number of listings must stay as it was.
    const auto listings = system->uuidsSeen.size();
    mesh->setDynamic("path", Any("package://arm/b.stl"));
    packagePath->triggerOnInit(context);
    EXPECT_EQ(pathOf(mesh), "package://arm/b.stl");
    EXPECT_EQ(system->uuidsSeen.size(), listings);
    system->watched.reset();
}

// Both a missing owner and an owner of another type fail the same cast in on_init, which logs one
// error and returns before the rewrite.
TEST(PackagePathInit, AnOwnerThatIsNoSystemRewritesNothing)
{
    Core::RuntimeContext context(std::make_shared<ErrorReporter>());
    const auto body = std::make_shared<Physics3D::Bodies::RigidBody>();
    const auto mesh = meshOf(false, "package://arm/a.stl");
    hold(*body, "mesh", mesh, body);
    const std::vector<std::shared_ptr<Core::Object>> owners = {nullptr, body};
    for (const auto& owner : owners) {
        SCOPED_TRACE(owner ? "a rigid body" : "no owner");
        const auto packagePath = std::make_shared<PackagePath>();
        packagePath->setDynamic("name", Any("arm"));
        packagePath->setDynamic("path", Any("/data/arm"));
        if (owner) {
            // Without an owner this step is left out, so the package path stands alone and
            // getOwner has nothing to give.
            hold(*owner, "arm", packagePath, owner);
        }
        // Made anew for each owner, so that exactly one error text is expected each time.
        const log::LogCapture capture;
        packagePath->triggerOnInit(context);
        EXPECT_EQ(capture.texts(spdlog::level::err), std::vector<std::string>{ownerError("arm")});
        EXPECT_EQ(pathOf(mesh), "package://arm/a.stl");
        // The early return in on_init does not hold back the initialised state; the package path
        // counts as done.
        EXPECT_TRUE(packagePath->isInitialized());
    }
    // The wrong owner is told to the log only; the error reporter stays empty for both owners.
    EXPECT_TRUE(context.getErrorReporter()->getErrors().empty());
}

// The tree of the rewrite cases: the system "top" holds the systems "inner" and "sibling" and
// each of the three a rigid body "link". A mesh is placed on one of the links, as the body's
// collision mesh or visual mesh.
struct Mesh {
    // One of "top", "inner" and "sibling"; another name makes the lookup in Tree throw.
    std::string system;
    bool visual;
    std::string path;
    // The mesh's path after all initialisations of the case; equal to `path` where the name is to
    // be kept.
    std::string expected;
};

struct Package {
    std::string system;
    // The field that holds the package path in its system, and the name by which a warning calls
    // it; `name` is the package name that mesh references use.
    std::string member;
    std::string name;
    std::string path;
    // Whether the case runs its initialisation.
    bool runs = true;
};

struct RewriteCase {
    const char* what;
    std::vector<Package> packages;
    std::vector<Mesh> meshes;
    // The whole list of warnings in the order they are logged, so an extra or swapped one fails
    // the case.
    std::vector<std::string> warnings = {};
    std::vector<std::string> errors = {};
};

// Builds the objects without running anything: adding a package path does not initialise it, so a
// case can place all its meshes and packages first and then choose which packages run.
class Tree {
public:
    Tree()
    {
        hold(*m_systems["top"], "inner", m_systems["inner"], m_systems["top"]);
        hold(*m_systems["top"], "sibling", m_systems["sibling"], m_systems["top"]);
        for (const auto& [name, system] : m_systems) {
            // Both maps have the same three keys, so the subscript finds a link here and never
            // inserts an empty pointer.
            hold(*system, "link", m_links[name], system);
        }
    }

    std::shared_ptr<Core::Object> add(const Mesh& mesh)
    {
        const auto object = meshOf(mesh.visual, mesh.path);
        // The running number gives each mesh a field of its own; with a fixed name, a second mesh
        // on the same link would replace the first.
        hold(*m_links.at(mesh.system), "mesh" + std::to_string(m_count++), object,
             m_links.at(mesh.system));
        return object;
    }

    std::shared_ptr<PackagePath> add(const Package& package)
    {
        const auto object = std::make_shared<PackagePath>();
        object->setDynamic("name", Any(package.name));
        object->setDynamic("path", Any(package.path));
        hold(*m_systems.at(package.system), package.member, object, m_systems.at(package.system));
        return object;
    }

private:
    std::map<std::string, std::shared_ptr<Physics3D::System>> m_systems = {
        {"top", std::make_shared<Physics3D::System>()},
        {"inner", std::make_shared<Physics3D::System>()},
        {"sibling", std::make_shared<Physics3D::System>()}};
    std::map<std::string, std::shared_ptr<Physics3D::Bodies::RigidBody>> m_links = {
        {"top", std::make_shared<Physics3D::Bodies::RigidBody>()},
        {"inner", std::make_shared<Physics3D::Bodies::RigidBody>()},
        {"sibling", std::make_shared<Physics3D::Bodies::RigidBody>()}};
    int m_count = 0;
};

// The resolver's error parameter has the form "<mesh> of package <name> leads outside <path>"; the
// words "Mesh path " in front are added on the reading side too, in the test below.
std::string outside(const std::string& mesh, const std::string& name, const std::string& path)
{
    return "Mesh path " + mesh + " of package " + name + " leads outside " + path;
}

// The table is built once, on the first call, and the reference stays valid for the rest of the
// program. Fields left out at the end of a row mean that no warning or no error is expected.
const std::vector<RewriteCase>& rewriteCases()
{
    // Some results depend on order. With two package paths of one name, the first to run rewrites
    // the mesh to /one/a.stl and warns of "second"; when the second runs, the name no longer has
    // the prefix, so it only warns of "first". For an enclosing and a nested package path, the
    // outer one also walks the inner system and meets the nested one, while the nested one never
    // looks upwards, so there is a single warning.
    static const std::vector<RewriteCase> cases = {
        {"collision and visual meshes of the owner and of its sub-systems",
         {{"top", "rd", "robot_description", "/data/robots/arm"}},
         {{"top", false, "package://robot_description/meshes/base.stl",
           "/data/robots/arm/meshes/base.stl"},
          {"top", true, "package://robot_description/meshes/base.dae",
           "/data/robots/arm/meshes/base.dae"},
          {"inner", false, "package://robot_description/a.stl", "/data/robots/arm/a.stl"},
          {"inner", true, "package://robot_description/b.stl", "/data/robots/arm/b.stl"}}},
        {"nothing outside the owner's tree: neither the sibling nor the enclosing system",
         {{"inner", "rd", "robot_description", "/data"}},
         {{"inner", false, "package://robot_description/a.stl", "/data/a.stl"},
          {"top", false, "package://robot_description/a.stl", "package://robot_description/a.stl"},
          {"sibling", true, "package://robot_description/a.stl",
           "package://robot_description/a.stl"}}},
        {"the slash after the name is needed",
         {{"top", "rd", "robot_description", "/data"}},
         {{"top", false, "package://robot_description_extra/x.stl",
           "package://robot_description_extra/x.stl"},
          {"top", false, "package://robot_description", "package://robot_description"},
          {"top", false, "package://Robot_description/x.stl", "package://Robot_description/x.stl"},
          {"top", false, "", ""}}},
        {"a path ending in a slash gives a doubled slash",
         {{"top", "rd", "robot_description", "/data/robots/arm/"}},
         {{"top", false, "package://robot_description/meshes/base.stl",
           "/data/robots/arm//meshes/base.stl"}}},
        {"an empty name matches three slashes after the colon only",
         {{"top", "rd", "", "/data"}},
         {{"top", false, "package:///meshes/a.stl", "/data/meshes/a.stl"},
          {"top", false, "package://x/a.stl", "package://x/a.stl"}}},
        {"only the beginning is tested, once",
         {{"top", "rd", "rd", "/p"}},
         {{"top", false, "package://rd/package://rd/a.stl", "/p/package://rd/a.stl"},
          {"top", false, "meshes/package://rd/a.stl", "meshes/package://rd/a.stl"}}},
        {"an empty path leaves the root-absolute rest",
         {{"top", "rd", "rd", ""}},
         {{"top", false, "package://rd/meshes/a.stl", "/meshes/a.stl"}}},
        {"two package paths of one name in one system warn once each",
         {{"top", "first", "rd", "/one"}, {"top", "second", "rd", "/two"}},
         {{"top", false, "package://rd/a.stl", "/one/a.stl"}},
         {duplicateWarning("rd", "second", "/two"), duplicateWarning("rd", "first", "/one")}},
        {"a duplicate in a sub-system is met by the enclosing package path only",
         {{"top", "outer", "rd", "/outer"}, {"inner", "nested", "rd", "/nested"}},
         {{"inner", false, "package://rd/a.stl", "/outer/a.stl"}},
         {duplicateWarning("rd", "nested", "/nested")}},
        {"a duplicate that does not run meets one warning",
         {{"sibling", "first", "rd", "/one"}, {"sibling", "second", "rd", "/two", false}},
         {},
         {duplicateWarning("rd", "second", "/two")}},
        {"a rest that climbs above the package root is kept and reported",
         {{"top", "rd", "rd", "/data/rd"}},
         {{"top", false, "package://rd/../secret.stl", "package://rd/../secret.stl"},
          {"top", true, "package://rd/meshes/../../x.stl", "package://rd/meshes/../../x.stl"},
          {"top", false, "package://rd/meshes/../a.stl", "/data/rd/meshes/../a.stl"},
          {"top", false, "package://rd/./a.stl", "/data/rd/./a.stl"}},
         {},
         {outside("package://rd/../secret.stl", "rd", "/data/rd"),
          outside("package://rd/meshes/../../x.stl", "rd", "/data/rd")}},
    };
    return cases;
}

TEST(ResolvePackagePaths, RewritesTheMeshesOfTheOwnersTree)
{
    for (const auto& test : rewriteCases()) {
        SCOPED_TRACE(test.what);
        // A new tree for each case, since the rewrites change the meshes in place.
        Tree tree;
        std::vector<std::shared_ptr<Core::Object>> meshes;
        for (const auto& mesh : test.meshes) {
            meshes.push_back(tree.add(mesh));
        }
        std::vector<std::shared_ptr<PackagePath>> packages;
        for (const auto& package : test.packages) {
            packages.push_back(tree.add(package));
        }
        const log::LogCapture capture;
        Core::RuntimeContext context(std::make_shared<ErrorReporter>());
        // Runs in table order, which decides both the package path that gets a shared mesh name
        // first and the order of the warnings.
        for (std::size_t i = 0; i < packages.size(); ++i) {
            if (test.packages[i].runs) {
                packages[i]->triggerOnInit(context);
            }
        }
        // Read only after every package path has run, so a later run that changed an already
        // rewritten mesh would show here.
        for (std::size_t i = 0; i < meshes.size(); ++i) {
            EXPECT_EQ(pathOf(meshes[i]), test.meshes[i].expected) << test.meshes[i].path;
        }
        EXPECT_EQ(capture.texts(spdlog::level::warn), test.warnings);
        EXPECT_TRUE(capture.texts(spdlog::level::err).empty());
        std::vector<std::string> errors;
        for (const auto& error : context.getErrorReporter()->getErrors()) {
            EXPECT_EQ(error->getErrorCode(), 30012u);
            const auto parameterError = std::dynamic_pointer_cast<StringParameterError>(error);
            // Stops the test before a null pointer is used, should the error be of another class.
            ASSERT_TRUE(parameterError);
            // Restores the form that outside() builds, so both lists can be compared as text.
            errors.push_back("Mesh path " + parameterError->getParameter());
        }
        // The order follows the walk: on one body the collision mesh ../secret.stl is reported
        // before the visual mesh meshes/../../x.stl.
        EXPECT_EQ(errors, test.errors);
    }
}

// A package directory with a mesh, and a symbolic link in it that leads out of it.
class PackageDirectory : public ::testing::Test {
protected:
    PackageDirectory()
    {
        // The seed and the fixture's address go into the name to make it unlikely that two runs
        // share a directory.
        const auto base = fs::temp_directory_path() /
                          ("velmora-package-" +
                           std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                           std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        m_base = base;
        // Only directories and links are created; no mesh file is needed, because the canonical
        // form accepts a path whose last parts do not exist.
        fs::create_directories(m_base / "pkg" / "meshes");
        fs::create_directories(m_base / "elsewhere");
        // Leads to a directory beside pkg, so names through it leave the package; the link
        // "inside" below leads back into it.
        fs::create_symlink(m_base / "elsewhere", m_base / "pkg" / "out");
        fs::create_directory_symlink(m_base / "pkg" / "meshes", m_base / "pkg" / "inside");
    }
    // remove_all deletes the links themselves and does not follow them.
    ~PackageDirectory() override { fs::remove_all(m_base); }

    fs::path m_base;
};

// None of these names climbs out by its text, so the outcome rests on the file system alone. In
// out/../meshes the count goes 1, 0, 1, but the link is followed first: out is elsewhere, its
// parent is the base directory, and meshes is then sought beside pkg.
TEST_F(PackageDirectory, ASymbolicLinkOutOfThePackageIsRefused)
{
    const auto directory = (m_base / "pkg").string();
    struct Case {
        std::string mesh;
        bool rewritten;
    };
    const std::vector<Case> cases = {
        {"package://pkg/meshes/a.stl", true},
        {"package://pkg/inside/a.stl", true},
        {"package://pkg/out/a.stl", false},
        {"package://pkg/out/../meshes/a.stl", false},
    };
    Tree tree;
    std::vector<std::shared_ptr<Core::Object>> meshes;
    for (const auto& test : cases) {
        // The expected path stays empty because it is worked out below from the temporary
        // directory.
        meshes.push_back(tree.add(Mesh{"top", false, test.mesh, ""}));
    }
    const auto package = tree.add(Package{"top", "pkg", "pkg", directory});
    Core::RuntimeContext context(std::make_shared<ErrorReporter>());
    package->triggerOnInit(context);
    std::size_t refused = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].mesh);
        // A rewritten name keeps the link as it was spelled, such as <directory>/inside/a.stl; the
        // canonical form serves only for the check and is not stored.
        const auto expected =
            cases[i].rewritten
                ? directory + cases[i].mesh.substr(std::string("package://pkg").size())
                : cases[i].mesh;
        EXPECT_EQ(pathOf(meshes[i]), expected);
        refused += cases[i].rewritten ? 0 : 1;
    }
    // One report for each refused name, two in all, and none for the rewritten ones.
    EXPECT_EQ(context.getErrorReporter()->getErrors().size(), refused);
}

// Two things are tested at once: the ring through `back` must not recurse without end, and the
// mesh, which can be reached through a and through b, must be rewritten a single time.
TEST(ResolvePackagePaths, VisitsEachSystemOnceAcrossTheWalk)
{
    // top holds a and b, both hold shared, and shared leads back to top.
    const auto top = std::make_shared<Physics3D::System>();
    const auto a = std::make_shared<Physics3D::System>();
    const auto b = std::make_shared<Physics3D::System>();
    const auto shared = std::make_shared<Physics3D::System>();
    const auto body = std::make_shared<Physics3D::Bodies::RigidBody>();
    const auto mesh = meshOf(false, "package://rd/a.stl");
    hold(*top, "a", a, top);
    hold(*top, "b", b, top);
    hold(*a, "shared", shared, a);
    // Assigned without hold, so that `shared` keeps a as its owner although b lists it too.
    b->setDynamic("shared", Any(std::shared_ptr<Core::Object>(shared)));
    shared->setDynamic("back", Any(std::shared_ptr<Core::Object>(top)));
    hold(*shared, "link", body, shared);
    hold(*body, "mesh", mesh, body);
    const auto package = std::make_shared<PackagePath>();
    package->setDynamic("name", Any("rd"));
    // Each visit of the body would put the package in front once more.
    package->setDynamic("path", Any("package://rd/x"));
    // Called directly, since the package path has no owner and its own initialisation would find
    // no system. No error is expected, so no reporter is given.
    resolvePackagePaths(top, *package, nullptr);
    EXPECT_EQ(pathOf(mesh), "package://rd/x/a.stl");
    // Overwrites the reference back to top, which undoes the ring of systems before the test ends.
    shared->setDynamic("back", Any(0.0));
}

// A context with the bundles that package paths need, loading one model text.
class Models : public Testing::LoadingContext {
public:
    // Paths and registrations name the same five bundles in the same order; the unqualified
    // registerBundle is the one of this namespace, Urdf.
    Models()
        : LoadingContext({VELMORA_BUNDLE_Math_MODEL_DIR, VELMORA_BUNDLE_Physics_MODEL_DIR,
                          VELMORA_BUNDLE_Physics3D_MODEL_DIR, VELMORA_BUNDLE_Visuals_MODEL_DIR,
                          VELMORA_BUNDLE_Urdf_MODEL_DIR},
                         &Math::registerBundle, &Physics::registerBundle,
                         &Physics3D::registerBundle, &Visuals::registerBundle, &registerBundle)
    {}
};

// Holds one collision mesh and one visual mesh, both naming the package "rd", and is put in front
// of the model texts that use the type Link.
const char* const kLink = "Link is Physics3D.Bodies.RigidBody:\n"
                          "    collision is Physics3D.Charges.ExternalTriMeshGeometry:\n"
                          "        path: \"package://rd/meshes/c.stl\"\n"
                          "    visual is Visuals.Geometries.ExternalTriMeshGeometry:\n"
                          "        path: \"package://rd/meshes/v.dae\"\n";

// Nothing here triggers the initialisation by hand: the load itself must run it. The package path
// stands before the robot in the text, yet the robot's meshes must be found, so the tree has to be
// complete by then.
TEST(PackagePathModels, AModelResolvesItsRobotsMeshesAtInitialisation)
{
    Models models;
    const auto root = models.load(std::string(kLink) + "Robot is Physics3D.System:\n"
                                                       "    link is Link\n"
                                                       "Scene is Physics3D.System:\n"
                                                       "    rd is Urdf.PackagePath:\n"
                                                       "        name: \"rd\"\n"
                                                       "        path: \"/data/rd\"\n"
                                                       "    robot is Robot\n");
    // A failed load gives an empty pointer, and the lines below follow it.
    ASSERT_TRUE(root);
    models.expectNoErrors();
    // The mesh lies two levels down: the scene holds the robot as a sub-system, whose link holds
    // the meshes.
    EXPECT_EQ(pathOf(root->resolveObjectPath("robot.link.collision")), "/data/rd/meshes/c.stl");
    EXPECT_EQ(pathOf(root->resolveObjectPath("robot.link.visual")), "/data/rd/meshes/v.dae");
}

TEST(PackagePathModels, APackagePathOutsideASystemLogsItsName)
{
    // The first text makes the package path the root, with no owner; the second puts it in a rigid
    // body.
    const std::vector<std::string> texts = {
        "Pkg is Urdf.PackagePath:\n    name: \"top\"\n    path: \"/x\"\n",
        std::string(kLink) + "Owned is Link:\n"
                             "    pkg is Urdf.PackagePath:\n"
                             "        name: \"top\"\n"
                             "        path: \"/x\"\n",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        Models models;
        // Has to exist before the load, since the error is logged while the model is being loaded.
        const log::LogCapture capture;
        const auto root = models.load(text);
        ASSERT_TRUE(root);
        // The wrong place does not fail the load or reach its error list.
        models.expectNoErrors();
        // The logged name is the value of the field `name`, "top", and not the model's own Pkg or
        // pkg.
        EXPECT_EQ(capture.texts(spdlog::level::err), std::vector<std::string>{ownerError("top")});
        // Only the second text has a collision mesh; its name must be untouched, although its
        // package "rd" would not match "top" in any case.
        if (const auto collision = root->resolveObjectPath("collision")) {
            EXPECT_EQ(pathOf(collision), "package://rd/meshes/c.stl");
        }
    }
}

} // namespace
} // namespace velmora::Urdf
