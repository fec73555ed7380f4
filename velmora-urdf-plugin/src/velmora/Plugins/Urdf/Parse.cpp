#include "UrdfPluginImpl.h"

#include "UrdfReader.h"

#include "velmora/Constant.h"
#include "velmora/Document.h"
#include "velmora/EchoedText.h"
#include "velmora/ErrorReporter.h"
#include "velmora/Import.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/NodeBuilders.h"
#include "velmora/Plugin.h"
#include "velmora/StringParameterError.h"
#include "velmora/VarAssignment.h"

#include <fmt/format.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::Plugins::Urdf {

namespace {

namespace fs = std::filesystem;

const std::string sourceId = "urdf";

// Empties the tables of a parse when it ends, also by an exception.
class ClearOnExit {
public:
    explicit ClearOnExit(std::function<void()> clear)
        : m_clear(std::move(clear))
    {}
    ~ClearOnExit() { m_clear(); }
    ClearOnExit(const ClearOnExit&) = delete;
    ClearOnExit& operator=(const ClearOnExit&) = delete;

private:
    std::function<void()> m_clear;
};

// The model name: the import's last alias segment, else the robot's own name.
std::string modelName(const ImportPtr& import, const urdf::ModelInterface& model)
{
    if (import && !import->getAliasSegments().empty()) {
        return import->getAliasSegments().back().text;
    }
    return model.getName();
}

// The directory of the imported URDF file, made absolute; none without an import.
std::optional<fs::path> urdfDirectory(const ImportPtr& import)
{
    if (!import) {
        return std::nullopt;
    }
    return fs::absolute(fs::path(import->getPath())).parent_path();
}

void report(ErrorReporter& reporter, const ImportPtr& import, const std::string& reason)
{
    if (!import) {
        reporter.reportError(InvalidUrdfFile::create(0, 0, sourceId, sourceId + ": " + reason));
        return;
    }
    const auto& token = import->getPathToken();
    reporter.reportError(InvalidUrdfFile::create(token.line, token.column, import->getSourceId(),
                                                 import->getPath() + ": " + reason));
}

// Refuses a name longer than a plug-in takes into model text, naming it cut short.
void requireShortName(const std::string& kind, const std::string& name)
{
    if (name.size() > maxImportedNameBytes) {
        throw RejectedUrdf(fmt::format("{} {}: the name has {} bytes, more than the {} a name may "
                                       "have",
                                       kind, echoed(name, 40), name.size(), maxImportedNameBytes));
    }
}

// The links in ascending byte order of their names (urdfdom keeps them in such a table).
std::vector<urdf::LinkSharedPtr> linksByName(const urdf::ModelInterface& model)
{
    std::vector<urdf::LinkSharedPtr> links;
    links.reserve(model.links_.size());
    for (const auto& [name, link] : model.links_) {
        links.push_back(link);
    }
    return links;
}

} // namespace

void UrdfPluginImpl::placeByRoot(const urdf::Link& root, const ModelDeclPtr& robot)
{
    setPosition(linkPositions(root.name).link);
    robot->addMember(valueAssignment({identifier("reference_body")}, identifier(root.name)));
    if (root.name == worldLink) {
        const auto& declaration = m_linkDeclarations.at(root.name);
        declaration->addMember(
            valueAssignment({identifier("is_dynamic")}, placed(Token::fromBool(false))));
    }
}

void UrdfPluginImpl::setPrecision(std::int32_t precision)
{
    if (precision < 0 || precision > maximumPrecision) {
        throw std::runtime_error(fmt::format(
            "URDF precision {} is out of range: digits after the decimal point go from 0 to {}",
            precision, maximumPrecision));
    }
    m_precision = precision;
}

void UrdfPluginImpl::clear()
{
    m_linkDeclarations.clear();
    m_kinematicGroups.clear();
    m_kinematicGroupRoot.clear();
    m_element.clear();
    m_position = {};
    m_elementPositions = {};
    m_meshDirectory.reset();
}

DocPtr UrdfPluginImpl::parse(const std::string& text, const ImportPtr& import,
                             ErrorReporter& reporter)
{
    ClearOnExit clearOnExit([this] { clear(); });
    // Each assignment holds its owning model: a document left unfinished by a rejection is
    // unbound, or those cycles would outlive it.
    DocPtr document;
    bool finished = false;
    ClearOnExit unbindUnfinished([&] {
        if (document && !finished) {
            document->unbind();
        }
    });
    try {
        auto [model, positions] = readUrdf(text);
        m_elementPositions = std::move(positions);
        setMeshDirectory(urdfDirectory(import));
        requireShortName("robot", modelName(import, *model));

        setPosition(m_elementPositions.robot);
        const auto robot = modelDeclaration(identifier(modelName(import, *model)),
                                            identifiers({"Robotics", "Robots", "Robot"}));
        // Errors about what it declares are placed at the imported file.
        document =
            Document::create(import ? import->getPath() : sourceId, std::vector<NodePtr>{robot});

        const auto links = linksByName(*model);
        for (const auto& link : links) {
            // urdfdom keeps a link written without a name, under the empty name, which no
            // model can be named.
            if (link->name.empty()) {
                throw RejectedUrdf("a link has no name");
            }
            requireShortName("link", link->name);
            for (const auto& joint : link->child_joints) {
                requireShortName("joint", joint->name);
            }
            setElement(fmt::format("link {}", link->name));
            mapLink(link, robot, document);
        }
        for (const auto& link : links) {
            for (const auto& joint : link->child_joints) {
                setElement(fmt::format("joint {}", joint->name));
                mapJoint(joint, robot, document);
            }
        }
        setElement({});
        for (const bool massive : {true, false}) {
            for (const auto& link : links) {
                if (static_cast<bool>(link->inertial) == massive) {
                    collectKinematicGroup(link, link);
                }
            }
        }
        addKinematicLocks(robot);
        if (const auto root = model->getRoot()) {
            placeByRoot(*root, robot);
        }
        finished = true;
        return document;
    } catch (const RejectedUrdf& rejected) {
        report(reporter, import, rejected.what());
        return nullptr;
    }
}

} // namespace velmora::Plugins::Urdf
