#pragma once
// The console host's command line: its option table, the language choice
// made before parsing, and the settings the options give.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include <boost/program_options.hpp>

#include "common/files/program_messages.h"

namespace Qev::console {

// Everything the options set; filled once after parsing.
// The value of an option of seconds, checked as it is parsed (validate), so
// that a refusal names the argument as it was typed.
struct SecondsArgument {
    double seconds = 0.0;
};
void validate(boost::any& value, const std::vector<std::string>& texts, SecondsArgument*, int);

struct ConsoleSettings {
    std::vector<std::string> patches;
    std::string kernelLibraryPath;
    bool noWindows = false;
    bool closableWindows = false;
    bool consoleLog = false;
    std::string kernelPropertiesToLoad;
    std::string kernelPropertiesToSave;
    std::string catalogPropertiesToLoad;
    std::string catalogPropertiesToSave;
    double runTime = 0.0;  // seconds; 0 (or less): no limit, also for what was longer than the clock counts
    std::int32_t repetitions = 1;
    bool lastRepetitionUnlimited = false;
    bool escDisabled = false;
    bool spaceHintDisabled = false;
    double repetitionDelay = 0.0;  // seconds; 0 or less: none; longer than the clock counts: until a stop request
    bool reloadPatches = false;
    bool serverMode = false;
    std::int32_t serverPort = -1;
    std::string serverInterface;
    std::string serverPatchFolder;
    std::int32_t serverMessageSize = 0;  // bytes; 0: the kernel's value
    std::string serverKeyFile;           // the access key's file (the key is never a property)
    bool service = false;
    bool install = false;
    bool uninstall = false;
    bool version = false;
};

// The language of the messages, chosen from the arguments before they are
// parsed: the first argument that reads "it" or "en" once its leading dashes
// are removed. The result is the locale name the catalog is opened with.
std::string SelectLanguage(const std::vector<std::string>& arguments);
// The locale of a name; the classic locale when the system has no such locale.
std::locale MakeLanguageLocale(const std::string& name);
// Installs the language locale as the process-wide locale. Numbers keep the
// classic form, so that option values and the files the kernel writes read
// the same in every language.
void InstallGlobalLocale(const std::locale& language);

// The exit codes of a program's entry sequence.
struct EntryExitCodes {
    int noCatalog;
    int error;
    int unknownException;
};
// A program's entry: chooses the language from the arguments, installs it,
// opens the program's message catalog in it and runs the body. A catalog that
// cannot be opened, an exception and an exception of an unknown type end the
// program with their exit code and a line on err.
int RunInLanguage(const std::vector<std::string>& arguments, tqc::program_messages& messages, std::ostream& err,
                  const EntryExitCodes& codes, const std::function<int()>& body);

// The file a properties option names, as the program that was given it takes
// it: a relative path to save to is one in the working folder the program
// started in (the kernel would take it in its own folder); a relative path to
// load from is one there when such a file exists, else the kernel's (where
// the kernel's own properties file lies).
enum class PropertiesFileUse { kLoad, kSave };
std::string PropertiesFileOption(const std::string& path, PropertiesFileUse use);

// The whole option table, its help texts and captions taken from the open
// console catalog.
boost::program_options::options_description BuildOptions();

// Parses the arguments after the program name and runs the notification
// step; every argument that is not an option is a value of "patch".
// Throws the parser's exceptions (boost::program_options::error).
boost::program_options::variables_map ParseCommandLine(const boost::program_options::options_description& options,
                                                       const std::vector<std::string>& arguments);

ConsoleSettings SettingsFrom(const boost::program_options::variables_map& values);

}  // namespace Qev::console
