#include "hosts/controls/proptree/property_linker.h"

#include <cmath>
#include <cstring>

#include "common/base/exceptions.h"
#include "hosts/controls/logic/file_paths.h"
#include "hosts/controls/model/compound_properties.h"
#include "hosts/controls/model/property_kinds.h"
#include "hosts/controls/model/shared_strings.h"
#include "hosts/controls/proptree/row_refusals.h"

namespace tqc {

namespace {

// A verified down-cast: CTQCastException for an object of another class.
template <class T, class U>
T& Cast(U* object)
{
    T* cast = dynamic_cast<T*>(object);
    if (!cast)
        throw CTQCastException();
    return *cast;
}

}  // namespace

CTQPropertyRowSink::~CTQPropertyRowSink() = default;

ERowKind RowKindOf(int kind) noexcept
{
    switch (kind) {
    case CTQProperty::pkBoolean:
    case CTQProperty::pkEnum:
    case 13: return ERowKind::Combo;
    case CTQProperty::pkFile:
    case CTQProperty::pkFolder: return ERowKind::FileEdit;
    case CTQProperty::pkTrigger:
    case 9: return ERowKind::Command;
    case CTQProperty::pkColor: return ERowKind::Color;
    case CTQProperty::pkDateTime: return ERowKind::DateTime;
    case CTQProperty::pkDateTimeSpan: return ERowKind::Span;
    case CTQProperty::pkAccelerator: return ERowKind::Accelerator;
    case CTQProperty::pkFont: return ERowKind::Font;
    case CTQProperty::pkMatrixReal: return ERowKind::MatrixReal;
    case CTQProperty::pkMatrixInt: return ERowKind::MatrixInt;
    default: return ERowKind::Edit;
    }
}

CTQPropTreeItem* CTQLogicRowSink::CreateRow(int kind)
{
    switch (RowKindOf(kind)) {
    case ERowKind::Combo: return new CTQPropTreeItemComboBase;
    case ERowKind::FileEdit: return new CTQPropTreeItemFileEditBase;
    case ERowKind::Command: return new CTQPropTreeItemCommandBase;
    case ERowKind::Color: return new CTQPropTreeItemColorBase;
    case ERowKind::DateTime: return new CTQPropTreeItemDateTimeBase;
    case ERowKind::Span: return new CTQPropTreeItemDateTimeSpanBase;
    case ERowKind::Accelerator: return new CTQPropTreeItemAcceleratorBase;
    case ERowKind::Font: return new CTQPropTreeItemFontBase;
    case ERowKind::MatrixReal: return new CTQPropTreeItemMatrixBase(true);
    case ERowKind::MatrixInt: return new CTQPropTreeItemMatrixBase(false);
    case ERowKind::Edit: break;
    }
    return new CTQPropTreeItemEditBase;
}

void CTQLogicRowSink::OnEditRefused(CTQPropTreeItem* /*row*/, const CTQString& reason)
{
    Beep();
    refusals.emplace_back(reason.GetString());
}

CTQPropertyLinker::CTQPropertyLinker(CTQPropTreeModel& tree, CTQPropertyRowSink& rows)
    : m_tree(tree), m_rows(rows), m_aggregateSet("", "", "")
{
}

CTQPropertyLinker::~CTQPropertyLinker()
{
    // A derived control empties itself first; what is left is only ours.
    DetachAll();
    m_aggregateSet.RemoveAll();
    for (SItemInfo* info : m_itemInfos)
        delete info;
}

// ---- Linking -------------------------------------------------------------------------------

void CTQPropertyLinker::LinkPropertySet(CTQPropertySet* set)
{
    std::list<CTQPropertySet*> sets;
    if (set)
        sets.push_back(set);
    LinkPropertySetCollection(sets);
}

static bool SameShape(const CTQProperty& p, const CTQProperty& q)
{
    if (q.GetKind() != p.GetKind())
        return false;
    const CTQPropertySet& qc = q.GetChildren();
    if (qc.GetCount() == 0)
        return true;
    const CTQPropertySet& pc = p.GetChildren();
    if (pc.GetCount() != qc.GetCount())
        return false;
    for (int i = 0; i < qc.GetCount(); ++i)
        if (pc.GetProperty(i)->GetKind() != qc.GetProperty(i)->GetKind())
            return false;
    return true;
}

void CTQPropertyLinker::LinkPropertySetCollection(const std::list<CTQPropertySet*>& sets)
{
    const std::list<CTQPropertySet*> copy = sets;
    Cleanup();
    m_tree.GetRootItem()->SetSortChildren(!m_viewCategorized && m_sortingEnabled);
    m_linkedSets = copy;
    if (!m_linkedSets.empty()) {
        m_referenceSet = m_linkedSets.front();
        for (CTQProperty* p : m_referenceSet->GetProperties()) {
            bool shown = true, withSelector = false, selectorEnabled = false;
            int hint = -1;
            for (CTQPropertySet* s : m_linkedSets) {
                const CTQProperty* q = FindHinted(s->GetProperties(), p->GetName(), hint);
                if (!q || !SameShape(*p, *q)) {
                    shown = false;
                    break;
                }
                withSelector = withSelector || q->IsSelectable();
                selectorEnabled = selectorEnabled || q->IsSelectorEnabled();
            }
            if (!shown)
                continue;
            m_aggregateSet.Add(p);
            AddProperty(p, withSelector, selectorEnabled);
        }
    }
    m_tree.RefreshLayout();
    // The same sets shown again (a row's edit that has its object's rows made
    // anew) are shown where the user had scrolled to.
    if (!copy.empty() && copy == m_lastSets)
        m_tree.ShowFrom(m_lastScroll);
    m_lastSets = copy;
    m_rows.UpdateWindow();
}

void CTQPropertyLinker::UnlinkPropertySet()
{
    Cleanup();
    m_tree.RefreshLayout();
    m_rows.UpdateWindow();
}

void CTQPropertyLinker::SetViewCategorized(bool categorized)
{
    m_viewCategorized = categorized;
    LinkPropertySetCollection(m_linkedSets);
}

void CTQPropertyLinker::EnableSorting(bool enable)
{
    m_sortingEnabled = enable;
    LinkPropertySetCollection(m_linkedSets);
}

void CTQPropertyLinker::Cleanup()
{
    if (!m_linkedSets.empty()) {
        m_lastSets = m_linkedSets;
        m_lastScroll = m_tree.GetScrollOffset();
    }
    m_tree.RemoveAllItems();
    DetachAll();
    m_aggregateSet.RemoveAll();
    m_referenceSet = nullptr;
    m_linkedSets.clear();
    m_itemByProperty.clear();
    m_itemByCategory.clear();
    m_samePath.clear();
    ForgetAgreements();
    for (SItemInfo* info : m_itemInfos)
        delete info;
    m_itemInfos.clear();
    m_rows.DeletePictures();
}

// ---- Rows ------------------------------------------------------------------------------------

CTQPropTreeItem* CTQPropertyLinker::AddCategory(const CTQPropertyCategory* category)
{
    if (CTQPropTreeItem* row = GetItemFromCategory(category))
        return row;
    auto* info = new SItemInfo{0, const_cast<CTQPropertyCategory*>(category)};
    m_itemInfos.push_back(info);
    auto* row = m_tree.AppendItem(new CTQPropTreeItem, nullptr);
    row->SetLabel(category->GetName());
    row->SetInfoText(category->GetDescription());
    row->SetItemData(info);
    row->SetSortChildren(m_sortingEnabled && category->IsSorted());
    row->SetExpanded(true);
    m_itemByCategory[category] = row;
    return row;
}

CTQPropTreeItem* CTQPropertyLinker::AddProperty(CTQProperty* property, bool withSelector, bool selectorEnabled)
{
    CTQPropTreeItem* parent = nullptr;
    if (property->GetParent())
        parent = GetItemFromProperty(property->GetParent());
    else if (m_viewCategorized && property->GetCategory())
        parent = AddCategory(property->GetCategory());
    const int kind = property->GetKind();
    CTQPropTreeItem* row = m_tree.AppendItem(m_rows.CreateRow(kind), parent);
    if (kind == CTQProperty::pkBoolean) {
        CTQString yes, no;
        LoadSharedString(yes, 6000);
        LoadSharedString(no, 6001);
        auto& combo = Cast<CTQPropTreeItemComboBase>(row);
        combo.AddEntry(yes, kTrueData);
        combo.AddEntry(no, kFalseData);
    }
    auto* info = new SItemInfo{1, property};
    m_itemInfos.push_back(info);
    row->SetItemData(info);
    row->SetLabel(property->GetCaption());
    row->SetInfoText(property->GetInfoText());
    RefreshItemAttributes(row);
    SetValueToItem(CalcAggregateValue(property), row, false);
    row->SetReadOnly(GetAggregateEnabledState(property) == StateFalse);
    if (withSelector) {
        row->SetCheckBoxShown(true);
        row->SetCheckBoxEnabled(selectorEnabled);
        SetItemSelected(GetAggregateSelectedState(property), row, false);
    }
    std::list<CTQString> path;
    GetPathFromParam(property, path);
    for (CTQPropertySet* s : m_linkedSets)
        if (CTQProperty* q = GetParamFromPath(s, path)) {
            m_itemByProperty[q] = row;
            Attach(q);
        }
    for (CTQProperty* child : property->GetChildren().GetProperties())
        AddProperty(child, false, false);
    return row;
}

CTQPropTreeItem* CTQPropertyLinker::GetItemFromCategory(const CTQPropertyCategory* category) const
{
    const auto it = m_itemByCategory.find(category);
    return it == m_itemByCategory.end() ? nullptr : it->second;
}

CTQPropTreeItem* CTQPropertyLinker::GetItemFromProperty(const CTQProperty* property) const
{
    const auto it = m_itemByProperty.find(property);
    return it == m_itemByProperty.end() ? nullptr : it->second;
}

CTQPropertyLinker::SItemInfo* CTQPropertyLinker::GetItemInfo(const CTQPropTreeItem* row) const
{
    return row ? static_cast<SItemInfo*>(row->GetItemData()) : nullptr;
}

CTQProperty* CTQPropertyLinker::PropertyOf(const CTQPropTreeItem* row) const
{
    const SItemInfo* info = GetItemInfo(row);
    return info && info->kind == 1 ? static_cast<CTQProperty*>(info->object) : nullptr;
}

// ---- Paths -----------------------------------------------------------------------------------

void CTQPropertyLinker::GetPathFromParam(const CTQProperty* property, std::list<CTQString>& path) const
{
    for (const CTQProperty* p = property; p; p = p->GetParent())
        path.push_front(p->GetName());
}

CTQProperty* CTQPropertyLinker::GetParamFromPath(const CTQPropertySet* set, const std::list<CTQString>& path) const
{
    if (path.empty())
        return nullptr;
    if (!FindHinted(set->GetProperties(), path.front(), HintAt(0)))
        throw CTQLogicException();
    return FindAtPath(set, path);
}

// The same walk without the exception of a missing top-level name. The sets
// linked together are mostly of one kind, their properties in one order: each
// level looks first where the last walk found its name.
CTQProperty* CTQPropertyLinker::FindAtPath(const CTQPropertySet* set, const std::list<CTQString>& path) const noexcept
{
    if (path.empty())
        return nullptr;
    std::size_t level = 0;
    CTQProperty* current = nullptr;
    for (const CTQString& name : path) {
        const std::vector<CTQProperty*>& candidates =
            current ? current->GetChildren().GetProperties() : set->GetProperties();
        current = FindHinted(candidates, name, HintAt(level++));
        if (!current)
            return nullptr;
    }
    return current;
}

int& CTQPropertyLinker::HintAt(std::size_t level) const
{
    if (m_pathHints.size() <= level)
        m_pathHints.resize(level + 1, -1);
    return m_pathHints[level];
}

CTQProperty* CTQPropertyLinker::FindHinted(const std::vector<CTQProperty*>& properties, const char* name,
                                           int& hint) noexcept
{
    const char* wanted = name == nullptr ? "" : name;
    if (hint >= 0 && static_cast<std::size_t>(hint) < properties.size() &&
        std::strcmp(properties[static_cast<std::size_t>(hint)]->GetName(), wanted) == 0)
        return properties[static_cast<std::size_t>(hint)];
    for (std::size_t i = 0; i < properties.size(); ++i)
        if (std::strcmp(properties[i]->GetName(), wanted) == 0) {
            hint = static_cast<int>(i);
            return properties[i];
        }
    return nullptr;
}

// ---- Aggregates ------------------------------------------------------------------------------

// A property's same-path properties are looked up once while the control
// listens to the same properties: with many sets linked, every change told
// would otherwise walk every set by name. A property that goes away leaves
// the control's listening list shorter, which drops what was looked up.
const std::vector<const CTQProperty*>& CTQPropertyLinker::SamePathProperties(const CTQProperty* property) const
{
    const std::size_t listened = GetAttachedProperties().size();
    if (listened != m_samePathListened) {
        m_samePath.clear();
        ForgetAgreements();
        m_samePathListened = listened;
    }
    const auto found = m_samePath.find(property);
    if (found != m_samePath.end())
        return found->second;
    std::list<CTQString> path;
    GetPathFromParam(property, path);
    std::vector<const CTQProperty*> same;
    for (const CTQPropertySet* s : m_linkedSets)
        if (const CTQProperty* q = FindAtPath(s, path))
            same.push_back(q);
    return m_samePath.emplace(property, std::move(same)).first->second;
}

void CTQPropertyLinker::ForgetAgreements() const noexcept
{
    m_agreed.clear();
    m_agreedFlags.clear();
}

CTQValue CTQPropertyLinker::CalcAggregateValue(const CTQProperty* property) const
{
    CTQValue value = property->GetValue();
    if (value.IsEmpty())
        return value;
    m_agreed.erase(property);
    for (const CTQProperty* q : SamePathProperties(property)) {
        // Values of kinds that cannot be compared throw CTQLogicException.
        if (q->GetValue().IsNull() || value.IsNull() || q->GetValue() != value)
            return CTQValue(value.GetType());
    }
    m_agreed.emplace(property, value);
    return value;
}

// The common state of a flag over the linked sets: mixed as soon as one
// same-path property differs from the property's own.
CTQPropertyLinker::EState CTQPropertyLinker::AggregateState(const CTQProperty* property,
                                                            bool (CTQProperty::*flag)() const) const
{
    const bool own = (property->*flag)();
    const std::pair<const CTQProperty*, bool> key{property, flag == &CTQProperty::IsEnabled};
    m_agreedFlags.erase(key);
    for (const CTQProperty* q : SamePathProperties(property))
        if ((q->*flag)() != own)
            return StateMixed;
    m_agreedFlags.emplace(key, own);
    return own ? StateTrue : StateFalse;
}

// The state of a flag after one same-path property changed it: as for values,
// a flag that differs from the row's own leaves the row mixed at once, and one
// that has the value every set agreed on keeps the row as it was.
CTQPropertyLinker::EState CTQPropertyLinker::StateAfterChange(const CTQProperty* reference, const CTQProperty* changed,
                                                              bool (CTQProperty::*flag)() const) const
{
    if (changed == reference)
        return AggregateState(reference, flag);
    const bool own = (reference->*flag)();
    const std::pair<const CTQProperty*, bool> key{reference, flag == &CTQProperty::IsEnabled};
    if ((changed->*flag)() != own) {
        m_agreedFlags.erase(key);
        return StateMixed;
    }
    SamePathProperties(reference);  // (what was worked out goes when a property went)
    const auto agreed = m_agreedFlags.find(key);
    if (agreed != m_agreedFlags.end() && agreed->second == own)
        return own ? StateTrue : StateFalse;
    return AggregateState(reference, flag);
}

CTQPropertyLinker::EState CTQPropertyLinker::GetAggregateEnabledState(CTQProperty* property) const
{
    return AggregateState(property, &CTQProperty::IsEnabled);
}

CTQPropertyLinker::EState CTQPropertyLinker::GetAggregateSelectedState(CTQProperty* property) const
{
    return AggregateState(property, &CTQProperty::IsSelected);
}

// ---- Values and rows -------------------------------------------------------------------------

void CTQPropertyLinker::Redraw(CTQPropTreeItem* row, bool redraw)
{
    if (!redraw)
        return;
    row->Invalidate();
    m_rows.UpdateWindow();
}

// Whether the kind's rows show their value as the text of the value converted
// (the number and compound kinds).
static bool ShowsValueAsText(int kind)
{
    return RowKindOf(kind) == ERowKind::Edit && kind != CTQProperty::pkString;
}

void CTQPropertyLinker::SetValueToItem(const CTQValue& value, CTQPropTreeItem* row, bool redraw)
{
    if (value.IsEmpty())
        return;
    const CTQProperty* property = PropertyOf(row);
    if (!property)
        return;
    // A row of text that shows the same text after the change is not drawn
    // again: a whole selection moved tells the row of its positions once a
    // block, and its mixed value stays blank.
    const auto* textRow = ShowsValueAsText(property->GetKind()) ? dynamic_cast<const CTQPropTreeValueItem*>(row) : nullptr;
    const CTQString before = redraw && textRow ? textRow->GetValueText() : CTQString();
    const auto redrawChanged = [&] {
        Redraw(row, redraw && !(textRow && std::strcmp(textRow->GetValueText(), before) == 0));
    };
    if (value.IsNull()) {
        row->ClearValue();
        redrawChanged();
        return;
    }
    switch (static_cast<int>(property->GetKind())) {
    case CTQProperty::pkBoolean:
        row->SetValueData(reinterpret_cast<const void*>(value.GetBool() ? kTrueData : kFalseData));
        break;
    case CTQProperty::pkString:
    case CTQProperty::pkFile:
    case CTQProperty::pkFolder: row->SetValueData(value.GetString()); break;
    case CTQProperty::pkEnum:
    case 13: row->SetValueData(reinterpret_cast<const void*>(static_cast<std::intptr_t>(value.GetInt()))); break;
    case CTQProperty::pkTrigger:
    case 9: break;
    case CTQProperty::pkColor: {
        const COLORREF color = value.GetColor();
        row->SetValueData(&color);
        break;
    }
    case CTQProperty::pkDateTime: {
        const std::int64_t ticks = value.GetDateTime().GetTicks();
        row->SetValueData(&ticks);
        break;
    }
    case CTQProperty::pkDateTimeSpan: {
        const std::int64_t ticks = value.GetTime().GetTicks();
        row->SetValueData(&ticks);
        break;
    }
    case CTQProperty::pkAccelerator: row->SetValueData(&value.GetAccelerator()); break;
    case CTQProperty::pkFont: row->SetValueData(value.GetFont()); break;
    case CTQProperty::pkMatrixReal: row->SetValueData(&value.GetMatrixReal()); break;
    case CTQProperty::pkMatrixInt: row->SetValueData(&value.GetMatrixInt()); break;
    default: {
        CTQValue text(CTQValue::vtString);
        text.ConvertFrom(value);
        row->SetValueData(text.GetString());
        break;
    }
    }
    redrawChanged();
}

CTQValue CTQPropertyLinker::GetValueFromItem(const CTQPropTreeItem* row)
{
    const CTQProperty* property = PropertyOf(row);
    if (!property)
        return CTQValue();
    CTQValue result(property->GetValue().GetType());
    try {
        const void* data = row->GetValueData();
        switch (static_cast<int>(property->GetKind())) {
        case CTQProperty::pkBoolean: result.SetBool(reinterpret_cast<std::intptr_t>(data) == kTrueData); break;
        case CTQProperty::pkString:
        case CTQProperty::pkFile:
        case CTQProperty::pkFolder: result.ConvertFrom(CTQValue(static_cast<const char*>(data))); break;
        case CTQProperty::pkEnum:
        case 13: result.SetInt(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(data))); break;
        case CTQProperty::pkTrigger:
        case 9: break;
        case CTQProperty::pkColor: result.SetColor(*static_cast<const COLORREF*>(data)); break;
        case CTQProperty::pkDateTime: {
            CTQDateTime date = CTQDateTime(1601, 1, 1) + CTQTimeSpan(*static_cast<const std::int64_t*>(data));
            result.SetDateTime(date);
            break;
        }
        case CTQProperty::pkDateTimeSpan:
            result.SetTime(CTQTimeSpan(*static_cast<const std::int64_t*>(data)));
            break;
        case CTQProperty::pkAccelerator: result.SetAccelerator(*static_cast<const ACCEL*>(data)); break;
        case CTQProperty::pkFont: result.SetFont(static_cast<const LOGFONTA*>(data)); break;
        case CTQProperty::pkMatrixReal:
            if (data)
                result.SetMatrixReal(*static_cast<const CTQMatrix*>(data));
            break;
        case CTQProperty::pkMatrixInt:
            if (data)
                result.SetMatrixInt(*static_cast<const CTQMatrixT<int>*>(data));
            break;
        default:
            // An emptied number row has no value (the reader would take "" as 0),
            // nor has a whole number beyond its type's range (the reader would
            // keep it at the range's end).
            if (*static_cast<const char*>(data) != '\0' &&
                IntegerTextInRange(static_cast<const char*>(data), result.GetType()))
                result.ConvertFrom(CTQValue(static_cast<const char*>(data)));
            // "nan" reads as a number that equals no value, not even its own:
            // no set could agree on it, and the row would go blank.
            if (!result.IsNull() && result.GetType() == CTQValue::vtDouble && std::isnan(result.GetDouble()))
                result = CTQValue(CTQValue::vtDouble);
            break;
        }
    } catch (const CTQLogicException&) {
        result = CTQValue(property->GetValue().GetType());
    }
    return result;
}

// A row whose state stays as it was is not drawn again.
void CTQPropertyLinker::SetItemEnabled(EState state, CTQPropTreeItem* row, bool redraw)
{
    const std::uint32_t before = row->GetState();
    row->SetReadOnly(state == StateFalse);
    Redraw(row, redraw && row->GetState() != before);
}

void CTQPropertyLinker::SetItemSelected(EState state, CTQPropTreeItem* row, bool redraw)
{
    const std::uint32_t before = row->GetState();
    if (state == StateMixed)
        row->SetMixed();
    else
        row->SetChecked(state == StateTrue);
    Redraw(row, redraw && row->GetState() != before);
}

void CTQPropertyLinker::RefreshItemAttributes(CTQPropTreeItem* row)
{
    CTQProperty* property = PropertyOf(row);
    if (!property)
        return;
    switch (static_cast<int>(property->GetKind())) {
    case CTQProperty::pkString: {
        auto& p = Cast<CTQProperty_String>(property);
        auto& r = Cast<CTQPropTreeItemEditBase>(row);
        r.GetSuggestions() = p.GetSuggestions();
        if (p.IsMultiline())
            r.SetEditStyle(CTQPropTreeItemEditBase::StyleMultiline);
        if (p.IsPassword())
            r.SetEditStyle(CTQPropTreeItemEditBase::StylePassword);
        break;
    }
    case CTQProperty::pkFile: {
        auto& p = Cast<CTQProperty_File>(property);
        auto& r = Cast<CTQPropTreeItemFileEditBase>(row);
        r.m_overwritePrompt = p.GetOverwritePrompt();
        r.m_fileMustExist = p.GetFileMustExist();
        r.m_mode = p.GetSaveMode() ? kFileEditSave : kFileEditOpen;
        r.m_dialogTitle = p.GetSaveMode() ? "Save: " : "Open: ";
        r.m_dialogTitle += p.GetCaption();
        r.m_defaultExtension = p.GetDefaultExtension();
        r.m_filter = p.GetFilter();
        break;
    }
    case CTQProperty::pkFolder: {
        Cast<CTQProperty_Folder>(property);
        auto& r = Cast<CTQPropTreeItemFileEditBase>(row);
        r.m_mode = kFileEditFolder;
        r.m_dialogTitle = "Browse: ";
        r.m_dialogTitle += property->GetCaption();
        break;
    }
    case CTQProperty::pkEnum: {
        auto& p = Cast<CTQProperty_Enum>(property);
        auto& r = Cast<CTQPropTreeItemComboBase>(row);
        r.ResetContent();
        for (const CTQProperty_Enum::SItem* item : p.GetItems())
            r.AddEntry(item->text, item->id);
        r.ReloadEditor();
        break;
    }
    case CTQProperty::pkTrigger: {
        auto& p = Cast<CTQProperty_Trigger>(property);
        auto& r = Cast<CTQPropTreeItemCommandBase>(row);
        r.m_caption = p.GetButtonCaption();
        r.SetPicture(p.GetBitmap(), p.GetTransparentColor());
        r.SetPictureObject(m_rows.GetPicture(p.GetBitmap(), p.GetTransparentColor()));
        break;
    }
    case CTQProperty::pkColor: {
        auto& p = Cast<CTQProperty_Color>(property);
        Cast<CTQPropTreeItemColorBase>(row).m_defaultColor = p.GetDefaultColor();
        break;
    }
    case CTQProperty::pkDateTime: {
        auto& p = Cast<CTQProperty_DateTime>(property);
        auto& r = Cast<CTQPropTreeItemDateTimeBase>(row);
        if (p.IsDateShown() || p.IsTimeShown())
            r.m_form.mode = p.IsDateShown() && p.IsTimeShown() ? 2 : p.IsDateShown() ? 0 : 1;
        if (p.GetPrecision() >= 0 && p.GetPrecision() <= 4)
            r.m_form.precision = p.GetPrecision();
        break;
    }
    case CTQProperty::pkDateTimeSpan: {
        auto& p = Cast<CTQProperty_DateTimeSpan>(property);
        auto& r = Cast<CTQPropTreeItemDateTimeSpanBase>(row);
        if (p.GetFormat() >= 0 && p.GetFormat() <= 6)
            r.m_form.format = p.GetFormat();
        r.m_form.hourDigits = p.GetHourDigits();
        r.m_form.smallestUnit = p.GetSmallestUnit();
        r.m_form.largestUnit = p.GetLargestUnit();
        break;
    }
    case CTQProperty::pkMatrixReal: {
        auto& p = Cast<CTQProperty_MatrixReal>(property);
        auto& r = Cast<CTQPropTreeItemMatrixBase>(row);
        r.m_requiredRows = p.GetFixedRows();
        r.m_requiredColumns = p.GetFixedColumns();
        break;
    }
    case CTQProperty::pkMatrixInt: {
        auto& p = Cast<CTQProperty_MatrixInt>(property);
        auto& r = Cast<CTQPropTreeItemMatrixBase>(row);
        r.m_requiredRows = p.GetFixedRows();
        r.m_requiredColumns = p.GetFixedColumns();
        break;
    }
    default: break;
    }
    row->Invalidate();
}

// ---- Writes into the sets ----------------------------------------------------------------------

bool CTQPropertyLinker::SetMultipleValues(CTQProperty* property, const CTQValue& value)
{
    ForgetAgreements();  // the sets change here without telling this control
    std::list<CTQString> path;
    GetPathFromParam(property, path);
    const std::list<CTQPropertySet*> sets = m_linkedSets;
    bool refused = false;
    for (CTQPropertySet* s : sets)
        if (CTQProperty* q = FindAtPath(s, path)) {
            try {
                q->SetValue(value, this);
            } catch (const CTQLogicException&) {
                refused = true;
            }
        }
    OnChangedProperty(property, refused ? CTQValue(value.GetType()) : property->GetValue());
    return !refused;
}

bool CTQPropertyLinker::EverySetTakes(const CTQProperty* property, const CTQValue& value) const
{
    if (value.IsNull())
        return true;
    std::list<CTQString> path;
    GetPathFromParam(property, path);
    for (const CTQPropertySet* s : m_linkedSets)
        if (const CTQProperty* q = FindAtPath(s, path)) {
            try {
                CTQValue next(q->GetValue().GetType());
                next.ConvertFrom(value);
                q->Validate(next);
            } catch (const CTQLogicException&) {
                return false;
            }
        }
    return true;
}

void CTQPropertyLinker::SetMultipleEnabledStates(CTQProperty* property, bool enabled)
{
    ForgetAgreements();  // the sets change here without telling this control
    std::list<CTQString> path;
    GetPathFromParam(property, path);
    for (CTQPropertySet* s : std::list<CTQPropertySet*>(m_linkedSets))
        if (CTQProperty* q = FindAtPath(s, path))
            q->SetEnabled(enabled, this);
    OnPropertyEnable(property);
}

void CTQPropertyLinker::SetMultipleSelectedStates(CTQProperty* property, bool selected)
{
    ForgetAgreements();  // the sets change here without telling this control
    std::list<CTQString> path;
    GetPathFromParam(property, path);
    for (CTQPropertySet* s : std::list<CTQPropertySet*>(m_linkedSets))
        if (CTQProperty* q = FindAtPath(s, path); q && q->IsSelectable())
            q->SetSelected(selected, this);
    OnPropertySelect(property);
}

void CTQPropertyLinker::PropagateValue(CTQProperty* property)
{
    ForgetAgreements();  // the sets change here without telling this control
    const CTQValue value = property->GetValue();
    std::list<CTQString> path;
    GetPathFromParam(property, path);
    for (CTQPropertySet* s : std::list<CTQPropertySet*>(m_linkedSets))
        if (CTQProperty* q = FindAtPath(s, path); q && q != property) {
            try {
                q->SetValue(value, this);
            } catch (const CTQLogicException&) {
            }
        }
}

// ---- The tree's notifications --------------------------------------------------------------------

void CTQPropertyLinker::OnItemChanged(CTQPropTreeItem* row)
{
    CTQProperty* property = PropertyOf(row);
    if (!property)
        return;
    const CTQString typed = TypedText(row);
    const CTQValue value = GetValueFromItem(row);
    if (!value.IsNull() || m_canNullify) {
        if (!SetMultipleValues(property, value))
            SayRefused(row, *property, typed);
        return;
    }
    OnChangedProperty(property, CTQValue(value.GetType()));
    SayRefused(row, *property, typed);
}

void CTQPropertyLinker::OnItemRefused(CTQPropTreeItem* row)
{
    if (const CTQProperty* property = PropertyOf(row))
        SayRefused(row, *property, row->GetRefusedText());
}

CTQString CTQPropertyLinker::TypedText(const CTQPropTreeItem* row)
{
    if (const auto* edit = dynamic_cast<const CTQPropTreeItemEditBase*>(row))
        return edit->GetStoredText();
    if (const auto* value = dynamic_cast<const CTQPropTreeValueItem*>(row))
        return value->GetValueText();
    return CTQString();
}

void CTQPropertyLinker::SayRefused(CTQPropTreeItem* row, const CTQProperty& property, const CTQString& typed)
{
    m_rows.OnEditRefused(row, RefusalText(property, typed.GetString()));
}

void CTQPropertyLinker::OnBtnItemClicked(CTQPropTreeItem* row)
{
    CTQProperty* property = PropertyOf(row);
    if (!property)
        return;
    if (property->GetKind() == CTQProperty::pkTrigger) {
        SetMultipleValues(property, CTQValue());
    } else if (property->GetKind() == 9) {
        property->NotifyCommand(this);
        PropagateValue(property);
    }
}

void CTQPropertyLinker::OnCheckClicked(CTQPropTreeItem* row)
{
    if (CTQProperty* property = PropertyOf(row))
        SetMultipleSelectedStates(property, row->IsChecked());
}

// ---- Changes told by the properties ----------------------------------------------------------------

CTQPropTreeItem* CTQPropertyLinker::RowForNotified(const CTQProperty* property) const
{
    return GetItemFromProperty(property);
}

void CTQPropertyLinker::OnChangedProperty(CTQProperty* property, const CTQValue& /*value*/)
{
    CTQPropTreeItem* row = RowForNotified(property);
    if (!row)
        return;
    const CTQProperty* reference = PropertyOf(row);
    SetValueToItem(property == reference ? CalcAggregateValue(reference) : AggregateAfterChange(reference, property),
                   row, true);
}

// The aggregate after one same-path property other than the row's own changed:
// a value that differs from the row's own is enough to leave the row without a
// common value, so that a selection moved as a whole costs one comparison a
// change instead of one a linked set.
CTQValue CTQPropertyLinker::AggregateAfterChange(const CTQProperty* reference, const CTQProperty* changed) const
{
    const CTQValue& own = reference->GetValue();
    const CTQValue& value = changed->GetValue();
    if (own.IsEmpty() || value.IsEmpty())
        return CalcAggregateValue(reference);
    try {
        if (own.IsNull() || value.IsNull() || value != own) {
            m_agreed.erase(reference);
            return CTQValue(own.GetType());
        }
        // Every set agreed on the row's own value when it was last worked out,
        // and the changed one has that value still.
        SamePathProperties(reference);  // (what was worked out goes when a property went)
        const auto agreed = m_agreed.find(reference);
        if (agreed != m_agreed.end() && agreed->second == own)
            return own;
    } catch (const CTQLogicException&) {
    }
    return CalcAggregateValue(reference);
}

void CTQPropertyLinker::OnChangedPropertyAttributes(CTQProperty* property)
{
    if (CTQPropTreeItem* row = RowForNotified(property))
        RefreshItemAttributes(row);
}

void CTQPropertyLinker::OnPropertyEnable(const CTQProperty* property)
{
    if (CTQPropTreeItem* row = RowForNotified(property)) {
        SetItemEnabled(StateAfterChange(PropertyOf(row), property, &CTQProperty::IsEnabled), row, true);
    }
}

void CTQPropertyLinker::OnPropertySelect(const CTQProperty* property)
{
    if (CTQPropTreeItem* row = RowForNotified(property)) {
        SetItemSelected(StateAfterChange(PropertyOf(row), property, &CTQProperty::IsSelected), row, true);
    }
}

void CTQPropertyLinker::OnChangedPropertySelector(const CTQProperty* property)
{
    CTQPropTreeItem* row = RowForNotified(property);
    if (!row)
        return;
    bool shown = false, enabled = false;
    for (const CTQProperty* q : SamePathProperties(PropertyOf(row))) {
        shown = shown || q->IsSelectable();
        enabled = enabled || q->IsSelectorEnabled();
    }
    row->SetCheckBoxShown(shown);
    if (shown)
        row->SetCheckBoxEnabled(enabled);
    OnPropertySelect(property);
}

}  // namespace tqc
