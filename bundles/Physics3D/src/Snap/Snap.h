#pragma once

// The Snap solver: moves the bodies and sub-systems of a top-level system so that the two
// connectors of every mate meet. One solver serves one run and is discarded afterwards.

namespace velmora::Physics3D {
class System;
}

namespace velmora::Physics3D::Snap {

class Snap {
public:
    Snap() = default;

    // Snaps the system and everything it holds; exceptions of the model's operations pass on.
    void snap(System& system);
};

} // namespace velmora::Physics3D::Snap
