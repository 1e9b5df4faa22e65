#pragma once
// The simulated SI-1280 camera (QEV_SI1280_SIMULATED=1), cameras 0 to 7: an
// SI-1280 by its version text ("Sf-1280 simulated 1.0") and a 1280M by its
// serial ("SIB-000001"). While live it fills the halves of the buffer in
// turn, one frame of the live call's size at the clock's rate,
// clock / ((columns + 150) * rows) frames a second, sample (r, c) of frame n
// (counted from 1) being (n + r + c) modulo 256 at 8 bits, modulo 4096 at 12
// bits (two bytes, big-endian): pixel (0, 0) is the frame's counter. A frame
// due while its half has not been copied yet is skipped (not counted). A start
// row or column that puts the window past the sensor, a clock, gain or depth
// outside their codes are refused with kSimulatedBadArgument.
#include <cstdint>
#include <memory>

#include "catalogs/silicon_imaging/siusb_calls.h"

namespace Qev::silicon_imaging {

inline constexpr const char* kSimulatedVersion = "Sf-1280 simulated 1.0";
inline constexpr const char* kSimulatedSerial = "SIB-000001";
inline constexpr std::int32_t kSimulatedBadArgument = 2;
inline constexpr std::int32_t kSimulatedNotOpen = 3;

// The clock codes' frequencies, in MHz.
inline constexpr std::int32_t kClockMegahertz[18] = {7,  8,  9,  10, 15, 20, 25, 30, 35,
                                                     40, 41, 42, 43, 44, 45, 50, 55, 60};

// The frames a second of a window at the clock code.
double SimulatedFrameRate(std::int32_t clock, std::int32_t columns, std::int32_t rows);

std::shared_ptr<const SiusbCalls> SimulatedCalls();

}  // namespace Qev::silicon_imaging
