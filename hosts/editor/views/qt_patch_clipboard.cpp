#include "hosts/editor/views/qt_patch_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace qev::editor {

bool CQtPatchClipboard::Empty()
{
    QGuiApplication::clipboard()->clear();
    return true;
}

bool CQtPatchClipboard::SetText(const std::string& text)
{
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
    return true;
}

bool CQtPatchClipboard::HasText() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText();
}

bool CQtPatchClipboard::GetText(std::string& text)
{
    text = QGuiApplication::clipboard()->text().toStdString();
    return true;
}

}  // namespace qev::editor
