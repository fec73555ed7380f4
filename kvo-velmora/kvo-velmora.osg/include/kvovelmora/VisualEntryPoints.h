#pragma once

// What connects a load result to the viewer: the visuals of the loaded model, the updaters of
// deformable meshes, and the file watch that reloads the scene.

#include "kvovelmora/Result.h"

#include "kvoOSG/ExampleApplication.h"

#include <osg/Group>
#include <osg/Node>
#include <osg/ref_ptr>

#include <string>
#include <vector>

namespace kvovelmora {

// Builds the visuals of the result's model under the root (VelmoraToOsgMapper) and prints the
// errors the build reported to standard output, one a line in red, as the engine side formats
// them. When something was mapped (the builder's result), every node of every mapped track gets
// the visual of its body too. Returns the builder's result. std::invalid_argument for a null
// root, a result without a mapper, or one whose simulation is gone.
bool addVisuals(Result result, osg::Group* osg_root, bool debug_render_frames = false);

// What a viewer shows of a load result: the visuals addVisuals builds, every node of every mapped
// track, and, for every body that shows no visual of the model's (it declares none, none got a
// shape, or one of its visual meshes cannot be read), its collision geometries
// (VelmoraToOsgMapper::setDrawCollisionGeometries), as well as every geometry of the result's
// assemblies that is on no body. Nothing is printed: a visual mesh that cannot be read is one
// warning naming the file, and the build's errors come back with the nodes of the collision
// geometries drawn. std::invalid_argument for a null root or a result without a mapper.
struct ViewerVisuals {
    std::vector<osg::ref_ptr<osg::Node>> collisionGeometries;
    velmora::Errors errors;
};
ViewerVisuals addViewerVisuals(Result result, osg::Group* osg_root);

// For every mesh deformer among the engine listeners the result's mapper made, in their order: a
// visual of the deformed mesh under the root and its updater, added to the mapper's simulation
// at priority 50. Each call adds them anew. std::invalid_argument for a null root, a result
// without a mapper, or one whose simulation is gone.
void addDeformableVisualUpdaters(Result result, osg::Group* osg_root);

// Registers a FileChangedListener of the file with the application, which holds it from then
// on. std::invalid_argument for a null application; the listener's std::runtime_error when the
// file does not exist, and then nothing is registered.
void add_file_changed_listener(kvoOSG::ExampleApplication* app, const std::string& path);

} // namespace kvovelmora
