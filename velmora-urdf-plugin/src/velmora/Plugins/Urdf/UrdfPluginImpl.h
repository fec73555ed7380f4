#pragma once

// The working part of the URDF plug-in: the state of one parse, the parse steps, the writers
// that turn numbers, strings, vectors and quaternions into assignments, and the mapping of
// links and joints into model declarations.

#include "UrdfReader.h"

#include "velmora/Node.h"
#include "velmora/Token.h"

#include <urdf_model/model.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmora {
class ErrorReporter;
}

namespace velmora::Plugins::Urdf {

// Ends a parse whose text cannot become a document; parse reports it as error 10024.
class RejectedUrdf : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class UrdfPluginImpl {
public:
    // Links joined to a group root by fixed joints, ordered by the root's identity; the members
    // of one root keep their insertion order.
    using KinematicGroups = std::multimap<urdf::LinkSharedPtr, urdf::LinkSharedPtr>;

    static constexpr std::int32_t defaultPrecision = 10;
    static constexpr std::int32_t maximumPrecision = 100;

    // The document of the robot that `text` describes, or an empty pointer when it is rejected
    // (reported to `reporter` as 10024). The tables are empty again afterwards, whatever
    // happens.
    DocPtr parse(const std::string& text, const ImportPtr& import, ErrorReporter& reporter);

    // 0 to maximumPrecision; any other value raises std::runtime_error naming it.
    void setPrecision(std::int32_t precision);
    std::int32_t getPrecision() const { return m_precision; }

    // Writers. Every token they make stands at the element being mapped (setElement).

    // An identifier token.
    Token identifier(std::string text) const;
    // One identifier token per segment of the dotted path.
    std::vector<Token> pathTokens(std::string_view path) const;
    // One identifier token per text.
    std::vector<Token> identifiers(const std::vector<std::string>& texts) const;
    // The member `name` as one identifier token, kept whole whatever it holds (URDF names such
    // as "link_1.001" have dots), then one per segment of the dotted path `path`.
    std::vector<Token> memberPath(const std::string& name, std::string_view path) const;

    // A number token: x in fixed point with exactly `precision` digits after the point, "-"
    // for a negative value (also one that rounds to zero), no exponent. A value that is not
    // finite raises RejectedUrdf.
    Token makeNumberToken(double x) const;
    // Whether the number token of x reads as zero (0.000, -0.000).
    bool writesAsZero(double x) const;
    // A string-literal token whose value is `s`: `s` in double quotes, or `s` itself when it is
    // already enclosed in double quotes with none inside. Raises RejectedUrdf when `s` holds a
    // double quote elsewhere or a line break, which no string token can carry.
    Token makeStringToken(const std::string& s) const;
    // path: x, the path split at every ".".
    VarAssignPtr makeRealAssignment(const std::string& path, double x) const;
    // target: x, the target given as its tokens.
    VarAssignPtr makeRealAssignment(std::vector<Token> target, double x) const;
    // path: "s", the path split at every ".".
    VarAssignPtr makeStringAssignment(const std::string& path, const std::string& s) const;
    // prefix.x, prefix.y, prefix.z, appended to the declaration's members; the prefix split at
    // every ".", or given as its tokens.
    void addVec3Assignments(const urdf::Vector3& v, const std::string& prefix,
                            const ModelDeclPtr& declaration) const;
    void addVec3Assignments(const urdf::Vector3& v, std::vector<Token> prefix,
                            const ModelDeclPtr& declaration) const;
    // prefix.x, prefix.y, prefix.z, prefix.w, appended to the declaration's members.
    void addQuatAssignments(const urdf::Rotation& q, const std::string& prefix,
                            const ModelDeclPtr& declaration) const;

    // Link mapping.

    // Declares the link as a model of the document, a member of the robot, with its mass
    // properties, contact geometry and visual; records the declaration in linkDeclarations.
    void mapLink(const urdf::LinkSharedPtr& link, const ModelDeclPtr& robot,
                 const DocPtr& document);
    // Four fixed assignments of a negligible mass and inertia to the link `linkName`, appended
    // to the robot, at the link's element.
    void addDummyInertia(const std::string& linkName, const ModelDeclPtr& robot);

    // Joint mapping and kinematic locks.

    // The joint's members in the robot and its mate connectors in the two link declarations.
    void mapJoint(const urdf::JointSharedPtr& joint, const ModelDeclPtr& robot,
                  const DocPtr& document);
    // Adds to the group of `root` every link reachable from `link` over fixed joints through
    // links without inertial element.
    void collectKinematicGroup(const urdf::LinkSharedPtr& link, const urdf::LinkSharedPtr& root);
    // One kinematic lock per group, and the dummy inertias of the groups' massless links.
    void addKinematicLocks(const ModelDeclPtr& robot);

    // A joint whose effort limit is 0, kept from parse to parse: the declaration of its robot,
    // its name in the URDF, its member in the robot and the path of its actuator as model text
    // writes it ("`/j.1`.actuator").
    struct ZeroEffortJoint {
        std::weak_ptr<const ModelDeclaration> robot;
        std::string joint;
        std::string member;
        std::string actuator;
    };
    const std::vector<ZeroEffortJoint>& zeroEffortJoints() const { return m_zeroEffortJoints; }

    // The name by which a root link stands for the world that the robot is fixed to.
    static constexpr const char* worldLink = "world";
    // The robot is placed by its root link, whatever the other links are named; a root named
    // worldLink does not move.
    void placeByRoot(const urdf::Link& root, const ModelDeclPtr& robot);

    // The tables of the current parse; empty outside parse.
    const std::unordered_map<std::string, ModelDeclPtr>& linkDeclarations() const
    {
        return m_linkDeclarations;
    }
    const KinematicGroups& kinematicGroups() const { return m_kinematicGroups; }
    const std::unordered_map<urdf::LinkSharedPtr, urdf::LinkSharedPtr>& kinematicGroupRoot() const
    {
        return m_kinematicGroupRoot;
    }

    // The URDF element being mapped ("link base", "joint j1"), named by a rejection; empty when
    // none is.
    void setElement(std::string element) { m_element = std::move(element); }
    // The tokens made from now on stand at `position` (line 0 where the text gives none).
    void setPosition(SourcePosition position) { m_position = position; }
    // Where the elements of the text being parsed stand; empty outside parse.
    const ElementPositions& elementPositions() const { return m_elementPositions; }
    // The directory relative mesh names resolve in: the URDF file's own directory when the
    // import gives its location, none otherwise (names then stay as written).
    void setMeshDirectory(std::optional<std::filesystem::path> directory)
    {
        m_meshDirectory = std::move(directory);
    }

private:
    // The rejection of the current element for `reason`.
    RejectedUrdf rejection(const std::string& reason) const;
    // Raises RejectedUrdf naming `what` and the current element unless x is finite.
    void requireFinite(double x, const std::string& what) const;
    // The mesh file name as written into "path": a relative name resolved in the mesh
    // directory, every other name unchanged.
    std::string meshPath(const std::string& fileName) const;
    // The nested assignments of one collision or visual geometry; empty for a kind it does not
    // know.
    std::vector<VarAssignPtr> geometryAssignments(const urdf::Pose& origin,
                                                  const urdf::Geometry& geometry) const;
    // Appends prefix.name: x for each component to `out`.
    void appendComponents(std::vector<VarAssignPtr>& out, std::vector<Token> prefix,
                          std::initializer_list<std::pair<const char*, double>> components) const;
    // Appends prefix.x, prefix.y, prefix.z (and prefix.w for a quaternion) to `out`.
    void appendVec3(std::vector<VarAssignPtr>& out, const urdf::Vector3& v,
                    std::vector<Token> prefix) const;
    void appendVec3(std::vector<VarAssignPtr>& out, const urdf::Vector3& v,
                    const std::string& prefix) const;
    void appendQuat(std::vector<VarAssignPtr>& out, const urdf::Rotation& q,
                    const std::string& prefix) const;
    // The tokens at the position set last.
    Token placed(Token token) const;
    std::vector<Token> placed(std::vector<Token> tokens) const;
    // The positions of the link's elements; all at line 0 for a link the text does not name.
    ElementPositions::Link linkPositions(const std::string& name) const;
    // Empties the three tables and forgets the element, its position, the positions of the
    // text's elements and the mesh directory.
    void clear();

    std::int32_t m_precision = defaultPrecision;
    std::unordered_map<std::string, ModelDeclPtr> m_linkDeclarations;
    KinematicGroups m_kinematicGroups;
    std::unordered_map<urdf::LinkSharedPtr, urdf::LinkSharedPtr> m_kinematicGroupRoot;
    std::string m_element;
    SourcePosition m_position;
    ElementPositions m_elementPositions;
    std::optional<std::filesystem::path> m_meshDirectory;
    std::vector<ZeroEffortJoint> m_zeroEffortJoints;
};

} // namespace velmora::Plugins::Urdf
