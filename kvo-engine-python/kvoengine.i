// kvoengine: the engine's own Python module. It hands engine objects (simulations, assemblies,
// bodies, constraints, listeners, the viewer application, scene-graph groups) to Python and takes
// them back from the system's module _KvoVelmoraPyApi, with which it shares one type table under
// the engine's C++ names. Importing it initialises the engine once.
//
// Every engine object it hands to Python holds an engine reference of its own, given back when
// the Python object goes, so a scene reload or a mapper that lets go never leaves Python with a
// freed object.

%module kvoengine

%{
#include "kvo/AutoInit.h"
%}

%init %{
  kvo::init();
%}

%include "Guard.i"
%include "KvoName.i"
%include "EngineRefs.i"

%include "Containers.i"
%include "EngineValues.i"
%include "Referenced.i"
%include "Listeners.i"
%include "Bodies.i"
%include "Constraints.i"
%include "Assemblies.i"
%include "Shapes.i"
%include "DriveTrainAndTerrain.i"
%include "Refs.i"
%include "Simulation.i"
%include "SceneGraph.i"
%include "ExampleApplication.i"
%include "MapperViews.i"
%include "StringSet.i"
