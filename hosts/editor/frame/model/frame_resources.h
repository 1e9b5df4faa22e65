#pragma once
// The main window's resources: its menus (130 without a document, 129 the
// patch documents' shared menu, 148 the Open button's recent files, 107 the
// sizing bars' context menu), its accelerator table, and its toolbars (130
// main, 131 window, 146 system). The toolbars' picture strips are the PNG
// files of resources/, compiled into the frame library.
#include <string>
#include <vector>

#include "hosts/editor/frame/model/menu_model.h"

namespace qev::editor {

inline constexpr unsigned IDR_MAINFRAME = 130;
inline constexpr unsigned IDR_PATCH_DOCUMENT = 129;
inline constexpr unsigned IDR_RECENT_FILES = 148;
inline constexpr unsigned IDR_BAR_CONTEXT = 107;
inline constexpr unsigned IDR_WINDOW_TOOLBAR = 131;
inline constexpr unsigned IDR_SYSTEM_TOOLBAR = 146;
inline constexpr unsigned IDI_MAINFRAME = 128;
inline constexpr unsigned IDI_PATCH_DOCUMENT = 129;

// Commands of the sizing bars' context menu.
inline constexpr unsigned ID_BAR_TOGGLE_DOCKING = 40029;
inline constexpr unsigned ID_BAR_HIDE = 40024;
// The place of the recent files in the File menu.
inline constexpr unsigned ID_RECENT_FILES_PLACE = 57616;

// A menu resource; null for a number that is none.
const MenuTemplate* FindMenuResource(unsigned id);
// A toolbar resource; null for a number that is none.
const ToolbarResource* FindToolbarResource(unsigned id);
// The main window's default accelerators (also the patch documents').
const std::vector<ACCEL>& MainFrameAccelerators();
// A command's name for its button's tooltip: its item text in the patch
// documents' menu (else the main menu) without "&", the dots and the keys; empty for none.
std::string CommandName(unsigned id);
// The sub-menu with exactly that text ("&Tools"), searched depth first; null for none.
MenuTemplateItem* FindSubMenuByText(MenuTemplate& menu, const char* text);

}  // namespace qev::editor
