// The module's registrations compiled into the test program, as the module
// holds them: the English signature with the device and the two blocks, the
// Italian one with the device, its company and its licence but no block.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kernel/objects/dll_signature_impl.h"

namespace steinberg_signatures_test {

using namespace Qev;

template <class C>
std::set<std::string> Ids(C* collection)
{
    std::set<std::string> ids;
    for (std::int32_t i = 0; collection && i < collection->GetCount(); ++i)
        ids.insert(collection->GetAt(i)->GetID());
    return ids;
}

struct SignatureRow {
    std::int32_t language;
    const char* description;
    const char* deviceName;
    std::set<std::string> blocks;
};

class Signatures : public ::testing::TestWithParam<SignatureRow> {};

TEST_P(Signatures, HoldTheirLanguagesClasses)
{
    const SignatureRow& row = GetParam();
    IDllSignature* signature = GetDllSignatureWithFallback(row.language);
    ASSERT_NE(signature, nullptr);
    EXPECT_EQ(signature->GetLanguageID(), row.language);
    EXPECT_STREQ(signature->GetCatalogID(), "Steinberg");
    EXPECT_STREQ(signature->GetText1(), "Steinberg");
    EXPECT_STREQ(signature->GetText2(), row.description);
    EXPECT_EQ(signature->GetValue(), 101);
    ASSERT_EQ(signature->GetDeviceClassInfos()->GetCount(), 1);
    EXPECT_STREQ(signature->GetDeviceClassInfos()->GetAt(0)->GetName(), row.deviceName);
    EXPECT_EQ(Ids(signature->GetBlockClassInfos()), row.blocks);
    EXPECT_EQ(Ids(signature->GetCompanyInfos()), std::set<std::string>{"sorvel"});
    EXPECT_EQ(Ids(signature->GetLicenceInfos()), std::set<std::string>{"dedo_rerover"});
    EXPECT_EQ(Ids(signature->GetAuthorInfos()).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Steinberg, Signatures,
    ::testing::Values(SignatureRow{1033, "Steinberg Catalog", "ASIO device", {"asio_input", "asio_output"}},
                      SignatureRow{1040, "Catalogo Steinberg", "Dispositivo ASIO", {}}),
    [](const auto& info) { return std::to_string(info.param.language); });

}  // namespace steinberg_signatures_test
