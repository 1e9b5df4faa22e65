#pragma once
// The frame grabber library layer of the EPIX catalog: one entry per library
// operation the enumerator and the board device make, with the arguments they
// pass and the results they rely on. The table in use is, in this order of
// choice: one a test installed, the simulated board (QEV_EPIX_SIMULATED=1),
// the vendor library bound by name when it is installed, else a table that
// answers every call with a failure (no board answers the probe and the
// library never opens).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Qev::epix {

inline constexpr std::int32_t kUnitCount = 15;          // units 0 to 14
inline constexpr std::int32_t kVideoStateBase = 0x7A00;  // video state of unit u: 0x7A00 + u
inline constexpr std::int32_t kFailure = -1;
// The second set-up step's answer for a unit that is already set up.
inline constexpr std::int32_t kAlreadySetUp = -27;
// The two frame buffers the capture alternates between.
inline constexpr std::int32_t kFirstBuffer = 1, kSecondBuffer = 2;
// Colour codes of a read: 8-bit grey, 8-bit blue-green-red.
inline constexpr std::int32_t kGreyCode = 1, kBGRCode = 7;

inline constexpr const char* kProbeParameters = "-DM 0x%x -XU 0x01";
inline constexpr const char* kLibraryParameters = "-DM 0x0%x -XU 0x01";
inline constexpr const char* kDefaultFormat = "DEFAULT";
inline constexpr const char* kFormatFileName = "epix_configuration.fmt";

inline constexpr std::uint32_t UnitMask(std::int32_t unit) { return 1u << unit; }
inline constexpr std::int32_t VideoState(std::int32_t unit) { return kVideoStateBase + unit; }

struct XclibCalls {
    // Probe of one unit: driver parameters, format name; 0 = the unit answered.
    std::function<std::int32_t(const std::string& parameters, const std::string& format)> probeOpen;
    std::function<std::int32_t(std::uint32_t unitMap)> infoModel;
    std::function<std::int32_t()> probeClose;
    // The library opened for the units of the parameters' mask, with the
    // board format file; 0 = opened.
    std::function<std::int32_t(const std::string& parameters, const std::string& formatFile)> libraryOpen;
    std::function<void()> libraryClose;
    std::function<std::int32_t()> imageXdim, imageYdim;
    // The two per-unit set-up steps at library open; negative = the unit
    // cannot start (the second's kAlreadySetUp is accepted).
    std::function<std::int32_t(std::uint32_t mask, std::int32_t state)> setUpUnit, setUpUnitSecond;
    // Frame geometry of the unit's video state; negative = failure.
    std::function<std::int32_t(std::int32_t state, std::int32_t* width, std::int32_t* height)> frameGeometry;
    // Continuous capture into frame buffers 1 and 2; negative = failure.
    std::function<std::int32_t(std::uint32_t mask, std::int32_t state)> startCapture;
    std::function<std::int32_t(std::uint32_t mask, std::int32_t state)> stopCapture;
    // A value that changes whenever a new frame has been captured.
    std::function<std::int32_t(std::uint32_t mask)> captureStatus;
    // Reads the rectangle [left, right) x [top, bottom) of the frame buffer
    // as 8-bit samples, row after row, into `samples` places at
    // `destination`; the number of samples read (> 0 = success).
    std::function<std::int32_t(std::uint32_t mask, std::int32_t state, std::int32_t buffer, std::int32_t left,
                               std::int32_t top, std::int32_t right, std::int32_t bottom, std::uint8_t* destination,
                               std::int32_t samples, std::int32_t samplesPerPixel, std::int32_t colourCode)>
        readRegion;
    std::function<std::int32_t(std::uint32_t mask, double contrast, double brightness)> setContrastBrightness;
    std::function<std::int32_t(std::uint32_t mask, double hue, double uGain, double vGain)> setHueSaturation;
    std::function<std::int32_t(std::uint32_t mask, const std::uint32_t reference[3], const std::uint32_t target[3],
                               double gamma)>
        setBrightBalance, setDarkBalance;
    std::function<std::string(std::int32_t code)> errorText;
};

// A table whose every call fails and touches nothing.
std::shared_ptr<const XclibCalls> UnavailableCalls();

// The table in use (chosen on first use).
std::shared_ptr<const XclibCalls> CurrentCalls();
// Installs the table that CurrentCalls returns from now on (null: choose again).
void InstallCalls(std::shared_ptr<const XclibCalls> calls);

}  // namespace Qev::epix
