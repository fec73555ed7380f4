/*
 * Puts a thin public face on the internal context: nearly every call is forwarded to the object
 * created in the constructor, which owns the documents, plug-ins, registry and error reporter.
 * Only the phase listener is kept here.
 */
#include "velmora/VelmoraContext.h"

#include "velmora/ErrorReporter.h"
#include "velmora/VelmoraContextInternal.h"

namespace velmora::Core::Api {

VelmoraContext::VelmoraContext(const std::vector<std::string>& bundlePaths)
    : m_internal(std::make_unique<VelmoraContextInternal>(bundlePaths))
{}

// Defined where VelmoraContextInternal is a complete type, which deleting it through a unique_ptr
// requires.
VelmoraContext::~VelmoraContext() = default;

Errors VelmoraContext::getErrors() const
{
    return m_internal->getErrorReporter()->getErrors();
}

bool VelmoraContext::hasErrors() const
{
    return !m_internal->getErrorReporter()->getErrors().empty();
}

std::vector<std::shared_ptr<Object>> VelmoraContext::getAllObjects() const
{
    return m_internal->getRegistry()->getObjectsInOrder();
}

Registry& VelmoraContext::getRegistry()
{
    return *m_internal->getRegistry();
}

const Registry& VelmoraContext::getRegistry() const
{
    return *m_internal->getRegistry();
}

const std::vector<std::string>& VelmoraContext::getBundlePaths() const
{
    return m_internal->getBundlePaths();
}

void VelmoraContext::appendBundlePath(std::string path)
{
    m_internal->getBundlePaths().push_back(std::move(path));
}

void VelmoraContext::appendSharedBundlePath(std::string path)
{
    m_internal->appendSharedBundlePath(std::move(path));
}

// The extension must be spelled as the plug-in registered it. Imports look up the result of
// path::extension, which includes the dot, as in ".csv".
std::shared_ptr<Plugin> VelmoraContext::findPlugin(const std::string& extension) const
{
    const auto& plugins = m_internal->getPlugins();
    const auto found = plugins.find(extension);
    return found == plugins.end() ? nullptr : found->second;
}

const std::vector<std::shared_ptr<DocumentContext>>& VelmoraContext::getDocuments() const
{
    return m_internal->getDocuments();
}

void VelmoraContext::setUuidv5Namespace(std::string namespaceId)
{
    m_internal->getRuntimeContext().setUuidv5Namespace(std::move(namespaceId));
}

void VelmoraContext::setPhaseListener(std::function<void(LoadPhase)> listener)
{
    m_phaseListener = std::move(listener);
}

// The listener runs synchronously, before the phase's work starts. Calling an empty std::function
// would throw, hence the test.
void VelmoraContext::enterPhase(LoadPhase phase) const
{
    if (m_phaseListener) {
        m_phaseListener(phase);
    }
}

} // namespace velmora::Core::Api
