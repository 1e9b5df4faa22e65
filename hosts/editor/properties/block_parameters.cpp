#include "hosts/editor/properties/block_parameters.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "common/base/exceptions.h"
#include "common/graphics/colors.h"
#include "common/graphics/fonts.h"
#include "hosts/controls/model/compound_properties.h"
#include "hosts/controls/model/property_kinds.h"
#include "hosts/editor/canvas/draw_action.h"
#include "hosts/editor/canvas/draw_object.h"
#include "hosts/editor/core/console.h"
#include "hosts/editor/properties/parameter_datatypes.h"
#include "kernel/objects/datatype_helpers.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/ICatalog.h"
#include "qev/IDatatypeDomains.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IInitInfos.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace qev::editor {

namespace {

// Marks a 32-bit int value (CTQValue takes a long for the int kind).
CTQValue Int(std::int64_t value) { return CTQValue(static_cast<long>(value)); }

template <class I, class From>
I* Cast(From* from)
{
    if (!from)
        return nullptr;
    auto* to = dynamic_cast<I*>(from);
    if (!to)
        throw CTQCastException();
    return to;
}

template <class I, class From>
I& CastNotNull(From* from)
{
    if (!from)
        throw CTQCastException();
    return *Cast<I>(from);
}

// A new object of a kernel factory: it comes without references, and the
// holder's is its first.
template <class T>
Qev::counted_ref<T> Adopt(T* created)
{
    return Qev::counted_ref<T>(created);
}

std::string ClassID(const Qev::IObject* object)
{
    const Qev::IObjectClass* objectClass = object ? object->GetClass() : nullptr;
    return objectClass && objectClass->GetID() ? objectClass->GetID() : "";
}

std::string CatalogID(const Qev::IObjectClass* objectClass)
{
    const Qev::ICatalog* catalog = objectClass ? objectClass->GetCatalog() : nullptr;
    return catalog && catalog->GetID() ? catalog->GetID() : "";
}

// ---- The fixed editors of kernel parameters ---------------------------------------------

struct FixedEnum {
    std::string_view id;
    std::vector<const char*> items;
    bool itemValues;
};

const FixedEnum kFixedEnums[] = {
    {"kernel::sync_in_mode", {"Exclusive", "Additive", "Ignore"}, true},
    {"kernel::run_level", {"Design", "Production"}, false},
    {"kernel::log_level",
     {"Log nothing", "Log exceptions", "Log errors", "Log initialization", "Log parameters", "Log signature",
      "Log everything"},
     true},
    {"kernel::window_refresh_rate_mode", {"No Limit", "Limit Time", "Limit Frequency"}, false},
    {"kernel::fit_mode", {"No Fitting", "Fit document to window", "Fit window to document", "Fit automatically"},
     false},
};

constexpr std::string_view kCountIDs[] = {"kernel::window_rect_height", "kernel::window_rect_width",
                                          "kernel::window_full_screen_monitor_index"};
constexpr std::string_view kScrollIDs[] = {"kernel::window_horizontal_scroll_pos",
                                           "kernel::window_vertical_scroll_pos"};
constexpr std::string_view kPositiveIDs[] = {"kernel::window_zoom", "kernel::window_refresh_rate_max_frequency"};

template <std::size_t N>
bool OneOf(std::string_view id, const std::string_view (&ids)[N])
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// ---- Domains ----------------------------------------------------------------------------

template <class T>
typename CTQDomainT<T>::EBound BoundOf(std::int32_t kind)
{
    switch (kind) {
    case Qev::DOMAIN_BOUND_INCLUSIVE:
        return CTQDomainT<T>::bdInclusive;
    case Qev::DOMAIN_BOUND_EXCLUSIVE:
        return CTQDomainT<T>::bdExclusive;
    default:
        return CTQDomainT<T>::bdNone;
    }
}

template <class T, class Domain>
CTQDomainT<T> LimitsOf(const Qev::IDatatypeDomain* domain)
{
    const auto* interval = dynamic_cast<const Domain*>(domain);
    if (!interval)
        throw CTQCastException();
    T lower{}, upper{};
    std::int32_t lowerKind = 0, upperKind = 0;
    interval->GetBounds(&lower, &lowerKind, &upper, &upperKind);
    CTQDomainT<T> limits;
    limits.lowerType = BoundOf<T>(lowerKind);
    limits.lower = limits.lowerType == CTQDomainT<T>::bdNone ? T{} : lower;
    limits.upperType = BoundOf<T>(upperKind);
    limits.upper = limits.upperType == CTQDomainT<T>::bdNone ? T{} : upper;
    limits.Check();
    return limits;
}

template <class T>
CTQDomainT<T> LowerLimit(T lower, bool inclusive)
{
    CTQDomainT<T> limits;
    limits.lowerType = inclusive ? CTQDomainT<T>::bdInclusive : CTQDomainT<T>::bdExclusive;
    limits.lower = lower;
    return limits;
}

// ---- Layouts ----------------------------------------------------------------------------

struct LayoutClass {
    std::string catalogID;
    std::string classID;
};

LayoutClass ClassOf(const Qev::IDatatypeLayout* layout)
{
    if (!layout)
        return {};
    const Qev::IObjectClass* layoutClass = layout->GetClass();
    return {CatalogID(layoutClass), layoutClass && layoutClass->GetID() ? layoutClass->GetID() : ""};
}

bool IsKernelLayout(const LayoutClass& layout, std::string_view classID)
{
    return layout.catalogID == "kernel" && layout.classID == classID;
}

// ---- Matrices -------------------------------------------------------------------------

template <class T>
CTQMatrixT<T> MatrixOf(const Qev::IDatatype* value)
{
    const auto& matrix = CastNotNull<const Qev::IMatrix<T>>(value);
    return CTQMatrixT<T>(matrix.GetRows(), matrix.GetCols(), matrix.GetData());
}

template <class T>
void FillMatrix(Qev::IKernelServices* services, Qev::IDatatype* datatype, const char* classID,
                const CTQMatrixT<T>& source)
{
    Qev::counted_ref<Qev::IMatrixInitInfo> initInfo = CreateMatrixInitInfo(services, "kernel", classID);
    if (!initInfo)
        throw CTQCastException();
    initInfo->rows = source.GetRows();
    initInfo->columns = source.GetColumns();
    datatype->Init(initInfo.get());
    auto& matrix = CastNotNull<Qev::IMatrix<T>>(datatype);
    const std::size_t bytes = std::min<std::size_t>(static_cast<std::size_t>(std::max(matrix.GetDataSize(), 0)),
                                                    static_cast<std::size_t>(source.GetCount()) * sizeof(T));
    if (bytes > 0)
        std::memcpy(matrix.GetData(), source.GetData(), bytes);
}

template <class T>
void FixMatrixSize(CTQPropertyMatrixT<T>& property, bool free, const Qev::IDatatype* value)
{
    if (free) {
        property.SetFixedRows(0);
        property.SetFixedColumns(0);
        return;
    }
    const auto& matrix = CastNotNull<const Qev::IMatrix<T>>(value);
    property.SetFixedRows(matrix.GetRows());
    property.SetFixedColumns(matrix.GetCols());
}

// The zero matrix that stands for a polyline's points (they are not shown).
template <class T>
CTQValue ZeroMatrix()
{
    return CTQValue(CTQMatrixT<T>(2, 2));
}

// ---- Composite parts ---------------------------------------------------------------------

struct CompositeRow {
    std::string id;
    CompositeParts parts;
};

std::vector<CompositeRow> MakeCompositeRows()
{
    using P = std::vector<CompositePart>;
    const P rectangle3D{{"OriginX", "OriginX"}, {"OriginY", "OriginY"}, {"OriginZ", "OriginZ"},
                        {"SizeX", "SizeX"},     {"SizeY", "SizeY"},     {"SizeZ", "SizeZ"}};
    // One set of names for the 3D size wherever it is built, shown or applied.
    const P size3D{{"XSize", "XSize"}, {"YSize", "YSize"}, {"ZSize", "ZSize"}};
    const P ellipse3D{{"XCenter", "XCenter"}, {"YCenter", "YCenter"}, {"ZCenter", "ZCenter"},
                      {"XAxis", "XAxis"},     {"YAxis", "YAxis"},     {"ZAxis", "ZAxis"}};
    const P triangle3D{{"XA", "XA"}, {"YA", "YA"}, {"ZA", "ZA"}, {"XB", "XB"}, {"YB", "YB"},
                       {"ZB", "ZB"}, {"XC", "XC"}, {"YC", "YC"}, {"ZC", "ZC"}};
    const P line3D{{"XA", "XA"}, {"YA", "YA"}, {"ZA", "ZA"}, {"XB", "XB"}, {"YB", "YB"}, {"ZB", "ZB"}};
    const P xyz{{"X", "X"}, {"Y", "Y"}, {"Z", "Z"}};
    const P xy{{"X", "X"}, {"Y", "Y"}};
    const P ab{{"XA", "XA"}, {"YA", "YA"}, {"XB", "XB"}, {"YB", "YB"}};
    const P ellipse2D{{"X", "X"}, {"Y", "Y"}, {"X Axis", "X Axis"}, {"Y Axis", "Y Axis"}};
    const P region{{"null", "null"}, {"x", "x"}, {"y", "y"}, {"width", "width"}, {"height", "height"}};
    const P sizeInt{{"width", "Width"}, {"height", "Height"}};
    const P sizeReal{{"SX", "Width"}, {"SY", "Height"}};
    const P vector2D{{"dx", "DX"}, {"dy", "DY"}};
    const P vector3D{{"dx", "DX"}, {"dy", "DY"}, {"dz", "DZ"}};
    std::vector<CompositeRow> rows;
    auto pair = [&rows](const std::string& stem, const P& parts, bool region = false) {
        rows.push_back({stem + "_int", {parts, true, region}});
        rows.push_back({stem + "_double", {parts, false, region}});
    };
    pair("base_geometric_rectangle_3d", rectangle3D);
    pair("base_geometric_size_3d", size3D);
    pair("base_geometric_ellipse_3d", ellipse3D);
    pair("base_geometric_triangle_3d", triangle3D);
    pair("base_geometric_line_3d", line3D);
    pair("base_geometric_point_3d", xyz);
    pair("point_3d", xyz);
    pair("point_2d", xy);
    pair("line_2d", ab);
    pair("rectangle_2d", ab);
    pair("ellipse_2d", ellipse2D);
    pair("roi2d", region, true);
    rows.push_back({"size2d_int", {sizeInt, true, false}});
    rows.push_back({"size2d_double", {sizeReal, false, false}});
    pair("vector_2d", vector2D);
    pair("vector_3d", vector3D);
    return rows;
}

const std::vector<CompositeRow>& CompositeRows()
{
    static const std::vector<CompositeRow> rows = MakeCompositeRows();
    return rows;
}

// The view's property-changed operation, as the kernel's changes must not call it.
struct ApplyingMark {
    explicit ApplyingMark(bool& mark) : m_mark(mark) { m_mark = true; }
    ~ApplyingMark() { m_mark = false; }
    ApplyingMark(const ApplyingMark&) = delete;
    ApplyingMark& operator=(const ApplyingMark&) = delete;
    bool& m_mark;
};

}  // namespace

// ---- Names and categories --------------------------------------------------------------------

CTQPropertyCategory& SignatureCategory()
{
    static CTQPropertyCategory category("Signature", nullptr, false);
    return category;
}
CTQPropertyCategory& SettingsCategory()
{
    static CTQPropertyCategory category("Settings", nullptr, false);
    return category;
}
CTQPropertyCategory& SchedulingCategory()
{
    static CTQPropertyCategory category("Scheduling", nullptr, false);
    return category;
}
CTQPropertyCategory& LoggingCategory()
{
    static CTQPropertyCategory category("Logging", nullptr, false);
    return category;
}
CTQPropertyCategory& DisplayCategory()
{
    static CTQPropertyCategory category("Display", nullptr, false);
    return category;
}

bool IsParameterCategory(const CTQPropertyCategory* category) noexcept
{
    if (!category)
        return false;
    const std::string_view name = category->GetName().GetString();
    return name == "Settings" || name == "Scheduling" || name == "Logging" || name == "Display";
}

CTQPropertyCategory& CategoryOfParameter(std::string_view id)
{
    if (id == "kernel::active_status" || id == "kernel::active_trigger" || id == "kernel::run_level" ||
        id == "kernel::sync_in_mode")
        return SchedulingCategory();
    if (id == "kernel::log_level")
        return LoggingCategory();
    if (id.starts_with("kernel::window_") || id == "kernel::fit_mode")
        return DisplayCategory();
    return SettingsCategory();
}

std::string ParameterPropertyKey(std::string_view id) { return std::string(kParameterKeyPrefix) + std::string(id); }

std::string ParameterIdFromKey(std::string_view key)
{
    if (!key.starts_with(kParameterKeyPrefix))
        throw CTQLogicException();
    return std::string(key.substr(std::strlen(kParameterKeyPrefix)));
}

const CompositeParts* CompositePartsOf(std::string_view datatypeID)
{
    for (const CompositeRow& row : CompositeRows())
        if (row.id == datatypeID)
            return &row.parts;
    return nullptr;
}

Qev::counted_ref<Qev::IMatrixInitInfo> CreateMatrixInitInfo(Qev::IKernelServices* services, const char* catalogID,
                                                            const char* classID)
{
    if (!services)
        return {};
    Qev::counted_ref<Qev::IDatatypeInitInfo> made = Adopt(services->CreateDatatypeInitInfo(catalogID, classID));
    return Qev::counted_ref<Qev::IMatrixInitInfo>(dynamic_cast<Qev::IMatrixInitInfo*>(made.get()));
}

ParameterEntry MakeParameterEntry(Qev::IBlock* block, const std::string& parameterID, bool exported)
{
    auto& operations = CastNotNull<Qev::IBlockOperations>(block);
    auto& signature = CastNotNull<Qev::IBlockSignatureOperations>(operations.GetSignature());
    ParameterEntry entry;
    try {
        entry.signature = signature.GetParameter(parameterID.c_str());
    } catch (const Qev::IException&) {
        throw CTQLogicException();
    }
    if (!entry.signature)
        throw CTQLogicException();
    entry.category = &CategoryOfParameter(parameterID);
    if (auto* layout = dynamic_cast<Qev::IBlockLayoutOperations*>(operations.GetLayout()))
        entry.layout = layout->GetParameterLayout(parameterID.c_str());
    entry.domain = entry.signature->GetDomain();
    entry.value = entry.signature->GetDatatype();
    entry.datatypeID = ClassID(entry.value);
    entry.exported = exported;
    return entry;
}

// ---- Building the items -------------------------------------------------------------------------

CBlockParameters::CBlockParameters(IBlockParameterView& view) : m_view(view) {}

CBlockParameters::~CBlockParameters() { Clear(); }

void CBlockParameters::Clear()
{
    CTQDrawObject& object = m_view.GetDrawObject();
    for (CTQPropertyCategory* category :
         {&SettingsCategory(), &SchedulingCategory(), &LoggingCategory(), &DisplayCategory()}) {
        for (CTQProperty* property : object.GetPropertiesOfCategory(category)) {
            object.RemoveProperty(property);
            property->DeleteTree();
        }
    }
    m_activeStatus = nullptr;
    m_activeTrigger = nullptr;
    m_runLevel = nullptr;
    m_syncInMode = nullptr;
    DeleteCommands(m_triggerCommands);
    m_triggerItems.clear();
    m_datatypes.clear();
}

CTQProperty* CBlockParameters::MakeItem(const ParameterEntry& entry)
{
    const Qev::IParameterPinSignature* signature = entry.signature;
    const std::string id = signature->GetID();
    const std::string key = ParameterPropertyKey(id);
    const char* name = key.c_str();
    const char* caption = signature->GetName();
    const char* description = signature->GetDescription();
    CTQPropertyCategory* category = entry.category;

    for (const FixedEnum& fixed : kFixedEnums) {
        if (fixed.id != id)
            continue;
        auto* item = new CTQProperty_Enum(name, caption, description, category, CTQValue(CTQValue::vtInt), nullptr);
        for (const char* text : fixed.items) {
            const std::int32_t itemID = item->AddItem(text);
            if (fixed.itemValues)
                item->SetItemValue(itemID, Int(itemID));
        }
        return item;
    }
    if (OneOf(id, kCountIDs)) {
        auto* item = new CTQProperty_Integer(name, caption, description, category, CTQValue(CTQValue::vtInt), nullptr);
        item->SetDomain(LowerLimit<std::int32_t>(0, true));
        return item;
    }
    if (OneOf(id, kScrollIDs) || OneOf(id, kPositiveIDs)) {
        auto* item = new CTQProperty_Real(name, caption, description, category, CTQValue(CTQValue::vtDouble), nullptr);
        item->SetDomain(LowerLimit<double>(0.0, OneOf(id, kScrollIDs)));
        return item;
    }

    const std::string& type = entry.datatypeID;
    const LayoutClass layout = ClassOf(entry.layout);
    const bool noLayout = entry.layout == nullptr;
    if (type == "string_pair") {
        if (noLayout)
            return new CTQProperty_String(name, caption, description, category, CTQValue(CTQValue::vtString), nullptr);
        if (IsKernelLayout(layout, "datatype_selector_combo"))
            return new CTQProperty_Enum(name, caption, description, category, CTQValue(CTQValue::vtInt), nullptr);
        return nullptr;
    }
    if (type == "int") {
        if (noLayout) {
            auto* item =
                new CTQProperty_Integer(name, caption, description, category, CTQValue(CTQValue::vtInt), nullptr);
            if (entry.domain) {
                try {
                    item->SetDomain(LimitsOf<std::int32_t, Qev::IIntDomain>(entry.domain));
                } catch (...) {
                    item->DeleteTree();
                    throw;
                }
            }
            return item;
        }
        if (IsKernelLayout(layout, "combo"))
            return new CTQProperty_Enum(name, caption, description, category, CTQValue(CTQValue::vtInt), nullptr);
        return nullptr;
    }
    if (type == "double") {
        auto* item = new CTQProperty_Real(name, caption, description, category, CTQValue(CTQValue::vtDouble), nullptr);
        if (entry.domain) {
            try {
                item->SetDomain(LimitsOf<double, Qev::IDoubleDomain>(entry.domain));
            } catch (...) {
                item->DeleteTree();
                throw;
            }
        }
        return item;
    }
    if (type == "bool")
        return new CTQProperty_Boolean(name, caption, description, category, CTQValue(CTQValue::vtBool), nullptr);
    if (type == "string") {
        const CTQValue text(CTQValue::vtString);
        if (noLayout)
            return new CTQProperty_String(name, caption, description, category, text, nullptr);
        if (IsKernelLayout(layout, "filename"))
            return new CTQProperty_File(name, caption, description, category, text, nullptr);
        if (IsKernelLayout(layout, "foldername"))
            return new CTQProperty_Folder(name, caption, description, category, text, nullptr);
        return nullptr;
    }
    if (type == "trigger")
        return new CTQProperty_Trigger(name, caption, description, category, nullptr);
    if (type == "rgbcolor")
        return new CTQProperty_Color(name, caption, description, category, CTQValue(CTQValue::vtColor), nullptr);
    if (type == "font")
        return new CTQProperty_Font(name, caption, description, category, CTQValue(CTQValue::vtFont), nullptr);
    if (type == "acceleratorkey")
        return new CTQProperty_Accelerator(name, caption, description, category, CTQValue(CTQValue::vtAccelerator),
                                           nullptr);
    if (type == "time") {
        auto* item =
            new CTQProperty_DateTimeSpan(name, caption, description, category, CTQValue(CTQValue::vtTime), nullptr);
        item->SetFormat(2);
        return item;
    }
    if (type == "double-matrix" || type == "polyline_2d_double")
        return new CTQProperty_MatrixReal(name, caption, description, category, ZeroMatrix<double>(), nullptr);
    if (type == "int-matrix" || type == "polyline_2d_int")
        return new CTQProperty_MatrixInt(name, caption, description, category, ZeroMatrix<int>(), nullptr);
    if (const CompositeParts* parts = CompositePartsOf(type)) {
        auto* item = new CTQProperty_Composite(name, caption, description, category, nullptr);
        for (std::size_t i = 0; i < parts->parts.size(); ++i) {
            const CompositePart& part = parts->parts[i];
            if (parts->region && i == 0)
                item->AddBoolean(part.name, part.caption, nullptr);
            else if (parts->integer)
                item->AddInteger(part.name, part.caption, nullptr);
            else
                item->AddReal(part.name, part.caption, nullptr);
        }
        return item;
    }
    return nullptr;
}

CTQProperty* CBlockParameters::BuildItem(const ParameterEntry& entry)
{
    CTQProperty* item = MakeItem(entry);
    if (!item)
        return nullptr;
    CTQDrawObject& object = m_view.GetDrawObject();
    object.AddProperty(item);
    m_datatypes[item] = entry.datatypeID;
    try {
        if (item->GetKind() == CTQProperty::pkTrigger)
            AddTriggerCommand(item, entry.signature);
        ApplyParameterLayout(item, entry.layout);
    } catch (...) {
        m_datatypes.erase(item);
        for (auto it = m_triggerItems.begin(); it != m_triggerItems.end(); ++it) {
            if (it->second == item) {
                m_triggerCommands.Remove(it->first);
                m_triggerItems.erase(it);
                break;
            }
        }
        object.RemoveProperty(item);
        item->DeleteTree();
        throw;
    }
    UpdateParameterProperty(item, entry.value);
    item->SetSelectable(true, &object);
    item->SetSelected(entry.exported, nullptr);

    const std::string_view id = entry.signature->GetID();
    if (id == "kernel::active_status")
        m_activeStatus = dynamic_cast<CTQProperty_Boolean*>(item);
    else if (id == "kernel::active_trigger")
        m_activeTrigger = dynamic_cast<CTQProperty_Trigger*>(item);
    else if (id == "kernel::run_level")
        m_runLevel = dynamic_cast<CTQProperty_Enum*>(item);
    else if (id == "kernel::sync_in_mode")
        m_syncInMode = dynamic_cast<CTQProperty_Enum*>(item);
    return item;
}

void CBlockParameters::AddTriggerCommand(CTQProperty* item, const Qev::IParameterPinSignature* signature)
{
    const int id = kFirstTriggerCommand + m_triggerCommands.Count();
    auto* command = new CTQDrawCommand(CTQDrawCommand::FromTexts(
        id, kTriggerCommandGroup, signature->GetName(), signature->GetDescription(), 0, nullptr, kTriggerCommandFlags));
    try {
        m_triggerCommands.Add(command);
    } catch (...) {
        delete command;
        throw;
    }
    m_triggerItems[id] = item;
}

CTQProperty* CBlockParameters::FindTriggerItem(int commandID) const
{
    const auto it = m_triggerItems.find(commandID);
    return it == m_triggerItems.end() ? nullptr : it->second;
}

bool CBlockParameters::ExecuteTriggerCommand(int id)
{
    CTQProperty* item = FindTriggerItem(id);
    if (!item)
        return false;
    m_view.GetDrawObject().OnChangedProperty(item, CTQValue());
    return true;
}

std::string CBlockParameters::DatatypeOf(const CTQProperty* property) const
{
    const auto it = m_datatypes.find(property);
    return it == m_datatypes.end() ? std::string() : it->second;
}

CTQProperty* CBlockParameters::FindItem(std::string_view parameterID) const
{
    return m_view.GetDrawObject().FindProperty(ParameterPropertyKey(parameterID).c_str());
}

// ---- Showing kernel values -----------------------------------------------------------------------

void CBlockParameters::SetValue(CTQProperty* property, const CTQValue& value)
{
    property->SetValue(value, &m_view.GetDrawObject());
}

void CBlockParameters::SetPart(CTQProperty* property, const char* name, const CTQValue& value)
{
    if (auto* composite = dynamic_cast<CTQProperty_Composite*>(property))
        composite->SetPartValue(name, value, &m_view.GetDrawObject());
    else
        property->GetChild(name)->SetValue(value, &m_view.GetDrawObject());
}

void CBlockParameters::UpdateParameterProperty(CTQProperty* property, const Qev::IDatatype* value)
{
    try {
        const std::string type = ClassID(value);
        if (type == "int") {
            SetValue(property, Int(CastNotNull<const Qev::IInt>(value).GetValue()));
        } else if (type == "double") {
            SetValue(property, CTQValue(CastNotNull<const Qev::IDouble>(value).GetValue()));
        } else if (type == "bool") {
            SetValue(property, CTQValue(CastNotNull<const Qev::IBool>(value).GetValue()));
        } else if (type == "string") {
            SetValue(property, CTQValue(CastNotNull<const Qev::IString>(value).GetValue()));
        } else if (type == "string_pair") {
            const auto& pair = CastNotNull<const Qev::IStringPair>(value);
            const StringPairs& pairs = m_stringPairs[property->GetName().GetString()];
            std::int64_t index = static_cast<std::int64_t>(pairs.size()) - 1;
            for (std::size_t i = 0; i < pairs.size(); ++i) {
                if (pairs[i].first == (pair.GetFirst() ? pair.GetFirst() : "") &&
                    pairs[i].second == (pair.GetSecond() ? pair.GetSecond() : "")) {
                    index = static_cast<std::int64_t>(i);
                    break;
                }
            }
            SetValue(property, Int(index));
        } else if (type == "rgbcolor") {
            const Qev::RGB_COLOR_VALUE* rgb = CastNotNull<const Qev::IRGBColor>(value).GetValue();
            SetValue(property, CTQValue(Qev::RGBToCOLORREF({rgb->red, rgb->green, rgb->blue})));
        } else if (type == "font") {
            const Qev::FONT_VALUE* font = CastNotNull<const Qev::IFont>(value).GetValue();
            Qev::FontValue kernelFont;
            kernelFont.height = font->height;
            kernelFont.width = font->width;
            kernelFont.escapement = font->escapement;
            kernelFont.orientation = font->orientation;
            kernelFont.weight = font->weight;
            kernelFont.italic = font->italic;
            kernelFont.underline = font->underline;
            kernelFont.strikeOut = font->strikeout;
            std::memcpy(kernelFont.faceName, font->faceName, sizeof kernelFont.faceName);
            kernelFont.faceName[sizeof kernelFont.faceName - 1] = '\0';
            const LOGFONTA logFont = Qev::FontToLOGFONT(kernelFont);
            SetValue(property, CTQValue(&logFont));
        } else if (type == "acceleratorkey") {
            ACCEL accel{};
            CastNotNull<const Qev::IAcceleratorKey>(value).GetAccel(&accel);
            SetValue(property, CTQValue(accel));
        } else if (type == "time") {
            SetValue(property, CTQValue(CTQTimeSpan(CastNotNull<const Qev::ITime>(value).GetValue())));
        } else if (type == "double-matrix") {
            CastNotNull<const Qev::IDoubleMatrix>(value);
            SetValue(property, CTQValue(MatrixOf<double>(value)));
        } else if (type == "int-matrix") {
            CastNotNull<const Qev::IIntMatrix>(value);
            SetValue(property, CTQValue(MatrixOf<int>(value)));
        } else if (type == "polyline_2d_int") {
            SetValue(property, ZeroMatrix<int>());
        } else if (type == "polyline_2d_double") {
            SetValue(property, ZeroMatrix<double>());
        } else if (const CompositeParts* parts = CompositePartsOf(type)) {
            std::vector<double> components;
            ReadComponents(type, value, components);
            for (std::size_t i = 0; i < parts->parts.size() && i < components.size(); ++i) {
                const char* part = parts->parts[i].name;
                if (parts->region && i == 0)
                    SetPart(property, part, CTQValue(components[i] != 0.0));
                else if (parts->integer)
                    SetPart(property, part, Int(static_cast<std::int64_t>(components[i])));
                else
                    SetPart(property, part, CTQValue(components[i]));
            }
        }
    } catch (const CTQLogicException& failure) {
        const char* text = failure.GetDescription();
        const std::string message = std::string(text ? text : "").substr(0, 2047);
        m_view.GetConsole().ConsoleError(kMsgSetValueError, property->GetCaption().GetString(), message.c_str());
    }
    if (property == m_activeStatus) {
        m_view.UpdateCommands();
        m_view.Refresh();
    }
}

void CBlockParameters::ApplyParameterLayout(CTQProperty* property, const Qev::IDatatypeLayout* layout)
{
    const LayoutClass kind = ClassOf(layout);
    if (!layout || kind.catalogID != "kernel")
        return;
    if (kind.classID == "filename") {
        auto& file = CastNotNull<CTQProperty_File>(property);
        const auto& filename = CastNotNull<const Qev::IFilenameDatatypeLayout>(layout);
        file.SetFilter(filename.GetFilter());
        file.SetSaveMode(filename.GetSaveMode());
        // The layout's two further flags: B (must exist), then A (overwrite prompt).
        file.SetFileMustExist(filename.GetFileMustExist());
        file.SetOverwritePrompt(filename.GetOverwritePrompt());
    } else if (kind.classID == "foldername") {
        CastNotNull<CTQProperty_Folder>(property).SetNewFolderButton(
            CastNotNull<const Qev::IFoldernameDatatypeLayout>(layout).GetNewFolderButton());
    } else if (kind.classID == "combo") {
        auto& items = CastNotNull<CTQProperty_Enum>(property);
        const auto& combo = CastNotNull<const Qev::IComboDatatypeLayout>(layout);
        items.RemoveAllItems();
        for (std::int32_t i = 0; i < combo.GetItemCount(); ++i)
            items.AddItem(combo.GetItem(i));
    } else if (kind.classID == "datatype_selector_combo") {
        auto& items = CastNotNull<CTQProperty_Enum>(property);
        const auto& selector = CastNotNull<const Qev::IDatatypeSelectorComboLayout>(layout);
        items.RemoveAllItems();
        Qev::datatype_interface_set interfaces;
        for (std::int32_t i = 0; i < selector.GetInterfaceCount(); ++i)
            interfaces.insert({selector.GetInterfaceCatalogID(i), selector.GetInterfaceID(i)});
        StringPairs pairs;
        for (const auto& found : Qev::FindDatatypeClassesImplementing(m_view.GetKernelServices(), interfaces)) {
            const Qev::IObjectClass* datatypeClass = found.get();
            pairs.emplace_back(CatalogID(datatypeClass), datatypeClass->GetID());
            items.AddItem(datatypeClass->GetName());
        }
        pairs.emplace_back(std::string(), std::string());
        items.AddItem("UNKNOWN");
        m_stringPairs[property->GetName().GetString()] = std::move(pairs);
    }
}

void CBlockParameters::UpdateParameterEditability(bool running, CTQProperty* property,
                                                  const Qev::IBlockSignature* signature)
{
    const std::string id = ParameterIdFromKey(property->GetName().GetString());
    const auto& operations = CastNotNull<const Qev::IBlockSignatureOperations>(signature);
    const Qev::IParameterPinSignature* parameter = operations.GetParameter(id.c_str());
    if (!parameter)
        throw CTQLogicException();
    const bool phase = running ? parameter->IsRunTime() : parameter->IsDesignTime();
    property->SetEnabled(parameter->IsEnabled() && phase, nullptr);
    property->SetSelectorEnabled(!running, &m_view.GetDrawObject());

    const std::string type = DatatypeOf(property);
    if (type != "double-matrix" && type != "int-matrix")
        return;
    const Qev::IObjectClass* datatypeClass = const_cast<Qev::IParameterPinSignature*>(parameter)->GetDatatypeClass();
    if (CatalogID(datatypeClass) != "kernel")
        return;
    const bool free = running ? parameter->IsRunTimeInitInfo() : parameter->IsDesignTimeInitInfo();
    if (type == "double-matrix")
        FixMatrixSize(CastNotNull<CTQPropertyMatrixT<double>>(property), free, parameter->GetDatatype());
    else
        FixMatrixSize(CastNotNull<CTQPropertyMatrixT<int>>(property), free, parameter->GetDatatype());
}

void CBlockParameters::UpdateEditability(bool running)
{
    auto* block = Cast<Qev::IBlockOperations>(m_view.GetBlock());
    if (!block)
        return;
    const Qev::IBlockSignature* signature = block->GetSignature();
    for (CTQPropertyCategory* category : {&SchedulingCategory(), &LoggingCategory(), &SettingsCategory()})
        for (CTQProperty* property : m_view.GetDrawObject().GetPropertiesOfCategory(category))
            UpdateParameterEditability(running, property, signature);
}

// ---- Kernel notifications ---------------------------------------------------------------------------

void CBlockParameters::OnParameterValueChanged(const Qev::IParameterPinSignature* parameter,
                                               const Qev::IDatatype* value)
{
    CTQProperty* property = parameter ? FindItem(parameter->GetID()) : nullptr;
    if (!property)
        return;
    if (m_view.IsPatchRunning())
        m_view.QueueParameterUpdate(property, Qev::counted_ref<const Qev::IDatatype>(value));
    else
        UpdateParameterProperty(property, value);
}

void CBlockParameters::OnParameterLayoutChanged(const std::string& parameterID, const Qev::IDatatypeLayout* layout)
{
    if (CTQProperty* property = FindItem(parameterID))
        ApplyParameterLayout(property, layout);
}

void CBlockParameters::OnComboItemsChanged(const std::string& parameterID, const Qev::IDatatypeLayout* layout)
{
    OnParameterLayoutChanged(parameterID, layout);
}

void CBlockParameters::OnParameterEnabled(const std::string& parameterID, bool enabled)
{
    if (CTQProperty* property = FindItem(parameterID))
        property->SetEnabled(enabled, nullptr);
}

// ---- Applying edits ---------------------------------------------------------------------------------

void CBlockParameters::OnChangedProperty(CTQProperty* property, const CTQValue& previous)
{
    const CTQPropertyCategory* category = property->GetCategory();
    const std::string_view categoryName = category ? category->GetName().GetString() : "";
    if (categoryName == "Appearance" && m_view.IsOrientationProperty(property) && !m_view.IsLoadingGuiState() &&
        !previous.IsEmpty() && !previous.IsNull() && !property->GetValue().IsNull())
        m_view.OnOrientationChanged(previous.GetInt(), property->GetValue().GetInt());
    else if (categoryName == "Signature")
        ApplySignatureChange(property, previous);
    else if (IsParameterCategory(category))
        ApplyParameterChange(property, previous);

    if (m_view.IsOnCanvas()) {
        CTQDrawAction_LinkMgmt* replayed = m_view.GetReplayedExportAction();
        if (m_rebuildPending) {
            m_rebuildPending = false;
            m_view.PostRebuild(replayed);
        } else if (replayed) {
            replayed->RestoreLinks();
        }
    }

    if (m_view.IsSizeProperty(property))
        m_view.Refresh();
    else
        m_view.PassChangeOn(property, previous);
}

void CBlockParameters::ApplySignatureChange(CTQProperty* property, const CTQValue& previous)
{
    const std::string_view name = property->GetName().GetString();
    if (name == kLabelKey) {
        const std::string label = property->GetValue().IsNull() ? "" : property->GetValue().GetString();
        try {
            m_view.GetPatch()->SetBlockLabel(m_view.GetBlock(), label.c_str());
        } catch (const Qev::IException& failure) {
            const std::string reason = failure.GetDescription() ? failure.GetDescription() : "";
            if (!previous.IsEmpty())
                SetValue(property, previous);
            m_view.GetConsole().ConsoleError(kMsgSetPropertyError, reason.c_str());
            return;
        }
        m_view.OnLabelChanged(label);
        return;
    }
    const bool syncIn = name == kSyncInVisibleKey;
    if (syncIn || name == kSyncOutVisibleKey) {
        const CTQValue& value = property->GetValue();
        const bool visible = !value.IsEmpty() && value.AsBool(false);
        if (m_view.SetSyncPinVisible(syncIn, visible))
            m_rebuildPending = true;
    }
}

Qev::counted_ref<Qev::IDatatype> CBlockParameters::MakeDatatype(CTQProperty* property, const std::string& type)
{
    static const std::set<std::string_view> kKernelTypes = {
        "int",  "double",         "bool", "string_pair", "string",        "trigger",   "rgbcolor",
        "font", "acceleratorkey", "time", "double-matrix", "int-matrix"};
    const bool kernel = kKernelTypes.count(type) != 0;
    const CompositeParts* parts = CompositePartsOf(type);
    const bool polyline = type == "polyline_2d_int" || type == "polyline_2d_double";
    if (!kernel && !parts && !polyline)
        return {};

    Qev::IKernelServices* services = m_view.GetKernelServices();
    Qev::counted_ref<Qev::IDatatype> datatype =
        Adopt(services->CreateDatatype(kernel ? "kernel" : "base", type.c_str()));
    Qev::IDatatype* made = datatype.get();
    const CTQValue& value = property->GetValue();
    if (type == "int") {
        CastNotNull<Qev::IInt>(made).SetValue(value.GetInt());
    } else if (type == "double") {
        CastNotNull<Qev::IDouble>(made).SetValue(value.GetDouble());
    } else if (type == "bool") {
        CastNotNull<Qev::IBool>(made).SetValue(value.GetBool());
    } else if (type == "string_pair") {
        auto& pair = CastNotNull<Qev::IStringPair>(made);
        // A string item (no selector) holds no index: the pair stays empty.
        if (value.GetType() == CTQValue::vtInt && !value.IsNull()) {
            const StringPairs& pairs = m_stringPairs[property->GetName().GetString()];
            const std::int32_t index = value.GetInt();
            if (index >= 0 && static_cast<std::size_t>(index) < pairs.size())
                pair.SetValue(pairs[index].first.c_str(), pairs[index].second.c_str());
        }
    } else if (type == "string") {
        CastNotNull<Qev::IString>(made).SetValue(value.GetString());
    } else if (type == "rgbcolor") {
        const Qev::RGBColor rgb = Qev::COLORREFToRGB(value.GetColor());
        const Qev::RGB_COLOR_VALUE color{rgb.red, rgb.green, rgb.blue};
        CastNotNull<Qev::IRGBColor>(made).SetValue(&color);
    } else if (type == "font") {
        const Qev::FontValue font = Qev::LOGFONTToFont(*value.GetFont());
        Qev::FONT_VALUE kernelFont{font.height,    font.width,  font.escapement, font.orientation, font.weight,
                                   font.italic,    font.underline, font.strikeOut, {}};
        // The face of the logical font: at most 32 characters.
        const std::size_t faceLength = std::min<std::size_t>(std::strlen(font.faceName), 32);
        std::memcpy(kernelFont.faceName, font.faceName, faceLength);
        kernelFont.faceName[faceLength] = '\0';
        CastNotNull<Qev::IFont>(made).SetValue(&kernelFont);
    } else if (type == "acceleratorkey") {
        const ACCEL accel = value.GetAccelerator();
        CastNotNull<Qev::IAcceleratorKey>(made).SetAccel(&accel);
    } else if (type == "time") {
        constexpr std::int64_t kUnknown = INT64_MIN;
        constexpr std::int64_t kInfinite = INT64_MAX;
        std::int64_t ticks = value.GetTime().GetTicks();
        if (ticks != kUnknown && ticks != kInfinite)
            ticks = ticks / 100 * 100;
        CastNotNull<Qev::ITime>(made).SetValue(ticks);
    } else if (type == "double-matrix") {
        CastNotNull<Qev::IDoubleMatrix>(made);
        FillMatrix<double>(services, made, "double-matrix", value.GetMatrixReal());
    } else if (type == "int-matrix") {
        CastNotNull<Qev::IIntMatrix>(made);
        FillMatrix<int>(services, made, "int-matrix", value.GetMatrixInt());
    } else if (parts) {
        std::vector<double> components;
        for (std::size_t i = 0; i < parts->parts.size(); ++i) {
            const CTQValue& part = property->GetChild(parts->parts[i].name)->GetValue();
            if (part.IsNull())
                components.push_back(0.0);
            else if (parts->region && i == 0)
                components.push_back(part.GetBool() ? 1.0 : 0.0);
            else if (parts->integer)
                components.push_back(part.GetInt());
            else
                components.push_back(part.GetDouble());
        }
        WriteComponents(type, made, components);
    }
    return datatype;
}

void CBlockParameters::ApplyParameterChange(CTQProperty* property, const CTQValue& previous)
{
    const std::string type = DatatypeOf(property);
    Qev::counted_ref<Qev::IDatatype> datatype = MakeDatatype(property, type);
    ApplyingMark mark(m_applyingChange);
    const std::string id = ParameterIdFromKey(property->GetName().GetString());
    const bool taken = m_view.GetPatch()->SetBlockParameterValue(m_view.GetBlock(), id.c_str(), datatype.get());
    if (!taken && property->GetKind() != CTQProperty::pkTrigger && !previous.IsEmpty())
        SetValue(property, previous);
    if (property == m_activeStatus)
        m_view.Refresh();
}

}  // namespace qev::editor
