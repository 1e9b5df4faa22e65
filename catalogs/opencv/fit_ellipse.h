#pragma once
// FitEllipse ("FitEllipse"): the least-squares ellipse of a set of 2D points
// and its area.
//
// Input:   FitEllipse_PointMatrix (kernel double-matrix, 2 x n: row 0 the x
//          coordinates, row 1 the y; rows past the second ignored; at least
//          5 points, which OpenCV's fitting needs; activating)
// Outputs: FitEllipse_EllipseOutput (base ellipse_2d_double: the centre,
//          the semi-axes and the turn, radians, opposite to the fitted box's
//          angle), FitEllipse_EllipseArea (kernel double: pi a b).
// No parameters.
//
// The coordinates are fitted in ten-thousandths (kScale) and the semi-axes
// truncated there, so they keep four decimals of the input's unit. A matrix
// of fewer than 2 rows is an error that keeps the outputs.
#include <cstdint>

#include "catalogs/opencv/opencv_block.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IShapes2D.h"

class CFitEllipse final : public Qev::opencv::COpenCVBlock {
public:
    static constexpr double kScale = 10000.0;
    static constexpr double kPi = 3.1415926;

    explicit CFitEllipse(const Qev::OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    Qev::IMatrix<double>* m_points = nullptr;
    Qev::IDatatype* m_ellipseDatatype = nullptr;
    Qev::IEllipse2DDouble* m_ellipse = nullptr;
    Qev::IDouble* m_area = nullptr;
    double m_scaleX = kScale;
    double m_scaleY = kScale;
    double m_centreX = 0.0;
    double m_centreY = 0.0;
    double m_angle = 0.0;
};
