#include "catalogs/system/blocks/get_mouse.h"

#include "catalogs/system/system_messages.h"

namespace Qev {

using namespace system;

namespace {

constexpr const char* kSync = "Sync";
constexpr const char* kType = "Type";
constexpr const char* kDomain = "Domain";
constexpr const char* kXResolution = "XResolution";
constexpr const char* kYResolution = "YResolution";
constexpr const char* kOutputX = "OutputX";
constexpr const char* kOutputY = "OutputY";
constexpr const char* kOutputPoint = "OutputPoint";

}  // namespace

GetMouse::GetMouse(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    m_displayWindow = false;
    ActivateOn({kSync});
}

void GetMouse::DeclareOutputs(std::int32_t type, std::int32_t domain)
{
    const char* scalar = domain == kInt ? "int" : "double";
    if (type == kPoint) {
        RegisterOutput(pin_info(kOutputPoint)
                           .name(IDS_MOUSE_POINT_NAME)
                           .description(IDS_MOUSE_POINT_DESCRIPTION)
                           .type_catalog_id("base")
                           .type_class_id(domain == kInt ? "point_2d_int" : "point_2d_double"));
        for (const char* id : {kOutputX, kOutputY})
            if (FindOutputSignature(id))
                Signature().RemoveOutput(id);
    } else {
        RegisterKernelOutput(pin_info(kOutputX).name(IDS_MOUSE_X).description(IDS_MOUSE_X_DESCRIPTION), scalar);
        RegisterKernelOutput(pin_info(kOutputY).name(IDS_MOUSE_Y).description(IDS_MOUSE_Y_DESCRIPTION), scalar);
        if (FindOutputSignature(kOutputPoint))
            Signature().RemoveOutput(kOutputPoint);
    }
}

void GetMouse::InitSignature()
{
    RegisterKernelInput(
        pin_info(kSync).name(IDS_MOUSE_SYNC).description(IDS_MOUSE_SYNC_DESCRIPTION).required(true),
        "generic_datatype");
    DeclareOutputs(kCoordinates, m_legacy ? kInt : kDouble);
    pin_info type(kType);
    type.name(IDS_MOUSE_TYPE).description(IDS_MOUSE_TYPE_DESCRIPTION).run_time(false);
    type.combo(2, true, true).item(kCoordinates, IDS_MOUSE_COORDINATES).item(kPoint, IDS_MOUSE_POINT);
    m_type = RegisterIntParameter(type, kCoordinates);
    pin_info domain(kDomain);
    domain.name("Domain")
        .description("This parameter allows to choose if output is int or double type.")
        .run_time(false);
    domain.combo({"Double", "Int"}, true, true);
    m_domain = RegisterIntParameter(domain, m_legacy ? kInt : kDouble);
    pin_info x(kXResolution);
    x.name("HorizontalResolution").description("Horizontal resolution of monitor. It's used only in double domain.");
    x.int_domain(true).lower_bound(1, true);
    m_xResolution = RegisterIntParameter(x, kDefaultXResolution);
    pin_info y(kYResolution);
    y.name("VerticalResolution").description("Vertical resolution of monitor It's used only in double domain.");
    y.int_domain(true).lower_bound(1, true);
    m_yResolution = RegisterIntParameter(y, kDefaultYResolution);
}

void GetMouse::CheckSignature()
{
    if (GetParameterSignature(kType)->IsRunTime())
        throw CLogicExceptionImpl();
    m_type = GetParameterDatatype<IInt>(kType);
    m_domain = FindParameterDatatype<IInt>(kDomain);
    if (!m_domain) {
        // Saved before Domain existed: the block base declares the signature
        // again, in the integer form.
        m_legacy = true;
        throw CLogicExceptionImpl();
    }
    m_xResolution = GetParameterDatatype<IInt>(kXResolution);
    m_yResolution = GetParameterDatatype<IInt>(kYResolution);
    if (m_type->GetValue() == kPoint) {
        GetOutputSignature(kOutputPoint);
    } else {
        GetOutputSignature(kOutputX);
        GetOutputSignature(kOutputY);
    }
}

void GetMouse::OnChangedParameter(const std::string& id)
{
    if ((id != kType && id != kDomain) || !m_type || !m_domain)
        return;
    try {
        DeclareOutputs(m_type->GetValue(), m_domain->GetValue());
        FireSignatureChanged();
    } catch (const IException& e) {
        NotifyMessage(MESSAGE_LEVEL_ERROR, e.GetDescription());
    }
}

bool GetMouse::OnInit()
{
    try {
        m_xInt = m_yInt = nullptr;
        m_xDouble = m_yDouble = nullptr;
        m_pointInt = nullptr;
        m_pointDouble = nullptr;
        const bool integer = m_domain->GetValue() == kInt;
        if (m_type->GetValue() == kPoint) {
            if (integer)
                m_pointInt = GetOutputDatatype<IPoint2DInt>(kOutputPoint);
            else
                m_pointDouble = GetOutputDatatype<IPoint2DDouble>(kOutputPoint);
        } else if (integer) {
            m_xInt = GetOutputDatatype<IInt>(kOutputX);
            m_yInt = GetOutputDatatype<IInt>(kOutputY);
        } else {
            m_xDouble = GetOutputDatatype<IDouble>(kOutputX);
            m_yDouble = GetOutputDatatype<IDouble>(kOutputY);
        }
    } catch (const IException& e) {
        NotifyMessage(MESSAGE_LEVEL_DEBUG, e.GetDescription());
        return false;
    }
    std::string why;
    m_lossTold = false;
    m_pointer = XPointer::Open(why, XPointer::kQuery);
    if (!m_pointer) {
        NotifyError("The mouse position cannot be read, no X display: %s.\n", why.c_str());
        return false;
    }
    return true;
}

bool GetMouse::OnExecute()
{
    try {
        const std::optional<XPointer::Position> where = m_pointer ? m_pointer->Where() : std::nullopt;
        if (!where && m_pointer && m_pointer->IsLost() && !m_lossTold) {
            m_lossTold = true;
            NotifyError("The X display went away: the mouse position is no longer read.\n");
        }
        if (!where)
            return true;
        const double x = where->x / static_cast<double>(m_xResolution->GetValue());
        const double y = where->y / static_cast<double>(m_yResolution->GetValue());
        if (m_xInt) {
            m_xInt->SetValue(where->x);
            m_yInt->SetValue(where->y);
        } else if (m_xDouble) {
            m_xDouble->SetValue(x);
            m_yDouble->SetValue(y);
        } else if (m_pointInt) {
            m_pointInt->SetPoint(where->x, where->y);
            m_pointInt->SetCreationTime(Now());
        } else if (m_pointDouble) {
            m_pointDouble->SetPoint(x, y);
            m_pointDouble->SetCreationTime(Now());
        }
        if (IDatatype* outputX = m_xInt ? static_cast<IDatatype*>(m_xInt) : m_xDouble) {
            outputX->SetCreationTime(Now());
            (m_yInt ? static_cast<IDatatype*>(m_yInt) : m_yDouble)->SetCreationTime(Now());
        }
    } catch (const IException& e) {
        NotifyMessage(MESSAGE_LEVEL_DEBUG, e.GetDescription());
    }
    return true;
}

void GetMouse::OnDone()
{
    m_pointer.reset();
    m_xInt = m_yInt = nullptr;
    m_xDouble = m_yDouble = nullptr;
    m_pointInt = nullptr;
    m_pointDouble = nullptr;
}

}  // namespace Qev
