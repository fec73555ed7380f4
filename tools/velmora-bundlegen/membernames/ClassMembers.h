#pragma once

// The names a class declares that a class deriving from it can see: its public and protected
// member functions, data members, nested types and aliases, read from the header's text.

#include <string>
#include <string_view>
#include <vector>

namespace velmora::BundleGen {

// The visible member names of class `className` in `header`, in declared order, each once.
// Throws std::runtime_error when the header holds no definition of the class.
std::vector<std::string> visibleMemberNames(std::string_view header, std::string_view className);

} // namespace velmora::BundleGen
