#pragma once
// CTQFileEdit: a browse edit for one or several file paths or one folder. Its
// button opens the file dialog (CTQFileDialog) or the folder dialog; files
// dropped on it from a file manager replace its text (BEN_DROPFILES); its text
// is parsed back into paths that share one base folder. CTQFileDialog: the
// toolkit's own (not the desktop's) file dialog titled "Browse for File" with
// an accept button labelled "Ok", filters in the "desc|pattern||" form and
// selections of any size.
#include <QFileDialog>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "hosts/controls/browse_edit.h"
#include "hosts/controls/logic/file_paths.h"

// Dialog flags of the file dialog.
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;
inline constexpr DWORD OFN_NODEREFERENCELINKS = 0x00100000;

// A position in a list of paths: 0 is none, else the index plus one.
using TQPOSITION = std::size_t;

class QEV_EXPORT CTQFileDialog : public QFileDialog {
    Q_OBJECT

 public:
    CTQFileDialog(BOOL openFile, const char* defaultExtension, const char* fileName, DWORD flags,
                  const char* filter, QWidget* parent);
    ~CTQFileDialog() override;

    // Applies the open or save choice, the flags, the title, the default
    // extension and the filter ("desc|pattern|...||"; empty: no filter list).
    void Configure(BOOL openFile, DWORD flags, const CTQString& title, const CTQString& defaultExtension,
                   const CTQString& filter);
    void accept() override;
    BOOL IsOpenFile() const noexcept { return m_open; }
    DWORD GetFlags() const noexcept { return m_flags; }
    void SetInitialFolder(const QString& folder) { m_initialFolder = folder; }
    const QString& GetInitialFolder() const noexcept { return m_initialFolder; }
    void SetProposedName(const QString& name) { m_proposedName = name; }

    int exec() override;

    // The chosen files as full paths.
    TQPOSITION GetStartPosition() const noexcept { return m_chosen.empty() ? 0 : 1; }
    CTQString GetNextPathName(TQPOSITION& position) const;
    const QStringList& GetChosenFiles() const noexcept { return m_chosen; }

 private:
    BOOL m_open;
    DWORD m_flags;
    // The extension given (empty: that of the filter chosen, for a save) and
    // each filter's own.
    QString m_defaultExtension;
    std::vector<std::string> m_suffixes;
    QString m_initialFolder;
    QString m_proposedName;
    QStringList m_chosen;
};

class QEV_EXPORT CTQFileEdit : public CTQBrowseEdit {
    Q_OBJECT

 public:
    explicit CTQFileEdit(int autoDelete = 0, QWidget* parent = nullptr);
    ~CTQFileEdit() override;

    // 0 when the mode bits are refused (exactly one of open, save and folder).
    BOOL SetFlags(DWORD flags) override;
    DWORD GetFlags() const override;

    // The parsed entries (re-parsed after a change of the text).
    TQPOSITION GetStartPosition();
    // The entry at the position in full, and the next position; a null position
    // throws CTQLogicException.
    CTQString GetNextPathName(TQPOSITION& position) const;
    const CTQString& GetBaseFolder() const noexcept { return m_baseFolder; }

    void SetOverwritePrompt(BYTE prompt) noexcept { m_overwritePrompt = prompt; }
    void SetFileMustExist(BYTE mustExist) noexcept { m_fileMustExist = mustExist; }
    CTQFileDialog* GetFileDialog() const noexcept { return m_fileDialog.get(); }

    // Files dropped on the edit, as full paths.
    void OnDropFiles(const std::vector<std::string>& files);

    CTQString m_title;
    CTQString m_filter;
    CTQString m_defaultExtension;

 protected:
    void OnBrowse() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

 private:
    void ParsePaths();
    void BrowseForFile();
    void BrowseForFolder();

    bool m_changed = true;
    tqc::FileEditPaths m_paths;
    CTQString m_baseFolder;
    std::unique_ptr<CTQFileDialog> m_fileDialog;
    bool m_folderMode = false;
    BYTE m_overwritePrompt = 1;
    BYTE m_fileMustExist = 1;
};

namespace tqc {
// The local files of a drop (text/uri-list); empty when any URL is not a local file.
QEV_EXPORT std::vector<std::string> DroppedLocalFiles(const QMimeData* data);
}  // namespace tqc
