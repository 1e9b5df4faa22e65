#pragma once
// MoveAroundPoint ("movearoundpoint"): keeps the output point on a circle
// around the input point, opposite the direction whose candidate lies
// farthest, in summed distance, from a set of reference points. Each new
// input sweeps a window of directions centred on the direction chosen last.
//
// Input:      input_point (base point_2d_double)
// Output:     output_point (base point_2d_double)
// Parameters: radius (0.1), angle (45 degrees: the direction after Init and
//             reset), range (20 degrees: the window), step (1 degree: twice the
//             increment between candidates; > 0), matrix (2 x N reference
//             points, x in row 0 and y in row 1; the unit square's corners and
//             edge midpoints), reset (trigger: back to "angle")
#include <cstdint>
#include <mutex>
#include <vector>

#include "catalogs/base_math/geometry/geometry_block.h"
#include "qev/IMatrix.h"
#include "qev/IPoint2DDouble.h"

namespace Qev {

class CMoveAroundPoint final : public math::CGeometryBlock {
public:
    explicit CMoveAroundPoint(const OBJECT_CREATIONCTX* context);

    static constexpr double kDefaultRadius = 0.1;
    static constexpr double kDefaultAngle = 45.0;
    static constexpr double kDefaultRange = 20.0;
    static constexpr double kDefaultStep = 1.0;
    // Candidates scored in one sweep at most: a step too small to move the
    // direction ends the sweep there.
    static constexpr std::int64_t kMaxCandidates = 1'000'000;

    // Degrees to the block's radians (pi taken as 3.14).
    static double AngleOf(double degrees) { return degrees / 360 * 2 * 3.14; }
    static double HalfWindowOf(double degrees) { return degrees / 360 * 3.14; }

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void TakeParameters();
    double Score(const IMatrix<double>& points, double x, double y);

    math::held<IPoint2DDouble> m_input;
    math::held<IPoint2DDouble> m_output;
    IDouble* m_radius = nullptr;
    IDouble* m_angle = nullptr;
    IDouble* m_range = nullptr;
    IDouble* m_step = nullptr;
    IDoubleMatrix* m_points = nullptr;
    ITrigger* m_reset = nullptr;
    std::mutex m_angleMutex;  // reset comes from the user's thread
    double m_currentAngle = 0.0;
    double m_bestAngle = 0.0;
    bool m_bestAngleSet = false;
    std::vector<double> m_xTerms;
    std::vector<double> m_yTerms;
};

}  // namespace Qev
