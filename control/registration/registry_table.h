// Every registry entry that registering either ocx makes, in one table: DllRegisterServer writes
// it, DllUnregisterServer removes it, and build tools (the installer's registry table) read it.
// Plain C++ with no Windows header, so that native tools can be built with it.
//
// The class nydra exists as two modules of one code base: nydraX1.ocx, in process for 32-bit
// hosts, and nydraX1_64.ocx, in process for 64-bit hosts. Each registers itself in its own
// registry view. nydraX1.ocx also serves 64-bit hosts that ask for an object out of process (or
// that find no 64-bit ocx): its class in the 64-bit view names an AppID whose DllSurrogate is
// empty, the system's surrogate, with the interfaces and the type library that marshal _nydra
// there. All values are texts (REG_SZ) under HKEY_CLASSES_ROOT.
#pragma once

#include <string>
#include <vector>

namespace nydrax1::registry {

// Registry views, as a bit set: the 32-bit programs' view and the 64-bit programs' view. On a
// 32-bit system there is only the 32-bit view.
enum View : unsigned { kView32 = 1, kView64 = 2, kBothViews = kView32 | kView64 };

// Which ocx: the 32-bit nydraX1.ocx or the 64-bit nydraX1_64.ocx.
enum class Module { kOcx32, kOcx64 };

// The module's own view, where its class is an in-process server.
View ViewOf(Module module);
Module OtherThan(Module module);

// The key whose default value names a module's file in its own view: present while that module
// is registered.
std::wstring InProcessServerKey();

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
    // The views in which the other module writes the same value too (the same key and name in
    // that view, or in any view for a key that both views share): unregistering leaves it there
    // while the other module is registered.
    unsigned shared_views = 0;
};

// The module's rows in the order they are written (every key after its parent's rows).
// module_path is the ocx's full path as written into InprocServer32 and the type library's path;
// module_folder is its folder without a trailing backslash, as the type library's HELPDIR.
std::vector<Row> Rows(Module module, const std::wstring& module_path, const std::wstring& module_folder);

// Whether 64-bit Windows gives the 32-bit view a key of its own for this key of
// HKEY_CLASSES_ROOT (under Wow6432Node), rather than one key for both views: CLSID and Interface
// among others; AppID, TypeLib and the ProgIDs are shared.
bool Redirected(const std::wstring& key);

// The folder of a Windows path: what precedes its last backslash ("" when there is none).
std::wstring FolderOf(const std::wstring& path);

}  // namespace nydrax1::registry
