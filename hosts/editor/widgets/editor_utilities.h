#pragma once
// The editor framework's utilities that need the toolkit: the folder browser
// and the bitmap converter.
#include <QImage>
#include <QString>

#include <cstdint>

class QWidget;

// Lets the user pick a folder. The browser starts in `initial` (selected) or
// else in `root`; a choice outside `root` (when given) is refused like a
// cancel. With `newStyle` the user may make new folders. False (and an empty
// path) when cancelled.
bool BrowseForFolder(QString& path, const QString& title, QWidget* owner, const QString& root = QString(),
                     const QString& initial = QString(), bool newStyle = true);

// A new image of the source where the pixels of the transparent colour show the
// background colour, scaled to width x height (0 keeps the source's width or
// height); colours are 0x00BBGGRR. A null image gives a null image; the source
// is left as it is.
QImage ConvertBitmap(const QImage& source, std::uint32_t transparent, std::uint32_t background, int width, int height);
