// Feeds arbitrary bytes to the settings store as the content of a settings
// file. Checks beside memory safety: loading and every read raise only the
// store's own exceptions; a store that loaded saves, and what it saved loads
// again; after one save and load the store is stable (saving and loading again
// reads the same keys, values and texts).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <string>

#include "common/files/files.h"
#include "common/files/memory_blocks.h"
#include "common/files/test_folder.h"
#include "common/files/xml_settings.h"

namespace {

// Bounds of the description: every path is walked from the root, so deep
// trees cost the square of their depth.
constexpr std::size_t kMaxEntries = 2000;
constexpr int kMaxDescribedDepth = 16;

const std::string& FilePath()
{
    static const std::string path = [] {
        tqc::XmlInitialize();
        // Memory-backed where the system has it: every save waits for its file to be durable.
        static const tqc::testing::TestFolder folder(tqc::testing::MemoryFolder());
        return folder / "settings.xml";
    }();
    return path;
}

// The value as its type reads it, or the store's refusal.
std::string ReadValue(CTQXmlSettings& store, const char* path, const char* name)
{
    try {
        switch (store.GetValueType(path, name)) {
        case TQXmlInteger: return std::to_string(store.ReadInteger(path, name));
        case TQXmlLong: return std::to_string(store.ReadLong(path, name));
        case TQXmlInt64: return std::to_string(store.ReadInt64(path, name));
        case TQXmlDouble: return std::to_string(store.ReadDouble(path, name));
        case TQXmlBoolean: return store.ReadBoolean(path, name) ? "true" : "false";
        case TQXmlString: return std::string(store.ReadString(path, name));
        case TQXmlDate: return std::string(store.ReadDate(path, name).FormatStorage(true, true, true));
        case TQXmlBinary: {
            CTQLocalMem block;
            store.ReadBinary(block, path, name);
            return std::string(static_cast<const char*>(block.GetData()), static_cast<std::size_t>(block.GetSize()));
        }
        default: return "null";
        }
    } catch (const CTQXmlException& e) {
        return std::string("refused: ") + (e.GetText() ? e.GetText() : "");
    }
}

// Every key and value reachable by path (down to a depth), with what its reads give.
std::string Describe(CTQXmlSettings& store)
{
    std::string description;
    std::list<std::pair<std::string, int>> pending{{"", 0}};
    std::size_t entries = 0;
    while (!pending.empty() && entries < kMaxEntries) {
        const auto [path, depth] = pending.front();
        pending.pop_front();
        std::list<CTQString> names;
        try {
            store.GetValueNames(path.c_str(), names);
            for (const CTQString& name : names) {
                description += path + "|" + std::string(name) + "=" + ReadValue(store, path.c_str(), name) + "\n";
                ++entries;
            }
            store.GetSubKeyNames(path.c_str(), names);
        } catch (const CTQXmlException& e) {
            description += path + ": " + (e.GetText() ? e.GetText() : "") + "\n";
            continue;
        }
        for (const CTQString& name : names) {
            description += path + "/" + std::string(name) + "\n";
            if (depth < kMaxDescribedDepth)
                pending.emplace_back(path.empty() ? std::string(name) : path + "/" + std::string(name), depth + 1);
            ++entries;
        }
    }
    return description;
}

bool Load(CTQXmlSettings& store)
{
    try {
        store.Load(FilePath().c_str());
        return true;
    } catch (const CTQXmlException&) {
    } catch (const CTQWin32Exception&) {
    }
    return false;
}

// Saves and loads the store again; anything but success is a failure.
void SaveAndLoad(CTQXmlSettings& store)
{
    try {
        store.Save();
    } catch (const CTQException&) {
        std::abort();  // a loaded store must save
    }
    if (!Load(store))
        std::abort();  // what was saved must load
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = FilePath();
    if (!tqc::WriteFileFromMem(size ? static_cast<const void*>(data) : "", size, path.c_str()))
        std::abort();
    CTQXmlSettings store;
    if (!Load(store))
        return 0;
    Describe(store);
    SaveAndLoad(store);
    const std::string saved = Describe(store);
    SaveAndLoad(store);
    const std::string again = Describe(store);
    if (again != saved) {
        std::fprintf(stderr, "after one save:\n%s\nafter two:\n%s\n", saved.c_str(), again.c_str());
        std::abort();  // a saved store reads differently after one more save
    }
    return 0;
}
