// The 64-bit process's driver: one driver host for every control of the process, ended when the
// last control releases its share (the job it runs in ends it if the process ends first).
#include "driver/process_driver.h"

#include <mutex>

#include "driver_host_client.h"

namespace nydrax1 {
namespace {

struct Shares {
    std::mutex mutex;
    long count = 0;
    // Never destroyed: a control may make its last call while the process's statics go.
    DriverHostClient& client = *new DriverHostClient();
};

Shares& ProcessShares() {
    static Shares& shares = *new Shares();
    return shares;
}

}  // namespace

ProcessDriverShare::ProcessDriverShare() {
    Shares& shares = ProcessShares();
    const std::lock_guard<std::mutex> lock(shares.mutex);
    ++shares.count;
}

ProcessDriverShare::~ProcessDriverShare() {
    Shares& shares = ProcessShares();
    const std::lock_guard<std::mutex> lock(shares.mutex);
    if (--shares.count == 0) shares.client.Shutdown();
}

DriverApi& ProcessDriverShare::api() const noexcept { return ProcessShares().client; }

}  // namespace nydrax1
