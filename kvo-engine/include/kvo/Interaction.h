#pragma once

#include "kvo/Name.h"
#include "kvo/Referenced.h"
#include "kvoStream/Serializable.h"

namespace kvo {

// Anything that acts between bodies: a name and a uuid.
class Interaction : public Referenced, public kvoStream::Serializable {
public:
    const Name& getName() const { return m_name; }
    void setName(const Name& name) { m_name = name; }

private:
    Name m_name;
};

} // namespace kvo
