#include "kernel/patch/testing/fake_patch_storage.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "kernel/patch/block_signature_impl.h"
#include "kernel/patch/testing/fake_patch_services.h"

namespace Qev::testing {

namespace {

IBlockSignatureOperations& SignatureOf(IBlock* block)
{
    return *dynamic_cast<IBlockSignatureOperations*>(dynamic_cast<IBlockOperations*>(block)->GetSignature());
}

// "<label> <kind> <id>" of a pin; patch pins are "@ pin <index>".
std::string PinAddress(IPatch& patch, IPin* pin)
{
    if (auto* patchPin = dynamic_cast<IPatchPin*>(pin))
        return "@ pin " + std::to_string(patch.GetPatchPins()->IndexOf(patchPin->GetInstanceID()));
    auto* blockPin = dynamic_cast<IBlockPin*>(pin);
    IBlockPinSignature* signature = blockPin->GetPinSignature();
    const char* kind = dynamic_cast<IInputPinSignature*>(signature)       ? "in"
                       : dynamic_cast<IOutputPinSignature*>(signature)    ? "out"
                       : dynamic_cast<IParameterPinSignature*>(signature) ? "param"
                       : dynamic_cast<ISyncInPinSignature*>(signature)    ? "syncin"
                                                                          : "syncout";
    return std::string(patch.GetBlockLabel(blockPin->GetBlock())) + " " + kind + " " + signature->GetID();
}

IPin* FindPin(IPatch& patch, const std::string& label, const std::string& kind, const std::string& id)
{
    if (label == "@")
        return patch.GetPatchPins()->GetAt(std::stoi(id));
    IBlockSignatureOperations& signature = SignatureOf(patch.GetBlock(label.c_str()));
    if (kind == "in")
        return signature.GetInputs()->GetItem(id.c_str())->GetPin();
    if (kind == "out")
        return signature.GetOutputs()->GetItem(id.c_str())->GetPin();
    if (kind == "param")
        return signature.GetParameter(id.c_str())->GetPin();
    if (kind == "syncin")
        return signature.GetSyncInSignature()->GetPin();
    return signature.GetSyncOutSignature()->GetPin();
}

char* CopyText(const std::string& text)
{
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

void Created(IPatchObjectCollection* created, IObject* object)
{
    if (created)
        created->Add(object);
}

const char* kSaved[] = {"kernel::active_status", "kernel::sync_in_mode", "kernel::run_level", "kernel::log_level"};

}  // namespace

FakePatchStorage::FakePatchStorage(const OBJECT_CREATIONCTX* context, std::shared_ptr<Files> files,
                                   std::string magic)
    : CObjectImpl(context), m_files(std::move(files)), m_magic(std::move(magic))
{
}

bool FakePatchStorage::CanLoadText(const char* text)
{
    return text && std::strncmp(text, m_magic.c_str(), m_magic.size()) == 0 && text[m_magic.size()] == '\n';
}

bool FakePatchStorage::CanLoadFile(const char* pathname)
{
    const auto found = m_files->find(pathname ? pathname : "");
    return found != m_files->end() && CanLoadText(found->second.c_str());
}

bool FakePatchStorage::CanLoadBinary(const void* buffer, std::int32_t size)
{
    return buffer && size > 0 && CanLoadText(std::string(static_cast<const char*>(buffer), size).c_str());
}

std::string FakePatchStorage::Write(IPatch& patch)
{
    std::ostringstream out;
    out << m_magic << "\n";
    IObjectCollection<IBlock>* blocks = patch.GetBlocks();
    for (std::int32_t i = 0; i < blocks->GetCount(); ++i) {
        IBlock* block = blocks->GetAt(i);
        const char* label = patch.GetBlockLabel(block);
        out << "block " << block->GetClass()->GetID() << " " << label << "\n";
        IBlockSignatureOperations& signature = SignatureOf(block);
        std::vector<IParameterPinSignature*> parameters;
        for (const char* id : kSaved)
            parameters.push_back(signature.GetParameter(id));
        for (std::int32_t p = 0; p < signature.GetParameters()->GetCount(); ++p)
            parameters.push_back(signature.GetParameters()->GetAt(p));
        for (IParameterPinSignature* parameter : parameters) {
            const std::string value = ValueText(parameter->GetDatatype());
            if (value != "<null>")
                out << "param " << label << " " << parameter->GetID() << " " << value << "\n";
        }
    }
    for (std::int32_t i = 0; i < patch.GetPatchPins()->GetCount(); ++i)
        out << "pin " << patch.GetPatchPins()->GetAt(i)->GetName() << "\n";
    ILinkCollection* links = patch.GetLinks();
    for (std::int32_t i = 0; i < links->GetCount(); ++i)
        out << "link " << PinAddress(patch, links->GetAt(i)->GetSourcePin()) << " "
            << PinAddress(patch, links->GetAt(i)->GetTargetPin()) << "\n";
    return out.str();
}

void FakePatchStorage::Read(IPatch& patch, const std::string& text, IPatchObjectCollection* created)
{
    if (!CanLoadText(text.c_str()))
        throw CLogicExceptionImpl("The patch file has syntax errors");
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    IKernelServices* services = GetKernelServices();
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "block") {
            std::string classID, label;
            words >> classID >> label;
            counted<IBlock> block(services->CreateBlock("tests", classID.c_str()));
            dynamic_cast<IBlockOperations*>(block.get())->InitInstance(nullptr, nullptr, nullptr);
            patch.AddBlock(block.get(), label.c_str());
            Created(created, block.get());
        } else if (kind == "param") {
            std::string label, id, value;
            words >> label >> id >> value;
            IParameterPinSignature* parameter = SignatureOf(patch.GetBlock(label.c_str())).GetParameter(id.c_str());
            if (!parameter->GetDatatype()->UnserializeFromText(value.c_str()))
                throw CLogicExceptionImpl("Bad value");
        } else if (kind == "pin") {
            std::string name;
            words >> name;
            IPatchPin* pin = patch.AddPatchPin();
            pin->SetName(name.c_str());
            Created(created, pin);
        } else if (kind == "link") {
            std::string a[6];
            for (std::string& word : a)
                words >> word;
            Created(created, patch.Link(FindPin(patch, a[0], a[1], a[2]), FindPin(patch, a[3], a[4], a[5])));
        } else if (kind == "fail") {
            throw CLogicExceptionImpl("The patch file has syntax errors");
        }
    }
}

void FakePatchStorage::LoadPatch(IPatch* patch, const char* pathname)
{
    const auto found = m_files->find(pathname ? pathname : "");
    if (found == m_files->end())
        throw CLogicExceptionImpl("The specified patch file doesn't exist");
    Read(*patch, found->second, nullptr);
}

void FakePatchStorage::SavePatch(IPatch* patch, const char* pathname) { (*m_files)[pathname] = Write(*patch); }

char* FakePatchStorage::SavePatchToText(IPatch* patch, IPatchObjectCollection*) { return CopyText(Write(*patch)); }

void FakePatchStorage::LoadPatchFromText(IPatch* patch, const char* text, IPatchObjectCollection* created)
{
    Read(*patch, text ? text : "", created);
}

void FakePatchStorage::SavePatchToBinary(PATCH_BINARY_BUFFER* buffer, IPatch* patch, IPatchObjectCollection*)
{
    const std::string text = Write(*patch);
    buffer->buffer = CopyText(text);
    buffer->size = static_cast<std::int32_t>(text.size());
}

void FakePatchStorage::LoadPatchFromBinary(IPatch* patch, const void* buffer, std::int32_t size,
                                           IPatchObjectCollection* created)
{
    Read(*patch, std::string(static_cast<const char*>(buffer), size), created);
}

void FakePatchStorage::FreeTextBuffer(char* text) { std::free(text); }

void FakePatchStorage::FreeBinaryBuffer(void* buffer, std::int32_t) { std::free(buffer); }

}  // namespace Qev::testing
