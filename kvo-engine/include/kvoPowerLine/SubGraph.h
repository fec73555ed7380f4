#pragma once

#include "kvo/Name.h"
#include "kvo/Referenced.h"
#include "kvo/ref_ptr.h"
#include "kvoStream/Serializable.h"

namespace kvoPowerLine {

// A named part of a power line: a unit or a connector.
class SubGraph : public kvo::Referenced, public kvoStream::Serializable {
public:
    const kvo::Name& getName() const { return m_name; }
    void setName(const kvo::Name& name) { m_name = name; }

private:
    kvo::Name m_name;
};

using SubGraphRef = kvo::ref_ptr<SubGraph>;

} // namespace kvoPowerLine
