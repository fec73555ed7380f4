/*
 * A tagged value: `kind` tells which alternative of the `payload` variant to read, so the two must
 * change together. The as* accessors test `kind` first and throw std::runtime_error on a mismatch,
 * apart from two conversions: an Int can be read as a Real, and Object and Reference can be read
 * as each other. Both assignments end in a move through a temporary, which lets a value be
 * replaced by a part of itself.
 */
#include "velmora/Any.h"

#include <stdexcept>

namespace velmora::Core {

Any::Any(double value) noexcept
    : kind(Kind::Real)
    , payload(value)
{}

Any::Any(std::int64_t value) noexcept
    : kind(Kind::Int)
    , payload(value)
{}

Any::Any(bool value) noexcept
    : kind(Kind::Bool)
    , payload(value)
{}

Any::Any(std::string value) noexcept
    : kind(Kind::String)
    , payload(std::move(value))
{}

Any::Any(const char* value)
{
    // A std::string cannot be built from a null pointer, so null leaves both members at their
    // defaults.
    if (value != nullptr) {
        kind = Kind::String;
        payload = std::string(value);
    }
}

Any::Any(std::vector<Any> value) noexcept
    : kind(Kind::Array)
    , payload(std::move(value))
{}

// `kind` has to be declared before `payload`, since members initialise in declaration order:
// tested after the move, `object` would be empty and every value would come out Undefined.
Any::Any(std::shared_ptr<Object> object) noexcept
    : kind(object ? Kind::Object : Kind::Undefined)
    , payload(std::move(object))
{}

Any::Any(std::weak_ptr<Object> reference) noexcept
{
    // A reference whose object is already gone is not stored; the members keep their defaults.
    if (!reference.expired()) {
        kind = Kind::Reference;
        payload = std::move(reference);
    }
}

Any::Any(Any&& other) noexcept
    : kind(other.kind)
    , payload(std::move(other.payload))
{
    // `other` keeps its kind. A moved-from Object therefore still says Object but holds an empty
    // pointer.
    other.clearPayload();
}

Any& Any::operator=(const Any& other)
{
    // The copy is complete before anything here changes, so an exception while copying leaves the
    // old value intact, and `a = a.asArray()[0]` works although the element dies with the old
    // array.
    if (this != &other) {
        *this = Any(other);
    }
    return *this;
}

// `other` may live inside the payload that is replaced here: take its value out before the
// old payload is released.
Any& Any::operator=(Any&& other) noexcept
{
    if (this != &other) {
        Any taken(std::move(other));
        kind = taken.kind;
        payload = std::move(taken.payload);
    }
    return *this;
}

// A moved-from string or vector is valid but unspecified; make it empty so that the
// moved-from Any reads as an empty value of its kind.
void Any::clearPayload() noexcept
{
    if (auto* text = std::get_if<std::string>(&payload)) {
        text->clear();
    } else if (auto* elements = std::get_if<std::vector<Any>>(&payload)) {
        elements->clear();
    }
}

std::int64_t Any::asInt() const
{
    if (kind != Kind::Int) {
        throw std::runtime_error("Any does not represent an Int");
    }
    return std::get<std::int64_t>(payload);
}

double Any::asReal() const
{
    if (kind == Kind::Real) {
        return std::get<double>(payload);
    }
    // The widening is exact up to 2^53 in magnitude and may round beyond that. There is no way
    // back: asInt rejects a Real, even 1.0.
    if (kind == Kind::Int) {
        return static_cast<double>(std::get<std::int64_t>(payload));
    }
    throw std::runtime_error("Any does not represent a Real");
}

bool Any::asBool() const
{
    if (kind != Kind::Bool) {
        throw std::runtime_error("Any does not represent a Bool");
    }
    return std::get<bool>(payload);
}

std::string Any::asString() const
{
    if (kind != Kind::String) {
        throw std::runtime_error("Any does not represent a String");
    }
    return std::get<std::string>(payload);
}

std::vector<Any>& Any::asArray()
{
    if (kind != Kind::Array) {
        throw std::runtime_error("Any does not represent an Array");
    }
    return std::get<std::vector<Any>>(payload);
}

const std::vector<Any>& Any::asArray() const
{
    // The other overload writes nothing, so casting const away only shares its check; the result
    // is const again.
    return const_cast<Any&>(*this).asArray();
}

std::shared_ptr<Object> Any::asObject() const
{
    if (kind == Kind::Object) {
        return std::get<std::shared_ptr<Object>>(payload);
    }
    if (kind == Kind::Reference) {
        // Empty when the referenced object has been destroyed, so callers must test the result
        // even though nothing was thrown.
        return std::get<std::weak_ptr<Object>>(payload).lock();
    }
    throw std::runtime_error("Any does not represent an Object");
}

// A borrowed pointer that touches no reference count and is valid only while some owner keeps the
// object. Unlike asObject it gives null instead of throwing, and a Reference counts as holding
// nothing.
Object* Any::heldObject() const noexcept
{
    if (kind != Kind::Object) {
        return nullptr;
    }
    const auto* object = std::get_if<std::shared_ptr<Object>>(&payload);
    return object != nullptr ? object->get() : nullptr;
}

std::weak_ptr<Object> Any::asReference() const
{
    if (kind == Kind::Reference) {
        return std::get<std::weak_ptr<Object>>(payload);
    }
    if (kind == Kind::Object) {
        return std::get<std::shared_ptr<Object>>(payload);
    }
    throw std::runtime_error("Any does not represent an Reference");
}

bool Any::operator==(const Any& other) const
{
    if (this == &other) {
        return true;
    }
    // No conversion takes place here: Int 1 and Real 1.0 are unequal, although asReal reads both
    // as 1.0.
    if (kind != other.kind) {
        return false;
    }
    switch (kind) {
    case Kind::Int:
        return std::get<std::int64_t>(payload) == std::get<std::int64_t>(other.payload);
    case Kind::Real:
        // Two separate NaN values are unequal, yet an Any holding NaN equals itself through the
        // identity test above.
        return std::get<double>(payload) == std::get<double>(other.payload);
    case Kind::Bool:
        return std::get<bool>(payload) == std::get<bool>(other.payload);
    case Kind::String:
        return std::get<std::string>(payload) == std::get<std::string>(other.payload);
    case Kind::Object:
        // Compares identity, not contents: two objects with equal fields are different values.
        return std::get<std::shared_ptr<Object>>(payload) ==
               std::get<std::shared_ptr<Object>>(other.payload);
    case Kind::Array:
        return std::get<std::vector<Any>>(payload) == std::get<std::vector<Any>>(other.payload);
    case Kind::Reference:
        // Expired references all lock to an empty pointer, so any two of them compare equal.
        return std::get<std::weak_ptr<Object>>(payload).lock() ==
               std::get<std::weak_ptr<Object>>(other.payload).lock();
    case Kind::Undefined:
        return true;
    }
    return false;
}

} // namespace velmora::Core
