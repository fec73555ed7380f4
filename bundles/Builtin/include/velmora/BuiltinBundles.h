#pragma once

// The bundles the library carries: their natives and their model directories.

namespace velmora::Core::Api {
class VelmoraContext;
}

namespace velmora {

// Registers the natives of every built-in bundle into the context's registry (Math first) and
// appends each bundle's model directory to the context's bundle paths, after the caller's own,
// so that model text names the built-in types without a bundle path of its own. The
// directories are found once per process, as velmora/BuiltinBundleLocation.h says: the source
// tree's for the programs of the build tree, else those of the install prefix. They are shared
// bundle paths, whose model files the process reads, parses and analyses once. The natives
// are registered once per process and shared by every registry (velmora::registerNatives).
void registerBuiltinBundles(Core::Api::VelmoraContext& context);

} // namespace velmora
