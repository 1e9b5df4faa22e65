#include "hosts/controls/controls_library.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/util/RuntimeException.hpp>

#include "common/files/xml_part/xerces_routines.h"
#include "hosts/controls/model/shared_strings.h"
#include "hosts/controls/shared_resources.h"
#include "hosts/controls/testing/qt_testing.h"
#include "hosts/controls/testing/rect_matchers.h"

namespace controls_library_test {

TEST(SharedResources, TheControlsPicturesAreTheSharedModulesResources)
{
    const tqc::ModuleHandle shared = TQShared_GetModuleHINSTANCE();
    for (unsigned id = 142; id <= 170; ++id) {
        const QImage bitmap = tqc::LoadResourceImage(shared, id, tqc::kBitmapType);
        ASSERT_FALSE(bitmap.isNull()) << id;
        EXPECT_EQ(bitmap.size(), QSize(16, 16)) << id;
        // Drawn on the key colour, which the pictures take as transparent.
        EXPECT_EQ(tqc::testing::PixelAt(bitmap, 0, 0), tqc::kSharedBitmapKeyColor) << id;
    }
    for (unsigned id : {101u, 102u, 107u, 109u})
        EXPECT_FALSE(tqc::LoadResourceImage(shared, id, tqc::kCursorType).isNull()) << id;
    for (unsigned id : {141u, 142u})
        EXPECT_TRUE(tqc::LoadResourceImage(shared, id, tqc::kIconType).hasAlphaChannel()) << id;
    // Numbers of other types, or of nothing, are not there.
    EXPECT_TRUE(tqc::LoadResourceImage(shared, 141, tqc::kBitmapType).isNull());
    EXPECT_TRUE(tqc::LoadResourceImage(shared, 171, tqc::kBitmapType).isNull());
    EXPECT_TRUE(tqc::LoadResourceImage(nullptr, 142, tqc::kBitmapType).isNull());
}

TEST(SharedResources, CursorsPointWithTheirHotSpots)
{
    EXPECT_EQ(tqc::LoadSharedCursor(101).hotSpot(), QPoint(15, 15));
    EXPECT_EQ(tqc::LoadSharedCursor(109).hotSpot(), QPoint(1, 1));
    EXPECT_FALSE(tqc::LoadSharedCursor(101).pixmap().isNull());
    EXPECT_EQ(tqc::LoadSharedCursor(999).shape(), Qt::ArrowCursor);
}

TEST(ControlsLibrary, SystemColoursFollowTheApplicationsPalette)
{
    tqc::EnsureControlsStarted();
    const QPalette saved = QGuiApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Active, QPalette::Button, QColor(10, 20, 30));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(40, 50, 60));
    QApplication::setPalette(palette);
    EXPECT_EQ(tqc::GetSysColor(COLOR_BTNFACE), RGB(10, 20, 30));
    EXPECT_EQ(tqc::GetSysColor(COLOR_GRAYTEXT), RGB(40, 50, 60));
    QApplication::setPalette(saved);
    EXPECT_EQ(tqc::GetSysColor(COLOR_BTNFACE), tqc::ToColorRef(saved.color(QPalette::Active, QPalette::Button)));
}

TEST(ControlsLibrary, MonitorsAreTheScreens)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect geometry = screen->geometry();
    CTQMonitor monitor;
    monitor.FromPoint({geometry.center().x(), geometry.center().y()});
    EXPECT_EQ(monitor.GetMonitorRect(), tqc::ToRect(geometry));
    EXPECT_EQ(monitor.GetWorkArea(), tqc::ToRect(screen->availableGeometry()));
    EXPECT_EQ(monitor.GetInfo().dwFlags, MONITORINFOF_PRIMARY);
    // A point far outside finds the nearest screen.
    monitor.FromPoint({geometry.right() + 5000, geometry.top()});
    EXPECT_EQ(monitor.GetMonitorRect(), tqc::ToRect(geometry));

    tqc::testing::TestWindow window;
    window.ShowAndWait();
    CTQMonitor ofWindow;
    tqc::GetMonitorFromWindow(&window, ofWindow);
    EXPECT_EQ(ofWindow.GetHandle(), reinterpret_cast<HMONITOR>(window.screen()));
    EXPECT_THROW(tqc::GetMonitorFromWindow(nullptr, ofWindow), CTQWin32Exception);

    // A rectangle beyond the screen's right edge comes back inside its work area.
    const QRect work = screen->availableGeometry();
    CTQRect rect{work.left() + work.width() - 50, work.top() + 10, work.left() + work.width() + 50, work.top() + 60};
    EXPECT_TRUE(CTQMonitor::FitRectToWorkArea(rect, false));
    EXPECT_EQ(rect.right, work.left() + work.width());
    EXPECT_EQ(rect.right - rect.left, 100);
}

TEST(ControlsLibrary, AGuardedWindowIsValidUntilItGoes)
{
    QPointer<QWidget> window = new QWidget;
    EXPECT_TRUE(tqc::IsValidWindow(window));
    delete window.data();
    EXPECT_FALSE(tqc::IsValidWindow(window));
    EXPECT_FALSE(tqc::IsValidWindow(QPointer<QWidget>()));
}

TEST(ControlsLibrary, TheXmlParserIsReadyOnceTheLibraryIsLoaded)
{
    // No initialisation of our own: the library did it when it was loaded
    // (through the XML part, which started the parser).
    xercesc::DOMDocument* document = tqc::XmlCreateDocument();
    ASSERT_NE(document, nullptr);
    tqc::XmlReleaseDocument(document);
    // The parser's messages come out in UTF-8, parameters and all.
    const xercesc::RuntimeException e(__FILE__, __LINE__, xercesc::XMLExcepts::File_CouldNotOpenFile, u"caf\u00e9.xml");
    const CTQXmlException x = tqc::XmlExceptionOf(e);
    ASSERT_NE(x.GetText(), nullptr);
    EXPECT_NE(std::string(x.GetText()).find("caf\xc3\xa9.xml"), std::string::npos) << x.GetText();
}

}  // namespace controls_library_test
