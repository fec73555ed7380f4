#pragma once

#include "kvo/Uuid.h"

namespace kvoStream {

// An object with a uuid: a fresh one at creation, and a fresh one for a copy.
class Serializable {
public:
    const kvo::Uuid& getUuid() const { return m_uuid; }
    void setUuid(const kvo::Uuid& uuid) { m_uuid = uuid; }

protected:
    Serializable();
    Serializable(const Serializable&);
    Serializable& operator=(const Serializable&) { return *this; }
    ~Serializable() = default;

private:
    kvo::Uuid m_uuid;
};

} // namespace kvoStream
