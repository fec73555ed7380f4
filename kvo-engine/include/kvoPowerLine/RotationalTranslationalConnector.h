#pragma once

#include "kvoPowerLine/Connector.h"

namespace kvoPowerLine {

// Turns the rotation of one unit into the translation of another.
class RotationalTranslationalConnector : public Connector {};

using RotationalTranslationalConnectorRef = kvo::ref_ptr<RotationalTranslationalConnector>;

} // namespace kvoPowerLine
