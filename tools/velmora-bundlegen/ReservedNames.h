#pragma once

// The names a bundle's models, namespaces, fields, natives and parameters may not take, because
// the generated C++ would not compile or would silently hide a member of the object base.

#include "BundleModel.h"

#include <string>

namespace velmora::BundleGen {

// Refuses a C++ keyword, a name the generated code declares itself or starts a qualified name
// with, a public or protected member of velmora::Core::Object (read from Object.h when the
// generator is built) and any name holding "__".
void checkName(const std::string& name, const Position& position, const char* what);
// As checkName; a field's member "m_<name>" must not be a member of the object base either.
void checkFieldName(const std::string& name, const Position& position);

} // namespace velmora::BundleGen
