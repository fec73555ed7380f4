/*
 * Tests what the scene reader and writer refuse, and that the reason given is the right one. The
 * first test spoils a written sample in one way per table row and checks that the reader rejects
 * it and leaves a filled target as it was. The second pads a document with huge runs of blanks and
 * checks both the result and the positions in parse errors. The third builds scenes at and just
 * beyond each size limit and puts them through the writer in both formats, reading back those that
 * are accepted.
 */
#include "SampleScene.h"

#include "kvoIO/SceneFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using kvo::test::readBack;
using kvo::test::replaced;
using kvo::test::Scene;
using kvo::test::written;
using kvoIO::SceneFormat;

// The text document changed by `change`.
template <typename Change>
std::string modified(const std::string& text, Change change)
{
    // The change edits the parsed document in place. Dumping it again gives compact text with
    // sorted keys, without the spacing that `replaced` searches for, so a row uses one helper or
    // the other. This one suits edits that depend on structure rather than on a unique piece of
    // text.
    auto document = nlohmann::json::parse(text);
    change(document);
    return document.dump();
}

// A uuid of its own for each number.
std::string numberedUuid(std::size_t number)
{
    const auto digits = std::to_string(number);
    // Pads the number to the twelve digits of the last group: 37 ends in 000000000037. A number of
    // more than twelve digits would make the unsigned subtraction wrap, so callers must stay below
    // that.
    return "00000000-0000-4000-8000-" + std::string(12 - digits.size(), '0') + digits;
}

// `levels` more assemblies, each inside the one before, below the root.
void chainAssemblies(nlohmann::json& document, std::size_t levels)
{
    auto& assemblies = document["assemblies"];
    auto parent = assemblies[0]["uuid"];
    for (std::size_t i = 0; i < levels; ++i) {
        // A copy of the root's entry, so each new assembly has all the members an entry needs and
        // only its parent and uuid differ.
        auto entry = assemblies[0];
        entry["parent"] = parent;
        // The old parent was stored in the entry one line earlier, so `parent` can now take the
        // new uuid for the next round. The root is itself a level: 1000 added entries make a chain
        // of 1001.
        entry["uuid"] = parent = numberedUuid(i);
        assemblies.push_back(entry);
    }
}

// `levels` shape groups, each inside the one before.
void chainShapeGroups(nlohmann::json& document, std::size_t levels)
{
    auto& shapes = document["shapes"];
    // Starts as JSON null, so the first group has no parent. Nothing existing counts as a level
    // here, unlike in the assembly chain, so the caller asks for one more than the limit.
    nlohmann::json parent;
    for (std::size_t i = 0; i < levels; ++i) {
        auto entry = shapes[0];
        // The copied entry may carry members of a box, which do not belong to a group. Erasing a
        // key that is absent does nothing.
        entry.erase("halfExtents");
        entry.erase("color");
        entry["type"] = kvoCollide::Shape::GROUP;
        entry["parent"] = parent;
        entry["uuid"] = parent = numberedUuid(i);
        shapes.push_back(entry);
    }
}

// Each refusal leaves the target simulation and assembly as they were.
TEST(SceneFileTest, RefusedDocumentsChangeNothing)
{
    const Scene source;
    const auto text = written(source, SceneFormat::TEXT);
    const auto binary = written(source, SceneFormat::BINARY);
    // These uuids are taken by position, so they depend on the order in which the sample adds its
    // objects: the arm is the first body, the hull its first geometry.
    const auto bodyUuid = source.assembly->getRigidBodies()[0]->getUuid().str();
    const auto hullUuid = source.assembly->getRigidBodies()[0]->getGeometries()[0]->getUuid().str();
    const auto rootUuid = source.assembly->getUuid().str();
    const auto subSubUuid =
        source.assembly->getAssemblies()[0]->getAssemblies()[0]->getUuid().str();
    std::string wrongVersion = binary;
    // Byte 8 lies within the first 12 bytes, which the binary rows below keep as the header. The
    // reader has to refuse the changed value as a version, before it looks at the otherwise intact
    // content.
    wrongVersion[8] = 2;
    // The brackets are never closed, yet the expected reason is depth and not a parse error, so
    // the reader has to stop at its nesting limit before it reaches the end of the text.
    std::string deep(100000, '[');
    struct Case {
        const char* name;
        SceneFormat format;
        std::string bytes;
        // A fragment that must occur somewhere in the error, not the whole message.
        const char* reason;
    };
    // Most text rows keep the JSON well formed, so that the refusal comes from the meaning. Where
    // a table or array is swapped for something else, the old content moves to an extra member
    // such as "x" or "unused". Patterns with tabs and line breaks follow the writer's layout, and
    // a layout change makes `replaced` fail the test. The parent cycle is refused because a parent
    // must be listed before its child. The huge size is given an explicit length of 9, since its
    // zero bytes would otherwise end the string early.
    const Case cases[] = {
        {"empty", SceneFormat::TEXT, "", "parse"},
        {"truncated text", SceneFormat::TEXT, text.substr(0, text.size() / 2), "parse"},
        {"truncated binary", SceneFormat::BINARY, binary.substr(0, binary.size() - 5), "parse"},
        {"header only", SceneFormat::BINARY, binary.substr(0, 12), "parse"},
        {"corrupt", SceneFormat::TEXT, replaced(text, "{", "{]"), "parse"},
        {"no header", SceneFormat::BINARY, text, "header"},
        {"too deep text", SceneFormat::TEXT, deep, "deeper"},
        {"too deep binary", SceneFormat::BINARY,
         binary.substr(0, 12) + std::string(std::size_t{1} << 20, '\x81'), "deeper"},
        {"huge declared size", SceneFormat::BINARY,
         binary.substr(0, 12) + std::string("\xbb\x24\x32\0\0\0\0\0\0", 9), "entries"},
        {"wrong version", SceneFormat::BINARY, wrongVersion, "version"},
        {"wrong version text", SceneFormat::TEXT,
         replaced(text, "\"version\": 1", "\"version\": 7"), "version"},
        {"not a scene", SceneFormat::TEXT, "[1, 2]", "not an object"},
        {"member named twice", SceneFormat::TEXT,
         replaced(text, "\"version\": 1", "\"version\": 1,\n\t\"version\": 1"), "twice"},
        {"table that is no array", SceneFormat::TEXT,
         replaced(text, "\"materials\": [", "\"materials\": 3, \"x\": ["), "no table"},
        {"duplicate uuid", SceneFormat::TEXT,
         replaced(text, "\"uuid\": \"" + hullUuid, "\"uuid\": \"" + bodyUuid), "another object"},
        {"dangling reference", SceneFormat::TEXT,
         replaced(text, "\"owner\": \"" + bodyUuid,
                  "\"owner\": \"ffffffff-ffff-ffff-ffff-ffffffffffff"),
         "names no body"},
        {"body in itself", SceneFormat::TEXT,
         replaced(text, "\"assembly\": \"" + rootUuid, "\"assembly\": \"" + bodyUuid),
         "names no assembly"},
        {"geometry owned by itself", SceneFormat::TEXT,
         replaced(text, "\"owner\": \"" + bodyUuid, "\"owner\": \"" + hullUuid),
         "names no body or assembly"},
        {"parent cycle", SceneFormat::TEXT,
         replaced(text, "\"parent\": \"" + rootUuid, "\"parent\": \"" + subSubUuid),
         "names no earlier assembly"},
        {"malformed uuid", SceneFormat::TEXT, replaced(text, bodyUuid, "B" + bodyUuid.substr(1)),
         "malformed uuid"},
        {"wrong type", SceneFormat::TEXT, replaced(text, "\"mass\": 12.5", "\"mass\": true"),
         "number"},
        {"object for an array", SceneFormat::TEXT,
         replaced(text, "\"velocity\": [", "\"velocity\": {\"x\": 1}, \"unused\": ["),
         "\"velocity\" is not an array"},
        {"entry that is no object", SceneFormat::TEXT,
         replaced(text, "\"materials\": [", "\"materials\": [[1, {\"a\": 2}], "),
         "materials[0] is not an object"},
        {"unknown joint kind", SceneFormat::TEXT,
         replaced(text, "\"kind\": \"hinge\"", "\"kind\": \"hinges\""), "unknown kind"},
        {"controller of the wrong kind", SceneFormat::TEXT,
         replaced(text, "\"kind\": \"targetSpeed\"", "\"kind\": \"lock\""),
         "does not fit its slot"},
        {"negative play", SceneFormat::TEXT,
         replaced(text, "\"slack\": [\n\t\t\t\t0.01", "\"slack\": [\n\t\t\t\t-0.01"), "play"},
        {"index out of range", SceneFormat::TEXT,
         replaced(text, "\"indices\": [\n\t\t\t\t0,", "\"indices\": [\n\t\t\t\t3,"), "indices"},
        // What a hostile file holds: arrays longer than what they are read into, sizes their
        // data does not bear out, nesting deeper than a file holds.
        {"an inertia of ten numbers", SceneFormat::TEXT,
         replaced(text, "\"inertia\": [", "\"inertia\": [0.0, "),
         "\"inertia\" is not an array of 9"},
        {"a height field of more samples than heights", SceneFormat::TEXT,
         modified(text,
                  [](auto& d) {
                      for (auto& shape : d["shapes"]) {
                          if (shape.contains("resolution")) {
                              // The heights stay the 6 of the 2 by 3 sample while the resolution
                              // claims 100 million, so the reader has to compare the two counts
                              // instead of believing the resolution.
                              shape["resolution"] = {10000, 10000};
                          }
                      }
                  }),
         "does not have one height per sample: 6 heights for 10000 by 10000 samples"},
        {"a pair of three", SceneFormat::TEXT,
         modified(text, [](auto& d) { d["disabledIdPairs"][0].push_back(5); }), "is not a pair"},
        {"a pair that is an object", SceneFormat::TEXT,
         modified(text,
                  [](auto& d) {
                      // nlohmann turns a braced list of two-item lists that start with a string
                      // into an object, so this is {"a": "b"} and not an array in an array.
                      d["disabledNamePairs"][0] = {{"a", "b"}};
                  }),
         "is not a pair"},
        {"pairs that are no table", SceneFormat::TEXT,
         modified(text, [](auto& d) { d["disabledIdPairs"] = 3; }), "no table"},
        {"a group id beyond 32 bits", SceneFormat::TEXT,
         modified(text, [](auto& d) { d["geometries"][0]["groupIds"].push_back(1ull << 32); }),
         "\"groupIds\" is not a whole number"},
        {"a group name that is a number", SceneFormat::TEXT,
         modified(text, [](auto& d) { d["geometries"][0]["groupNames"].push_back(1); }),
         "\"groupNames\" is not a string"},
        {"more collision groups than a file holds", SceneFormat::TEXT,
         modified(text,
                  [](auto& d) {
                      // All 4097 items are the same id, so the limit has to apply to the items
                      // listed and not to the different groups they name.
                      d["geometries"][0]["groupIds"] =
                          std::vector<std::uint32_t>(kvoIO::maxSceneCollisionGroups + 1, 1);
                  }),
         "\"groupIds\" has more than 4096 items"},
        {"more disabled pairs than a file holds", SceneFormat::TEXT,
         modified(text,
                  [](auto& d) {
                      // One pair repeated 65537 times, again one entry over the limit although
                      // only a single distinct pair is named.
                      d["disabledNamePairs"] = std::vector<std::vector<std::string>>(
                          kvoIO::maxSceneDisabledPairs + 1, {"a", "b"});
                  }),
         "disables more than 65536 pairs"},
        {"assemblies nested one level too deep", SceneFormat::TEXT,
         modified(text, [](auto& d) { chainAssemblies(d, kvoIO::maxSceneNesting); }),
         "nests assemblies deeper than 1000 levels"},
        {"shape groups nested one level too deep", SceneFormat::TEXT,
         modified(text, [](auto& d) { chainShapeGroups(d, kvoIO::maxSceneNesting + 1); }),
         "nests shape groups deeper than 1000 levels"},
        {"a format that is an array", SceneFormat::TEXT,
         modified(text,
                  [](auto& d) {
                      d["format"] = {1, 2, 3};
                  }),
         "\"format\" is not a string"},
        {"a version that is a string", SceneFormat::TEXT,
         modified(text, [](auto& d) { d["version"] = "1"; }), "unknown scene version"},
    };
    for (const auto& c : cases) {
        // Each row gets a new, fully filled target, so a document that was partly applied before
        // its refusal has plenty of values to disturb, and no row can affect the next.
        Scene target;
        const auto before = written(target, SceneFormat::TEXT);
        std::string error;
        EXPECT_FALSE(
            kvoIO::readScene(c.bytes, c.format, *target.simulation, *target.assembly, &error))
            << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        // The target is compared through its written text, so a change shows if the writer records
        // it. Comparing inside EXPECT_TRUE keeps a failure from printing two whole documents.
        EXPECT_TRUE(written(target, SceneFormat::TEXT) == before) << c.name;
    }
}

// The parser is handed a run of blanks as one blank, so that it keeps no run whole; blanks in
// strings stay as they are, and a parse error names the line and column of the text as written.
TEST(SceneFileTest, RunsOfBlanksReadAsOneAndStringsKeepTheirs)
{
    Scene scene;
    // In the document the quote and the backslash are escaped. Code that overlooked the escapes
    // would take the string to end at the quote and would shorten the blanks after it.
    scene.assembly->setName("a  \t name \" with  \\ blanks  ");
    const auto text = written(scene, SceneFormat::TEXT);
    const std::string run(std::size_t{1} << 20, ' ');
    // Puts about a million blanks before the document, after the first comma that ends a line and
    // after the first opening bracket, with mixed line ends and a tab following the second run.
    const auto padded =
        run + replaced(replaced(text, ",\n", ",\n" + run + "\n\r\t"), "[", "[" + run);
    const auto copy = readBack(padded, SceneFormat::TEXT);
    EXPECT_EQ(copy.assembly->getName().str(), scene.assembly->getName().str());
    // Writing the copy has to give the unpadded text again, which shows that no blank outside a
    // string reached the scene.
    EXPECT_EQ(written(copy, SceneFormat::TEXT), text);

    const struct {
        std::string bytes;
        const char* position;
    } broken[] = {
        {"{\n\n\n     ]", "at line 4, column 6"},
        {"{\"format\":   \"a \\\"  b\" ,\n\t  \n  x", "at line 3, column 3"},
        {"\n" + run + "x", "at line 2, column 1048577"},
    };
    for (const auto& each : broken) {
        SCOPED_TRACE(each.position);
        kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
        kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly();
        std::string error;
        EXPECT_FALSE(
            kvoIO::readScene(each.bytes, SceneFormat::TEXT, *simulation, *assembly, &error));
        EXPECT_NE(error.find(each.position), std::string::npos) << error;
        // The bound shows that the message does not quote the surrounding text at length, even
        // when a million blanks come before the error.
        EXPECT_LE(error.size(), 220u);
    }
}

// A scene beyond a limit of scene files is refused by the writer with the reason, as the reader
// refuses it: deep nesting recurses into no crash. At the limit, it writes and reads back the
// same.
TEST(SceneFileTest, ScenesBeyondAFileLimitAreRefusedByTheWriterAsByTheReader)
{
    // `build` is a plain function pointer, so the builders below have to remain lambdas without
    // captures and get all they work on through their arguments.
    struct Case {
        const char* what;
        std::size_t count;
        // Builds `count` of the thing into the scene; the objects it makes are held in `kept`.
        void (*build)(kvoSDK::Simulation&, kvoSDK::Assembly&, std::size_t count,
                      std::vector<kvo::ref_ptr<kvo::Referenced>>& kept);
        std::size_t limit;
        // Compared only when `count` is above `limit`.
        std::string refusal;
    };
    const auto assemblies = [](kvoSDK::Simulation&, kvoSDK::Assembly& root, std::size_t count,
                               std::vector<kvo::ref_ptr<kvo::Referenced>>& kept) {
        kvoSDK::Assembly* parent = &root;
        // Counting starts at 1 because the root is the first level: a count of 1000 adds 999
        // assemblies. The root itself is not put in `kept`.
        for (std::size_t level = 1; level < count; ++level) {
            kvoSDK::AssemblyRef inner = new kvoSDK::Assembly("inner");
            parent->add(inner.get());
            parent = inner.get();
            kept.emplace_back(inner.get());
        }
    };
    const auto shapeGroups = [](kvoSDK::Simulation&, kvoSDK::Assembly& root, std::size_t count,
                                std::vector<kvo::ref_ptr<kvo::Referenced>>& kept) {
        kvoCollide::ShapeGroupRef top = new kvoCollide::ShapeGroup();
        kvoCollide::ShapeGroup* parent = top.get();
        // The top group is the first level and is kept too, so here `kept` ends up with exactly
        // `count` entries, each the parent of the one after it.
        kept.emplace_back(parent);
        for (std::size_t level = 1; level < count; ++level) {
            kvoCollide::ShapeGroupRef inner = new kvoCollide::ShapeGroup();
            parent->add(inner.get());
            parent = inner.get();
            kept.emplace_back(inner.get());
        }
        root.add(new kvoCollide::Geometry(top.get()));
    };
    const auto groups = [](kvoSDK::Simulation&, kvoSDK::Assembly& root, std::size_t count,
                           std::vector<kvo::ref_ptr<kvo::Referenced>>&) {
        auto* geometry = new kvoCollide::Geometry();
        // The ids run from 0 to count - 1 with no repeats, so the geometry really is in `count`
        // different groups: ids 0 to 4095 at the limit.
        for (std::uint32_t id = 0; id < count; ++id) {
            geometry->addGroup(id);
        }
        root.add(geometry);
    };
    const auto pairs = [](kvoSDK::Simulation& simulation, kvoSDK::Assembly&, std::size_t count,
                          std::vector<kvo::ref_ptr<kvo::Referenced>>&) {
        std::vector<std::pair<kvo::Name, kvo::Name>> named;
        for (std::size_t i = 0; i < count; ++i) {
            // The second name differs in every pair, so no two pairs are equal and the number of
            // disabled pairs does not depend on how repeats are treated.
            named.emplace_back(kvo::Name("a"), kvo::Name(std::to_string(i)));
        }
        simulation.getSpace()->disablePairs(named);
    };
    // The limits are written out as numbers here, while the reader's table uses the kvoIO
    // constants, so a changed constant needs a change in these rows as well. The two long chains
    // go far past the limit and must give the same refusal as a single extra level.
    const Case cases[] = {
        {"assemblies to the limit", 1000, assemblies, 1000, ""},
        {"assemblies one level too deep", 1001, assemblies, 1000,
         "the scene nests assemblies deeper than 1000 levels"},
        {"a chain of 8,000 assemblies", 8000, assemblies, 1000,
         "the scene nests assemblies deeper than 1000 levels"},
        {"shape groups to the limit", 1000, shapeGroups, 1000, ""},
        {"shape groups one level too deep", 1001, shapeGroups, 1000,
         "the scene nests shape groups deeper than 1000 levels"},
        {"a chain of 30,000 shape groups", 30000, shapeGroups, 1000,
         "the scene nests shape groups deeper than 1000 levels"},
        {"collision groups to the limit", 4096, groups, 4096, ""},
        {"one collision group more", 4097, groups, 4096,
         "the scene puts a geometry in more collision groups by id than 4096"},
        {"disabled pairs to the limit", 65536, pairs, 65536, ""},
        {"one disabled pair more", 65537, pairs, 65536,
         "the scene disables more pairs of group names than 65536"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
        kvoSDK::AssemblyRef root = new kvoSDK::Assembly("root");
        // Each level of a chain is held here, so that it can be let go of from its deepest end.
        std::vector<kvo::ref_ptr<kvo::Referenced>> kept;
        c.build(*simulation, *root, c.count, kept);
        for (const auto format : {SceneFormat::TEXT, SceneFormat::BINARY}) {
            std::string error;
            const auto bytes = kvoIO::writeScene(*simulation, *root, format, &error);
            if (c.count <= c.limit) {
                // ASSERT leaves the test at once, so the optional is not dereferenced below when
                // the writer gave nothing.
                ASSERT_TRUE(bytes.has_value()) << error;
                const auto copy = readBack(*bytes, format);
                // Equal bytes from a second write stand for an equal scene, without walking a
                // thousand levels to compare them.
                EXPECT_EQ(written(copy, format), *bytes);
            } else {
                EXPECT_FALSE(bytes.has_value());
                // The whole message is compared here, not a fragment as in the reader's table, so
                // any rewording has to be repeated in the rows above.
                EXPECT_EQ(error, c.refusal);
            }
        }
        // From the deepest level up, each release ends at its own level.
        for (std::size_t i = kept.size(); i > 1; --i) {
            // The cast tells which kind of chain this is. The builders for collision groups and
            // pairs keep nothing, so for them this loop does not run.
            if (auto* assembly = dynamic_cast<kvoSDK::Assembly*>(kept[i - 1].get())) {
                // A builder puts a single kind of object in `kept`, in order of depth, so the
                // entry before this one is its parent and has the same class, which is what the
                // static cast relies on.
                static_cast<kvoSDK::Assembly&>(*kept[i - 2]).remove(assembly);
            } else if (auto* group = dynamic_cast<kvoCollide::ShapeGroup*>(kept[i - 1].get())) {
                static_cast<kvoCollide::ShapeGroup&>(*kept[i - 2]).remove(group);
            }
            // The parent has already let go, so this drops the reference held here while the level
            // has no children left. With three levels kept, the third goes first, then the second,
            // and the first stays attached to the scene.
            kept.pop_back();
        }
    }
}
} // namespace
