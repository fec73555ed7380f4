/*
 * Checks the URDF reader from three sides: how deeply the elements of a text nest, which reason a
 * refused text gives, and what happens to urdfdom's console meanwhile. The first two tests run
 * tables of cases, each under its own trace name, so a failure tells which text caused it and the
 * remaining cases still run. Small helpers build the repetitive XML: runs of nested tags and fixed
 * joints between two links. The last test reads one good text and two bad ones in a row, and
 * compares the global console state before and after all three.
 */
#include "UrdfReader.h"
#include "UrdfPluginImpl.h"

#include "velmora/LogCapture.h"

#include <console_bridge/console.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::Plugins::Urdf {
namespace {

// Puts all opening texts before all closing ones, so nested(2, "<a>", "</a>") gives
// "<a><a></a></a>"; a depth of 0 gives an empty string.
std::string nested(std::size_t depth, const std::string& open, const std::string& close)
{
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += open;
    }
    for (std::size_t i = 0; i < depth; ++i) {
        text += close;
    }
    return text;
}

// The expected depth is the largest number of elements open at once, not the number of elements in
// the text.
struct DepthCase {
    const char* name;
    std::string text;
    std::size_t depth;
};

TEST(UrdfReader, NestingDepthCountsEveryElementTheXmlReaderWouldEnter)
{
    // A self-closing element counts as a level of its own: in the sibling case b, c and d each
    // stand at level 2 inside a, so the result is 2, not 4. The stray end tag must not take the
    // count below zero, or the a and b after it would reach only 1. In the last case the extra
    // element comes after all ten are closed, at level 1, so the maximum stays 10.
    const std::vector<DepthCase> cases{
        {"empty", "", 0},
        {"text only", "no elements here > < 1", 0},
        {"one element", "<robot name=\"r\"/>", 1},
        {"siblings do not nest", "<a><b/><c/><d></d></a>", 2},
        {"three deep", "<a><b><c/></b></a>", 3},
        {"declaration and comment", "<?xml version=\"1.0\"?><!-- <a><b><c> --><a/>", 1},
        {"character data", "<a><![CDATA[<b><c><d>]]></a>", 1},
        {"document type", "<!DOCTYPE robot><a><b/></a>", 2},
        {"quoted \">\" and \"/>\" in attributes", "<a x=\">\" y='/>'><b/></a>", 2},
        {"unclosed elements nest", "<a><b><c><d>", 4},
        {"a stray end tag at the top", "</a><a><b/></a>", 2},
        {"names of any byte from 127", "<\xc3\xa9><_x></_x></\xc3\xa9>", 2},
        {"\"<\" before a blank opens nothing", "< a>< b>", 0},
        {"an unclosed quote swallows the rest", "<a x=\"<b><c>", 1},
        {"deep", nested(300, "<a>", "</a>"), 300},
        {"deep, self-closing at the bottom", nested(10, "<a>", "</a>") + "<a/>", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(elementNestingDepth(c.text), c.depth);
    }
}

// A fixed joint from `parent` to `child`, named after both.
std::string joint(const std::string& parent, const std::string& child)
{
    // The two names may be equal: joint("b", "b") makes a joint b_b whose parent and child are the
    // same link.
    return "<joint name=\"" + parent + "_" + child + "\" type=\"fixed\"><parent link=\"" + parent +
           "\"/><child link=\"" + child + "\"/></joint>";
}

struct RejectionCase {
    const char* name;
    std::string text;
    // Compared with the whole message, so a changed prefix or position fails the case too.
    std::string reason;
};

// The reason urdfdom gives, with the XML reader's position for malformed text.
TEST(UrdfReader, RejectedTextRaisesWithUrdfdomsReason)
{
    // Without a joint these are two roots; one joint from a to b leaves a as the only root.
    const std::string twoLinks = "<link name=\"a\"/><link name=\"b\"/>";
    // The order of the checks shows in the reasons. The 300 nested elements lie inside the robot
    // element, which makes 301 against a limit of 256. Two links that are each other's child leave
    // no root, yet the loop is what gets reported. In the last case link c is never declared, but
    // a, b and c form a ring below the root, and again the loop is named rather than the missing
    // link.
    const std::vector<RejectionCase> cases{
        {"empty", "", "Error document empty."},
        {"malformed", "<robot name=\"r\">\n<link name=\"a\">\n</robot>",
         "Error reading end tag. (line 3, column 1)"},
        {"no robot", "<world name=\"w\"/>", "Could not find the 'robot' element in the xml file"},
        {"no robot name", "<robot/>", "No name given for the robot."},
        {"no link", "<robot name=\"r\"/>", "No link elements found in urdf file"},
        {"another version", "<robot name=\"r\" version=\"2.0\"><link name=\"a\"/></robot>",
         "Invalid 'version' specified; only version 1.0 is currently supported"},
        {"duplicate links", "<robot name=\"r\"><link name=\"a\"/><link name=\"a\"/></robot>",
         "link 'a' is not unique."},
        {"missing link",
         "<robot name=\"r\"><link name=\"a\"/><joint name=\"j\" type=\"fixed\"><parent "
         "link=\"a\"/><child link=\"c\"/></joint></robot>",
         "Failed to build tree: child link [c] of joint [j] not found"},
        {"two roots", "<robot name=\"r\">" + twoLinks + "</robot>",
         "Failed to find root link: Two root links found: [a] and [b]"},
        {"revolute without limits",
         "<robot name=\"r\">" + twoLinks +
             "<joint name=\"j\" type=\"revolute\"><parent link=\"a\"/><child "
             "link=\"b\"/></joint></robot>",
         "Joint [j] is of type REVOLUTE but it does not specify limits; joint xml is not "
         "initialized correctly"},
        {"nested too deep", "<robot name=\"r\">" + nested(300, "<x>", "</x>") + "</robot>",
         "elements nested 301 deep, more than the 256 allowed"},
        // urdfdom would hold these links in a cycle that is never released.
        {"a link its own child",
         "<robot name=\"r\">" + twoLinks + joint("a", "b") + joint("b", "b") + "</robot>",
         "joints form a loop through link [b]"},
        {"two links each other's child, no root",
         "<robot name=\"r\">" + twoLinks + joint("a", "b") + joint("b", "a") + "</robot>",
         "joints form a loop through link [a]"},
        {"a loop below the root, a missing link in it",
         "<robot name=\"r\"><link name=\"root\"/>" + twoLinks + joint("root", "a") +
             joint("b", "c") + joint("a", "b") + joint("c", "a") + "</robot>",
         "joints form a loop through link [a]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            readUrdf(c.text);
            // Reached only when nothing was thrown; it records the failure and lets the loop go on
            // to the next case.
            ADD_FAILURE() << "accepted";
        } catch (const RejectedUrdf& rejected) {
            EXPECT_EQ(std::string(rejected.what()), c.reason);
        }
    }
}

// urdfdom's console goes to the debug log while it reads, and back to whatever it was after,
// also when the text is rejected. Its errors make the reason of a rejection, also those of an
// inertial element it could not read but kept as zeros.
TEST(UrdfReader, UrdfdomsConsoleIsTakenInOnlyWhileReading)
{
    // The output handler and log level are global to console_bridge, so they are noted before the
    // first read.
    const auto handlerBefore = console_bridge::getOutputHandler();
    const auto levelBefore = console_bridge::getLogLevel();
    log::LogCapture capture(spdlog::level::debug);
    EXPECT_TRUE(readUrdf("<robot name=\"r\"><link name=\"a\"/></robot>").model);
    EXPECT_TRUE(capture.contains("URDF reader: urdfdom: successfully added a new link 'a'"));
    try {
        // The mass causes two errors, one for the value and one for the inertial element around
        // it; the reason joins them in that order with "; ".
        readUrdf("<robot name=\"r\"><link name=\"a\"><inertial><mass value=\"x\"/></inertial>"
                 "</link></robot>");
        ADD_FAILURE() << "accepted";
    } catch (const RejectedUrdf& rejected) {
        EXPECT_EQ(
            std::string(rejected.what()),
            "Inertial: mass [x] is not a float; Could not parse inertial element for Link [a]");
    }
    // The error belongs to the reason of the rejection and must not show up in the log as well.
    EXPECT_FALSE(capture.contains("URDF reader: Could not parse inertial element for Link [a]"));
    // A second rejection, this time for the missing robot name, so the checks below cover one
    // accepted and two refused texts.
    EXPECT_THROW(readUrdf("<robot/>"), RejectedUrdf);
    EXPECT_EQ(console_bridge::getOutputHandler(), handlerBefore);
    EXPECT_EQ(console_bridge::getLogLevel(), levelBefore);
}

} // namespace
} // namespace velmora::Plugins::Urdf
