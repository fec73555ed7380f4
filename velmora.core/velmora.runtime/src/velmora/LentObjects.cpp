/*
 * Takes ownership of an object so that it can be lent like one that a field owns.
 */
#include "velmora/LentObjects.h"

namespace velmora::Core {

void LentObjects::keep(std::shared_ptr<Object> object)
{
    if (!object) {
        return;
    }
    m_kept.push_front(std::move(object));
    // Lend the stored pointer's address, not the parameter's, which ends with this call.
    const std::shared_ptr<Object>& kept = m_kept.front();
    lend(kept.get(), &kept,
         [](const void* place) { return *static_cast<const std::shared_ptr<Object>*>(place); });
}

} // namespace velmora::Core
