#pragma once
// A file system of a few bytes of the test's own, for writes that a full disk
// refuses ("No space left on device"): a tmpfs of the size given mounted on
// a new folder, unmounted (and the folder removed) at the end. The mount is
// made in a mount namespace of the test process's own (made by the first
// SmallDisk, from the test's main thread; the programs the test starts
// share it), so that a test that crashes or a child that ends without its
// destructors leaves no mount behind once the process ends. Mounting needs
// the right to (root); without it Reason() says why and Path() is empty.
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tqc::testing {

class SmallDisk {
 public:
    // On `folder` (made when missing), `bytes` rounded up to whole pages.
    SmallDisk(const std::string& folder, std::uint64_t bytes)
    {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        if (const std::string refused = OwnNamespace(); !refused.empty()) {
            m_reason = refused;
            return;
        }
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            m_reason = "no file system of the test's own (mount: " + std::string(std::strerror(errno)) + ")";
            return;
        }
        m_path = folder;
    }
    ~SmallDisk()
    {
        if (m_path.empty())
            return;
        ::umount2(m_path.c_str(), MNT_DETACH);
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const std::string& Path() const { return m_path; }
    const std::string& Reason() const { return m_reason; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    // Fills what is left with a file of its own, so that the next write is
    // refused.
    void Fill() const
    {
        std::ofstream filler(m_path + "/filler", std::ios::binary | std::ios::app);
        const std::vector<char> block(4096, 'f');
        // Whole pages: a tmpfs gives its room a page at a time.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }

 private:
    // The process's own mount namespace, its mounts kept from the machine's:
    // "" once there, else why not.
    static std::string OwnNamespace()
    {
        static const std::string refused = [] {
            if (::unshare(CLONE_NEWNS) != 0)
                return "no mount namespace of the test's own (unshare: " + std::string(std::strerror(errno)) + ")";
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return "no mount namespace of the test's own (mount: " + std::string(std::strerror(errno)) + ")";
            return std::string();
        }();
        return refused;
    }

    std::string m_path;
    std::string m_reason;
};

}  // namespace tqc::testing
