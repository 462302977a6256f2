#pragma once
// The video windows run their handlers through the kit's guard: no exception leaves a Qt slot,
// an abort is silent, any other error is shown over the window.
#include "kit/controls/Guard.h"

namespace reel {

using kit::Guarded;

} // namespace reel
