#pragma once
// The labelled sets of 3D shapes of catalog "base"
// ("base", "base_geometric_labelled_set_3d_int"/"_double"): items of any
// class under their labels, in label order (AddItem stores a copy, SetItem the
// item itself), with the 3D faces applied to every item in turn, a conversion
// into the 2D geometric set, and a text form of their own:
//
//   the item count ("%02d"), then per item its class id, its label and its
//   own text, followed by one space; every line ends with a line feed.
//
// Reading splits at line feeds outside "*" quotes (a quoted label may hold a
// line feed), drops every space, and makes each item of the kind its class-id
// line begins with, in the set's own flavour. A text that names another kind,
// ends inside an item, holds a label of more than 255 characters or an item
// text that does not read fails and leaves the set as it was.
//
// A face applied to the set changes every item or none: each item is checked
// for the face first, and an item that refuses the operation (an int item
// divided by zero) has the items before it put back.
//
// The double points among the items are also read and written in bulk
// (I3DPointArrayDouble): the items are classified once per items version,
// and this catalog's own points are then reached without a virtual call.
#include <cstdint>
#include <functional>
#include <vector>

#include "catalogs/base_datatypes/geometry_3d/geometric_3d.h"
#include "kernel/datatypes/labelled_set_datatype.h"
#include "qev/IGeometric3D.h"
#include "qev/ILabelledSet.h"
#include "qev/IOperators.h"

namespace Qev {

// The sets are labelled sets as the kernel's interface has them; their 3D
// faces are reached by cast.
using IGeometricLabelledSet3DInt = ILabelledSet;
using IGeometricLabelledSet3DDouble = ILabelledSet;

// Longest label that a set's text reads back.
constexpr std::size_t kMaxLabelledSet3DLabel = 255;

template <class V>
class CBaseGeometricLabelledSet3D_T final : public CLabelledSetImplBase<ILabelledSet>,
                                           public IScalarArithOpInt,
                                           public IScalarArithOpDouble,
                                           public I3DConversion2D,
                                           public I3DRemapAxis,
                                           public I3DRotate,
                                           public I3DScale,
                                           public I3DTranslate_T<V>,
                                           public I3DRescaleInRange<std::int32_t>,
                                           public I3DRescaleInRange<double>,
                                           public I3DPointArrayDouble,
                                           public IStringConversion {
    using Base = CLabelledSetImplBase<ILabelledSet>;

public:
    using Coordinate = V;
    explicit CBaseGeometricLabelledSet3D_T(const OBJECT_CREATIONCTX* context) : Base(context) {}

    void Destroy() override { Base::Destroy(); }

    // ---- IDatatype ------------------------------------------------------------------
    void CopyFrom(ISerialize* other) override;
    void Swap(IDatatype* other) override;
    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;
    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;

    // ---- The faces, on every item ---------------------------------------------------
#define QEV_SET_SCALAR_3D(Name)                                                                         \
    void Name##Int(std::int32_t value) override                                                         \
    {                                                                                                   \
        ForEachItem<IScalarArithOpInt>([&](IScalarArithOpInt& item) { item.Name##Int(value); });        \
    }                                                                                                   \
    void Name##Double(double value) override                                                            \
    {                                                                                                   \
        ForEachItem<IScalarArithOpDouble>([&](IScalarArithOpDouble& item) { item.Name##Double(value); }); \
    }
    QEV_SET_SCALAR_3D(Add)
    QEV_SET_SCALAR_3D(Subtract)
    QEV_SET_SCALAR_3D(SubtractInverse)
    QEV_SET_SCALAR_3D(Multiply)
    QEV_SET_SCALAR_3D(Divide)
    QEV_SET_SCALAR_3D(DivideInverse)
    QEV_SET_SCALAR_3D(Max)
    QEV_SET_SCALAR_3D(Min)
    QEV_SET_SCALAR_3D(Set)
#undef QEV_SET_SCALAR_3D

    IDatatype* ConvertTo2D(std::int32_t plane) override;
    void RemapAxis(const std::int32_t matrix[9]) override
    {
        ForEachItem<I3DRemapAxis>([&](I3DRemapAxis& item) { item.RemapAxis(matrix); });
    }
    void RotateX(double angle) override { ForEachItem<I3DRotate>([&](I3DRotate& item) { item.RotateX(angle); }); }
    void RotateY(double angle) override { ForEachItem<I3DRotate>([&](I3DRotate& item) { item.RotateY(angle); }); }
    void RotateZ(double angle) override { ForEachItem<I3DRotate>([&](I3DRotate& item) { item.RotateZ(angle); }); }
    void SetAngleX(double angle) override
    {
        ForEachItem<I3DRotate>([&](I3DRotate& item) { item.SetAngleX(angle); });
    }
    void SetAngleY(double angle) override
    {
        ForEachItem<I3DRotate>([&](I3DRotate& item) { item.SetAngleY(angle); });
    }
    void SetAngleZ(double angle) override
    {
        ForEachItem<I3DRotate>([&](I3DRotate& item) { item.SetAngleZ(angle); });
    }
    // A set has no angles of its own.
    void GetAngles(double*) override
    {
        throw CLogicExceptionImpl("CBaseGeometricLabelledSet3D_T<Interface>::GetRotation -- unimplemented\n");
    }
    void Scale(double sx, double sy, double sz) override
    {
        ForEachItem<I3DScale>([&](I3DScale& item) { item.Scale(sx, sy, sz); });
    }
    void Translate(V dx, V dy, V dz) override
    {
        ForEachItem<I3DTranslate_T<V>>([&](I3DTranslate_T<V>& item) { item.Translate(dx, dy, dz); });
    }
    void RescaleInRange(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e,
                        std::int32_t f, std::int32_t g, std::int32_t h, std::int32_t i, std::int32_t j,
                        std::int32_t k, std::int32_t l) override
    {
        ForEachItem<I3DRescaleInRange<std::int32_t>>(
            [&](I3DRescaleInRange<std::int32_t>& item) { item.RescaleInRange(a, b, c, d, e, f, g, h, i, j, k, l); });
    }
    void RescaleInRange(double a, double b, double c, double d, double e, double f, double g, double h, double i,
                        double j, double k, double l) override
    {
        ForEachItem<I3DRescaleInRange<double>>(
            [&](I3DRescaleInRange<double>& item) { item.RescaleInRange(a, b, c, d, e, f, g, h, i, j, k, l); });
    }
    // " label item-string" per item, at most kStringConversionBufferSize bytes.
    void ConvertToString(bool withKeyword, char* buffer) override;

    std::int32_t GetPoints(double* xyz, double* angles, std::int32_t count) const override;
    std::int32_t SetPoints(const double* xyz, const double* angles, std::int32_t count) override;

private:
    // An item as the bulk face reaches it: this catalog's double point by
    // its values, another double point through its faces, or nothing.
    struct PointItem {
        geometry_3d::Value3D<double>* values;
        IGeometricPoint3DDouble* point;
        I3DRotate* rotate;
    };
    // The items classified for the current items version.
    const std::vector<PointItem>& PointItems() const;
    mutable std::vector<PointItem> m_pointItems;
    mutable std::uint64_t m_pointItemsVersion = 0;

    // Every item as Face (the cast exception before any change), then f on each;
    // when f throws, the items already changed take back their values.
    template <class Face, class F>
    void ForEachItem(F&& f);
    void ApplyToItems(const std::vector<IDatatype*>& items, const std::function<void(IDatatype*)>& f);
    template <class Face>
    static std::vector<IDatatype*> ItemsAs(const datatypes::LabelledElements& elements);
};

template <class V>
template <class Face>
std::vector<IDatatype*> CBaseGeometricLabelledSet3D_T<V>::ItemsAs(const datatypes::LabelledElements& elements)
{
    std::vector<IDatatype*> items;
    for (const auto& [label, element] : elements) {
        CheckCastResult(dynamic_cast<Face*>(element.get()));
        items.push_back(element.get());
    }
    return items;
}

template <class V>
template <class Face, class F>
void CBaseGeometricLabelledSet3D_T<V>::ForEachItem(F&& f)
{
    const datatypes::LabelledElements elements = Elements();
    ApplyToItems(ItemsAs<Face>(elements), [&f](IDatatype* item) { f(*dynamic_cast<Face*>(item)); });
}

extern template class CBaseGeometricLabelledSet3D_T<std::int32_t>;
extern template class CBaseGeometricLabelledSet3D_T<double>;

using CBaseGeometricLabelledSet3DIntImpl = CBaseGeometricLabelledSet3D_T<std::int32_t>;
using CBaseGeometricLabelledSet3DDoubleImpl = CBaseGeometricLabelledSet3D_T<double>;

}  // namespace Qev
