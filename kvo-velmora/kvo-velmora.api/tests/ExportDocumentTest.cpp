// The exporter's driver: the root system model, the names of bodies, the document order, one
// export's records, and what of a nested assembly is written.

#include "ExportSupport.h"
#include "Scenes.h"

#include "kvovelmora/Export/KvoToVelmoraMapper.h"
#include "kvovelmora/VelmoraToKvoMapper.h"

#include "kvo/AutoInit.h"
#include "kvo/LockJoint.h"
#include "kvo/Material.h"
#include "kvo/MergedBody.h"
#include "kvo/ObserverFrame.h"
#include "kvo/UuidGenerator.h"
#include "kvo/observer_ptr.h"
#include "kvoPowerLine/Connector.h"
#include "kvoPowerLine/PowerLine.h"
#include "kvoPowerLine/RotationalUnit.h"
#include "kvoTerrain/Terrain.h"
#include "kvoVehicle/Track.h"
#include "velmora/Annotation.h"
#include "velmora/Constant.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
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

// Runs KvoToVelmoraMapper over small scenes, built in code or mapped from Velmora text, and
// compares what comes out with expected model names, member texts, log texts and path records. A
// typical test fills an assembly, makes an exporter, starts a LogCapture where warnings matter,
// exports, and only then reads the records, because an export rebuilds them. Objects get generated
// uuids, so expected names are put together from the scene's own objects at run time. The tests on
// nested assemblies share one warning text, and the test on repeatable output starts this same
// test program again as a child process.
const std::vector<std::string> identityTransform{
    "local_transform.position.x: 0.000000", "local_transform.position.y: 0.000000",
    "local_transform.position.z: 0.000000", "local_transform.rotation.x: 0.000000",
    "local_transform.rotation.y: 0.000000", "local_transform.rotation.z: 0.000000",
    "local_transform.rotation.w: 1.000000"};

TEST(ExportDocument, AnEmptyAssemblyIsARootSystemModelWithItsSevenTransformMembers)
{
    // The dot is what joins the parts of a path such as Root.box, so it cannot stay in a model
    // name: my.scene is written as my_scene, in the text as well as in getRootSystemName().
    kvoSDK::AssemblyRef assembly(new kvoSDK::Assembly("my.scene"));
    // Three different values, one negative and one a fraction, would show a swapped axis, a lost
    // sign or a rounded number. The rotation is left alone and so prints as the identity, with w =
    // 1.
    assembly->getFrame()->setLocalTranslate(kvo::Vec3(1, -2, 0.5));
    // A null simulation is accepted. There are then no materials to write, and the expected text
    // below is the root model alone.
    KvoToVelmoraMapper exporter(nullptr, KvoToVelmoraTrimeshMode::INLINE);
    const auto document = exporter.assemblyToDocument(assembly);
    EXPECT_EQ(document->getSourceId(), "velmora_from_kvo");
    EXPECT_TRUE(document->getNamespace().empty());
    EXPECT_EQ(exporter.assemblyToVelmora(assembly), "my_scene is Physics3D.System:\n"
                                                    "    local_transform.position.x: 1.000000\n"
                                                    "    local_transform.position.y: -2.000000\n"
                                                    "    local_transform.position.z: 0.500000\n"
                                                    "    local_transform.rotation.x: 0.000000\n"
                                                    "    local_transform.rotation.y: 0.000000\n"
                                                    "    local_transform.rotation.z: 0.000000\n"
                                                    "    local_transform.rotation.w: 1.000000\n\n");
    EXPECT_EQ(exporter.getRootSystemName(), "my_scene");

    // Without a name the root falls back to the assembly's uuid. The exporter is the one used
    // above, so this also shows that the root name is worked out anew for each export and not kept
    // from the first.
    assembly->setName("");
    EXPECT_EQ(modelNames(exporter.assemblyToDocument(assembly)),
              std::vector<std::string>{assembly->getUuid().str()});
}

// The exporter holds its simulation: what the caller drops first lives on for the export, whose
// materials it writes, and goes with the exporter.
TEST(ExportDocument, TheExporterKeepsItsSimulation)
{
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    // The material sits in the simulation and not in the assembly, so finding it in the text
    // further down proves that the export really read the simulation.
    kvo::ref_ptr<kvo::Material> steel = new kvo::Material("steel");
    simulation->getMaterialManager()->add(steel.get());
    // The observer must not count as an owner: with a counted reference here the simulation could
    // not go away at the end of the test.
    const kvo::observer_ptr<kvoSDK::Simulation> watched(simulation);
    // Held by pointer so that the test can destroy the exporter while the observer is still there
    // to be asked.
    auto exporter =
        std::make_unique<KvoToVelmoraMapper>(simulation.get(), KvoToVelmoraTrimeshMode::INLINE);
    // Drops the test's own reference. From here on the exporter is what keeps the simulation
    // alive.
    simulation = nullptr;
    ASSERT_TRUE(watched.valid());
    const kvoSDK::AssemblyRef assembly(new kvoSDK::Assembly("scene"));
    EXPECT_NE(exporter->assemblyToVelmora(assembly).find("steel is "), std::string::npos);
    exporter.reset();
    EXPECT_FALSE(watched.valid());
}

// The two settings are plain ints so that a row can hold a value no enumerator has, such as 3 or
// -1; the test casts them on the way into the constructor.
struct RefusedExportCase {
    int trimeshMode;
    int namingRule;
    bool withAssembly;
    std::string text;
};

TEST(ExportDocument, ANullAssemblyAndSettingsOutsideTheirEnumeratorsAreRefusedBeforeWriting)
{
    // Each row has a single thing wrong, so the message can only come from that. The first row has
    // valid settings and no assembly; the last has the valid mode 2 and a naming rule one past the
    // highest, 2.
    const std::vector<RefusedExportCase> cases{
        {1, 1, false, "No assembly to export"},
        {3, 1, true, "Trimesh mode 3 is none of OBJ_EXPORT (0), INLINE (1) and CACHED (2)"},
        {-1, 1, true, "Trimesh mode -1 is none of OBJ_EXPORT (0), INLINE (1) and CACHED (2)"},
        {2, 3, true,
         "Material naming rule 3 is none of VELMORA_NAME (0), KVO_NAME (1) and KVO_UUID (2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Built outside the try block: bad settings must pass the constructor and be refused by
        // the export call, or the exception would escape and fail the test.
        KvoToVelmoraMapper exporter(nullptr, static_cast<KvoToVelmoraTrimeshMode>(c.trimeshMode), 6,
                                    false, false,
                                    static_cast<KvoToVelmoraMaterialNamingRule>(c.namingRule));
        const kvoSDK::AssemblyRef assembly(c.withAssembly ? new kvoSDK::Assembly("a") : nullptr);
        // Both entry points have to refuse, form 0 the document and form 1 the text.
        for (int form = 0; form < 2; ++form) {
            try {
                if (form == 0) {
                    exporter.assemblyToDocument(assembly);
                } else {
                    exporter.assemblyToVelmora(assembly);
                }
                // Reached only when the export returns normally; without this line a missing
                // refusal would go unnoticed.
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(std::string(error.what()), c.text);
            }
        }
    }
}

// Root holds a free geometry and five bodies: three named box, one unnamed, one named like the
// root; the first box has a geometry.
struct NamedBodies {
    kvoSDK::AssemblyRef assembly{new kvoSDK::Assembly("Root")};
    std::vector<kvo::RigidBodyRef> bodies{rigidBody("box"), rigidBody("box"), rigidBody("box"),
                                          rigidBody(""), rigidBody("Root")};

    // The order of adding matters, since the tests expect the models of the bodies in this same
    // order. The geometry g goes to the assembly itself and makes a free shape, while plate goes
    // to the first box.
    NamedBodies()
    {
        assembly->add(geometry("g", box(1, 1, 1)).get());
        for (const auto& body : bodies) {
            assembly->add(body.get());
        }
        bodies[0]->add(geometry("plate", box(1, 1, 1)).get());
    }
    std::string uuid(std::size_t i) const { return bodies[i]->getUuid().str(); }
};

TEST(ExportDocument, BodiesGetUniqueNamesAndTheDocumentKeepsItsOrder)
{
    NamedBodies scene;
    KvoToVelmoraMapper exporter(nullptr, KvoToVelmoraTrimeshMode::INLINE);
    velmora::log::LogCapture capture(spdlog::level::warn);
    const auto document = exporter.assemblyToDocument(scene.assembly);
    // The first box keeps its plain name and the later ones get their uuid appended. The unnamed
    // body is called by its uuid alone. The last body loses the name Root to the system model,
    // although that model is written after it.
    const std::vector<std::string> names{"box", "box_" + scene.uuid(1), "box_" + scene.uuid(2),
                                         scene.uuid(3), "Root_" + scene.uuid(4)};
    // The free shape comes first, then each body followed by its own shapes, and last the root,
    // whose members refer to the models above it.
    EXPECT_EQ(modelNames(document),
              (std::vector<std::string>{"Root_g_0", names[0], "box_plate_0", names[1], names[2],
                                        names[3], names[4], "Root"}));
    // Renaming a body is silent, unlike the renaming of a shape model, which logs a warning.
    EXPECT_TRUE(capture.texts().empty());

    // Places 0 to 6 hold the transform, 7 the free shape and 8 to 12 the five bodies. The unnamed
    // body, names[3], is therefore at 8 + 3 = 11, the place looked at below.
    auto rootMembers = identityTransform;
    rootMembers.push_back("Root_g_0 is Root_g_0");
    for (const auto& name : names) {
        rootMembers.push_back(name + " is " + name);
    }
    const auto root = model(document, "Root");
    ASSERT_TRUE(root);
    auto printedMembers = memberTexts(root);
    // Names with a uuid read back: they are backquoted.
    EXPECT_EQ(printedMembers[11], "`" + names[3] + "` is `" + names[3] + "`");
    // The quotes are taken out so that the whole list can be compared with members built from bare
    // names.
    for (auto& text : printedMembers) {
        std::erase(text, '`');
    }
    EXPECT_EQ(printedMembers, rootMembers);

    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto body = model(document, names[i]);
        ASSERT_TRUE(body) << names[i];
        ASSERT_EQ(body->getAnnotations().size(), 1u);
        const auto& annotation = body->getAnnotations().front();
        EXPECT_EQ(annotation->getKey().text, "uuid");
        EXPECT_EQ(printed(annotation->getValue()), "\"" + scene.uuid(i) + "\"");
        // Paths are looked up by the body's address and hold the name without backquotes, also
        // where the printed text needs them.
        EXPECT_EQ(exporter.getBodyPaths().at(scene.bodies[i].get()), "Root." + names[i]);
    }
}

// Shape models written before the bodies take their names first.
TEST(ExportDocument, ABodyNamedLikeAFreeShapeModelGetsItsUuid)
{
    NamedBodies scene;
    // This is the name that the free geometry g of Root gets, so the body and the shape model
    // compete for it.
    const auto late = rigidBody("Root_g_0");
    scene.assembly->add(late.get());
    KvoToVelmoraMapper exporter(nullptr, KvoToVelmoraTrimeshMode::INLINE);
    const auto names = modelNames(exporter.assemblyToDocument(scene.assembly));
    EXPECT_EQ(names.front(), "Root_g_0");
    // The root is last and the late body has no shapes of its own, so its model is the one just
    // before the root.
    EXPECT_EQ(names[names.size() - 2], "Root_g_0_" + late->getUuid().str());
}

TEST(ExportDocument, EachExportStartsFromEmptyRecordsAndGivesTheSameText)
{
    NamedBodies scene;
    KvoToVelmoraMapper exporter(nullptr, KvoToVelmoraTrimeshMode::INLINE);
    const auto first = exporter.assemblyToVelmora(scene.assembly);
    EXPECT_EQ(exporter.getGeometryPaths().size(), 2u);
    const auto second = exporter.assemblyToVelmora(scene.assembly);
    // Names used up by the first export must not count in the second; otherwise the first box
    // would find its name taken and get a uuid this time.
    EXPECT_EQ(second, first);
    EXPECT_EQ(exporter.getGeometryPaths().size(), 2u);
    EXPECT_EQ(exporter.getBodyPaths().size(), 5u);
    EXPECT_EQ(exporter.getShapePaths().size(), 2u);

    // A body gone from the assembly leaves no record behind.
    scene.assembly->remove(scene.bodies[4].get());
    exporter.assemblyToDocument(scene.assembly);
    EXPECT_EQ(exporter.getBodyPaths().size(), 4u);
    // The vector in the scene still owns the removed body, so its address cannot have passed to
    // another object and the lookup by pointer means what it says.
    EXPECT_FALSE(exporter.getBodyPaths().contains(scene.bodies[4].get()));
}

TEST(ExportDocument, ABodyWithAUuidMetTwiceEndsTheExport)
{
    NamedBodies scene;
    // Both bodies are called box and would fall back to box_ plus the same uuid, so the fallback
    // could no longer tell them apart. The export stops instead.
    scene.bodies[2]->setUuid(scene.bodies[1]->getUuid());
    KvoToVelmoraMapper exporter(nullptr, KvoToVelmoraTrimeshMode::INLINE);
    try {
        exporter.assemblyToDocument(scene.assembly);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "UUID " + scene.uuid(1) + " used twice");
    }
}

std::string seededExport()
{
    // Seeding has to come before the scene is built, so that the uuids drawn for its objects and
    // any the export draws anew follow from the seed.
    kvo::UuidGenerator::seed(7);
    NamedBodies scene;
    return KvoToVelmoraMapper(nullptr, KvoToVelmoraTrimeshMode::CACHED, 6, false, true)
        .assemblyToVelmora(scene.assembly);
}

// Run by the test below in processes of their own: prints the export between two markers.
TEST(ExportDocument, DISABLED_PrintsTheSeededExport)
{
    // The test framework prints lines of its own to the same stream; the markers let the parent
    // process cut out the export. The name's DISABLED_ prefix keeps this out of ordinary runs.
    std::cout << "<<<" << seededExport() << ">>>" << std::endl;
}

// With the uuid generator seeded, one scene gives one text, also in another process (where
// objects lie at other addresses).
TEST(ExportDocument, OneTextForOneSeedOfTheUuidGeneratorInTwoProcesses)
{
    const auto self = std::filesystem::read_symlink("/proc/self/exe").string();
    const auto run = [&] {
        // The filter alone does not start a disabled test, hence the extra flag. The single quotes
        // keep a program path with spaces in one piece.
        const auto command = "'" + self +
                             "' --gtest_also_run_disabled_tests "
                             "--gtest_filter=ExportDocument.DISABLED_PrintsTheSeededExport";
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string output;
        if (!pipe) {
            return output;
        }
        char buffer[4096];
        while (const auto read = std::fread(buffer, 1, sizeof buffer, pipe)) {
            output.append(buffer, read);
        }
        ::pclose(pipe);
        // Takes what lies between the markers. For ab<<<xy>>> begin is 2 and end is 7, so
        // substr(5, 2) gives xy. A missing marker gives an empty string.
        const auto begin = output.find("<<<");
        const auto end = output.find(">>>");
        return begin == std::string::npos || end == std::string::npos
                   ? std::string()
                   : output.substr(begin + 3, end - begin - 3);
    };
    const auto first = run();
    // Checked before the comparison because two failed runs would give two equal empty strings.
    EXPECT_NE(first.find("Root_g_0 is Physics3D.Charges.Box"), std::string::npos) << first;
    EXPECT_EQ(run(), first);
    // Seeding again resets the generator, so the uuids drawn by earlier tests in this process make
    // no difference.
    EXPECT_EQ(seededExport(), first);
}

std::string notExported(const std::string& subAssembly, const std::string& root)
{
    return "Sub-assembly " + subAssembly + " of " + root +
           " is not exported: only the assembly's own bodies, geometries, observer frames and "
           "constraints are written";
}

// The export writes the given assembly's own bodies and geometries; a sub-assembly that holds
// something (a sub-system's bodies, a drive train's units on the power line) gets one warning
// and none of its content is written. The power line the mapper adds to every system holds
// nothing when the model has no drive train: a plain model exports without a warning.
TEST(ExportDocument, MappedSubAssembliesArePassedOverWithAWarningWhenTheyHoldSomething)
{
    kvo::AutoInit init;
    const std::string part =
        "Part is Physics3D.Bodies.RigidBody:\n    hull is Physics3D.Charges.Box\n\n";
    // The expected warning names a sub-assembly by its member, wheel, and not by its model, Wheel.
    // The drive train's warning names the power line and not the shaft in it.
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> warnings;
    } cases[] = {
        {"a plain model", part + "Scene is Physics3D.System:\n    chassis is Part\n", {}},
        {"a sub-system with a body",
         part + "Wheel is Physics3D.System:\n    hub is Part\n\n"
                "Scene is Physics3D.System:\n    chassis is Part\n    wheel is Wheel\n",
         {notExported("wheel", "Scene")}},
        {"a drive train",
         part + "Scene is Physics3D.System:\n    chassis is Part\n"
                "    crank is DriveTrain.Shaft\n",
         {notExported("VelmoraPowerLine", "Scene")}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
        VelmoraToKvoMapper mapper(simulation.get(), "scene.velmora");
        test::Scenes scenes;
        const auto mapped = mapper.mapObject(scenes.load(each.text));
        // A precondition of the case without warnings: it means something only if the empty power
        // line is really there to be passed over.
        ASSERT_EQ(mapped->getAssemblies().back()->getName().str(), "VelmoraPowerLine");

        KvoToVelmoraMapper exporter(nullptr, KvoToVelmoraTrimeshMode::INLINE);
        // Started after the mapping, so that only what the exporter logs is compared.
        velmora::log::LogCapture capture(spdlog::level::warn);
        const auto document = exporter.assemblyToDocument(mapped);
        EXPECT_EQ(modelNames(document),
                  (std::vector<std::string>{"chassis", "chassis_hull_0", "Scene"}));
        EXPECT_EQ(capture.texts(), each.warnings);
    }
}

// Built in code: Root holds sub, which holds inner, which holds an empty power line. Empty
// sub-assemblies of either plain kind, at any depth, pass silently; anything the export leaves
// out, however deep it lies, gives the one warning for sub.
struct NestedSubAssemblies {
    kvoSDK::AssemblyRef root{new kvoSDK::Assembly("Root")};
    kvoSDK::AssemblyRef sub{new kvoSDK::Assembly("sub")};
    kvoSDK::AssemblyRef inner{new kvoSDK::Assembly("inner")};
    kvoPowerLine::PowerLineRef line{new kvoPowerLine::PowerLine("line")};

    NestedSubAssemblies()
    {
        inner->add(line.get());
        sub->add(inner.get());
        root->add(sub.get());
    }
};

TEST(ExportDocument, HandMadeSubAssembliesWarnOnlyWhenTheyHoldSomething)
{
    kvo::AutoInit init;
    // Apart from the first, each fill puts one thing into a tree that is otherwise empty, so a
    // warning can only be due to that thing.
    const struct {
        const char* what;
        std::function<void(NestedSubAssemblies&)> fill;
        bool warns;
    } cases[] = {
        {"nothing", [](NestedSubAssemblies&) {}, false},
        {"a body", [](NestedSubAssemblies& n) { n.sub->add(rigidBody("b").get()); }, true},
        {"a free geometry",
         [](NestedSubAssemblies& n) { n.sub->add(geometry("g", box(1, 1, 1)).get()); }, true},
        {"an observer frame", [](NestedSubAssemblies& n) { n.sub->add(new kvo::ObserverFrame()); },
         true},
        {"a merged body", [](NestedSubAssemblies& n) { n.sub->add(new kvo::MergedBody()); }, true},
        {"a constraint",
         [](NestedSubAssemblies& n) {
             // A joint without bodies or frames is enough, as only its presence in the assembly
             // counts here.
             n.sub->add(new kvo::LockJoint(nullptr, nullptr, nullptr, nullptr));
         },
         true},
        {"a terrain",
         [](NestedSubAssemblies& n) { n.sub->add(new kvoTerrain::Terrain(2, 2, 1, 1)); }, true},
        {"a body a level deeper",
         [](NestedSubAssemblies& n) { n.inner->add(rigidBody("b").get()); }, true},
        {"a power-line unit",
         [](NestedSubAssemblies& n) { n.line->add(new kvoPowerLine::RotationalUnit()); }, true},
        {"a power-line connector",
         [](NestedSubAssemblies& n) { n.line->add(new kvoPowerLine::Connector()); }, true},
        {"an assembly of a kind of its own (a track)",
         [](NestedSubAssemblies& n) { n.inner->add(new kvoVehicle::Track(2, 1, 1, 0)); }, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        // A new tree for each case, since fill changes it and a leftover would make later cases
        // warn.
        NestedSubAssemblies nested;
        each.fill(nested);
        KvoToVelmoraMapper exporter(nullptr, KvoToVelmoraTrimeshMode::INLINE);
        velmora::log::LogCapture capture(spdlog::level::warn);
        EXPECT_EQ(modelNames(exporter.assemblyToDocument(nested.root)),
                  std::vector<std::string>{"Root"});
        // The warning names sub even when the thing lies in inner or in the power line: the root's
        // direct child speaks for all that is below it, and there is one warning and not one per
        // level.
        EXPECT_EQ(capture.texts(), each.warns ? std::vector<std::string>{notExported("sub", "Root")}
                                              : std::vector<std::string>{});
    }
}

} // namespace
} // namespace kvovelmora
