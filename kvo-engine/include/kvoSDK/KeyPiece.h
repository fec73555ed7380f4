#pragma once

#include <string>

namespace kvoSDK {

// A name as a piece of an assembly key (kvoSDK::Keyed): between backquotes when it holds a ".",
// so that a key reads as its names one way only ("arm.`link_1.001`" is the body link_1.001 of
// the assembly arm, not the body 001 of the assembly arm.link_1).
std::string keyPiece(const std::string& name);

} // namespace kvoSDK
