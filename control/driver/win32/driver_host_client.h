// The driver library's functions made by a driver host process (nydraDriverHost32.exe), for a
// control whose process cannot load the 32-bit library. The driver host starts at the first call:
// beside the module that holds this code, with this process's current folder, in a job that ends
// it when this process ends, however it ends; it receives only the handles of its channel (an
// unnamed section and two events) and of this process, and looks for the library from this
// process's program folder. Each call waits for the reply or for the driver host's end, and for
// nothing else: no message is dispatched meanwhile, so no tick, paint or event of the caller's
// thread can come in during a driver call.
//
// A driver host that cannot be started raises error 53 naming nydraDriverHost32.exe. One that ends
// or crashes during a call makes it a failed call (ChannelDriverApi); the next call starts another.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "driver/remote/channel_driver_api.h"

namespace nydrax1 {

class DriverHostClient final : public remote::ChannelDriverApi {
public:
    static constexpr const wchar_t* kProgramName = L"nydraDriverHost32.exe";

    // The driver host beside this module; the library looked for from this process's program folder.
    DriverHostClient();
    // For tests: a driver host of their choosing, and the folder it looks in first (empty: this
    // process's program folder).
    explicit DriverHostClient(std::wstring host_program, std::wstring program_folder = std::wstring());
    ~DriverHostClient() override;

    DriverHostClient(const DriverHostClient&) = delete;
    DriverHostClient& operator=(const DriverHostClient&) = delete;

    // The running driver host's process id, 0 when none runs.
    DWORD ProcessId() const;

private:
    struct Channel;

    bool IsOpen() const override;
    Block Open() override;
    bool Transact() override;
    void Close(bool quitting) override;

    std::wstring host_program_;
    std::wstring program_folder_;
    std::unique_ptr<Channel> channel_;
};

}  // namespace nydrax1
