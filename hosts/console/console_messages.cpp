#include "hosts/console/console_messages.h"

#include <exception>
#include <utility>

namespace Qev::console {

namespace {

constexpr std::pair<const char*, int> MESSAGE_KEYS[] = {
    {"IDS_MAIN_ID", IDS_MAIN_ID},
    {"IDS_COMMANDLINE_HELP", IDS_COMMANDLINE_HELP},
    {"IDS_COMMANDLINE_LANGUAGE_IT", IDS_COMMANDLINE_LANGUAGE_IT},
    {"IDS_COMMANDLINE_LANGUAGE_EN", IDS_COMMANDLINE_LANGUAGE_EN},
    {"IDS_COMMANDLINE_OPTIONS", IDS_COMMANDLINE_OPTIONS},
    {"IDS_COMMANDLINE_SERVICE", IDS_COMMANDLINE_SERVICE},
    {"IDS_COMMANDLINE_SERVICEOPTIONS", IDS_COMMANDLINE_SERVICEOPTIONS},
    {"IDS_COMMANDLINE_INSTALL", IDS_COMMANDLINE_INSTALL},
    {"IDS_COMMANDLINE_UNINSTALL", IDS_COMMANDLINE_UNINSTALL},
    {"IDS_COMMANDLINE_ALLOPTIONS", IDS_COMMANDLINE_ALLOPTIONS},
    {"IDS_ERROR_SERVICE_INSTALL_UNINSTALL", IDS_ERROR_SERVICE_INSTALL_UNINSTALL},
    {"IDS_ERROR_INSTALL_UNINSTALL", IDS_ERROR_INSTALL_UNINSTALL},
    {"IDS_COMMANDLINE_SERVICE_NAME", IDS_COMMANDLINE_SERVICE_NAME},
    {"IDS_COMMANDLINE_SERVICE_DESCRIPTION", IDS_COMMANDLINE_SERVICE_DESCRIPTION},
    {"IDS_COMMANDLINE_SETTINGS_FILENAME", IDS_COMMANDLINE_SETTINGS_FILENAME},
    {"IDS_COMMANDLINE_OUT_SETTINGS_FILENAME", IDS_COMMANDLINE_OUT_SETTINGS_FILENAME},
    {"IDS_SERVICE_NAME", IDS_SERVICE_NAME},
    {"IDS_SERVICE_DESCRIPTION", IDS_SERVICE_DESCRIPTION},
    {"IDS_ERROR_SETTINGS_OPENFILEWRITE", IDS_ERROR_SETTINGS_OPENFILEWRITE},
    {"IDS_COMMANDLINE_VERSION", IDS_COMMANDLINE_VERSION},
    {"IDS_COMMANDLINE_LOADPROPERTIES", IDS_COMMANDLINE_LOADPROPERTIES},
    {"IDS_COMMANDLINE_SAVEPROPERTIES", IDS_COMMANDLINE_SAVEPROPERTIES},
    {"IDS_COMMANDLINE_LOADCATALOGPROPERTIES", IDS_COMMANDLINE_LOADCATALOGPROPERTIES},
    {"IDS_COMMANDLINE_SAVECATALOGPROPERTIES", IDS_COMMANDLINE_SAVECATALOGPROPERTIES},
    {"IDS_COMMANDLINE_PATCH", IDS_COMMANDLINE_PATCH},
    {"IDS_VERSION_INFO", IDS_VERSION_INFO},
    {"IDS_COMMANDLINE_KERNEL", IDS_COMMANDLINE_KERNEL},
    {"IDS_COMMANDLINE_NOWINDOW", IDS_COMMANDLINE_NOWINDOW},
    {"IDS_COMMANDLINE_ADVANCEDOPTIONS", IDS_COMMANDLINE_ADVANCEDOPTIONS},
    {"IDS_COMMANDLINE_SERVERMODEOPTIONS", IDS_COMMANDLINE_SERVERMODEOPTIONS},
    {"IDS_COMMANDLINE_SERVERMODE", IDS_COMMANDLINE_SERVERMODE},
    {"IDS_COMMANDLINE_PORT", IDS_COMMANDLINE_PORT},
    {"IDS_COMMANDLINE_INTERFACE", IDS_COMMANDLINE_INTERFACE},
    {"IDS_COMMANDLINE_SERVERPATH", IDS_COMMANDLINE_SERVERPATH},
    {"IDS_COMMANDLINE_SERVERMESSAGESIZE", IDS_COMMANDLINE_SERVERMESSAGESIZE},
    {"IDS_COMMANDLINE_CONSOLELOG", IDS_COMMANDLINE_CONSOLELOG},
    {"IDS_COMMANDLINE_REPETITION_OPTIONS", IDS_COMMANDLINE_REPETITION_OPTIONS},
    {"IDS_COMMANDLINE_MAX_EXECUTION_TIME", IDS_COMMANDLINE_MAX_EXECUTION_TIME},
    {"IDS_COMMANDLINE_NUM_REPETITIONS", IDS_COMMANDLINE_NUM_REPETITIONS},
    {"IDS_COMMANDLINE_LAST_REPETITION_INFINITE", IDS_COMMANDLINE_LAST_REPETITION_INFINITE},
    {"IDS_COMMANDLINE_DELAY_BETWEEN_REPETITIONS", IDS_COMMANDLINE_DELAY_BETWEEN_REPETITIONS},
    {"IDS_COMMANDLINE_DESTROY_PATCH_INSTANCES", IDS_COMMANDLINE_DESTROY_PATCH_INSTANCES},
    {"IDS_COMMANDLINE_DISABLE_ESC_KEY", IDS_COMMANDLINE_DISABLE_ESC_KEY},
    {"IDS_COMMANDLINE_DISABLE_SPACE_KEY", IDS_COMMANDLINE_DISABLE_SPACE_KEY},
    {"IDS_COMMANDLINE_ENABLECLOSEWINDOW", IDS_COMMANDLINE_ENABLECLOSEWINDOW},
};

// The value of the open console catalog; -1 while none is open.
std::messages_base::catalog g_consoleCatalog = -1;

const char* const FALLBACK_TEXT = "qev_message ";

std::string FallbackText(const char* reason) { return std::string(FALLBACK_TEXT) + " [exception: " + reason + "]"; }

// A text that a format shows unchanged.
std::string LiteralFormat(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        escaped += c;
        if (c == '%')
            escaped += '%';
    }
    return escaped;
}

}  // namespace

tqc::string_table_messages<char>& ConsoleMessagesFacet()
{
    static tqc::string_table_messages<char> facet;
    static const bool registered = [] {
        for (const auto& [key, number] : MESSAGE_KEYS)
            facet.RegisterKey(key, number);
        return true;
    }();
    (void)registered;
    return facet;
}

ConsoleCatalog::ConsoleCatalog(const std::locale& locale)
    : m_value(ConsoleMessagesFacet().open(CONSOLE_CATALOG, locale))
{
    if (m_value >= 0)
        g_consoleCatalog = m_value;
}

ConsoleCatalog::~ConsoleCatalog()
{
    if (m_value < 0)
        return;
    ConsoleMessagesFacet().close(m_value);
    if (g_consoleCatalog == m_value)
        g_consoleCatalog = -1;
}

std::string GetMessageText(int id)
{
    try {
        return ConsoleMessagesFacet().get(g_consoleCatalog, CONSOLE_MESSAGE_SET, id, std::string());
    } catch (const std::exception& error) {
        return FallbackText(error.what());
    } catch (...) {
        return FALLBACK_TEXT;
    }
}

boost::format GetMessageFormat(int id)
{
    try {
        return boost::format(ConsoleMessagesFacet().get(g_consoleCatalog, CONSOLE_MESSAGE_SET, id, std::string()));
    } catch (const std::exception& error) {
        return boost::format(LiteralFormat(FallbackText(error.what())));
    } catch (...) {
        return boost::format(FALLBACK_TEXT);
    }
}

}  // namespace Qev::console
