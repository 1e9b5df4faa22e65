// Feeds arbitrary bytes to the panel as the text of a project file. Checks
// beside memory safety: every item and the menu of a project that loaded write
// elements that read back into items that write the same elements again.
#include "hosts/mobile/core/project/project.h"

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

using namespace Qev::mobile;

// The input's file: on a memory file system where there is one.
const juce::File& inputFile()
{
    static const juce::File file = [] {
        const juce::File shm("/dev/shm");
        const auto folder = shm.isDirectory() ? shm : juce::File::getSpecialLocation(juce::File::tempDirectory);
        return folder.getChildFile("qev_project_fuzz_" + juce::String(static_cast<int>(::getpid())) + ".qevrad");
    }();
    return file;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The item's element reads back into an item that writes it again.
void checkRoundTrip(const SheetItem& item, Sheet& sheet)
{
    const auto written = item.createElement();
    check(written != nullptr);
    const auto again = readSheetItem(*written, 2, &sheet);
    check(again != nullptr);
    check(again->createElement()->isEquivalentTo(written.get(), false));
}

// The toolkit, started by the first input and never ended: at exit its own
// statics may already be gone. A global that is written for certain, so that
// the leak checker finds it held.
juce::ScopedJuceInitialiser_GUI* volatile toolkit = nullptr;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (toolkit == nullptr)
        toolkit = new juce::ScopedJuceInitialiser_GUI;
    check(inputFile().replaceWithData(data, size));
    Project project;
    const bool loaded = project.load(inputFile());
    // The file lives for one input only: nothing is left once the run ends.
    check(inputFile().deleteFile());
    if (!loaded)
        return 0;
    for (const auto& sheet : project.sheets)
        for (const auto& item : sheet->items)
            checkRoundTrip(*item, *sheet);
    const auto menu = project.rootMenu.createElement();
    const auto menuAgain = MenuItem::createFromXml(*menu, 2, nullptr);
    check(menuAgain != nullptr);
    check(menuAgain->createElement()->isEquivalentTo(menu.get(), false));
    findUnresolvedLinks(project);
    return 0;
}
