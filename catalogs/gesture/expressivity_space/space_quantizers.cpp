#include "catalogs/gesture/expressivity_space/space_quantizers.h"

#include <new>
#include <string_view>

#include "catalogs/gesture/expressivity_space/hit_cell_detector.h"
#include "kernel/objects/exception_impl.h"
#include "libs/lab_geometry/kr_exceptions.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"

namespace Qev {

namespace {

// Runs the lab call; a refusal of the lab's leaves as the logic exception of
// the same text.
template <class F>
void Lab(F&& call)
{
    try {
        call();
    } catch (const KRLibs::IKRException& e) {
        throw CLogicExceptionImpl("%s", KRLibs::DescriptionOf(e).c_str());
    }
}

// The point's coordinates as doubles, by the item class of the list.
template <class Point>
void Coordinates(IDatatype* item, double& x, double& y)
{
    const Point* point = interface_cast<Point>(item);
    x = static_cast<double>(point->GetX());
    y = static_cast<double>(point->GetY());
}

void PointOf(std::string_view itemClass, IDatatype* item, double& x, double& y)
{
    if (itemClass == "point_2d_int")
        Coordinates<IPoint2DInt>(item, x, y);
    else if (itemClass == "graphic_point_2d_int")
        Coordinates<IGraphicPoint2DInt>(item, x, y);
    else if (itemClass == "graphic_point_2d_double")
        Coordinates<IGraphicPoint2DDouble>(item, x, y);
    else
        Coordinates<IPoint2DDouble>(item, x, y);
}

std::unique_ptr<CGPQuantizer> MakeUniform(CHitCellDetectorImpl& owner, std::int32_t key)
{
    try {
        return std::make_unique<CUniformQuantizer>(owner, key);
    } catch (const std::bad_alloc&) {
        throw CMemoryExceptionImpl();
    }
}

const QuantizerTable::Row kRows[] = {{0, "Linear uniform", &MakeUniform}};

}  // namespace

std::span<const QuantizerTable::Row> QuantizerRows() { return kRows; }

bool CGPQuantizer::Execute()
{
    if (!m_owner || !m_lab)
        return false;
    IList* input = m_owner->GetInputList();
    IList* output = m_owner->GetOutputList();
    output->Clear();
    const std::string& itemClass = m_owner->GetItemClassID();
    {
        const counted<IList::iterator> end(input->End());
        for (const counted<IList::iterator> at(input->Begin()); !at->IsEqual(end.get()); at->Next()) {
            double x = 0.0, y = 0.0;
            PointOf(itemClass, at->Get(), x, y);
            std::int32_t row = 0, column = 0;
            Lab([&] { m_lab->Quantize(x, y, &row, &column); });
            output->PushBackRef(m_owner->NewCell(row, column).get());
        }
    }
    if (m_owner->GetGrid().clearList->GetValue())
        input->Clear();
    output->SetCreationTime(m_owner->GetClockTime());
    return true;
}

bool CGPQuantizer::OnChangingParameter(const std::string& id, IDatatype* value)
{
    if (!m_lab)
        return true;
    using Setter = void (KRLibs::IKR2DQuantizer::*)(double);
    Setter setter = nullptr;
    if (id == "XMin")
        setter = &KRLibs::IKR2DQuantizer::SetMinAlongX;
    else if (id == "XMax")
        setter = &KRLibs::IKR2DQuantizer::SetMaxAlongX;
    else if (id == "YMin")
        setter = &KRLibs::IKR2DQuantizer::SetMinAlongY;
    else if (id == "YMax")
        setter = &KRLibs::IKR2DQuantizer::SetMaxAlongY;
    if (setter) {
        const double bound = interface_cast<IDouble>(value)->GetValue();
        Lab([&] { (m_lab.get()->*setter)(bound); });
    }
    return true;
}

void CGPQuantizer::OnChangedParameter(const std::string& id)
{
    if (m_lab && id == "ClipValues")
        m_lab->SetClipValues(m_owner->GetGrid().clipValues->GetValue());
}

CUniformQuantizer::CUniformQuantizer(CHitCellDetectorImpl& owner, std::int32_t key) : CGPQuantizer(owner, key)
{
    const CHitCellDetectorImpl::Grid& grid = owner.GetGrid();
    Lab([&] {
        m_lab = std::make_unique<KRLibs::CKR2DQuantizerUniform>(
            grid.cellsX->GetValue(), grid.cellsY->GetValue(), grid.xMin->GetValue(), grid.xMax->GetValue(),
            grid.yMin->GetValue(), grid.yMax->GetValue(), grid.clipValues->GetValue());
    });
}

CUniformQuantizer::~CUniformQuantizer() { m_lab.reset(); }

void CUniformQuantizer::OnChangedParameter(const std::string& id)
{
    CGPQuantizer::OnChangedParameter(id);
    if (!m_lab)
        return;
    if (id == "CellsX")
        Lab([&] { m_lab->SetNumOfIntervalsAlongX(m_owner->GetGrid().cellsX->GetValue()); });
    else if (id == "CellsY")
        Lab([&] { m_lab->SetNumOfIntervalsAlongY(m_owner->GetGrid().cellsY->GetValue()); });
}

}  // namespace Qev
