// Loading and saving patches through patch storages chosen by class ids,
// remembered ids or a search.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/patch/block_signature_impl.h"
#include "kernel/patch/patch_impl.h"
#include "kernel/patch/scheduling_info_impl.h"
#include "kernel/patch/testing/fake_patch_services.h"
#include "kernel/patch/testing/fake_patch_storage.h"
#include "kernel/patch/testing/patch_object_kinds.h"
#include "qev/IScalarDatatypes.h"

namespace Qev::testing {
namespace patch_storage_test {

class PatchStorageTest : public ::testing::Test {
protected:
    PatchStorageTest()
    {
        services.blockClasses["adder"] = &adder;
        AddStorage("base", "qevx", "QEVX", true, true);
        AddStorage("tests", "reader", "READ", true, false);
        AddStorage("tests", "writer", "WRITE", false, true);
    }
    void AddStorage(const char* catalogID, const char* classID, const char* magic, bool canLoad, bool canSave)
    {
        FakePatchServices::StorageEntry entry;
        entry.catalogID = catalogID;
        entry.classID = classID;
        entry.storageClass.reset(
            new CPatchStorageClassImpl(nullptr, classID, classID, "", ".qevx", true, canLoad, canSave));
        auto shared = files;
        const std::string format = magic;
        entry.create = [shared, format](const OBJECT_CREATIONCTX* context) -> IPatchStorage* {
            return new FakePatchStorage(context, shared, format);
        };
        services.storages.push_back(std::move(entry));
    }
    counted<CPatchImpl> NewPatch() { return counted<CPatchImpl>(new CPatchImpl(&services, Kernel())); }
    static IKernel* Kernel()
    {
        static int kernel = 0;
        return reinterpret_cast<IKernel*>(&kernel);
    }
    // A patch of three blocks, two links, a patch pin and changed parameters.
    counted<CPatchImpl> BuildPatch()
    {
        counted<CPatchImpl> patch = NewPatch();
        patch->BeginUpdate();
        for (const char* label : {"source", "middle", "sink"}) {
            counted<IBlock> block(services.CreateBlock("tests", "adder"));
            dynamic_cast<IBlockOperations*>(block.get())->InitInstance(nullptr, nullptr, nullptr);
            patch->AddBlock(block.get(), label);
        }
        auto pin = [&](const char* label, bool output, const char* id) {
            auto& signature = *dynamic_cast<CBlockSignatureImpl*>(
                dynamic_cast<IBlockOperations*>(patch->GetBlock(label))->GetSignature());
            return output ? signature.GetOutputs()->GetItem(id)->GetPin() : signature.GetInputs()->GetItem(id)->GetPin();
        };
        patch->Link(pin("source", true, "out"), pin("middle", false, "a"));
        patch->Link(pin("middle", true, "real"), pin("sink", false, "b"));
        patch->AddPatchPin()->SetName("bus");
        patch->Link(pin("sink", true, "out"), patch->GetPatchPins()->GetAt(0));
        counted<IDatatype> value(services.CreateDatatype("kernel", "int"));
        dynamic_cast<IInt*>(value.get())->SetValue(12);
        patch->SetBlockParameterValue(patch->GetBlock("middle"), "gain", value.get());
        counted<IDatatype> off(services.CreateDatatype("kernel", "bool"));
        patch->SetBlockParameterValue(patch->GetBlock("sink"), "kernel::active_status", off.get());
        patch->EndUpdate();
        return patch;
    }
    std::string TextOf(CPatchImpl& patch)
    {
        char* text = patch.SavePatchToText(nullptr, "base", "qevx");
        std::string result = text;
        patch.FreeTextBuffer(text, "base", "qevx");
        return result;
    }

    FakePatchServices services;
    FakeBlockClass adder{"adder"};
    std::shared_ptr<FakePatchStorage::Files> files = std::make_shared<FakePatchStorage::Files>();
};

TEST_F(PatchStorageTest, SavedAndLoadedPatchEqualsTheOriginal)
{
    counted<CPatchImpl> original = BuildPatch();
    original->SavePatch("a.qevx", "", "");  // the kernel's default storage
    EXPECT_EQ(original->GetPathnameString(), "a.qevx");
    EXPECT_EQ(original->GetStorageClassID(), "qevx");

    counted<CPatchImpl> loaded = NewPatch();
    services.events.topologyChanges.clear();
    loaded->LoadPatch("a.qevx", nullptr, nullptr);
    EXPECT_EQ(services.events.topologyChanges.size(), 1u);
    EXPECT_EQ(TextOf(*loaded), (*files)["a.qevx"]);
    // The loaded objects themselves, not what the storage writes of them.
    std::vector<std::string> labels;
    for (std::int32_t i = 0; i < loaded->GetBlocks()->GetCount(); ++i)
        labels.push_back(loaded->GetBlockLabel(loaded->GetBlocks()->GetAt(i)));
    EXPECT_EQ(labels, (std::vector<std::string>{"source", "middle", "sink"}));
    auto* middle = dynamic_cast<IBlockOperations*>(loaded->GetBlock("middle"));
    auto& middlePins = dynamic_cast<IBlockSignatureOperations&>(*middle->GetSignature());
    EXPECT_EQ(ValueText(middlePins.GetParameter("gain")->GetDatatype()), "12");
    std::vector<std::string> links;
    for (std::int32_t i = 0; i < loaded->GetLinks()->GetCount(); ++i) {
        ILink* link = loaded->GetLinks()->GetAt(i);
        const auto end = [&](IPin* pin) -> std::string {
            if (auto* patchPin = dynamic_cast<IPatchPin*>(pin))
                return std::string("pin ") + patchPin->GetName();
            auto* blockPin = dynamic_cast<IBlockPin*>(pin);
            return std::string(loaded->GetBlockLabel(blockPin->GetBlock())) + "." +
                   blockPin->GetPinSignature()->GetID();
        };
        links.push_back(end(link->GetSourcePin()) + " -> " + end(link->GetTargetPin()));
    }
    EXPECT_EQ(links, (std::vector<std::string>{"source.out -> middle.a", "middle.real -> sink.b",
                                               "sink.out -> pin bus"}));
    // The stored standard parameters reached the scheduling infos.
    auto* sink = dynamic_cast<IBlockOperations*>(loaded->GetBlock("sink"));
    EXPECT_FALSE(dynamic_cast<CBlockSchedulingInfoImpl*>(sink->GetSchedulingInfo())->IsActive());
    EXPECT_EQ(loaded->GetStorageCatalogID(), "base");
}

TEST_F(PatchStorageTest, TextAndBinaryForms)
{
    counted<CPatchImpl> original = BuildPatch();
    const std::string text = TextOf(*original);
    counted<CPatchImpl> pasted = NewPatch();
    pasted->LoadPatchFromText(text.c_str(), nullptr, nullptr, nullptr);  // found by CanLoadText
    EXPECT_EQ(TextOf(*pasted), text);
    EXPECT_EQ(pasted->GetPathnameString(), "");
    EXPECT_EQ(pasted->GetStorageClassID(), "");

    PATCH_BINARY_BUFFER buffer = original->SavePatchToBinary(nullptr, "base", "qevx");
    ASSERT_NE(buffer.buffer, nullptr);
    counted<CPatchImpl> fromBinary = NewPatch();
    counted<CObjectCollectionImpl<IObject>> added(new CObjectCollectionImpl<IObject>);
    fromBinary->LoadPatchFromBinary(buffer.buffer, buffer.size, added.get(), nullptr, nullptr);
    original->FreeBinaryBuffer(buffer.buffer, buffer.size, "base", "qevx");
    EXPECT_EQ(KindsOf(added.get()), "block block block pin link link link");
    EXPECT_EQ(TextOf(*fromBinary), text);
}

TEST_F(PatchStorageTest, APasteAppliesTheStandardParametersOfTheObjectsItCreatedOnly)
{
    counted<CPatchImpl> patch = NewPatch();
    counted<IBlock> old(services.CreateBlock("tests", "adder"));
    auto* oldBlock = dynamic_cast<IBlockOperations*>(old.get());
    oldBlock->InitInstance(nullptr, nullptr, nullptr);
    patch->AddBlock(old.get(), "old");
    // A stored value that the scheduling info has not taken yet.
    auto& oldSignature = *dynamic_cast<CBlockSignatureImpl*>(oldBlock->GetSignature());
    dynamic_cast<IBool*>(oldSignature.GetActiveStatusParameter()->GetDatatype())->SetValue(false);
    const auto active = [](IBlock* block) {
        return dynamic_cast<CBlockSchedulingInfoImpl*>(dynamic_cast<IBlockOperations*>(block)->GetSchedulingInfo())
            ->IsActive();
    };

    const std::string text = "QEVX\nblock adder pasted\nparam pasted kernel::active_status 0\npin bus\n"
                             "link pasted out out @ pin 0\n";
    counted<CObjectCollectionImpl<IObject>> created(new CObjectCollectionImpl<IObject>);
    patch->LoadPatchFromText(text.c_str(), created.get(), "base", "qevx");
    EXPECT_EQ(KindsOf(created.get()), "block pin link");
    EXPECT_FALSE(active(patch->GetBlock("pasted")));
    EXPECT_TRUE(active(old.get()));  // not created by the paste

    patch->LoadPatchFromText("QEVX\n", nullptr, "base", "qevx");  // no collection: every block
    EXPECT_FALSE(active(old.get()));
}

TEST_F(PatchStorageTest, StorageChoice)
{
    counted<CPatchImpl> original = BuildPatch();
    // Saved by a storage that can only save: not remembered.
    original->SavePatch("w.txt", "tests", "writer");
    EXPECT_EQ(original->GetStorageClassID(), "");
    EXPECT_EQ((*files)["w.txt"].substr(0, 6), "WRITE\n");

    // Only one id given counts as none: the search finds the reader.
    (*files)["r.txt"] = "READ\nblock adder only\n";
    counted<CPatchImpl> patch = NewPatch();
    patch->LoadPatch("r.txt", "tests", nullptr);
    EXPECT_TRUE(patch->HasBlock("only"));
    EXPECT_EQ(patch->GetStorageClassID(), "");

    // A class that cannot load or save refuses, and says so.
    EXPECT_EQ(ThrownText([&] { patch->LoadPatch("w.txt", "tests", "writer"); }),
              "LoadPatch( pathname = \"w.txt\", patchStorageCatalogId_ = \"tests\", patchStorageClassId_ = "
              "\"writer\" ) -- no suitable patchstorage found\n");
    EXPECT_EQ(services.logger.lines.back().first, 3);
    EXPECT_NE(ThrownText([&] { patch->SavePatch("x", "tests", "reader"); }), "");
    EXPECT_NE(ThrownText([&] { patch->LoadPatch("missing.txt", nullptr, nullptr); }), "");
    EXPECT_NE(ThrownText([&] { patch->LoadPatch("x", "nowhere", "nothing"); }), "");

    // A load after a remembered one uses the remembered class.
    counted<CPatchImpl> remembered = NewPatch();
    original->SavePatch("q.qevx", "base", "qevx");
    remembered->LoadPatch("q.qevx", nullptr, nullptr);
    EXPECT_EQ(remembered->GetStorageClassID(), "qevx");
    (*files)["r2.txt"] = (*files)["q.qevx"];
    remembered->Clear();
    remembered->LoadPatch("r2.txt", nullptr, nullptr);
    EXPECT_TRUE(remembered->HasBlock("middle"));
}

TEST_F(PatchStorageTest, AFailingStorageStillClosesTheBracket)
{
    (*files)["bad.qevx"] = "QEVX\nblock adder kept\nfail\n";
    counted<CPatchImpl> patch = NewPatch();
    services.events.topologyChanges.clear();
    EXPECT_EQ(ThrownText([&] { patch->LoadPatch("bad.qevx", "base", "qevx"); }),
              "The patch file has syntax errors");
    EXPECT_EQ(services.events.topologyChanges.size(), 1u);
    EXPECT_TRUE(patch->HasBlock("kept"));  // what the storage added stays
    EXPECT_EQ(patch->GetPathnameString(), "");
    EXPECT_EQ(patch->GetStorageClassID(), "");
}

TEST_F(PatchStorageTest, PatchStorageClassKeepsItsAttributes)
{
    CPatchStorageClassImpl storageClass(nullptr, "qevx", "XML", "Patches", "*.qevx", true, true, false);
    EXPECT_STREQ(storageClass.GetFileExtensions(), "*.qevx");
    EXPECT_TRUE(storageClass.IsTextFormat());
    EXPECT_TRUE(storageClass.CanLoad());
    EXPECT_FALSE(storageClass.CanSave());
    EXPECT_STREQ(storageClass.GetName(), "XML");
}

}  // namespace patch_storage_test
}  // namespace Qev::testing
