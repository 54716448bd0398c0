// The whole screen of an X display as an e2e::Image, read from the X server:
// pictures of the Windows build under Wine, whose GetFrontBuffer reads black on Xvfb.
#pragma once

#include <string>

#include "tests/e2e/bmp_image.h"

namespace e2e {

// Empty when the display cannot be opened or read.
Image GrabScreen(const std::string& display);

}  // namespace e2e
