/*
 * Joins a name and bulk properties in one counted object, which contact materials refer to.
 */
#pragma once

#include "kvo/BulkMaterial.h"
#include "kvo/Name.h"
#include "kvo/Referenced.h"
#include "kvo/ref_ptr.h"
#include "kvoStream/Serializable.h"

namespace kvo {

class Material : public Referenced, public kvoStream::Serializable {
public:
    explicit Material(const Name& name = Name())
        : m_name(name)
    {}

    const Name& getName() const { return m_name; }
    void setName(const Name& name) { m_name = name; }
    // Points into this object: keep a reference to the material for as long as the pointer is
    // used.
    BulkMaterial* getBulkMaterial() { return &m_bulk; }
    const BulkMaterial* getBulkMaterial() const { return &m_bulk; }

private:
    Name m_name;
    BulkMaterial m_bulk;
};

using MaterialRef = ref_ptr<Material>;

} // namespace kvo
