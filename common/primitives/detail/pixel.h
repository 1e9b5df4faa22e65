#pragma once
// Engine for operations that read whole pixels and write whole pixels
// (channel counts may differ between source and destination).

#include "common/primitives/core.h"

namespace prim::detail {

template <int SS, int DS, class Ts, class Td, class Op>
PRIM_HOT void row_pixels(const Ts* __restrict s, Td* __restrict d, std::size_t npix, Op op) {
  for (std::size_t i = 0; i < npix; ++i) op(s + i * SS, d + i * DS);
}
// Same, for in-place use (no restrict).
template <int SS, int DS, class Ts, class Td, class Op>
PRIM_HOT void row_pixels_alias(const Ts* s, Td* d, std::size_t npix, Op op) {
  for (std::size_t i = 0; i < npix; ++i) op(s + i * SS, d + i * DS);
}

// op(const Ts* src_pixel, Td* dst_pixel) for every pixel of the region.
template <int SS, int DS, class Ts, class Td, class Op>
Status map_pixels(CView<Ts> s, View<Td> d, Size roi, Op op) {
  if (Status st = check_views(roi, SS * sizeof(Ts), s); !ok(st)) return st;
  if (Status st = check_views(roi, DS * sizeof(Td), d); !ok(st)) return st;
  const bool alias = static_cast<const void*>(s.ptr) == static_cast<const void*>(d.ptr);
  for_rows(
      roi.height, 32,
      [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          if (alias) row_pixels_alias<SS, DS>(s.row(y), d.row(y), std::size_t(roi.width), op);
          else row_pixels<SS, DS>(s.row(y), d.row(y), std::size_t(roi.width), op);
        }
      },
      roi.width);
  return Status::Ok;
}

// The same, with block(s, d, npix) taking the first pixels of each row (it
// returns how many it did; it reads a block whole before writing it, so the
// source may be the destination) and op the rest.
template <int SS, int DS, class Ts, class Td, class Block, class Op>
Status map_pixel_blocks(CView<Ts> s, View<Td> d, Size roi, Block block, Op op) {
  if (Status st = check_views(roi, SS * sizeof(Ts), s); !ok(st)) return st;
  if (Status st = check_views(roi, DS * sizeof(Td), d); !ok(st)) return st;
  for_rows(
      roi.height, 32,
      [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          const Ts* a = s.row(y);
          Td* b = d.row(y);
          const std::size_t done = block(a, b, std::size_t(roi.width));
          row_pixels_alias<SS, DS>(a + done * SS, b + done * DS, std::size_t(roi.width) - done, op);
        }
      },
      roi.width);
  return Status::Ok;
}

}  // namespace prim::detail
