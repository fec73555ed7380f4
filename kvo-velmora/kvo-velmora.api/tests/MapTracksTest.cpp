/*
 * Checks how a track system written as model text becomes an engine track. One group of tests
 * hands annotations straight to mapTrackProperties and compares the resulting settings with the
 * engine's defaults plus a stated change. The other group loads a whole scene, runs it through
 * mapObject, and then looks at the returned assembly, the mapper's track map, and the reported
 * errors or log lines. Mapping has to come before the lookups, since the tracks and the bodies of
 * the wheels are found through what the mapper recorded.
 */
#include "BundlePaths.h"
#include "MapperFixture.h"
#include "kvo/Defaults.h"
#include "kvoCollide/Box.h"
#include "velmora/LogCapture.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/Physics3D/Bodies/RigidBody.h"
#include "velmora/Physics3D/Charges/Box.h"
#include "velmora/Vehicles/Tracks/FixedLinkCountBelt.h"
#include "velmora/Vehicles/Tracks/System.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using test::MapperFixture;
using test::withoutCheckout;

// Stands for an open end of a hinge range: the expected ranges use it with a minus sign below and
// without one above.
const double infinity = std::numeric_limits<double>::infinity();

// A scene holding one track system `track` with the given lines in its block, four spaces in.
std::string trackScene(const std::string& lines, const std::string& members = "")
{
    // `members` go in before the track and need four spaces of indent, while `lines` belong to the
    // track and need eight. Both must end each line with a newline. Text put in front of this
    // scene shifts its line numbers, which matters where an error position is expected.
    return "Scene is Physics3D.System:\n" + members + "    track is Vehicles.Tracks.System:\n" +
           lines;
}

// Needs no scene mapping: the static mapTrackProperties works on a bare engine track, so a
// difference from the defaults can come only from the annotations given.
class TrackPropertiesTest : public MapperFixture {
protected:
    // Holds copies rather than pointers, because the track they are read from is local to
    // settingsFor and gone when it returns.
    struct Settings {
        kvoVehicle::TrackProperties track;
        kvoVehicle::TrackInternalMergeProperties merge;
    };

    // The settings of a track after mapTrackProperties with the given annotation lines. An
    // evaluated object keeps the first annotation of each key only, so the annotations are
    // taken from the model that declares them, all of them, and given to a track system.
    Settings settingsFor(const std::string& annotations)
    {
        // The annotations need four spaces of indent to belong to the model. The closing tension
        // line gives the block a member even when `annotations` is empty.
        const auto root = scenes.load("Annotated is Vehicles.Tracks.System:\n" + annotations +
                                      "    initial_distance_tension: 0.0\n");
        // A system made in code starts apart from the loaded model, so the loop below decides
        // which annotations it has. Their order counts, as several cases repeat a key and ask
        // which entry wins.
        const auto system = std::make_shared<velmora::Vehicles::Tracks::System>();
        for (const auto& annotation : root->getDeclaration()->getAnnotations()) {
            system->addAnnotation(annotation);
        }
        // The cases compare none of these four numbers; the track is there to carry the two
        // property objects.
        kvoVehicle::Track track(1, 0.1, 0.1, 0.0);
        VelmoraToKvoMapper::mapTrackProperties(*system, track);
        return {*track.getProperties(), *track.getInternalMergeProperties()};
    }
};

// Each row states just its difference from the defaults, yet both property objects are compared
// whole. An annotation that wrote to the wrong setting would therefore fail its row as well.
TEST_F(TrackPropertiesTest, AnnotationsSetTheTrackSettingsByTheirReadingRules)
{
    // `annotations` are complete model lines, indent and newline included; `change` turns default
    // settings into the expected ones.
    struct Case {
        const char* title;
        std::string annotations;
        std::function<void(Settings&)> change;
    };
    // Two reading rules meet here. For a plain track number the first annotation of the key
    // decides, so the text "0.01" followed by 0.02 leaves the default. Booleans and merge settings
    // take the first value of the right kind, so "many" followed by 7.9 is read as 7.9 and stored
    // as 7. Negative counts differ too: -2.7 nodes in the average direction become -2, but -1 node
    // per merge segment becomes 0.
    const std::vector<Case> cases{
        {"no annotations keep the engine's defaults", "", [](Settings&) {}},
        {"the first number",
         "    .kvo_track_node_wheel_overlap: 0.01\n"
         "    .kvo_track_node_wheel_overlap: 0.02\n",
         [](Settings& s) { s.track.transformNodesToWheelsOverlap = 0.01; }},
        {"a first annotation that is no number hides a later number",
         "    .kvo_track_node_wheel_overlap: \"0.01\"\n"
         "    .kvo_track_node_wheel_overlap: 0.02\n",
         [](Settings&) {}},
        {"booleans pass over other kinds",
         "    .kvo_track_on_initialize_merge_nodes_to_wheels: \"yes\"\n"
         "    .kvo_track_on_initialize_merge_nodes_to_wheels: true\n"
         "    .kvo_track_on_initialize_transform_nodes_to_wheels: 1\n"
         "    .kvo_track_on_initialize_transform_nodes_to_wheels: false\n",
         [](Settings& s) {
             // The text "yes" is passed over for the true after it. In the second pair the number
             // 1 does not count as a boolean either, so the false after it is used.
             s.track.mergeNodesToWheelsOnInitialize = true;
             s.track.transformNodesToWheelsOnInitialize = false;
         }},
        {"only an upper hinge range", "    .kvo_track_hinge_range_upper: 0.5\n",
         [](Settings& s) {
             // Either end alone switches the range on, and the end that is not given stays open.
             s.track.hingeRangeEnabled = true;
             s.track.hingeRange = kvo::RangeReal(-infinity, 0.5);
         }},
        {"a lower hinge range that is no number still enables the range",
         "    .kvo_track_hinge_range_lower: \"low\"\n",
         [](Settings& s) {
             // The presence of the key enables the range, while its value "low" adds no bound. The
             // result is an enabled range that is open at both ends.
             s.track.hingeRangeEnabled = true;
             s.track.hingeRange = kvo::RangeReal(-infinity, infinity);
         }},
        {"both hinge range ends, negative numbers included",
         "    .kvo_track_hinge_range_lower: -0.25\n"
         "    .kvo_track_hinge_range_upper: 0.75\n",
         [](Settings& s) {
             s.track.hingeRangeEnabled = true;
             s.track.hingeRange = kvo::RangeReal(-0.25, 0.75);
         }},
        {"the hinge and the nodes-to-wheels numbers",
         "    .kvo_track_hinge_compliance: 1e-8\n"
         "    .kvo_track_hinge_relaxation_time: 0.2\n"
         "    .kvo_track_stabilizing_friction_parameter: 2\n"
         "    .kvo_track_min_stabilizing_normal_force: 50\n"
         "    .kvo_track_node_wheel_merge_threshold: -0.2\n"
         "    .kvo_track_node_wheel_split_threshold: -0.1\n",
         [](Settings& s) {
             s.track.hingeCompliance = 1e-8;
             // The relaxation time goes into the damping setting unconverted: 0.2 stays 0.2.
             s.track.hingeDamping = 0.2;
             // Written as 2 in the model, so whole numbers are accepted where the setting is a
             // real.
             s.track.stabilizingHingeFrictionParameter = 2.0;
             s.track.minStabilizingHingeNormalForce = 50.0;
             s.track.nodesToWheelsMergeThreshold = -0.2;
             s.track.nodesToWheelsSplitThreshold = -0.1;
         }},
        {"a node count is truncated", "    .kvo_track_num_nodes_in_average_direction: 3.9\n",
         [](Settings& s) { s.track.numNodesIncludedInAverageDirection = 3; }},
        {"towards zero", "    .kvo_track_num_nodes_in_average_direction: -2.7\n",
         [](Settings& s) { s.track.numNodesIncludedInAverageDirection = -2; }},
        {"and held to 32 bits", "    .kvo_track_num_nodes_in_average_direction: 1e12\n",
         [](Settings& s) {
             // 1e12 lies far above 2147483647, the largest 32-bit int. The value has to be limited
             // before it is converted, because C++ leaves the conversion of a double outside the
             // int range undefined.
             s.track.numNodesIncludedInAverageDirection = std::numeric_limits<int>::max();
         }},
        {"contact reduction by the first of the four names",
         "    .kvo_set_contact_reduction: \"SOME\"\n"
         "    .kvo_set_contact_reduction: \"MODERATE\"\n"
         "    .kvo_set_contact_reduction: \"NONE\"\n",
         [](Settings& s) { s.merge.contactReduction = kvoVehicle::MODERATE; }},
        {"the merge settings pass over other kinds",
         "    .kvo_set_enable_merge: true\n"
         "    .kvo_set_enable_lock_to_reach_merge_condition: \"no\"\n"
         "    .kvo_set_enable_lock_to_reach_merge_condition: false\n"
         "    .kvo_set_lock_to_reach_merge_condition_compliance: \"stiff\"\n"
         "    .kvo_set_lock_to_reach_merge_condition_compliance: 1e-6\n"
         "    .kvo_set_lock_to_reach_merge_condition_relaxation_time: true\n"
         "    .kvo_set_lock_to_reach_merge_condition_relaxation_time: 0.1\n"
         "    .kvo_set_num_nodes_per_merge_segment: \"many\"\n"
         "    .kvo_set_num_nodes_per_merge_segment: 7.9\n",
         [](Settings& s) {
             // This key has a single annotation. The other four keys each put a value of the wrong
             // kind first, which must be skipped and must not end the search.
             s.merge.enableMerge = true;
             s.merge.enableLockToReachMergeCondition = false;
             s.merge.lockToReachMergeConditionCompliance = 1e-6;
             // As with the hinge, the relaxation time is stored as damping without conversion; the
             // true before it is no number and is passed over.
             s.merge.lockToReachMergeConditionDamping = 0.1;
             s.merge.numNodesPerMergeSegment = 7;
         }},
        {"a negative count per merge segment is none",
         "    .kvo_set_num_nodes_per_merge_segment: -1\n",
         [](Settings& s) { s.merge.numNodesPerMergeSegment = 0; }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        // Value-initialised, so the defaults come from the engine's own types and are not repeated
        // here as numbers.
        Settings expected{{}, {}};
        row.change(expected);
        const Settings settings = settingsFor(row.annotations);
        EXPECT_EQ(settings.track, expected.track);
        EXPECT_EQ(settings.merge, expected.merge);
    }
}

// Takes the full way through mapObject, so belts, links, wheels and error reports are covered
// along with the track itself.
class MapTracksTest : public MapperFixture {
protected:
    // Every scene here names its system `track`, which is why one fixed assembly name is enough.
    // The result is null when there is no such assembly or it is no track, and tests use that to
    // show that none was made. The pointer does not own the track, so the assembly must be kept
    // while it is used.
    kvoVehicle::Track* trackIn(const kvoSDK::Assembly& assembly) const
    {
        return dynamic_cast<kvoVehicle::Track*>(assembly.getAssembly("track_track"));
    }
};

TEST_F(MapTracksTest, AFixedLinkCountBeltGivesATrackNamedAndFramedByItsSystem)
{
    const auto root = scenes.loadSystem(trackScene(
        "        .kvo_track_node_wheel_overlap: 0.01\n"
        "        local_transform.position: Math.Vec3.from_xyz(1, 2, 3)\n"
        "        initial_distance_tension: 0.25\n"
        "        belt becomes Vehicles.Tracks.FixedLinkCountBelt:\n"
        "            link_count: 40\n"
        "            link_description becomes Vehicles.Tracks.ContactGeometryLinkDescription\n"));
    const auto assembly = mapper.mapObject(root);
    EXPECT_EQ(errors(), std::vector<std::string>{});
    const auto* track = trackIn(*assembly);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->getNumNodes(), 40);
    // The scene gives no width or height, and these links are no boxes to take them from, so 0.1
    // is what the mapping falls back on for both.
    EXPECT_EQ(track->getWidth(), 0.1);
    EXPECT_EQ(track->getHeight(), 0.1);
    EXPECT_EQ(track->getInitialTension(), 0.25);
    // Links that are no boxes get no node geometry.
    EXPECT_TRUE(track->getNodes().empty());
    // The position set on the model system ends up in the track's frame, not in its nodes.
    EXPECT_EQ(track->getFrame()->getLocalTranslate(), kvo::Vec3(1, 2, 3));
    EXPECT_EQ(track->getProperties()->transformNodesToWheelsOverlap, 0.01);
    const auto system = root->resolveObjectPath("track");
    // Stops the test before begin() is dereferenced on an empty map. The key is the very model
    // object that the path resolves to, and the value refers to the same engine track as the
    // assembly does.
    ASSERT_EQ(mapper.getTracksMap().size(), 1u);
    EXPECT_EQ(mapper.getTracksMap().begin()->first, system);
    EXPECT_EQ(mapper.getTracksMap().begin()->second.get(), track);
}

TEST_F(MapTracksTest, ABeltOfAnotherKindGivesNoTrackAndNoMessage)
{
    const auto root = scenes.loadSystem(trackScene("        .kvo_track_node_wheel_overlap: 0.01\n"
                                                   "        belt becomes Vehicles.Tracks.Belt\n"));
    // Created after loading, so it holds messages from the mapping alone, and set to debug level
    // so that even the quietest of the messages checked in these tests would show up.
    velmora::log::LogCapture capture(spdlog::level::debug);
    const auto assembly = mapper.mapObject(root);
    EXPECT_EQ(trackIn(*assembly), nullptr);
    EXPECT_TRUE(mapper.getTracksMap().empty());
    EXPECT_EQ(errors(), std::vector<std::string>{});
    EXPECT_EQ(capture.texts(), std::vector<std::string>{});
}

// A bad size costs the scene its track but not the mapping: mapObject still returns an assembly
// that can be searched.
TEST_F(MapTracksTest, SizesOutOfRangeAreReportedAndMakeNoTrack)
{
    struct Case {
        const char* title;
        std::string models;
        std::string error;
    };
    // Indented by four spaces to continue the Belt block that each row using it has just opened.
    const std::string plainLinks =
        "    link_description becomes Vehicles.Tracks.ContactGeometryLinkDescription\n";
    const std::string boxes = "Boxes is Vehicles.Tracks.BoxLinkDescription:\n";
    // Its link count of 8 is accepted, so in the rows that use it the box size is the one thing
    // wrong.
    const std::string boxBelt = "Belt is Vehicles.Tracks.FixedLinkCountBelt:\n"
                                "    link_count: 8\n"
                                "    link_description becomes Boxes\n";
    const std::vector<Case> cases{
        {"a link count beyond the engine's",
         "Belt is Vehicles.Tracks.FixedLinkCountBelt:\n    link_count: 1000000000\n" + plainLinks,
         "<no file>:2:5 link_count 1000000000 is out of range"},
        {"a negative link count",
         "Belt is Vehicles.Tracks.FixedLinkCountBelt:\n    link_count: -1\n" + plainLinks,
         "<no file>:2:5 link_count -1 is out of range"},
        {"a width of 0", boxes + "    width: 0\n    height: 0.1\n" + boxBelt,
         "<no file>:2:5 width 0 is out of range"},
        {"a negative height", boxes + "    width: 0.5\n    height: -0.1\n" + boxBelt,
         "<no file>:3:5 height -0.1 is out of range"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        // A mapper for each row keeps its errors and track map apart from those of the rows
        // before.
        VelmoraToKvoMapper rangeMapper(simulation.get(), "model.velmora");
        const auto assembly = rangeMapper.mapObject(
            scenes.loadSystem(row.models + trackScene("        belt becomes Belt\n")));
        EXPECT_EQ(withoutCheckout(errorsOf(rangeMapper)), std::vector<std::string>{row.error});
        EXPECT_EQ(trackIn(*assembly), nullptr);
        EXPECT_TRUE(rangeMapper.getTracksMap().empty());
    }
}

TEST_F(MapTracksTest, ABeltMadeInCodeIsReportedWithItsDefaultLinkCount)
{
    // Model text must give a link count; only a belt made in code has none, and no declaration
    // to place the error at.
    const auto root = scenes.loadSystem(trackScene("        initial_distance_tension: 0.0\n"));
    // Puts the belt in after evaluation and before mapping, so the mapper meets a value that no
    // model line declares.
    root->resolveObjectPath("track")->setDynamic(
        "belt",
        velmora::Core::Any(std::make_shared<velmora::Vehicles::Tracks::FixedLinkCountBelt>()));
    const auto assembly = mapper.mapObject(root);
    // With no declaration to point at, the error carries the source name given to the fixture's
    // mapper and the position 0:0. The errors for values declared in model text start with "<no
    // file>" instead.
    EXPECT_EQ(errors(), std::vector<std::string>{"model.velmora:0:0 link_count 0 is out of range"});
    EXPECT_EQ(trackIn(*assembly), nullptr);
}

// A wheel that cannot be mapped does not prevent the track, which is made with an empty wheel
// list.
TEST_F(MapTracksTest, RoadWheelsWithoutAnEngineWheelAreLoggedOrPassedOver)
{
    // Eight spaces of indent, as these lines belong to wheels that are themselves members of the
    // scene.
    const std::string wheelSize = "        radius: 0.3\n        width: 0.2\n";
    const auto root = scenes.loadSystem(
        trackScene("        road_wheels: [plain, cylinder, sprocket, idler, roller]\n"
                   "        belt becomes Vehicles.Tracks.FixedLinkCountBelt:\n"
                   "            link_count: 8\n",
                   "    plain is Vehicles.Tracks.RoadWheel\n"
                   "    cylinder is Vehicles.Tracks.CylindricalRoadWheel:\n" +
                       wheelSize + "    sprocket is Vehicles.Tracks.CylindricalSprocket:\n" +
                       wheelSize + "    idler is Vehicles.Tracks.CylindricalIdler:\n" + wheelSize +
                       "    roller is Vehicles.Tracks.CylindricalRoller:\n" + wheelSize));
    // Five wheels lead to four messages in the order of road_wheels: `cylinder` has a supported
    // base but is no sprocket, idler or roller, and is passed over without a word.
    velmora::log::LogCapture capture(spdlog::level::debug);
    const auto assembly = mapper.mapObject(root);
    const auto* track = trackIn(*assembly);
    ASSERT_NE(track, nullptr);
    EXPECT_TRUE(track->getWheels().empty());
    // Their bodies are plain bodies, which no engine body stands for.
    EXPECT_EQ(capture.texts(),
              (std::vector<std::string>{
                  "Road wheel Scene.plain not inheriting from CylindricalRoadWheel, not supported.",
                  "Could not find mapped body of Cylindrical Sprocket: Scene.sprocket.body",
                  "Could not find mapped body of Cylindrical Idler: Scene.idler.body",
                  "Could not find mapped body of Cylindrical Roller: Scene.roller.body"}));
}

TEST_F(MapTracksTest, BoxLinksGiveEveryNodeItsBoxAndTheTrackTheBoxMaterial)
{
    const auto root = scenes.loadSystem(R"(const Rubber is Physics.Charges.Material:
    density: 1100

Scene is Physics3D.System:
    track is Vehicles.Tracks.System:
        belt becomes Vehicles.Tracks.FixedLinkCountBelt:
            link_count: 7
            link_description becomes Vehicles.Tracks.BoxLinkDescription:
                width: 0.5
                height: 0.1
                contact_geometry.material: Rubber
                variation.height_variation becomes Vehicles.Tracks.DiscretePulseVariation:
                    additional_amplitude: 0.02
                    discrete_period: 3
)");
    const auto assembly = mapper.mapObject(root);
    EXPECT_EQ(errors(), std::vector<std::string>{});
    const auto* track = trackIn(*assembly);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->getWidth(), 0.5);
    EXPECT_EQ(track->getHeight(), 0.1);
    ASSERT_NE(track->getMaterial(), nullptr);
    EXPECT_EQ(track->getMaterial()->getName().str(), "Rubber");
    EXPECT_EQ(track->getMaterial()->getBulkMaterial()->getDensity(), 1100.0);

    // The scene sets no link length, so the boxes are expected to be as long as the engine's
    // default node.
    const double length = kvo::defaults::trackNodeLength;
    ASSERT_EQ(track->getNodes().size(), 7u);
    for (const auto& node : track->getNodes()) {
        SCOPED_TRACE(node->getIndex());
        // The pulse has a period of 3 and starts at the first node, so among nodes 0 to 6 it falls
        // on 0, 3 and 6.
        const bool pulse = node->getIndex() % 3 == 0;
        const auto* body = node->getRigidBody();
        ASSERT_EQ(body->getGeometries().size(), 1u);
        const auto& geometry = *body->getGeometries().front();
        // Compares pointers: the nodes share the one material object of the track instead of
        // having equal copies.
        EXPECT_EQ(geometry.getMaterial(), track->getMaterial());
        const auto* box = dynamic_cast<const kvoCollide::Box*>(geometry.getShape());
        ASSERT_NE(box, nullptr);
        // The box has its height along x, its width along y and its length along z, each halved. A
        // pulse node is 0.1 + 0.02 = 0.12 high, which gives 0.06; the others give 0.05.
        EXPECT_NEAR(box->getHalfExtents().x, pulse ? 0.06 : 0.05, 1e-12);
        EXPECT_EQ(box->getHalfExtents().y, 0.25);
        EXPECT_EQ(box->getHalfExtents().z, length / 2);
        const kvo::Vec3 shift = geometry.getLocalTransform().getTranslate();
        // The added height goes to one side. Moving the box by half of 0.02 keeps its upper x face
        // at 0.06 - 0.01 = 0.05, as on the other nodes, while the lower face goes from -0.05 to
        // -0.07.
        EXPECT_NEAR(shift.x, pulse ? -0.01 : 0.0, 1e-12);
        EXPECT_EQ(shift.y, 0.0);
        // The node's origin is at one end of the link, so the box is moved by half its length and
        // reaches from 0 to `length` along z.
        EXPECT_EQ(shift.z, length / 2);
        // The default inertia gives the mass, centre of mass and tensor from the box.
        EXPECT_EQ(body->getMassProperties()->getAutoGenerateMask(), 7u);
    }
    // The one model link box keeps the values of the last node, 6.
    const auto linkBox = std::dynamic_pointer_cast<velmora::Physics3D::Charges::Box>(
        root->resolveObjectPath("track.belt.link_description.contact_geometry"));
    ASSERT_TRUE(linkBox);
    // Mapping writes each node's variation into this shared model box, so afterwards it no longer
    // shows the plain height of 0.1. Node 6 is a pulse node, and size() is the full extent, hence
    // 0.12 and not 0.06.
    EXPECT_NEAR(linkBox->size()->x(), 0.12, 1e-12);
    EXPECT_EQ(linkBox->size()->z(), length);
    EXPECT_NEAR(linkBox->local_transform()->position()->x(), -0.01, 1e-12);
}

TEST_F(MapTracksTest, BoxLinksLeftAtTheirDefaultsKeepTheEnginesMaterial)
{
    const auto assembly = mapper.mapObject(scenes.loadSystem(
        trackScene("        belt becomes Vehicles.Tracks.FixedLinkCountBelt:\n"
                   "            link_count: 2\n"
                   "            link_description becomes Vehicles.Tracks.BoxLinkDescription:\n"
                   "                width: 0.5\n"
                   "                height: 0.1\n")));
    EXPECT_EQ(errors(), std::vector<std::string>{});
    const auto* track = trackIn(*assembly);
    ASSERT_NE(track, nullptr);
    // Null here means that no material was set on the track, and the geometries of the nodes below
    // must agree with it.
    EXPECT_EQ(track->getMaterial(), nullptr);
    ASSERT_EQ(track->getNodes().size(), 2u);
    for (const auto& node : track->getNodes()) {
        ASSERT_EQ(node->getRigidBody()->getGeometries().size(), 1u);
        EXPECT_EQ(node->getRigidBody()->getGeometries().front()->getMaterial(), nullptr);
    }
}

TEST_F(MapTracksTest, WheelsOfMappedBodiesJoinTheTrackInOrder)
{
    const auto root = scenes.loadSystem(R"(Scene is Physics3D.System:
    sprocket is Vehicles.Tracks.RigidCylindricalSprocket:
        radius: 0.3
        width: 0.2
        local_center_axis: Math.Vec3.from_xyz(0, 0, 1)
        local_transform.position: Math.Vec3.from_xyz(0, 0, 3)
        local_transform.rotation: Math.Quat.angle_axis(1.5707963267948966, Math.Vec3.from_xyz(0, 0, 1))
        body.kinematics.local_transform.position: Math.Vec3.from_xyz(1, 0, 0)
    idler is Vehicles.Tracks.RigidCylindricalIdler:
        radius: 0.25
        width: 0.2
    roller is Vehicles.Tracks.RigidCylindricalRoller:
        radius: 0.1
        width: 0.2
    flat is Vehicles.Tracks.RigidCylindricalRoller:
        radius: 0
        width: 0.2
    track is Vehicles.Tracks.System:
        road_wheels: [sprocket, flat, idler, roller]
        belt becomes Vehicles.Tracks.FixedLinkCountBelt:
            link_count: 8
)");
    const auto assembly = mapper.mapObject(root);
    EXPECT_EQ(errors(), std::vector<std::string>{"<no file>:16:9 radius 0 is out of range"});
    const auto* track = trackIn(*assembly);
    ASSERT_NE(track, nullptr);
    // Goes from a wheel's name to its model body and on to the engine body the mapper keeps for
    // it, so it is of use only after mapObject has run.
    const auto bodyOf = [&](const char* wheel) {
        return mapper.lookupKvoRigidBody(
            std::dynamic_pointer_cast<velmora::Physics3D::Bodies::RigidBody>(
                root->resolveObjectPath(std::string(wheel) + ".body")));
    };
    struct Expected {
        const char* wheel;
        kvoVehicle::TrackWheel::Model model;
        double radius;
    };
    // The order of road_wheels with `flat` left out, so `idler` moves up to index 1.
    const Expected expected[]{{"sprocket", kvoVehicle::TrackWheel::SPROCKET, 0.3},
                              {"idler", kvoVehicle::TrackWheel::IDLER, 0.25},
                              {"roller", kvoVehicle::TrackWheel::ROLLER, 0.1}};
    // The loop and the checks after it index the wheels directly, so a wrong count has to end the
    // test here.
    ASSERT_EQ(track->getWheels().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].wheel);
        const auto& wheel = *track->getWheels()[i];
        EXPECT_EQ(wheel.getModel(), expected[i].model);
        EXPECT_EQ(wheel.getRadius(), expected[i].radius);
        // Without this, a failed lookup could pass as equal to a wheel that has no body.
        ASSERT_TRUE(bodyOf(expected[i].wheel));
        EXPECT_EQ(wheel.getRigidBody(), bodyOf(expected[i].wheel).get());
        EXPECT_EQ(wheel.getProperties(), 16u | 8u);
    }
    // The sprocket is attached turned from the y axis onto its centre axis, z ...
    const kvo::Quat onto = track->getWheels()[0]->getTransform().getRotate();
    // Turning y onto z is a quarter turn about x. A quaternion holds half the angle, so x is sin
    // 45° and w is cos 45°, both the square root of 0.5.
    EXPECT_NEAR(onto.x, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(onto.w, std::sqrt(0.5), 1e-12);
    // The wheel's own position of (0, 0, 3) is not part of the attachment; it moves the body
    // instead, as checked next.
    EXPECT_EQ(track->getWheels()[0]->getTransform().getTranslate(), kvo::Vec3());
    // ... and its body is placed by the wheel's transform, on the left of its own.
    const kvo::Vec3 placed = bodyOf("sprocket")->getLocalTransform().getTranslate();
    // With the wheel's transform on the left, the body's rotation, none here, acts on the wheel's
    // (0, 0, 3), and the body's (1, 0, 0) is then added, giving (1, 0, 3). In the opposite order
    // the wheel's quarter turn about z would carry (1, 0, 0) to (0, 1, 0), and the result would be
    // (0, 1, 3).
    EXPECT_NEAR(placed.x, 1.0, 1e-12);
    EXPECT_NEAR(placed.y, 0.0, 1e-12);
    EXPECT_NEAR(placed.z, 3.0, 1e-12);
    // A wheel refused by its radius leaves its body where it was.
    EXPECT_EQ(bodyOf("flat")->getLocalTransform().getTranslate(), kvo::Vec3());
}

} // namespace
} // namespace kvovelmora
