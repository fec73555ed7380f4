#include "UrdfReader.h"

#include "UrdfPluginImpl.h"

#include "velmora/Log.h"

#include <console_bridge/console.h>
#include <fmt/format.h>
#include <tinyxml.h>
#include <urdf_parser/urdf_parser.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <unordered_map>
#include <vector>

namespace velmora::Plugins::Urdf {

namespace {

// An element starts at "<" followed by a letter, "_" or any byte from 127 on.
bool startsElement(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 127;
}

// The position after the first `end` at or after `from`; the end of the text without one.
std::size_t pastNext(std::string_view text, std::size_t from, std::string_view end)
{
    const auto found = text.find(end, from);
    return found == std::string_view::npos ? text.size() : found + end.size();
}

// Takes in urdfdom's console output while it lives: error lines are kept, every other line
// goes to the log at debug level. urdfdom logs through one process-wide channel, so the
// handler is one static object that forwards to the capture in place.
class ConsoleCapture {
public:
    ConsoleCapture()
        : m_previousLevel(console_bridge::getLogLevel())
    {
        handler().m_capture = this;
        console_bridge::useOutputHandler(&handler());
        console_bridge::setLogLevel(console_bridge::CONSOLE_BRIDGE_LOG_DEBUG);
    }
    ~ConsoleCapture()
    {
        console_bridge::setLogLevel(m_previousLevel);
        console_bridge::restorePreviousOutputHandler();
        handler().m_capture = nullptr;
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const std::vector<std::string>& errors() const { return m_errors; }

private:
    class Handler : public console_bridge::OutputHandler {
    public:
        void log(const std::string& text, console_bridge::LogLevel level, const char*, int) override
        {
            if (m_capture != nullptr && level == console_bridge::CONSOLE_BRIDGE_LOG_ERROR) {
                m_capture->m_errors.push_back(text);
            } else {
                VELMORA_LOG_DEBUG("URDF reader: {}", text);
            }
        }
        ConsoleCapture* m_capture = nullptr;
    };

    static Handler& handler()
    {
        static Handler instance;
        return instance;
    }

    console_bridge::LogLevel m_previousLevel;
    std::vector<std::string> m_errors;
};

// The line and column of the XML reader's fault in the text; empty when the text is well-formed
// XML, or when the reader knows no position (an empty text).
std::string xmlFault(const TiXmlDocument& document)
{
    if (!document.Error() || document.ErrorRow() <= 0) {
        return {};
    }
    return fmt::format(" (line {}, column {})", document.ErrorRow(), document.ErrorCol());
}

// A link that the joints of the robot element lead back to, from parent to child; empty when
// they form no loop or the text is not well-formed XML. Only the joints' parent and child names
// count: whether the links exist is urdfdom's to judge.
std::optional<std::string> linkInJointLoop(const TiXmlDocument& document)
{
    const auto* robot = document.FirstChildElement("robot");
    if (document.Error() || robot == nullptr) {
        return std::nullopt;
    }
    // The parents in the order their first joint names them, and each parent's children.
    std::vector<std::string> parents;
    std::unordered_map<std::string, std::vector<std::string>> children;
    for (const auto* joint = robot->FirstChildElement("joint"); joint != nullptr;
         joint = joint->NextSiblingElement("joint")) {
        const auto* parent = joint->FirstChildElement("parent");
        const auto* child = joint->FirstChildElement("child");
        const char* parentName = parent == nullptr ? nullptr : parent->Attribute("link");
        const char* childName = child == nullptr ? nullptr : child->Attribute("link");
        if (parentName == nullptr || childName == nullptr) {
            continue;
        }
        auto [entry, added] = children.try_emplace(parentName);
        if (added) {
            parents.emplace_back(parentName);
        }
        entry->second.emplace_back(childName);
    }
    // Depth first from every parent with an explicit stack: a link met again while it is still
    // on the path closes a loop.
    enum class PathMark { OnPath, Done };
    std::unordered_map<std::string, PathMark> marks;
    struct Step {
        const std::string* link;
        std::size_t nextChild;
    };
    for (const auto& start : parents) {
        if (marks.contains(start)) {
            continue;
        }
        std::vector<Step> path{{&start, 0}};
        marks.emplace(start, PathMark::OnPath);
        while (!path.empty()) {
            auto& step = path.back();
            const auto found = children.find(*step.link);
            if (found == children.end() || step.nextChild == found->second.size()) {
                marks[*step.link] = PathMark::Done;
                path.pop_back();
                continue;
            }
            const auto& child = found->second[step.nextChild++];
            const auto [mark, first] = marks.try_emplace(child, PathMark::OnPath);
            if (first) {
                path.push_back({&child, 0});
            } else if (mark->second == PathMark::OnPath) {
                return child;
            }
        }
    }
    return std::nullopt;
}

SourcePosition positionOf(const TiXmlNode* node)
{
    if (node == nullptr || node->Row() <= 0 || node->Column() <= 0) {
        return {};
    }
    return {static_cast<std::uint64_t>(node->Row()), static_cast<std::uint64_t>(node->Column())};
}

// Where the robot element, its links with their first inertial, collision and visual elements,
// and its joints begin; nothing when the text is not well-formed XML.
ElementPositions elementPositions(const TiXmlDocument& document)
{
    ElementPositions positions;
    const auto* robot = document.FirstChildElement("robot");
    if (document.Error() || robot == nullptr) {
        return positions;
    }
    positions.robot = positionOf(robot);
    for (const auto* link = robot->FirstChildElement("link"); link != nullptr;
         link = link->NextSiblingElement("link")) {
        if (const char* name = link->Attribute("name")) {
            positions.links.try_emplace(
                name, ElementPositions::Link{positionOf(link),
                                             positionOf(link->FirstChildElement("inertial")),
                                             positionOf(link->FirstChildElement("collision")),
                                             positionOf(link->FirstChildElement("visual"))});
        }
    }
    for (const auto* joint = robot->FirstChildElement("joint"); joint != nullptr;
         joint = joint->NextSiblingElement("joint")) {
        if (const char* name = joint->Attribute("name")) {
            positions.joints.try_emplace(name, positionOf(joint));
        }
    }
    return positions;
}

// How urdfdom begins its report of an inertial element it could not read.
constexpr std::string_view unreadInertial = "Could not parse inertial element";

std::string joinedReasons(const std::vector<std::string>& errors)
{
    if (errors.empty()) {
        return "urdfdom accepted no robot";
    }
    std::string reason;
    for (const auto& error : errors) {
        reason += reason.empty() ? error : "; " + error;
    }
    return reason;
}

} // namespace

std::size_t elementNestingDepth(std::string_view text)
{
    std::size_t depth = 0;
    std::size_t deepest = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        const auto rest = text.substr(i);
        if (rest.starts_with("<!--")) {
            i = pastNext(text, i + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            i = pastNext(text, i + 9, "]]>");
        } else if (rest.starts_with("</")) {
            depth -= depth > 0 ? 1 : 0;
            i = pastNext(text, i + 2, ">");
        } else if (rest.size() < 2 || !startsElement(static_cast<unsigned char>(rest[1]))) {
            // Declarations, document types and anything else the reader skips to its ">".
            i = pastNext(text, i + 1, ">");
        } else {
            deepest = std::max(deepest, ++depth);
            // The start tag ends at the first ">" outside a quoted attribute value; "/>"
            // closes the element at once.
            std::size_t j = i + 1;
            while (j < text.size() && text[j] != '>') {
                if (text[j] == '"' || text[j] == '\'') {
                    const auto close = text.find(text[j], j + 1);
                    j = close == std::string_view::npos ? text.size() : close + 1;
                } else {
                    ++j;
                }
            }
            if (j < text.size() && text[j - 1] == '/') {
                --depth;
            }
            i = j + 1;
        }
    }
    return deepest;
}

UrdfRead readUrdf(const std::string& text)
{
    if (const auto depth = elementNestingDepth(text); depth > maximumNesting) {
        throw RejectedUrdf(fmt::format("elements nested {} deep, more than the {} allowed", depth,
                                       maximumNesting));
    }
    // The XML reader's view of the text: for loops in the joints, for the position of a fault
    // when urdfdom rejects the text, and for where the elements it maps stand.
    TiXmlDocument document;
    // Columns count a tab as one, as they do in model text.
    document.SetTabSize(1);
    document.Parse(text.c_str());
    if (const auto link = linkInJointLoop(document)) {
        throw RejectedUrdf(fmt::format("joints form a loop through link [{}]", *link));
    }
    urdf::ModelInterfaceSharedPtr model;
    std::vector<std::string> errors;
    {
        ConsoleCapture capture;
        try {
            model = urdf::parseURDF(text);
        } catch (const std::exception& error) {
            errors = capture.errors();
            errors.emplace_back(error.what());
        }
        if (!model && errors.empty()) {
            errors = capture.errors();
        }
        // urdfdom keeps a link whose inertial element it could not read (a mass of 1e999) with
        // zeros for its numbers: a rejection all the same.
        const auto& reported = capture.errors();
        if (model && std::any_of(reported.begin(), reported.end(), [](const std::string& error) {
                return error.starts_with(unreadInertial);
            })) {
            errors = reported;
            model.reset();
        }
        if (model) {
            for (const auto& error : reported) {
                VELMORA_LOG_DEBUG("URDF reader: {}", error);
            }
        }
    }
    if (!model) {
        throw RejectedUrdf(joinedReasons(errors) + xmlFault(document));
    }
    return {model, elementPositions(document)};
}

} // namespace velmora::Plugins::Urdf
