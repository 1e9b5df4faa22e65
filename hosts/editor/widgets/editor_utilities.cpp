#include "hosts/editor/widgets/editor_utilities.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

QRgb RgbOf(std::uint32_t colour)
{
    return qRgb(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

bool IsInside(const QString& folder, const QString& root)
{
    const QString base = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return path == base || path.startsWith(base.endsWith('/') ? base : base + '/');
}

}  // namespace

bool BrowseForFolder(QString& path, const QString& title, QWidget* owner, const QString& root, const QString& initial,
                     bool newStyle)
{
    path.clear();
    QFileDialog dialog(owner, title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::ReadOnly, !newStyle);
    if (!root.isEmpty())
        dialog.setDirectory(root);
    if (!initial.isEmpty()) {
        const QFileInfo selected(initial);
        dialog.setDirectory(selected.absolutePath());
        dialog.selectFile(selected.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString chosen = dialog.selectedFiles().first();
    if (!root.isEmpty() && !IsInside(chosen, root))
        return false;
    path = QDir::cleanPath(chosen);
    return true;
}

QImage ConvertBitmap(const QImage& source, std::uint32_t transparent, std::uint32_t background, int width, int height)
{
    if (source.isNull())
        return QImage();
    QImage keyed = source.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = RgbOf(transparent) & RGB_MASK;
    const QRgb fill = RgbOf(background);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if ((row[x] & RGB_MASK) == key)
                row[x] = fill;
    }
    const int w = width > 0 ? width : source.width();
    const int h = height > 0 ? height : source.height();
    if (w != keyed.width() || h != keyed.height())
        keyed = keyed.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Palette formats would lose the background and the scaling's shades: those become true colour.
    const bool palette = source.format() == QImage::Format_Indexed8 || source.format() == QImage::Format_Mono ||
                         source.format() == QImage::Format_MonoLSB;
    return keyed.convertToFormat(palette ? QImage::Format_RGB32 : source.format());
}
