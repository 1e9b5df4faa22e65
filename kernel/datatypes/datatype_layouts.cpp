#include "kernel/datatypes/datatype_layouts.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/escaped_list.h"
#include "kernel/objects/recently_shared.h"
#include "kernel/datatypes/number_texts.h"

namespace Qev {

namespace {

constexpr char kSeparator = ';';
constexpr char kEscape = '\\';
constexpr const char* kFilterEnd = "||";
constexpr const char* kSaveModeWord = "saveMode";
constexpr const char* kNewFolderButtonWord = "newFolderBotton";

std::vector<std::string> SplitList(const char* text) { return tqc::SplitEscaped(text ? text : "", kSeparator, kEscape); }

// A text the caller frees, or null for the empty text and when memory runs out.
char* NonEmptyText(const std::string& text) { return text.empty() ? nullptr : datatypes::DuplicateText(text); }

template <class F>
char* TextOrNull(F&& build) noexcept
{
    try {
        return NonEmptyText(build());
    } catch (const std::exception&) {
        return nullptr;
    }
}

void ThrowBadComboIndex() { throw CLogicExceptionImpl("The specified combo item index is not valid.\n"); }

// The item lists that combos read from texts or copies hold: a list equal to
// one held lately is shared, so that the thousands of blocks of one class
// hold one list.
std::shared_ptr<const CComboDatatypeLayoutImpl::Items> SharedItems(CComboDatatypeLayoutImpl::Items items)
{
    using Items = CComboDatatypeLayoutImpl::Items;
    static detail::recently_shared<const Items> lists;
    if (items.empty())
        return nullptr;
    return lists.Share([&](const Items& held) { return held == items; },
                       [&] { return std::make_shared<const Items>(std::move(items)); });
}

// The item lists read from texts: a text read lately gives the list it gave
// then, without splitting it again (every block of a class stores the same
// items). A list lives while a combo holds it.
struct ReadItems {
    std::string text;
    CComboDatatypeLayoutImpl::Items items;
};

std::shared_ptr<const CComboDatatypeLayoutImpl::Items> ItemsOfText(const char* text)
{
    static detail::recently_shared<const ReadItems> read;
    const std::string_view seen(text ? text : "");
    const std::shared_ptr<const ReadItems> made = read.Share(
        [&](const ReadItems& held) { return held.text == seen; },
        [&] {
            const std::vector<std::string> texts = SplitList(text);
            CComboDatatypeLayoutImpl::Items items;
            items.reserve(texts.size());
            for (const std::string& item : texts)
                items.emplace_back(item);
            return std::make_shared<const ReadItems>(ReadItems{std::string(seen), std::move(items)});
        });
    if (made->items.empty())
        return nullptr;
    return std::shared_ptr<const CComboDatatypeLayoutImpl::Items>(made, &made->items);
}

}  // namespace

// ---- Combo --------------------------------------------------------------------

CComboDatatypeLayoutImpl::CComboDatatypeLayoutImpl(const OBJECT_CREATIONCTX* context)
    : CKernelDatatypeLayoutImpl(context)
{
}

void CComboDatatypeLayoutImpl::SetItemCount(std::int32_t count)
{
    if (count < 0)
        throw CLogicExceptionImpl("The specified number of combo items is not valid.\n");
    Items items = Copy();
    items.resize(static_cast<std::size_t>(count));
    m_items = items.empty() ? nullptr : std::make_shared<const Items>(std::move(items));
}

void CComboDatatypeLayoutImpl::CheckIndex(std::int32_t index) const
{
    if (index < 0 || index >= GetItemCount())
        ThrowBadComboIndex();
}

void CComboDatatypeLayoutImpl::SetItem(std::int32_t index, const char* text)
{
    CheckIndex(index);
    Items items = Copy();
    items[static_cast<std::size_t>(index)] = tqc::shared_text(text);
    m_items = std::make_shared<const Items>(std::move(items));
}

const char* CComboDatatypeLayoutImpl::GetItem(std::int32_t index) const
{
    CheckIndex(index);
    return (*m_items)[static_cast<std::size_t>(index)].c_str();
}

char* CComboDatatypeLayoutImpl::SerializeAsText()
{
    return TextOrNull([&] {
        std::vector<std::string> items;
        if (m_items)
            for (const tqc::shared_text& item : *m_items)
                items.push_back(item.str());
        return tqc::JoinEscaped(items, kSeparator, kEscape);
    });
}

bool CComboDatatypeLayoutImpl::UnserializeFromText(const char* text)
{
    try {
        m_items = ItemsOfText(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void CComboDatatypeLayoutImpl::CopyFrom(ISerialize* other)
{
    const IComboDatatypeLayout& that = *CheckCastResult(dynamic_cast<IComboDatatypeLayout*>(other));
    Items items;
    items.reserve(static_cast<std::size_t>(std::max(that.GetItemCount(), 0)));
    for (std::int32_t i = 0; i < that.GetItemCount(); ++i)
        items.emplace_back(that.GetItem(i));
    m_items = SharedItems(std::move(items));
}

// ---- Datatype selector combo ----------------------------------------------------

CDatatypeSelectorComboLayoutImpl::CDatatypeSelectorComboLayoutImpl(const OBJECT_CREATIONCTX* context)
    : CKernelDatatypeLayoutImpl(context)
{
}

void CDatatypeSelectorComboLayoutImpl::AddInterface(const char* catalogID, const char* interfaceID)
{
    m_interfaces.emplace_back(catalogID ? catalogID : "", interfaceID ? interfaceID : "");
}

const std::pair<std::string, std::string>& CDatatypeSelectorComboLayoutImpl::At(std::int32_t index) const
{
    if (index < 0 || index >= GetInterfaceCount())
        ThrowBadComboIndex();
    return m_interfaces[static_cast<std::size_t>(index)];
}

const char* CDatatypeSelectorComboLayoutImpl::GetInterfaceCatalogID(std::int32_t index) const
{
    return At(index).first.c_str();
}

const char* CDatatypeSelectorComboLayoutImpl::GetInterfaceID(std::int32_t index) const
{
    return At(index).second.c_str();
}

char* CDatatypeSelectorComboLayoutImpl::SerializeAsText()
{
    return TextOrNull([&] {
        std::vector<std::string> parts;
        for (const auto& [catalogID, interfaceID] : m_interfaces) {
            parts.push_back(catalogID);
            parts.push_back(interfaceID);
        }
        return tqc::JoinEscaped(parts, kSeparator, kEscape);
    });
}

bool CDatatypeSelectorComboLayoutImpl::UnserializeFromText(const char* text)
{
    try {
        const std::vector<std::string> parts = SplitList(text);
        auto interfaces = m_interfaces;
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
            interfaces.emplace_back(parts[i], parts[i + 1]);
        m_interfaces = std::move(interfaces);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void CDatatypeSelectorComboLayoutImpl::CopyFrom(ISerialize* other)
{
    m_interfaces = CheckCastResult(dynamic_cast<CDatatypeSelectorComboLayoutImpl*>(other))->m_interfaces;
}

// ---- File name ----------------------------------------------------------------

CFilenameDatatypeLayoutImpl::CFilenameDatatypeLayoutImpl(const OBJECT_CREATIONCTX* context)
    : CKernelDatatypeLayoutImpl(context)
{
}

char* CFilenameDatatypeLayoutImpl::SerializeAsText()
{
    return TextOrNull([&] {
        std::string text = m_filter;
        if (m_saveMode)
            text += std::string(m_filter.empty() ? kFilterEnd : "") + kSaveModeWord;
        return text;
    });
}

// The filter runs up to and including the last "||"; what follows it decides the
// save mode. Without a "||" followed by something, the save mode stays.
bool CFilenameDatatypeLayoutImpl::UnserializeFromText(const char* text)
{
    try {
        const std::string value = text ? text : "";
        const std::size_t end = value.rfind(kFilterEnd);
        if (end == std::string::npos || end + 2 == value.size()) {
            m_filter = value;
            return true;
        }
        const std::string rest = value.substr(end + 2);
        m_filter = value.substr(0, end + 2);
        m_saveMode = rest == kSaveModeWord;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void CFilenameDatatypeLayoutImpl::CopyFrom(ISerialize* other)
{
    const IFilenameDatatypeLayout& that = *CheckCastResult(dynamic_cast<IFilenameDatatypeLayout*>(other));
    m_filter = that.GetFilter();
    m_saveMode = that.GetSaveMode();
}

// ---- Folder name ----------------------------------------------------------------

CFoldernameDatatypeLayoutImpl::CFoldernameDatatypeLayoutImpl(const OBJECT_CREATIONCTX* context)
    : CKernelDatatypeLayoutImpl(context)
{
}

char* CFoldernameDatatypeLayoutImpl::SerializeAsText()
{
    return m_newFolderButton ? datatypes::DuplicateText(kNewFolderButtonWord) : nullptr;
}

bool CFoldernameDatatypeLayoutImpl::UnserializeFromText(const char* text)
{
    m_newFolderButton = text && std::strcmp(text, kNewFolderButtonWord) == 0;
    return true;
}

void CFoldernameDatatypeLayoutImpl::CopyFrom(ISerialize* other)
{
    m_newFolderButton = CheckCastResult(dynamic_cast<IFoldernameDatatypeLayout*>(other))->GetNewFolderButton();
}

}  // namespace Qev
