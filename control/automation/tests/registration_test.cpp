// regsvr32 registers nydraX1.ocx and unregisters it, as an installer does; the registry holds
// the control's keys and values in between, and afterwards exactly what it held before.
//
// It changes the registry of the Wine prefix: ctest runs it alone (resource lock
// nydraX1.registration) and before the fixture that registers the server for the other tests.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <set>
#include <string>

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

// Runs regsvr32 silently on the ocx and returns its exit code.
DWORD Regsvr32(bool unregister) {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(system) + L"\\regsvr32.exe\" /s " + (unregister ? L"/u " : L"") +
                           L"\"" + OcxPath() + L"\"";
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
std::set<std::wstring> Subkeys(const std::wstring& path) {
    std::set<std::wstring> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.empty() ? nullptr : path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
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

bool KeyExists(const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// A string value of HKCR\path, or "<missing>".
std::wstring Value(const std::wstring& path, const wchar_t* name = nullptr) {
    wchar_t value[1024] = {};
    DWORD size = sizeof value - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CLASSES_ROOT, path.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return L"<missing>";
    return value;
}

// The keys that registration may add, by the folder of HKCR they are in.
const std::wstring kFolders[] = {L"", L"CLSID", L"TypeLib", L"Interface"};

struct Snapshot {
    std::set<std::wstring> keys[4];
    bool operator==(const Snapshot& other) const { return std::equal(std::begin(keys), std::end(keys), other.keys); }
};

Snapshot Take() {
    Snapshot snapshot;
    for (int i = 0; i < 4; ++i) snapshot.keys[i] = Subkeys(kFolders[i]);
    return snapshot;
}

std::set<std::wstring> Added(const std::set<std::wstring>& before, const std::set<std::wstring>& after) {
    std::set<std::wstring> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::inserter(added, added.end()));
    return added;
}

TEST(Registration, Regsvr32RegistersTheControlThenRemovesExactlyWhatItWrote) {
    // A leftover registration (the fixture of an earlier run) is removed first.
    ASSERT_EQ(Regsvr32(true), 0u);
    const Snapshot before = Take();
    ASSERT_FALSE(KeyExists(L"CLSID\\" + kClsid));

    ASSERT_EQ(Regsvr32(false), 0u) << "regsvr32 /s nydraX1.ocx";
    const Snapshot registered = Take();
    EXPECT_EQ(Added(before.keys[0], registered.keys[0]), std::set<std::wstring>{L"ZAVOVO.NYDRA"});
    EXPECT_EQ(Added(before.keys[1], registered.keys[1]), std::set<std::wstring>{Upper(kClsid)});
    EXPECT_EQ(Added(before.keys[2], registered.keys[2]), std::set<std::wstring>{Upper(kLibid)});
    EXPECT_EQ(Added(before.keys[3], registered.keys[3]), (std::set<std::wstring>{Upper(kIid), Upper(kDiid)}));

    const std::wstring clsid_key = L"CLSID\\" + kClsid;
    const std::wstring path = Upper(OcxPath());
    const struct {
        std::wstring key;
        const wchar_t* name;
        std::wstring value;
    } values[] = {
        {L"ZAVOVO.nydra\\CLSID", nullptr, kClsid},
        {clsid_key + L"\\InprocServer32", nullptr, path},
        {clsid_key + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {clsid_key + L"\\ProgID", nullptr, L"ZAVOVO.nydra"},
        {clsid_key + L"\\MiscStatus", nullptr, L"164241"},
        {clsid_key + L"\\MiscStatus\\1", nullptr, L"164241"},
        {clsid_key + L"\\ToolboxBitmap32", nullptr, path + L", 30000"},
        {clsid_key + L"\\TypeLib", nullptr, kLibid},
        {clsid_key + L"\\Version", nullptr, L"1.0"},
        {L"TypeLib\\" + kLibid + L"\\1.0", nullptr, L"les Zavovo en ligne Version 7.15"},
        {L"TypeLib\\" + kLibid + L"\\1.0\\0\\win32", nullptr, path},
        {L"Interface\\" + kIid + L"\\TypeLib", nullptr, kLibid},
        {L"Interface\\" + kDiid + L"\\TypeLib", nullptr, kLibid},
    };
    for (const auto& row : values) {
        const std::wstring actual = Value(row.key, row.name);
        const bool is_path = row.value == path || row.value == path + L", 30000";
        EXPECT_EQ(is_path ? Upper(actual) : actual, row.value) << row.key << " " << (row.name ? row.name : L"(default)");
    }
    const std::wstring flags = Value(L"TypeLib\\" + kLibid + L"\\1.0\\FLAGS");
    EXPECT_EQ(std::wcstoul(flags.c_str(), nullptr, 10) & LIBFLAG_FCONTROL, static_cast<unsigned long>(LIBFLAG_FCONTROL))
        << "FLAGS " << flags;
    EXPECT_TRUE(KeyExists(clsid_key + L"\\Control")) << "an ActiveX control";
    EXPECT_FALSE(KeyExists(clsid_key + L"\\Implemented Categories")) << "no category: not safe for scripting";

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
    EXPECT_TRUE(Take() == before) << "unregistering leaves the registry as it was before registering";
    EXPECT_FALSE(KeyExists(clsid_key));
    EXPECT_FALSE(KeyExists(L"ZAVOVO.nydra"));
    EXPECT_FALSE(KeyExists(L"TypeLib\\" + kLibid));
    EXPECT_EQ(CLSIDFromProgID(L"ZAVOVO.nydra", &clsid), CO_E_CLASSSTRING);

    ASSERT_EQ(Regsvr32(true), 0u) << "unregistering what is not registered succeeds";
    EXPECT_TRUE(Take() == before);
}

TEST(Registration, TheProgIdOfAnotherClassIsNotRemoved) {
    // Another server took the ProgID over; unregistering this one leaves it alone.
    const std::wstring other = L"{0A1B2C3D-1111-2222-3333-444455556666}";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"ZAVOVO.nydra\\CLSID", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(other.c_str()),
                   static_cast<DWORD>((other.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    EXPECT_EQ(Regsvr32(true), 0u);
    EXPECT_EQ(Value(L"ZAVOVO.nydra\\CLSID"), other);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"ZAVOVO.nydra");
    RegDeleteKeyW(HKEY_CLASSES_ROOT, L"ZAVOVO.nydra");
}

}  // namespace
}  // namespace nydra_test
