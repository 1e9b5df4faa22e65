#include "catalogs/imaging/shapes/remove_shape.h"

#include <type_traits>

#include "catalogs/imaging/shapes/shape_routines.h"
#include "qev/IGeometric2D.h"

namespace Qev {

namespace {

constexpr const char* kListID = "input_shape_list";
constexpr const char* kModeID = "par_mode";
constexpr const char* kAreaID = "par_area";
constexpr const char* kHeightID = "par_height";
constexpr const char* kNoShapeMessage = "RemoveShape - Input datatype can't support IShape2D interface\n";

}  // namespace

template <class T>
CRemoveShape2DImpl<T>::CRemoveShape2DImpl(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({kListID});
}

template <class T>
void CRemoveShape2DImpl<T>::InitSignature()
{
    RegisterKernelInput(pin_info(kListID).name("InputList").description("Input list of shapes").required(true),
                        "list");
    RegisterKernelOutput(
        pin_info(kListID).name("OutputList").description("Output list without removed shapes.").inplace_id(kListID),
        "generic_datatype");
    pin_info mode(kModeID);
    mode.name("Mode").description("Actually it works only in Threshold mode");
    mode.combo({"Threshold", "Linear"}, true, true);
    m_mode = RegisterIntParameter(mode, kThreshold);
    pin_info area = pin_info(kAreaID).name("area").description(
        "The value of this parameter is the minimum area allowed of the shape.");
    pin_info height = pin_info(kHeightID).name("height").description(
        "The value of this parameter is the minimum height allowed of the shape.");
    if constexpr (std::is_same_v<T, double>) {
        RegisterDoubleParameter(area, 0.0);
        RegisterDoubleParameter(height, 0.0);
    } else {
        RegisterIntParameter(area, 0);
        RegisterIntParameter(height, 0);
    }
    BindParameters();
}

template <class T>
void CRemoveShape2DImpl<T>::BindParameters()
{
    m_mode = GetParameterDatatype<IInt>(kModeID);
    m_area = GetParameterDatatype<IDatatype>(kAreaID);
    m_height = GetParameterDatatype<IDatatype>(kHeightID);
}

template <class T>
void CRemoveShape2DImpl<T>::CheckSignature()
{
    BindParameters();
    GetInputSignature(kListID);
    GetInPlaceOutputSignature(kListID, kListID);
}

template <class T>
void CRemoveShape2DImpl<T>::DoneSignature()
{
    m_mode = nullptr;
    m_area = m_height = nullptr;
}

template <class T>
bool CRemoveShape2DImpl<T>::OnInit()
{
    try {
        m_list = GetInputDatatype<IList>(kListID);
        auto* info = interface_cast<IListInitInfo>(static_cast<IDatatype*>(m_list)->GetInitInfo());
        if (!ClassOffersShape2D(GetKernelServices(), info->GetCatalogID(), info->GetClassID())) {
            NotifyDebug("%s", kNoShapeMessage);
            m_list = nullptr;
            return false;
        }
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        m_list = nullptr;
        return false;
    }
}

template <class T>
T CRemoveShape2DImpl<T>::ValueOf(IDatatype* parameter)
{
    if constexpr (std::is_same_v<T, double>)
        return interface_cast<IDouble>(parameter)->GetValue();
    else
        return interface_cast<IInt>(parameter)->GetValue();
}

template <class T>
bool CRemoveShape2DImpl<T>::OnExecute()
{
    // Failures leave as exceptions, which the block base reports; shapes
    // erased before the failing one stay erased.
    if (m_list->IsEmpty())
        return true;
    const T minimumArea = ValueOf(m_area);
    const T line = ValueOf(m_height);
    const bool threshold = m_mode->GetValue() == kThreshold;
    counted<IList::iterator> at(m_list->Begin());
    const counted<IList::iterator> end(m_list->End());
    while (!at->IsEqual(end.get())) {
        auto* shape = interface_cast<IShape2D_T<T>>(at->Get());
        if (threshold) {
            T area = 0, x = 0, y = 0;
            shape->GetArea(&area);
            shape->GetCenter(&x, &y);
            if (y > line && area < minimumArea) {
                at = counted<IList::iterator>(m_list->Erase(at.get()));
                continue;
            }
        }
        at->Next();
    }
    return true;
}

template <class T>
void CRemoveShape2DImpl<T>::OnDone()
{
    m_list = nullptr;
}

template class CRemoveShape2DImpl<std::int32_t>;
template class CRemoveShape2DImpl<double>;

}  // namespace Qev
