#pragma once

// Reading URDF text into urdfdom's model, with every rejection turned into a reason.

#include "velmora/Token.h"

#include <urdf_model/model.h>
#include <urdf_world/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace velmora::Plugins::Urdf {

// The deepest element nesting the XML reader would descend to: no element that the reader
// reaches lies deeper. Text the reader refuses early may count deeper than it would go.
std::size_t elementNestingDepth(std::string_view text);

// Deeper nesting is refused before the text reaches the XML reader, which descends one call
// per level. A robot description needs about six.
inline constexpr std::size_t maximumNesting = 256;

// Where the elements of a URDF text begin: the line and column of their "<", from 1. An element
// the text does not hold stands at line 0; of elements named alike, the first counts.
struct ElementPositions {
    struct Link {
        SourcePosition link;
        // The link's first element of each kind: urdfdom maps only those.
        SourcePosition inertial;
        SourcePosition collision;
        SourcePosition visual;
    };
    SourcePosition robot;
    std::unordered_map<std::string, Link> links;
    std::unordered_map<std::string, SourcePosition> joints;
};

// The robot that a URDF text describes, and where its elements stand in the text.
struct UrdfRead {
    urdf::ModelInterfaceSharedPtr model;
    ElementPositions positions;
};

// The robot that `text` describes. Raises RejectedUrdf with urdfdom's own reason when urdfdom
// accepts no model (for malformed XML with the line and column of the fault) or keeps a link
// whose inertial element it could not read (with zeros in its place), and when the
// nesting is deeper than maximumNesting, or when the joints form a loop: urdfdom joins each
// child link to its parent before it checks the tree, so a loop would hold its links in a
// cycle of shared pointers that nothing releases, whether urdfdom then accepted the robot or
// not. While it runs, urdfdom's console output is taken in:
// its error lines make the reason, every other line goes to the log at debug level.
UrdfRead readUrdf(const std::string& text);

} // namespace velmora::Plugins::Urdf
