// A module loaded with RTLD_LOCAL that compiled the threads library in shares
// the process's handles, message queues and last error with the host.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <thread>

#include "common/threads/platform/win32_api.h"
#include "common/threads/precise_time.h"

namespace hub_module_test {

std::string FixturePath() {
  char exe[PATH_MAX] = {};
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string dir(exe, n > 0 ? static_cast<std::size_t>(n) : 0);
  return dir.substr(0, dir.rfind('/') + 1) + "qev_hub_fixture.so";
}

UINT g_window_message = 0;
LRESULT HostProc(HWND, UINT m, WPARAM, LPARAM) {
  g_window_message = m;
  return 0;
}

class HubAcrossModules : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = ::dlopen(FixturePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << ::dlerror();
  }
  void TearDown() override {
    if (module_) ::dlclose(module_);
  }
  template <class F>
  F Get(const char* name) {
    void* p = ::dlsym(module_, name);
    EXPECT_NE(p, nullptr) << name;
    return reinterpret_cast<F>(p);
  }
  void* module_ = nullptr;
};

TEST_F(HubAcrossModules, MessagesReachTheOneQueueOfTheThread) {
  auto post = Get<BOOL (*)(DWORD, UINT)>("fixture_post_to_thread_windows");
  auto take = Get<UINT (*)()>("fixture_take_thread_message");
  std::thread([&] {
    HWND w = QevCreateWindow(&HostProc, nullptr, nullptr);
    // The module posts to the host's window...
    ASSERT_TRUE(post(GetCurrentThreadId(), WM_USER + 21));
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    DispatchMessage(&m);
    EXPECT_EQ(g_window_message, WM_USER + 21);
    // ...and takes what the host posted to this thread.
    PostThreadMessage(GetCurrentThreadId(), WM_USER + 22, 0, 0);
    EXPECT_EQ(take(), WM_USER + 22);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(w);
  }).join();
}

TEST_F(HubAcrossModules, HandlesAndLastErrorAreShared) {
  auto set_error = Get<void (*)(DWORD)>("fixture_set_last_error");
  auto condition = Get<HANDLE (*)()>("fixture_condition");
  auto notify = Get<void (*)()>("fixture_notify");
  auto wait = Get<int (*)(HANDLE, DWORD)>("fixture_wait");
  auto release = Get<void (*)()>("fixture_release");
  set_error(ERROR_INVALID_NAME);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
  HANDLE c = condition();  // made by the module
  std::thread t([&] { notify(); });
  EXPECT_EQ(WaitForSingleObject(c, 10000), WAIT_OBJECT_0);  // waited for by the host
  t.join();
  HANDLE e = CreateEventQ(TRUE, TRUE);  // made by the host
  EXPECT_EQ(wait(e, 0), 0);             // waited for by the module
  CloseHandle(e);
  release();
}

TEST_F(HubAcrossModules, PreciseTimeAgrees) {
  auto module_now = Get<std::int64_t (*)()>("fixture_precise_now_ns");
  const tqc::xtime before = tqc::precise_now();
  const std::int64_t in_module = module_now();
  const tqc::xtime after = tqc::precise_now();
  // One calibration per process: the module's reading lies between the host's two.
  EXPECT_LE(before.sec * 1000000000LL + before.nsec, in_module);
  EXPECT_LE(in_module, after.sec * 1000000000LL + after.nsec);
}

}  // namespace hub_module_test
