// The 64-bit process's driver share, built here for 32 bits so that it runs beside the driver host
// (this program lies in the driver host's folder, as nydraX1_64.ocx does): every share of the
// process reaches one driver host, which ends when the last share goes, shares being taken and
// released from any thread.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "com/unique_handle.h"
#include "driver/process_driver.h"
#include "driver/win32/driver_host_client.h"

namespace nydrax1 {
namespace {

using com::unique_kernel_handle;

DWORD DriverHostOf(const ProcessDriverShare& share) {
    return static_cast<const DriverHostClient&>(share.api()).ProcessId();
}

unique_kernel_handle Open(DWORD id) { return unique_kernel_handle(OpenProcess(SYNCHRONIZE, FALSE, id)); }

TEST(RemoteProcessDriverTest, SharesReachOneDriverHostThatEndsWithTheLastShare) {
    SetEnvironmentVariableW(L"NYDRA_SIM", L"model=1;ea0=const:32768");
    auto first = std::make_unique<ProcessDriverShare>();
    auto second = std::make_unique<ProcessDriverShare>();
    EXPECT_EQ(&first->api(), &second->api());
    EXPECT_EQ(DriverHostOf(*first), 0u);  // started at the first call, not before
    EXPECT_EQ(first->api().lisEA(0), 32768);
    EXPECT_EQ(second->api().lisEA(0), 32768);
    const DWORD id = DriverHostOf(*first);
    const unique_kernel_handle host = Open(id);
    ASSERT_TRUE(host);
    first.reset();
    EXPECT_EQ(WaitForSingleObject(host.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(DriverHostOf(*second), id);
    second.reset();
    EXPECT_EQ(WaitForSingleObject(host.get(), 0), WAIT_OBJECT_0);  // ended before the last release returned
}

TEST(RemoteProcessDriverTest, SharesTakenAndReleasedFromSeveralThreads) {
    SetEnvironmentVariableW(L"NYDRA_SIM", L"model=1;ea0=const:32768");
    std::atomic<int> wrong{0};
    auto work = [&] {
        for (int i = 0; i < 50; ++i) {
            ProcessDriverShare share;
            if (share.api().lisEA(0) != 32768) ++wrong;
        }
    };
    ProcessDriverShare held;  // one share throughout: one driver host for all the threads
    EXPECT_EQ(held.api().lisEA(0), 32768);
    const DWORD id = DriverHostOf(held);
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) threads.emplace_back(work);
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(DriverHostOf(held), id);
}

}  // namespace
}  // namespace nydrax1
