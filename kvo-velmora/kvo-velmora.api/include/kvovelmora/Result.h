#pragma once

#include "kvovelmora/VelmoraToKvoMapper.h"

#include "kvoSDK/Assembly.h"
#include "velmora/Error.h"
#include "velmora/Object.h"

#include <memory>

namespace kvovelmora {

// What a load gives back, keeping alive what the caller goes on using: the engine assembly the
// model was mapped into, the evaluated model tree (an empty object when nothing was mapped), the
// errors (the language's, then the mapper's) and the mapper with its maps.
class Result {
public:
    Result(kvoSDK::Assembly* assembly, std::shared_ptr<velmora::Core::Object> scene,
           velmora::Errors errors, std::shared_ptr<VelmoraToKvoMapper> toKvoMapper);

    const kvoSDK::AssemblyRef& assembly() const { return m_assembly; }
    const std::shared_ptr<velmora::Core::Object>& scene() const { return m_scene; }
    velmora::Errors errors() const { return m_errors; }
    const std::shared_ptr<VelmoraToKvoMapper>& to_kvo_mapper() const { return m_toKvoMapper; }

private:
    kvoSDK::AssemblyRef m_assembly;
    std::shared_ptr<velmora::Core::Object> m_scene;
    velmora::Errors m_errors;
    std::shared_ptr<VelmoraToKvoMapper> m_toKvoMapper;
};

} // namespace kvovelmora
