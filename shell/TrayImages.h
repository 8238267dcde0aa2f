// The pictures of the program: the application's icon and the two frames of the
// tray icon's animation, drawn in code.
#pragma once

#include "platform/ui/forms.h"

// A 32 x 32 picture: a diagonal band with blue dot marks on it, in the band colour
// given (0xRRGGBB).
TPixelImage DrawBandImage(std::uint32_t bandColour);

inline constexpr std::uint32_t kBandYellow = 0xF5D21E;
inline constexpr std::uint32_t kBandOrange = 0xF28C1E;
