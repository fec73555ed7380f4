#pragma once

// Reading URDF text into urdfdom's model, with every rejection turned into a reason.

#include <urdf_model/model.h>
#include <urdf_world/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::Plugins::Urdf {

// The deepest element nesting the XML reader would descend to: no element that the reader
// reaches lies deeper. Text the reader refuses early may count deeper than it would go.
std::size_t elementNestingDepth(std::string_view text);

// Deeper nesting is refused before the text reaches the XML reader, which descends one call
// per level. A robot description needs about six.
inline constexpr std::size_t maximumNesting = 256;

// The robot that `text` describes. Raises RejectedUrdf with urdfdom's own reason when urdfdom
// accepts no model (for malformed XML with the line and column of the fault) or keeps a link
// whose inertial element it could not read (with zeros in its place), and when the
// nesting is deeper than maximumNesting, or when the joints form a loop: urdfdom joins each
// child link to its parent before it checks the tree, so a loop would hold its links in a
// cycle of shared pointers that nothing releases, whether urdfdom then accepted the robot or
// not. While it runs, urdfdom's console output is taken in:
// its error lines make the reason, every other line goes to the log at debug level.
urdf::ModelInterfaceSharedPtr readUrdf(const std::string& text);

} // namespace velmora::Plugins::Urdf
