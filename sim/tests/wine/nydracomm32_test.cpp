// Loads nydracomm32.dll by file name, as a host program does, and calls each of its 17 exports
// through GetProcAddress with the driver's stdcall types. Each test loads the library afresh with
// its own NYDRA_SIM and journal, so that the settings are read again.
//
// Run as "nydracomm32_tests --child" the program only asks for exclusive use and exits with the
// result + 100: the cross-process test starts it while the parent holds the interface.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Connecter_t = int16_t(__stdcall*)(char*);
using Deconnecter_t = int16_t(__stdcall*)();
using lisEA_t = int32_t(__stdcall*)(int16_t);
using lisEBBloc_t = int32_t(__stdcall*)();
using lisEF_t = int32_t(__stdcall*)(int16_t);
using lisEB_t = int16_t(__stdcall*)(int16_t);
using IdentifierCapteur_t = int16_t(__stdcall*)(int16_t, float*, float*, char*, char*, char*);
using calibreKRV_t = int16_t(__stdcall*)(int16_t, int16_t);
using MetsSB_t = int16_t(__stdcall*)(int16_t, int16_t);
using MetsSA_t = int16_t(__stdcall*)(int16_t, int16_t);
using MetsSBloc_t = int16_t(__stdcall*)(int32_t);
using emets_t = int32_t(__stdcall*)(char*, int32_t);
using recois_t = int32_t(__stdcall*)(char*, int32_t);
using MonopoliserNydra_t = int16_t(__stdcall*)();
using LibererNydra_t = int32_t(__stdcall*)();
using vide_tampon_t = int16_t(__stdcall*)();
using version_t = int16_t(__stdcall*)(char*, int32_t);

// Path of the running program itself (module handle nullptr); the returned length sizes the
// string, so no terminator is needed.
std::string exe_path() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, length);
}

// Everything up to and including the last backslash, e.g. C:\t\run.exe gives C:\t\; with no
// backslash, npos + 1 wraps to 0 and the result is empty.
std::string exe_folder() {
    const std::string path = exe_path();
    return path.substr(0, path.find_last_of('\\') + 1);
}

// The library loaded with the given settings; the journal goes to `journal` when not empty.
class Library {
public:
    // The variables must be set before LoadLibrary and before any call, because the library reads
    // them when it builds its simulator on the first call; passing nullptr deletes NYDRA_SIM_LOG,
    // so an empty journal turns journaling off. The old journal is deleted because the library
    // only appends to it. If loading fails, every pointer stays null and complete() is false.
    Library(const char* settings, const std::string& journal) {
        SetEnvironmentVariableA("NYDRA_SIM", settings);
        SetEnvironmentVariableA("NYDRA_SIM_LOG", journal.empty() ? nullptr : journal.c_str());
        if (!journal.empty()) DeleteFileA(journal.c_str());
        module = LoadLibraryA("nydracomm32.dll");
        if (module == nullptr) return;
        bind(Connecter, "Connecter");
        bind(Deconnecter, "Deconnecter");
        bind(lisEA, "lisEA");
        bind(lisEBBloc, "lisEBBloc");
        bind(lisEF, "lisEF");
        bind(lisEB, "lisEB");
        bind(IdentifierCapteur, "IdentifierCapteur");
        bind(calibreKRV, "calibreKRV");
        bind(MetsSB, "MetsSB");
        bind(MetsSA, "MetsSA");
        bind(MetsSBloc, "MetsSBloc");
        bind(emets, "emets");
        bind(recois, "recois");
        bind(MonopoliserNydra, "MonopoliserNydra");
        bind(LibererNydra, "LibererNydra");
        bind(vide_tampon, "vide_tampon");
        bind(version, "version");
    }
    // Unloading lets the library drop its simulator, so the next Library reads its settings again.
    ~Library() {
        if (module != nullptr) FreeLibrary(module);
    }
    // A copy would call FreeLibrary a second time on the same module.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool complete() const { return module != nullptr && missing.empty(); }

    HMODULE module = nullptr;
    // Names of exports not found, each followed by a space, shown in assertion messages.
    std::string missing;
    Connecter_t Connecter = nullptr;
    Deconnecter_t Deconnecter = nullptr;
    lisEA_t lisEA = nullptr;
    lisEBBloc_t lisEBBloc = nullptr;
    lisEF_t lisEF = nullptr;
    lisEB_t lisEB = nullptr;
    IdentifierCapteur_t IdentifierCapteur = nullptr;
    calibreKRV_t calibreKRV = nullptr;
    MetsSB_t MetsSB = nullptr;
    MetsSA_t MetsSA = nullptr;
    MetsSBloc_t MetsSBloc = nullptr;
    emets_t emets = nullptr;
    recois_t recois = nullptr;
    MonopoliserNydra_t MonopoliserNydra = nullptr;
    LibererNydra_t LibererNydra = nullptr;
    vide_tampon_t vide_tampon = nullptr;
    version_t version = nullptr;

private:
    template <class Function>
    void bind(Function& function, const char* name) {
        // GetProcAddress returns a generic procedure pointer; it goes through void* to the
        // driver's typed pointer. A null result records the name instead.
        function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
        if (function == nullptr) missing += std::string(name) + " ";
    }
};

// Reads the whole file in binary and splits at '\n', dropping one trailing '\r' because the
// journal ends its lines with "\r\n". A missing file gives no lines.
std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(content, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A buffer of `size` bytes then guard bytes that the library must not touch.
struct Guarded {
    // For example, Guarded(250) holds 250 fill bytes then 8 '#' bytes, 258 in all.
    explicit Guarded(size_t size, char fill = 'x') : size(size), bytes(size + 8, fill) {
        std::fill(bytes.begin() + static_cast<long>(size), bytes.end(), '#');
    }
    char* data() { return bytes.data(); }
    // Stops at the first NUL within the first `size` bytes, or at `size` if there is none, so it
    // never reads into the guard.
    std::string text() const { return std::string(bytes.data(), strnlen(bytes.data(), size)); }
    bool guard_intact() const { return std::string(bytes.begin() + static_cast<long>(size), bytes.end()) == "########"; }
    size_t size;
    std::vector<char> bytes;
};

// A bare file name is resolved by the Windows search order, which must find the copy in the
// program's own folder; paths are compared without regard to case.
TEST(Nydracomm32, IsFoundByFileNameBesideTheProgram) {
    Library library("", "");
    ASSERT_NE(library.module, nullptr) << "LoadLibrary(\"nydracomm32.dll\") failed: " << GetLastError();
    EXPECT_TRUE(library.complete()) << "missing exports: " << library.missing;
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(library.module, path, MAX_PATH);
    EXPECT_STRCASEEQ(std::string(path, length).c_str(), (exe_folder() + "nydracomm32.dll").c_str());
}

TEST(Nydracomm32, CallsEveryExportAndJournalsEachCall) {
    // A name of its own in each run, so that no earlier run's file can be in the way.
    const std::string journal =
        exe_folder() + "nydracomm32_tests." + std::to_string(GetCurrentProcessId()) + ".journal.txt";
    {
        // "bogus=1" is there to produce the warning that opens the journal.
        Library nydra("model=3;ea0=const:40000;ea2=const:33096;ef0=const:9;bogus=1", journal);
        ASSERT_TRUE(nydra.complete()) << nydra.missing;

        Guarded id(250);
        EXPECT_EQ(nydra.Connecter(id.data()), 3);
        EXPECT_EQ(id.text(), "NYDRA KRV (simulation) v1.0");
        EXPECT_TRUE(id.guard_intact());
        // Each expected value depends on the calls before it, so reordering these lines changes
        // what the simulated interface answers.
        EXPECT_EQ(nydra.lisEA(0), 40000);
        EXPECT_EQ(nydra.calibreKRV(2, 3), 0);
        EXPECT_EQ(nydra.lisEA(2), 36048);
        EXPECT_EQ(nydra.lisEA(16), -3);
        EXPECT_EQ(nydra.MetsSA(0, 255), 0);
        EXPECT_EQ(nydra.lisEA(1), 65535);
        EXPECT_EQ(nydra.MetsSBloc(5), 0);
        EXPECT_EQ(nydra.MetsSB(1, 1), 0);
        // The expected 7 matches 5 (binary 101) with output 1 then set (binary 111); lisEB(2) then
        // expects 1.
        EXPECT_EQ(nydra.lisEBBloc(), 7);
        EXPECT_EQ(nydra.lisEB(2), 1);
        EXPECT_EQ(nydra.lisEF(0), 9);
        EXPECT_EQ(nydra.lisEF(1), 1);

        float minimum = 0, maximum = 5;
        Guarded quantity(50), symbol(20), unit(20);
        EXPECT_EQ(nydra.IdentifierCapteur(0, &minimum, &maximum, quantity.data(), symbol.data(), unit.data()), -3);
        // Comparing with a fresh buffer checks every byte, guard included, so any write at all
        // fails.
        EXPECT_EQ(quantity.bytes, Guarded(50).bytes) << "nothing written on a model without sensors";

        // The count of 4 covers the four characters only, not the terminator.
        char command[] = "ID?\r";
        EXPECT_EQ(nydra.emets(command, 4), 4);
        std::string reply(80, ' ');
        EXPECT_EQ(nydra.recois(reply.data(), 80), 28);
        // 29 bytes, one past the 28 returned: the buffer started as spaces, so a '\0' there proves
        // recois terminated the reply.
        EXPECT_EQ(reply.substr(0, 29), std::string("NYDRA KRV (simulation) v1.0\r\0", 29));
        // The reply was consumed by the first read, so a second read finds nothing.
        EXPECT_EQ(nydra.recois(reply.data(), 80), 0);
        EXPECT_EQ(nydra.vide_tampon(), 0);

        Guarded text(64);
        EXPECT_EQ(nydra.version(text.data(), 64), 26);
        EXPECT_EQ(text.text(), "nydracomm32 simulation 1.0");

        EXPECT_EQ(nydra.MonopoliserNydra(), 0);
        EXPECT_EQ(nydra.LibererNydra(), 0);
        // Releasing without holding exclusive use gives -7.
        EXPECT_EQ(nydra.LibererNydra(), -7);
        EXPECT_EQ(nydra.Deconnecter(), 0);
        // After Deconnecter, a null identification buffer is expected to give -4.
        EXPECT_EQ(nydra.Connecter(nullptr), -4);
    }
    // Read only after the scope above has unloaded the library and so closed the journal: one line
    // per call in call order, after the settings warning.
    const std::vector<std::string> expected = {
        R"(# NYDRA_SIM: ignored "bogus=1": unknown setting)",
        R"(Connecter() = 3 -> "NYDRA KRV (simulation) v1.0")",
        "lisEA(0) = 40000",
        "calibreKRV(2, 3) = 0",
        "lisEA(2) = 36048",
        "lisEA(16) = -3",
        "MetsSA(0, 255) = 0",
        "lisEA(1) = 65535",
        "MetsSBloc(5) = 0",
        "MetsSB(1, 1) = 0",
        "lisEBBloc() = 7",
        "lisEB(2) = 1",
        "lisEF(0) = 9",
        "lisEF(1) = 1",
        "IdentifierCapteur(0) = -3",
        R"(emets("ID?\r", 4) = 4)",
        R"(recois(80) = 28 -> "NYDRA KRV (simulation) v1.0\r")",
        R"(recois(80) = 0 -> "")",
        "vide_tampon() = 0",
        R"(version(64) = 26 -> "nydracomm32 simulation 1.0")",
        "MonopoliserNydra() = 0",
        "LibererNydra() = 0",
        "LibererNydra() = -7",
        "Deconnecter() = 0",
        "Connecter(NULL) = -4",
    };
    EXPECT_EQ(lines_of(journal), expected);
    DeleteFileA(journal.c_str());
}

TEST(Nydracomm32, SelvanSensorsAndLatency) {
    // latency=50 should delay each call by about 50 ms; sensor2 gives channel 2 a humidity sensor
    // on model 4.
    Library nydra("model=4;sensor2=humidity;latency=50", "");
    ASSERT_TRUE(nydra.complete()) << nydra.missing;
    float minimum = 0, maximum = 5;
    Guarded quantity(50), symbol(20), unit(20);
    EXPECT_EQ(nydra.IdentifierCapteur(2, &minimum, &maximum, quantity.data(), symbol.data(), unit.data()), 6);
    EXPECT_EQ(minimum, 0.0f);
    EXPECT_EQ(maximum, 100.0f);
    // The quantity is expected in a single-byte code page, with é as byte 0xE9.
    EXPECT_EQ(quantity.text(), "humidit\xE9");
    EXPECT_EQ(symbol.text(), "HR");
    EXPECT_EQ(unit.text(), "%");
    EXPECT_TRUE(quantity.guard_intact() && symbol.guard_intact() && unit.guard_intact());

    // The performance counter, not the tick count, whose steps under Wine are coarse.
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    EXPECT_GE(nydra.lisEA(0), 0);
    QueryPerformanceCounter(&end);
    // Counts divided by counts per second, times 1000, give milliseconds; 40 rather than 50 leaves
    // a margin for timer rounding.
    EXPECT_GE((end.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart, 40);
}

TEST(Nydracomm32, WithoutInterfaceNobodyAnswers) {
    // With model=0 Connecter reports 0 and fills the no-answer text, and readings give -2.
    Library nydra("model=0", "");
    ASSERT_TRUE(nydra.complete()) << nydra.missing;
    Guarded id(250);
    EXPECT_EQ(nydra.Connecter(id.data()), 0);
    EXPECT_EQ(id.text(), "Pas de r\xE9ponse d'NYDRA");
    EXPECT_EQ(nydra.lisEA(0), -2);
}

// Starts this program again as a second process that asks for exclusive use; gives its result.
int child_monopolises() {
    const std::string path = exe_path();
    // The command line names the program again in quotes; CreateProcessA may write into this
    // buffer, so it is a mutable string.
    std::string command = "\"" + path + "\" --child";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        // 1000 cannot come from a child, whose results map to small codes, so it fails both
        // comparisons in the test.
        return 1000;
    }
    // If the child has not finished within 30 seconds, GetExitCodeProcess returns STILL_ACTIVE,
    // which fails the test.
    WaitForSingleObject(process.hProcess, 30000);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Undoes the +100 that main adds in child mode, e.g. exit code 94 gives -6.
    return static_cast<int>(code) - 100;
}

// Exclusive use is a named mutex shared across processes, so a second process is refused while
// this one holds it, and succeeds once it is released.
TEST(Nydracomm32, ExclusiveUseRefusesASecondProcess) {
    Library nydra("", "");
    ASSERT_TRUE(nydra.complete()) << nydra.missing;
    ASSERT_EQ(nydra.MonopoliserNydra(), 0);
    EXPECT_EQ(child_monopolises(), -6);
    EXPECT_GE(nydra.lisEA(0), 0) << "the holder keeps reading";
    EXPECT_EQ(nydra.LibererNydra(), 0);
    EXPECT_EQ(child_monopolises(), 0);
}

}  // namespace

int main(int argc, char** argv) {
    // Child mode: exit code 99 means exports are missing. Otherwise the driver's result plus 100
    // is returned, which keeps negative results such as -6 positive (94). The child releases
    // before exiting so the parent's next test is unaffected.
    if (argc == 2 && std::string(argv[1]) == "--child") {
        Library nydra("", "");
        if (!nydra.complete()) return 99;
        const int result = nydra.MonopoliserNydra();
        nydra.LibererNydra();
        return result + 100;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
