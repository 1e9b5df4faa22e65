#include "hosts/controls/model/property.h"

#include <algorithm>
#include <cstring>

#include "common/base/exceptions.h"
#include "common/files/paths.h"
#include "common/files/xml_settings.h"

namespace {

// Takes the first entry of `item` out of the list; false when it has none.
template <class List, class T>
bool EraseFirst(List& list, const T& item) noexcept
{
    const auto found = std::find(list.begin(), list.end(), item);
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}

}  // namespace

// ---- CTQPropertyHandler ----------------------------------------------------------------

CTQPropertyHandler::~CTQPropertyHandler() { DetachAll(); }

void CTQPropertyHandler::OnChangedProperty(CTQProperty*, const CTQValue&) {}
void CTQPropertyHandler::OnChangedPropertySelector(const CTQProperty*) {}
void CTQPropertyHandler::OnChangedPropertyAttributes(CTQProperty*) {}
void CTQPropertyHandler::OnPropertySelect(const CTQProperty*) {}
void CTQPropertyHandler::OnPropertyEnable(const CTQProperty*) {}
void CTQPropertyHandler::OnPropertyCommand(CTQProperty*) {}

void CTQPropertyHandler::Attach(CTQProperty* property)
{
    if (property == nullptr)
        throw CTQLogicException();
    m_properties.push_back(property);
    try {
        property->m_handlers.push_back(this);
    } catch (...) {
        m_properties.pop_back();
        throw;
    }
}

void CTQPropertyHandler::Detach(CTQProperty* property)
{
    if (!EraseFirst(m_properties, property))
        throw CTQLogicException();
    property->RemoveHandler(this);
}

void CTQPropertyHandler::DetachAll() noexcept
{
    for (CTQProperty* property : m_properties)
        property->RemoveHandler(this);
    m_properties.clear();
}

// ---- CTQPropertyCategory ---------------------------------------------------------------

CTQPropertyCategory::CTQPropertyCategory(const char* name, const char* description, bool sorted)
    : m_name(name), m_description(description), m_sorted(sorted)
{
}

CTQPropertyCategory::~CTQPropertyCategory() = default;

// ---- CTQPropertySet --------------------------------------------------------------------

CTQPropertySet::CTQPropertySet(const char* name, const char* caption, const char* description)
    : m_name(name), m_caption(caption), m_description(description)
{
}

CTQPropertySet& CTQPropertySet::operator=(const CTQPropertySet& other)
{
    if (this != &other) {
        m_properties = other.m_properties;
        m_name = other.m_name;
        m_caption = other.m_caption;
        m_description = other.m_description;
    }
    return *this;
}

CTQPropertySet::~CTQPropertySet() = default;

void CTQPropertySet::Add(CTQProperty* property)
{
    if (property == nullptr || Find(property->GetName()) != nullptr)
        throw CTQLogicException();
    m_properties.push_back(property);
}

CTQProperty* CTQPropertySet::GetProperty(unsigned index) const
{
    if (index >= m_properties.size())
        throw CTQIndexException(static_cast<std::int32_t>(index), 0, GetCount() - 1);
    return m_properties[index];
}

CTQProperty* CTQPropertySet::GetProperty(const char* name) const
{
    CTQProperty* property = Find(name);
    if (property == nullptr)
        throw CTQLogicException();
    return property;
}

CTQProperty* CTQPropertySet::Find(const char* name) const noexcept
{
    const int index = IndexOf(name);
    return index < 0 ? nullptr : m_properties[static_cast<std::size_t>(index)];
}

int CTQPropertySet::IndexOf(const char* name) const noexcept
{
    const char* wanted = name == nullptr ? "" : name;
    for (std::size_t i = 0; i < m_properties.size(); ++i)
        if (std::strcmp(m_properties[i]->GetName(), wanted) == 0)
            return static_cast<int>(i);
    return -1;
}

void CTQPropertySet::Remove(const char* name)
{
    const int index = IndexOf(name);
    if (index < 0)
        throw CTQLogicException();
    m_properties.erase(m_properties.begin() + index);
}

void CTQPropertySet::RemoveAll() noexcept { m_properties.clear(); }

void CTQPropertySet::Forget(const CTQProperty* property) noexcept { EraseFirst(m_properties, property); }

CTQPropertySet* CTQPropertySet::Clone() const
{
    auto* copy = new CTQPropertySet(m_name, m_caption, m_description);
    try {
        for (const CTQProperty* property : m_properties)
            property->Clone(copy);
    } catch (...) {
        copy->DeleteWithProperties();
        throw;
    }
    return copy;
}

void CTQPropertySet::CopyValuesFrom(const CTQPropertySet& other)
{
    for (int i = 0; i < GetCount(); ++i)
        m_properties[static_cast<std::size_t>(i)]->CopyValueFrom(*other.GetProperty(i));
}

void CTQPropertySet::DeleteWithProperties()
{
    // A deleted property leaves its owning set, which need not be this one.
    for (std::size_t i = m_properties.size(); i-- > 0;)
        if (i < m_properties.size())
            m_properties[i]->DeleteTree();
    m_properties.clear();
    delete this;
}

namespace {

void AttachToTree(const CTQPropertySet& set, CTQPropertyHandler* handler)
{
    const std::vector<CTQProperty*>& properties = set.GetProperties();
    for (std::size_t i = properties.size(); i-- > 0;) {
        handler->Attach(properties[i]);
        AttachToTree(properties[i]->GetChildren(), handler);
    }
}

}  // namespace

void CTQPropertySet::AttachHandler(CTQPropertyHandler* handler)
{
    if (handler == nullptr)
        throw CTQLogicException();
    AttachToTree(*this, handler);
}

// ---- CTQProperty: life ----------------------------------------------------------------

CTQProperty::CTQProperty(EKind kind, const char* name, const char* caption, const char* description,
                         CTQProperty* parent, const CTQValue& value, bool part)
    : CTQProperty(kind, name, caption, description, CTQPropertyPlace::Under(parent, part), value)
{
}

CTQProperty::CTQProperty(EKind kind, const char* name, const char* caption, const char* description,
                         CTQPropertyCategory* category, const CTQValue& value, CTQPropertySet* set)
    : CTQProperty(kind, name, caption, description, CTQPropertyPlace::In(category, set), value)
{
}

CTQProperty::CTQProperty(EKind kind, const char* name, const char* caption, const char* description,
                         const CTQPropertyPlace& place, const CTQValue& value)
    : m_kind(kind),
      m_category(place.sub ? nullptr : place.category),
      m_parent(place.sub ? place.parent : nullptr),
      m_ownerSet(place.sub ? nullptr : place.set),
      m_name(name),
      m_caption(caption),
      m_description(description),
      m_value(value),
      m_part(place.sub && place.part)
{
    if (!place.sub) {
        if (m_ownerSet != nullptr)
            m_ownerSet->Add(this);
        return;
    }
    if (m_parent == nullptr)
        throw CTQLogicException();
    m_parent->m_children.Add(this);
    try {
        m_parent->Attach(this);
    } catch (...) {
        m_parent->m_children.Forget(this);
        throw;
    }
}

CTQProperty::~CTQProperty()
{
    if (m_parent != nullptr) {
        m_parent->m_children.Forget(this);
        EraseFirst(m_parent->m_properties, this);
        EraseFirst(m_handlers, m_parent);
    }
    if (m_ownerSet != nullptr)
        m_ownerSet->Forget(this);
    for (CTQPropertyHandler* handler : m_handlers)
        EraseFirst(handler->m_properties, this);
    m_handlers.clear();
}

bool CTQProperty::IsEnabled() const noexcept
{
    for (const CTQProperty* p = this; p != nullptr; p = p->m_parent)
        if (!p->m_enabled)
            return false;
    return true;
}

// ---- CTQProperty: value ---------------------------------------------------------------

void CTQProperty::SetValue(const CTQValue& value, CTQPropertyHandler* except)
{
    const CTQValue previous(m_value);
    if (m_kind != pkTrigger) {
        CTQValue next(m_value.GetType());
        if (!value.IsNull()) {
            next.ConvertFrom(value);
            Validate(next);
        }
        m_value = next;
        try {
            UpdateParts();
        } catch (...) {
            // Parts that cannot show the value refuse it: the value and the parts
            // go back to what they were.
            m_value = previous;
            try {
                UpdateParts();
            } catch (...) {
            }
            throw;
        }
    }
    NotifyHandlers(except, [&](CTQPropertyHandler* h) { h->OnChangedProperty(this, previous); });
    if (m_parent != nullptr)
        m_parent->OnChildValueChanged();
}

void CTQProperty::CopyValueFrom(const CTQProperty& other)
{
    SetValue(other.m_value, this);
    for (int i = 0; i < m_children.GetCount(); ++i) {
        CTQProperty* child = m_children.GetProperty(i);
        if (!child->m_part)
            child->SetValue(other.m_children.GetProperty(i)->m_value, nullptr);
    }
}

CTQString CTQProperty::GetInfoText() const { return m_description; }
void CTQProperty::UpdateParts() {}
void CTQProperty::OnChildValueChanged() {}
void CTQProperty::Validate(const CTQValue&) const {}

// ---- CTQProperty: tree ----------------------------------------------------------------

int CTQProperty::CloneChildren(CTQProperty* target) const
{
    for (const CTQProperty* child : m_children.GetProperties())
        if (!child->m_part)
            child->Clone(target);
    return m_children.GetCount();
}

void CTQProperty::CopyAttributesTo(CTQProperty&) const {}

CTQProperty* CTQProperty::FinishClone(CTQProperty* copy) const
{
    try {
        CopyAttributesTo(*copy);
        CloneChildren(copy);
    } catch (...) {
        copy->DeleteTree();
        throw;
    }
    return copy;
}

void CTQProperty::DeleteTree()
{
    // A deleted sub-property leaves this set, so the walk goes from the end.
    for (int i = m_children.GetCount(); i-- > 0;) {
        CTQProperty* child = m_children.GetProperty(i);
        if (!child->m_part)
            child->DeleteTree();
    }
    delete this;
}

// ---- CTQProperty: state ---------------------------------------------------------------

void CTQProperty::SetEnabled(bool enabled, CTQPropertyHandler* except)
{
    m_enabled = enabled;
    NotifyEnable(except);
}

void CTQProperty::SetSelectable(bool selectable, CTQPropertyHandler* except)
{
    m_selectorShown = selectable;
    NotifyHandlers(except, [&](CTQPropertyHandler* h) { h->OnChangedPropertySelector(this); });
}

void CTQProperty::SetSelectorEnabled(bool enabled, CTQPropertyHandler* except)
{
    m_selectorEnabled = enabled;
    NotifyHandlers(except, [&](CTQPropertyHandler* h) { h->OnChangedPropertySelector(this); });
}

void CTQProperty::SetSelected(bool selected, CTQPropertyHandler* except)
{
    m_selected = selected;
    NotifyHandlers(except, [&](CTQPropertyHandler* h) { h->OnPropertySelect(this); });
}

int CTQProperty::NotifyEnable(CTQPropertyHandler* except)
{
    NotifyHandlers(except, [&](CTQPropertyHandler* h) { h->OnPropertyEnable(this); });
    for (int i = 0; i < m_children.GetCount(); ++i)
        m_children.GetProperty(i)->NotifyEnable(except);
    return m_children.GetCount();
}

void CTQProperty::NotifyCommand(CTQPropertyHandler* except)
{
    NotifyHandlers(except, [&](CTQPropertyHandler* h) { h->OnPropertyCommand(this); });
}

void CTQProperty::NotifyAttributes()
{
    NotifyHandlers(nullptr, [&](CTQPropertyHandler* h) { h->OnChangedPropertyAttributes(this); });
}

void CTQProperty::RemoveHandler(CTQPropertyHandler* handler) noexcept { EraseFirst(m_handlers, handler); }

// ---- CTQProperty: stored form ---------------------------------------------------------

void CTQProperty::Save(CTQXmlSettings& store, const char* key) const
{
    if (m_value.IsEmpty())
        return;
    if (!m_part) {
        if (m_value.IsNull())
            store.WriteNull(key, m_name);
        else
            SaveValue(store, key);
    }
    const CTQString childKey = tqc::CombinePath(CTQString(key), m_name);
    for (const CTQProperty* child : m_children.GetProperties())
        child->Save(store, childKey);
}

void CTQProperty::Load(CTQXmlSettings& store, const char* key)
{
    if (m_value.IsEmpty())
        return;
    if (!m_part) {
        if (store.IsNull(key, m_name))
            m_value.SetNull();
        else
            SetValue(LoadValue(store, key), this);
    }
    const CTQString childKey = tqc::CombinePath(CTQString(key), m_name);
    for (int i = 0; i < m_children.GetCount(); ++i) {
        try {
            m_children.GetProperty(i)->Load(store, childKey);
        } catch (const CTQException&) {
            // That sub-property keeps its value; the others still load.
        }
    }
}

void CTQProperty::SaveValue(CTQXmlSettings& store, const char* key) const
{
    CTQValue text(CTQValue::vtString);
    text.ConvertFrom(m_value);
    store.WriteString(text.GetString(), key, m_name);
}

CTQValue CTQProperty::LoadValue(CTQXmlSettings& store, const char* key) const
{
    CTQValue value(m_value.GetType());
    value.ConvertFrom(CTQValue(store.ReadString(key, m_name).GetString()));
    return value;
}
