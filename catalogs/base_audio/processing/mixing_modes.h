#pragma once
// What the two matrix mixers share: the mixing matrix, the parameters that
// choose between the constant and the smoothed mix, and the largest gain
// steps per frame of the smoothed one.
//
// Parameters: the matrix (double matrix, 2 x 2 identity; its size fixed
//             while running), mode (combo Constant, Smoothed; default 0), up_step, down_step
//             (double, at least 0, default 0.01)
#include <cstdint>

#include "qev/IInitInfos.h"
#include "qev/IMatrix.h"
#include "sdk/catalog_block.h"

namespace Qev::base_audio {

inline IMatrix<double>& Cells(IDatatype* matrix)
{
    return *interface_cast<IMatrix<double>>(matrix);
}

class CMixingModesBlock : public CCatalogBlock {
public:
    enum Mode : std::int32_t { kConstant = 0, kSmoothed = 1 };

    static constexpr std::int32_t kDefaultMode = kConstant;
    static constexpr double kDefaultStep = 0.01;

    explicit CMixingModesBlock(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) {}

protected:
    static constexpr std::int32_t kDefaultRows = 2;
    static constexpr std::int32_t kDefaultColumns = 2;

    // InitSignature: declares the matrix parameter `id` (named and described by
    // `info`; run-time editable, its size not), set to the 2 x 2 identity.
    IDoubleMatrix* RegisterMixingMatrix(const char* id, pin_info info)
    {
        counted<IMatrixInitInfo> size = NewInitInfo<IMatrixInitInfo>("kernel", "double-matrix");
        size->rows = kDefaultRows;
        size->columns = kDefaultColumns;
        RegisterParameter(info.double_matrix_type()
                              .init_info(size.get())
                              .run_time(true)
                              .run_time_init_info(false));
        auto* matrix = GetParameterDatatype<IDoubleMatrix>(id);
        matrix->Init(size.get());
        for (std::int32_t r = 0; r < kDefaultRows; ++r)
            for (std::int32_t c = 0; c < kDefaultColumns; ++c)
                Cells(matrix).SetValue(r, c, r == c ? 1.0 : 0.0);
        return matrix;
    }
    // InitSignature: declares "mode", "up_step" and "down_step" with their defaults.
    void RegisterMixingModes()
    {
        pin_info mode(kMode);
        mode.name("Mode")
            .description("Specifies whether the mixing is done using the smoothing factors (UpStep,  downStep) or "
                         "using a constant matrix")
            .design_time(true)
            .run_time(true);
        mode.combo({"Constant", "Smoothed"}, true, true);
        m_mode = RegisterIntParameter(mode, kDefaultMode);
        pin_info up(kUpStep);
        up.name("UpStep").description("In the case of smoothed mode, specifies the maximum increasing step per sample");
        up.double_domain(true).lower_bound(0.0, true);
        m_upStep = RegisterDoubleParameter(up, kDefaultStep);
        pin_info down(kDownStep);
        down.name("DownStep")
            .description("In the case of smoothed mode, specifies the maximum decreasing step per sample");
        down.double_domain(true).lower_bound(0.0, true);
        m_downStep = RegisterDoubleParameter(down, kDefaultStep);
    }
    // CheckSignature: takes the three of a stored signature (a missing one or
    // one of another type raises the lookup or cast exception).
    void TakeMixingModes()
    {
        m_mode = GetParameterDatatype<IInt>(kMode);
        m_upStep = GetParameterDatatype<IDouble>(kUpStep);
        m_downStep = GetParameterDatatype<IDouble>(kDownStep);
    }
    void ForgetMixingModes()
    {
        m_mode = nullptr;
        m_upStep = nullptr;
        m_downStep = nullptr;
    }
    bool Smoothed() const { return m_mode->GetValue() != kConstant; }
    double UpStep() const { return m_upStep->GetValue(); }
    double DownStep() const { return m_downStep->GetValue(); }

private:
    static constexpr const char* kMode = "mode";
    static constexpr const char* kUpStep = "up_step";
    static constexpr const char* kDownStep = "down_step";

    IInt* m_mode = nullptr;
    IDouble* m_upStep = nullptr;
    IDouble* m_downStep = nullptr;
};

}  // namespace Qev::base_audio
