// The main window under the toolkit, driven as its user would: menus, keys,
// the zoom box, dropped files, the recent files, many windows, tabs, bars
// resized, floated and docked again, and the layout kept between starts.
#include "hosts/editor/frame/main_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "common/files/test_folder.h"
#include "common/files/xml_settings.h"
#include "hosts/editor/core/app_ext.h"
#include "hosts/editor/core/editor_strings.h"
#include "hosts/editor/widgets/draw_view_widget.h"

namespace qev::editor {
namespace {

namespace fs = std::filesystem;

class FakeDocument final : public IFrameDocument {
 public:
    explicit FakeDocument(std::string path) : path(std::move(path)) {}
    std::string GetTitle() const override { return fs::path(path).filename().string(); }
    std::string GetPathName() const override { return path; }
    bool IsModified() const override { return modified; }
    bool IsRunning() const override { return running; }
    std::int64_t GetRunTime() const override { return runTime; }
    std::string path;
    bool modified = false;
    bool running = false;
    std::int64_t runTime = 0;
    CTQDrawView view;
};

// The application's part: documents made for files that exist, errors recorded.
class FakeHost final : public IMainFrameHost {
 public:
    explicit FakeHost(const fs::path& store) : m_store(store.c_str(), false), m_app(m_store)
    {
        m_app.SetBaseKeyPath("Qevra");
    }
    CTQWinAppExt& GetProfile() override { return m_app; }
    bool ShiftAtStart() const override { return shiftAtStart; }
    bool IsShiftHeld() const override { return shiftAtClose; }
    bool OpenDocumentFile(const std::string& path) override
    {
        opened.push_back(path);
        if (!fs::is_regular_file(path)) {
            errors.push_back("cannot open " + path);
            return false;
        }
        documents.push_back(std::make_unique<FakeDocument>(path));
        frame->AddChildFrame(*documents.back(), documents.back()->view);
        return true;
    }
    bool OnCommand(unsigned id, IFrameDocument*) override
    {
        commands.push_back(id);
        return id == ID_SYSTEM_START;
    }
    std::optional<CommandState> GetCommandState(unsigned id, IFrameDocument* active) override
    {
        if (id == ID_SYSTEM_START)
            return CommandState{active != nullptr, false};
        return std::nullopt;
    }
    void ErrorBox(const std::string& text) override { errors.push_back(text); }
    std::vector<std::string> GetToolTitles() const override { return tools; }
    void OnChildFrameClosed(IFrameDocument& document) override
    {
        closed.push_back(document.GetTitle());
    }
    void Save() { m_store.Save(); }

    CMainFrame* frame = nullptr;
    bool shiftAtStart = false;
    bool shiftAtClose = false;
    std::vector<std::unique_ptr<FakeDocument>> documents;
    std::vector<std::string> opened, errors, closed, tools;
    std::vector<unsigned> commands;

 private:
    CTQXmlSettings m_store;
    CTQWinAppExt m_app;
};

class MainFrameTest : public ::testing::Test {
 protected:
    static void SetUpTestSuite()
    {
        tqc::XmlInitialize();
        RegisterEditorStrings(nullptr);
        QApplication::setStyle(new CTQMenuStyle);
    }
    static void TearDownTestSuite() { tqc::XmlTerminate(); }

    void SetUp() override
    {
        for (const char* name : {"a.qevx", "b.qevx", "c.qevx"})
            std::ofstream(folder / name) << "<patch/>";
    }

    // A main window on the store, made and shown.
    std::unique_ptr<CMainFrame> Start(FakeHost& host)
    {
        auto frame = std::make_unique<CMainFrame>(host);
        host.frame = frame.get();
        EXPECT_TRUE(frame->Create());
        frame->ShowFrame();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        return frame;
    }

    std::string Path(const char* name) const { return folder / name; }

    tqc::testing::TestFolder folder;
};

TEST_F(MainFrameTest, MenuTextsShowTheirKeysInTheMenusOrder)
{
    FakeHost host(folder / "settings.xml");
    auto frame = Start(host);
    ASSERT_TRUE(host.OpenDocumentFile(Path("a.qevx")));
    CTQMenu* file = frame->GetMenu("&File");
    CTQMenu* edit = frame->GetMenu("&Edit");
    CTQMenu* system = frame->GetMenu("&System");
    ASSERT_TRUE(file && edit && system);
    EXPECT_EQ(file->FindCommand(ID_FILE_SAVE)->text(), "&Save\tCtrl+S");
    EXPECT_EQ(file->FindCommand(ID_SAVE_ALL)->text(), "Save A&ll\tCtrl+Shift+S");
    EXPECT_EQ(system->FindCommand(ID_SYSTEM_STOP)->text(), "&Stop\tCtrl+F5");
    EXPECT_FALSE(file->FindCommand(ID_FILE_SAVE)->icon().isNull());  // the toolbar's picture
}

}  // namespace
}  // namespace qev::editor
