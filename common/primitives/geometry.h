#pragma once
// Geometric transforms: resize, mirror, rotation about a centre, remap by
// coordinate tables, packed 4:2:2 resize and the camera undistortion map.

#include "common/primitives/core.h"

namespace prim {

// Resizes the source rectangle src_roi of an image of src_size (the view is at
// the image origin) by the factors fx, fy into the destination image region
// dst_roi (the view is at the destination image origin). Pixel centres map
// onto pixel centres: src = (dst + 0.5) / f - 0.5. Only the source rectangle is
// read; destination pixels beyond src_roi * f are left as they were.
// Super-sampling averages source areas (meant for shrinking).
template <class T, int Channels>
Status resize(CView<T> src, Size src_size, Rect src_roi, View<T> dst, Rect dst_roi, f64 fx, f64 fy, Interp interp);
// Work buffer the resize needs (none: it allocates what it uses).
inline Status resize_buffer_size(Rect, Rect, int, Interp, int* size) {
  if (!size) return Status::NullPtrErr;
  *size = 0;
  return Status::Ok;
}

// Packed YUYV resize: luma at full factor, chroma of each pair at half width.
// Sizes count pixels.
Status resize_yuv422(CView<u8> src, Size src_size, View<u8> dst, Size dst_size, Interp interp);

// Axis::Horizontal reverses the rows (flip about the horizontal axis),
// Axis::Vertical reverses each row, Axis::Both does both.
template <class T, int Channels> Status mirror(CView<T> src, View<T> dst, Size roi, Axis axis);
template <class T, int Channels> Status mirror(View<T> srcdst, Size roi, Axis axis);

// Rotates the source rectangle by `angle` degrees about (cx, cy) (source image
// coordinates; a positive angle turns the picture counter-clockwise as seen
// on screen) into the destination region; destination pixels whose source
// falls outside src_roi are left as they were. Views are at the image origins.
template <class T, int Channels>
Status rotate_center(CView<T> src, Size src_size, Rect src_roi, View<T> dst, Rect dst_roi, f64 angle, f64 cx, f64 cy,
                     Interp interp);

// dst(x, y) = src(xmap(x, y), ymap(x, y)) with absolute source coordinates;
// only src_roi is read and destination pixels that map outside it are left.
template <class T, int Channels>
Status remap(CView<T> src, Size src_size, Rect src_roi, CView<f32> xmap, CView<f32> ymap, View<T> dst, Size dst_size,
             Interp interp);

// Source coordinates that undo radial (k1, k2) and tangential (p1, p2) lens
// distortion for a camera with focal lengths fx, fy and centre cx, cy.
Status undistort_map(View<f32> xmap, View<f32> ymap, Size size, f64 fx, f64 fy, f64 cx, f64 cy, f64 k1, f64 k2,
                     f64 p1, f64 p2);

}  // namespace prim
