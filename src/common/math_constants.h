// Constants of arithmetic that the camera, the pictures and the overlays share.
#pragma once

constexpr double kPi = 3.141592653589793;  // the double nearest to pi
