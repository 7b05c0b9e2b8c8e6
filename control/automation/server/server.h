// The in-process server as a whole: its module handle, the counts that decide whether it may be
// unloaded, and the type library ZAVOVO read from its own resource "TYPELIB" 1.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

namespace nydrax1::server {

HINSTANCE Instance();

// The full path of nydraX1.ocx as the loader found it.
std::wstring ModulePath();

// Live COM objects of the server (controls, class factories, enumerators) and class-factory locks.
// The server may be unloaded only when both are zero.
void ObjectCreated();
void ObjectDestroyed();
// Counts its owner among the live objects: made first and destroyed last of the owner's members,
// so that the server is not unloaded while the owner's other members are still being destroyed.
class LiveObject {
public:
    LiveObject() { ObjectCreated(); }
    ~LiveObject() { ObjectDestroyed(); }
    LiveObject(const LiveObject&) = delete;
    LiveObject& operator=(const LiveObject&) = delete;
};
void Lock();
void Unlock();
bool CanUnload();

// The type information of one type of ZAVOVO (by GUID), from the library in the module's
// resource, loaded at the first request and kept while the server is in use.
HRESULT TypeInfoOf(REFGUID guid, ITypeInfo** info);
// The interface view of the dual interface _nydra: its virtual table, as ITypeInfo::Invoke needs it.
HRESULT NydraVtableTypeInfo(ITypeInfo** info);
// The library itself.
HRESULT TypeLibrary(ITypeLib** library);
// Lets the library go, once nothing uses the server.
void ReleaseTypeLibrary();

// Creates the control object and returns its interface riid.
HRESULT CreateNydraControl(REFIID riid, void** object);
// Creates the control's property page and returns its interface riid.
HRESULT CreateNydraPropertyPage(REFIID riid, void** object);

}  // namespace nydrax1::server
