#include "kernel/core/class_redirects.h"

#include <gtest/gtest.h>

namespace Qev {
namespace class_redirects_test {

struct RedirectCase {
    const char* catalogID;
    const char* classID;
    const char* expectedCatalogID;
    const char* expectedClassID;
};

class BlockRedirectTest : public ::testing::TestWithParam<RedirectCase> {};
class DatatypeRedirectTest : public ::testing::TestWithParam<RedirectCase> {};

const ClassRedirects& Redirects()
{
    static const ClassRedirects redirects;
    return redirects;
}

TEST_P(BlockRedirectTest, MapsTheOldIdsOnce)
{
    const RedirectCase& c = GetParam();
    EXPECT_EQ(Redirects().RedirectBlockClass(c.catalogID, c.classID), ClassIdPair(c.expectedCatalogID, c.expectedClassID));
}

TEST_P(DatatypeRedirectTest, MapsTheOldIdsOnce)
{
    const RedirectCase& c = GetParam();
    EXPECT_EQ(Redirects().RedirectDatatypeClass(c.catalogID, c.classID),
              ClassIdPair(c.expectedCatalogID, c.expectedClassID));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockRedirectTest,
    ::testing::Values(
        // A key and its value's own absence.
        RedirectCase{"kernel", "const_generator", "kernel", "int_const_generator"},
        RedirectCase{"kernel", "int_const_generator", "kernel", "int_const_generator"},
        // The catalog "Epix" is renamed first, then the table applies.
        RedirectCase{"Epix", "Epix", "epix", "framegrabber"},
        RedirectCase{"Epix", "framegrabber", "epix", "framegrabber"},
        RedirectCase{"EPIX", "Epix", "EPIX", "Epix"},
        // Applied once, although the value is itself a key.
        RedirectCase{"kernel", "point2d_generator", "base", "point2d_generator_int"},
        RedirectCase{"kernel", "point2d_generator_int", "base", "point2d_generator"},
        RedirectCase{"base", "point2d_generator_int", "base", "point2d_generator"},
        RedirectCase{"kernel", "net_send_udp", "system", "net_send_udp"},
        RedirectCase{"system", "net_send_udp", "base", "send"},
        RedirectCase{"kernel", "net_recv_udp", "system", "net_recv_udp"},
        RedirectCase{"kernel", "labeled_set_size", "base", "labeled_set_size"},
        RedirectCase{"kernel", "list_size", "base", "list_size"},
        RedirectCase{"kernel", "labeled_set_extract", "base", "labeled_set_extract"},
        RedirectCase{"kernel", "get_point2d_coordinates_int", "base", "get_point2d_coordinates_int"},
        // Several keys, one value.
        RedirectCase{"base", "ExtracBlobs", "base", "extract_blobs"},
        RedirectCase{"system", "extract_blobs", "base", "extract_blobs"},
        RedirectCase{"kernel", "extract_blob2d_int_info", "base", "extract_blob2d_info"},
        RedirectCase{"kernel", "extract_blob2d_double_info", "base", "extract_blob2d_info"},
        RedirectCase{"base", "extract_blob2d_int_info", "base", "extract_blob2d_info"},
        RedirectCase{"base", "extract_blob2d_double_info", "base", "extract_blob2d_info"},
        RedirectCase{"base", "labeled_set_size", "base", "container_size"},
        RedirectCase{"base", "list_size", "base", "container_size"},
        // Exact matching: case and blanks count.
        RedirectCase{"kernel", "Const_generator", "kernel", "Const_generator"},
        RedirectCase{"kernel", "const_generator ", "kernel", "const_generator "},
        RedirectCase{"base", "Statistical Operation", "base", "statistical_operation"},
        RedirectCase{"base", "extract channel", "base", "extract_channel"},
        RedirectCase{"base", "Alfa Filter", "base", "alpha_filter"},
        // First and last rows.
        RedirectCase{"Galdrin_Base", "SubSampler", "QevML", "SubSampler"},
        // Null ids are empty ones.
        RedirectCase{nullptr, nullptr, "", ""}));

INSTANTIATE_TEST_SUITE_P(
    Cases, DatatypeRedirectTest,
    ::testing::Values(RedirectCase{"kernel", "size2d", "base", "size2d_int"},
                      RedirectCase{"kernel", "blob2d_int", "base", "blob2d"},
                      RedirectCase{"kernel", "blob2d_double", "base", "blob2d"},
                      RedirectCase{"base", "blob2d_double", "base", "blob2d"},
                      RedirectCase{"base", "blob2d_int", "base", "blob2d"},
                      RedirectCase{"kernel", "point_3D_int", "base", "point_3d_int"},
                      RedirectCase{"system", "image", "base", "image"},
                      RedirectCase{"KINECT", "K_User", "RGB-D_Common", "K_User"},
                      // The catalog rename is for blocks only.
                      RedirectCase{"Epix", "Epix", "Epix", "Epix"},
                      // A block key is no datatype key.
                      RedirectCase{"kernel", "const_generator", "kernel", "const_generator"},
                      RedirectCase{nullptr, "image", "", "image"}));

struct StoredFormCase {
    const char* catalogID;
    const char* classID;
    const char* pinID;
    const char* newClassID;  // null: the stored ids stand
};

void PrintTo(const StoredFormCase& c, std::ostream* out)
{
    *out << (c.catalogID ? c.catalogID : "null") << " " << (c.classID ? c.classID : "null") << " "
         << (c.pinID ? c.pinID : "null");
}

class StoredFormTest : public ::testing::TestWithParam<StoredFormCase> {};

// The multi-channel threshold's pins under the single-channel detector's id
// (also as the system catalog stored it) give the multi-channel class; the
// pins both have, or the detector's own, leave the id.
TEST_P(StoredFormTest, AStoredPinTellsTheClassOfAnIdOfTwo)
{
    const StoredFormCase& c = GetParam();
    const StoredFormRedirect* row = Redirects().FindStoredForm(c.catalogID, c.classID, c.pinID);
    if (!c.newClassID) {
        EXPECT_EQ(row, nullptr);
        return;
    }
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->newCatalogID, "base");
    EXPECT_STREQ(row->newClassID, c.newClassID);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredFormTest,
    ::testing::Values(StoredFormCase{"base", "audio_threshold", "output_sample_channel", "audio_threshold_multi"},
                      StoredFormCase{"base", "audio_threshold", "sample_offset_out", "audio_threshold_multi"},
                      StoredFormCase{"system", "audio_threshold", "output_sample_channel", "audio_threshold_multi"},
                      StoredFormCase{"base", "audio_threshold", "channel", nullptr},
                      StoredFormCase{"base", "audio_threshold", "output_samplendx", nullptr},
                      StoredFormCase{"base", "audio_threshold_multi", "output_sample_channel", nullptr},
                      StoredFormCase{"base", "ThresholdCrossing", "output_sample_channel", nullptr},
                      StoredFormCase{nullptr, nullptr, nullptr, nullptr}));

// A reader asks pin by pin only for the ids under which some pin tells.
TEST(StoredFormClassesTest, OnlyTheIdsOfTwoHaveStoredForms)
{
    EXPECT_TRUE(Redirects().HasStoredForms("base", "audio_threshold"));
    EXPECT_TRUE(Redirects().HasStoredForms("system", "audio_threshold"));
    EXPECT_FALSE(Redirects().HasStoredForms("base", "audio_threshold_multi"));
    EXPECT_FALSE(Redirects().HasStoredForms("base", "ThresholdCrossing"));
    EXPECT_FALSE(Redirects().HasStoredForms("kernel", "scalar_arith_op_int"));
    EXPECT_FALSE(Redirects().HasStoredForms(nullptr, nullptr));
}

TEST(ClassRedirectTablesTest, HoldEveryRow)
{
    EXPECT_EQ(Redirects().GetBlockTable().GetSize(), 145u);
    EXPECT_EQ(Redirects().GetDatatypeTable().GetSize(), 63u);
}

}  // namespace class_redirects_test
}  // namespace Qev
