// The machine's controllers: udev's listing (or a scan of the event nodes)
// and nodes read through evdev.
#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <libudev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>

#include "catalogs/system_directx/joystick/joystick_node.h"
#include "catalogs/system_directx/name_guid.h"

namespace Qev::directx {

namespace {

// The namespace of the controllers' name-based GUIDs; never to change, since
// stored patches name controllers by the GUIDs made in it.
constexpr boost::uuids::uuid kJoystickNamespace = {{0x3B, 0x91, 0x0E, 0x6C, 0x52, 0xA7, 0x4D, 0x18, 0x86, 0xF3,
                                                    0x1C, 0x4A, 0xD9, 0x27, 0x60, 0xB5}};

constexpr std::string_view kByIdPrefix = "/dev/input/by-id/";
constexpr std::string_view kEventPrefix = "/dev/input/event";
constexpr std::size_t kEventsPerRead = 64;

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

class CEvdevNode final : public IJoystickNode {
public:
    CEvdevNode(int fd, libevdev* device) : m_fd(fd), m_device(device)
    {
        for (unsigned code = 0; code <= ABS_MAX; ++code)
            if (libevdev_has_event_code(m_device, EV_ABS, code)) {
                const input_absinfo* info = libevdev_get_abs_info(m_device, code);
                if (info)
                    m_layout.absolute[std::uint16_t(code)] = AxisRange{info->minimum, info->maximum};
            }
        for (unsigned code = BTN_MISC; code <= KEY_MAX; ++code)
            if (libevdev_has_event_code(m_device, EV_KEY, code))
                m_layout.keys.insert(std::uint16_t(code));
    }
    ~CEvdevNode() override
    {
        libevdev_free(m_device);
        ::close(m_fd);
    }

    const JoystickLayout& Layout() const override { return m_layout; }

    NodeRead Drain(std::vector<input_event>& events) override
    {
        std::array<input_event, kEventsPerRead> read{};
        for (;;) {
            const ssize_t got = ::read(m_fd, read.data(), sizeof(read));
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN)
                    return NodeRead::kDrained;
                return errno == ENODEV ? NodeRead::kGone : NodeRead::kFailed;
            }
            if (got == 0)
                return NodeRead::kGone;
            const std::size_t count = std::size_t(got) / sizeof(input_event);
            events.insert(events.end(), read.begin(), read.begin() + std::ptrdiff_t(count));
            if (count < read.size())
                return NodeRead::kDrained;
        }
    }

    bool Snapshot(JoystickSnapshot& snapshot) override
    {
        snapshot = {};
        for (const auto& [code, range] : m_layout.absolute) {
            input_absinfo info{};
            if (::ioctl(m_fd, EVIOCGABS(code), &info) < 0)
                return false;
            snapshot.absolute[code] = info.value;
        }
        std::array<unsigned char, KEY_MAX / 8 + 1> keys{};
        if (::ioctl(m_fd, EVIOCGKEY(sizeof(keys)), keys.data()) < 0)
            return false;
        for (std::uint16_t code : m_layout.keys)
            if (keys[code / 8] & (1u << (code % 8)))
                snapshot.pressed.insert(code);
        return true;
    }

private:
    int m_fd;
    libevdev* m_device;
    JoystickLayout m_layout;
};

// Whether a node looks like a controller: an x axis and a joystick or
// gamepad key.
bool LooksLikeJoystick(const JoystickLayout& layout)
{
    if (!layout.absolute.count(ABS_X))
        return false;
    return std::any_of(layout.keys.begin(), layout.keys.end(),
                       [](std::uint16_t code) { return code >= BTN_JOYSTICK && code < BTN_DIGI; });
}

std::string NodeName(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    char name[256] = {};
    const int got = ::ioctl(fd, EVIOCGNAME(sizeof(name) - 1), name);
    ::close(fd);
    return got < 0 ? std::string() : std::string(name);
}

ListedJoystick Listed(const std::string& node, const std::string& byId)
{
    ListedJoystick listed;
    listed.path = byId.empty() ? node : byId;
    listed.id = JoystickID(listed.path);
    listed.name = NodeName(node);
    if (listed.name.empty())
        listed.name = listed.id;
    return listed;
}

// udev's joysticks; false when udev cannot list.
bool ListThroughUdev(std::vector<ListedJoystick>& found)
{
    udev* context = udev_new();
    if (!context)
        return false;
    udev_enumerate* listing = udev_enumerate_new(context);
    bool listed = false;
    if (listing && udev_enumerate_add_match_subsystem(listing, "input") >= 0 &&
        udev_enumerate_add_match_property(listing, "ID_INPUT_JOYSTICK", "1") >= 0 &&
        udev_enumerate_scan_devices(listing) >= 0) {
        listed = true;
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(listing))
        {
            udev_device* device = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
            if (!device)
                continue;
            const char* node = udev_device_get_devnode(device);
            if (node && StartsWith(node, kEventPrefix)) {
                std::string byId;
                udev_list_entry* link = nullptr;
                udev_list_entry_foreach(link, udev_device_get_devlinks_list_entry(device))
                {
                    const char* name = udev_list_entry_get_name(link);
                    if (name && StartsWith(name, kByIdPrefix) && (byId.empty() || name < byId))
                        byId = name;
                }
                found.push_back(Listed(node, byId));
            }
            udev_device_unref(device);
        }
    }
    if (listing)
        udev_enumerate_unref(listing);
    udev_unref(context);
    return listed;
}

// The event nodes that look like controllers, with their by-id links.
void ListByScan(std::vector<ListedJoystick>& found)
{
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<std::string> nodes;
    for (const fs::directory_entry& entry : fs::directory_iterator("/dev/input", error))
        if (StartsWith(entry.path().string(), kEventPrefix))
            nodes.push_back(entry.path().string());
    std::sort(nodes.begin(), nodes.end());
    for (const std::string& node : nodes) {
        const std::unique_ptr<IJoystickNode> opened = OpenEvdevNode(node);
        if (!opened || !LooksLikeJoystick(opened->Layout()))
            continue;
        std::string byId;
        for (const fs::directory_entry& link : fs::directory_iterator(std::string(kByIdPrefix), error)) {
            std::error_code same;
            if (fs::equivalent(link.path(), node, same) && (byId.empty() || link.path().string() < byId))
                byId = link.path().string();
        }
        found.push_back(Listed(node, byId));
    }
}

class CEvdevBus final : public IJoystickBus {
public:
    std::vector<ListedJoystick> List() override
    {
        std::vector<ListedJoystick> found;
        if (!ListThroughUdev(found) || found.empty()) {
            found.clear();
            ListByScan(found);
        }
        std::lock_guard lock(m_lock);
        for (const ListedJoystick& listed : found)
            m_paths[listed.id] = listed.path;
        return found;
    }

    std::unique_ptr<IJoystickNode> Open(const std::string& id) override
    {
        // An id is made from its path: a controller listed once is opened
        // there again without a new listing, so that trying to reopen an
        // unplugged one costs one look at its node.
        {
            std::lock_guard lock(m_lock);
            const auto known = m_paths.find(id);
            if (known != m_paths.end())
                return OpenEvdevNode(known->second);
        }
        for (const ListedJoystick& listed : List())
            if (listed.id == id)
                return OpenEvdevNode(listed.path);
        return nullptr;
    }

private:
    std::mutex m_lock;
    std::map<std::string, std::string> m_paths;
};

}  // namespace

std::string JoystickID(const std::string& path) { return NameBasedGuidText(kJoystickNamespace, path); }

std::unique_ptr<IJoystickNode> OpenEvdevNode(const std::string& path)
{
    // Refuses what is not a character device before opening it: a FIFO
    // named in its place would hold the open.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISCHR(status.st_mode))
        return nullptr;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    libevdev* device = nullptr;
    if (libevdev_new_from_fd(fd, &device) < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<CEvdevNode>(fd, device);
}

std::shared_ptr<IJoystickBus> OpenEvdevJoystickBus() { return std::make_shared<CEvdevBus>(); }

}  // namespace Qev::directx
