#pragma once
// The main window's and the child windows' rules without the toolkit: child
// titles, the zoom box and the time display, the command routes, the Tools
// menu, the recent-file list, the Window menu's list entry, the rule by which
// new children open maximised, and the sizing bars' remembered sizes.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hosts/controls/model/geometry.h"
#include "hosts/editor/frame/model/menu_model.h"

class CTQWinAppExt;

namespace qev::editor {

// Command ids of the main window.
inline constexpr unsigned ID_FILE_NEW = 57600;
inline constexpr unsigned ID_FILE_OPEN = 57601;
inline constexpr unsigned ID_FILE_CLOSE = 57602;
inline constexpr unsigned ID_FILE_SAVE = 57603;
inline constexpr unsigned ID_FILE_SAVE_AS = 57604;
inline constexpr unsigned ID_FILE_PRINT = 57607;
inline constexpr unsigned ID_FILE_PRINT_DIRECT = 57608;
inline constexpr unsigned ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr unsigned ID_FILE_MRU_FILE1 = 57616;
inline constexpr unsigned ID_EDIT_CLEAR = 57632;
inline constexpr unsigned ID_EDIT_COPY = 57634;
inline constexpr unsigned ID_EDIT_CUT = 57635;
inline constexpr unsigned ID_EDIT_PASTE = 57637;
inline constexpr unsigned ID_EDIT_SELECT_ALL = 57642;
inline constexpr unsigned ID_EDIT_UNDO = 57643;
inline constexpr unsigned ID_EDIT_REDO = 57644;
inline constexpr unsigned ID_WINDOW_NEW = 57648;
inline constexpr unsigned ID_WINDOW_CASCADE = 57650;
inline constexpr unsigned ID_WINDOW_TILE_HORZ = 57651;
inline constexpr unsigned ID_APP_ABOUT = 57664;
inline constexpr unsigned ID_APP_EXIT = 57665;
inline constexpr unsigned ID_NEXT_PANE = 61188;
inline constexpr unsigned ID_PREV_PANE = 61189;
inline constexpr unsigned ID_VIEW_MDI_TABS = 32774;
inline constexpr unsigned ID_WINDOW_CLOSE = 32782;
inline constexpr unsigned ID_WINDOW_CLOSE_ALL = 32784;
inline constexpr unsigned ID_OPTIONS = 32793;
inline constexpr unsigned ID_SYSTEM_START = 32797;
inline constexpr unsigned ID_SYSTEM_STOP = 32798;
inline constexpr unsigned ID_SYSTEM_PAUSE = 32800;
inline constexpr unsigned ID_SYSTEM_STEP = 32801;
inline constexpr unsigned ID_ZOOM_IN = 32812;
inline constexpr unsigned ID_ZOOM_OUT = 32813;
inline constexpr unsigned ID_ZOOM_QUARTER = 32816;  // ... 32821: 1/4, 1/2, 1, 1.5, 2, 4
inline constexpr unsigned ID_SAVE_ALL = 32832;
inline constexpr unsigned ID_PROFILING = 32840;
inline constexpr unsigned ID_REVERT = 32841;
inline constexpr unsigned ID_KERNEL_IMPORT = 32843;
inline constexpr unsigned ID_KERNEL_EXPORT = 32844;
inline constexpr unsigned ID_KERNEL_RESET = 32845;
inline constexpr unsigned ID_EXTERNAL_TOOLS = 32846;
inline constexpr unsigned ID_FIRST_TOOL = 39000;
inline constexpr unsigned ID_LAST_TOOL = 39015;
inline constexpr unsigned ID_WINDOW_LIST = 65290;
// Controls of the toolbars.
inline constexpr unsigned ID_ZOOM_BOX = 1149;
inline constexpr unsigned ID_RUN_LEVEL_BOX = 32847;
inline constexpr unsigned ID_TIME_DISPLAY = 32834;
// Control bars.
inline constexpr unsigned ID_MENU_BAR = 59418;
inline constexpr unsigned ID_MAIN_TOOLBAR = 59392;
inline constexpr unsigned ID_WINDOW_TOOLBAR = 59409;
inline constexpr unsigned ID_SYSTEM_TOOLBAR = 59410;
inline constexpr unsigned ID_DESIGN_TOOLBAR = 59411;
inline constexpr unsigned ID_STATUS_BAR = 59393;
inline constexpr unsigned ID_CONSOLE_BAR = 59424;
inline constexpr unsigned ID_CATALOG_BAR = 59425;
inline constexpr unsigned ID_PROPERTY_BAR = 59426;
inline constexpr unsigned ID_NAVIGATOR_BAR = 59427;
inline constexpr unsigned ID_SEARCH_BAR = 59428;

// Where a bar docks at first.
enum class EDockSide { kTop, kLeft, kRight, kBottom };

// One sizing bar of the default layout, in creation order.
struct SizingBarLayout {
    unsigned id;
    unsigned titleString;
    CTQSize defaultSize;
    CTQSize minimumSize;
    EDockSide side;
    // Docked below (left side) or after (bottom side) the bar before it on its side.
    bool besidePrevious;
};
// The five docking bars: console, library view, search, properties, navigator.
const std::vector<SizingBarLayout>& DefaultSizingBars();

// The main window's first size (no placement kept): the default size, grown
// to nine tenths of the screen's room, within the room.
inline constexpr CTQSize kDefaultFrameSize{1240, 800};
CTQSize FirstFrameSize(CTQSize room);

// The first width of the bars along the left side, where the property bar
// shows a block's parameters: a names column that shows the longest
// parameter name the catalogs commonly have whole (with the row's indent and
// check box before it), a values column as wide, the bar's frame and scroll
// bar; never below the layout's width, nor above a quarter of the window's
// width.
inline constexpr const char* kLongParameterName = "Structuring element shape";
inline constexpr int kPropertyBarChrome = 40;
int FirstSideBarWidth(int defaultWidth, int nameColumn, int frameWidth);

// One toolbar of the default layout, in docking order along the top.
struct ToolbarLayout {
    unsigned id;
    unsigned resource;  // toolbar resource, 0 for the design toolbar built in code
    unsigned titleString;
};
const std::vector<ToolbarLayout>& DefaultToolbars();

// The title of a child window: the document's title, ":" and the window number
// when above 0, the frame's own title joined by " - " (document first with
// prefixTitle), "*" when modified, " - <RUNNING>" while the patch runs.
std::string ChildFrameTitle(const std::string& documentTitle, int windowNumber, const std::string& frameTitle,
                            bool prefixTitle, bool modified, bool running);

// The zoom box's text of a zoom factor: "%g%%" of the factor x 100, rounded.
std::string FormatZoom(double zoom);
// A typed zoom: leading spaces and trailing "%" and spaces stripped, a number
// within 10 ... 800; the factor (value / 100), or nothing.
inline constexpr double kMinZoomPercent = 10.0;
inline constexpr double kMaxZoomPercent = 800.0;
std::optional<double> ParseTypedZoom(const std::string& text);
// The zoom box's list.
const std::vector<std::string>& ZoomBoxItems();

// The time display: "hhhh:mm:ss:mmm" of a time in milliseconds ("0001:02:03:04").
std::string FormatRunTime(std::int64_t milliseconds);

// The routes by which commands reach focused controls before the frame.
class CMainFrameRoutes {
 public:
    // The target's answer: true when it handled the command.
    using Target = std::function<bool(unsigned id)>;
    // The target's enabled state of a command it handles; nothing when it does not handle it.
    using Update = std::function<std::optional<bool>(unsigned id)>;
    void AddRoute(const void* owner, Target target, unsigned first, unsigned last, bool exclusive,
                  Update update = nullptr);
    // Every route of the owner; null: all routes.
    void RemoveRoutes(const void* owner);
    // The routes in order: handled ends with true; a route that does not handle
    // it but is exclusive ends with false; nothing: nothing. Otherwise the frame
    // routes it.
    std::optional<bool> Route(unsigned id) const;
    // The enabled state the routes give, in the same order: an exclusive route
    // that does not answer shows the command disabled; nothing: the frame's state.
    std::optional<bool> RouteUpdate(unsigned id) const;
    std::size_t Count() const noexcept { return m_routes.size(); }

 private:
    struct Entry {
        const void* owner;
        Target target;
        unsigned first, last;
        bool exclusive;
        Update update;
    };
    std::vector<Entry> m_routes;
};

// The Tools menu's items: the tools take the place between the last separator
// above "External Tools..." and that item (the top of the menu without one),
// with ids 39000 + index. False when the menu has no item 32846.
bool RebuildToolsItems(MenuTemplate& tools, const std::vector<std::string>& titles);
// The tool a command runs (0-15), or -1.
int ToolIndexOfCommand(unsigned id);

// The recent-file list: four entries, the newest first, kept in the section
// "Recent File List" as "File1" ... "File4".
class CRecentFileList {
 public:
    static constexpr int kSize = 4;
    static constexpr const char* kSection = "Recent File List";
    void Add(const std::string& path);
    void Remove(int index);
    const std::vector<std::string>& GetFiles() const noexcept { return m_files; }
    void Load(const CTQWinAppExt& app);
    void Save(CTQWinAppExt& app) const;
    // The menu items: "&1 name" ... with ids 57616 + index, the path shortened to its file name.
    MenuTemplate MenuItems() const;

 private:
    std::vector<std::string> m_files;
};

// The Window menu's entries for the open children: the first nine ("&1 title"
// with ids 65280 + index), then, with more, the entry 65290 with string 5529.
MenuTemplate WindowListItems(const std::vector<std::string>& titles, const std::string& windowListText);
inline constexpr unsigned ID_FIRST_MDI_CHILD = 65280;
inline constexpr int kWindowsInMenu = 9;

// Whether new children open maximised, after a system command on a child.
class CTQMaximizeRule {
 public:
    enum ECommand { kMaximize, kRestore, kMinimize };
    // The rule after the command on a child that is maximised or not.
    void OnSysCommand(ECommand command, bool childMaximized);
    bool MaximizeChildren() const noexcept { return m_maximize; }
    void Set(bool maximize) noexcept { m_maximize = maximize; }

 private:
    bool m_maximize = true;
};

// The three sizes of a sizing bar and their minimums, in the section
// "<profile>-SCBar-<id>" with "sizeHorzCX" ... "sizeFloatCY".
struct SizingBarSizes {
    CTQSize sizeHorz{150, 150}, sizeVert{150, 150}, sizeFloat{150, 150};
    CTQSize minHorz{33, 32}, minVert{33, 32}, minFloat{37, 32};
    void SetAll(CTQSize size) { sizeHorz = sizeVert = sizeFloat = size; }
    void SetMinimum(CTQSize size) { minHorz = minVert = minFloat = size; }
    // Missing values keep the sizes; values below a minimum give the minimum.
    void Load(const CTQWinAppExt& app, const char* profile, unsigned barId);
    void Save(CTQWinAppExt& app, const char* profile, unsigned barId) const;
    static std::string Section(const char* profile, unsigned barId);
};

}  // namespace qev::editor
