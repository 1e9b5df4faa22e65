// The file edit and its dialog driven by QTest: the dialog's title, button and
// filters, a choice of several files, the folder mode, files dropped as
// text/uri-list.
#include "hosts/controls/file_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <fstream>
#include <functional>

#include "common/base/exceptions.h"
#include "hosts/controls/testing/modal.h"
#include "hosts/controls/testing/qt_testing.h"

namespace file_edit_test {

using tqc::testing::OnModal;
using tqc::testing::TestWindow;

struct Told {
    std::vector<UINT> codes;
    std::vector<std::string> texts;
};

void Record(CTQBrowseEdit& edit, Told& told, LRESULT dropAnswer = 0)
{
    QObject::connect(&edit, &CTQBrowseEdit::notify, [&told, dropAnswer](const NMBROWSEEDIT& record, LRESULT* result) {
        told.codes.push_back(record.hdr.code);
        told.texts.push_back(record.text != nullptr ? record.text->GetString() : "(none)");
        if (record.hdr.code == BEN_DROPFILES)
            *result = dropAnswer;
    });
}

struct FileEditFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.log"})
            std::ofstream((dir.path() + "/" + name).toStdString()) << "x";
    }
    void Make(DWORD flags)
    {
        edit = new CTQFileEdit(0, &window);
        ASSERT_TRUE(edit->Create(flags, QRect(10, 10, 300, 24), &window, 11));
        Record(*edit, told);
        window.ShowAndWait();
    }
    std::string Path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }
    QTemporaryDir dir;
    TestWindow window;
    CTQFileEdit* edit = nullptr;
    Told told;
};

TEST_F(FileEditFixture, RefusedModesFailTheCreation)
{
    TestWindow w;
    CTQFileEdit both(0, &w);
    EXPECT_EQ(both.Create(tqc::kFileEditOpen | tqc::kFileEditSave, QRect(0, 0, 100, 20), &w, 1), 0);
    EXPECT_EQ(both.SetFlags(tqc::kFileEditFolder | tqc::kFileEditOpen), 0);
    EXPECT_EQ(both.SetFlags(0), 0);
    EXPECT_NE(both.SetFlags(tqc::kFileEditSave), 0);
    EXPECT_NE(both.GetFlags() & TQEF_ACCEPTFILES, 0u);
}

TEST_F(FileEditFixture, TheDialogIsTheToolkitsOwnWithItsTitleButtonAndFilters)
{
    Make(tqc::kFileEditOpen | tqc::kFileEditMultiple);
    edit->m_filter = "Text (*.txt)|*.txt|All Files (*.*)|*.*||";
    edit->setText(QString::fromStdString(Path("a.txt")));
    QString title, accept, directory;
    QStringList filters;
    bool own = false;
    OnModal<QFileDialog>([&](QFileDialog& dialog) {
        title = dialog.windowTitle();
        accept = dialog.labelText(QFileDialog::Accept);
        own = dialog.testOption(QFileDialog::DontUseNativeDialog);
        filters = dialog.nameFilters();
        directory = dialog.directory().absolutePath();
        // Choose three files, as a user selecting them does.
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText("\"a.txt\" \"b.txt\" \"c.txt\"");
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    edit->Browse();
    EXPECT_EQ(title, "Browse for File");
    EXPECT_EQ(accept, "Ok");
    EXPECT_TRUE(own);
    EXPECT_EQ(filters, (QStringList{"Text (*.txt) (*.txt)", "All Files (*.*) (*)"}));
    EXPECT_EQ(directory, dir.path());
    const std::string text = Path("a.txt") + "; b.txt; c.txt";
    EXPECT_EQ(edit->text().toStdString(), text);
    // Two end notifications: the file edit's own with the text, then the browse edit's.
    EXPECT_EQ(told.codes, (std::vector<UINT>{BEN_BEGINBROWSE, BEN_ENDBROWSE, BEN_ENDBROWSE}));
    EXPECT_EQ(told.texts[1], text);
    EXPECT_EQ(told.texts[2], "(none)");
    // The text reads back as three full paths.
    std::vector<std::string> paths;
    for (TQPOSITION p = edit->GetStartPosition(); p != 0;)
        paths.emplace_back(edit->GetNextPathName(p).GetString());
    EXPECT_EQ(paths, (std::vector<std::string>{Path("a.txt"), Path("b.txt"), Path("c.txt")}));
    EXPECT_EQ(edit->GetBaseFolder(), CTQString((dir.path() + "/").toUtf8().constData()));
}

// A name saved without an extension takes that of the filter chosen ("*.wav"),
// none under "*.*", and the dialog's own default extension where it has one; a
// name with an extension keeps it.
TEST_F(FileEditFixture, ANameSavedWithoutAnExtensionTakesTheChosenFiltersOne)
{
    Make(tqc::kFileEditSave);
    edit->m_filter = "Wave files (*wav)|*.wav|All files (*.*)|*.*||";
    struct Case {
        const char* typed;
        int filter;
        const char* defaultExtension;
        const char* saved;
    };
    const Case cases[] = {
        {"take", 0, "", "take.wav"},
        {"take", 1, "", "take"},
        {"take", 1, "", "take"},
        {"take", 0, "", "take.wav"},
        {"take.aiff", 0, "", "take.aiff"},
        {"take", 0, "raw", "take.raw"},
        {"take", 1, "raw", "take.raw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " under filter " + std::to_string(c.filter) + " ext " + c.defaultExtension);
        edit->m_defaultExtension = c.defaultExtension;
        edit->SetFlags(tqc::kFileEditSave);
        edit->setText(QString::fromStdString(Path("a.txt")));
        OnModal<QFileDialog>([&](QFileDialog& dialog) {
            auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
            ASSERT_NE(types, nullptr);
            types->setCurrentIndex(c.filter);
            emit types->activated(c.filter);
            dialog.findChild<QLineEdit*>("fileNameEdit")->setText(c.typed);
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        edit->Browse();
        EXPECT_EQ(edit->text().toStdString(), Path(c.saved));
    }
}

TEST_F(FileEditFixture, ACancelledDialogLeavesTheText)
{
    Make(tqc::kFileEditSave);
    edit->setText("/nowhere/new.txt");
    QString proposed;
    OnModal<QFileDialog>([&](QFileDialog& dialog) {
        proposed = dialog.findChild<QLineEdit*>("fileNameEdit")->text();
        dialog.reject();
    });
    edit->Browse();
    EXPECT_EQ(proposed, "new.txt");  // a save dialog proposes a file that does not exist yet
    EXPECT_EQ(edit->text(), "/nowhere/new.txt");
    EXPECT_EQ(told.codes, (std::vector<UINT>{BEN_BEGINBROWSE, BEN_ENDBROWSE, BEN_ENDBROWSE}));
    EXPECT_EQ(told.texts[1], "(none)");
}

TEST_F(FileEditFixture, TheFolderModeChoosesAFolder)
{
    Make(tqc::kFileEditFolder | tqc::kFileEditTrailingSlash);
    edit->setText(dir.path());
    QString directory;
    bool foldersOnly = false;
    OnModal<QFileDialog>([&](QFileDialog& dialog) {
        directory = dialog.directory().absolutePath();
        foldersOnly = dialog.fileMode() == QFileDialog::Directory;
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    edit->Browse();
    EXPECT_EQ(directory, dir.path());
    EXPECT_TRUE(foldersOnly);
    EXPECT_EQ(edit->text(), dir.path() + "/");
}

QMimeData* UriList(const QList<QUrl>& urls)
{
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

// A drop from a file manager: the files as text/uri-list.
bool Drop(QWidget* target, QMimeData* data)
{
    QDragEnterEvent enter(QPoint(20, 10), Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(20, 10), Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

TEST_F(FileEditFixture, DroppedFilesReplaceTheTextThroughTheNotification)
{
    Make(tqc::kFileEditSave);
    edit->setText("old");
    std::unique_ptr<QMimeData> data(UriList({QUrl::fromLocalFile(dir.path() + "/a.txt"),
                                             QUrl::fromLocalFile(dir.path() + "/b.txt"), QUrl::fromLocalFile("/other/c")}));
    EXPECT_TRUE(data->hasFormat("text/uri-list"));
    EXPECT_TRUE(Drop(edit, data.get()));
    const std::string text = Path("a.txt") + "; b.txt; /other/c";
    EXPECT_EQ(edit->text().toStdString(), text);
    EXPECT_EQ(told.codes, (std::vector<UINT>{BEN_DROPFILES}));
    EXPECT_EQ(told.texts[0], text);
}

TEST_F(FileEditFixture, AnOpenEditForOneFileTakesTheFirstAndAParentMayRefuse)
{
    Make(tqc::kFileEditOpen);
    std::unique_ptr<QMimeData> data(UriList({QUrl::fromLocalFile(dir.path() + "/a.txt"),
                                             QUrl::fromLocalFile(dir.path() + "/b.txt")}));
    EXPECT_TRUE(Drop(edit, data.get()));
    EXPECT_EQ(edit->text().toStdString(), Path("a.txt"));
    Told refusing;
    CTQFileEdit second(0, &window);
    second.Create(tqc::kFileEditOpen, QRect(10, 40, 300, 24), &window, 12);
    Record(second, refusing, 1);
    EXPECT_TRUE(Drop(&second, data.get()));
    EXPECT_EQ(second.text(), "");
    EXPECT_EQ(refusing.codes, (std::vector<UINT>{BEN_DROPFILES}));
}

TEST_F(FileEditFixture, RemoteUrlsAreNeitherTakenNorPasted)
{
    Make(tqc::kFileEditSave);
    std::unique_ptr<QMimeData> data(UriList({QUrl("https://example.org/x.txt")}));
    data->setText("https://example.org/x.txt");
    EXPECT_FALSE(Drop(edit, data.get()));
    EXPECT_EQ(edit->text(), "");
    EXPECT_TRUE(told.codes.empty());
}

TEST(FileDialog, ANullPositionIsRefused)
{
    TestWindow window;
    CTQFileEdit edit(0, &window);
    edit.Create(tqc::kFileEditOpen, QRect(0, 0, 100, 20), &window, 1);
    TQPOSITION none = 0;
    EXPECT_THROW(edit.GetNextPathName(none), CTQLogicException);
    EXPECT_EQ(edit.GetStartPosition(), 0u);
}

}  // namespace file_edit_test
