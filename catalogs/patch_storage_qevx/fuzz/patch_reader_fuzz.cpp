// Feeds arbitrary bytes to the patch storage as the text of a patch. Checks
// beside memory safety: a text that does not load leaves the patch empty, and
// a patch that did load saves a document that loads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "catalogs/patch_storage_qevx/testing/storage_fixture.h"
#include "qev/IException.h"

namespace {

using Qev::qevx::testing::StorageTest;

StorageTest& Test()
{
    static auto* test = new StorageTest();
    return *test;
}

bool Load(StorageTest& test, Qev::IPatch* patch, const std::string& text)
{
    try {
        test.storage->LoadPatchFromText(patch, text.c_str(), nullptr);
        return true;
    } catch (const Qev::IException&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StorageTest& test = Test();
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The test services record every event; only this input's are kept.
    auto& events = test.services.inner.events;
    events.messages.clear();
    events.topologyChanges.clear();
    events.parameterChanges.clear();
    events.signatureChanges.clear();
    events.bitmapChanges.clear();
    try {
        test.storage->CanLoadText(text.c_str());
    } catch (const Qev::IException&) {
    }

    Qev::counted<Qev::CPatchImpl> patch = test.NewPatch();
    if (!Load(test, patch.get(), text)) {
        if (!Qev::qevx::testing::Describe(patch.get()).empty())
            std::abort();  // a failed load left objects behind
        return 0;
    }
    char* saved = test.storage->SavePatchToText(patch.get(), nullptr);
    if (!saved)
        std::abort();  // a loaded patch must save
    const std::string document = saved;
    test.storage->FreeTextBuffer(saved);
    Qev::counted<Qev::CPatchImpl> again = test.NewPatch();
    if (!Load(test, again.get(), document))
        std::abort();  // what was saved must load
    return 0;
}
