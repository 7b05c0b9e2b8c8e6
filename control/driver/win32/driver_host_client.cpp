#include "driver_host_client.h"

#include <new>
#include <vector>

#include "automation_error.h"
#include "com/unique_handle.h"
#include "driver_host_command_line.h"

namespace nydrax1 {
namespace {

using com::unique_kernel_handle;
using unique_view = com::unique_handle<void*, UnmapViewOfFile>;

// How long a driver host asked to quit may take before it is ended.
constexpr DWORD kQuitWaitMilliseconds = 5000;

std::wstring FolderOf(const std::wstring& path) {
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

std::wstring ModulePath(HMODULE module) {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::wstring();
        if (length < path.size()) return std::wstring(path.data(), length);
        path.resize(path.size() * 2);
    }
}

// The module (ocx or program) that holds this code.
HMODULE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

[[noreturn]] void ThrowHostNotFound() { ThrowFileNotFound(u"nydraDriverHost32.exe"); }

// A job that ends its processes when its last handle closes: this process's end closes it.
unique_kernel_handle KillOnCloseJob() {
    unique_kernel_handle job(CreateJobObjectW(nullptr, nullptr));
    if (!job) return job;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
        job.reset();
    return job;
}

// The attribute list that limits what the driver host inherits to `handles`.
class InheritedHandles {
public:
    explicit InheritedHandles(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        auto* const list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (size == 0 || !InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
        list_ = list;
        if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                       handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
            DeleteProcThreadAttributeList(list_);
            list_ = nullptr;
        }
    }
    ~InheritedHandles() {
        if (list_) DeleteProcThreadAttributeList(list_);
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;

    // Null when the system refused the list: the driver host then inherits every inheritable
    // handle, as any child does.
    LPPROC_THREAD_ATTRIBUTE_LIST list() const { return list_; }

private:
    std::vector<HANDLE> handles_;
    std::vector<unsigned char> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

struct DriverHostClient::Channel {
    unique_kernel_handle section;
    unique_view view;
    unique_kernel_handle request;
    unique_kernel_handle reply;
    unique_kernel_handle job;
    unique_kernel_handle process;
    DWORD process_id = 0;
};

DriverHostClient::DriverHostClient()
    : DriverHostClient(FolderOf(ModulePath(ThisModule())) + L"\\" + kProgramName) {}

DriverHostClient::DriverHostClient(std::wstring host_program, std::wstring program_folder)
    : host_program_(std::move(host_program)),
      program_folder_(program_folder.empty() ? FolderOf(ModulePath(nullptr)) : std::move(program_folder)) {}

DriverHostClient::~DriverHostClient() { Shutdown(); }

DWORD DriverHostClient::ProcessId() const { return channel_ ? channel_->process_id : 0; }

bool DriverHostClient::IsOpen() const { return channel_ != nullptr; }

DriverHostClient::Block DriverHostClient::Open() {
    if (channel_) return {static_cast<unsigned char*>(channel_->view.get()), remote::kBlockSize};

    auto channel = std::make_unique<Channel>();
    // Made not inheritable, then inheritable just for the driver host's start: a handle list where
    // the system takes one, so that no other child started meanwhile gets them.
    channel->section.reset(
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, remote::kBlockSize, nullptr));
    channel->request.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    channel->reply.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    HANDLE parent = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &parent, SYNCHRONIZE, FALSE, 0);
    const unique_kernel_handle parent_for_host(parent);
    if (!channel->section || !channel->request || !channel->reply || !parent_for_host) throw std::bad_alloc();
    channel->view.reset(MapViewOfFile(channel->section.get(), FILE_MAP_WRITE, 0, 0, remote::kBlockSize));
    if (!channel->view) throw std::bad_alloc();

    DriverHostArguments arguments;
    arguments.section = channel->section.get();
    arguments.request = channel->request.get();
    arguments.reply = channel->reply.get();
    arguments.parent = parent_for_host.get();
    arguments.program_folder = program_folder_;
    std::wstring command_line = MakeDriverHostCommandLine(host_program_, arguments);

    const std::vector<HANDLE> handed = {arguments.section, arguments.request, arguments.reply, arguments.parent};
    for (const HANDLE handle : handed) SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    const InheritedHandles inherited(handed);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    // No standard handles: the driver host writes nothing, and holds none of the host's pipes.
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.lpAttributeList = inherited.list();
    PROCESS_INFORMATION started{};
    const BOOL created = CreateProcessW(
        host_program_.c_str(), command_line.data(), nullptr, nullptr, TRUE,
        CREATE_NO_WINDOW | (inherited.list() ? EXTENDED_STARTUPINFO_PRESENT : 0), nullptr,
        nullptr, &startup.StartupInfo, &started);
    for (const HANDLE handle : handed) SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
    if (!created) ThrowHostNotFound();
    channel->process.reset(started.hProcess);
    channel->process_id = started.dwProcessId;
    const unique_kernel_handle thread(started.hThread);

    // Not started suspended: the driver host watches this process from its first instruction, so
    // that this process ending at any moment (even before the driver host is in the job) ends it.
    // The job then ends it wherever it is; a system that refuses the job (a job of the host's that
    // allows no other) leaves the watch alone.
    channel->job = KillOnCloseJob();
    if (channel->job && !AssignProcessToJobObject(channel->job.get(), channel->process.get())) channel->job.reset();

    channel_ = std::move(channel);
    return {static_cast<unsigned char*>(channel_->view.get()), remote::kBlockSize};
}

bool DriverHostClient::Transact() {
    SetEvent(channel_->request.get());
    const HANDLE waits[] = {channel_->reply.get(), channel_->process.get()};
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) return true;
    Close(/*quitting=*/false);
    return false;
}

void DriverHostClient::Close(bool quitting) {
    const std::unique_ptr<Channel> channel = std::move(channel_);
    if (!channel) return;
    if (quitting) {
        SetEvent(channel->request.get());
        if (WaitForSingleObject(channel->process.get(), kQuitWaitMilliseconds) == WAIT_OBJECT_0) return;
    }
    TerminateProcess(channel->process.get(), 1);
    WaitForSingleObject(channel->process.get(), kQuitWaitMilliseconds);
}

}  // namespace nydrax1
