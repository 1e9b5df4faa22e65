#include "hosts/editor/frame/model/frame_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "hosts/editor/core/app_ext.h"

namespace qev::editor {

const std::vector<SizingBarLayout>& DefaultSizingBars()
{
    static const std::vector<SizingBarLayout> bars = {
        {ID_CONSOLE_BAR, 1000, {300, 120}, {300, 120}, EDockSide::kBottom, false},
        {ID_CATALOG_BAR, 1018, {220, 200}, {150, 120}, EDockSide::kLeft, false},
        // The property bar takes the larger part of its side: a block's rows
        // and their description at once.
        {ID_SEARCH_BAR, 1015, {220, 130}, {150, 120}, EDockSide::kLeft, true},
        {ID_PROPERTY_BAR, 1002, {220, 380}, {150, 120}, EDockSide::kLeft, true},
        {ID_NAVIGATOR_BAR, 1014, {280, 200}, {150, 120}, EDockSide::kBottom, true},
    };
    return bars;
}

CTQSize FirstFrameSize(CTQSize room)
{
    const auto grown = [](std::int32_t wanted, std::int32_t available) {
        return std::min(std::max(wanted, available * 9 / 10), available);
    };
    return {grown(kDefaultFrameSize.cx, room.cx), grown(kDefaultFrameSize.cy, room.cy)};
}

int FirstSideBarWidth(int defaultWidth, int nameColumn, int frameWidth)
{
    const int fitting = 2 * nameColumn + kPropertyBarChrome;
    return std::max(defaultWidth, std::min(fitting, frameWidth / 4));
}

const std::vector<ToolbarLayout>& DefaultToolbars()
{
    static const std::vector<ToolbarLayout> toolbars = {
        {ID_MAIN_TOOLBAR, 130, 1010},
        {ID_WINDOW_TOOLBAR, 131, 1011},
        {ID_SYSTEM_TOOLBAR, 146, 1012},
        {ID_DESIGN_TOOLBAR, 0, 1013},
    };
    return toolbars;
}

std::string ChildFrameTitle(const std::string& documentTitle, int windowNumber, const std::string& frameTitle,
                            bool prefixTitle, bool modified, bool running)
{
    std::string title = documentTitle;
    if (windowNumber > 0)
        title += ":" + std::to_string(windowNumber);
    if (!frameTitle.empty())
        title = prefixTitle ? title + " - " + frameTitle : frameTitle + " - " + title;
    if (modified)
        title += "*";
    if (running)
        title += " - <RUNNING>";
    return title;
}

std::string FormatZoom(double zoom)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g%%", std::round(zoom * 100.0));
    return text;
}

std::optional<double> ParseTypedZoom(const std::string& text)
{
    std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos)
        return std::nullopt;
    std::size_t end = text.find_last_not_of(" %");
    if (end == std::string::npos || end < begin)
        return std::nullopt;
    const std::string number = text.substr(begin, end - begin + 1);
    char* stop = nullptr;
    const double value = std::strtod(number.c_str(), &stop);
    if (stop != number.c_str() + number.size() || !std::isfinite(value) || value < kMinZoomPercent ||
        value > kMaxZoomPercent)
        return std::nullopt;
    return value / 100.0;
}

const std::vector<std::string>& ZoomBoxItems()
{
    static const std::vector<std::string> items = {"500%", "200%", "150%", "100%", "75%", "50%", "25%", "10%"};
    return items;
}

std::string FormatRunTime(std::int64_t milliseconds)
{
    const std::int64_t t = std::max<std::int64_t>(milliseconds, 0);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld:%02lld:%02lld:%02lld", static_cast<long long>(t / 3600000),
                  static_cast<long long>(t % 3600000 / 60000), static_cast<long long>(t % 60000 / 1000),
                  static_cast<long long>(t % 1000));
    return text;
}

void CMainFrameRoutes::AddRoute(const void* owner, Target target, unsigned first, unsigned last, bool exclusive,
                                Update update)
{
    m_routes.push_back({owner, std::move(target), first, last, exclusive, std::move(update)});
}

void CMainFrameRoutes::RemoveRoutes(const void* owner)
{
    if (!owner) {
        m_routes.clear();
        return;
    }
    std::erase_if(m_routes, [owner](const Entry& e) { return e.owner == owner; });
}

std::optional<bool> CMainFrameRoutes::Route(unsigned id) const
{
    // A target may remove routes while it runs: walk a copy.
    const std::vector<Entry> routes = m_routes;
    for (const Entry& entry : routes) {
        if (id < entry.first || id > entry.last)
            continue;
        if (entry.target && entry.target(id))
            return true;
        if (entry.exclusive)
            return false;
    }
    return std::nullopt;
}

std::optional<bool> CMainFrameRoutes::RouteUpdate(unsigned id) const
{
    for (const Entry& entry : m_routes) {
        if (id < entry.first || id > entry.last)
            continue;
        if (entry.update)
            if (const std::optional<bool> enabled = entry.update(id))
                return enabled;
        if (entry.exclusive)
            return false;
    }
    return std::nullopt;
}

bool RebuildToolsItems(MenuTemplate& tools, const std::vector<std::string>& titles)
{
    const auto item = std::find_if(tools.begin(), tools.end(), [](const MenuTemplateItem& i) { return i.id == ID_EXTERNAL_TOOLS; });
    if (item == tools.end())
        return false;
    auto first = tools.begin();
    for (auto it = item; it != tools.begin();) {
        --it;
        if (it->IsSeparator()) {
            first = it + 1;
            break;
        }
    }
    const auto at = tools.erase(first, item);
    MenuTemplate added;
    for (std::size_t i = 0; i < titles.size(); ++i)
        added.push_back({titles[i], ID_FIRST_TOOL + static_cast<unsigned>(i), {}});
    tools.insert(at, added.begin(), added.end());
    return true;
}

int ToolIndexOfCommand(unsigned id)
{
    return id >= ID_FIRST_TOOL && id <= ID_LAST_TOOL ? static_cast<int>(id - ID_FIRST_TOOL) : -1;
}

void CRecentFileList::Add(const std::string& path)
{
    std::erase(m_files, path);
    m_files.insert(m_files.begin(), path);
    if (m_files.size() > kSize)
        m_files.resize(kSize);
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < static_cast<int>(m_files.size()))
        m_files.erase(m_files.begin() + index);
}

void CRecentFileList::Load(const CTQWinAppExt& app)
{
    m_files.clear();
    for (int i = 0; i < kSize; ++i) {
        const std::string entry = "File" + std::to_string(i + 1);
        const CTQString path = app.GetProfileString(kSection, entry.c_str(), "");
        if (!path.IsEmpty())
            m_files.emplace_back(path.GetString());
    }
}

void CRecentFileList::Save(CTQWinAppExt& app) const
{
    for (int i = 0; i < kSize; ++i) {
        const std::string entry = "File" + std::to_string(i + 1);
        app.WriteProfileString(kSection, entry.c_str(), i < static_cast<int>(m_files.size()) ? m_files[i].c_str() : "");
    }
}

MenuTemplate CRecentFileList::MenuItems() const
{
    MenuTemplate items;
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        const std::string name = std::filesystem::path(m_files[i]).filename().string();
        items.push_back({"&" + std::to_string(i + 1) + " " + name, ID_FILE_MRU_FILE1 + static_cast<unsigned>(i), {}});
    }
    return items;
}

MenuTemplate WindowListItems(const std::vector<std::string>& titles, const std::string& windowListText)
{
    MenuTemplate items;
    for (std::size_t i = 0; i < titles.size() && i < kWindowsInMenu; ++i)
        items.push_back({"&" + std::to_string(i + 1) + " " + titles[i], ID_FIRST_MDI_CHILD + static_cast<unsigned>(i), {}});
    if (titles.size() > kWindowsInMenu)
        items.push_back({windowListText, ID_WINDOW_LIST, {}});
    return items;
}

void CTQMaximizeRule::OnSysCommand(ECommand command, bool childMaximized)
{
    m_maximize = command == kMaximize || (command == kRestore && !childMaximized);
}

std::string SizingBarSizes::Section(const char* profile, unsigned barId)
{
    char section[256];
    std::snprintf(section, sizeof section, "%s-SCBar-%d", profile, static_cast<int>(barId));
    return section;
}

void SizingBarSizes::Load(const CTQWinAppExt& app, const char* profile, unsigned barId)
{
    const std::string section = Section(profile, barId);
    auto read = [&](const char* name, std::int32_t& value, std::int32_t minimum) {
        const int stored = app.GetProfileInt(section.c_str(), name, value);
        value = stored >= minimum ? stored : minimum;
    };
    read("sizeHorzCX", sizeHorz.cx, minHorz.cx);
    read("sizeHorzCY", sizeHorz.cy, minHorz.cy);
    read("sizeVertCX", sizeVert.cx, minVert.cx);
    read("sizeVertCY", sizeVert.cy, minVert.cy);
    read("sizeFloatCX", sizeFloat.cx, minFloat.cx);
    read("sizeFloatCY", sizeFloat.cy, minFloat.cy);
}

void SizingBarSizes::Save(CTQWinAppExt& app, const char* profile, unsigned barId) const
{
    const std::string section = Section(profile, barId);
    app.WriteProfileInt(section.c_str(), "sizeHorzCX", sizeHorz.cx);
    app.WriteProfileInt(section.c_str(), "sizeHorzCY", sizeHorz.cy);
    app.WriteProfileInt(section.c_str(), "sizeVertCX", sizeVert.cx);
    app.WriteProfileInt(section.c_str(), "sizeVertCY", sizeVert.cy);
    app.WriteProfileInt(section.c_str(), "sizeFloatCX", sizeFloat.cx);
    app.WriteProfileInt(section.c_str(), "sizeFloatCY", sizeFloat.cy);
}

}  // namespace qev::editor
