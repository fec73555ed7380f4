# The built-in bundles, the one list of them: each is the folder bundles/<Name>, a library
# velmora_bundle_<Name> and an entry of velmora::registerBuiltinBundles, registered in this
# order. A bundle comes after the bundles its config.velmora depends on.
set(VELMORA_BUILTIN_BUNDLES
  Math
  Physics
  Physics1D
  Physics3D
  DriveTrain
  Robotics
  Simulation
  Vehicles
  Terrain
  Visuals
  Urdf)
list(TRANSFORM VELMORA_BUILTIN_BUNDLES PREPEND bundles/ OUTPUT_VARIABLE VELMORA_BUILTIN_BUNDLE_FOLDERS)
