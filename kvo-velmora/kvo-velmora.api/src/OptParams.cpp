/*
 * Builds changed copies of an option set: each method copies the object, sets one field and
 * returns the copy, so the original stays as it was and calls can be chained.
 */
#include "kvovelmora/OptParams.h"

#include "velmora/Log.h"
#include "velmora/Uuid.h"

#include <utility>

namespace kvovelmora {

OptParams OptParams::with_model_name(std::string modelName) const
{
    OptParams copy = *this;
    copy.m_modelName = std::move(modelName);
    return copy;
}

OptParams OptParams::with_uuidv5(std::string uuidv5NamespaceId) const
{
    OptParams copy = *this;
    // The id is moved only once valid, so the error branch can still print it; on failure the copy
    // keeps its previous namespace id.
    if (velmora::Core::isValidUuid(uuidv5NamespaceId)) {
        copy.m_uuidv5NamespaceId = std::move(uuidv5NamespaceId);
    } else {
        VELMORA_LOG_ERROR("uuidv5_namespace_id {} is not a valid UUID, parameter ignored",
                          uuidv5NamespaceId);
    }
    return copy;
}

} // namespace kvovelmora
