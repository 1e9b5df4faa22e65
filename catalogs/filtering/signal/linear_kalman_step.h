#pragma once
// One predict-and-correct step of a discrete linear Kalman filter, on the
// filtering catalog's matrices. With the state x (n), its covariance P
// (n x n), the measure z (m) and, when given, the control u (c):
//
//   xp = A x (+ B u)            predicted state
//   zp = H xp                   predicted measure
//   y  = z - zp                 residual
//   Pp = (A P) A' + Q           predicted covariance
//   S  = (H Pp) H' + R          innovation covariance
//   K  = (Pp H') S^-1           gain (n x m)
//   P' = (I - K H) Pp           corrected covariance
//   x' = xp + K y               corrected state
//
// Products are evaluated left to right as written. Shape mismatches throw
// CTQMathException, a singular S CTQMatrixInversionException; nothing is
// returned then.
#include "catalogs/filtering/matrix/tq_matrix.h"

namespace Qev::filtering {

struct KalmanModel {
    const CTQMatrix& A;  // n x n
    const CTQMatrix& H;  // m x n
    const CTQMatrix& Q;  // n x n
    const CTQMatrix& R;  // m x m
    const CTQMatrix* B;  // n x c, used with a control vector
};

struct KalmanStepResult {
    CTQVector state;             // x', a posteriori
    CTQMatrix covariance;        // P', a posteriori
    CTQMatrix gain;              // K
    CTQVector predictedMeasure;  // zp, a priori
    CTQVector residual;          // y, a priori
};

KalmanStepResult LinearKalmanStep(const KalmanModel& model, const CTQVector& x, const CTQMatrix& P,
                                  const CTQVector& z, const CTQVector* u = nullptr);

// Whether every element is finite (neither NaN nor infinite).
bool AllFinite(const double* values, std::int32_t count);

}  // namespace Qev::filtering
