#include "velmora/VelmoraContext.h"

#include "velmora/ErrorReporter.h"
#include "velmora/VelmoraContextInternal.h"

namespace velmora::Core::Api {

VelmoraContext::VelmoraContext(const std::vector<std::string>& bundlePaths)
    : m_internal(std::make_unique<VelmoraContextInternal>(bundlePaths))
{}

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
    const ObjectSet& objects = m_internal->getEvaluatorContext()->getObjects();
    return {objects.begin(), objects.end()};
}

void VelmoraContext::setUuidv5Namespace(std::string namespaceId)
{
    m_internal->getRuntimeContext().setUuidv5Namespace(std::move(namespaceId));
}

void VelmoraContext::setPhaseListener(std::function<void(LoadPhase)> listener)
{
    m_phaseListener = std::move(listener);
}

void VelmoraContext::enterPhase(LoadPhase phase) const
{
    if (m_phaseListener) {
        m_phaseListener(phase);
    }
}

} // namespace velmora::Core::Api
