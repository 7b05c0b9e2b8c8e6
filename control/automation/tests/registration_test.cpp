// regsvr32 registers nydraX1.ocx and unregisters it, as an installer does; the registry holds
// the control's keys and values in between, and afterwards exactly what it held before, in every
// registry view of the system (in a 64-bit prefix: the 32-bit and the 64-bit view). Unregistering a
// stale copy of the ocx leaves the live registration alone; a registration that fails undoes what
// it wrote and nothing else.
//
// It changes the registry of the Wine prefix: ctest runs it alone (resource lock
// nydraX1.registration) and before the fixture that registers the server for the other tests.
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

// A registry view of the system, with the flag that opens it and a name for messages.
struct View {
    REGSAM flag;
    const wchar_t* name;
};

std::vector<View> Views() {
    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    if (!wow64) return {{0, L"32-bit"}};
    return {{KEY_WOW64_32KEY, L"32-bit"}, {KEY_WOW64_64KEY, L"64-bit"}};
}
const View kView32 = Views().front();

// Runs regsvr32 silently on an ocx and returns its exit code. A 32-bit program's system folder
// holds the 32-bit regsvr32 (syswow64 in a 64-bit prefix).
DWORD Regsvr32(bool unregister, const std::wstring& ocx = OcxPath()) {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(system) + L"\\regsvr32.exe\" /s " + (unregister ? L"/u " : L"") +
                           L"\"" + ocx + L"\"";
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

// The names of the subkeys of HKCR\path, in capitals.
std::set<std::wstring> Subkeys(const std::wstring& path, const View& view) {
    std::set<std::wstring> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.empty() ? nullptr : path.c_str(), 0, KEY_READ | view.flag, &key) !=
        ERROR_SUCCESS)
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
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ | view.flag, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// A string value of HKCR\path, or "<missing>".
std::wstring Value(const std::wstring& path, const wchar_t* name = nullptr, const View& view = kView32) {
    wchar_t value[1024] = {};
    DWORD size = sizeof value - sizeof(wchar_t);
    const DWORD flags = RRF_RT_REG_SZ | (view.flag == KEY_WOW64_64KEY ? RRF_SUBKEY_WOW6464KEY
                                         : view.flag == KEY_WOW64_32KEY ? RRF_SUBKEY_WOW6432KEY
                                                                        : 0);
    if (RegGetValueW(HKEY_CLASSES_ROOT, path.c_str(), name, flags, nullptr, value, &size) != ERROR_SUCCESS)
        return L"<missing>";
    return value;
}

void SetValue(const std::wstring& path, const wchar_t* name, const std::wstring& value, DWORD options = 0) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, options, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS)
        << path;
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

void DeleteTree(const std::wstring& path, const View& view = kView32) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_ALL_ACCESS | view.flag, &key) != ERROR_SUCCESS) return;
    RegDeleteTreeW(key, nullptr);
    RegCloseKey(key);
    RegDeleteKeyExW(HKEY_CLASSES_ROOT, path.c_str(), view.flag, 0);
}

// Every key and value below HKCR\path (path included), as "VIEW|KEY|NAME" -> "TYPE:TEXT", keys and
// names in capitals; keys without values appear with an empty name and "(key)".
void Dump(const std::wstring& path, const View& view, std::map<std::wstring, std::wstring>& out) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ | view.flag, &key) != ERROR_SUCCESS) return;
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
const std::wstring kTrees[] = {L"ZAVOVO.nydra",          kClassKey,           L"AppID\\" + kClsid,
                               L"TypeLib\\" + kLibid,    L"Interface\\" + kIid, L"Interface\\" + kDiid};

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

class Registration : public ::testing::Test {
protected:
    // A leftover registration (the fixture of an earlier run) is removed first.
    void SetUp() override { ASSERT_EQ(Regsvr32(true), 0u); }
    void TearDown() override { Regsvr32(true); }
};

TEST_F(Registration, Regsvr32RegistersTheControlThenRemovesExactlyWhatItWrote) {
    const Snapshot before = Take();
    ASSERT_FALSE(KeyExists(kClassKey));

    ASSERT_EQ(Regsvr32(false), 0u) << "regsvr32 /s nydraX1.ocx";
    const Snapshot registered = Take();
    for (const View& view : Views()) {
        SCOPED_TRACE(view.name);
        const auto added = [&](const wchar_t* folder) {
            const std::wstring name = view.name + (L"|" + std::wstring(folder));
            return Added(before.folders.at(name), registered.folders.at(name));
        };
        EXPECT_EQ(added(L""), std::set<std::wstring>{L"ZAVOVO.NYDRA"});
        const bool is_64 = view.flag == KEY_WOW64_64KEY;
        EXPECT_EQ(added(L"CLSID"), is_64 ? std::set<std::wstring>{Upper(kClsid)}
                                         : (std::set<std::wstring>{Upper(kClsid), Upper(kPageClsid)}));
        EXPECT_EQ(added(L"AppID"), std::set<std::wstring>{Upper(kClsid)});
        EXPECT_EQ(added(L"TypeLib"), std::set<std::wstring>{Upper(kLibid)});
        EXPECT_EQ(added(L"Interface"), (std::set<std::wstring>{Upper(kIid), Upper(kDiid)}));
    }

    const std::wstring path = Upper(OcxPath());
    const std::wstring universal = L"{00020424-0000-0000-C000-000000000046}";
    const struct {
        std::wstring key;
        const wchar_t* name;
        std::wstring value;
        bool in_64_bit_view;  // also there, for 64-bit clients through the surrogate
    } values[] = {
        {L"ZAVOVO.nydra\\CLSID", nullptr, kClsid, true},
        {kClassKey, nullptr, L"nydra", true},
        {kClassKey + L"\\InprocServer32", nullptr, path, false},
        {kClassKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment", false},
        {kClassKey + L"\\ProgID", nullptr, L"ZAVOVO.nydra", true},
        {kClassKey + L"\\MiscStatus", nullptr, L"164241", false},
        {kClassKey + L"\\MiscStatus\\1", nullptr, L"164241", false},
        {kClassKey + L"\\ToolboxBitmap32", nullptr, path + L", 30000", false},
        {kClassKey + L"\\TypeLib", nullptr, kLibid, true},
        {kClassKey + L"\\Version", nullptr, L"1.0", true},
        {kClassKey, L"AppID", kClsid, true},
        {kPageKey, nullptr, L"nydra property page", false},
        {kPageKey + L"\\InprocServer32", nullptr, path, false},
        {kPageKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment", false},
        {L"AppID\\" + kClsid, L"DllSurrogate", L"", true},
        {L"TypeLib\\" + kLibid + L"\\1.0", nullptr, L"les Zavovo en ligne Version 7.15", true},
        {L"TypeLib\\" + kLibid + L"\\1.0\\0\\win32", nullptr, path, true},
        {L"Interface\\" + kIid, nullptr, L"_nydra", true},
        {L"Interface\\" + kIid + L"\\ProxyStubClsid32", nullptr, universal, true},
        {L"Interface\\" + kIid + L"\\TypeLib", nullptr, kLibid, true},
        {L"Interface\\" + kIid + L"\\TypeLib", L"Version", L"1.0", true},
        {L"Interface\\" + kDiid + L"\\TypeLib", nullptr, kLibid, true},
    };
    for (const View& view : Views()) {
        const bool is_64 = view.flag == KEY_WOW64_64KEY;
        for (const auto& row : values) {
            const std::wstring actual = Value(row.key, row.name, view);
            const bool is_path = row.value == path || row.value == path + L", 30000";
            const std::wstring expected = !is_64 || row.in_64_bit_view ? row.value : L"<missing>";
            EXPECT_EQ(is_path ? Upper(actual) : actual, is_path ? Upper(expected) : expected)
                << view.name << " " << row.key << " " << (row.name ? row.name : L"(default)");
        }
        EXPECT_EQ(KeyExists(kClassKey + L"\\Control", view), !is_64) << view.name << ": an ActiveX control in process";
        EXPECT_FALSE(KeyExists(kClassKey + L"\\Implemented Categories", view)) << "not safe for scripting";
    }
    const std::wstring flags = Value(L"TypeLib\\" + kLibid + L"\\1.0\\FLAGS");
    EXPECT_EQ(std::wcstoul(flags.c_str(), nullptr, 10) & LIBFLAG_FCONTROL, static_cast<unsigned long>(LIBFLAG_FCONTROL))
        << "FLAGS " << flags;

    CLSID clsid = GUID_NULL;
    EXPECT_EQ(CLSIDFromProgID(L"ZAVOVO.nydra", &clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_nydra));
    DWORD status = 0;
    EXPECT_EQ(OleRegGetMiscStatus(CLSID_nydra, DVASPECT_CONTENT, &status), S_OK);
    EXPECT_EQ(status, 0x28191u);
    BSTR library_path = nullptr;
    EXPECT_EQ(QueryPathOfRegTypeLib(LIBID_ZAVOVO, 1, 0, 0, &library_path), S_OK);
    EXPECT_EQ(Upper(library_path ? library_path : L""), path);
    SysFreeString(library_path);

    ASSERT_EQ(Regsvr32(true), 0u) << "regsvr32 /s /u nydraX1.ocx";
    const Snapshot after = Take();
    EXPECT_TRUE(after == before) << "unregistering leaves the registry as it was before registering\n"
                                 << Differences(before.trees, after.trees);
    EXPECT_EQ(CLSIDFromProgID(L"ZAVOVO.nydra", &clsid), CO_E_CLASSSTRING);

    ASSERT_EQ(Regsvr32(true), 0u) << "unregistering what is not registered succeeds";
    EXPECT_TRUE(Take() == before);
}

// The type library's entries are those that the platform's own type-library registration writes,
// in each view: what the 32-bit RegisterTypeLib writes in the 32-bit view is what a 64-bit
// process needs in the 64-bit one.
TEST_F(Registration, TheTypeLibraryIsRegisteredAsThePlatformRegistersIt) {
    const std::wstring library_trees[] = {L"TypeLib\\" + kLibid, L"Interface\\" + kIid, L"Interface\\" + kDiid};
    const auto dump = [&](const View& view) {
        std::map<std::wstring, std::wstring> entries;
        for (const std::wstring& tree : library_trees) Dump(tree, {view.flag, L""}, entries);
        return entries;
    };
    ComPtr<ITypeLib> library;
    ASSERT_EQ(LoadTypeLibEx(OcxPath(), REGKIND_NONE, &library), S_OK);
    ASSERT_EQ(RegisterTypeLib(library.Get(), const_cast<LPOLESTR>(OcxPath()), nullptr), S_OK);
    const std::map<std::wstring, std::wstring> platform = dump(kView32);
    ASSERT_FALSE(platform.empty());
    for (const View& view : Views())
        for (const std::wstring& tree : library_trees) DeleteTree(tree, view);

    ASSERT_EQ(Regsvr32(false), 0u);
    for (const View& view : Views())
        EXPECT_EQ(dump(view), platform) << view.name << " view\n" << Differences(dump(view), platform);
}

// A copy of the ocx elsewhere (an older installation, a backup) is unregistered: the live
// registration names another module and stays whole.
TEST_F(Registration, UnregisteringAStaleCopyLeavesTheLiveRegistrationAlone) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"nydraX1 stale copy";
    const std::wstring stale = folder + L"\\nydraX1.ocx";
    CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(OcxPath(), stale.c_str(), FALSE));

    ASSERT_EQ(Regsvr32(false), 0u);
    const Snapshot live = Take();
    EXPECT_EQ(Regsvr32(true, stale), 0u) << "the stale copy has nothing registered of its own";
    EXPECT_TRUE(Take() == live) << Differences(live.trees, Take().trees);
    EXPECT_EQ(Upper(Value(kClassKey + L"\\InprocServer32")), Upper(OcxPath()));

    // And the other way round: the copy registered last is the live one.
    ASSERT_EQ(Regsvr32(false, stale), 0u);
    const Snapshot copy = Take();
    EXPECT_EQ(Regsvr32(true), 0u);
    EXPECT_TRUE(Take() == copy);
    EXPECT_EQ(Upper(Value(L"TypeLib\\" + kLibid + L"\\1.0\\0\\win32")), Upper(stale));
    EXPECT_EQ(Regsvr32(true, stale), 0u);

    DeleteFileW(stale.c_str());
    RemoveDirectoryW(folder.c_str());
}

// A registration that fails part-way undoes what it wrote: it restores the values it replaced and
// leaves what was there before it, instead of unregistering everything.
TEST_F(Registration, AFailedRegistrationUndoesOnlyWhatItWrote) {
    ASSERT_EQ(Regsvr32(false), 0u);
    // An older registration's value, which the failing call replaces before it fails.
    SetValue(kClassKey + L"\\Version", nullptr, L"0.9");
    // The last interface's key made volatile: its non-volatile subkeys cannot be created.
    DeleteTree(L"Interface\\" + kDiid);
    SetValue(L"Interface\\" + kDiid, nullptr, L"a volatile key", REG_OPTION_VOLATILE);
    const Snapshot before = Take();

    EXPECT_NE(Regsvr32(false), 0u) << "the registration fails";
    const Snapshot after = Take();
    EXPECT_TRUE(after == before) << Differences(before.trees, after.trees);
    EXPECT_EQ(Value(kClassKey + L"\\Version"), L"0.9");
    EXPECT_EQ(Upper(Value(kClassKey + L"\\InprocServer32")), Upper(OcxPath())) << "the earlier registration stays";

    DeleteTree(L"Interface\\" + kDiid);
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
    // The last interface's key made volatile: its non-volatile subkeys cannot be created.
    DeleteTree(L"Interface\\" + kDiid);
    SetValue(L"Interface\\" + kDiid, nullptr, L"a volatile key", REG_OPTION_VOLATILE);
    const Snapshot before = Take();
    EXPECT_EQ(RegisterInProcess(), HRESULT_FROM_WIN32(ERROR_CHILD_MUST_BE_VOLATILE));
    const Snapshot after = Take();
    EXPECT_TRUE(after == before) << Differences(before.trees, after.trees);
    DeleteTree(L"Interface\\" + kDiid);
}

TEST_F(Registration, TheProgIdOfAnotherClassIsNotRemoved) {
    // Another server took the ProgID over; unregistering this one leaves it alone.
    const std::wstring other = L"{0A1B2C3D-1111-2222-3333-444455556666}";
    SetValue(L"ZAVOVO.nydra\\CLSID", nullptr, other);
    EXPECT_EQ(Regsvr32(true), 0u);
    EXPECT_EQ(Value(L"ZAVOVO.nydra\\CLSID"), other);
    DeleteTree(L"ZAVOVO.nydra");
}

}  // namespace
}  // namespace nydra_test
