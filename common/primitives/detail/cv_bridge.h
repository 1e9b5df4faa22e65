#pragma once
// Views as OpenCV matrix headers (no copy), for the sources that call OpenCV.

#include "common/primitives/core.h"

#include <opencv2/core.hpp>

namespace prim::detail {

template <class T>
constexpr int cv_depth() {
  if constexpr (std::is_same_v<T, u8>) return CV_8U;
  else if constexpr (std::is_same_v<T, s8>) return CV_8S;
  else if constexpr (std::is_same_v<T, u16>) return CV_16U;
  else if constexpr (std::is_same_v<T, s16>) return CV_16S;
  else if constexpr (std::is_same_v<T, s32>) return CV_32S;
  else if constexpr (std::is_same_v<T, f32>) return CV_32F;
  else return CV_64F;
}

template <class T>
cv::Mat as_mat(CView<T> v, Size s, int channels) {
  return cv::Mat(s.height, s.width, CV_MAKETYPE(cv_depth<T>(), channels), const_cast<T*>(v.ptr), std::size_t(v.step));
}
template <class T>
cv::Mat as_mat(View<T> v, Size s, int channels) {
  return cv::Mat(s.height, s.width, CV_MAKETYPE(cv_depth<T>(), channels), v.ptr, std::size_t(v.step));
}

// Runs an OpenCV call that must write into `dst` in place; a reallocation
// (a size or type slip) would leave the caller's buffer unwritten.
template <class F>
Status cv_call(const cv::Mat& dst, F&& f) {
  const uchar* before = dst.data;
  try {
    cv::Mat out = dst;
    f(out);
    if (out.data != before) return Status::BadArgErr;
  } catch (const cv::Exception&) {
    return Status::BadArgErr;
  } catch (const std::bad_alloc&) {
    return Status::MemAllocErr;
  }
  return Status::Ok;
}

}  // namespace prim::detail
