#include "tools/register/register_app.h"

#include <cctype>
#include <cstdio>
#include <ostream>
#include <stdexcept>

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/format.hpp>

#include <poll.h>
#include <unistd.h>

#include "common/files/file_find.h"
#include "common/files/module_resources.h"
#include "common/system/dynamic_library.h"
#include "common/text/text_conversions.h"
#include "hosts/loader/kernel_loader.h"
#include "qev/IException.h"
#include "qev/IKernel.h"

namespace Qev::registration {

namespace {

constexpr std::int32_t REGISTER_KERNEL_FLAGS = KERNEL_INIT_KEEP_DEVICE_MAP | KERNEL_INIT_NO_REMOTE_SERVER;
constexpr std::int32_t E_FAIL_CODE = static_cast<std::int32_t>(0x80004005u);

constexpr const char* USAGE_TEXT =
    "Register/unregister Qevra user modules.\n\n"
    "Usage: QevRegisterModule dllpath1 [dllpath2 ...] [/U] [/K:kernel_path]\n"
    "                         [/F:base_path] [/B] [/Q] [/E] [/?]\n\n"
    "   dllpathN        The dll paths, including wildcards.\n"
    "   /U              Unregister the dll\n"
    "   /K:kernel_path  Specifies the qev kernel dll path\n"
    "   /F:base_path    Specifies the qev kernel base path\n"
    "   /B              Breaks when the first error occurs\n"
    "   /Q              Quiet mode\n"
    "   /E              Does not pause at the end of processing (default pauses)\n"
    "   /?              Displays this help screen\n\n";

constexpr const char* USAGE_ERROR = "Incorrect parameters, use QevRegisterModule /? to display usage help.\n";

// The program's version record: what the banner shows.
const tqc::VersionTranslation PROGRAM_VERSIONS[] = {{0x0409, 0x04B0, "5, 5, 0"}};
const tqc::ModuleResourceTable PROGRAM_RESOURCES = {nullptr, 0, PROGRAM_VERSIONS, 1};

std::string ProductVersion()
{
    tqc::RegisterModuleResources(nullptr, &PROGRAM_RESOURCES);
    return tqc::GetProductVersion(tqc::kAnyTranslation, tqc::kAnyTranslation, nullptr).GetString();
}

using self_registration = std::int32_t (*)();

// The module's own entry point, called with its folder as the working folder.
bool SelfRegister(const std::string& path, bool unregister)
{
    tqc::dynamic_library module;
    try {
        module = tqc::dynamic_library(path, 2);
    } catch (const std::runtime_error&) {
        return false;
    }
    boost::system::error_code error;
    const boost::filesystem::path previous = boost::filesystem::current_path(error);
    boost::filesystem::current_path(boost::filesystem::absolute(path).parent_path(), error);
    std::int32_t result = E_FAIL_CODE;
    try {
        auto entry = reinterpret_cast<self_registration>(
            module.get_proc_address(unregister ? "DllUnregisterServer" : "DllRegisterServer"));
        result = entry();
    } catch (const std::runtime_error&) {
        result = E_FAIL_CODE;
    }
    module.unload();
    if (!previous.empty())
        boost::filesystem::current_path(previous, error);
    return result >= 0;
}

class registration_run {
public:
    registration_run(const register_settings& settings, std::ostream& out) : m_settings(settings), m_out(out) {}

    // True when every file was processed.
    // A kernel's exception carries code of the kernel library: it leaves as
    // a standard exception with its text before the library is unloaded.
    bool Run()
    {
        const CKernelLoader library(m_settings.kernelPath, false, KernelLoaderPolicy{true});
        counted_ref<IKernel> kernel = library.CreateKernel(false);
        try {
            UseKernel(*kernel.get());
        } catch (const IException& exception) {
            throw std::runtime_error(exception.GetDescription() != nullptr ? exception.GetDescription() : "");
        }
        return m_success;
    }

    int Processed() const { return m_processed; }

private:
    void UseKernel(IKernel& kernel)
    {
        if (!m_settings.basePath.empty()) {
            boost::system::error_code error;
            if (!boost::filesystem::exists(m_settings.basePath, error))
                Print("Warning: the kernel base folder \"" + m_settings.basePath +
                      "\" does not exist yet; the kernel makes it.\n");
            kernel.SetKernelFolder(m_settings.basePath.c_str());
        }
        kernel.Initialize(nullptr, REGISTER_KERNEL_FLAGS);
        try {
            for (const std::string& pattern : m_settings.patterns)
                if (!ProcessPattern(kernel, pattern))
                    break;
        } catch (...) {
            kernel.Deinitialize();
            throw;
        }
        kernel.Deinitialize();
    }

    void Print(const std::string& text)
    {
        if (!m_settings.quiet)
            m_out << text << std::flush;
    }

    // False when processing stops (/B after a failure).
    bool ProcessPattern(IKernel& kernel, const std::string& pattern)
    {
        CTQFileFind finder;
        for (bool found = finder.FindFile(pattern.c_str(), TQFF_FILES); found; found = finder.FindNextFile()) {
            if (!ProcessFile(kernel, finder.GetFilePath().GetString())) {
                m_success = false;
                if (m_settings.breakOnError)
                    return false;
            }
        }
        return true;
    }

    bool ProcessFile(IKernel& kernel, const std::string& path)
    {
        const std::string absolute = boost::filesystem::absolute(path).string();
        const char* folder = kernel.GetKernelFolder();
        Print((boost::format("%s \"%s\" in \"%s\" ... ") % (m_settings.unregister ? "Unregistering" : "Registering") %
               absolute % (folder != nullptr ? folder : ""))
                  .str());
        IError* error = m_settings.unregister ? kernel.UnregisterModule(absolute.c_str())
                                              : kernel.RegisterModule(absolute.c_str());
        if (error == nullptr || SelfRegister(path, m_settings.unregister)) {
            if (error != nullptr)
                error->Release();
            Print("Ok.\n");
            ++m_processed;
            return true;
        }
        const char* description = error->GetDescription();
        Print(std::string("Failed!\n") + (description != nullptr ? description : "") + "\n");
        error->Release();
        return false;
    }

    const register_settings& m_settings;
    std::ostream& m_out;
    int m_processed = 0;
    bool m_success = true;
};

}  // namespace

std::optional<register_settings> ParseRegisterCommandLine(const std::vector<std::string>& arguments)
{
    register_settings settings;
    for (const std::string& argument : arguments) {
        bool isSwitch = false;
        const std::string text = tqc::ParseSwitchPrefix(argument.c_str(), isSwitch).GetString();
        // A '/' starts absolute paths too: only a letter alone or a letter
        // with ':' after the slash is a switch.
        if (isSwitch && argument[0] == '/' && text.size() > 1 && text[1] != ':')
            isSwitch = false;
        if (!isSwitch) {
            settings.patterns.push_back(argument);
            continue;
        }
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text.empty() ? '\0' : text[0])));
        CTQString value;
        switch (letter) {
            case '?': settings.help = true; return settings;
            case 'B': settings.breakOnError = true; break;
            case 'E': settings.noPause = true; break;
            case 'Q': settings.quiet = true; break;
            case 'U': settings.unregister = true; break;
            case 'F':
            case 'K':
                if (!tqc::ParseSwitchText(text.c_str(), value))
                    return std::nullopt;
                (letter == 'F' ? settings.basePath : settings.kernelPath) = value.GetString();
                break;
            default: return std::nullopt;
        }
    }
    if (settings.patterns.empty())
        return std::nullopt;
    return settings;
}

int RegisterMain(const std::vector<std::string>& arguments, std::ostream& out, const key_wait& waitForKey)
{
    const std::optional<register_settings> parsed =
        ParseRegisterCommandLine(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    if (!parsed) {
        out << USAGE_ERROR << std::flush;
        return EXIT_ERROR;
    }
    const register_settings& settings = *parsed;
    if (!settings.quiet || settings.help)
        out << "\nQevRegisterModule Version " << ProductVersion() << "\n"
            << "Copyright (C) the Qevra developers.\n\n";
    if (settings.help) {
        out << USAGE_TEXT << std::flush;
        return 0;
    }
    registration_run run(settings, out);
    int status = 0;
    try {
        status = run.Run() ? 0 : EXIT_FILE_FAILED;
    } catch (const std::exception& failure) {
        if (!settings.quiet)
            out << failure.what() << "\n";
        status = EXIT_ERROR;
    } catch (...) {
        if (!settings.quiet)
            out << "Internal Qevra Kernel ERROR!\n";
        status = EXIT_ERROR;
    }
    if (!settings.quiet)
        out << (boost::format("*** %i File(s) Processed.\n") % run.Processed()) << std::flush;
    if (!settings.noPause) {
        if (!settings.quiet)
            out << "\nPress any key to continue\n" << std::flush;
        waitForKey();
    }
    return status;
}

void WaitForConsoleKey()
{
    constexpr int POLL_INTERVAL_MS = 100;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    while (::poll(&input, 1, POLL_INTERVAL_MS) == 0) {
    }
    if ((input.revents & POLLIN) != 0) {
        char key = 0;
        [[maybe_unused]] const ssize_t read = ::read(STDIN_FILENO, &key, 1);
    }
}

}  // namespace Qev::registration
