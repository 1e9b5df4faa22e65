#pragma once
// The console host's language-dependent texts: the message catalog
// "qev_console_messages" (files qev_console_messages.en and .it beside the
// program), its message numbers and the functions that fetch its texts.
#include <locale>
#include <string>

#include <boost/format.hpp>

#include "common/files/program_messages.h"

namespace Qev::console {

inline constexpr const char* CONSOLE_CATALOG = "qev_console_messages";
// The console keeps all its messages in this set of the catalog.
inline constexpr int CONSOLE_MESSAGE_SET = 1;

enum MessageId : int {
    IDS_MAIN_ID = 1,
    IDS_COMMANDLINE_HELP = 101,
    IDS_COMMANDLINE_LANGUAGE_IT = 102,
    IDS_COMMANDLINE_LANGUAGE_EN = 103,
    IDS_COMMANDLINE_OPTIONS = 104,
    IDS_COMMANDLINE_SERVICE = 105,
    IDS_COMMANDLINE_SERVICEOPTIONS = 106,
    IDS_COMMANDLINE_INSTALL = 107,
    IDS_COMMANDLINE_UNINSTALL = 108,
    IDS_COMMANDLINE_ALLOPTIONS = 109,
    IDS_ERROR_SERVICE_INSTALL_UNINSTALL = 110,
    IDS_ERROR_INSTALL_UNINSTALL = 111,
    IDS_COMMANDLINE_SERVICE_NAME = 112,
    IDS_COMMANDLINE_SERVICE_DESCRIPTION = 113,
    IDS_COMMANDLINE_SETTINGS_FILENAME = 114,
    IDS_COMMANDLINE_OUT_SETTINGS_FILENAME = 115,
    IDS_SERVICE_NAME = 116,
    IDS_SERVICE_DESCRIPTION = 117,
    IDS_ERROR_SETTINGS_OPENFILEWRITE = 118,
    IDS_COMMANDLINE_VERSION = 119,
    IDS_COMMANDLINE_LOADPROPERTIES = 120,
    IDS_COMMANDLINE_SAVEPROPERTIES = 121,
    IDS_COMMANDLINE_LOADCATALOGPROPERTIES = 122,
    IDS_COMMANDLINE_SAVECATALOGPROPERTIES = 123,
    IDS_COMMANDLINE_PATCH = 124,
    IDS_VERSION_INFO = 125,
    IDS_COMMANDLINE_KERNEL = 126,
    IDS_COMMANDLINE_NOWINDOW = 127,
    IDS_COMMANDLINE_ADVANCEDOPTIONS = 128,
    IDS_COMMANDLINE_SERVERMODEOPTIONS = 129,
    IDS_COMMANDLINE_SERVERMODE = 130,
    IDS_COMMANDLINE_PORT = 131,
    IDS_COMMANDLINE_INTERFACE = 132,
    IDS_COMMANDLINE_SERVERPATH = 133,
    IDS_COMMANDLINE_SERVERMESSAGESIZE = 134,
    IDS_COMMANDLINE_CONSOLELOG = 135,
    IDS_COMMANDLINE_REPETITION_OPTIONS = 136,
    IDS_COMMANDLINE_MAX_EXECUTION_TIME = 137,
    IDS_COMMANDLINE_NUM_REPETITIONS = 138,
    IDS_COMMANDLINE_LAST_REPETITION_INFINITE = 139,
    IDS_COMMANDLINE_DELAY_BETWEEN_REPETITIONS = 140,
    IDS_COMMANDLINE_DESTROY_PATCH_INSTANCES = 141,
    IDS_COMMANDLINE_DISABLE_ESC_KEY = 142,
    IDS_COMMANDLINE_DISABLE_SPACE_KEY = 143,
    IDS_COMMANDLINE_ENABLECLOSEWINDOW = 144,
    IDS_COMMANDLINE_SERVERKEYFILE = 145,
    IDS_COMMANDLINE_STOP_NOTE = 146,
    IDS_ERROR_BLOCK_NOT_RETURNED = 147,
    IDS_COMMANDLINE_EXIT_STATUSES = 148,
};

// The program's messages: the key names of its catalog, the open catalog and
// the texts fetched from it.
tqc::program_messages& ConsoleMessages();

// The catalog while it is open: opened with the language locale, closed when
// the object goes.
class ConsoleCatalog : public tqc::program_messages::scoped_catalog {
public:
    explicit ConsoleCatalog(const std::locale& locale) : scoped_catalog(ConsoleMessages(), locale) {}
};

// A text of the open catalog; empty when the catalog lacks it.
inline std::string GetMessageText(int id) { return ConsoleMessages().text(id); }
// A text used as a format with numbered placeholders (%1%, %2%, ...).
inline boost::format GetMessageFormat(int id) { return ConsoleMessages().format(id); }

}  // namespace Qev::console
