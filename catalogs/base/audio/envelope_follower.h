#pragma once
// Envelope follower ("Envelope"): the one-pole smoothing of a resistor-
// capacitor circuit over a time series. Each sample moves the envelope
// towards the input by the fraction 1 - k, k = exp(-1 / (R C fs)); rises are
// always followed, falls only while R is positive. The envelope runs on from
// sample to sample, from each channel into the next and from buffer to
// buffer; Init starts it at 0. The input is not rectified.
//
// Input:      "input buffer" (a static time series)
// Output:     "output buffer" (the input's class and format)
// Parameters: R (double, ohm, default 1000), C (double, farad, default 1e-07)
#include <cmath>
#include <cstdint>
#include <string>

#include "catalogs/base/base_block.h"
#include "qev/ITimeSeries.h"

namespace Qev {

class CInviluppo final : public base::CBaseBlock {
public:
    explicit CInviluppo(const OBJECT_CREATIONCTX* context);

    static constexpr double kDefaultR = 1000.0;
    static constexpr double kDefaultC = 1e-07;

    // The smoothing factor, in single precision as the follower uses it.
    static float Coefficient(double r, double c, double rate)
    {
        return static_cast<float>(std::exp(-1.0 / (r * c * rate)));
    }

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;
    void OnChangedParameter(const std::string& id) override;

private:
    // Gives the output the input's format when it differs.
    void FollowInputFormat();

    IDatatype* m_inputDatatype = nullptr;
    IStaticTimeSeries* m_input = nullptr;
    IDatatype* m_outputDatatype = nullptr;
    IStaticTimeSeries* m_output = nullptr;
    IDouble* m_r = nullptr;
    IDouble* m_c = nullptr;
    double m_envelope = 0.0;
    float m_k = 0.0F;
};

}  // namespace Qev
