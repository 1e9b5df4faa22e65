#pragma once
// GetAverageCurvatue: the average curvature of the 3D trajectory on its
// input (the trajectory's own plane-fit estimate over VTK). Only a new
// trajectory activates it.
//
//   InputTrajectory     generic with the interface ("QevGP", "TrajectoryFeatures")
//   OutputCurvature     kernel double, stamped with the clock's time
//   Radius              double > 0, default 100: the neighbourhood's radius
//   NaNFrac             double in [0, 1], default 0.5: the share of invalid
//                       local values above which the curvature is invalid
//   NaNValue            double, default 999: the invalid curvature
//   ShowVtkDebugWindow  bool, default false, design time only: VTK's warnings
//                       written to the kernel's log
//
// The three curvature settings are settings of the trajectory object on the
// input: the block writes them at Init and, while running, at each change
// (never at Execute). The VTK switch is process-wide: the block that
// initialises last decides it for every VTK user of the process. A 2D
// trajectory has no average curvature: each execution posts the
// trajectory's text at Debug level and leaves the output as it was.
#include "catalogs/gesture/trajectory/trajectory_block.h"
#include "kernel/patch/counted.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CGetAverageCurvatureImpl : public CTrajectoryBlock {
public:
    static constexpr const char* kOutputCurvature = "OutputCurvature";
    static constexpr const char* kRadius = "Radius";
    static constexpr const char* kNaNFraction = "NaNFrac";
    static constexpr const char* kNaNValue = "NaNValue";
    static constexpr const char* kShowVtkWarnings = "ShowVtkDebugWindow";
    // What a fresh trajectory holds.
    static constexpr double kDefaultRadius = 100.0;
    static constexpr double kDefaultNaNFraction = 0.5;
    static constexpr double kDefaultNaNValue = 999.0;

    explicit CGetAverageCurvatureImpl(const OBJECT_CREATIONCTX* context);
    ~CGetAverageCurvatureImpl() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void TakeParameters();
    // The input's features face; the cast exception when it has none.
    ITrajectoryFeatures& Features() const;
    void Apply(const std::string& id) const;

    counted<IDatatype> m_input;
    counted<IDouble> m_output;
    counted<IDouble> m_radius;
    counted<IDouble> m_nanFraction;
    counted<IDouble> m_nanValue;
    counted<IBool> m_showWarnings;
};

}  // namespace Qev
