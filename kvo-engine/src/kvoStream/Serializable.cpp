/*
 * Gives every new object a generated UUID; a copy gets its own too.
 */
#include "kvoStream/Serializable.h"

#include "kvo/UuidGenerator.h"

namespace kvoStream {

Serializable::Serializable()
    : m_uuid(kvo::UuidGenerator::generate())
{}

Serializable::Serializable(const Serializable&)
    : Serializable()
{}

} // namespace kvoStream
