#pragma once
// ("RGB-D_Common", "K_User"): one tracked person (IK_User), a composite of
// nine datatypes made through the kernel services (k_user_interfaces.h). A
// new user holds empty sets, status 0, an init info of 0 by 0 and a blob
// without origin size; Init copies the init info and gives the blob its size
// (the blob's exception for a size that is not above 0). Done releases the
// init info: the members keep their contents, and Init, CopyFrom and the
// reading of a blob section fail afterwards.
//
// CopyFrom takes a K_User only (the cast exception for another datatype).
// Before it changes anything it checks the blobs: this user holds an init
// info ("Blob2d cannot be copied becaues it has not been initialised yet"),
// the source's blob has one ("Blob2d cannot be copied from an uninitialised
// datatype") equal to this one's ("Blob2d cannot be copied from a datatype
// with different InitInfo"). Times are not copied. Swap exchanges through a
// temporary user by CopyFrom.
//
// Text form: tokens joined by the byte 0x0B (user_tokens.h), in sections:
//   User_Serialized_Silhouette_2D_Coordinates  count [skeleton 2D text]
//   User_Serialized_Silhouette_3D_Coordinates  count [skeleton 3D text]
//   User_Serialized_Blob  origin width, height, mask width, height [blob text]
//   User_Serialized_Status  status text
//   User_Serialized_Gestures  count [gestures text]
//   User_Serialized_Face_2D_Coordinates  count [face 2D text]
//   User_Serialized_Face_3D_Coordinates  count [face 3D text]
//   User_Serialized_Face_Animation_Units  count [animation units text]
// A member's text follows its count when the count is above 0 (the blob's
// when both mask sizes are), as the member writes it. A member text that
// holds a "*" (a label with one, say) has no place in this form: writing it
// raises a logic exception that says so.
//
// Reading takes sections in any order, a key in the last token ignored; the
// user ends cleared but for what the sections read. Counts and sizes are
// whole decimal numbers. A token run that is short, a number that is not
// whole, a key of no section or a member text the member refuses gives false
// and leaves the user as it was; a blob section while no init info is held,
// or of another origin size than the held one, raises "Blob2d cannot be
// unserialized becaues it has not been initialised yet" or "Blob2d cannot be
// unserialized from a datatype with different InitInfo", the user as it was.
//
// Binary form: the text form's bytes (no terminating zero). A user whose text
// form is refused is written instead as "User_Serialized_Blocks", a 0x0B,
// the blob's origin width and height (int32 little-endian) and the blocks of
// skeleton 2D, skeleton 3D, blob, status, gestures, face 2D, face 3D and
// animation units, each a 32-bit length and the member's own block (an empty
// one for a member without a block); it carries any label. Both forms read
// back; a null or empty block changes nothing. Equal users have equal blocks.
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "kernel/datatypes/datatype_impl.h"
#include "kernel/patch/counted.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CK_UserImpl final : public CDatatypeImpl<IK_User> {
public:
    // Makes the members; a logic exception when the kernel services make one
    // of them not (a catalog that is not loaded).
    explicit CK_UserImpl(const OBJECT_CREATIONCTX* context);

    // ---- IDatatype, ISerialize
    void Init(IDatatypeInitInfo* initInfo) override;
    void Done() override { m_initInfo.reset(); }
    IDatatypeInitInfo* GetInitInfo() override { return m_initInfo.get(); }
    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;
    void CopyFrom(ISerialize* other) override;

    // ---- IK_User
    void Clear() override;
    void AddJoint2D(const char* label, IDatatype* point) override { Add(*m_members.skeleton2D, label, point); }
    void AddJoint3D(const char* label, IDatatype* point) override { Add(*m_members.skeleton3D, label, point); }
    void SetSkeleton2D(IGeometricLabelledSet2DDouble* skeleton) override { m_members.skeleton2D->CopyFrom(skeleton); }
    void SetSkeleton3D(IGeometricLabelledSet3DDouble* skeleton) override { m_members.skeleton3D->CopyFrom(skeleton); }
    void ClearSkeleton2D() override { m_members.skeleton2D->Clear(); }
    void ClearSkeleton3D() override { m_members.skeleton3D->Clear(); }
    std::int32_t GetJointCount2D() override { return m_members.skeleton2D->GetCount(); }
    std::int32_t GetJointCount3D() override { return m_members.skeleton3D->GetCount(); }
    IGeometricLabelledSet2DDouble* GetSkeleton2D() override { return m_members.skeleton2D.get(); }
    IGeometricLabelledSet3DDouble* GetSkeleton3D() override { return m_members.skeleton3D.get(); }
    void AddGesture(const char* label, IDatatype* value) override { Add(*m_members.gestures, label, value); }
    void ClearGestures() override { m_members.gestures->Clear(); }
    std::int32_t GetGestureCount() override { return m_members.gestures->GetCount(); }
    ILabelledSet* GetGestures() override { return m_members.gestures.get(); }
    void SetBlob(IBlob2D* blob) override;
    void ClearBlob() override { m_members.blob->Clear(); }
    IBlob2D* GetBlob() override { return m_members.blob.get(); }
    void SetStatus(std::int32_t status) override { m_members.status->SetValue(status); }
    std::int32_t GetStatus() override { return m_members.status->GetValue(); }
    void SetFace2D(IGeometricLabelledSet2DDouble* face) override { m_members.face2D->CopyFrom(face); }
    void SetFace3D(IGeometricLabelledSet3DDouble* face) override { m_members.face3D->CopyFrom(face); }
    void SetAnimationUnits(ILabelledSet* units) override { m_members.animationUnits->CopyFrom(units); }
    IGeometricLabelledSet2DDouble* GetFace2D() override { return m_members.face2D.get(); }
    IGeometricLabelledSet3DDouble* GetFace3D() override { return m_members.face3D.get(); }
    ILabelledSet* GetAnimationUnits() override { return m_members.animationUnits.get(); }

    // The held init info (null after Done).
    IK_UserInitInfo* GetUserInitInfo() const { return m_initInfo.get(); }

private:
    // A copy of the item under the label.
    static void Add(ILabelledSet& set, const char* label, IDatatype* item)
    {
        const counted<ILabelledSet::iterator_type> added(set.AddItem(label, item));
    }

    // The nine datatypes a user is made of, made in this order.
    struct Members {
        counted<IBlob2D> blob;
        counted<ILabelledSet> skeleton3D;
        counted<ILabelledSet> skeleton2D;
        counted<IInt> status;
        counted<ILabelledSet> face3D;
        counted<ILabelledSet> face2D;
        counted<ILabelledSet> gestures;
        counted<ILabelledSet> animationUnits;
    };
    // New, empty members; the blob gets the origin size of `like` when it
    // has one.
    Members MakeMembers(IBlob2D* like);
    // The members' own Swap, one by one (the blob only when asked).
    static void SwapMembers(Members& a, Members& b, bool withBlob);

    // The text form's tokens; empty when a member text holds a quote mark,
    // `refusal` then telling why.
    bool WriteTokens(std::vector<std::string>& tokens, std::string& refusal);
    // The sections of the tokens read into `read`; false for a malformed run.
    bool ReadTokens(const std::vector<std::string>& tokens, Members& read, bool& blobRead);
    SERIALIZATION_BUFFER* SerializeBlocks();
    bool UnserializeBlocks(const std::uint8_t* body, std::size_t size);
    // The checks of a blob section of that origin size (its exceptions).
    void CheckBlobOrigin(std::int32_t width, std::int32_t height) const;
    // The members read replace this user's; an unread blob is cleared.
    void Commit(Members& read, bool blobRead);

    Members m_members;
    counted<IK_UserInitInfo> m_initInfo;
};

}  // namespace Qev
