#pragma once
// The datatype base of the trajectories of catalog "QevGP": one trajectory
// container (catalogs/gesture/library) behind the trajectory faces, and the
// stored forms.
//
// - Init takes the class's own init info kind (anything else, null too, is
//   the cast exception "Invalid type cast.\n"), copies its label and sample
//   rate into the trajectory's own init info, then makes a new container with
//   them; a rejected rate raises the container's text as a logic exception and
//   keeps the container there was. Done ends the container. The faces and the
//   forms are for initialised trajectories: before Init (and after Done) they
//   raise "The trajectory is not initialised.\n".
// - The faces forward to the container. Points pass by their coordinates
//   only; a lab-library exception leaves as a logic exception with its text.
// - Text form: the lab library's texts of the points, the latest first,
//   then what a class adds (TextTrailer), joined with ";" (escape "\") by
//   the base catalog's escaped-string helpers; "" for an empty geometric
//   trajectory. Label, rate, limits and parameters
//   are in no form. Binary form: the text's characters without the zero
//   byte; an empty trajectory gives no block.
// - Reading a text builds the new points apart, in the written order, and
//   replaces the trajectory's points only when every item was read: a bad
//   number, a point of another kind, an empty item or a dangling escape at
//   the end answer false and leave the trajectory as it was. A null or empty
//   block, or an empty text, empties the trajectory.
// - CopyFrom checks the source's class and reads the source first (a source
//   of another class is the cast exception, an uninitialised one "not
//   initialised"; this trajectory then keeps its points), then takes its
//   label, size flag, maximum, sample rate and derivative, and its points in
//   their order; copying a trajectory onto itself changes nothing.
// - IsEqual compares the binary forms: the points in order as printed,
//   whatever the labels, rates and limits.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/gesture/datatypes/point_list_forms.h"
#include "catalogs/gesture/datatypes/trajectory_datatype_interfaces.h"
#include "catalogs/gesture/datatypes/trajectory_init_info.h"
#include "catalogs/gesture/library/point_arithmetic.h"
#include "kernel/datatypes/datatype_impl.h"
#include "kernel/datatypes/number_texts.h"
#include "kernel/patch/counted.h"
#include "sdk/lab_calls.h"
#include "sdk/typed_access.h"

namespace Qev {

namespace trajectory_detail {
using point_list_forms::JoinPointTexts;
using point_list_forms::NewPointDatatype;
[[noreturn]] void ThrowNotInitialised();
}  // namespace trajectory_detail

// I: the datatype interface; InitI: its init-info interface; C: the
// container; PI, VI: the point and vector datatype interfaces.
template <class I, class InitI, class C, class PI, class VI>
class CTrajectoryBaseImpl_T : public CDatatypeImpl<I> {
    using Base = CDatatypeImpl<I>;

public:
    using Coordinate = typename C::Coordinate;
    using Point = typename C::Point;
    using Vector = typename C::Vector;
    using InitInfo = CTrajectoryInitInfoImpl_T<InitI>;

    // classID: the class's own id, whose init info the trajectory keeps.
    CTrajectoryBaseImpl_T(const OBJECT_CREATIONCTX* context, const char* classID)
        : Base(context),
          m_classID(classID),
          m_initInfo(CDatatypeInitInfoFactory<InitInfo>::Create(this->GetKernelServices(),
                                                                trajectory_interface_ids::kCatalog, classID))
    {
        if (!m_initInfo)
            throw CCastExceptionImpl();
    }

    void Destroy() override { Base::Destroy(); }

    // ---- IDatatype, ISerialize -------------------------------------------------------
    void Init(IDatatypeInitInfo* initInfo) override
    {
        auto* given = CheckCastResult(dynamic_cast<InitI*>(initInfo));
        if (given != static_cast<InitI*>(m_initInfo.get()))
            m_initInfo->CopyFrom(given);
        std::unique_ptr<C> container;
        try {
            container = CallLab([&] { return std::make_unique<C>(m_initInfo->Label.c_str(), m_initInfo->SampleRate); });
        } catch (const std::bad_alloc&) {
            throw CMemoryExceptionImpl();
        }
        m_container = std::move(container);
    }
    void Done() override { m_container.reset(); }
    IDatatypeInitInfo* GetInitInfo() override { return m_initInfo.get(); }

    char* SerializeAsText() override
    {
        std::vector<std::string> items = point_list_forms::PointTexts(Container());
        TextTrailer(items);
        return datatypes::DuplicateText(trajectory_detail::JoinPointTexts(items));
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
        I& that = *CheckCastResult(dynamic_cast<I*>(source));
        if (&that == static_cast<I*>(this))
            return;
        C& container = Container();
        // Everything read from the source first: an uninitialised source
        // fails before this trajectory changes.
        const std::string label = that.GetLabel();
        const bool fixed = that.IsSizeFixed();
        const int maximum = that.GetMaxNumPoints();
        const double rate = that.GetSampleRate();
        const int derivative = that.GetNumericDerivative();
        const int count = that.GetNumberOfPoints();
        counted<PI> point = trajectory_detail::NewPointDatatype<PI>(this->GetKernelServices(), PointClassID());
        container.Clear();
        CallLab([&] {
            container.SetLabel(label.c_str());
            container.SetSizeFixed(fixed);
            container.SetMaxNumPoints(maximum);
            container.SetSampleRate(rate);
            container.SetNumericDerivative(derivative);
        });
        for (int i = count - 1; i >= 0; --i) {
            that.GetPoint(i, point.get());
            AddPoint(point.get());
        }
        point->Done();
        CopyAlso(that);
    }

    // ---- ITrajectoryBase, ITrajectoryAttributes -----------------------------------------
    const char* GetTrajectoryClassID() const override { return m_classID; }
    void SetLabel(const char* label) override { Container().SetLabel(label); }
    const char* GetLabel() const override { return Container().GetLabel(); }
    void SetSizeFixed(bool fixed) override { Call([&] { Container().SetSizeFixed(fixed); }); }
    bool IsSizeFixed() const override { return Container().IsSizeFixed(); }
    void SetMaxNumPoints(std::int32_t count) override { Call([&] { Container().SetMaxNumPoints(count); }); }
    std::int32_t GetMaxNumPoints() const override { return Container().GetMaxNumPoints(); }
    std::int32_t GetNumberOfPoints() const override { return Container().GetNumberOfPoints(); }
    void SetSampleRate(double rate) override { Call([&] { Container().SetSampleRate(rate); }); }
    double GetSampleRate() const override { return Container().GetSampleRate(); }
    std::int32_t GetDimension() const override { return Container().GetDimension(); }

    // ---- ITrajectoryFeatures --------------------------------------------------------------
    void Set3DCurvatureSearchRadius(double radius) override
    {
        Call([&] { Container().Set3DCurvatureSearchRadius(radius); });
    }
    double Get3DCurvatureSearchRadius() const override { return Container().Get3DCurvatureSearchRadius(); }
    void Set3DCurvatureNaNValue(double fraction) override
    {
        Call([&] { Container().Set3DCurvatureNaNValue(fraction); });
    }
    double Get3DCurvatureNaNFraction() const override { return Container().Get3DCurvatureNaNFraction(); }
    void Set3DCurvatureInvalidValue(double value) override { Container().Set3DCurvatureInvalidValue(value); }
    double Get3DCurvatureInvalidValue() const override { return Container().Get3DCurvatureInvalidValue(); }
    void Set3DCurvatureParameters(double radius, double fraction, double invalidValue) override
    {
        Call([&] { Container().Set3DCurvatureParameters(radius, fraction, invalidValue); });
    }
    void Get3DCurvatureParameters(double* radius, double* fraction, double* invalidValue) const override
    {
        Container().Get3DCurvatureParameters(radius, fraction, invalidValue);
    }
    double GetLength() const override { return Container().GetLength(); }
    double DirectnessIndex() const override { return Call([&] { return Container().DirectnessIndex(); }); }
    double AverageCurvature() override { return Call([&] { return Container().AverageCurvature(); }); }

    // ---- ITrajectoryOperations_T ----------------------------------------------------------
    void AddPoint(PI* point) override { Container().AddPoint(FromDatatype(*CheckCastResult(point))); }
    void RemovePoint(PI* point) override
    {
        PI& out = *CheckCastResult(point);
        const Point removed = Call([&] { return Container().RemovePoint(); });
        ToDatatype(removed, out);
    }
    void Clear() override { Container().Clear(); }
    void RemoveAllPoints() override { Container().RemoveAllPoints(); }
    void GetLatestPoint(PI* point) const override
    {
        PI& out = *CheckCastResult(point);
        ToDatatype(Call([&]() -> const Point& { return Container().GetLatestPoint(); }), out);
    }
    void GetOldestPoint(PI* point) const override
    {
        PI& out = *CheckCastResult(point);
        ToDatatype(Call([&]() -> const Point& { return Container().GetOldestPoint(); }), out);
    }
    void GetPoint(std::int32_t index, PI* point) override
    {
        PI& out = *CheckCastResult(point);
        ToDatatype(Call([&]() -> Point& { return Container().GetPoint(index); }), out);
    }

    // ---- IKinematicalFeatures_T -----------------------------------------------------------
    void SetNumericDerivative(std::int32_t method) override { Container().SetNumericDerivative(method); }
    std::int32_t GetNumericDerivative() const override { return Container().GetNumericDerivative(); }
    void Velocity(VI* vector) const override
    {
        VI& out = *CheckCastResult(vector);
        ToDatatype(Call([&] { return Container().Velocity(); }), out);
    }
    void Acceleration(VI* vector) const override
    {
        VI& out = *CheckCastResult(vector);
        ToDatatype(Call([&] { return Container().Acceleration(); }), out);
    }
    void RunningDirection(VI* vector) const override
    {
        VI& out = *CheckCastResult(vector);
        ToDatatype(Call([&] { return Container().RunningDirection(); }), out);
    }
    void RunningCurvatures() const override
    {
        Call([&] { Container().RunningCurvatures(); });
    }

protected:
    C& Container()
    {
        if (!m_container)
            trajectory_detail::ThrowNotInitialised();
        return *m_container;
    }
    const C& Container() const
    {
        if (!m_container)
            trajectory_detail::ThrowNotInitialised();
        return *m_container;
    }
    // A container call whose lab-library exception leaves as a logic exception.
    template <class F>
    static decltype(auto) Call(F&& call)
    {
        return CallLab(std::forward<F>(call));
    }

    // The point datatype class of catalog "base" that copies go through.
    virtual const char* PointClassID() const = 0;
    // What a class copies besides the points, after them.
    virtual void CopyAlso(I& source) = 0;
    // What a class writes after the points' texts.
    virtual void TextTrailer(std::vector<std::string>&) const {}

private:
    static constexpr unsigned kDimension = KRLibs::kPointDimension<Coordinate, typename C::Point>;

    // Only the coordinates pass, by index (2D) or all three at once (3D).
    static Point FromDatatype(const PI& point)
    {
        if constexpr (kDimension == 3)
            return Point(point.GetX(), point.GetY(), point.GetZ());
        else {
            Point made;
            for (unsigned i = 0; i < kDimension; ++i)
                made.SetComponent(i, point.GetComponent(static_cast<std::int32_t>(i)));
            return made;
        }
    }
    static void ToDatatype(const Point& point, PI& out)
    {
        if constexpr (kDimension == 3)
            out.SetPoint(point.GetComponent(0), point.GetComponent(1), point.GetComponent(2));
        else
            for (unsigned i = 0; i < kDimension; ++i)
                out.SetComponent(static_cast<std::int32_t>(i), point.GetComponent(i));
    }
    static void ToDatatype(const Vector& vector, VI& out)
    {
        for (unsigned i = 0; i < kDimension; ++i)
            out.SetComponent(static_cast<std::int32_t>(i), vector.GetComponent(i));
    }

    const char* m_classID;
    counted<InitInfo> m_initInfo;
    std::unique_ptr<C> m_container;
};

}  // namespace Qev
