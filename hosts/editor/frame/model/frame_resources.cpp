#include "hosts/editor/frame/model/frame_resources.h"

#include <cstring>

#include "hosts/editor/frame/model/frame_model.h"

namespace qev::editor {

namespace {

using Items = std::vector<MenuTemplateItem>;

MenuTemplateItem Item(const char* text, unsigned id) { return {text, id, {}}; }
MenuTemplateItem Separator() { return {}; }
MenuTemplateItem Popup(const char* text, Items items) { return {text, 0, std::move(items)}; }

Items BarItems()
{
    return {Item("&Main Toolbar", ID_MAIN_TOOLBAR), Item("&Window Toolbar", ID_WINDOW_TOOLBAR),
            Item("S&ystem Toolbar", ID_SYSTEM_TOOLBAR), Item("&Design Toolbar", ID_DESIGN_TOOLBAR),
            Item("Status &Bar", ID_STATUS_BAR), Separator(), Item("&Catalogs", ID_CATALOG_BAR),
            Item("&Search", ID_SEARCH_BAR), Item("&Properties", ID_PROPERTY_BAR),
            Item("&Message Console", ID_CONSOLE_BAR), Item("&Navigator", ID_NAVIGATOR_BAR)};
}

MenuTemplateItem ToolsMenu()
{
    return Popup("&Tools", {Item("&Options...", ID_OPTIONS), Separator(), Item("&External Tools...", ID_EXTERNAL_TOOLS)});
}

MenuTemplateItem HelpMenu() { return Popup("&Help", {Item("&About Qevra...", ID_APP_ABOUT)}); }

MenuTemplate MainMenu()
{
    return {
        Popup("&File", {Item("&New", ID_FILE_NEW), Item("&Open...", ID_FILE_OPEN), Separator(),
                        Item("Recent File", ID_RECENT_FILES_PLACE), Separator(), Item("E&xit", ID_APP_EXIT)}),
        Popup("&View", BarItems()),
        Popup("&System", {Item("Profiling", ID_PROFILING), Separator(),
                          Popup("&Kernel Properties", {Item("&Import ...", ID_KERNEL_IMPORT),
                                                       Item("&Export...", ID_KERNEL_EXPORT),
                                                       Item("Reset &Defaults", ID_KERNEL_RESET)})}),
        ToolsMenu(),
        HelpMenu(),
    };
}

MenuTemplate DocumentMenu()
{
    Items view = {Popup("&Zoom", {Item("1/4 x", ID_ZOOM_QUARTER), Item("1/2 x", ID_ZOOM_QUARTER + 1),
                                  Item("1 x", ID_ZOOM_QUARTER + 2), Item("1.5 x", ID_ZOOM_QUARTER + 3),
                                  Item("2 x", ID_ZOOM_QUARTER + 4), Item("4 x", ID_ZOOM_QUARTER + 5), Separator(),
                                  Item("Zoom In", ID_ZOOM_IN), Item("Zoom Out", ID_ZOOM_OUT)}),
                  Separator()};
    for (auto& item : BarItems())
        view.push_back(item);
    view.push_back(Separator());
    view.push_back(Item("Open File Tabs", ID_VIEW_MDI_TABS));
    return {
        Popup("&File", {Item("&New", ID_FILE_NEW), Item("&Open...", ID_FILE_OPEN), Item("&Close", ID_FILE_CLOSE),
                        Separator(), Item("&Save", ID_FILE_SAVE), Item("Save &As...", ID_FILE_SAVE_AS),
                        Item("Save A&ll", ID_SAVE_ALL), Item("Revert", ID_REVERT), Separator(),
                        Item("&Print...", ID_FILE_PRINT), Item("Print &Direct", ID_FILE_PRINT_DIRECT),
                        Item("Print Pre&view", ID_FILE_PRINT_PREVIEW), Separator(),
                        Item("Recent File", ID_RECENT_FILES_PLACE), Separator(), Item("E&xit", ID_APP_EXIT)}),
        Popup("&Edit", {Item("&Undo", ID_EDIT_UNDO), Item("&Redo", ID_EDIT_REDO), Separator(), Item("Cu&t", ID_EDIT_CUT),
                        Item("&Copy", ID_EDIT_COPY), Item("&Paste", ID_EDIT_PASTE), Item("&Delete", ID_EDIT_CLEAR),
                        Separator(), Item("Select &All", ID_EDIT_SELECT_ALL)}),
        Popup("&View", view),
        Popup("&System", {Item("&Start", ID_SYSTEM_START), Item("S&tep", ID_SYSTEM_STEP), Item("&Pause", ID_SYSTEM_PAUSE),
                          Item("&Stop", ID_SYSTEM_STOP), Separator(), Item("Profiling", ID_PROFILING), Separator(),
                          Popup("&Kernel Properties", {Item("&Import ...", ID_KERNEL_IMPORT),
                                                       Item("&Export...", ID_KERNEL_EXPORT),
                                                       Item("Reset &Defaults", ID_KERNEL_RESET)})}),
        ToolsMenu(),
        Popup("&Window", {Item("&New Window", ID_WINDOW_NEW), Item("&Cascade", ID_WINDOW_CASCADE),
                          Item("&Tile", ID_WINDOW_TILE_HORZ), Separator(), Item("Ne&xt", ID_NEXT_PANE),
                          Item("&Previous", ID_PREV_PANE), Separator(), Item("Cl&ose", ID_WINDOW_CLOSE),
                          Item("Close &All", ID_WINDOW_CLOSE_ALL)}),
        HelpMenu(),
    };
}

}  // namespace

const MenuTemplate* FindMenuResource(unsigned id)
{
    static const MenuTemplate mainMenu = MainMenu();
    static const MenuTemplate documentMenu = DocumentMenu();
    // The Open button's drop-down: filled with the recent files when it opens.
    static const MenuTemplate recentFiles = {Popup("Recent", {Item("Recent File", ID_RECENT_FILES_PLACE)})};
    static const MenuTemplate barContext = {
        Popup("Bar", {Item("&Docking", ID_BAR_TOGGLE_DOCKING), Item("&Hide", ID_BAR_HIDE)})};
    switch (id) {
    case IDR_MAINFRAME: return &mainMenu;
    case IDR_PATCH_DOCUMENT: return &documentMenu;
    case IDR_RECENT_FILES: return &recentFiles;
    case IDR_BAR_CONTEXT: return &barContext;
    default: return nullptr;
    }
}

const ToolbarResource* FindToolbarResource(unsigned id)
{
    static const ToolbarResource toolbars[] = {
        {IDR_MAINFRAME, 16, 15,
         {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_SAVE_ALL, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0,
          ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_ZOOM_BOX, ID_ZOOM_IN, ID_ZOOM_OUT, 0, ID_FILE_PRINT, ID_APP_ABOUT}},
        {IDR_WINDOW_TOOLBAR, 16, 15,
         {ID_CATALOG_BAR, ID_SEARCH_BAR, ID_PROPERTY_BAR, ID_CONSOLE_BAR, ID_NAVIGATOR_BAR, 0, ID_VIEW_MDI_TABS,
          ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ}},
        {IDR_SYSTEM_TOOLBAR, 16, 15,
         {ID_RUN_LEVEL_BOX, 0, ID_SYSTEM_START, ID_SYSTEM_STEP, ID_SYSTEM_PAUSE, ID_SYSTEM_STOP, 0, ID_TIME_DISPLAY, 0,
          ID_PROFILING}},
    };
    for (const ToolbarResource& toolbar : toolbars)
        if (toolbar.id == id)
            return &toolbar;
    return nullptr;
}

const std::vector<ACCEL>& MainFrameAccelerators()
{
    constexpr BYTE kKey = FVIRTKEY;
    constexpr BYTE kCtrl = FVIRTKEY | FCONTROL;
    constexpr BYTE kShift = FVIRTKEY | FSHIFT;
    constexpr BYTE kAlt = FVIRTKEY | FALT;
    static const std::vector<ACCEL> table = {
        {kCtrl, 'N', ID_FILE_NEW},
        {kCtrl, 'O', ID_FILE_OPEN},
        {kCtrl, 'S', ID_FILE_SAVE},
        {kCtrl | FSHIFT, 'S', ID_SAVE_ALL},
        {kCtrl, 'P', ID_FILE_PRINT},
        {kCtrl, 'Z', ID_EDIT_UNDO},
        {kAlt, VK_BACK, ID_EDIT_UNDO},
        {kCtrl, 'Y', ID_EDIT_REDO},
        {kCtrl, 'X', ID_EDIT_CUT},
        {kShift, VK_DELETE, ID_EDIT_CUT},
        {kCtrl, 'C', ID_EDIT_COPY},
        {kCtrl, VK_INSERT, ID_EDIT_COPY},
        {kCtrl, 'V', ID_EDIT_PASTE},
        {kShift, VK_INSERT, ID_EDIT_PASTE},
        {kKey, VK_DELETE, ID_EDIT_CLEAR},
        {kCtrl, 'A', ID_EDIT_SELECT_ALL},
        {kCtrl, '0', ID_ZOOM_QUARTER + 2},
        {kKey, VK_ADD, ID_ZOOM_IN},
        {kKey, VK_SUBTRACT, ID_ZOOM_OUT},
        {kKey, VK_F1 + 4, ID_SYSTEM_START},
        {kCtrl, VK_F1 + 4, ID_SYSTEM_STOP},
        {kKey, VK_F1 + 9, ID_SYSTEM_STEP},
        {kCtrl, VK_F1 + 9, ID_SYSTEM_PAUSE},
        {kCtrl, VK_F1 + 5, ID_NEXT_PANE},
        {kCtrl | FSHIFT, VK_F1 + 5, ID_PREV_PANE},
        {kAlt, 'O', ID_OPTIONS},
    };
    return table;
}

namespace {

const MenuTemplateItem* FindItem(const MenuTemplate& menu, unsigned id)
{
    for (const MenuTemplateItem& item : menu) {
        if (item.IsPopup()) {
            if (const MenuTemplateItem* found = FindItem(item.items, id))
                return found;
        } else if (item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

}  // namespace

std::string CommandName(unsigned id)
{
    const MenuTemplateItem* item = FindItem(*FindMenuResource(IDR_PATCH_DOCUMENT), id);
    if (!item)
        item = FindItem(*FindMenuResource(IDR_MAINFRAME), id);
    if (!item)
        return {};
    std::string name;
    for (char c : item->text.substr(0, item->text.find('\t')))
        if (c != '&')
            name += c;
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    return name;
}

MenuTemplateItem* FindSubMenuByText(MenuTemplate& menu, const char* text)
{
    for (MenuTemplateItem& item : menu) {
        if (!item.IsPopup())
            continue;
        if (item.text == text)
            return &item;
        if (MenuTemplateItem* found = FindSubMenuByText(item.items, text))
            return found;
    }
    return nullptr;
}

}  // namespace qev::editor
