/*
 * Offers the calls that add visuals, deformable mesh updaters and a file watcher to a viewer. The
 * functions that take a load result first check that the root, the mapper and its simulation
 * exist, then work through that mapper. addVisuals prints model errors and reports whether
 * anything was mapped, while addViewerVisuals returns the errors along with the nodes of the
 * collision geometries.
 */
#include "kvovelmora/VisualEntryPoints.h"

#include "kvovelmora/FileChangedListener.h"
#include "kvovelmora/KvoVelmoraApi.h"
#include "kvovelmora/VelmoraToOsgMapper.h"

#include "kvoOSG/Visual.h"
#include "kvoOSG/VisualUpdater.h"
#include "kvoUtil/TrimeshDeformer.h"

#include <fmt/color.h>

#include <stdexcept>

namespace kvovelmora {

namespace {

// The priority of the listeners the visual entry points add to a simulation.
constexpr int visualListenerPriority = 50;

void requireRootAndMapper(const Result& result, const osg::Group* root, const char* function)
{
    if (!root || !result.to_kvo_mapper()) {
        throw std::invalid_argument(std::string(function) +
                                    " needs a scene root and a load result with its mapper");
    }
    // Checked separately from the mapper, which can still be there after its simulation is gone;
    // terrain renderers and visual updaters are added to that simulation.
    if (!result.to_kvo_mapper()->getSimulation()) {
        throw std::invalid_argument(std::string(function) +
                                    " needs the simulation of the load result, which is gone");
    }
}

void addTrackVisuals(const VelmoraToKvoMapper& mapper, osg::Group* root)
{
    // Track nodes are drawn from the mapper's track map, since the builder does not visit tracks.
    for (const auto& [system, track] : mapper.getTracksMap()) {
        for (const auto& node : track->getNodes()) {
            kvoOSG::createVisual(node->getRigidBody(), root, 1.0f, false);
        }
    }
}

// The nodes of the geometries of the assembly and its sub-assemblies that are on no body.
void addFreeGeometryVisuals(const kvoSDK::Assembly& assembly, osg::Group* root,
                            std::vector<osg::ref_ptr<osg::Node>>& nodes)
{
    for (const auto& geometry : assembly.getGeometries()) {
        nodes.emplace_back(kvoOSG::createVisual(geometry.get(), root, 1.0f, false, true));
    }
    for (const auto& child : assembly.getAssemblies()) {
        addFreeGeometryVisuals(*child, root, nodes);
    }
}

} // namespace

bool addVisuals(Result result, osg::Group* osg_root, bool debug_render_frames)
{
    requireRootAndMapper(result, osg_root, "addVisuals");
    const auto reporter = std::make_shared<velmora::ErrorReporter>();
    const auto& mapper = result.to_kvo_mapper();
    bool mapped = false;
    {
        // The builder lives only in this block; the reporter is shared with it and is read
        // afterwards.
        VelmoraToOsgMapper builder(mapper, osg_root, reporter, debug_render_frames);
        mapped = builder.map(result.scene());
    }
    for (const auto& text : get_error_strings(reporter->getErrors())) {
        fmt::print(fmt::fg(fmt::rgb(255, 0, 0)), "{}\n", text);
    }
    // If the builder mapped nothing new, the tracks are left out as well.
    if (mapped) {
        addTrackVisuals(*mapper, osg_root);
    }
    return mapped;
}

ViewerVisuals addViewerVisuals(Result result, osg::Group* osg_root)
{
    requireRootAndMapper(result, osg_root, "addViewerVisuals");
    const auto reporter = std::make_shared<velmora::ErrorReporter>();
    VelmoraToOsgMapper builder(result.to_kvo_mapper(), osg_root, reporter, false);
    builder.setDrawCollisionGeometries(true);
    // The return value is not needed: collision geometries, free geometries and tracks are drawn
    // even if the model has no visuals.
    builder.map(result.scene());
    // Taken after map, which fills both the nodes and the errors; the nodes of free geometries are
    // appended to this list below.
    ViewerVisuals visuals{builder.getCollisionGeometryNodes(), reporter->getErrors()};
    if (result.assembly()) {
        addFreeGeometryVisuals(*result.assembly(), osg_root, visuals.collisionGeometries);
    }
    addTrackVisuals(*result.to_kvo_mapper(), osg_root);
    return visuals;
}

void addDeformableVisualUpdaters(Result result, osg::Group* osg_root)
{
    requireRootAndMapper(result, osg_root, "addDeformableVisualUpdaters");
    const auto& mapper = result.to_kvo_mapper();
    for (const auto& listener : mapper->getEventListeners()) {
        // Other event listeners of the mapper are passed over; only mesh deformers get an updater.
        if (dynamic_cast<const kvoUtil::TrimeshDeformer*>(listener.get())) {
            mapper->getSimulation()->add(
                kvoOSG::createVisualUpdater(listener.get(), osg_root).get(),
                visualListenerPriority);
        }
    }
}

void add_file_changed_listener(kvoOSG::ExampleApplication* app, const std::string& path)
{
    if (!app) {
        throw std::invalid_argument("add_file_changed_listener needs an application");
    }
    // The listener's constructor throws if the path does not exist, in which case nothing is added
    // to the application.
    app->addListener(std::make_shared<FileChangedListener>(path));
}

} // namespace kvovelmora
