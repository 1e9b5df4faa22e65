#pragma once
// Joystick ("Joystick"): samples a game controller (the joystick device,
// "joystick_device", by the name the kernel's device map resolves) once per
// activation, at the sampling period, and gives its state on up to five
// one-row matrices.
//
// Outputs (each present while its switch is on):
//   Axes          (double-matrix, 1 x 3: x, y, z; each (max - min) x (raw +
//                  32768) / 65535 of its range parameters, the minimum not
//                  added; a missing axis stays 0)   <- EnableAxes, true
//   AxesRotations (double-matrix, 1 x 3: the raw rotations)
//                                                   <- EnableAxesRotations
//   Buttons       (int-matrix, 1 x buttons, 0 or 1) <- EnableButtons, true
//   Sliders       (double-matrix, 1 x sliders, raw) <- EnableSliders
//   POVs          (double-matrix, 1 x POVs: hundredths of a degree, -1
//                  centred)                          <- EnablePOVs
// An output of a controller without such inputs is 1 x 1 and never written.
// Parameters: DeviceName (string), SamplingPeriod (time, 400000 = 40 ms),
//             the five switches (bool) -- design time only;
//             XRangeMin/Max, YRangeMin/Max, ZRangeMin/Max (double, 0 and 1)
//             -- also while running, taken at the next activation
//
// A failed reading is a debug message; the block goes on polling.
#include <array>
#include <cstdint>

#include "qev/IJoystickDevice.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CJoystickImpl final : public CCatalogBlock {
public:
    static constexpr TIME kDefaultSamplingPeriod = 400000;
    static constexpr double kDefaultRangeMinimum = 0.0;
    static constexpr double kDefaultRangeMaximum = 1.0;
    // The range the block asks of each of x, y and z.
    static constexpr std::int32_t kRawMinimum = -32768;
    static constexpr std::int32_t kRawMaximum = 32767;

    explicit CJoystickImpl(const OBJECT_CREATIONCTX* context);
    ~CJoystickImpl() override;

    // The value of an axis reading in the range of its parameters.
    static double ScaledAxis(std::int32_t raw, double minimum, double maximum);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    enum Output : std::size_t { kAxes, kRotations, kButtons, kSliders, kPOVs, kOutputs };

    void FetchParameters();
    void DeclareOutput(std::size_t output);
    void ApplyPeriod();
    IDatatype* ShapeOutput(std::size_t output, const char* classID, std::int32_t columns);
    void WriteOutputs(TIME now);

    counted<IDevice> m_held;
    IJoystickDevice* m_device = nullptr;
    IString* m_deviceName = nullptr;
    ITime* m_period = nullptr;
    std::array<IBool*, kOutputs> m_switches{};
    std::array<IDouble*, 6> m_ranges{};  // x min, x max, y min, ...
    std::array<IDatatype*, kOutputs> m_outputs{};
    std::array<bool, 3> m_axes{};
    std::array<bool, 3> m_rotations{};
    std::int32_t m_buttonCount = 0;
    std::int32_t m_sliderCount = 0;
    std::int32_t m_povCount = 0;
};

}  // namespace Qev
