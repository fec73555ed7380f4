#pragma once

#include "kvo/Constraint1DOF.h"

namespace kvo {

// A prismatic joint: free to slide along the main axis of its attachment frames. Rows:
// three rotational (normal, cross, main), then two translational (normal, cross).
class Prismatic : public Constraint1DOF {
public:
    Prismatic(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2);
};

using PrismaticRef = ref_ptr<Prismatic>;

} // namespace kvo
