#pragma once
// The converters from the module's trajectories to other datatypes, which
// the kernel puts on links whose two ends differ:
//
// - CTrajectoryConverterImpl_T<S, D>: a 2D trajectory to one of the other
//   family (geometric <-> graphic), the points in the source's time order,
//   coordinates only (a graphic destination keeps its own stroke). Init
//   passes the sample rate and the label on.
// - CTrajectoryToDynamicTemporalDataConverterBaseImpl_T<S>: a real
//   trajectory to "dynamic_temporal_data", one sample a point, the oldest
//   first, one channel a coordinate (x, y, z). Init gives the series the
//   trajectory's rate and a 1 x 1 shape; the value range stays unset.
// - CTrajectoryToLabelledSetConverterBaseImpl_T<S>: a trajectory to a
//   labelled set of its points, each under Label + "_Point_" + its index
//   (0 the latest). Items of the trajectory's label beyond its current count
//   go; items of other labels stay. Init names the point class as the set's
//   element.
//
// S and D are trajectory kinds (trajectory_kinds.h). A conversion reads the
// whole source first and writes the destination after, taking the source's
// time attributes last: a conversion that fails (a missing or foreign
// datatype, an empty trajectory for a series) leaves the destination's
// content and times as they were and is logged at Debug level. Nothing is
// reported to the link.
#include <string>

#include "catalogs/gesture/trajectory/trajectory_kinds.h"
#include "kernel/objects/converter_impl.h"
#include "qev/IDatatype.h"

namespace Qev {

// The frame of every trajectory converter: no failure leaves Convert or Init.
class CTrajectoryConverterFrame : public CDatatypeConverterImpl {
public:
    using CDatatypeConverterImpl::CDatatypeConverterImpl;

    void Convert(IDatatype* source, IDatatype* destination) final;
    void Init(IDatatypeInitInfo* source, IDatatypeInitInfo* destination) final;

protected:
    // The destination's content rewritten from the source's (both present).
    virtual void ConvertContent(IDatatype& source, IDatatype& destination) = 0;
    // The destination's init info set from the source's (both present).
    virtual void InitContent(IDatatypeInitInfo& source, IDatatypeInitInfo& destination) = 0;
};

template <class S, class D>
class CTrajectoryConverterImpl_T final : public CTrajectoryConverterFrame {
public:
    using CTrajectoryConverterFrame::CTrajectoryConverterFrame;

protected:
    void ConvertContent(IDatatype& source, IDatatype& destination) override;
    void InitContent(IDatatypeInitInfo& source, IDatatypeInitInfo& destination) override;
};

template <class S>
class CTrajectoryToDynamicTemporalDataConverterBaseImpl_T final : public CTrajectoryConverterFrame {
public:
    using CTrajectoryConverterFrame::CTrajectoryConverterFrame;

protected:
    void ConvertContent(IDatatype& source, IDatatype& destination) override;
    void InitContent(IDatatypeInitInfo& source, IDatatypeInitInfo& destination) override;
};

template <class S>
class CTrajectoryToLabelledSetConverterBaseImpl_T final : public CTrajectoryConverterFrame {
public:
    using CTrajectoryConverterFrame::CTrajectoryConverterFrame;

protected:
    void ConvertContent(IDatatype& source, IDatatype& destination) override;
    void InitContent(IDatatypeInitInfo& source, IDatatypeInitInfo& destination) override;
};

// The label of the set's item for the trajectory's point at the index.
std::string LabelledSetPointLabel(const std::string& trajectoryLabel, int index);

}  // namespace Qev
