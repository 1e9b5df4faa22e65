// UsersDataManager made by the kernel library and driven through its Execute
// on a set of six tracked users, each with 25 joints in 2D and 3D, a 640 x 480
// blob mask and status Tracking, split into six output groups: what a patch
// pays per frame. Beside it the plain copies of the same data: each of the
// six users copied into a user of its own (K_User's CopyFrom), which copies
// the same joints and blobs.
// Names: users_data_manager/6_users/<block|user_copies>.
//
// Before timing, every group must hold its user's joints and blob; a group
// that does not skips the case with an error.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "catalogs/rgbd_common/testing/users.h"
#include "qev/IStringDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace users_data_manager_bench {

using namespace Qev;
using namespace Qev::testing;

constexpr int kUsers = 6;
constexpr int kJoints = 25;
constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 480;

// User u: joints j at (u + j / 25, j / 25, 2), a silhouette of rows
// 100 .. 379 filled from column 100 + 40 u for 120 pixels.
counted<IK_User> MakeUser(int u)
{
    counted<IK_User> user = NewUser(Services(), kWidth, kHeight);
    std::vector<Joint> joints;
    for (int j = 0; j < kJoints; ++j)
        joints.push_back({"joint_" + std::to_string(j), u + j / 25.0, j / 25.0, 2.0});
    AddJoints(Services(), *user, joints);
    IBlob2D& blob = *user->GetBlob();
    blob.SetSize(kWidth, kHeight);
    const std::vector<std::uint8_t> run(120, 255);
    for (std::int32_t row = 100; row < 380; ++row)
        blob.SetRow(100 + 40 * u, row, static_cast<std::int32_t>(run.size()), run.data());
    user->SetStatus(kUserTracking);
    return user;
}

counted<ILabelledSet> Users()
{
    counted<ILabelledSet> set = UsersSet(Services(), kWidth, kHeight);
    for (int u = 0; u < kUsers; ++u)
        Add(*set, std::to_string(u + 1), counted<IDatatype>(MakeUser(u).get()));
    return set;
}

void BM_Block(benchmark::State& state)
{
    counted<ILabelledSet> users = Users();
    DrivenBlock block("UsersDataManager", rgbd::kCatalogID);
    block.SetInt("Number_Of_Outputs", kUsers);
    Pins(block.Block()).GetInputs()->GetItem("InputData")->SetDatatype(users.get());
    if (!block.Start()) {
        state.SkipWithError("the block did not start");
        return;
    }
    Renew(users.get());
    block.Execute();
    for (int n = 1; n <= kUsers; ++n) {
        const std::string group = std::to_string(n);
        auto& joints = dynamic_cast<ILabelledSet&>(*block.Output(("User3DCoordinates_" + group).c_str()));
        auto& blob = dynamic_cast<IBlob2D&>(*block.Output(("User_Blob_" + group).c_str()));
        if (block.OutputString(("User_Label_" + group).c_str()) != group || joints.GetCount() != kJoints ||
            blob.GetPixelCount() != 280 * 120) {
            state.SkipWithError("a group does not hold its user");
            return;
        }
    }
    for (auto _ : state) {
        Renew(users.get());
        block.Execute();
    }
    state.SetItemsProcessed(state.iterations() * kUsers);
    block.Finish();
}

void BM_UserCopies(benchmark::State& state)
{
    counted<ILabelledSet> users = Users();
    std::vector<IK_User*> sources;
    std::vector<counted<IK_User>> copies;
    for (int u = 0; u < kUsers; ++u) {
        sources.push_back(&dynamic_cast<IK_User&>(*users->GetItem(std::to_string(u + 1).c_str())));
        copies.push_back(NewUser(Services(), kWidth, kHeight));
    }
    for (auto _ : state)
        for (int u = 0; u < kUsers; ++u) {
            copies[static_cast<std::size_t>(u)]->CopyFrom(sources[static_cast<std::size_t>(u)]);
            benchmark::DoNotOptimize(copies[static_cast<std::size_t>(u)].get());
        }
    state.SetItemsProcessed(state.iterations() * kUsers);
}

BENCHMARK(BM_Block)->Name("users_data_manager/6_users/block")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UserCopies)->Name("users_data_manager/6_users/user_copies")->Unit(benchmark::kMicrosecond);

}  // namespace users_data_manager_bench

BENCHMARK_MAIN();
