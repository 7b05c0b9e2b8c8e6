// regsvr32 registers the ocx and unregisters it, as an installer does; the registry holds the
// control's keys and values in between, and afterwards exactly what it held before, in every
// registry view of the system (in a 64-bit prefix: the 32-bit and the 64-bit view). Unregistering a
// stale copy of the ocx leaves the live registration alone; a registration that fails undoes what
// it wrote and nothing else.
//
// The 32-bit build's program tests nydraX1.ocx in the 32-bit prefix. The 64-bit build's program
// tests, in the 64-bit prefix, nydraX1_64.ocx and nydraX1.ocx (NYDRA_OTHER_OCX_PATH, from the
// 32-bit build), each alone with the regsvr32 of its bitness, and both together: registered in
// either order, either unregistered first, neither removes what the other needs.
//
// It changes the registry of the Wine prefix: ctest runs it alone (resource lock
// nydraX1.registration or nydraX1.prefix64) and before the fixture that registers the server for
// the other tests.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"

namespace nydra_test {
namespace {

std::wstring Upper(std::wstring text) {
    CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

std::wstring Widen(const char* ascii) { return std::wstring(ascii, ascii + strlen(ascii)); }

const std::wstring kClsid = Widen(NYDRA_CLSID_TEXT);
const std::wstring kLibid = Widen(NYDRA_LIBID_TEXT);
const std::wstring kIid = Widen(NYDRA_IID_NYDRA_TEXT);
const std::wstring kDiid = Widen(NYDRA_DIID_EVENTS_TEXT);
const std::wstring kClassKey = L"CLSID\\" + kClsid;
// The control's property page: a class of its own, in process for 32-bit hosts only.
const std::wstring kPageClsid = Widen(NYDRA_CLSID_PAGE_TEXT);
const std::wstring kPageKey = L"CLSID\\" + kPageClsid;
const std::wstring kLibraryKey = L"TypeLib\\" + kLibid + L"\\1.0";

// One of the two ocx files: this build's, and in the 64-bit build also the 32-bit build's.
struct Ocx {
    std::wstring path;
    bool is_64;
    const char* name;
};
const Ocx kThisOcx{OcxPath(), sizeof(void*) == 8, sizeof(void*) == 8 ? "nydraX1_64" : "nydraX1"};
#ifdef NYDRA_OTHER_OCX_PATH
const std::vector<Ocx> kOcxFiles = {kThisOcx, {NYDRA_OTHER_OCX_PATH, false, "nydraX1"}};
#else
const std::vector<Ocx> kOcxFiles = {kThisOcx};
#endif

// A registry view of the system, with the flag that opens it and a name for messages.
struct View {
    REGSAM flag;
    const wchar_t* name;
};

std::vector<View> Views() {
    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    if (sizeof(void*) == 4 && !wow64) return {{0, L"32-bit"}};
    return {{KEY_WOW64_32KEY, L"32-bit"}, {KEY_WOW64_64KEY, L"64-bit"}};
}
const View kView32 = Views().front();

// Runs regsvr32 silently on an ocx and returns its exit code: the regsvr32 of the ocx's bitness
// (in a 64-bit prefix, syswow64's for the 32-bit ocx, system32's for the 64-bit one).
DWORD Regsvr32(bool unregister, const Ocx& ocx = kThisOcx) {
    wchar_t system[MAX_PATH];
    if (ocx.is_64 || sizeof(void*) == 4) {
        GetSystemDirectoryW(system, MAX_PATH);
    } else if (!GetSystemWow64DirectoryW(system, MAX_PATH)) {
        return static_cast<DWORD>(-1);
    }
    std::wstring command = L"\"" + std::wstring(system) + L"\\regsvr32.exe\" /s " + (unregister ? L"/u " : L"") +
                           L"\"" + ocx.path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return static_cast<DWORD>(-1);
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = static_cast<DWORD>(-1);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

Ocx CopyOf(const Ocx& ocx, const std::wstring& path) { return {path, ocx.is_64, ocx.name}; }

// Opens HKCR\path in a view. The keys that both views share (all but CLSID's and Interface's
// trees) are read through the 64-bit view from a 64-bit process: Wine (8.0) opens the 32-bit
// view's ZAVOVO.nydra\CLSID from a 64-bit process as another key (a later key named like a
// redirected folder), which a 32-bit process does not.
REGSAM FlagFor(const std::wstring& path, const View& view) {
    const std::wstring top = Upper(path.substr(0, path.find(L'\\')));
    const bool shared = top != L"CLSID" && top != L"INTERFACE";
    return sizeof(void*) == 8 && view.flag == KEY_WOW64_32KEY && shared ? KEY_WOW64_64KEY : view.flag;
}

LSTATUS OpenKey(const std::wstring& path, REGSAM access, const View& view, HKEY* key) {
    return RegOpenKeyExW(HKEY_CLASSES_ROOT, path.empty() ? nullptr : path.c_str(), 0, access | FlagFor(path, view), key);
}

// The names of the subkeys of HKCR\path, in capitals.
std::set<std::wstring> Subkeys(const std::wstring& path, const View& view) {
    std::set<std::wstring> names;
    HKEY key = nullptr;
    if (OpenKey(path, KEY_READ, view, &key) != ERROR_SUCCESS)
        return names;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.insert(Upper(name));
    }
    RegCloseKey(key);
    return names;
}

bool KeyExists(const std::wstring& path, const View& view = kView32) {
    HKEY key = nullptr;
    if (OpenKey(path, KEY_READ, view, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// A string value of HKCR\path, or "<missing>".
std::wstring Value(const std::wstring& path, const wchar_t* name = nullptr, const View& view = kView32) {
    HKEY key = nullptr;
    if (OpenKey(path, KEY_QUERY_VALUE, view, &key) != ERROR_SUCCESS)
        return L"<missing>";
    wchar_t value[1024] = {};
    DWORD size = sizeof value - sizeof(wchar_t), type = REG_NONE;
    const LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) return L"<missing>";
    return value;
}

void SetValue(const std::wstring& path, const wchar_t* name, const std::wstring& value, DWORD options = 0,
              const View& view = kView32) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, options, KEY_SET_VALUE | FlagFor(path, view),
                              nullptr, &key, nullptr),
              ERROR_SUCCESS)
        << path;
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

void DeleteTree(const std::wstring& path, const View& view = kView32) {
    HKEY key = nullptr;
    if (OpenKey(path, KEY_ALL_ACCESS, view, &key) != ERROR_SUCCESS) return;
    RegDeleteTreeW(key, nullptr);
    RegCloseKey(key);
    RegDeleteKeyExW(HKEY_CLASSES_ROOT, path.c_str(), FlagFor(path, view), 0);
}

// Every key and value below HKCR\path (path included), as "VIEW|KEY|NAME" -> "TYPE:TEXT", keys and
// names in capitals; keys without values appear with an empty name and "(key)".
void Dump(const std::wstring& path, const View& view, std::map<std::wstring, std::wstring>& out) {
    HKEY key = nullptr;
    if (OpenKey(path, KEY_READ, view, &key) != ERROR_SUCCESS) return;
    const std::wstring prefix = std::wstring(view.name) + L"|" + Upper(path) + L"|";
    out[prefix] = L"(key)";
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD length = 256, type = 0;
        BYTE data[2048] = {};
        DWORD size = sizeof data - sizeof(wchar_t);
        if (RegEnumValueW(key, i, name, &length, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
        out[prefix + Upper(name)] = std::to_wstring(type) + L":" + reinterpret_cast<const wchar_t*>(data);
    }
    std::vector<std::wstring> children;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        children.push_back(path + L"\\" + name);
    }
    RegCloseKey(key);
    for (const std::wstring& child : children) Dump(child, view, out);
}

// What registration may touch: the keys of the folders it adds to (to see anything added or left),
// and every key and value of its own trees, in every view.
struct Snapshot {
    std::map<std::wstring, std::set<std::wstring>> folders;
    std::map<std::wstring, std::wstring> trees;
    bool operator==(const Snapshot& other) const { return folders == other.folders && trees == other.trees; }
};

const std::wstring kFolders[] = {L"", L"CLSID", L"TypeLib", L"Interface", L"AppID"};
const std::wstring kTrees[] = {L"ZAVOVO.nydra",       kClassKey,           kPageKey,
                               L"AppID\\" + kClsid,   L"TypeLib\\" + kLibid, L"Interface\\" + kIid,
                               L"Interface\\" + kDiid};

Snapshot Take() {
    Snapshot snapshot;
    for (const View& view : Views()) {
        for (const std::wstring& folder : kFolders) snapshot.folders[view.name + (L"|" + folder)] = Subkeys(folder, view);
        for (const std::wstring& tree : kTrees) Dump(tree, view, snapshot.trees);
    }
    return snapshot;
}

std::set<std::wstring> Added(const std::set<std::wstring>& before, const std::set<std::wstring>& after) {
    std::set<std::wstring> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::inserter(added, added.end()));
    return added;
}

// What differs between two dumps, one line per entry, for failure messages.
std::wstring Differences(const std::map<std::wstring, std::wstring>& a, const std::map<std::wstring, std::wstring>& b) {
    std::wstring text;
    for (const auto& [key, value] : a) {
        const auto other = b.find(key);
        if (other == b.end()) text += L"  only first:  " + key + L" = " + value + L"\n";
        else if (other->second != value) text += L"  changed:     " + key + L" = " + value + L" / " + other->second + L"\n";
    }
    for (const auto& [key, value] : b)
        if (!a.count(key)) text += L"  only second: " + key + L" = " + value + L"\n";
    return text;
}

// The view in which an ocx is an in-process server.
View OwnView(const Ocx& ocx) { return ocx.is_64 ? Views().back() : kView32; }
// The type library's key for the ocx's form of it.
std::wstring LibraryPathKey(const Ocx& ocx) { return kLibraryKey + (ocx.is_64 ? L"\\0\\win64" : L"\\0\\win32"); }
std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }

// Every test starts and ends with no ocx registered (a leftover registration, the fixture of an
// earlier run, is removed first).
class Registration : public ::testing::Test {
protected:
    void SetUp() override {
        for (const Ocx& ocx : kOcxFiles) ASSERT_EQ(Regsvr32(true, ocx), 0u) << ocx.name;
    }
    void TearDown() override {
        for (const Ocx& ocx : kOcxFiles) Regsvr32(true, ocx);
    }
};

// Each ocx of the build alone.
class EachOcx : public Registration, public ::testing::WithParamInterface<Ocx> {};

// Where a value is seen when one ocx alone is registered: in no view, the 32-bit one, the 64-bit
// one or both (a key that both views share, such as the ProgID's and the library's, shows what
// either view's registration wrote).
enum Seen : unsigned { kNowhere = 0, kIn32 = 1, kIn64 = 2, kInBoth = 3 };

TEST_P(EachOcx, Regsvr32RegistersTheControlThenRemovesExactlyWhatItWrote) {
    const Ocx& ocx = GetParam();
    const Snapshot before = Take();
    for (const View& view : Views()) ASSERT_FALSE(KeyExists(kClassKey, view)) << view.name;

    ASSERT_EQ(Regsvr32(false, ocx), 0u) << "regsvr32 /s " << ocx.name;
    const Snapshot registered = Take();
    for (const View& view : Views()) {
        SCOPED_TRACE(view.name);
        const auto added = [&](const wchar_t* folder) {
            const std::wstring name = view.name + (L"|" + std::wstring(folder));
            return Added(before.folders.at(name), registered.folders.at(name));
        };
        const bool is_64 = view.flag == KEY_WOW64_64KEY;
        const bool own = is_64 == ocx.is_64;
        // The 32-bit ocx serves the 64-bit view through the surrogate (the class, no page); the
        // 64-bit ocx leaves the 32-bit view's own keys alone.
        const bool class_here = own || !ocx.is_64;
        using Keys = std::set<std::wstring>;
        EXPECT_EQ(added(L""), Keys{L"ZAVOVO.NYDRA"});
        const Keys classes = own ? Keys{Upper(kClsid), Upper(kPageClsid)} : class_here ? Keys{Upper(kClsid)} : Keys{};
        const Keys interfaces = class_here ? Keys{Upper(kIid), Upper(kDiid)} : Keys{};
        EXPECT_EQ(added(L"CLSID"), classes);
        EXPECT_EQ(added(L"AppID"), ocx.is_64 ? Keys{} : Keys{Upper(kClsid)});
        EXPECT_EQ(added(L"TypeLib"), Keys{Upper(kLibid)});
        EXPECT_EQ(added(L"Interface"), interfaces);
    }

    const std::wstring path = Upper(ocx.path);
    const std::wstring universal = L"{00020424-0000-0000-C000-000000000046}";
    const struct {
        std::wstring key;
        const wchar_t* name;
        std::wstring value;
        unsigned seen_32;  // where, for nydraX1.ocx
        unsigned seen_64;  // where, for nydraX1_64.ocx
    } values[] = {
        {L"ZAVOVO.nydra\\CLSID", nullptr, kClsid, kInBoth, kInBoth},
        {kClassKey, nullptr, L"nydra", kInBoth, kIn64},
        {kClassKey + L"\\InprocServer32", nullptr, path, kIn32, kIn64},
        {kClassKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment", kIn32, kIn64},
        {kClassKey + L"\\ProgID", nullptr, L"ZAVOVO.nydra", kInBoth, kIn64},
        {kClassKey + L"\\MiscStatus", nullptr, L"164241", kIn32, kIn64},
        {kClassKey + L"\\MiscStatus\\1", nullptr, L"164241", kIn32, kIn64},
        {kClassKey + L"\\ToolboxBitmap32", nullptr, path + L", 30000", kIn32, kIn64},
        {kClassKey + L"\\TypeLib", nullptr, kLibid, kInBoth, kIn64},
        {kClassKey + L"\\Version", nullptr, L"1.0", kInBoth, kIn64},
        {kClassKey, L"AppID", kClsid, kInBoth, kNowhere},
        {kPageKey, nullptr, L"nydra property page", kIn32, kIn64},
        {kPageKey + L"\\InprocServer32", nullptr, path, kIn32, kIn64},
        {kPageKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment", kIn32, kIn64},
        {L"AppID\\" + kClsid, L"DllSurrogate", L"", kInBoth, kNowhere},
        {kLibraryKey, nullptr, L"les Zavovo en ligne Version 7.15", kInBoth, kInBoth},
        {kLibraryKey + L"\\0\\win32", nullptr, path, kInBoth, kNowhere},
        {kLibraryKey + L"\\0\\win64", nullptr, path, kNowhere, kInBoth},
        {kLibraryKey + L"\\HELPDIR", nullptr, Upper(FolderOf(ocx.path)), kInBoth, kInBoth},
        {L"Interface\\" + kIid, nullptr, L"_nydra", kInBoth, kIn64},
        {L"Interface\\" + kIid + L"\\ProxyStubClsid32", nullptr, universal, kInBoth, kIn64},
        {L"Interface\\" + kIid + L"\\TypeLib", nullptr, kLibid, kInBoth, kIn64},
        {L"Interface\\" + kIid + L"\\TypeLib", L"Version", L"1.0", kInBoth, kIn64},
        {L"Interface\\" + kDiid + L"\\TypeLib", nullptr, kLibid, kInBoth, kIn64},
    };
    for (const View& view : Views()) {
        const unsigned this_view = view.flag == KEY_WOW64_64KEY ? kIn64 : kIn32;
        for (const auto& row : values) {
            const std::wstring actual = Value(row.key, row.name, view);
            const bool is_path = row.value == path || row.value == path + L", 30000" || row.key == kLibraryKey + L"\\HELPDIR";
            const bool seen = (ocx.is_64 ? row.seen_64 : row.seen_32) & this_view;
            const std::wstring expected = seen ? row.value : L"<missing>";
            EXPECT_EQ(is_path && seen ? Upper(actual) : actual, expected)
                << ocx.name << ", " << view.name << " view: " << row.key << " " << (row.name ? row.name : L"(default)");
        }
        EXPECT_EQ(KeyExists(kClassKey + L"\\Control", view), view.flag == OwnView(ocx).flag)
            << view.name << ": an ActiveX control in process";
        EXPECT_FALSE(KeyExists(kClassKey + L"\\Implemented Categories", view)) << "not safe for scripting";
    }
    const std::wstring flags = Value(kLibraryKey + L"\\FLAGS", nullptr, OwnView(ocx));
    EXPECT_EQ(std::wcstoul(flags.c_str(), nullptr, 10) & LIBFLAG_FCONTROL, static_cast<unsigned long>(LIBFLAG_FCONTROL))
        << "FLAGS " << flags;

    CLSID clsid = GUID_NULL;
    EXPECT_EQ(CLSIDFromProgID(L"ZAVOVO.nydra", &clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_nydra));
    if (ocx.is_64 == kThisOcx.is_64) {  // what this process's view shows
        DWORD status = 0;
        EXPECT_EQ(OleRegGetMiscStatus(CLSID_nydra, DVASPECT_CONTENT, &status), S_OK);
        EXPECT_EQ(status, 0x28191u);
        BSTR library_path = nullptr;
        EXPECT_EQ(QueryPathOfRegTypeLib(LIBID_ZAVOVO, 1, 0, 0, &library_path), S_OK);
        EXPECT_EQ(Upper(library_path ? library_path : L""), path);
        SysFreeString(library_path);
    }

    ASSERT_EQ(Regsvr32(true, ocx), 0u) << "regsvr32 /s /u " << ocx.name;
    const Snapshot after = Take();
    EXPECT_TRUE(after == before) << "unregistering leaves the registry as it was before registering\n"
                                 << Differences(before.trees, after.trees);
    EXPECT_EQ(CLSIDFromProgID(L"ZAVOVO.nydra", &clsid), CO_E_CLASSSTRING);

    ASSERT_EQ(Regsvr32(true, ocx), 0u) << "unregistering what is not registered succeeds";
    EXPECT_TRUE(Take() == before);
}

// The type library's entries are those that the platform's own type-library registration writes
// in this process's bitness, in each view where the ocx writes them: what the 32-bit
// RegisterTypeLib writes in the 32-bit view is also what a 64-bit process needs in the 64-bit one
// (nydraX1.ocx through the surrogate); the 64-bit RegisterTypeLib writes nydraX1_64.ocx's.
TEST_F(Registration, TheTypeLibraryIsRegisteredAsThePlatformRegistersIt) {
    const std::wstring library_trees[] = {L"TypeLib\\" + kLibid, L"Interface\\" + kIid, L"Interface\\" + kDiid};
    const auto dump = [&](const View& view) {
        std::map<std::wstring, std::wstring> entries;
        for (const std::wstring& tree : library_trees) Dump(tree, {view.flag, L""}, entries);
        return entries;
    };
    for (const View& view : Views())
        for (const std::wstring& tree : library_trees) DeleteTree(tree, view);
    ComPtr<ITypeLib> library;
    ASSERT_EQ(LoadTypeLibEx(OcxPath(), REGKIND_NONE, &library), S_OK);
    ASSERT_EQ(RegisterTypeLib(library.Get(), const_cast<LPOLESTR>(OcxPath()), nullptr), S_OK);
    const std::map<std::wstring, std::wstring> platform = dump(OwnView(kThisOcx));
    ASSERT_FALSE(platform.empty());
    for (const View& view : Views())
        for (const std::wstring& tree : library_trees) DeleteTree(tree, view);

    ASSERT_EQ(Regsvr32(false), 0u);
    for (const View& view : Views()) {
        if (kThisOcx.is_64 && view.flag != OwnView(kThisOcx).flag) continue;  // the 64-bit view's alone
        EXPECT_EQ(dump(view), platform) << view.name << " view\n" << Differences(dump(view), platform);
    }
}

// A copy of the ocx elsewhere (an older installation, a backup) is unregistered: the live
// registration names another module and stays whole.
TEST_P(EachOcx, UnregisteringAStaleCopyLeavesTheLiveRegistrationAlone) {
    const Ocx& ocx = GetParam();
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"nydraX1 stale copy";
    const Ocx stale = CopyOf(ocx, folder + ocx.path.substr(ocx.path.rfind(L'\\')));
    CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(ocx.path.c_str(), stale.path.c_str(), FALSE));

    ASSERT_EQ(Regsvr32(false, ocx), 0u);
    const Snapshot live = Take();
    EXPECT_EQ(Regsvr32(true, stale), 0u) << "the stale copy has nothing registered of its own";
    EXPECT_TRUE(Take() == live) << Differences(live.trees, Take().trees);
    EXPECT_EQ(Upper(Value(kClassKey + L"\\InprocServer32", nullptr, OwnView(ocx))), Upper(ocx.path));

    // And the other way round: the copy registered last is the live one.
    ASSERT_EQ(Regsvr32(false, stale), 0u);
    const Snapshot copy = Take();
    EXPECT_EQ(Regsvr32(true, ocx), 0u);
    EXPECT_TRUE(Take() == copy);
    EXPECT_EQ(Upper(Value(LibraryPathKey(ocx), nullptr, OwnView(ocx))), Upper(stale.path));
    EXPECT_EQ(Regsvr32(true, stale), 0u);

    DeleteFileW(stale.path.c_str());
    RemoveDirectoryW(folder.c_str());
}

// A registration that fails part-way undoes what it wrote: it restores the values it replaced and
// leaves what was there before it, instead of unregistering everything.
TEST_P(EachOcx, AFailedRegistrationUndoesOnlyWhatItWrote) {
    const Ocx& ocx = GetParam();
    const View own = OwnView(ocx);
    ASSERT_EQ(Regsvr32(false, ocx), 0u);
    // An older registration's value, which the failing call replaces before it fails.
    SetValue(kClassKey + L"\\Version", nullptr, L"0.9", 0, own);
    // The last interface's key made volatile: its non-volatile subkeys cannot be created.
    DeleteTree(L"Interface\\" + kDiid, own);
    SetValue(L"Interface\\" + kDiid, nullptr, L"a volatile key", REG_OPTION_VOLATILE, own);
    const Snapshot before = Take();

    EXPECT_NE(Regsvr32(false, ocx), 0u) << "the registration fails";
    const Snapshot after = Take();
    EXPECT_TRUE(after == before) << Differences(before.trees, after.trees);
    EXPECT_EQ(Value(kClassKey + L"\\Version", nullptr, own), L"0.9");
    EXPECT_EQ(Upper(Value(kClassKey + L"\\InprocServer32", nullptr, own)), Upper(ocx.path))
        << "the earlier registration stays";

    DeleteTree(L"Interface\\" + kDiid, own);
}

// DllRegisterServer called in this process, as an installer's custom action calls it.
HRESULT RegisterInProcess() {
    LoadedServer server;
    const auto do_register = server.Export<HRESULT __stdcall()>("DllRegisterServer");
    return do_register ? do_register() : E_FAIL;
}

// A registration that fails says why with the registry's own error, not a generic
// SELFREG_E_CLASS, and leaves the registry as it found it.
TEST_F(Registration, AFailedRegistrationReturnsTheRegistrysError) {
    const View own = OwnView(kThisOcx);
    // The last interface's key made volatile: its non-volatile subkeys cannot be created.
    DeleteTree(L"Interface\\" + kDiid, own);
    SetValue(L"Interface\\" + kDiid, nullptr, L"a volatile key", REG_OPTION_VOLATILE, own);
    const Snapshot before = Take();
    EXPECT_EQ(RegisterInProcess(), HRESULT_FROM_WIN32(ERROR_CHILD_MUST_BE_VOLATILE));
    const Snapshot after = Take();
    EXPECT_TRUE(after == before) << Differences(before.trees, after.trees);
    DeleteTree(L"Interface\\" + kDiid, own);
}

TEST_P(EachOcx, TheProgIdOfAnotherClassIsNotRemoved) {
    // Another server took the ProgID over; unregistering this one leaves it alone.
    const std::wstring other = L"{0A1B2C3D-1111-2222-3333-444455556666}";
    SetValue(L"ZAVOVO.nydra\\CLSID", nullptr, other, 0, OwnView(GetParam()));
    EXPECT_EQ(Regsvr32(true, GetParam()), 0u);
    EXPECT_EQ(Value(L"ZAVOVO.nydra\\CLSID", nullptr, OwnView(GetParam())), other);
    DeleteTree(L"ZAVOVO.nydra", OwnView(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Ocx, EachOcx, ::testing::ValuesIn(kOcxFiles),
                         [](const ::testing::TestParamInfo<Ocx>& info) { return std::string(info.param.name); });

// The registry without the library's HELPDIR, which both ocx files write (the folder of the one
// registered last).
Snapshot WithoutHelpDir(Snapshot snapshot) {
    const std::wstring help = L"|" + Upper(kLibraryKey + L"\\HELPDIR") + L"|";
    for (auto entry = snapshot.trees.begin(); entry != snapshot.trees.end();)
        entry = entry->first.find(help) != std::wstring::npos ? snapshot.trees.erase(entry) : std::next(entry);
    return snapshot;
}

// Both ocx files in one 64-bit system: registered in either order, either unregistered first, and
// registered again, each keeps what the other needs. After every step the registry is exactly
// that of the ocx files then registered: none, one alone (its HELPDIR too), or both (up to the
// library's HELPDIR, which names the folder of the one registered last).
TEST_F(Registration, BothOcxFilesKeepEachOthersRegistrationInEveryOrder) {
    if (kOcxFiles.size() < 2) GTEST_SKIP() << "one ocx in this build";
    const Ocx& ocx64 = kOcxFiles[0];
    const Ocx& ocx32 = kOcxFiles[1];
    ASSERT_TRUE(ocx64.is_64 && !ocx32.is_64);

    const Snapshot none = Take();
    ASSERT_EQ(Regsvr32(false, ocx32), 0u);
    const Snapshot only32 = Take();
    ASSERT_EQ(Regsvr32(true, ocx32), 0u);
    ASSERT_EQ(Regsvr32(false, ocx64), 0u);
    const Snapshot only64 = Take();
    ASSERT_EQ(Regsvr32(true, ocx64), 0u);
    ASSERT_TRUE(Take() == none);

    const View view32 = Views().front();
    const View view64 = Views().back();
    Snapshot both;
    bool have_both = false;
    // The registry with both: each in process in its own view, the surrogate's AppID for 64-bit
    // clients that ask for it, the library's two forms and the interfaces in both views.
    const auto check_both = [&](const Ocx& last) {
        EXPECT_EQ(Upper(Value(kClassKey + L"\\InprocServer32", nullptr, view32)), Upper(ocx32.path));
        EXPECT_EQ(Upper(Value(kClassKey + L"\\InprocServer32", nullptr, view64)), Upper(ocx64.path));
        EXPECT_EQ(Value(kClassKey, L"AppID", view64), kClsid);
        EXPECT_EQ(Value(L"AppID\\" + kClsid, L"DllSurrogate", view64), L"");
        EXPECT_EQ(Upper(Value(LibraryPathKey(ocx32), nullptr, view64)), Upper(ocx32.path));
        EXPECT_EQ(Upper(Value(LibraryPathKey(ocx64), nullptr, view64)), Upper(ocx64.path));
        EXPECT_EQ(Upper(Value(kPageKey + L"\\InprocServer32", nullptr, view32)), Upper(ocx32.path));
        EXPECT_EQ(Upper(Value(kPageKey + L"\\InprocServer32", nullptr, view64)), Upper(ocx64.path));
        for (const View& view : {view32, view64})
            EXPECT_EQ(Value(L"Interface\\" + kIid + L"\\TypeLib", nullptr, view), kLibid) << view.name;
        EXPECT_EQ(Upper(Value(kLibraryKey + L"\\HELPDIR", nullptr, view64)), Upper(FolderOf(last.path)))
            << "the folder of the ocx registered last";
    };

    struct Step {
        bool do_register;
        const Ocx* ocx;
    };
    const Step reg32{true, &ocx32}, reg64{true, &ocx64}, unreg32{false, &ocx32}, unreg64{false, &ocx64};
    const struct {
        const char* name;
        std::vector<Step> steps;
    } orders[] = {
        {"32, 64, unregister 64, unregister 32", {reg32, reg64, unreg64, unreg32}},
        {"64, 32, unregister 32, unregister 64", {reg64, reg32, unreg32, unreg64}},
        {"32, 64, unregister 32, 32 again, unregister 64, unregister 32",
         {reg32, reg64, unreg32, reg32, unreg64, unreg32}},
        {"64, 32, unregister 64, 64 again, unregister 32, unregister 64",
         {reg64, reg32, unreg64, reg64, unreg32, unreg64}},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.name);
        bool registered32 = false, registered64 = false;
        for (size_t i = 0; i < order.steps.size(); ++i) {
            const Step& step = order.steps[i];
            SCOPED_TRACE("step " + std::to_string(i + 1));
            ASSERT_EQ(Regsvr32(!step.do_register, *step.ocx), 0u);
            (step.ocx->is_64 ? registered64 : registered32) = step.do_register;
            const Snapshot now = Take();
            if (registered32 && registered64) {
                check_both(*step.ocx);
                if (!have_both) {
                    both = now;
                    have_both = true;
                }
                EXPECT_TRUE(WithoutHelpDir(now) == WithoutHelpDir(both)) << Differences(both.trees, now.trees);
                continue;
            }
            const Snapshot& expected = registered32 ? only32 : registered64 ? only64 : none;
            EXPECT_TRUE(now == expected) << Differences(expected.trees, now.trees);
        }
    }
}

}  // namespace
}  // namespace nydra_test
