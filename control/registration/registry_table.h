// Every registry entry that registering nydraX1.ocx makes, in one table: DllRegisterServer writes
// it, DllUnregisterServer removes it, and build tools (the installer's registry table) read it.
// Plain C++ with no Windows header, so that native tools can be built with it.
//
// All values are texts (REG_SZ) under HKEY_CLASSES_ROOT. A 64-bit host reaches the 32-bit control
// through the system's DLL surrogate: the 64-bit view holds the class without InprocServer32 but
// with an AppID whose DllSurrogate is empty, and the interfaces and the type library so that the
// universal marshaller can marshal _nydra there.
#pragma once

#include <string>
#include <vector>

namespace nydrax1::registry {

// Registry views, as a bit set: the 32-bit programs' view and the 64-bit programs' view. On a
// 32-bit system there is only the 32-bit view.
enum View : unsigned { kView32 = 1, kView64 = 2, kBothViews = kView32 | kView64 };

// Rows that are registered and removed together. Unregistering removes a group only when it belongs
// to the module: every one of its identifying rows finds in the registry either nothing or its own
// value (the ProgID, which every copy of the ocx names alike, also needs the class to be the
// module's).
enum class Group { kProgId, kClass, kTypeLibrary, kPropertyPage };

struct Row {
    unsigned views;     // a set of View
    Group group;
    std::wstring key;   // under HKEY_CLASSES_ROOT
    std::wstring name;  // the value's name; empty: the key's default value
    std::wstring value;
    bool has_value;     // false: the key alone, no value
    bool identifies;    // its value says whose the group is (the module's path, the class)
};

// The rows in the order they are written (every key after its parent's rows). module_path is the
// ocx's full path as written into InprocServer32 and the type library's path; module_folder is
// its folder without a trailing backslash, as the type library's HELPDIR.
std::vector<Row> Rows(const std::wstring& module_path, const std::wstring& module_folder);

// The folder of a Windows path: what precedes its last backslash ("" when there is none).
std::wstring FolderOf(const std::wstring& path);

}  // namespace nydrax1::registry
