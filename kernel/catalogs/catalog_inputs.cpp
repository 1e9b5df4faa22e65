#include "kernel/catalogs/catalog_inputs.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>

#include "common/files/plain_settings.h"
#include "common/files/settings_locations.h"
#include "common/files/xml_part.h"
#include "common/files/xml_settings.h"
#include "common/files/xml_tree.h"
#include "qev/ICatalogInputs.h"
#include "qev/IEventDispatcher.h"

namespace Qev {

namespace {

std::mutex g_recordingTurn;  // held by the recording that is running
std::mutex g_listLock;       // over the list below
std::vector<CatalogInput>* g_list = nullptr;
std::vector<CatalogMessage>* g_messages = nullptr;
// The environment as the recording began: what the module and the kernel
// change of it while the catalog is made (a module's folder added to PATH)
// is no input of the catalog, and a later start compares before that too.
std::map<std::string, std::string>* g_environment = nullptr;
// The messages said already, while a served catalog is made by its module.
std::mutex g_saidLock;
std::vector<CatalogMessage>* g_said = nullptr;

std::int64_t TimeOf(const struct stat& info)
{
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// A digest of the value: the cache keeps no environment or settings text in clear.
std::string Digest(std::string_view value)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (const char c : value)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string EnvironmentState(const char* value) { return value ? "set " + Digest(value) : std::string("unset"); }

// What the element holds, its name, attributes, text and children, each part
// ended by a byte no XML text holds, so that no two contents read alike.
void AppendContent(std::string& out, const tqc::XmlElement& element)
{
    constexpr char kEnd = '\x1f';
    out.append(element.Name()).push_back(kEnd);
    for (const tqc::XmlAttribute& attribute : element.AllAttributes())
        out.append(attribute.name).append("=").append(attribute.value).push_back(kEnd);
    // The blanks between a key's keys are its file's layout, not its content.
    const std::string_view text = element.Text();
    if (!element.FirstChild() || text.find_first_not_of(" \t\r\n") != std::string_view::npos)
        out.append(text);
    out.push_back(kEnd);
    for (const tqc::XmlElement* child = element.FirstChild(); child; child = child->NextSibling())
        AppendContent(out, *child);
    out.push_back('\x1e');
}

// The user's settings store as a catalog's input: of a key that a module
// reads, a digest of what the key holds (its values and its keys below it,
// as the store has them), or "none" where the store has no such key (or
// there is no store); of the store as a whole (no key named), a digest of
// its bytes. So users whose stores agree in what the module reads share its
// catalog, however their stores differ in size, time or other keys.
std::string UserSettingsState(const std::string& key)
{
    const std::string path = tqc::GetUserSettingsPath();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return "none";
    if (!S_ISREG(info.st_mode))
        return "other";
    const auto whole = [&path]() -> std::string {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return file ? "content " + Digest(bytes.str()) : std::string("unreadable");
    };
    if (key.empty())
        return whole();
    try {
        const tqc::XmlTree tree = tqc::XmlTree::FromFile(path);
        const tqc::XmlElement* root = tqc::XmlFindElement(tree.Root(), CTQXmlSettings::kDefaultStoreName);
        const tqc::XmlElement* found = root ? tqc::FindSettingsKey(root, key) : nullptr;
        if (!found)
            return "none";
        std::string content;
        AppendContent(content, *found);
        return "key " + Digest(content);
    } catch (const tqc::XmlSyntaxError&) {
        // A store no reader can take gives the module nothing either.
        return "none";
    } catch (const tqc::XmlPartUnavailable&) {
        // One that only the XML part reads, which the kernel does not load for it.
        return whole();
    }
}

// The state of what holds for this start only: the process and the time,
// which no later start has.
std::string ThisStartState()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return "start " + std::to_string(::getpid()) + " " + std::to_string(now.tv_sec) + "." +
           std::to_string(now.tv_nsec);
}

void AddTo(std::vector<CatalogInput>& list, std::int32_t kind, const std::string& name)
{
    for (const CatalogInput& input : list)
        if (input.kind == kind && input.name == name)
            return;
    if (kind == CATALOG_INPUT_ENVIRONMENT && g_environment) {
        const auto found = g_environment->find(name);
        list.push_back({kind, name, EnvironmentState(found == g_environment->end() ? nullptr : found->second.c_str())});
        return;
    }
    list.push_back({kind, name, CatalogInputState(kind, name)});
}

std::string FileState(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return "none";
    if (!S_ISREG(info.st_mode))
        return "other";
    return "file " + std::to_string(info.st_size) + " " + std::to_string(TimeOf(info));
}

// The first regular file of the relative name in the folders of PATH (its
// items with their quote characters removed, as the system's look-up and
// tqc::GetPathFolders take them), with its state; "none" when no folder has it.
std::string OnPathState(const char* path, const std::string& name)
{
    if (name.empty() || name.front() == '/')
        return {};
    const std::string text = path ? path : "";
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find(':', at);
        if (end == std::string::npos)
            end = text.size();
        std::string folder = text.substr(at, end - at);
        std::erase_if(folder, [](char c) { return c == '\'' || c == '"'; });
        if (!folder.empty()) {
            const std::string candidate = folder + "/" + name;
            const std::string state = FileState(candidate);
            if (state.starts_with("file "))
                return state + " " + candidate;
        }
        at = end + 1;
    }
    return "none";
}

// The state of an input at the start: during a recording, with the
// environment as the recording began.
const char* StartVariable(const char* name)
{
    if (g_environment) {
        const auto found = g_environment->find(name);
        return found == g_environment->end() ? nullptr : found->second.c_str();
    }
    return std::getenv(name);
}

}  // namespace

std::string CatalogInputState(std::int32_t kind, const std::string& name)
{
    struct stat info {};
    switch (kind) {
    case CATALOG_INPUT_FILE:
        return FileState(name);
    case CATALOG_INPUT_USER_SETTINGS:
        return UserSettingsState(name);
    case CATALOG_INPUT_ON_PATH:
        return OnPathState(StartVariable("PATH"), name);
    case CATALOG_INPUT_FOLDER:
        if (::stat(name.c_str(), &info) != 0)
            return "none";
        if (!S_ISDIR(info.st_mode))
            return "other";
        return "folder " + std::to_string(TimeOf(info));
    case CATALOG_INPUT_ENVIRONMENT:
        return EnvironmentState(std::getenv(name.c_str()));
    case CATALOG_INPUT_THIS_START:
        return ThisStartState();
    case CATALOG_INPUT_TIME: {
        char* end = nullptr;
        const long long at = std::strtoll(name.c_str(), &end, 10);
        if (name.empty() || !end || *end != '\0')
            return {};
        return static_cast<long long>(std::time(nullptr)) < at ? "before " + name : "come";
    }
    default:
        return {};
    }
}

bool CatalogInputsUnchanged(const std::vector<CatalogInput>& inputs)
{
    for (const CatalogInput& input : inputs)
        if (input.state.empty() || CatalogInputState(input.kind, input.name) != input.state)
            return false;
    return true;
}

CatalogInputRecording::CatalogInputRecording()
{
    g_recordingTurn.lock();
    std::lock_guard guard(g_listLock);
    g_list = new std::vector<CatalogInput>();
    g_messages = new std::vector<CatalogMessage>();
    g_environment = new std::map<std::string, std::string>();
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text = *entry;
        const std::string::size_type equals = text.find('=');
        if (equals != std::string::npos)
            g_environment->emplace(text.substr(0, equals), text.substr(equals + 1));
    }
}

CatalogInputRecording::~CatalogInputRecording()
{
    {
        std::lock_guard guard(g_listLock);
        delete g_list;
        g_list = nullptr;
        delete g_messages;
        g_messages = nullptr;
        delete g_environment;
        g_environment = nullptr;
    }
    g_recordingTurn.unlock();
}

void CatalogInputRecording::Add(std::int32_t kind, const std::string& name)
{
    std::lock_guard guard(g_listLock);
    AddTo(*g_list, kind, name);
}

std::vector<CatalogInput> CatalogInputRecording::Take()
{
    std::lock_guard guard(g_listLock);
    return *g_list;
}

std::vector<CatalogMessage> CatalogInputRecording::TakeMessages()
{
    std::lock_guard guard(g_listLock);
    return *g_messages;
}

void RecordCatalogMessage(std::int32_t level, const char* text)
{
    if (level < MESSAGE_LEVEL_WARNING || text == nullptr)
        return;
    std::lock_guard guard(g_listLock);
    if (g_messages)
        g_messages->push_back({level, text});
}

SaidCatalogMessages::SaidCatalogMessages(std::vector<CatalogMessage> messages)
{
    std::lock_guard guard(g_saidLock);
    delete g_said;
    g_said = new std::vector<CatalogMessage>(std::move(messages));
}

SaidCatalogMessages::~SaidCatalogMessages()
{
    std::lock_guard guard(g_saidLock);
    delete g_said;
    g_said = nullptr;
}

bool IsSaidCatalogMessage(std::int32_t level, const char* text)
{
    if (text == nullptr)
        return false;
    std::lock_guard guard(g_saidLock);
    if (g_said == nullptr)
        return false;
    for (auto it = g_said->begin(); it != g_said->end(); ++it)
        if (it->level == level && it->text == text) {
            g_said->erase(it);
            return true;
        }
    return false;
}

void RecordCatalogInput(std::int32_t kind, const std::string& name)
{
    if (CatalogInputState(kind, name).empty())
        return;
    std::lock_guard guard(g_listLock);
    if (g_list)
        AddTo(*g_list, kind, name);
}

}  // namespace Qev
