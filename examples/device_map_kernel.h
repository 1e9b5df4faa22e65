#pragma once
// A kernel folder of a test's own for a console's "--kernel=": the build's
// kernel library, the libraries beside it and its catalogs linked in, and a
// device map ("device_map.qevl") naming the devices the test maps, as a
// user maps them. The map is written in the kernel's archive form.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace examples {

// One entry of a device map: the physical device a virtual name stands for.
struct MappedDevice {
    std::string catalog;
    std::string deviceClass;
    std::string physical;
    std::string name;
};

// Writes the device map (the kernel's archive form) at `path`.
inline void WriteDeviceMap(const std::filesystem::path& path, const std::vector<MappedDevice>& devices)
{
    std::ofstream map(path, std::ios::binary);
    map << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<!DOCTYPE boost_serialization>\n"
           "<boost_serialization signature=\"serialization::archive\" version=\"10\">\n"
           "<deviceMap class_id=\"0\" tracking_level=\"0\" version=\"0\">\n"
           "<_virtualDeviceMap class_id=\"1\" tracking_level=\"0\" version=\"0\">\n"
        << "<count>" << devices.size() << "</count>\n<item_version>0</item_version>\n";
    bool first = true;
    for (const MappedDevice& d : devices) {
        map << (first ? "<item class_id=\"2\" tracking_level=\"0\" version=\"0\">\n"
                        "<first class_id=\"3\" tracking_level=\"0\" version=\"0\">\n"
                      : "<item>\n<first>\n")
            << "<catalog_id>" << d.catalog << "</catalog_id>\n<class_id>" << d.deviceClass << "</class_id>\n<id>"
            << d.name << "</id>\n</first>\n<second>" << d.physical << "</second>\n</item>\n";
        first = false;
    }
    map << "</_virtualDeviceMap>\n<_defaultPhysicalDevices class_id=\"4\" tracking_level=\"0\" version=\"0\">\n"
           "<count>0</count>\n<item_version>0</item_version>\n</_defaultPhysicalDevices>\n</deviceMap>\n"
           "</boost_serialization>\n";
}

// The kernel library's path in the folder made at `folder`.
inline std::string KernelWithDeviceMap(const std::filesystem::path& folder, const std::filesystem::path& library,
                                       const std::vector<MappedDevice>& devices)
{
    std::filesystem::create_directories(folder);
    const std::string linked[] = {library.filename().string(), "Catalogs", "qev_platform.so", "qev_freeimage.so",
                                  "QevKeyboardHook.so", "QevXml.so"};
    for (const std::string& name : linked)
        if (std::filesystem::exists(library.parent_path() / name) && !std::filesystem::exists(folder / name))
            std::filesystem::create_symlink(library.parent_path() / name, folder / name);
    WriteDeviceMap(folder / "device_map.qevl", devices);
    return (folder / library.filename()).string();
}

}  // namespace examples
