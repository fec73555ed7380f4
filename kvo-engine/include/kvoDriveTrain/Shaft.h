#pragma once

#include "kvoPowerLine/RotationalUnit.h"

namespace kvoDriveTrain {

// A drive-train shaft.
class Shaft : public kvoPowerLine::RotationalUnit {
public:
    using RotationalUnit::RotationalUnit;
};

using ShaftRef = kvo::ref_ptr<Shaft>;

} // namespace kvoDriveTrain
