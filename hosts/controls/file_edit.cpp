#include "hosts/controls/file_edit.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "common/base/exceptions.h"
#include "hosts/controls/logic/catch_boundary.h"

namespace {

using tqc::CatchBoundary;

constexpr const char* kFileTitle = "Browse for File";
constexpr const char* kAcceptLabel = "Ok";
constexpr const char* kAllFilesFilter = "All Files (*.*)|*.*||";

QString FromUtf8(const CTQString& text) { return QString::fromUtf8(text.GetString()); }
std::string ToUtf8(const QString& text) { return text.toStdString(); }

}  // namespace

namespace tqc {

std::vector<std::string> DroppedLocalFiles(const QMimeData* data)
{
    std::vector<std::string> files;
    if (data == nullptr || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        files.push_back(ToUtf8(url.toLocalFile()));
    }
    return files;
}

}  // namespace tqc

// ---- The file dialog ---------------------------------------------------------------

CTQFileDialog::CTQFileDialog(BOOL openFile, const char* defaultExtension, const char* fileName, DWORD flags,
                             const char* filter, QWidget* parent)
    : QFileDialog(parent), m_open(openFile), m_flags(flags)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::HideNameFilterDetails);
    Configure(openFile, flags, kFileTitle, defaultExtension, filter);
    if (fileName != nullptr && *fileName != '\0')
        m_proposedName = QString::fromUtf8(fileName);
}

CTQFileDialog::~CTQFileDialog() = default;

void CTQFileDialog::Configure(BOOL openFile, DWORD flags, const CTQString& title, const CTQString& defaultExtension,
                              const CTQString& filter)
{
    m_open = openFile;
    m_flags = flags | OFN_EXPLORER;
    setAcceptMode(openFile ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (openFile && (flags & OFN_ALLOWMULTISELECT) != 0)
        setFileMode(QFileDialog::ExistingFiles);
    else if (openFile && (flags & OFN_FILEMUSTEXIST) != 0)
        setFileMode(QFileDialog::ExistingFile);
    else
        setFileMode(QFileDialog::AnyFile);
    setOption(QFileDialog::DontConfirmOverwrite, (flags & OFN_OVERWRITEPROMPT) == 0);
    setOption(QFileDialog::DontResolveSymlinks, (flags & OFN_NODEREFERENCELINKS) != 0);
    setWindowTitle(FromUtf8(title));
    m_defaultExtension = FromUtf8(defaultExtension);
    QStringList filters;
    for (const std::string& f : tqc::FileDialogNameFilters(filter.GetString()))
        filters << QString::fromStdString(f);
    setNameFilters(filters);
    m_suffixes = tqc::FileDialogSuffixes(filter.GetString());
    setDefaultSuffix(m_defaultExtension);
    setLabelText(QFileDialog::Accept, kAcceptLabel);
}

// A name saved without an extension takes the chosen filter's, unless the
// dialog has one of its own.
void CTQFileDialog::accept()
{
    if (!m_open && m_defaultExtension.isEmpty()) {
        // The filter chosen is told without its patterns (the details are hidden).
        const QString chosen = selectedNameFilter();
        const QStringList filters = nameFilters();
        QString suffix;
        for (qsizetype i = 0; i < filters.size() && i < static_cast<qsizetype>(m_suffixes.size()); ++i)
            if (filters[i] == chosen || (filters[i].startsWith(chosen + " (") && filters[i].endsWith(')'))) {
                suffix = QString::fromStdString(m_suffixes[static_cast<std::size_t>(i)]);
                break;
            }
        setDefaultSuffix(suffix);
    }
    QFileDialog::accept();
}

int CTQFileDialog::exec()
{
    m_chosen.clear();
    if (!m_initialFolder.isEmpty())
        setDirectory(m_initialFolder);
    if (!m_proposedName.isEmpty())
        selectFile(m_proposedName);
    const int result = QFileDialog::exec();
    if (result == QDialog::Accepted)
        m_chosen = selectedFiles();
    return result;
}

CTQString CTQFileDialog::GetNextPathName(TQPOSITION& position) const
{
    if (position == 0 || position > static_cast<TQPOSITION>(m_chosen.size()))
        throw CTQLogicException();
    const CTQString path(m_chosen[static_cast<qsizetype>(position - 1)].toUtf8().constData());
    position = position < static_cast<TQPOSITION>(m_chosen.size()) ? position + 1 : 0;
    return path;
}

// ---- The file edit -----------------------------------------------------------------

CTQFileEdit::CTQFileEdit(int autoDelete, QWidget* parent) : CTQBrowseEdit(autoDelete, parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { m_changed = true; });
}

CTQFileEdit::~CTQFileEdit() = default;

BOOL CTQFileEdit::SetFlags(DWORD flags)
{
    m_changed = true;
    if (!tqc::IsValidFileEditMode(flags))
        return 0;
    if ((flags & tqc::kFileEditFolder) != 0) {
        m_folderMode = true;
        m_fileDialog.reset();
    } else {
        const BOOL open = (flags & tqc::kFileEditOpen) != 0 ? TRUE : FALSE;
        if (!m_fileDialog)
            m_fileDialog = std::make_unique<CTQFileDialog>(open, nullptr, nullptr, OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                                                           kAllFilesFilter, this);
        m_folderMode = false;
        DWORD dialogFlags = m_fileDialog->GetFlags();
        if (open && m_fileMustExist != 0)
            dialogFlags |= OFN_FILEMUSTEXIST;
        if (!open && m_overwritePrompt != 0)
            dialogFlags |= OFN_OVERWRITEPROMPT;
        dialogFlags = (flags & tqc::kFileEditMultiple) != 0 ? dialogFlags | OFN_ALLOWMULTISELECT
                                                            : dialogFlags & ~OFN_ALLOWMULTISELECT;
        dialogFlags = (flags & tqc::kFileEditNoLinks) != 0 ? dialogFlags | OFN_NODEREFERENCELINKS
                                                           : dialogFlags & ~OFN_NODEREFERENCELINKS;
        m_title = kFileTitle;
        m_fileDialog->Configure(open, dialogFlags, m_title, m_defaultExtension, m_filter);
    }
    return CTQBrowseEdit::SetFlags(flags | TQEF_ACCEPTFILES);
}

DWORD CTQFileEdit::GetFlags() const
{
    DWORD flags = CTQBrowseEdit::GetFlags();
    if (m_fileDialog) {
        const DWORD dialogFlags = m_fileDialog->GetFlags();
        flags = (dialogFlags & OFN_ALLOWMULTISELECT) != 0 ? flags | tqc::kFileEditMultiple : flags & ~tqc::kFileEditMultiple;
        flags = (dialogFlags & OFN_NODEREFERENCELINKS) != 0 ? flags | tqc::kFileEditNoLinks : flags & ~tqc::kFileEditNoLinks;
    }
    return flags;
}

void CTQFileEdit::ParsePaths()
{
    m_paths.Parse(ToUtf8(text()), GetFlags());
    m_baseFolder = m_paths.GetBaseFolder().c_str();
}

TQPOSITION CTQFileEdit::GetStartPosition()
{
    if (m_changed) {
        ParsePaths();
        m_changed = false;
    }
    return m_paths.GetEntries().empty() ? 0 : 1;
}

CTQString CTQFileEdit::GetNextPathName(TQPOSITION& position) const
{
    const std::vector<std::string>& entries = m_paths.GetEntries();
    if (position == 0 || position > entries.size())
        throw CTQLogicException();
    const CTQString path(m_paths.FullPath(entries[position - 1]).c_str());
    position = position < entries.size() ? position + 1 : 0;
    return path;
}

void CTQFileEdit::OnBrowse()
{
    if (m_folderMode)
        BrowseForFolder();
    else if (m_fileDialog)
        BrowseForFile();
}

void CTQFileEdit::BrowseForFile()
{
    CTQFileDialog& dialog = *m_fileDialog;
    bool setFolder = false;
    if (dialog.GetInitialFolder().isEmpty()) {
        TQPOSITION position = GetStartPosition();
        const QString first = position != 0 ? FromUtf8(GetNextPathName(position)) : QString();
        const QFileInfo info(first);
        const bool mustExist = dialog.IsOpenFile() && (dialog.GetFlags() & OFN_FILEMUSTEXIST) != 0;
        dialog.SetProposedName(first.isEmpty() || info.isDir() || (!info.exists() && mustExist) ? QString()
                                                                                                  : info.fileName());
        dialog.SetInitialFolder(QString::fromStdString(tqc::FindExistingFolder(ToUtf8(first))));
        setFolder = true;
    }
    dialog.Configure(dialog.IsOpenFile(), dialog.GetFlags(), m_title, m_defaultExtension, m_filter);
    if (dialog.exec() == QDialog::Accepted) {
        std::vector<std::string> chosen;
        for (const QString& file : dialog.GetChosenFiles())
            chosen.push_back(ToUtf8(file));
        const CTQString proposed(tqc::ChosenFilesText(chosen).c_str());
        if (Notify(BEN_ENDBROWSE, &proposed) == 0)
            setText(FromUtf8(proposed));
    } else {
        Notify(BEN_ENDBROWSE, nullptr);
    }
    if (setFolder) {
        dialog.SetInitialFolder(QString());
        dialog.SetProposedName(QString());
    }
    setFocus();
}

void CTQFileEdit::BrowseForFolder()
{
    QFileDialog dialog(this, FromUtf8(m_title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    TQPOSITION position = GetStartPosition();
    if (position != 0) {
        std::string first = ToUtf8(FromUtf8(GetNextPathName(position)));
        if (first.size() > 1 && first.back() == '/')
            first.pop_back();
        dialog.setDirectory(QString::fromStdString(first));
    }
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        std::string folder = ToUtf8(dialog.selectedFiles().front());
        if ((GetFlags() & tqc::kFileEditTrailingSlash) != 0 && folder.back() != '/')
            folder += '/';
        const CTQString proposed(folder.c_str());
        if (Notify(BEN_ENDBROWSE, &proposed) == 0)
            setText(FromUtf8(proposed));
    } else {
        Notify(BEN_ENDBROWSE, nullptr);
    }
    setFocus();
}

void CTQFileEdit::OnDropFiles(const std::vector<std::string>& files)
{
    const CTQString text(tqc::DroppedFilesText(files, GetFlags()).c_str());
    if (Notify(BEN_DROPFILES, &text) == 0)
        setText(FromUtf8(text));
}

void CTQFileEdit::dragEnterEvent(QDragEnterEvent* event)
{
    CatchBoundary("CTQFileEdit::dragEnterEvent", [&] {
        if (!tqc::DroppedLocalFiles(event->mimeData()).empty()) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else if (event->mimeData()->hasUrls()) {
            event->ignore();  // other URLs are not pasted as text
        } else {
            CTQBrowseEdit::dragEnterEvent(event);
        }
    });
}

void CTQFileEdit::dragMoveEvent(QDragMoveEvent* event)
{
    CatchBoundary("CTQFileEdit::dragMoveEvent", [&] {
        if (!tqc::DroppedLocalFiles(event->mimeData()).empty()) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else if (event->mimeData()->hasUrls()) {
            event->ignore();
        } else {
            CTQBrowseEdit::dragMoveEvent(event);
        }
    });
}

void CTQFileEdit::dropEvent(QDropEvent* event)
{
    CatchBoundary("CTQFileEdit::dropEvent", [&] {
        const std::vector<std::string> files = tqc::DroppedLocalFiles(event->mimeData());
        if (!files.empty()) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
            OnDropFiles(files);
        } else if (event->mimeData()->hasUrls()) {
            event->ignore();
        } else {
            CTQBrowseEdit::dropEvent(event);
        }
    });
}
