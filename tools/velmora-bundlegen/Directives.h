#pragma once

// The side channel of a bundle (generator.txt beside its model folder): what the model files do
// not say about the hand-written code. One directive a line; "#" starts a comment line.
//   on_init <Model.Path>                       the class has a hand-written on_init, run
//                                              once by the generated triggerOnInit
//   argument_order <native key> <i1> <i2> ...  the implementation takes the model's arguments
//                                              i1, i2, ... (counted from 1) in this order
//   same_native <key> <other key>              <key> is registered to the native of <other key>
//   unimplemented <native key>                 the bundle has no implementation yet: nothing is
//                                              declared or registered for it, so a call reports
//                                              the missing implementation
//   ignores_extra_arguments <key>              the glue of the static function or method reads
//                                              the declared arguments and ignores further ones
//   converts_last_first <key>                  the glue converts the arguments from the last to
//                                              the first (the implementation's order stays)
//   stores_defaults <Model.Path>               the constructor stores the model's defaults
//   member <Model.Path> <C++ declaration>      a hand-written member declaration of the class
// A native key is the registry key of a static function or operator, or the class's key, "::"
// and the name for a method. ignores_extra_arguments and converts_last_first also take a key
// ending in "*": every static function and method whose key starts with the text before it.

#include "BundleModel.h"

#include <string>

namespace velmora::BundleGen {

// Applies the directives of the file to the model; an unknown directive, an unknown name or a
// malformed line throws GenerationError naming the file and line.
void applyDirectives(const std::string& path, BundleModel& model);

} // namespace velmora::BundleGen
