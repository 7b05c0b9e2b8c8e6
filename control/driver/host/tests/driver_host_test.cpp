// The driver host client against the built nydraDriverHost32.exe under Wine: the buffers of the
// driver's functions cross as in-process, the host program's folder is searched first and the
// driver host's own never first, errors 53 and 453 arrive as in-process, a driver host that dies
// fails the call and the next call starts another, Shutdown and the death of the host's process
// end it, and calls from two threads each get their own answer.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "automation_error.h"
#include "com/unique_handle.h"
#include "driver/driver.h"
#include "driver/tests/error_of.h"
#include "driver/win32/driver_host_client.h"
#include "driver/win32/system_code_page.h"
#include "test_paths.h"

namespace nydrax1 {
namespace {

using com::unique_kernel_handle;
using namespace nydrax1::testing;

unique_kernel_handle OpenDriverHost(DWORD id) {
    return unique_kernel_handle(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, id));
}

// Whether a process of that id and program name is in the system's list.
bool DriverHostListed(DWORD id) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "no process list";
        return true;
    }
    bool found = false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        found = found || (entry.th32ProcessID == id && _wcsicmp(entry.szExeFile, L"nydraDriverHost32.exe") == 0);
    CloseHandle(snapshot);
    return found;
}

void SetSimulation(const wchar_t* settings) { SetEnvironmentVariableW(L"NYDRA_SIM", settings); }

// --- a driver library of the tests' own, found in the host program's folder --------------------

class PartialDriverHostTest : public ::testing::Test {
protected:
    DriverHostClient client{HostProgram(), PartialDriverFolder()};
    SystemCodePage code_page;
    Driver driver{client, code_page};
};

TEST_F(PartialDriverHostTest, FixedFieldsComeBackWholeAsInProcess) {
    std::u16string identification(250, u'\0');
    EXPECT_EQ(driver.Connecter(identification), 4);  // the library wrote all 250 bytes, no NUL
    EXPECT_EQ(identification, std::u16string(250, u'X'));

    float minimum = 0, maximum = 5;
    std::u16string quantity(50, u' '), symbol(20, u' '), unit(20, u' ');
    driver.IdentifierCapteur(2, &minimum, &maximum, quantity, symbol, unit);
    EXPECT_EQ(minimum, -18.0f);
    EXPECT_EQ(maximum, 120.5f);
    EXPECT_EQ(quantity, u"temp\u00E9rature" + std::u16string(39, u' '));  // the rest kept
    EXPECT_EQ(symbol, std::u16string(u"T\0", 2) + std::u16string(18, u' '));
    EXPECT_EQ(unit, std::u16string(20, u'C'));

    driver.calibreKRV(-7, 6);
    EXPECT_EQ(driver.lisEBBloc(), -7 * 65536 + 6);  // both arguments arrived
}

// The partial library upper-cases the command up to its first NUL and returns length * 1000 + count.
TEST_F(PartialDriverHostTest, ExchangedTextsCrossWithTheirLengthAndNuls) {
    struct Case {
        std::u16string command;
        int32_t count;
        int32_t result;
        std::u16string after;
    };
    const std::vector<Case> cases = {
        {u"id?\r", 9, 4009, u"ID?\r"},                                          // count > length
        {u"abcdefgh", 2, 8002, u"ABCDEFGH"},                                     // length > count
        {std::u16string(u"ab\0cd", 5), 5, 2005, std::u16string(u"AB\0cd", 5)},  // NUL inside
    };
    for (const Case& c : cases) {
        std::u16string command = c.command;
        EXPECT_EQ(driver.emets(command, c.count), c.result);
        EXPECT_EQ(command, c.after);
    }
}

TEST_F(PartialDriverHostTest, AMissingEntryIs453AndTheNextCallTriesAgain) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const AutomationError error = ErrorOf([&] { driver.lisEF(0); });
        EXPECT_EQ(error.number(), 453);
        EXPECT_EQ(error.description(), u"Can't find DLL entry point lisEF in nydracomm32.dll");
    }
    const DWORD id = client.ProcessId();
    EXPECT_EQ(driver.lisEA(1), 1007);
    EXPECT_EQ(client.ProcessId(), id);  // the same driver host all along
}

TEST_F(PartialDriverHostTest, TwoThreadsCallingAtOnceGetTheirOwnAnswers) {
    std::atomic<int> wrong{0};
    auto reader = [&](int16_t channel) {
        for (int i = 0; i < 500; ++i)
            if (client.lisEA(channel) != channel * 1000 + 7) ++wrong;
    };
    std::thread first(reader, int16_t{1}), second(reader, int16_t{2});
    reader(3);
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(PartialDriverHostTest, ShutdownEndsTheDriverHostAndTheNextCallStartsAnother) {
    EXPECT_TRUE(client.Ping());
    const DWORD id = client.ProcessId();
    const unique_kernel_handle host = OpenDriverHost(id);
    ASSERT_TRUE(host);
    client.Shutdown();
    EXPECT_EQ(client.ProcessId(), 0u);
    EXPECT_EQ(WaitForSingleObject(host.get(), 0), WAIT_OBJECT_0);
    DWORD exit_code = 1;
    GetExitCodeProcess(host.get(), &exit_code);
    EXPECT_EQ(exit_code, 0u);  // it quit when asked
    EXPECT_EQ(driver.lisEA(2), 2007);
    EXPECT_NE(client.ProcessId(), 0u);
}

TEST_F(PartialDriverHostTest, AKilledDriverHostFailsTheCallAndTheNextCallStartsAnother) {
    EXPECT_EQ(driver.lisEA(1), 1007);
    const DWORD id = client.ProcessId();
    {
        const unique_kernel_handle host = OpenDriverHost(id);
        ASSERT_TRUE(TerminateProcess(host.get(), 9));
        WaitForSingleObject(host.get(), INFINITE);
    }
    EXPECT_EQ(driver.lisEA(1), -1);  // the library's failed reading
    EXPECT_EQ(client.ProcessId(), 0u);
    driver.Deconnecter();  // what the control does after a failed reading: starts nothing
    EXPECT_EQ(client.ProcessId(), 0u);
    std::u16string identification(250, u' ');
    EXPECT_EQ(driver.Connecter(identification), 4);  // a new driver host, connected again
    EXPECT_NE(client.ProcessId(), 0u);
    EXPECT_EQ(driver.lisEA(1), 1007);
}

// Another handle of the host's process, inheritable, is not in the driver host: the channel is the
// only thing it inherits (the handle list given at its start).
TEST_F(PartialDriverHostTest, TheDriverHostInheritsOnlyItsChannel) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const unique_kernel_handle stray(CreateEventW(&inheritable, TRUE, FALSE, nullptr));
    ASSERT_TRUE(client.Ping());
    const unique_kernel_handle host(OpenProcess(PROCESS_DUP_HANDLE, FALSE, client.ProcessId()));
    ASSERT_TRUE(host);
    HANDLE copy = nullptr;
    if (DuplicateHandle(host.get(), stray.get(), GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        const unique_kernel_handle owner(copy);
        SetEvent(copy);  // if the driver host's handle of that number were the stray event, it would be set
    }
    EXPECT_EQ(WaitForSingleObject(stray.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

// --- the stand-in driver installed in the prefix's system folder --------------------------------

TEST(StandInDriverHostTest, TheInstalledLibraryAnswersWhenTheProgramFolderHasNone) {
    SetSimulation(L"model=1;ea0=const:32768");
    DriverHostClient client(HostProgram(), FolderWithoutDriver());
    SystemCodePage code_page;
    Driver driver(client, code_page);
    std::u16string identification(250, u' ');
    EXPECT_EQ(driver.Connecter(identification), 1);
    EXPECT_EQ(identification.substr(0, 9), u"NYDRA KRT");
    EXPECT_EQ(driver.lisEA(0), 32768);
    std::u16string command = u"ID?\r";
    EXPECT_EQ(driver.emets(command, 4), 4);
    std::u16string reply(40, u' ');  // room 40, count 80: the library writes up to the text's length
    const int32_t received = driver.recois(reply, 80);
    EXPECT_EQ(reply.substr(0, static_cast<std::size_t>(received)), u"NYDRA KRT (simulation) v1.0\r");
    EXPECT_EQ(reply.size(), 40u);
    driver.Deconnecter();
}

TEST(StandInDriverHostTest, ADriverHostKilledDuringACallFailsItAndTheNextCallRecovers) {
    SetSimulation(L"model=1;ea0=const:32768;latency=3000");
    DriverHostClient client(HostProgram(), FolderWithoutDriver());
    EXPECT_TRUE(client.Ping());
    const unique_kernel_handle host = OpenDriverHost(client.ProcessId());
    int32_t reading = 0;
    std::thread caller([&] { reading = client.lisEA(0); });
    Sleep(500);  // the reading is under way (it takes 3 s); a kill before it began fails it too
    TerminateProcess(host.get(), 9);
    caller.join();
    EXPECT_EQ(reading, -1);
    SetSimulation(L"model=1;ea0=const:32768");
    EXPECT_EQ(client.lisEA(0), 32768);
}

// A copy of the driver host with the partial library beside it: the library in its own folder is
// not the one it loads.
TEST(StandInDriverHostTest, TheDriverHostsOwnFolderIsNeverSearchedFirst) {
    SetSimulation(L"model=1;ea0=const:32768");
    wchar_t temporary[MAX_PATH];
    GetTempPathW(MAX_PATH, temporary);
    const std::wstring folder = std::wstring(temporary) + L"nydra_driver_host_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring program = folder + L"\\nydraDriverHost32.exe";
    const std::wstring library = folder + L"\\nydracomm32.dll";
    ASSERT_TRUE(CopyFileW(HostProgram().c_str(), program.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((PartialDriverFolder() + L"\\nydracomm32.dll").c_str(), library.c_str(), FALSE));
    {
        DriverHostClient beside(program, FolderWithoutDriver());
        EXPECT_EQ(beside.lisEA(0), 32768);  // the stand-in driver of the system folder
        DriverHostClient in_program_folder(program, folder);
        EXPECT_EQ(in_program_folder.lisEA(0), 7);  // the partial library, when it is the program's
    }
    DeleteFileW(program.c_str());
    DeleteFileW(library.c_str());
    RemoveDirectoryW(folder.c_str());
}

// --- what cannot be found -----------------------------------------------------------------------

TEST(MissingDriverHostTest, ADriverHostThatCannotStartIs53NamingIt) {
    DriverHostClient client(L"Z:\\nonexistent\\nydraDriverHost32.exe", FolderWithoutDriver());
    for (int attempt = 0; attempt < 2; ++attempt) {
        const AutomationError error = ErrorOf([&] { client.lisEA(0); });
        EXPECT_EQ(error.number(), 53);
        EXPECT_EQ(error.description(), u"File not found: nydraDriverHost32.exe");
    }
    EXPECT_EQ(client.Deconnecter(), 0);  // nothing to disconnect, nothing raised
}

// Run with the driver library disabled (WINEDLLOVERRIDES=nydracomm32=d): the file is found in the
// system folder, but cannot be loaded.
TEST(MissingLibraryTest, ALibraryThatCannotBeLoadedIs53AndTheNextCallTriesAgain) {
    DriverHostClient client(HostProgram(), FolderWithoutDriver());
    for (int attempt = 0; attempt < 2; ++attempt) {
        const AutomationError error = ErrorOf([&] { client.lisEA(0); });
        EXPECT_EQ(error.number(), 53);
        EXPECT_EQ(error.description(), u"File not found: nydracomm32.dll");
    }
    EXPECT_TRUE(client.Ping());  // the driver host is still there
}

// --- the driver host never outlives the host's process ------------------------------------------

// Starts orphan_child.exe (in `job` when given) and reads the id of the driver host it started.
struct Child {
    unique_kernel_handle process;
    DWORD driver_host_id = 0;

    Child() = default;
    Child(Child&&) = default;
    // A test that failed before it ended the child leaves no process behind.
    ~Child() {
        if (process) TerminateProcess(process.get(), 9);
    }
};

Child StartChild(HANDLE job) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    EXPECT_TRUE(CreatePipe(&read, &write, &inheritable, 0));
    const unique_kernel_handle reader(read);
    unique_kernel_handle writer(write);
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write;
    std::wstring command = L"\"" + WindowsPath(NYDRA_ORPHAN_CHILD_PROGRAM) + L"\"";
    PROCESS_INFORMATION started{};
    Child child;
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                        &started)) {
        ADD_FAILURE() << "orphan_child.exe did not start";
        return child;
    }
    child.process.reset(started.hProcess);
    const unique_kernel_handle thread(started.hThread);
    if (job) {
        EXPECT_TRUE(AssignProcessToJobObject(job, started.hProcess));
    }
    ResumeThread(thread.get());
    writer.reset();  // the child holds the only write end: the read ends if it dies
    char line[32] = {};
    DWORD got = 0;
    std::string text;
    while (text.find('\n') == std::string::npos && ReadFile(read, line, sizeof line - 1, &got, nullptr) && got > 0)
        text.append(line, got);
    child.driver_host_id = std::strtoul(text.c_str(), nullptr, 10);
    EXPECT_NE(child.driver_host_id, 0u) << "the child's output: " << text;
    return child;
}

TEST(OrphanTest, KillingTheHostProcessEndsItsDriverHost) {
    const Child child = StartChild(nullptr);
    const unique_kernel_handle host = OpenDriverHost(child.driver_host_id);
    ASSERT_TRUE(host);
    ASSERT_TRUE(TerminateProcess(child.process.get(), 9));
    EXPECT_EQ(WaitForSingleObject(host.get(), 10000), WAIT_OBJECT_0);
    EXPECT_FALSE(DriverHostListed(child.driver_host_id));
}

// What the driver host's own job relies on: Wine honours a job's kill-on-close (the child is
// in a job of the test's, and its driver host in that job too).
TEST(OrphanTest, ClosingAKillOnCloseJobEndsItsProcesses) {
    unique_kernel_handle job(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    ASSERT_TRUE(SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits));
    const Child child = StartChild(job.get());
    const unique_kernel_handle host = OpenDriverHost(child.driver_host_id);
    ASSERT_TRUE(host);
    job.reset();
    EXPECT_EQ(WaitForSingleObject(child.process.get(), 10000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(host.get(), 10000), WAIT_OBJECT_0);
}

}  // namespace
}  // namespace nydrax1
