// The module QevRGB-D_Common in the kernel library, beside the base
// datatypes module: users made by the kernel by (catalog, class) and by the
// class of the older catalog "KINECT" (so are its blocks), with the init info
// of their class, and labelled sets of users as the RGB-D extractors deliver
// them, copied and written through the kernel.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "catalogs/rgbd_common/extractor_support.h"
#include "catalogs/rgbd_common/testing/users.h"
#include "kernel/objects/datatype_helpers.h"
#include "qev/IBlock.h"
#include "sdk/testing/catalog_kernel.h"

namespace rgbd_common_module_test {

using namespace Qev;
using namespace Qev::testing;

std::string Text(ISerialize& value)
{
    char* text = value.SerializeAsText();
    std::string result = text ? text : "<null>";
    if (text)
        value.FreeSerializeText(text);
    return result;
}

TEST(RgbdCommonModule, TheKernelMakesUsersAndTheirInitInfo)
{
    Held<IK_User> user(dynamic_cast<IK_User*>(Services().CreateDatatype("RGB-D_Common", "K_User")));
    ASSERT_TRUE(user.get());
    auto* held = dynamic_cast<IK_UserInitInfo*>(user->GetInitInfo());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetOriginWidth(), 0);
    Held<IK_UserInitInfo> info(
        dynamic_cast<IK_UserInitInfo*>(Services().CreateDatatypeInitInfo("RGB-D_Common", "K_User")));
    ASSERT_TRUE(info.get());
    info->SetOriginWidth(320);
    info->SetOriginHeight(240);
    user->Init(info.get());
    EXPECT_EQ(Text(*info.get()), "origin_height=240;origin_width=320");
    std::int32_t width = 0, height = 0;
    user->GetBlob()->GetImageSize(&width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
}

TEST(RgbdCommonModule, APatchOfTheOlderKinectCatalogGetsTheUser)
{
    Held<IDatatype> user(Services().CreateDatatype("KINECT", "K_User"));
    ASSERT_TRUE(user.get());
    EXPECT_NE(dynamic_cast<IK_User*>(user.get()), nullptr);
    EXPECT_STREQ(user->GetClass()->GetID(), "K_User");
}

TEST(RgbdCommonModule, TheBlocksOfTheOlderKinectCatalogLoadAsTheirClassesHere)
{
    struct Redirect {
        const char* older;
        const char* current;
    } redirects[] = {{"ZidaveVariDozivur", "UsersDataManager"}, {"DrawKinectSkeleton", "Draw2DSkeleton"}};
    for (const Redirect& r : redirects) {
        SCOPED_TRACE(r.older);
        Held<IBlock> block(Services().CreateBlock("KINECT", r.older));
        ASSERT_TRUE(block.get());
        EXPECT_STREQ(block->GetClass()->GetID(), r.current);
    }
}

// The extractors' users output sends its reader to the block that takes the
// set apart, by a name the catalog has.
TEST(RgbdCommonModule, TheUsersOutputNamesTheBlockThatReadsItsSet)
{
    const std::string description = rgbd::UsersOutput().get_description();
    const std::size_t open = description.find("Use the '");
    ASSERT_NE(open, std::string::npos) << description;
    const std::string named = description.substr(open + 9, description.find('\'', open + 9) - open - 9);
    EXPECT_EQ(named, "UsersDataManager");
    Held<IBlock> block(Services().CreateBlock("RGB-D_Common", named.c_str()));
    ASSERT_TRUE(block.get()) << named;
    EXPECT_STREQ(block->GetClass()->GetID(), named.c_str());
}

TEST(RgbdCommonModule, ASetOfUsersCopiesThemThroughTheKernel)
{
    IKernelServices& services = Services();
    counted<ILabelledSet> users = UsersSet(services);
    counted<IK_User> first = FullUser(services);
    counted<IK_User> second = NewUser(services);
    second->SetStatus(kUserCalibrating);
    Add(*users, "1", counted<IDatatype>(first.get()));
    Add(*users, "2", counted<IDatatype>(second.get()));
    ASSERT_EQ(users->GetCount(), 2);
    auto* copy = dynamic_cast<IK_User*>(users->GetItem("1"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, first.get());
    EXPECT_TRUE(copy->IsEqual(first.get()));
    EXPECT_EQ(copy->GetJointCount3D(), 3);

    // The set written as text and read back into another set of users.
    counted<ILabelledSet> read = UsersSet(services);
    const std::string text = Text(*users);
    ASSERT_TRUE(read->UnserializeFromText(text.c_str()));
    ASSERT_EQ(read->GetCount(), 2);
    EXPECT_TRUE(dynamic_cast<IK_User&>(*read->GetItem("1")).IsEqual(first.get()));
    EXPECT_EQ(dynamic_cast<IK_User&>(*read->GetItem("2")).GetStatus(), kUserCalibrating);

    // A copy of the whole set, made by the kernel by its class.
    const Held<IDatatype> clone(CloneDatatype(&services, users.get()));
    EXPECT_TRUE(clone->IsEqual(users.get()));
}

}  // namespace rgbd_common_module_test
