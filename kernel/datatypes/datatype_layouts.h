#pragma once
// The kernel catalog's datatype layouts: "combo", "datatype_selector_combo",
// "filename" and "foldername". Their binary forms are the bytes of their texts.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/text/shared_text.h"

#include "kernel/objects/object_impl.h"
#include "kernel/objects/serialize_impl.h"
#include "kernel/objects/small_object_pool.h"
#include "qev/IDatatypeLayouts.h"

namespace Qev {

template <class I>
class CDatatypeLayoutImpl : public CObjectImpl<CSerializeImpl<I>, ISignedObjectClass> {
public:
    using CObjectImpl<CSerializeImpl<I>, ISignedObjectClass>::CObjectImpl;
};

template <class I>
class CKernelDatatypeLayoutImpl : public CDatatypeLayoutImpl<I> {
public:
    using CDatatypeLayoutImpl<I>::CDatatypeLayoutImpl;
    // Storage from the pools of small kernel objects.
    static void* operator new(std::size_t size) { return detail::PoolAllocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::PoolFree(p, size); }
};

// Text: the items as an escaped list ("Off;Low;High"); no text without items.
class CComboDatatypeLayoutImpl final : public CKernelDatatypeLayoutImpl<IComboDatatypeLayout> {
public:
    explicit CComboDatatypeLayoutImpl(const OBJECT_CREATIONCTX* context);

    void SetItemCount(std::int32_t count) override;
    std::int32_t GetItemCount() const override { return m_items ? static_cast<std::int32_t>(m_items->size()) : 0; }
    void SetItem(std::int32_t index, const char* text) override;
    const char* GetItem(std::int32_t index) const override;

    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;
    void CopyFrom(ISerialize* other) override;

    using Items = std::vector<tqc::shared_text>;

private:
    void CheckIndex(std::int32_t index) const;
    // A copy of the items to change (a list may be shared).
    Items Copy() const { return m_items ? *m_items : Items(); }

    // The combo of a parameter repeats in every block of its class: the items
    // are shared texts, and a list read from a text or copied is shared with
    // the layouts that hold the same items. A change makes a list of its own.
    // Null: no items.
    std::shared_ptr<const Items> m_items;
};

// Text: the flattened (catalog id, interface id) pairs as an escaped list.
class CDatatypeSelectorComboLayoutImpl final : public CKernelDatatypeLayoutImpl<IDatatypeSelectorComboLayout> {
public:
    explicit CDatatypeSelectorComboLayoutImpl(const OBJECT_CREATIONCTX* context);

    void AddInterface(const char* catalogID, const char* interfaceID) override;
    std::int32_t GetInterfaceCount() const override { return static_cast<std::int32_t>(m_interfaces.size()); }
    const char* GetInterfaceCatalogID(std::int32_t index) const override;
    const char* GetInterfaceID(std::int32_t index) const override;

    char* SerializeAsText() override;
    // Appends one pair per two elements; an odd last element is ignored.
    bool UnserializeFromText(const char* text) override;
    void CopyFrom(ISerialize* other) override;

private:
    const std::pair<std::string, std::string>& At(std::int32_t index) const;

    std::vector<std::pair<std::string, std::string>> m_interfaces;
};

// Text: the filter, then "saveMode" in save mode (after "||" when the filter is
// empty).
class CFilenameDatatypeLayoutImpl final : public CKernelDatatypeLayoutImpl<IFilenameDatatypeLayout> {
public:
    explicit CFilenameDatatypeLayoutImpl(const OBJECT_CREATIONCTX* context);

    void SetFilter(const char* filter) override { m_filter = filter ? filter : ""; }
    const char* GetFilter() const override { return m_filter.c_str(); }
    void SetSaveMode(bool saveMode) override { m_saveMode = saveMode; }
    bool GetSaveMode() const override { return m_saveMode; }
    void SetFileMustExist(bool mustExist) override { m_fileMustExist = mustExist; }
    bool GetFileMustExist() const override { return m_fileMustExist; }
    void SetOverwritePrompt(bool prompt) override { m_overwritePrompt = prompt; }
    bool GetOverwritePrompt() const override { return m_overwritePrompt; }

    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;
    void CopyFrom(ISerialize* other) override;

private:
    std::string m_filter;
    bool m_saveMode = false;
    bool m_fileMustExist = true;
    bool m_overwritePrompt = true;
};

// Text: "newFolderBotton" when the button is shown, nothing otherwise.
class CFoldernameDatatypeLayoutImpl final : public CKernelDatatypeLayoutImpl<IFoldernameDatatypeLayout> {
public:
    explicit CFoldernameDatatypeLayoutImpl(const OBJECT_CREATIONCTX* context);

    void SetNewFolderButton(bool show) override { m_newFolderButton = show; }
    bool GetNewFolderButton() const override { return m_newFolderButton; }

    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;
    void CopyFrom(ISerialize* other) override;

private:
    bool m_newFolderButton = false;
};

}  // namespace Qev
