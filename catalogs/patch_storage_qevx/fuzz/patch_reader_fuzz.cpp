// Feeds arbitrary bytes to the patch storage as the text of a patch. Checks
// beside memory safety: a text that does not load leaves the patch and the
// collection of created objects empty; one that loads hands every object of
// the patch's top level to that collection, once, so that the collection as a
// selection saves the whole patch; and a patch that did load saves a document
// that loads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "catalogs/patch_storage_qevx/testing/storage_fixture.h"
#include "kernel/objects/collection_impl.h"
#include "qev/IException.h"

namespace {

using Qev::qevx::testing::StorageTest;

StorageTest& Test()
{
    static auto* test = new StorageTest();
    return *test;
}

bool Load(StorageTest& test, Qev::IPatch* patch, const std::string& text,
          Qev::IPatchObjectCollection* created = nullptr)
{
    try {
        test.storage->LoadPatchFromText(patch, text.c_str(), created);
        return true;
    } catch (const Qev::IException&) {
        return false;
    }
}

// The blocks, patch pins, custom objects and links of the patch's own level.
std::int32_t TopLevelCount(Qev::IPatch* patch)
{
    return patch->GetBlocks()->GetCount() + patch->GetPatchPins()->GetCount() +
           patch->GetCustomObjects()->GetCount() + patch->GetLinks()->GetCount();
}

std::string Saved(StorageTest& test, Qev::IPatch* patch, Qev::IPatchObjectCollection* selection)
{
    char* saved = test.storage->SavePatchToText(patch, selection);
    if (!saved)
        std::abort();  // a loaded patch must save
    const std::string document = saved;
    test.storage->FreeTextBuffer(saved);
    return document;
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
    Qev::counted<Qev::CObjectCollectionImpl<Qev::IObject>> created(new Qev::CObjectCollectionImpl<Qev::IObject>);
    if (!Load(test, patch.get(), text, created.get())) {
        if (!Qev::qevx::testing::Describe(patch.get()).empty() || !created->IsEmpty())
            std::abort();  // a failed load left objects behind
        return 0;
    }
    if (created->GetCount() != TopLevelCount(patch.get()))
        std::abort();  // an object of the patch missing from the collection, or one twice
    const std::string document = Saved(test, patch.get(), nullptr);
    if (Saved(test, patch.get(), created.get()) != document)
        std::abort();  // the created objects are not the whole patch
    Qev::counted<Qev::CPatchImpl> again = test.NewPatch();
    if (!Load(test, again.get(), document))
        std::abort();  // what was saved must load
    return 0;
}
