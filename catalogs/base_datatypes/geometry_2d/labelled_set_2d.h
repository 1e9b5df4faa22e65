#pragma once
// The labelled sets of shapes of catalog "base": the geometric sets
// ("base", "geometric_labelled_set_2d_int"/"_double") and the graphic sets
// ("base", "graphic_labeled_set_2d_int"/"_double"; ids as patches spell
// them). Items of any class, each under its label, in label order; AddItem
// stores a copy, SetItem the object itself. No init info (message 8003 for
// one). Forms: the labelled sets' forms with each item's catalog and class ids
// (kernel/datatypes/labelled_set_datatype.h). A graphic set draws every item
// that offers IDrawing, in label order, with the arguments it is given.
#include <cstdint>

#include "kernel/datatypes/labelled_set_datatype.h"
#include "qev/IGeometric2D.h"
#include "qev/ILabelledSet.h"

namespace Qev {

// The sets are labelled sets as the kernel's interface has them.
using IGeometricLabelledSet2DInt = ILabelledSet;
using IGeometricLabelledSet2DDouble = ILabelledSet;
using IGraphicLabelledSet2DInt = ILabelledSet;
using IGraphicLabelledSet2DDouble = ILabelledSet;

class CGeometricLabelledSetImpl : public CLabelledSetImplBase<ILabelledSet> {
public:
    explicit CGeometricLabelledSetImpl(const OBJECT_CREATIONCTX* context) : CLabelledSetImplBase(context) {}

    void Init(IDatatypeInitInfo* initInfo) override;
    void Swap(IDatatype* other) override;
};

class CGraphicLabelledSetImpl final : public CGeometricLabelledSetImpl, public IDrawing {
public:
    explicit CGraphicLabelledSetImpl(const OBJECT_CREATIONCTX* context) : CGeometricLabelledSetImpl(context) {}

    void Destroy() override { CGeometricLabelledSetImpl::Destroy(); }
    void Draw(void* buffer, std::int32_t width, std::int32_t height, std::int32_t step, std::int32_t format,
              std::int32_t quality) override;
};

}  // namespace Qev
