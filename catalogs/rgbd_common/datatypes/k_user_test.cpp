// The tracked user of catalog "RGB-D_Common" over stand-ins for the kernel's
// services: its text form token by token, the texts it reads and the ones it
// refuses (the user then as it was), its init info's forms, copies and their
// refusals, the binary form of a user whose labels the text form cannot
// carry, Init and Done.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "catalogs/rgbd_common/datatypes/user_tokens.h"
#include "catalogs/rgbd_common/testing/user_services.h"
#include "catalogs/rgbd_common/testing/users.h"
#include "kernel/datatypes/test_support.h"

namespace k_user_test {

using namespace Qev;
using namespace Qev::testing;

IKernelServices& Services() { return UserServices(); }

std::string Joined(const std::vector<std::string>& tokens) { return rgbd::JoinTokens(tokens); }

const std::vector<std::string> kEmptyUserTokens = {
    "User_Serialized_Silhouette_2D_Coordinates", "0", "User_Serialized_Silhouette_3D_Coordinates", "0",
    "User_Serialized_Blob", "640", "480", "0", "0", "User_Serialized_Status", "5", "User_Serialized_Gestures", "0",
    "User_Serialized_Face_2D_Coordinates", "0", "User_Serialized_Face_3D_Coordinates", "0",
    "User_Serialized_Face_Animation_Units", "0",
};

TEST(KUser, AnEmptyTrackedUserWritesItsNineteenTokens)
{
    counted<IK_User> user = NewUser(Services());
    user->SetStatus(kUserTracking);
    const std::string text = TextOf(*user);
    EXPECT_EQ(rgbd::SplitTokens(text), kEmptyUserTokens);
    EXPECT_EQ(text, Joined(kEmptyUserTokens));
    // The binary form holds the same bytes, without a terminating zero.
    const Payload payload = PayloadOf(*user);
    EXPECT_EQ(payload.bytes, text);
}

TEST(KUser, StatusNames)
{
    EXPECT_STREQ(GetUserStatusName(kUserOutOfSight), "Out Of Sight");
    EXPECT_STREQ(GetUserStatusName(kUserTracking), "Tracking");
    EXPECT_STREQ(GetUserStatusName(kUserNeedsPoseForCalibration), "Needs Pose For Calibration");
    EXPECT_STREQ(GetUserStatusName(8), "Unknown");
    EXPECT_STREQ(GetUserStatusName(-1), "Unknown");
}

// ---- Reading texts -----------------------------------------------------------------------

// What a read leaves: the user as it was, cleared, or holding the text read.
enum class After { Unchanged, Cleared, AsRead };

struct ReadCase {
    const char* name;
    std::function<std::string()> text;
    // "true", "false" or the text of the exception.
    std::string outcome;
    After after;
};
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

std::vector<std::string> With(std::vector<std::string> tokens, std::size_t at, const std::string& token)
{
    tokens[at] = token;
    return tokens;
}

std::vector<std::string> Taken(const std::vector<std::string>& tokens, std::size_t count)
{
    return {tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(count)};
}

// The tokens of a user with joints and a mask, as it writes them.
std::vector<std::string> FullTokens() { return rgbd::SplitTokens(TextOf(*FullUser(Services(), "read_"))); }

const char* kOtherOrigin = "Blob2d cannot be unserialized from a datatype with different InitInfo";

const ReadCase kReadCases[] = {
    {"EmptyText", [] { return std::string(); }, "true", After::Cleared},
    {"OneTokenWithoutSeparator", [] { return std::string("just one token"); }, "true", After::Cleared},
    {"OnlyAKeyInTheLastToken", [] { return std::string("User_Serialized_Status"); }, "true", After::Cleared},
    {"TheTextOfAFullUser", [] { return Joined(FullTokens()); }, "true", After::AsRead},
    {"SectionsInAnotherOrder",
     [] {
         return Joined({"User_Serialized_Status", "3", "User_Serialized_Gestures", "0", "User_Serialized_Blob", "640",
                        "480", "2", "0"});
     },
     "true", After::AsRead},
    {"ANegativeCountReadsNoMember",
     [] {
         return Joined({"User_Serialized_Gestures", "-1", "User_Serialized_Blob", "640", "480", "0", "0",
                        "User_Serialized_Status", "3"});
     },
     "true", After::AsRead},
    {"AKeyOfNoSection", [] { return Joined({"User_Serialized_Colour", "1", "User_Serialized_Status", "3"}); },
     "false", After::Unchanged},
    {"ACountWithoutItsMember", [] { return Joined(Taken(FullTokens(), 2)); }, "false", After::Unchanged},
    {"ACountThatIsAWord", [] { return Joined(With(FullTokens(), 1, "three")); }, "false", After::Unchanged},
    {"ACountWithABlank", [] { return Joined(With(FullTokens(), 1, " 3")); }, "false", After::Unchanged},
    {"ACountPastTheIntRange", [] { return Joined(With(FullTokens(), 1, "2147483648")); }, "false", After::Unchanged},
    {"AMemberTextThatDoesNotRead", [] { return Joined(With(FullTokens(), 2, "no set")); }, "false", After::Unchanged},
    {"ABlobSectionCutShort",
     [] { return Joined({"User_Serialized_Status", "3", "User_Serialized_Blob", "640", "480", "4"}); }, "false",
     After::Unchanged},
    {"AMaskSizeThatIsAWord",
     [] { return Joined({"User_Serialized_Blob", "640", "480", "four", "0", "User_Serialized_Status", "3"}); },
     "false", After::Unchanged},
    {"ANegativeMaskSize",
     [] { return Joined({"User_Serialized_Blob", "640", "480", "-4", "0", "User_Serialized_Status", "3"}); },
     "false", After::Unchanged},
    {"AMaskSizeWithoutItsMask",
     [] { return Joined({"User_Serialized_Status", "3", "User_Serialized_Blob", "640", "480", "4", "3"}); },
     "false", After::Unchanged},
    {"AMaskOfAnotherSizeThanItsSection",
     [] {
         std::vector<std::string> tokens = FullTokens();
         // The blob section: key, two origin numbers, the mask's width, height, mask.
         for (std::size_t i = 0; i < tokens.size(); ++i)
             if (tokens[i] == "User_Serialized_Blob")
                 tokens[i + 3] = "5";
         return Joined(tokens);
     },
     "false", After::Unchanged},
    {"AStatusThatIsAWord", [] { return Joined({"User_Serialized_Status", "tracking"}); }, "false", After::Unchanged},
    {"ABlobOfAnotherOriginSize",
     [] { return Joined({"User_Serialized_Status", "3", "User_Serialized_Blob", "320", "240", "0", "0"}); },
     kOtherOrigin, After::Unchanged},
};

class KUserReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(KUserReading, ReadsOrRefusesTheText)
{
    const ReadCase& c = GetParam();
    counted<IK_User> user = FullUser(Services());
    const std::string before = TextOf(*user);
    const std::string text = c.text();
    std::string outcome;
    const std::string thrown =
        ThrownText([&] { outcome = user->UnserializeFromText(text.c_str()) ? "true" : "false"; });
    EXPECT_EQ(thrown.empty() ? outcome : thrown, c.outcome);
    switch (c.after) {
    case After::Unchanged: EXPECT_EQ(TextOf(*user), before); break;
    case After::Cleared: {
        counted<IK_User> cleared = FullUser(Services());
        cleared->Clear();
        EXPECT_EQ(TextOf(*user), TextOf(*cleared));
        EXPECT_EQ(user->GetStatus(), kUserOutOfSight);
        break;
    }
    case After::AsRead: {
        // Read again into a fresh user, the text gives the same user.
        counted<IK_User> fresh = NewUser(Services());
        ASSERT_TRUE(fresh->UnserializeFromText(text.c_str()));
        EXPECT_EQ(TextOf(*user), TextOf(*fresh));
        EXPECT_TRUE(user->IsEqual(fresh.get()));
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, KUserReading, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(KUser, ASectionThatReadsNothingStillClearsTheRest)
{
    counted<IK_User> user = FullUser(Services());
    ASSERT_TRUE(user->UnserializeFromText(Joined({"User_Serialized_Status", "3", "User_Serialized_Blob", "640",
                                                  "480", "0", "2"})
                                              .c_str()));
    EXPECT_EQ(user->GetStatus(), 3);
    EXPECT_EQ(user->GetJointCount2D(), 0);
    EXPECT_EQ(user->GetJointCount3D(), 0);
    EXPECT_EQ(user->GetFace2D()->GetCount(), 0);
    EXPECT_EQ(user->GetAnimationUnits()->GetCount(), 0);
    EXPECT_EQ(user->GetGestureCount(), 0);
    EXPECT_EQ(user->GetBlob()->GetWidth(), 0);
    EXPECT_EQ(user->GetBlob()->GetHeight(), 2);
}

TEST(KUser, ABlobSectionWhileNoInitInfoIsHeldIsRefused)
{
    counted<IK_User> user = FullUser(Services());
    const std::string before = TextOf(*user);
    user->Done();
    EXPECT_EQ(ThrownText([&] { user->UnserializeFromText(before.c_str()); }),
              "Blob2d cannot be unserialized becaues it has not been initialised yet");
    EXPECT_EQ(TextOf(*user), before);
}

// ---- Round trips -------------------------------------------------------------------------

TEST(KUser, AFullUserReadsBackEqualFromBothForms)
{
    counted<IK_User> user = FullUser(Services());
    const std::string text = TextOf(*user);
    ASSERT_NE(text.find("head"), std::string::npos);

    counted<IK_User> fromText = NewUser(Services());
    ASSERT_TRUE(fromText->UnserializeFromText(text.c_str()));
    EXPECT_EQ(TextOf(*fromText), text);
    EXPECT_TRUE(fromText->IsEqual(user.get()));
    EXPECT_EQ(fromText->GetJointCount2D(), 3);
    EXPECT_EQ(fromText->GetJointCount3D(), 3);
    EXPECT_EQ(fromText->GetBlob()->GetWidth(), 4);
    EXPECT_EQ(fromText->GetBlob()->GetPixelCount(), 3);
    EXPECT_EQ(fromText->GetFace3D()->GetCount(), 2);
    EXPECT_EQ(fromText->GetStatus(), kUserTracking);

    counted<IK_User> fromBlock = NewUser(Services());
    const BlockHolder block(PayloadOf(*user).bytes);
    ASSERT_TRUE(fromBlock->Unserialize(block.block));
    EXPECT_TRUE(fromBlock->IsEqual(user.get()));
}

TEST(KUser, ItsTextReadIntoAUserOfAnotherOriginSizeIsRefused)
{
    const std::string text = TextOf(*FullUser(Services()));
    counted<IK_User> other = NewUser(Services(), 320, 240);
    EXPECT_EQ(ThrownText([&] { other->UnserializeFromText(text.c_str()); }), kOtherOrigin);
}

TEST(KUser, ANullOrEmptyBlockChangesNothing)
{
    counted<IK_User> user = FullUser(Services());
    const std::string before = TextOf(*user);
    EXPECT_TRUE(user->Unserialize(nullptr));
    const BlockHolder empty(std::string{});
    EXPECT_TRUE(user->Unserialize(empty.block));
    EXPECT_EQ(TextOf(*user), before);
}

TEST(KUser, ALabelHoldingTheSeparatorIsQuotedAndReadsBack)
{
    counted<IK_User> user = NewUser(Services());
    AddJoints(Services(), *user, {{"left\x0Bhand", 0.25, 0.5, 1.5}});
    const std::string text = TextOf(*user);
    EXPECT_NE(text.find("*left\x0Bhand"), std::string::npos);
    counted<IK_User> read = NewUser(Services());
    ASSERT_TRUE(read->UnserializeFromText(text.c_str()));
    EXPECT_TRUE(read->GetSkeleton2D()->Contains("left\x0Bhand"));
    EXPECT_TRUE(read->GetSkeleton3D()->Contains("left\x0Bhand"));
    EXPECT_EQ(TextOf(*read), text);
}

TEST(KUser, ALabelHoldingTheQuoteMarkHasNoTextFormButReadsBackFromItsBlock)
{
    counted<IK_User> user = FullUser(Services());
    AddJoints(Services(), *user, {{"star*joint", 0.75, 0.5, 1.0}});
    EXPECT_EQ(ThrownText([&] { TextOf(*user); }),
              "The K_User cannot be written as text: the label \"star*joint\" of its 2D skeleton holds \"*\", which "
              "the text form takes as a quote mark.\n");

    const Payload payload = PayloadOf(*user);
    ASSERT_TRUE(payload.present);
    EXPECT_EQ(payload.bytes.rfind("User_Serialized_Blocks\x0B", 0), 0u);
    counted<IK_User> read = NewUser(Services());
    const BlockHolder block(payload.bytes);
    ASSERT_TRUE(read->Unserialize(block.block));
    EXPECT_TRUE(read->GetSkeleton2D()->Contains("star*joint"));
    EXPECT_TRUE(read->GetSkeleton3D()->Contains("star*joint"));
    EXPECT_EQ(read->GetBlob()->GetPixelCount(), 3);
    EXPECT_EQ(read->GetAnimationUnits()->GetCount(), 2);
    EXPECT_EQ(read->GetGestureCount(), 1);
    EXPECT_EQ(read->GetStatus(), kUserTracking);
    EXPECT_TRUE(read->IsEqual(user.get()));
    EXPECT_EQ(PayloadOf(*read).bytes, payload.bytes);
}

TEST(KUser, EveryTruncationOfTheBlockFormIsRefusedWithTheUserAsItWas)
{
    counted<IK_User> user = FullUser(Services());
    AddJoints(Services(), *user, {{"star*joint", 0.75, 0.5, 1.0}});
    const std::string bytes = PayloadOf(*user).bytes;
    counted<IK_User> target = FullUser(Services(), "target_");
    const std::string before = PayloadOf(*target).bytes;
    // Shorter than its first token and separator, a block is a text of one
    // token, which reads as a cleared user.
    const std::size_t marker = std::string("User_Serialized_Blocks\x0B").size();
    for (std::size_t length = marker; length < bytes.size(); ++length) {
        const BlockHolder block(bytes.substr(0, length));
        bool read = true;
        ThrownText([&] { read = target->Unserialize(block.block); });
        ASSERT_FALSE(read) << length;
        ASSERT_EQ(PayloadOf(*target).bytes, before) << length;
    }
    const BlockHolder longer(bytes + "x");
    EXPECT_FALSE(target->Unserialize(longer.block));
}

// ---- Copies ------------------------------------------------------------------------------

TEST(KUser, CopyFromTakesEveryMemberAndSwapExchangesUsers)
{
    counted<IK_User> source = FullUser(Services());
    counted<IK_User> target = NewUser(Services());
    target->SetStatus(kUserCalibrating);
    target->SetCreationTime(77);
    target->CopyFrom(source.get());
    EXPECT_TRUE(target->IsEqual(source.get()));
    EXPECT_EQ(target->GetCreationTime(), 77);

    counted<IK_User> other = NewUser(Services());
    other->SetStatus(kUserDetected);
    const std::string sourceText = TextOf(*source), otherText = TextOf(*other);
    source->Swap(other.get());
    EXPECT_EQ(TextOf(*source), otherText);
    EXPECT_EQ(TextOf(*other), sourceText);
}

struct CopyCase {
    const char* name;
    std::function<ISerialize*(std::vector<counted<IDatatype>>& keep)> source;
    std::function<void(IK_User& target)> prepare;
    const char* exception;
};
void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.name; }

ISerialize* Kept(std::vector<counted<IDatatype>>& keep, counted<IDatatype> datatype)
{
    keep.push_back(datatype);
    return datatype.get();
}

const CopyCase kCopyCases[] = {
    {"ANullSource", [](auto&) -> ISerialize* { return nullptr; }, [](IK_User&) {},
     "Null pointer to serializable object.\n"},
    {"ASourceThatIsNoUser", [](auto& keep) { return Kept(keep, Int(Services(), 5)); }, [](IK_User&) {},
     "Invalid type cast.\n"},
    {"ATargetAfterDone", [](auto& keep) { return Kept(keep, counted<IDatatype>(FullUser(Services()).get())); },
     [](IK_User& target) { target.Done(); }, "Blob2d cannot be copied becaues it has not been initialised yet"},
    {"ASourceNeverInitialised",
     [](auto& keep) { return Kept(keep, counted<IDatatype>(NewUser(Services(), 0, 0).get())); }, [](IK_User&) {},
     "Blob2d cannot be copied from an uninitialised datatype"},
    {"ASourceOfAnotherOriginSize",
     [](auto& keep) { return Kept(keep, counted<IDatatype>(NewUser(Services(), 320, 240).get())); },
     [](IK_User&) {}, "Blob2d cannot be copied from a datatype with different InitInfo"},
};

class KUserCopyRefusal : public ::testing::TestWithParam<CopyCase> {};

TEST_P(KUserCopyRefusal, RaisesItsTextWithTheTargetAsItWas)
{
    const CopyCase& c = GetParam();
    std::vector<counted<IDatatype>> keep;
    counted<IK_User> target = FullUser(Services(), "target_");
    c.prepare(*target);
    const std::string before = TextOf(*target);
    ISerialize* source = c.source(keep);
    EXPECT_EQ(ThrownText([&] { target->CopyFrom(source); }), c.exception);
    EXPECT_EQ(TextOf(*target), before);
}

INSTANTIATE_TEST_SUITE_P(Sources, KUserCopyRefusal, ::testing::ValuesIn(kCopyCases),
                         [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

TEST(KUser, SetBlobOfAnotherOriginSizeRaisesTheBlobsException)
{
    counted<IK_User> user = FullUser(Services());
    counted<IK_User> small = NewUser(Services(), 320, 240);
    EXPECT_FALSE(ThrownText([&] { user->SetBlob(small->GetBlob()); }).empty());
}

// ---- Init, Done and the init info --------------------------------------------------------

TEST(KUser, InitGivesTheBlobItsOriginAndDoneReleasesTheInitInfo)
{
    counted<IK_User> user = NewUser(Services(), 0, 0);
    auto* held = dynamic_cast<IK_UserInitInfo*>(user->GetInitInfo());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetOriginWidth(), 0);
    EXPECT_EQ(ThrownText([&] { user->Init(NewUserInitInfo(Services(), 0, 0).get()); }),
              "Blob2D origin size should be greater then 0");
    user->Init(NewUserInitInfo(Services(), 320, 240).get());
    std::int32_t width = 0, height = 0;
    user->GetBlob()->GetImageSize(&width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    EXPECT_EQ(dynamic_cast<CK_UserImpl&>(*user).GetUserInitInfo()->GetOriginHeight(), 240);

    // An init info whose block is not eight bytes long.
    counted<IDatatypeInitInfo> matrix(Services().CreateDatatypeInitInfo("kernel", "labeled_set"));
    EXPECT_EQ(ThrownText([&] { user->Init(matrix.get()); }), "Unserialize failed.\n");

    user->Done();
    EXPECT_EQ(user->GetInitInfo(), nullptr);
    EXPECT_FALSE(ThrownText([&] { user->Init(NewUserInitInfo(Services(), 320, 240).get()); }).empty());
    EXPECT_FALSE(ThrownText([&] { user->Init(nullptr); }).empty());
}

struct InitInfoTextCase {
    const char* text;
    bool read;
    std::int32_t width;
    std::int32_t height;
};
void PrintTo(const InitInfoTextCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class KUserInitInfoText : public ::testing::TestWithParam<InitInfoTextCase> {};

TEST_P(KUserInitInfoText, ReadsBothKeysOrNothing)
{
    const InitInfoTextCase& c = GetParam();
    counted<IK_UserInitInfo> info = NewUserInitInfo(Services(), 7, 9);
    EXPECT_EQ(info->UnserializeFromText(c.text), c.read);
    EXPECT_EQ(info->GetOriginWidth(), c.read ? c.width : 7);
    EXPECT_EQ(info->GetOriginHeight(), c.read ? c.height : 9);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, KUserInitInfoText,
    ::testing::Values(InitInfoTextCase{"origin_width=640;origin_height=480", true, 640, 480},
                      InitInfoTextCase{"origin_height=480;origin_width=640", true, 640, 480},
                      InitInfoTextCase{"origin_width=-2;origin_height=+3", true, -2, 3},
                      InitInfoTextCase{";origin_height=480;;origin_width=640;", true, 640, 480},
                      InitInfoTextCase{"origin_width=640", false, 0, 0},
                      InitInfoTextCase{"origin_width=640;origin_height=", false, 0, 0},
                      InitInfoTextCase{"origin_width=640;origin_height=4x", false, 0, 0},
                      InitInfoTextCase{"origin_width=640;origin_height=99999999999", false, 0, 0},
                      InitInfoTextCase{"origin\\_width=640;origin_height=480", false, 0, 0},
                      InitInfoTextCase{"", false, 0, 0}));

TEST(KUserInitInfo, WritesItsKeysInOrderAndItsSizeInEightBytes)
{
    counted<IK_UserInitInfo> info = NewUserInitInfo(Services(), 640, 480);
    EXPECT_EQ(TextOf(*info), "origin_height=480;origin_width=640");
    const Payload payload = PayloadOf(*info);
    EXPECT_EQ(payload.bytes, std::string("\x80\x02\0\0\xE0\x01\0\0", 8));
    counted<IK_UserInitInfo> read = NewUserInitInfo(Services(), 0, 0);
    EXPECT_FALSE(read->Unserialize(BlockHolder(payload.bytes.substr(0, 7)).block));
    EXPECT_FALSE(read->Unserialize(nullptr));
    EXPECT_TRUE(read->Unserialize(BlockHolder(payload.bytes).block));
    EXPECT_TRUE(read->IsEqual(info.get()));
    EXPECT_FALSE(read->IsEqual(NewUserInitInfo(Services(), 640, 481).get()));
    counted<IDatatypeInitInfo> blobInfo(Services().CreateDatatypeInitInfo("base", "blob2d"));
    EXPECT_FALSE(read->IsEqual(blobInfo.get()));
    EXPECT_FALSE(read->IsEqual(nullptr));
}

}  // namespace k_user_test
