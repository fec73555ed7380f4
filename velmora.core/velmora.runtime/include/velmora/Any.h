#pragma once

// velmora::Core::Any: the one value type of the runtime. Field values, native arguments
// and results and every value the evaluator computes travel as an Any.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace velmora::Core {

class Object;

class Any {
public:
    // The numeric values are fixed: the object model and generated code compare them directly.
    enum class Kind : std::int32_t {
        Int = 0,
        Real = 1,
        Bool = 2,
        String = 3,
        Object = 4,
        Array = 5,
        Reference = 6,
        Undefined = 7,
    };

    // The value of everything that has no value.
    static const Any Undefined;

    Any() noexcept = default;
    Any(double value) noexcept;
    Any(std::int64_t value) noexcept;
    Any(bool value) noexcept;
    Any(std::string value) noexcept;
    // A literal is text, never a Bool; a null pointer is Undefined.
    Any(const char* value);
    Any(std::nullptr_t) noexcept {}
    Any(std::vector<Any> value) noexcept;
    // Object when the pointer is set, Undefined when it is empty.
    Any(std::shared_ptr<Object> object) noexcept;
    template <typename T, typename = std::enable_if_t<std::is_convertible_v<T*, Object*>>>
    Any(std::shared_ptr<T> object) noexcept
        : Any(std::shared_ptr<Object>(std::move(object)))
    {}
    // Reference when the target is alive, else Undefined.
    Any(std::weak_ptr<Object> reference) noexcept;

    Any(const Any& other) = default;
    // Both assignments accept a value held inside this one (an element of its own array).
    Any& operator=(const Any& other);
    // The moved-from Any keeps its kind and is left with an empty payload.
    Any(Any&& other) noexcept;
    Any& operator=(Any&& other) noexcept;
    ~Any() = default;

    Kind getKind() const noexcept { return kind; }
    bool isInt() const noexcept { return kind == Kind::Int; }
    bool isReal() const noexcept { return kind == Kind::Real; }
    bool isBool() const noexcept { return kind == Kind::Bool; }
    bool isString() const noexcept { return kind == Kind::String; }
    bool isArray() const noexcept { return kind == Kind::Array; }
    // True for Object and Reference.
    bool isObject() const noexcept { return kind == Kind::Object || kind == Kind::Reference; }
    bool isUndefined() const noexcept { return kind == Kind::Undefined; }

    // Each accessor throws std::runtime_error when the kind does not fit.
    std::int64_t asInt() const;
    // Accepts Real and Int.
    double asReal() const;
    bool asBool() const;
    std::string asString() const;
    std::vector<Any>& asArray();
    const std::vector<Any>& asArray() const;
    // Accepts Object and Reference; a Reference whose target is gone gives an empty pointer.
    std::shared_ptr<Object> asObject() const;
    // Accepts Reference and Object.
    std::weak_ptr<Object> asReference() const;
    // The Object of an Object value, read in place without a new owner (its reference count
    // untouched); null for every other kind, a Reference included.
    Object* heldObject() const noexcept;

    bool operator==(const Any& other) const;
    bool operator!=(const Any& other) const { return !(*this == other); }

private:
    using Payload = std::variant<double, std::int64_t, bool, std::string, std::vector<Any>,
                                 std::shared_ptr<Object>, std::weak_ptr<Object>>;

    void clearPayload() noexcept;

    Kind kind = Kind::Undefined;
    Payload payload = std::shared_ptr<Object>();
};

inline const Any Any::Undefined{};

} // namespace velmora::Core
