#pragma once
// The drawing steps of the lab library's graphic polyline, reached by the
// containers that draw their points as one open polyline (graphic
// trajectories, graphic contours).
#include "libs/lab_geometry/graphic_polyline_2d.h"

namespace KRLibs {

template <class T>
class CKRPolylineOutline : public CKRGraphicPolyline2D<T> {
public:
    using CKRGraphicPolyline2D<T>::DrawOutlineCanvas;
    using CKRGraphicPolyline2D<T>::RasterizeOutline;
};

}  // namespace KRLibs
