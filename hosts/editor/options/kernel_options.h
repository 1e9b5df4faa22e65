#pragma once
// The two options pages that act on the kernel, without the toolkit: the
// kernel's own properties (the property set "kernel") shown as editor
// properties and written back, and the device mapping (per shown device class
// a default device and, per physical device, its aliases) read from the
// kernel's device mapper and rewritten into it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hosts/controls/model/property.h"
#include "qev/IDeviceMapper.h"
#include "qev/IKernel.h"
#include "qev/IProperty.h"

namespace qev::editor {

class CConsole;
class IMessagePresenter;

// ---- Kernel properties ---------------------------------------------------------------

// One editor property per kernel property of a shown type (int, short, bool,
// double, float, string, char, int64, time), in index order, owned by `set`
// (freed with DeleteWithProperties by the owner's DeleteKernelProperties).
void FillKernelProperties(Qev::IPropertyCollection& kernel, CTQPropertySet& set);
// Writes every property of `set` into the kernel property of its name with the
// setter of the kernel property's type; other types are skipped.
void WriteKernelProperties(const CTQPropertySet& set, Qev::IPropertyCollection& kernel);
// Deletes the properties `set` owns (the set itself stays).
void DeleteKernelProperties(CTQPropertySet& set);

// The kernel page's Apply: nothing when unmodified; else every value written,
// the kernel's property file saved, warning 30149 (or error 30150 with the
// reason when the save fails). True when it wrote.
bool ApplyKernelProperties(bool modified, Qev::IKernel& kernel, const CTQPropertySet& set, CConsole& console);

// ---- Device mapping --------------------------------------------------------------------

struct SDeviceEntry {
    std::string id;
    std::string name;
    std::string aliases;  // the virtual identifiers, joined with "; "
};

struct SDeviceClassEntry {
    std::string catalogID;
    std::string catalogName;
    std::string classID;
    std::string className;
    std::vector<SDeviceEntry> devices;
    int selected = 0;  // index of the default device, -1 none
    // No device of the class on this machine: listed as absent, with no
    // default to choose and its stored aliases kept.
    bool absent = false;
};

struct SDeviceMapping {
    std::vector<SDeviceClassEntry> classes;
    std::string errors;  // one line per class that failed
};

// Every device class of every loaded catalog whose catalog can enumerate its
// devices, with the aliases and the default the mapper holds.
SDeviceMapping ReadDeviceMapping(Qev::IKernel& kernel);
// The aliases of one device text: split at ';', trimmed, empty pieces dropped.
std::vector<std::string> SplitAliases(const std::string& text);
// The page's Apply: the virtual-device entries of the shown classes are
// replaced by the page's aliases and their defaults set; entries of classes
// not shown stay as they are. Failures of one class are reported per class
// (`failure`) and the next goes on. Then the device map is saved (error 30165
// with the reason when that fails).
// `presenter` shows the plain box of a class that failed.
void ApplyDeviceMapping(const SDeviceMapping& mapping, Qev::IKernel& kernel, CConsole& console,
                        IMessagePresenter& presenter);

}  // namespace qev::editor
