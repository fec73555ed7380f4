#pragma once

// velmora::Core::Api::VelmoraContext: everything one load needs (bundle paths, plug-ins,
// documents, the registry of native code, the analysis state, uuid settings and the one
// error reporter). Created by the caller, filled by registrations, then used by a load. A later
// load into the same context adds its documents to the earlier ones' and analyses them all
// again; a bundle the context holds already is not read again.

#include "velmora/Error.h"
#include "velmora/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {
class Plugin;
struct DocumentContext;
} // namespace velmora

namespace velmora::Core {
class Registry;
}

namespace velmora::Core::Api {

class VelmoraContextInternal;

// The phases of a load, in the order a load enters them; initialisation runs Snap on systems.
enum class LoadPhase { Parsing, Analysis, Evaluation, Initialisation };

class VelmoraContext {
public:
    // Copies the bundle paths; random uuids, no errors, an empty registry.
    explicit VelmoraContext(const std::vector<std::string>& bundlePaths);
    ~VelmoraContext();
    VelmoraContext(const VelmoraContext&) = delete;
    VelmoraContext& operator=(const VelmoraContext&) = delete;

    // A copy of the error list, in report order.
    Errors getErrors() const;
    bool hasErrors() const;
    // Every object of the registry's object set, in the order added (the same in every run: the
    // root, the objects first reached from it, then those of the const instances).
    std::vector<std::shared_ptr<Object>> getAllObjects() const;
    // Switches to name-based version-5 uuids in the given namespace (not checked here).
    void setUuidv5Namespace(std::string namespaceId);
    // Called by a load as it enters each phase (a display of progress, say); none by default.
    void setPhaseListener(std::function<void(LoadPhase)> listener);
    void enterPhase(LoadPhase phase) const;

    // The registry the bundles register their native code into.
    Registry& getRegistry();
    const Registry& getRegistry() const;
    // The bundle paths, in search order: those given, then those appended.
    const std::vector<std::string>& getBundlePaths() const;
    void appendBundlePath(std::string path);
    // Appends a bundle path whose bundles do not change while the process runs (the built-in
    // bundles): the process reads, parses and analyses them once, and every load that needs them
    // shares their documents and analysis, read-only, unless its own model could change what
    // they see (then it reads its own copies). A bundle the load starts from is never shared.
    void appendSharedBundlePath(std::string path);
    // The plug-in registered for the file extension (".urdf"); empty when there is none.
    std::shared_ptr<Plugin> findPlugin(const std::string& extension) const;
    // The documents parsed so far, each with its bundle and file; those of shared bundles are
    // the process's, to be read only.
    const std::vector<std::shared_ptr<DocumentContext>>& getDocuments() const;

    // The internal side, for the loading functions of this library.
    VelmoraContextInternal& getInternal() { return *m_internal; }
    const VelmoraContextInternal& getInternal() const { return *m_internal; }

private:
    std::unique_ptr<VelmoraContextInternal> m_internal;
    std::function<void(LoadPhase)> m_phaseListener;
};

} // namespace velmora::Core::Api
