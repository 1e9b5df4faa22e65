#pragma once
// The datatype base of the contours of catalog "QevGP": one contour
// container (catalogs/gesture/library) behind the contour faces, and the
// stored forms.
//
// - Init makes a new, empty container (the init info, which holds nothing,
//   is not read); Done ends it. The faces and the forms are for initialised
//   contours: before Init (and after Done) they raise "The contour is not
//   initialised.\n".
// - The faces forward to the container. Points pass by their coordinates
//   only; a lab-library exception leaves as a logic exception with its text.
// - Text form: the lab library's texts of the points (each with the
//   contour's matrix), the latest first, joined with ";" (escape "\") by the
//   base catalog's escaped-string helpers, then what a class adds
//   (TextTrailer); "" for an empty geometric contour. The label is in no
//   form. Binary form: the text's characters without the zero byte; an
//   empty text gives no block.
// - Reading a text builds the new points apart and replaces the contour's
//   points, the first item becoming the latest point, only when every item is
//   a point text of the contour's kind: anything else answers false and
//   leaves the contour as it was. A null or empty block, or an empty text,
//   empties the contour. The label and the matrix stay.
// - CopyFrom casts the source to this class's interface first (failure: the
//   cast exception, this contour emptied), then takes its label and its
//   points in their order; the matrix stays.
// - IsEqual compares the binary forms: the same points as printed, the
//   same matrix, whatever the labels.
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/gesture/datatypes/contour_datatype_interfaces.h"
#include "catalogs/gesture/datatypes/point_list_forms.h"
#include "kernel/datatypes/datatype_impl.h"
#include "kernel/datatypes/number_texts.h"
#include "kernel/objects/init_info_impl.h"
#include "kernel/patch/counted.h"
#include "sdk/lab_calls.h"

namespace Qev {

namespace contour_detail {
[[noreturn]] void ThrowNotInitialised();
}  // namespace contour_detail

// The init info of every contour datatype: no content, no binary form.
template <class InitI>
class CContourInitInfoImpl_T : public CDatatypeInitInfoImpl<InitI> {
public:
    explicit CContourInitInfoImpl_T(const OBJECT_CREATIONCTX* context) : CDatatypeInitInfoImpl<InitI>(context) {}

    void Destroy() override { CDatatypeInitInfoImpl<InitI>::Destroy(); }
    SERIALIZATION_BUFFER* Serialize() override { return nullptr; }
    bool Unserialize(const SERIALIZATION_BUFFER*) override { return true; }
};

// I: the datatype interface; InitI: its init-info interface; C: the
// container; PI: the point datatype interface.
template <class I, class InitI, class C, class PI>
class CContourBaseImpl_T : public CDatatypeImpl<I> {
    using Base = CDatatypeImpl<I>;
    using Operations = IContourOperations_T<PI>;

public:
    using Coordinate = typename C::Coordinate;
    using Point = typename C::Point;
    using InitInfo = CContourInitInfoImpl_T<InitI>;

    // classID: the class's own id, whose init info the contour keeps.
    CContourBaseImpl_T(const OBJECT_CREATIONCTX* context, const char* classID)
        : Base(context),
          m_initInfo(CDatatypeInitInfoFactory<InitInfo>::Create(this->GetKernelServices(),
                                                                contour_interface_ids::kCatalog, classID))
    {
        if (!m_initInfo)
            throw CCastExceptionImpl();
    }

    void Destroy() override { Base::Destroy(); }

    // ---- IDatatype, ISerialize -------------------------------------------------------
    void Init(IDatatypeInitInfo*) override
    {
        try {
            m_container = std::make_unique<C>();
        } catch (const std::bad_alloc&) {
            throw CMemoryExceptionImpl();
        }
    }
    void Done() override { m_container.reset(); }
    IDatatypeInitInfo* GetInitInfo() override { return m_initInfo.get(); }

    char* SerializeAsText() override
    {
        std::vector<std::string> items = point_list_forms::PointTexts(Container());
        TextTrailer(items);
        return datatypes::DuplicateText(point_list_forms::JoinPointTexts(items));
    }
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override
    {
        if (!buffer || buffer->size == 0) {
            Container().Clear();
            return true;
        }
        return Base::Unserialize(buffer);
    }
    bool UnserializeFromText(const char* text) override
    {
        return point_list_forms::ReadPointList(Container(), text);
    }
    void CopyFrom(ISerialize* source) override
    {
        C& container = Container();
        if (source == static_cast<ISerialize*>(this))
            return;
        container.Clear();
        I& that = *CheckCastResult(dynamic_cast<I*>(source));
        const std::string label = that.GetLabel();
        const int count = that.GetNumberOfPoints();
        container.SetLabel(label.c_str());
        counted<PI> point = point_list_forms::NewPointDatatype<PI>(this->GetKernelServices(), PointClassID());
        for (int i = count - 1; i >= 0; --i) {
            that.GetPoint(static_cast<std::uint32_t>(i), point.get());
            AddPoint(point.get());
        }
        point->Done();
        CopyAlso(that);
    }

    // ---- IContourBase, IContourAttributes ----------------------------------------------
    void SetLabel(const char* label) override { Container().SetLabel(label); }
    const char* GetLabel() const override { return Container().GetLabel(); }
    std::int32_t GetNumberOfPoints() const override { return Container().GetNumberOfPoints(); }

    // ---- IContourOperations_T ----------------------------------------------------------
    void AddPoint(PI* point) override
    {
        const PI& in = *CheckCastResult(point);
        Point added;
        added.SetComponent(0, in.GetX());
        added.SetComponent(1, in.GetY());
        Container().AddPoint(added);
    }
    void RemovePoint(PI* point) override
    {
        PI& out = *CheckCastResult(point);
        const Point removed = CallLab([&] { return Container().RemovePoint(); });
        out.SetPoint(removed.GetComponent(0), removed.GetComponent(1));
    }
    void Clear() override { Container().Clear(); }
    void GetLatestPoint(PI* point) const override
    {
        PI& out = *CheckCastResult(point);
        const Point p = CallLab([&] { return Container().GetLatestPoint(); });
        out.SetPoint(p.GetComponent(0), p.GetComponent(1));
    }
    void GetOldestPoint(PI* point) const override
    {
        PI& out = *CheckCastResult(point);
        const Point p = CallLab([&] { return Container().GetOldestPoint(); });
        out.SetPoint(p.GetComponent(0), p.GetComponent(1));
    }
    void GetPoint(std::uint32_t index, PI* point) const override
    {
        PI& out = *CheckCastResult(point);
        const Point p = CallLab([&] { return Container().GetPoint(index); });
        out.SetPoint(p.GetComponent(0), p.GetComponent(1));
    }
    void GetConvexHull(typename Operations::Polygon* hull) const override { HullInto(*CheckCastResult(hull)); }
    void GetConvexHull(typename Operations::GraphicPolygon* hull) const override
    {
        HullInto(*CheckCastResult(hull));
    }

protected:
    C& Container()
    {
        if (!m_container)
            contour_detail::ThrowNotInitialised();
        return *m_container;
    }
    const C& Container() const
    {
        if (!m_container)
            contour_detail::ThrowNotInitialised();
        return *m_container;
    }

    // The point datatype class of catalog "base" that copies go through.
    virtual const char* PointClassID() const = 0;
    // What a class copies besides the label and the points, after them.
    virtual void CopyAlso(I&) {}
    // What a class writes after the points' texts.
    virtual void TextTrailer(std::vector<std::string>&) const {}

private:
    template <class Polygon>
    void HullInto(Polygon& out) const
    {
        const auto hull = CallLab([&] { return Container().GetConvexHull(); });
        out.RemoveAllVertices();
        for (int i = 0; i < hull.GetListedVertexCount(); ++i) {
            Coordinate x{}, y{};
            hull.GetVertex(i, x, y);
            out.AddVertex(x, y);
        }
    }

    counted<InitInfo> m_initInfo;
    std::unique_ptr<C> m_container;
};

}  // namespace Qev
