#pragma once

#include "kvo/Constraint1DOF.h"

namespace kvo {

// A hinge: free to turn about the main axis of its attachment frames. Rows: three
// translational (normal, cross, main), then two rotational (normal, cross).
class Hinge : public Constraint1DOF {
public:
    Hinge(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2);
};

using HingeRef = ref_ptr<Hinge>;

} // namespace kvo
