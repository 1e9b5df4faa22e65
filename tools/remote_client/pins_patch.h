#pragma once
// The pins patch (tools/remote_client/make_pins_patch.cpp) written by its
// writer into <folder>/patches, with <folder>/media and <folder>/secret
// beside it, for tests that serve it from a console. A test target gets the
// writer and its paths through qev_test_writes_pins_patch().
#include <filesystem>
#include <string>

#include "common/files/test_folder.h"
#include "common/files/test_process.h"

namespace Qev::remote::testing {

class PinsPatch {
public:
    PinsPatch()
    {
        std::filesystem::create_directories(Patches());
        std::filesystem::create_directories(m_folder / "media");
        std::filesystem::create_directories(m_folder / "secret");
        tqc::testing::TestProcess writer({QEV_MAKE_PINS_PATCH, QEV_KERNEL_LIBRARY, Patches() + "/" + kName},
                                         m_folder / "out", m_folder / "err");
        written = writer.Wait() == 0;
    }
    std::string Patches() const { return m_folder / "patches"; }
    std::string Folder() const { return m_folder.Path(); }

    static constexpr const char* kName = "pins.qevx";
    bool written = false;

private:
    tqc::testing::TestFolder m_folder;
};

}  // namespace Qev::remote::testing
