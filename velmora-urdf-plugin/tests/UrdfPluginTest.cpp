/*
 * Feeds short URDF texts to the plugin and checks the document of declarations it makes: the
 * names, the order, the source positions, the number format and the errors for texts it refuses.
 * Most tests make a new UrdfPlugin and ErrorReporter, call parse() with the text and an import
 * that may be null, and compare printed members or the single reported error. Two tests parse
 * repeatedly with one plugin, because there the state kept between calls is what matters. The
 * small builders in between assemble URDF elements from strings, so that a table of cases can vary
 * one value at a time.
 */
#include "UrdfPluginImpl.h"
#include "UrdfTestSupport.h"

#include "velmora/ErrorReporter.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/Plugin.h"
#include "velmora/Plugins/Urdf/UrdfPlugin.h"
#include "velmora/StringParameterError.h"
#include "velmora/VarAssignment.h"
#include "velmora/VelmoraContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::Plugins::Urdf {
namespace {

using namespace test;

// The two names differ only in case, so a comparison that ignored case would merge the links, and
// the expected order B before b holds only for byte order (0x42 before 0x62).
const std::string twoLinkRobot = robot("<link name=\"b\"/><link name=\"B\"/>"
                                       "<joint name=\"j\" type=\"fixed\"><parent link=\"b\"/>"
                                       "<child link=\"B\"/></joint>");

// Gives the names in the order of the members. A member that is neither a model declaration nor an
// assignment is left out, so the list can be shorter than the members.
std::vector<std::string> memberNames(const std::vector<NodePtr>& members)
{
    std::vector<std::string> names;
    for (const auto& member : members) {
        if (const auto model = member->asModelDeclaration()) {
            names.push_back(model->getName());
        } else if (const auto assignment = member->asVarAssignment()) {
            names.push_back(assignment->getName());
        }
    }
    return names;
}

// Joins the segments with dots: Robotics, Robots and Robot give "Robotics.Robots.Robot". A model
// that extends nothing gives an empty string.
std::string extendsPath(const ModelDeclPtr& model)
{
    std::string path;
    for (const auto& segment : model->getExtendsSegments()) {
        path += (path.empty() ? "" : ".") + segment.text;
    }
    return path;
}

TEST(UrdfPlugin, ServesUrdfFilesByTheirText)
{
    UrdfPlugin plugin;
    EXPECT_EQ(plugin.getExtensions(), std::vector<std::string>{".urdf"});
    EXPECT_TRUE(plugin.wantsFileContents());

    Core::Api::VelmoraContext context({});
    registerUrdfPlugin(context);
    // The cast gives null when no plugin is found for the extension and also when one of another
    // class is registered for it, so both fail here.
    EXPECT_TRUE(std::dynamic_pointer_cast<UrdfPlugin>(context.findPlugin(".urdf")));
}

struct NameCase {
    const char* name;
    // Null stands for a text parsed without any import.
    ImportPtr import;
    std::string model;
};

TEST(UrdfPlugin, TheRobotIsNamedByTheLastAliasSegmentElseByTheUrdf)
{
    const std::vector<NameCase> cases{
        {"no import", nullptr, "arm"},
        {"no alias", importOf("arm.urdf"), "arm"},
        {"one segment", importOf("arm.urdf", {"Arm"}), "Arm"},
        {"three segments", importOf("arm.urdf", {"a", "b", "Left"}), "Left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UrdfPlugin plugin;
        ErrorReporter reporter;
        const auto document = unboundAtExit(plugin.parse(twoLinkRobot, c.import, reporter));
        ASSERT_TRUE(document);
        // A document alone is not enough: an error reported beside it would also fail the case.
        EXPECT_TRUE(reporter.getErrors().empty());
        const auto robotModel = document->getMembers().front()->asModelDeclaration();
        ASSERT_TRUE(robotModel);
        EXPECT_EQ(robotModel->getName(), c.model);
    }
}

// The robot first, then one link model per link in byte order of the names; the robot holds
// one member per link, typed by the link's model.
TEST(UrdfPlugin, TheDocumentDeclaresTheRobotThenItsLinksInNameOrder)
{
    UrdfPlugin plugin;
    ErrorReporter reporter;
    const auto document = unboundAtExit(plugin.parse(twoLinkRobot, nullptr, reporter));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->getSourceId(), "urdf");
    // The robot takes its name from the robot element, as there is no import here, and stays in
    // front although "B" sorts before "arm".
    EXPECT_EQ(memberNames(document->getMembers()), (std::vector<std::string>{"arm", "B", "b"}));
    const auto robotModel = document->getMembers()[0]->asModelDeclaration();
    EXPECT_EQ(extendsPath(robotModel), "Robotics.Robots.Robot");
    for (const auto& link : {document->getMembers()[1], document->getMembers()[2]}) {
        const auto model = link->asModelDeclaration();
        EXPECT_EQ(extendsPath(model), "Robotics.Links.RigidLink");
        EXPECT_EQ(model->getOwningDocument(), document);
    }
    const auto& members = robotModel->getMembers();
    // Guards the reads by index below, which have no range check. The robot may have more members
    // than the two links, since the joint adds its own.
    ASSERT_GE(members.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto member = members[i]->asVarAssignment();
        const auto name = i == 0 ? "B" : "b";
        // The member and the link's model share one name, so the first prints as "B is B". The
        // loop expects the links in the same order as their models in the document.
        EXPECT_EQ(printed(members[i]), std::string(name) + " is " + name + "\n");
        EXPECT_EQ(member->getOwningModel(), robotModel);
    }
}

// What a link, a joint or the robot becomes stands where its element begins, so that an error
// about it names that line of the file; a link's inertial, collision and visual elements have
// lines of their own.
TEST(UrdfPlugin, MembersStandAtTheElementsTheyComeFrom)
{
    const std::string text =
        "<robot name=\"arm\">\n"
        "  <link name=\"base\">\n"
        "    <inertial>\n"
        "      <mass value=\"1\"/>\n"
        "      <inertia ixx=\"1\" iyy=\"1\" izz=\"1\" ixy=\"0\" ixz=\"0\" "
        "iyz=\"0\"/>\n"
        "    </inertial>\n"
        "    <collision><geometry><box size=\"1 1 1\"/></geometry></collision>\n"
        "\t<visual><geometry><sphere radius=\"1\"/></geometry></visual>\n"
        "  </link>\n"
        "  <link name=\"tip\"/>\n"
        "  <joint name=\"j\" type=\"fixed\">\n"
        "    <parent link=\"base\"/><child link=\"tip\"/>\n"
        "  </joint>\n"
        "</robot>\n";
    UrdfPlugin plugin;
    ErrorReporter reporter;
    const auto document = unboundAtExit(plugin.parse(text, nullptr, reporter));
    ASSERT_TRUE(document);
    // Finds a declaration of the document by name. An unknown name gives a null pointer, which the
    // callers use without a check, so they may ask only for models the text yields.
    const auto model = [&](const std::string& name) {
        for (const auto& member : document->getMembers()) {
            if (const auto declaration = member->asModelDeclaration();
                declaration && declaration->getName() == name) {
                return declaration;
            }
        }
        return ModelDeclPtr{};
    };
    // The last token of the target of the first member of `owner` whose target is `target`.
    const auto placeOf = [&](const std::string& owner, const std::string& target) {
        // Every member before the wanted one is read as an assignment without a check, so this
        // suits only models made of assignments, such as the robot and its links here.
        for (const auto& member : model(owner)->getMembers()) {
            const auto assignment = member->asVarAssignment();
            std::string path;
            for (const auto& segment : assignment->getTargetSegments()) {
                path += (path.empty() ? "" : ".") + segment.text;
            }
            if (path == target) {
                // For a target of several segments the last one counts: with inertia.mass it is
                // the token mass whose line and column are returned.
                const auto& last = assignment->getTargetSegments().back();
                return SourcePosition{last.line, last.column};
            }
        }
        // A target that is not found gives a default position instead of a failure, and the
        // comparison in the loop below then reports the case.
        return SourcePosition{};
    };
    const auto robotName = model("arm")->getNameToken();
    EXPECT_EQ((SourcePosition{robotName.line, robotName.column}), (SourcePosition{1, 1}));
    const auto linkName = model("base")->getNameToken();
    EXPECT_EQ((SourcePosition{linkName.line, linkName.column}), (SourcePosition{2, 3}));
    const struct {
        std::string owner;
        std::string target;
        SourcePosition place;
    } cases[] = {
        {"arm", "base", {2, 3}},
        {"base", "inertia.mass", {3, 5}},
        {"base", "contact_geometry", {7, 5}},
        // A tab counts one column.
        {"base", "visual", {8, 2}},
        {"arm", "j", {11, 3}},
        {"arm", "j.links", {11, 3}},
        {"base", "j_mc", {11, 3}},
        {"tip", "j_mc", {11, 3}},
        {"arm", "tip.inertia.mass", {10, 3}},
        {"arm", "base_tip_kinematic_lock", {2, 3}},
        {"arm", "reference_body", {2, 3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(placeOf(c.owner, c.target), c.place) << c.owner << " " << c.target;
    }
}

// The plugin keeps its working tables in an object that outlives a parse. The test looks at them
// after a first parse, after a second one of the same text and after a refused one, since links
// left over from one robot would otherwise turn up in the next.
TEST(UrdfPlugin, EveryParseStartsFromEmptyTables)
{
    UrdfPlugin plugin;
    ErrorReporter reporter;
    const auto first = unboundAtExit(plugin.parse(twoLinkRobot, nullptr, reporter));
    // A reference to the plugin's own object, so each later line sees the tables as the latest
    // parse left them.
    const auto& impl = plugin.impl();
    EXPECT_TRUE(impl.linkDeclarations().empty());
    EXPECT_TRUE(impl.kinematicGroups().empty());
    EXPECT_TRUE(impl.kinematicGroupRoot().empty());
    const auto second = unboundAtExit(plugin.parse(twoLinkRobot, nullptr, reporter));
    ASSERT_TRUE(first && second);
    // Equal output shows that the first parse left nothing behind that changes the second.
    EXPECT_EQ(printed(second), printed(first));
    EXPECT_TRUE(impl.linkDeclarations().empty());

    // The refused text takes another way out of parse(), which has to leave the tables empty too.
    EXPECT_FALSE(unboundAtExit(plugin.parse("<robot/>", nullptr, reporter)));
    EXPECT_TRUE(impl.linkDeclarations().empty());
}

TEST(UrdfPlugin, PrecisionTakesEffectAtTheNextParse)
{
    // Both numbers show the precision: 1.5 has to be padded with zeros, while 0.7071 has to lose a
    // digit when three decimals are asked for.
    const auto text =
        robot("<link name=\"a\"><inertial><mass value=\"1.5\"/><inertia ixx=\"0.7071\" "
              "ixy=\"0\" ixz=\"0\" iyy=\"0\" iyz=\"0\" izz=\"0\"/></inertial></link>");
    UrdfPlugin plugin;
    ErrorReporter reporter;
    const auto before = printed(unboundAtExit(plugin.parse(text, nullptr, reporter)));
    // Without a call to setPrecision() numbers are written with ten decimals.
    EXPECT_NE(before.find("inertia.mass: 1.5000000000\n"), std::string::npos) << before;
    // The same plugin is used again, and the document made before is already printed, so only the
    // second text can show the new setting: 1.5 becomes 1.500 and 0.7071 becomes 0.707.
    plugin.setPrecision(3);
    const auto after = printed(unboundAtExit(plugin.parse(text, nullptr, reporter)));
    EXPECT_NE(after.find("inertia.mass: 1.500\n"), std::string::npos) << after;
    EXPECT_NE(after.find("inertia.tensor.e00: 0.707\n"), std::string::npos) << after;
    // A precision of 101 is refused with an exception and not cut down to a smaller one.
    EXPECT_THROW(plugin.setPrecision(101), std::runtime_error);
}

struct RejectCase {
    const char* name;
    ImportPtr import;
    // The line, the column and the source id give the place of the error in the importing file,
    // not in the URDF text.
    std::uint64_t line;
    std::uint64_t column;
    std::string sourceId;
    // The whole parameter of the error: the path as the import wrote it, or "urdf" without one,
    // then a colon and the reason.
    std::string parameter;
};

// Beyond urdfdom's own rejections: a link without a name, which urdfdom keeps.
TEST(UrdfPlugin, ALinkWithoutANameIsRejected)
{
    UrdfPlugin plugin;
    ErrorReporter reporter;
    EXPECT_FALSE(unboundAtExit(plugin.parse(robot("<link/>"), nullptr, reporter)));
    // An assertion and not an expectation, because the next statement reads the first error and an
    // empty list has none.
    ASSERT_EQ(reporter.getErrors().size(), 1u);
    EXPECT_EQ(
        std::dynamic_pointer_cast<StringParameterError>(reporter.getErrors()[0])->getParameter(),
        "urdf: a link has no name");
}

// A rejected text gives no document and one 10024 at the import's path token, or at 0:0 of
// "urdf" without an import.
TEST(UrdfPlugin, RejectedTextIsReportedAtTheImport)
{
    // The reason is the same in both cases, as the text is; only the place and the prefix depend
    // on the import.
    const std::string reason = "No name given for the robot.";
    const std::vector<RejectCase> cases{
        {"imported", importOf("robots/arm.urdf"), 4, 8, "importer.velmora",
         "robots/arm.urdf: " + reason},
        {"no import", nullptr, 0, 0, "urdf", "urdf: " + reason},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UrdfPlugin plugin;
        ErrorReporter reporter;
        EXPECT_FALSE(unboundAtExit(plugin.parse("<robot/>", c.import, reporter)));
        const auto errors = reporter.getErrors();
        ASSERT_EQ(errors.size(), 1u);
        const auto error = std::dynamic_pointer_cast<StringParameterError>(errors[0]);
        // An error of another class makes the cast null, and the test stops here before reading
        // through it.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->getErrorCode(), 10024u);
        EXPECT_EQ(error->getLine(), c.line);
        EXPECT_EQ(error->getColumn(), c.column);
        EXPECT_EQ(error->getSourceId(), c.sourceId);
        EXPECT_EQ(error->getParameter(), c.parameter);
    }
}

struct SenselessNumberCase {
    const char* name;
    std::string elements;
    std::string parameter;    // empty: the document is made
    // The default lets the rejected cases leave the field out. An accepted case may leave it empty
    // too, and then only the absence of errors is checked.
    std::string written = {}; // a line of the document made
};

// A complete inertia element with harmless values, so that a case about the mass can fail only for
// its mass.
const std::string unitInertia =
    "<inertia ixx=\"1\" ixy=\"0\" ixz=\"0\" iyy=\"1\" iyz=\"0\" izz=\"1\"/>";

// The mass is passed as text, because values such as 1e999 have no double that could be turned
// back into that text.
std::string massiveLink(const std::string& mass, const std::string& inertiaElement = unitInertia)
{
    return "<link name=\"a\"><inertial><mass value=\"" + mass + "\"/>" + inertiaElement +
           "</inertial></link>";
}

// The limit element is written for every type, also for a continuous joint, so a case can show
// that its limits are ignored. The defaults 0 and 1 form a valid range, which leaves the axis as
// the only thing an axis case can fail for.
std::string movingJoint(const std::string& type, const std::string& axis,
                        const std::string& lower = "0", const std::string& upper = "1")
{
    return "<link name=\"a\"/><link name=\"b\"/><joint name=\"j\" type=\"" + type +
           "\"><parent link=\"a\"/><child link=\"b\"/><axis xyz=\"" + axis + "\"/><limit lower=\"" +
           lower + "\" upper=\"" + upper + "\" effort=\"1\" velocity=\"1\"/></joint>";
}

// A mass or inertia too large for a number, which urdfdom kept as 0, an axis without a
// direction (one that writes as zeros), which gave a zero axis and normal, and a range whose
// lower limit lies above its upper, which no position lies in, are 10024 naming the element. Negative masses and inertias are numbers: the engine refuses them later.
TEST(UrdfPlugin, NumbersWithoutPhysicalSenseAreRejectedNamingTheElement)
{
    // The message has two parts: the number that could not be read, then this sentence, which
    // names the link.
    const std::string readError = "Could not parse inertial element for Link [a]";
    // The cases come in pairs around each border. With ten decimals an axis of 1e-200 writes as
    // zeros and is refused, while 1e-10 writes as 0.0000000001 and passes. A lower limit of 0.5 is
    // refused above 0.25 but passes when the upper is 0.5 as well. The number 1e999 is too large
    // and refused, while 1e-999 is too small and passes as zero.
    const std::vector<SenselessNumberCase> cases{
        {"a mass of 1e999", massiveLink("1e999"),
         "urdf: Inertial: mass [1e999] is not a float; " + readError},
        {"a mass of -1e999", massiveLink("-1e999"),
         "urdf: Inertial: mass [-1e999] is not a float; " + readError},
        {"an inertia of 1e999",
         massiveLink("1", "<inertia ixx=\"1\" ixy=\"0\" ixz=\"0\" iyy=\"1\" iyz=\"0\" "
                          "izz=\"1e999\"/>"),
         "urdf: Inertial: inertia element izz is not a valid double; " + readError},
        {"a revolute axis 0 0 0", movingJoint("revolute", "0 0 0"),
         "urdf: joint j: the axis 0 0 0 has no direction"},
        {"a prismatic axis 0 0 0", movingJoint("prismatic", "0 0 0"),
         "urdf: joint j: the axis 0 0 0 has no direction"},
        {"a continuous axis 0 0 0", movingJoint("continuous", "0 0 0"),
         "urdf: joint j: the axis 0 0 0 has no direction"},
        {"an axis that writes as zeros", movingJoint("revolute", "0 0 1e-200"),
         "urdf: joint j: the axis 0 0 1e-200 has no direction"},
        {"the shortest axis that writes", movingJoint("revolute", "0 0 1e-10"), "",
         "j_mc.main_axis.z: 0.0000000001"},
        {"a fixed joint's axis is not read",
         "<link name=\"a\"/><link name=\"b\"/><joint name=\"j\" type=\"fixed\"><parent "
         "link=\"a\"/><child link=\"b\"/><axis xyz=\"0 0 0\"/></joint>",
         ""},
        {"a revolute joint's lower limit above its upper",
         movingJoint("revolute", "0 0 1", "1", "-1"),
         "urdf: joint j: the lower limit 1 lies above the upper limit -1"},
        {"a prismatic joint's lower limit above its upper",
         movingJoint("prismatic", "0 0 1", "0.5", "0.25"),
         "urdf: joint j: the lower limit 0.5 lies above the upper limit 0.25"},
        {"equal limits", movingJoint("revolute", "0 0 1", "0.5", "0.5"), "",
         "j.range.start: 0.5000000000"},
        {"a continuous joint's limits are not read", movingJoint("continuous", "0 0 1", "1", "-1"),
         ""},
        {"a negative mass", massiveLink("-2"), ""},
        {"a negative inertia",
         massiveLink("1", "<inertia ixx=\"-1\" ixy=\"0\" ixz=\"0\" iyy=\"1\" iyz=\"0\" "
                          "izz=\"1\"/>"),
         ""},
        {"a mass too small for a number is zero", massiveLink("1e-999"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UrdfPlugin plugin;
        ErrorReporter reporter;
        const auto document = unboundAtExit(plugin.parse(robot(c.elements), nullptr, reporter));
        // The empty parameter marks a case that has to be accepted; the others go on to the check
        // for a rejection after this block.
        if (c.parameter.empty()) {
            ASSERT_TRUE(document);
            EXPECT_TRUE(reporter.getErrors().empty());
            // An empty written text is found at position 0 of any document, so this line also
            // holds for the cases that name no line.
            EXPECT_NE(printed(document).find(c.written), std::string::npos) << c.written;
            continue;
        }
        expectRejected(document, reporter, c.parameter);
    }
}

} // namespace
} // namespace velmora::Plugins::Urdf
