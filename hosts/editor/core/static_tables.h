#pragma once
// The editor's fixed tables: property categories, choice lists, run-level
// names, external-tool macros, the display-window mode mapping, font names and
// the class test by name.
//
// The editing commands with their accelerators are the drawing framework's
// table; the checked datatype casts and typed creation are the SDK's
// (interface_cast, CreateDatatypeAs): neither is repeated here.
#include <array>
#include <string>

namespace qev::editor {

struct PropertyCategory {
    const char* name;
    bool expanded;
};
inline constexpr std::array<PropertyCategory, 7> kPropertyCategories{{{"Behaviour", true},
                                                                      {"Appearance", true},
                                                                      {"Display", false},
                                                                      {"Logging", false},
                                                                      {"Scheduling", false},
                                                                      {"Settings", false},
                                                                      {"Signature", false}}};

// Choice lists: the index is the stored value.
inline constexpr std::array<const char*, 4> kFitModeNames{"No Fitting", "Fit document to window",
                                                          "Fit window to document", "Fit automatically"};
inline constexpr std::array<const char*, 3> kRefreshRateModeNames{"No Limit", "Limit Time", "Limit Frequency"};
inline constexpr std::array<const char*, 2> kRunLevelNames{"Design", "Production"};
inline constexpr std::array<const char*, 4> kToolMacros{"${patch_path}", "${patch_name}", "${patch_folder}",
                                                        "${kernel_folder}"};
inline constexpr std::array<const char*, 2> kFontNames{"MS Sans Serif", "Tahoma"};

// "No" (index 0) and "Yes" (index 1) from the editor's string table; a missing
// text throws CTQLogicException "String resource not found".
std::array<std::string, 2> LoadYesNoNames();

// A display window's stored mode: 1, 2, 3 and 4 give 0, 1, 2 and 3; any other value 4.
constexpr int MapDisplayMode(int mode) noexcept
{
    return mode >= 1 && mode <= 4 ? mode - 1 : 4;
}

// A class record of the window framework: its name and its base (null at the root).
struct TQRuntimeClass {
    const char* name;
    const TQRuntimeClass* base;
};

// True when the class or one of its bases has the wanted class's name (compared
// byte for byte); false without a wanted class.
bool IsDerivedFromByName(const TQRuntimeClass* runtimeClass, const TQRuntimeClass* wanted) noexcept;

// The object when its class passes IsDerivedFromByName, else null (also for no object).
template <class T, class U>
T* DowncastByName(U* object, const TQRuntimeClass* wanted) noexcept
{
    return object && IsDerivedFromByName(object->GetRuntimeClass(), wanted) ? static_cast<T*>(object) : nullptr;
}

}  // namespace qev::editor
