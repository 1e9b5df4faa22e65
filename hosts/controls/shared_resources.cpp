#include "hosts/controls/shared_resources.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/base/exceptions.h"
#include "common/files/module_resources.h"
#include "hosts/controls/model/shared_strings.h"

// The table made from resources/ at build time (cmake/resource_table.cmake).
extern const tqc::ResourceData kSharedPictures[];
extern const std::size_t kSharedPicturesCount;

namespace tqc {

namespace {

// Where each shared cursor points.
struct CursorHotSpot {
    unsigned id;
    int x;
    int y;
};
constexpr CursorHotSpot kCursorHotSpots[] = {
    {101, 15, 15},  // column boundary of the property tree: the middle of the two arrows
    {102, 6, 1},    // expand button or check box: the finger tip
    {107, 15, 15},  // info divider: the middle of the two arrows
    {109, 1, 1},    // copy while dragging: the arrow's tip
};

const ModuleResourceTable kTable = {kSharedPictures, kSharedPicturesCount, nullptr, 0};

}  // namespace

void RegisterSharedResources()
{
    RegisterModuleResources(TQShared_GetModuleHINSTANCE(), &kTable);
}

void UnregisterSharedResources()
{
    UnregisterModuleResources(TQShared_GetModuleHINSTANCE());
}

void RegisterControlsResources(ModuleHandle module, const ModuleResourceTable* table)
{
    RegisterModuleResources(module, table);
}

bool LoadControlsString(CTQString& text, ModuleHandle module, unsigned id)
{
    if (module != TQShared_GetModuleHINSTANCE())
        return text.LoadString(module, id);
    try {
        LoadSharedString(text, id);
        return true;
    } catch (const CTQLogicException&) {
        return false;
    }
}

QImage LoadResourceImage(ModuleHandle module, unsigned id, const char* type)
{
    const void* data = nullptr;
    std::uint32_t size = 0;
    const std::string name = "#" + std::to_string(id);
    if (!LoadResourceData(module, name.c_str(), type, data, &size) || size > std::uint32_t{INT32_MAX})
        return {};
    QImage image;
    image.loadFromData(static_cast<const uchar*>(data), static_cast<int>(size));
    return image;
}

QCursor LoadSharedCursor(unsigned id)
{
    const QImage image = LoadResourceImage(TQShared_GetModuleHINSTANCE(), id, kCursorType);
    if (image.isNull())
        return QCursor(Qt::ArrowCursor);
    for (const CursorHotSpot& spot : kCursorHotSpots)
        if (spot.id == id)
            return QCursor(QPixmap::fromImage(image), spot.x, spot.y);
    return QCursor(QPixmap::fromImage(image));
}

}  // namespace tqc
