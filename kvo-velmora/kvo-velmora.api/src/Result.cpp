/*
 * Builds the result of a load by moving the shared pointers and the error list, taken by value,
 * into the members.
 */
#include "kvovelmora/Result.h"

#include <utility>

namespace kvovelmora {

Result::Result(kvoSDK::Assembly* assembly, std::shared_ptr<velmora::Core::Object> scene,
               velmora::Errors errors, std::shared_ptr<VelmoraToKvoMapper> toKvoMapper)
    : m_assembly(assembly)
    , m_scene(std::move(scene))
    , m_errors(std::move(errors))
    , m_toKvoMapper(std::move(toKvoMapper))
{}

} // namespace kvovelmora
