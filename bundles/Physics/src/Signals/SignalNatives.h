#pragma once

// The shared steps of the signal natives: making a value or a signal and reading a value output
// signal's value as one kind.

#include "velmora/Physics/Signals/Input.h"
#include "velmora/Physics/Signals/ValueOutputSignal.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace velmora::Physics {

struct Natives {
    // A new value or input signal of class Made holding `value` (a vector by its pointer).
    template <typename Made, typename T>
    static std::shared_ptr<Made> withValue(T value)
    {
        auto made = std::make_shared<Made>();
        made->m_value = std::move(value);
        return made;
    }

    // A new input signal of class Signal carrying `value` to `target`.
    template <typename Signal, typename T>
    static std::shared_ptr<Signal> inputSignal(T value, std::shared_ptr<Signals::Input> target)
    {
        auto signal = withValue<Signal>(std::move(value));
        signal->m_target = std::move(target);
        return signal;
    }

    // The value of the signal's value when that is a ValueClass (or derives from it); raises
    // "Value is not a <factory key of ValueClass>!" otherwise, an empty value included.
    template <typename ValueClass>
    static auto valueAs(const Signals::ValueOutputSignal& signal)
    {
        const auto value = std::dynamic_pointer_cast<ValueClass>(signal.m_value.lock());
        if (!value) {
            throw std::runtime_error("Value is not a " + factoryKey<ValueClass>() + "!");
        }
        return value->value();
    }

private:
    // "velmora::Physics::Signals::AngleValue" gives "Physics::Signals::AngleValue".
    template <typename Class>
    static std::string factoryKey()
    {
        return Class().getTypeNames().back().substr(std::string("velmora::").size());
    }
};

} // namespace velmora::Physics
