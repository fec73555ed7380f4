#pragma once

namespace kvo {

// What one constraint row or controller acts on: a translation along, or a rotation about,
// one axis of the attachment frame (x normal, y cross, z main).
struct Dof {
    enum Kind {
        TRANSLATIONAL = 0,
        ROTATIONAL = 1,
    };
    enum Axis {
        NORMAL = 0,
        CROSS = 1,
        MAIN = 2,
    };

    Kind kind = TRANSLATIONAL;
    Axis axis = MAIN;

    bool operator==(const Dof&) const = default;
};

} // namespace kvo
