#include "common/primitives/matrix.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace prim {

void mat4_mul(const f64 a[16], const f64 b[16], f64 out[16]) noexcept {
  f64 r[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      f64 s = 0;
      for (int k = 0; k < 4; ++k) s += a[i * 4 + k] * b[k * 4 + j];
      r[i * 4 + j] = s;
    }
  std::copy(r, r + 16, out);
}

Status mat4_inverse(const f64 in[16], f64 out[16]) noexcept {
  if (!in || !out) return Status::NullPtrErr;
  f64 m[4][8];
  f64 scale = 0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      m[i][j] = in[i * 4 + j];
      m[i][j + 4] = i == j ? 1 : 0;
      scale = std::max(scale, std::fabs(in[i * 4 + j]));
    }
  if (scale == 0 || !std::isfinite(scale)) return Status::SingularErr;
  for (int c = 0; c < 4; ++c) {
    int p = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(m[r][c]) > std::fabs(m[p][c])) p = r;
    if (std::fabs(m[p][c]) <= 1e-12 * scale) return Status::SingularErr;
    if (p != c)
      for (int j = 0; j < 8; ++j) std::swap(m[p][j], m[c][j]);
    const f64 inv = 1.0 / m[c][c];
    for (int j = 0; j < 8; ++j) m[c][j] *= inv;
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      const f64 f = m[r][c];
      for (int j = 0; j < 8; ++j) m[r][j] -= f * m[c][j];
    }
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out[i * 4 + j] = m[i][j + 4];
  return Status::Ok;
}

Status sym3_eigen(const f64 in[9], f64 values[3], f64 vectors[9]) noexcept {
  if (!in || !values || !vectors) return Status::NullPtrErr;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (!std::isfinite(in[i * 3 + j]) || in[i * 3 + j] != in[j * 3 + i]) return Status::BadArgErr;
  f64 a[3][3], v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i][j] = in[i * 3 + j];
  for (int sweep = 0; sweep < 50; ++sweep) {
    const f64 off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
    if (off < 1e-30) break;
    for (int p = 0; p < 2; ++p)
      for (int q = p + 1; q < 3; ++q) {
        if (a[p][q] == 0) continue;
        const f64 theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
        const f64 t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const f64 c = 1 / std::sqrt(t * t + 1), s = t * c;
        for (int k = 0; k < 3; ++k) {  // columns p, q
          const f64 akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (int k = 0; k < 3; ++k) {  // rows p, q
          const f64 apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        for (int k = 0; k < 3; ++k) {
          const f64 vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
  }
  int order[3] = {0, 1, 2};
  std::sort(order, order + 3, [&](int x, int y) { return a[x][x] > a[y][y]; });
  for (int k = 0; k < 3; ++k) {
    values[k] = a[order[k]][order[k]];
    for (int i = 0; i < 3; ++i) vectors[k * 3 + i] = v[i][order[k]];
  }
  return Status::Ok;
}

}  // namespace prim
