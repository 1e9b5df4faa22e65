#pragma once
// Small fixed-size matrices (row-major doubles).

#include "common/primitives/core.h"

namespace prim {

// out = a b (4x4).
void mat4_mul(const f64 a[16], const f64 b[16], f64 out[16]) noexcept;
// Inverse by Gauss-Jordan elimination with partial pivoting. A pivot smaller
// than 1e-12 times the largest entry marks the matrix singular: SingularErr,
// out untouched.
Status mat4_inverse(const f64 in[16], f64 out[16]) noexcept;
// Eigen-decomposition of a symmetric 3x3 matrix (cyclic Jacobi): eigenvalues
// in descending order, eigenvector k in row k of `vectors` (unit length).
Status sym3_eigen(const f64 a[9], f64 values[3], f64 vectors[9]) noexcept;

}  // namespace prim
