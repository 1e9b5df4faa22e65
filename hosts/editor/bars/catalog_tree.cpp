#include "hosts/editor/bars/catalog_tree.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "hosts/editor/core/app_ext.h"
#include "hosts/editor/core/catalog_filters.h"
#include "hosts/editor/core/editor_strings.h"
#include "hosts/editor/core/reg_key.h"
#include "qev/ICatalog.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IKernelServices.h"

namespace qev::editor {

namespace {

constexpr const char* kKernelCatalog = "kernel";
constexpr unsigned kGuiFolderText = 10708;
constexpr const char* kGuiFolderTip = "Decoration objects, not intervening in the patch execution";
// The canvas objects: index, name and description texts.
struct GuiObjectTexts {
    unsigned name;
    unsigned description;
};
constexpr GuiObjectTexts kGuiObjects[kGuiObjectCount] = {{10700, 10701}, {10709, 10710}};

std::string Text(unsigned id)
{
    const char* text = FindEditorString(id);
    return text ? text : "";
}

std::string Safe(const char* text) { return text ? text : ""; }

// A table text with one "%s".
std::string Formatted(unsigned id, const std::string& value)
{
    const std::string format = Text(id);
    const std::size_t at = format.find("%s");
    if (at == std::string::npos)
        return format;
    return format.substr(0, at) + value + format.substr(at + 2);
}

template <class Visit>
void DepthFirst(const std::vector<std::unique_ptr<CatalogItem>>& items, const Visit& visit)
{
    for (const auto& item : items) {
        visit(*item);
        DepthFirst(item->children, visit);
    }
}

}  // namespace

std::string GuiObjectName(int index)
{
    return index >= 0 && index < kGuiObjectCount ? Text(kGuiObjects[index].name) : std::string();
}

std::string GuiObjectDescription(int index)
{
    return index >= 0 && index < kGuiObjectCount ? Text(kGuiObjects[index].description) : std::string();
}

const std::vector<const char*>& CCatalogTree::KernelEntries()
{
    static const std::vector<const char*> entries = {
        "bang_generator", "int_generator", "double_generator",    "block_placeholder",
        "bool_generator", "subpatch",      "for_loop",            "subpatch_input_pin",
        "subpatch_output_pin", "subpatch_parameter_pin", "subpatch_activation_pin"};
    return entries;
}

CatalogItem& CCatalogTree::InsertSorted(CatalogItem* parent, std::unique_ptr<CatalogItem> item)
{
    auto& siblings = parent ? parent->children : m_roots;
    item->parent = parent;
    // The tree's own text order: without case, equal texts in insertion order.
    const auto at = std::upper_bound(siblings.begin(), siblings.end(), item, [](const auto& a, const auto& b) {
        return ::strcasecmp(a->text.c_str(), b->text.c_str()) < 0;
    });
    return **siblings.insert(at, std::move(item));
}

void CCatalogTree::InsertLibrary(CatalogItem* parent, Qev::ILibrary& library)
{
    CatalogItem* folder = parent;
    const std::string name = Safe(library.GetID());
    if (!name.empty()) {
        folder = nullptr;
        for (const auto& child : parent ? parent->children : m_roots)
            if (child->kind == CatalogItemKind::Library && child->text == name)
                folder = child.get();
        if (!folder) {
            auto item = std::make_unique<CatalogItem>();
            item->kind = CatalogItemKind::Library;
            item->text = name;
            folder = &InsertSorted(parent, std::move(item));
        }
    }
    if (auto* libraries = library.GetLibraries())
        for (std::int32_t i = 0; i < libraries->GetSize(); ++i)
            if (Qev::ILibrary* child = libraries->GetAt(i))
                InsertLibrary(folder, *child);
    const auto& kernelEntries = KernelEntries();
    if (auto* blocks = library.GetBlockClasses())
        for (std::int32_t i = 0; i < blocks->GetSize(); ++i) {
            Qev::IBlockClass* cls = blocks->GetAt(i);
            if (!cls)
                continue;
            const bool kernelEntry = cls->GetCatalog() && Safe(cls->GetCatalog()->GetID()) == kKernelCatalog &&
                                     std::any_of(kernelEntries.begin(), kernelEntries.end(), [&](const char* id) {
                                         return Safe(cls->GetID()) == id;
                                     });
            if (!kernelEntry)
                InsertClass(folder, *cls, CatalogItemKind::BlockClass);
        }
    if (auto* classes = library.GetClasses())
        for (std::int32_t i = 0; i < classes->GetSize(); ++i)
            if (Qev::ISignedObjectClass* cls = classes->GetAt(i))
                InsertClass(folder, *cls, CatalogItemKind::LibraryClass);
}

void CCatalogTree::InsertClass(CatalogItem* parent, Qev::IObjectClass& cls, CatalogItemKind kind)
{
    auto item = std::make_unique<CatalogItem>();
    item->kind = kind;
    item->object = &cls;
    item->text = Safe(cls.GetName());
    item->tooltip = Safe(cls.GetDescription());
    m_classes[&cls] = &InsertSorted(parent, std::move(item));
}

void CCatalogTree::InsertGuiObjects(Qev::IKernelServices& services)
{
    auto folder = std::make_unique<CatalogItem>();
    folder->kind = CatalogItemKind::GuiFolder;
    folder->text = Text(kGuiFolderText);
    folder->tooltip = kGuiFolderTip;
    CatalogItem& gui = *folder;
    m_roots.insert(m_roots.begin(), std::move(folder));
    for (int index = kGuiObjectCount - 1; index >= 0; --index) {
        auto item = std::make_unique<CatalogItem>();
        item->kind = CatalogItemKind::GuiObject;
        item->guiObject = index;
        item->text = GuiObjectName(index);
        item->tooltip = GuiObjectDescription(index);
        item->parent = &gui;
        gui.children.insert(gui.children.begin(), std::move(item));
    }
    for (const char* id : KernelEntries())
        if (Qev::IBlockClass* cls = services.GetBlockClass(kKernelCatalog, id))
            InsertClass(&gui, *cls, CatalogItemKind::BlockClass);
}

void CCatalogTree::Rebuild(Qev::IKernelServices& services, const CCatalogFilter& filter, const CatalogItem* firstVisible)
{
    if (!m_roots.empty())
        SaveExpandedStates(firstVisible);
    m_classes.clear();
    m_roots.clear();
    const auto* kernelCatalogs = dynamic_cast<const Qev::IKernelCatalogs*>(&services);
    if (auto* catalogs = kernelCatalogs ? kernelCatalogs->GetCatalogs() : nullptr)
        for (std::int32_t i = 0; i < catalogs->GetSize(); ++i) {
            Qev::ICatalog* catalog = catalogs->GetAt(i);
            if (catalog && filter.Matches(Safe(catalog->GetID()).c_str()) && catalog->GetLibrary())
                InsertLibrary(nullptr, *catalog->GetLibrary());
        }
    InsertGuiObjects(services);
    ApplyExpandedStates();
}

CatalogItem* CCatalogTree::FindClass(const Qev::IObjectClass* object) const
{
    const auto found = m_classes.find(object);
    return found == m_classes.end() ? nullptr : found->second;
}

CatalogItem* CCatalogTree::FindGuiObject(int index) const
{
    if (m_roots.empty() || m_roots.front()->kind != CatalogItemKind::GuiFolder)
        return nullptr;
    for (const auto& item : m_roots.front()->children)
        if (item->kind == CatalogItemKind::GuiObject && item->guiObject == index)
            return item.get();
    return nullptr;
}

CatalogItem* CCatalogTree::FindPath(const std::string& path) const
{
    CatalogItem* found = nullptr;
    DepthFirst(m_roots, [&](CatalogItem& item) {
        if (!found && ItemPath(item) == path)
            found = &item;
    });
    return found;
}

std::string CCatalogTree::ItemPath(const CatalogItem& item)
{
    std::string path = item.text;
    for (const CatalogItem* up = item.parent; up; up = up->parent)
        path = up->text + "." + path;
    return path;
}

void CCatalogTree::SaveExpandedStates(const CatalogItem* firstVisible)
{
    m_states.clear();
    m_firstVisible = firstVisible ? ItemPath(*firstVisible) : std::string();
    DepthFirst(m_roots, [&](const CatalogItem& item) {
        m_states[ItemPath(item)] = (!item.children.empty() && item.expanded) ? 1 : 0;
    });
}

CatalogItem* CCatalogTree::ApplyExpandedStates()
{
    DepthFirst(m_roots, [&](CatalogItem& item) {
        const auto state = m_states.find(ItemPath(item));
        item.expanded = state != m_states.end() && state->second != 0;
    });
    if (CatalogItem* first = FindPath(m_firstVisible))
        return first;
    return m_roots.empty() ? nullptr : m_roots.front().get();
}

void CCatalogTree::LoadExpandedStates(CTQWinAppExt& app)
{
    m_states.clear();
    CTQRegKey key;
    // Opening makes the section where it is missing.
    app.OpenSectionKey(kStatesSection, key);
    CTQString name;
    int type = 0;
    for (int index = 0; key.EnumValue(index, name, type); ++index)
        m_states[name.GetString()] =
            static_cast<unsigned char>(app.GetProfileInt(kStatesSection, name.GetString(), 0) != 0 ? 1 : 0);
    m_firstVisible = app.GetProfileString(kSection, kFirstVisibleEntry, "").GetString();
}

void CCatalogTree::StoreExpandedStates(CTQWinAppExt& app) const
{
    app.DeleteSectionKey(kStatesSection);
    app.WriteProfileString(kSection, kFirstVisibleEntry, m_firstVisible.c_str());
    for (const auto& [path, flag] : m_states)
        if (flag)
            app.WriteProfileInt(kStatesSection, path.c_str(), 1);
}

CatalogDescription CCatalogTree::Describe(const CatalogItem& item)
{
    CatalogDescription d;
    auto both = [&](const std::string& text) {
        d.shortText += text;
        d.longText += text;
    };
    if (item.kind == CatalogItemKind::BlockClass && item.object) {
        const Qev::IObjectClass& cls = *item.object;
        const std::string name = Safe(cls.GetName());
        d.title = Formatted(30076, name);
        both(Text(30077));
        d.longText += Formatted(30087, Safe(cls.GetID()));
        both(Formatted(30072, name));
        d.longText += Formatted(30073, cls.GetCatalog() ? Safe(cls.GetCatalog()->GetName()) : std::string());
        d.longText += Formatted(30108, ItemPath(item));
        both("\n");
        d.longText += Text(30078) + "   " + Safe(cls.GetDescription()) + "\n\n";
        // Details and notes share one heading.
        for (const char* extra : {cls.GetDetails(), cls.GetNotes()})
            if (extra && *extra)
                d.longText += Text(30162) + "   " + extra + "\n\n";
    } else if (item.kind == CatalogItemKind::GuiObject) {
        d.title = "GUI Object: " + item.text;
        both(Text(30077));
        both(Formatted(30072, item.text));
        d.longText += Formatted(30108, ItemPath(item));
        both("\n");
        d.longText += Text(30078) + "   " + item.tooltip + "\n\n";
    }
    return d;
}

bool CCatalogTree::CanDrag(const CatalogItem& item) noexcept
{
    return item.kind == CatalogItemKind::BlockClass || item.kind == CatalogItemKind::LibraryClass ||
           item.kind == CatalogItemKind::GuiObject;
}

unsigned CCatalogTree::IconBitmap(const CatalogItem& item)
{
    return IconBitmap(item.kind, item.guiObject, item.object);
}

unsigned CCatalogTree::IconBitmap(CatalogItemKind kind, int guiObject, const Qev::IObjectClass* object)
{
    switch (kind) {
    case CatalogItemKind::GuiFolder: return kGuiFolderBitmap;
    case CatalogItemKind::Library: return kLibraryFolderBitmap;
    case CatalogItemKind::GuiObject: return guiObject == 0 ? kLabelObjectBitmap : kPatchPinObjectBitmap;
    case CatalogItemKind::BlockClass:
    case CatalogItemKind::LibraryClass: break;
    }
    if (object && object->GetBitmap())
        return 0;
    Qev::ICatalog* catalog = object ? object->GetCatalog() : nullptr;
    return catalog && Safe(catalog->GetID()) == "legacy" ? kLegacyBlockBitmap : kDefaultBlockBitmap;
}

bool CCatalogTree::Accepts(const CatalogItem& item, const ICatalogDropTarget* target)
{
    return CanDrag(item) && CanvasAccepts(target);
}

CanvasDropItem CCatalogTree::DropItem(const CatalogItem& item)
{
    CanvasDropItem drop;
    drop.kind = item.kind;
    drop.guiObject = item.guiObject;
    drop.label = ItemPath(item);
    if (item.object) {
        Qev::ICatalog* catalog = item.object->GetCatalog();
        drop.catalogId = catalog ? Safe(catalog->GetID()) : std::string();
        drop.classId = Safe(item.object->GetID());
    }
    return drop;
}

bool CCatalogTree::Drop(const CatalogItem& item, ICatalogDropTarget* target, double x, double y)
{
    return Accepts(item, target) && DropOnCanvas(DropItem(item), target, x, y);
}

}  // namespace qev::editor
