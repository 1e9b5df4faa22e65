#include "catalogs/rgbd_common/datatypes/k_user.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "catalogs/rgbd_common/datatypes/user_tokens.h"
#include "kernel/datatypes/binary_form.h"
#include "kernel/datatypes/nested_blocks.h"
#include "kernel/datatypes/number_texts.h"
#include "kernel/objects/init_info_impl.h"
#include "qev/IInitInfos.h"
#include "sdk/typed_access.h"

namespace Qev {

namespace {

constexpr const char* kSkeleton2DKey = "User_Serialized_Silhouette_2D_Coordinates";
constexpr const char* kSkeleton3DKey = "User_Serialized_Silhouette_3D_Coordinates";
constexpr const char* kBlobKey = "User_Serialized_Blob";
constexpr const char* kStatusKey = "User_Serialized_Status";
constexpr const char* kGesturesKey = "User_Serialized_Gestures";
constexpr const char* kFace2DKey = "User_Serialized_Face_2D_Coordinates";
constexpr const char* kFace3DKey = "User_Serialized_Face_3D_Coordinates";
constexpr const char* kAnimationUnitsKey = "User_Serialized_Face_Animation_Units";
// The first token of the binary form of a user that has no text form.
constexpr std::string_view kBlocksKey = "User_Serialized_Blocks";

constexpr const char* kCopyWithoutInitInfo = "Blob2d cannot be copied becaues it has not been initialised yet";
constexpr const char* kCopyFromUninitialised = "Blob2d cannot be copied from an uninitialised datatype";
constexpr const char* kCopyOtherInitInfo = "Blob2d cannot be copied from a datatype with different InitInfo";
constexpr const char* kReadWithoutInitInfo = "Blob2d cannot be unserialized becaues it has not been initialised yet";
constexpr const char* kReadOtherInitInfo = "Blob2d cannot be unserialized from a datatype with different InitInfo";
constexpr const char* kInitAfterDone = "K_User cannot be initialised: its init info was released by Done.\n";
constexpr const char* kNoTextForm =
    "The K_User cannot be written as text: %s holds \"*\", which the text form takes as a quote mark.\n";

constexpr const char* kBaseCatalog = "base";
constexpr const char* kKernelCatalog = "kernel";

// What the kernel services made; a logic exception when they made nothing
// (a catalog that is not loaded).
template <class T>
counted<T> Required(counted<T> made, const char* what, const char* catalogID, const char* classID)
{
    if (!made)
        throw CLogicExceptionImpl("K_User: the kernel services made no %s (\"%s\", \"%s\").\n", what, catalogID,
                                  classID);
    return made;
}

template <class T>
counted<T> Make(IKernelServices* services, const char* catalogID, const char* classID)
{
    return Required(CreateDatatypeAs<T>(services, catalogID, classID), "datatype", catalogID, classID);
}

template <class T>
counted<T> MakeInitInfo(IKernelServices* services, const char* catalogID, const char* classID)
{
    return Required(CreateDatatypeInitInfoAs<T>(services, catalogID, classID), "init info of", catalogID, classID);
}

// A kernel labelled set whose elements are of the kernel class.
counted<ILabelledSet> MakeKernelSet(IKernelServices* services, const char* elementClassID)
{
    counted<ILabelledSet> set = Make<ILabelledSet>(services, kKernelCatalog, "labeled_set");
    counted<ILabelledSetInitInfo> info = MakeInitInfo<ILabelledSetInitInfo>(services, kKernelCatalog, "labeled_set");
    info->SetCatalogID(kKernelCatalog);
    info->SetClassID(elementClassID);
    set->Init(info.get());
    return set;
}

// The text of a member ("" for none).
std::string TextOf(ISerialize& member)
{
    char* text = member.SerializeAsText();
    std::string result = text ? text : "";
    if (text)
        member.FreeSerializeText(text);
    return result;
}

bool ReadInt(const std::string& token, std::int32_t& value) { return datatypes::ParseInt32(token, value); }

// A label of the set that holds a quote mark, or null.
const char* QuotedLabel(ILabelledSet& set)
{
    struct Finder final : ILabelledCollectionConstVisitor<IDatatype> {
        const char* found = nullptr;
        bool Visit(const char* label, IDatatype*) override
        {
            if (label && !rgbd::IsWritableToken(label))
                found = label;
            return !found;
        }
    } finder;
    static_cast<const ILabelledSet&>(set).Accept(&finder);
    return finder.found;
}

// ---- Parts of the block form
template <class T>
void AppendValue(std::string& form, const T& value)
{
    form.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void AppendPart(std::string& form, const std::string& body)
{
    AppendValue(form, static_cast<std::uint32_t>(body.size()));
    form += body;
}

// The bytes of a member's block ("" for none).
std::string BlockBytes(ISerialize& member)
{
    SERIALIZATION_BUFFER* block = member.Serialize();
    if (!block)
        return {};
    std::string bytes(reinterpret_cast<const char*>(SerializationBufferData(block)), block->size);
    member.FreeSerializeBuffer(block);
    return bytes;
}

// A set's items, each its label, its catalog id and its class id (each
// ended by a zero byte) and its block as a part: every label is carried
// whole, whatever the set's own forms carry.
std::string SetRecords(ILabelledSet& set)
{
    struct Writer final : ILabelledCollectionConstVisitor<IDatatype> {
        std::string records;
        bool Visit(const char* label, IDatatype* item) override
        {
            const IObjectClass* itemClass = item ? item->GetClass() : nullptr;
            for (const char* text : {label ? label : "", GetObjectClassCatalogID(itemClass),
                                     itemClass && itemClass->GetID() ? itemClass->GetID() : ""}) {
                records += text;
                records += '\0';
            }
            AppendPart(records, item ? BlockBytes(*item) : std::string());
            return true;
        }
    } writer;
    static_cast<const ILabelledSet&>(set).Accept(&writer);
    return std::move(writer.records);
}

// A text ended by a zero byte within the reader's bytes.
bool ReadZeroEnded(datatypes::PayloadReader& reader, std::string& text)
{
    const auto* start = reinterpret_cast<const char*>(reader.Position());
    const void* end = std::memchr(start, '\0', reader.Left());
    if (!end)
        return false;
    const std::size_t length = static_cast<const char*>(end) - start;
    text.assign(start, length);
    reader.Take(length + 1);
    return true;
}

// The items of SetRecords into an empty set; false for a record that is cut
// short, names a class the kernel services make not, or whose block its item
// refuses.
bool ReadSetRecords(IKernelServices* services, const SERIALIZATION_BUFFER& part, ILabelledSet& set)
{
    datatypes::PayloadReader reader(&part);
    while (reader.Left() > 0) {
        std::string label, catalogID, classID;
        if (!ReadZeroEnded(reader, label) || !ReadZeroEnded(reader, catalogID) || !ReadZeroEnded(reader, classID))
            return false;
        const datatypes::OwnedBlock block = datatypes::TakePart(reader);
        if (!block)
            return false;
        counted<IDatatype> item(services->CreateDatatype(catalogID.c_str(), classID.c_str()));
        if (!item || (block->size > 0 && !item->Unserialize(block.get())))
            return false;
        const counted<ILabelledSet::iterator_type> inserted(set.Insert(label.c_str(), item.get()));
    }
    return true;
}

}  // namespace

CK_UserImpl::CK_UserImpl(const OBJECT_CREATIONCTX* context) : CDatatypeImpl(context)
{
    m_members = MakeMembers(nullptr);
    m_initInfo = MakeInitInfo<IK_UserInitInfo>(GetKernelServices(), rgbd::kCatalogID, rgbd::kUserClassID);
}

CK_UserImpl::Members CK_UserImpl::MakeMembers(IBlob2D* like)
{
    IKernelServices* services = GetKernelServices();
    Members members;
    members.blob = Make<IBlob2D>(services, kBaseCatalog, "blob2d");
    std::int32_t width = 0, height = 0;
    if (like)
        like->GetImageSize(&width, &height);
    if (width > 0 && height > 0)
        members.blob->Init(like->GetInitInfo());
    members.skeleton3D = Make<ILabelledSet>(services, kBaseCatalog, "base_geometric_labelled_set_3d_double");
    members.skeleton2D = Make<ILabelledSet>(services, kBaseCatalog, "geometric_labelled_set_2d_double");
    members.status = Make<IInt>(services, kKernelCatalog, "int");
    members.face3D = Make<ILabelledSet>(services, kBaseCatalog, "base_geometric_labelled_set_3d_double");
    members.face2D = Make<ILabelledSet>(services, kBaseCatalog, "geometric_labelled_set_2d_double");
    members.gestures = MakeKernelSet(services, "int");
    members.animationUnits = MakeKernelSet(services, "double");
    return members;
}

void CK_UserImpl::SwapMembers(Members& a, Members& b, bool withBlob)
{
    if (withBlob)
        a.blob->Swap(b.blob.get());
    a.skeleton3D->Swap(b.skeleton3D.get());
    a.skeleton2D->Swap(b.skeleton2D.get());
    a.status->Swap(b.status.get());
    a.face3D->Swap(b.face3D.get());
    a.face2D->Swap(b.face2D.get());
    a.gestures->Swap(b.gestures.get());
    a.animationUnits->Swap(b.animationUnits.get());
}

void CK_UserImpl::Init(IDatatypeInitInfo* initInfo)
{
    if (!m_initInfo)
        throw CLogicExceptionImpl(kInitAfterDone);
    if (initInfo)
        m_initInfo->CopyFrom(initInfo);
    counted<IBlob2DInitInfo> blobInfo = MakeInitInfo<IBlob2DInitInfo>(GetKernelServices(), kBaseCatalog, "blob2d");
    blobInfo->SetOriginWidth(m_initInfo->GetOriginWidth());
    blobInfo->SetOriginHeight(m_initInfo->GetOriginHeight());
    m_members.blob->Init(blobInfo.get());
}

void CK_UserImpl::Clear()
{
    m_members.skeleton2D->Clear();
    m_members.skeleton3D->Clear();
    m_members.blob->Clear();
    m_members.status->SetValue(kUserOutOfSight);
    m_members.face2D->Clear();
    m_members.face3D->Clear();
    m_members.animationUnits->Clear();
    m_members.gestures->Clear();
}

void CK_UserImpl::SetBlob(IBlob2D* blob)
{
    m_members.blob->Clear();
    m_members.blob->CopyFrom(blob);
}

// ---- Copies ------------------------------------------------------------------------------

void CK_UserImpl::CopyFrom(ISerialize* other)
{
    if (!other)
        throw CLogicExceptionImpl("Null pointer to serializable object.\n");
    IK_User& source = *CheckCastResult(dynamic_cast<IK_User*>(other));
    if (&source == static_cast<IK_User*>(this))
        return;
    if (!m_initInfo)
        throw CLogicExceptionImpl(kCopyWithoutInitInfo);
    IDatatypeInitInfo* sourceBlobInfo = source.GetBlob()->GetInitInfo();
    if (!sourceBlobInfo)
        throw CLogicExceptionImpl(kCopyFromUninitialised);
    IDatatypeInitInfo* blobInfo = m_members.blob->GetInitInfo();
    if (!blobInfo || !blobInfo->IsEqual(sourceBlobInfo))
        throw CLogicExceptionImpl(kCopyOtherInitInfo);
    m_members.skeleton2D->CopyFrom(source.GetSkeleton2D());
    m_members.skeleton3D->CopyFrom(source.GetSkeleton3D());
    m_members.gestures->CopyFrom(source.GetGestures());
    m_members.face2D->CopyFrom(source.GetFace2D());
    m_members.face3D->CopyFrom(source.GetFace3D());
    m_members.animationUnits->CopyFrom(source.GetAnimationUnits());
    m_members.status->SetValue(source.GetStatus());
    m_members.blob->Clear();
    m_members.blob->CopyFrom(source.GetBlob());
}

// ---- Text form ---------------------------------------------------------------------------

bool CK_UserImpl::WriteTokens(std::vector<std::string>& tokens, std::string& refusal)
{
    const auto member = [&](const char* key, ILabelledSet& set, const char* what) {
        const std::int32_t count = set.GetCount();
        tokens.emplace_back(key);
        tokens.push_back(datatypes::FormatInt(count));
        if (count <= 0)
            return true;
        std::string text = TextOf(set);
        if (rgbd::IsWritableToken(text)) {
            tokens.push_back(std::move(text));
            return true;
        }
        const char* label = QuotedLabel(set);
        refusal = label ? "the label \"" + std::string(label) + "\" of its " + what : std::string("its ") + what;
        return false;
    };
    if (!member(kSkeleton2DKey, *m_members.skeleton2D, "2D skeleton") ||
        !member(kSkeleton3DKey, *m_members.skeleton3D, "3D skeleton"))
        return false;
    IBlob2D& blob = *m_members.blob;
    std::int32_t originWidth = 0, originHeight = 0;
    blob.GetImageSize(&originWidth, &originHeight);
    tokens.emplace_back(kBlobKey);
    for (const std::int32_t number : {originWidth, originHeight, blob.GetWidth(), blob.GetHeight()})
        tokens.push_back(datatypes::FormatInt(number));
    if (blob.GetWidth() > 0 && blob.GetHeight() > 0)
        tokens.push_back(TextOf(blob));
    tokens.emplace_back(kStatusKey);
    tokens.push_back(TextOf(*m_members.status));
    return member(kGesturesKey, *m_members.gestures, "gestures") &&
           member(kFace2DKey, *m_members.face2D, "2D face points") &&
           member(kFace3DKey, *m_members.face3D, "3D face points") &&
           member(kAnimationUnitsKey, *m_members.animationUnits, "animation units");
}

char* CK_UserImpl::SerializeAsText()
{
    std::vector<std::string> tokens;
    std::string refusal;
    if (!WriteTokens(tokens, refusal))
        throw CLogicExceptionImpl(kNoTextForm, refusal.c_str());
    return datatypes::DuplicateText(rgbd::JoinTokens(tokens));
}

void CK_UserImpl::CheckBlobOrigin(std::int32_t width, std::int32_t height) const
{
    if (!m_initInfo)
        throw CLogicExceptionImpl(kReadWithoutInitInfo);
    if (m_initInfo->GetOriginWidth() != width || m_initInfo->GetOriginHeight() != height)
        throw CLogicExceptionImpl(kReadOtherInitInfo);
}

bool CK_UserImpl::ReadTokens(const std::vector<std::string>& tokens, Members& read, bool& blobRead)
{
    const std::array<std::pair<const char*, ILabelledSet*>, 6> sets{{
        {kSkeleton2DKey, read.skeleton2D.get()},
        {kSkeleton3DKey, read.skeleton3D.get()},
        {kGesturesKey, read.gestures.get()},
        {kFace2DKey, read.face2D.get()},
        {kFace3DKey, read.face3D.get()},
        {kAnimationUnitsKey, read.animationUnits.get()},
    }};
    const std::size_t count = tokens.size();
    std::size_t i = 0;
    while (i + 1 < count) {
        const std::string& key = tokens[i];
        ILabelledSet* set = nullptr;
        for (const auto& [setKey, member] : sets)
            if (key == setKey)
                set = member;
        if (set) {
            std::int32_t items = 0;
            if (!ReadInt(tokens[i + 1], items))
                return false;
            if (items <= 0) {
                set->Clear();
                i += 2;
                continue;
            }
            if (i + 2 >= count || !set->UnserializeFromText(tokens[i + 2].c_str()))
                return false;
            i += 3;
        } else if (key == kBlobKey) {
            std::int32_t numbers[4] = {};
            if (i + 4 >= count)
                return false;
            for (std::size_t k = 0; k < 4; ++k)
                if (!ReadInt(tokens[i + 1 + k], numbers[k]))
                    return false;
            CheckBlobOrigin(numbers[0], numbers[1]);
            const std::int32_t maskWidth = numbers[2], maskHeight = numbers[3];
            if (maskWidth < 0 || maskHeight < 0)
                return false;
            IBlob2D& blob = *read.blob;
            if (maskWidth > 0 && maskHeight > 0) {
                // The mask is the blob's own text; the sizes before it must be
                // the sizes it holds.
                if (i + 5 >= count || !blob.UnserializeFromText(tokens[i + 5].c_str()) ||
                    blob.GetWidth() != maskWidth || blob.GetHeight() != maskHeight)
                    return false;
                i += 6;
            } else {
                blob.SetSize(maskWidth, maskHeight);
                i += 5;
            }
            blobRead = true;
        } else if (key == kStatusKey) {
            if (!read.status->UnserializeFromText(tokens[i + 1].c_str()))
                return false;
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

void CK_UserImpl::Commit(Members& read, bool blobRead)
{
    SwapMembers(m_members, read, blobRead);
    if (!blobRead)
        m_members.blob->Clear();
}

bool CK_UserImpl::UnserializeFromText(const char* text)
{
    Members read = MakeMembers(m_members.blob.get());
    bool blobRead = false;
    if (!ReadTokens(rgbd::SplitTokens(text ? text : ""), read, blobRead))
        return false;
    Commit(read, blobRead);
    return true;
}

// ---- Binary form -------------------------------------------------------------------------

SERIALIZATION_BUFFER* CK_UserImpl::Serialize()
{
    std::vector<std::string> tokens;
    std::string refusal;
    if (!WriteTokens(tokens, refusal))
        return SerializeBlocks();
    const std::string text = rgbd::JoinTokens(tokens);
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(static_cast<std::uint32_t>(text.size()));
    if (buffer)
        datatypes::PayloadWriter(buffer).PutBytes(text.data(), text.size());
    return buffer;
}

SERIALIZATION_BUFFER* CK_UserImpl::SerializeBlocks()
{
    std::int32_t originWidth = 0, originHeight = 0;
    m_members.blob->GetImageSize(&originWidth, &originHeight);
    std::string form(kBlocksKey);
    form += rgbd::kTokenSeparator;
    AppendValue(form, originWidth);
    AppendValue(form, originHeight);
    AppendPart(form, SetRecords(*m_members.skeleton2D));
    AppendPart(form, SetRecords(*m_members.skeleton3D));
    AppendPart(form, BlockBytes(*m_members.blob));
    AppendPart(form, BlockBytes(*m_members.status));
    for (ILabelledSet* set : {m_members.gestures.get(), m_members.face2D.get(), m_members.face3D.get(),
                              m_members.animationUnits.get()})
        AppendPart(form, SetRecords(*set));
    if (form.size() > UINT32_MAX)
        return nullptr;
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(static_cast<std::uint32_t>(form.size()));
    if (buffer)
        datatypes::PayloadWriter(buffer).PutBytes(form.data(), form.size());
    return buffer;
}

bool CK_UserImpl::UnserializeBlocks(const std::uint8_t* body, std::size_t size)
{
    datatypes::PayloadReader reader(body, size);
    std::int32_t originWidth = 0, originHeight = 0;
    if (!reader.Get(originWidth) || !reader.Get(originHeight))
        return false;
    CheckBlobOrigin(originWidth, originHeight);
    Members read = MakeMembers(m_members.blob.get());
    IKernelServices* services = GetKernelServices();
    const auto set = [&](ILabelledSet& into) {
        const datatypes::OwnedBlock part = datatypes::TakePart(reader);
        return part && ReadSetRecords(services, *part, into);
    };
    // A member that gave no block (a blob without origin size) has an empty
    // part and stays empty.
    const auto value = [&](ISerialize& into) {
        const datatypes::OwnedBlock part = datatypes::TakePart(reader);
        return part && (part->size == 0 || into.Unserialize(part.get()));
    };
    if (!set(*read.skeleton2D) || !set(*read.skeleton3D) || !value(*read.blob) || !value(*read.status) ||
        !set(*read.gestures) || !set(*read.face2D) || !set(*read.face3D) || !set(*read.animationUnits) ||
        reader.Left() != 0)
        return false;
    Commit(read, true);
    return true;
}

bool CK_UserImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    if (!buffer || buffer->size == 0)
        return true;
    const std::uint8_t* body = SerializationBufferData(buffer);
    const std::string_view start(reinterpret_cast<const char*>(body),
                                 std::min<std::size_t>(buffer->size, kBlocksKey.size() + 1));
    if (start.substr(0, kBlocksKey.size()) == kBlocksKey && start.size() > kBlocksKey.size() &&
        start[kBlocksKey.size()] == rgbd::kTokenSeparator)
        return UnserializeBlocks(body + kBlocksKey.size() + 1, buffer->size - kBlocksKey.size() - 1);
    // The text form: its bytes up to the first zero byte.
    const char* text = reinterpret_cast<const char*>(body);
    return UnserializeFromText(std::string(text, ::strnlen(text, buffer->size)).c_str());
}

}  // namespace Qev
