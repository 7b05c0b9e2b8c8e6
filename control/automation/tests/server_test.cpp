// The server as a file, without the registry: its exports, its resources, its class factory and
// unloading, the interfaces of the control object (offered and refused), error info, and the
// control's creation values and termination. Loads nydraX1.ocx by path; the test driver library
// beside this program answers the control's driver calls.
//
// The tests named MissingDriver.* run in a process where the driver library cannot be loaded
// (ctest sets WINEDLLOVERRIDES=nydracomm32=d for them).
#include <windows.h>
#include <ocidl.h>
#include <objsafe.h>
#include <olectl.h>
#include <winver.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "test_support.h"

namespace nydra_test {
namespace {

// --- Exports and resources ------------------------------------------------------------------

std::set<std::string> ExportedNames(HMODULE module) {
    // ExportedNames walks the image as the loader mapped it: e_lfanew leads from the DOS header to
    // the NT headers, whose export data directory holds the export table's address. Every address
    // used here is an RVA added to the module base.
    const auto* base = reinterpret_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
    // EXPECT is used rather than ASSERT because gtest's ASSERT macros can only appear in functions
    // returning void. Equal counts mean every exported function also has a name in the table.
    EXPECT_EQ(exports->NumberOfFunctions, exports->NumberOfNames) << "every export has a name";
    const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    std::set<std::string> result;
    // AddressOfNames points to NumberOfNames RVAs, each leading to a NUL-terminated name.
    // Collecting them into a set makes the later comparison ignore the table's sorted order.
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) result.insert(reinterpret_cast<const char*>(base + names[i]));
    return result;
}

// Comparing whole sets fails on an extra export as well as on a missing one.
TEST(Server, ExportsExactlyTheFourEntryPoints) {
    LoadedServer server;
    ASSERT_NE(server.module(), nullptr);
    EXPECT_EQ(ExportedNames(server.module()),
              (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer", "DllUnregisterServer"}));
}

TEST(Server, CarriesTheTypeLibraryAsResourceTypelib1) {
    LoadedServer server;
    // The library is checked twice: first as raw resource 1 of type "TYPELIB", then loaded from
    // the file path. REGKIND_NONE keeps LoadTypeLibEx from writing to the registry.
    EXPECT_NE(FindResourceW(server.module(), MAKEINTRESOURCEW(1), L"TYPELIB"), nullptr);
    ComPtr<ITypeLib> library;
    ASSERT_EQ(LoadTypeLibEx(OcxPath(), REGKIND_NONE, &library), S_OK);
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(library->GetLibAttr(&attr), S_OK);
    EXPECT_TRUE(IsEqualGUID(attr->guid, LIBID_ZAVOVO));
    EXPECT_EQ(attr->wMajorVerNum, 1);
    EXPECT_EQ(attr->wMinorVerNum, 0);
    // Masking with LIBFLAG_FCONTROL checks only the control flag, so any other library flags may
    // also be set.
    EXPECT_EQ(attr->wLibFlags & LIBFLAG_FCONTROL, LIBFLAG_FCONTROL);
    library->ReleaseTLibAttr(attr);
    // Adding a type to the library or removing one changes this count of 5.
    EXPECT_EQ(library->GetTypeInfoCount(), 5u);
}

TEST(Server, CarriesA16By15ToolboxBitmapIn16Colours) {
    LoadedServer server;
    // A bitmap resource holds the BITMAPINFOHEADER directly, with no file header in front. That is
    // why the locked data below is read as one.
    const HRSRC resource = FindResourceW(server.module(), MAKEINTRESOURCEW(30000), MAKEINTRESOURCEW(2) /* RT_BITMAP */);
    ASSERT_NE(resource, nullptr);
    // LockResource returns a pointer into the loaded module's image, so there is nothing to free.
    const auto* header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(server.module(), resource)));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biWidth, 16);
    EXPECT_EQ(header->biHeight, 15);
    EXPECT_EQ(header->biBitCount, 4);
    // biClrUsed of 0 means the full palette for the bit count, 2^4 = 16 entries. Either value
    // therefore describes the same 16-colour table.
    EXPECT_TRUE(header->biClrUsed == 0 || header->biClrUsed == 16) << header->biClrUsed;
}

// Each test reads the whole version block once in SetUp. Query returns pointers into data_, so
// data_ must outlive every value a test reads.
class VersionResource : public ::testing::Test {
protected:
    void SetUp() override {
        const DWORD size = GetFileVersionInfoSizeW(OcxPath(), nullptr);
        // A size of 0 means the file has no readable version resource. A fatal failure in SetUp
        // stops gtest from running the test body.
        ASSERT_GT(size, 0u);
        data_.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(OcxPath(), 0, size, data_.data()));
    }
    bool Query(const std::wstring& path, void** value, UINT* length) {
        return VerQueryValueW(data_.data(), path.c_str(), value, length) != FALSE;
    }
    std::vector<BYTE> data_;
};

TEST_F(VersionResource, NumericVersions) {
    void* value = nullptr;
    UINT length = 0;
    // The path made of a single backslash selects the root block, which is the VS_FIXEDFILEINFO.
    ASSERT_TRUE(Query(L"\\", &value, &length));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010001u);  // 1.1
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000023u);  // 0.35
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010001u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000023u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
}

TEST_F(VersionResource, FrenchWithCodePage1200) {
    void* value = nullptr;
    UINT length = 0;
    // Translation is an array of language/code-page WORD pairs. A length of 4 bytes means there is
    // exactly one pair.
    ASSERT_TRUE(Query(L"\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(static_cast<const WORD*>(value)[0], 0x040C);
    // The Strings test's block name "040C04B0" is this same pair in hex: 0x040C followed by
    // 0x04B0, which is 1200.
    EXPECT_EQ(static_cast<const WORD*>(value)[1], 1200);
}

TEST_F(VersionResource, Strings) {
    const struct {
        const wchar_t* name;
        const wchar_t* value;
    } rows[] = {
        {L"FileVersion", L"1.01.0035"},
        {L"ProductVersion", L"1.01.0035"},
        {L"ProductName", L"ActiveX ZAVOVO"},
        {L"InternalName", L"nydraX1"},
        {L"OriginalFilename", L"nydraX1.ocx"},
        {L"Comments", L"Les 5 nydras avec valeur et temps,identif pour  selvans 1 et 2, ROM"},
        {L"OLESelfRegister", L""},
    };
    for (const auto& row : rows) {
        void* value = nullptr;
        UINT length = 0;
        // A row that fails to resolve stops the loop, and the streamed row name shows which key
        // was missing.
        ASSERT_TRUE(Query(std::wstring(L"\\StringFileInfo\\040C04B0\\") + row.name, &value, &length)) << row.name;
        // An empty value such as OLESelfRegister may come back with length 0. The pointer is then
        // not read, and "" is compared in its place.
        EXPECT_EQ(std::wstring(length ? static_cast<const wchar_t*>(value) : L""), row.value) << row.name;
    }
}

// --- Class factory and unloading ------------------------------------------------------------

TEST(ClassFactory, ServesOnlyTheClassNydra) {
    LoadedServer server;
    ComPtr<IClassFactory> factory;
    // A CLSID the server does not serve, here IID_IDispatch used as one, is refused and the out
    // pointer is left null.
    EXPECT_EQ(server.ClassObject(IID_IDispatch, IID_PPV_ARGS(&factory)), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(factory, nullptr);
    ASSERT_EQ(server.ClassObject(CLSID_nydra, IID_PPV_ARGS(&factory)), S_OK);
    ComPtr<IUnknown> outer;
    // The factory's own IUnknown serves as a non-null outer object, which the factory must refuse
    // as an aggregation request.
    ASSERT_EQ(factory.As(&outer), S_OK);
    ComPtr<IUnknown> aggregated;
    EXPECT_EQ(factory->CreateInstance(outer.Get(), IID_IUnknown, &aggregated), CLASS_E_NOAGGREGATION);
    ComPtr<IUnknown> safety;
    // Asking for an interface the control lacks makes CreateInstance fail as a whole, with no
    // object returned.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IObjectSafety, &safety), E_NOINTERFACE);
    EXPECT_EQ(safety, nullptr);
}

TEST(ClassFactory, CanUnloadOnlyWithoutInstancesFactoriesOrLocks) {
    LoadedServer server;
    // Nothing has been created or locked yet, so the server may unload.
    EXPECT_EQ(server.CanUnloadNow(), S_OK);

    ComPtr<IClassFactory> factory;
    ASSERT_EQ(server.ClassObject(CLSID_nydra, IID_PPV_ARGS(&factory)), S_OK);
    EXPECT_EQ(server.CanUnloadNow(), S_FALSE) << "a factory is held";
    // The lock must keep the server loaded after the factory's last reference is gone; the next
    // check tests exactly that.
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    factory.Reset();
    EXPECT_EQ(server.CanUnloadNow(), S_FALSE) << "locked";

    ASSERT_EQ(server.ClassObject(CLSID_nydra, IID_PPV_ARGS(&factory)), S_OK);
    ComPtr<_nydra> control;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID__nydra, &control), S_OK);
    // The lock is released while the instance still lives. The next S_FALSE can then come only
    // from the instance.
    ASSERT_EQ(factory->LockServer(FALSE), S_OK);
    factory.Reset();
    EXPECT_EQ(server.CanUnloadNow(), S_FALSE) << "an instance exists";

    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(control.As(&container), S_OK);
    ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(container->EnumConnectionPoints(&points), S_OK);
    container.Reset();
    control.Reset();
    // The enumerator alone still holds the control's connection points after the control's last
    // reference goes, and it counts as a live object.
    EXPECT_EQ(server.CanUnloadNow(), S_FALSE) << "an enumerator (holding the control's connection points) exists";
    points.Reset();
    // Only when the last enumerator is released may the server unload.
    EXPECT_EQ(server.CanUnloadNow(), S_OK);
}

// --- Interfaces of the control object -------------------------------------------------------

// IDispatchEx, as the scripting engines define it (not in mingw-w64's uuid library).
constexpr IID kIID_IDispatchEx = {0xA6EF9860, 0xC720, 0x11D0, {0x93, 0x37, 0x00, 0xA0, 0xC9, 0x0D, 0xCA, 0xA9}};

// Each row pairs an IID with a readable name, so a failing row says which interface it was.
struct InterfaceRow {
    const char* name;
    IID iid;
};

TEST(ControlObject, OffersItsInterfacesOnOneIdentity) {
    LoadedServer server;
    ComPtr<_nydra> control = server.CreateControl();
    ASSERT_NE(control, nullptr);
    ComPtr<IUnknown> identity;
    // identity is the control's canonical IUnknown. COM requires that querying any of the object's
    // interfaces for IUnknown returns this same pointer.
    ASSERT_EQ(control.As(&identity), S_OK);
    const InterfaceRow offered[] = {
        {"IUnknown", IID_IUnknown},
        {"IDispatch", IID_IDispatch},
        {"_nydra", IID__nydra},
        {"ISupportErrorInfo", IID_ISupportErrorInfo},
        {"IProvideClassInfo", IID_IProvideClassInfo},
        {"IProvideClassInfo2", IID_IProvideClassInfo2},
        {"IConnectionPointContainer", IID_IConnectionPointContainer},
        {"IOleObject", IID_IOleObject},
        {"IOleWindow", IID_IOleWindow},
        {"IOleInPlaceObject", IID_IOleInPlaceObject},
        {"IOleInPlaceActiveObject", IID_IOleInPlaceActiveObject},
        {"IOleControl", IID_IOleControl},
        {"IViewObject", IID_IViewObject},
        {"IViewObject2", IID_IViewObject2},
        {"IPersist", IID_IPersist},
        {"IPersistPropertyBag", IID_IPersistPropertyBag},
        {"IPersistStreamInit", IID_IPersistStreamInit},
        {"IPersistStorage", IID_IPersistStorage},
        {"IQuickActivate", IID_IQuickActivate},
        {"ISpecifyPropertyPages", IID_ISpecifyPropertyPages},
        {"IPerPropertyBrowsing", IID_IPerPropertyBrowsing},
    };
    for (const InterfaceRow& row : offered) {
        ComPtr<IUnknown> answered;
        EXPECT_EQ(control->QueryInterface(row.iid, &answered), S_OK) << row.name;
        ASSERT_NE(answered, nullptr) << row.name;
        ComPtr<IUnknown> back;
        // The check runs from each answered interface back to IUnknown, not from the control. A
        // tear-off or separate object would show up as a different pointer.
        ASSERT_EQ(answered.As(&back), S_OK) << row.name;
        EXPECT_EQ(back.Get(), identity.Get()) << row.name << " leads back to the same IUnknown";
    }
}

TEST(ControlObject, RefusesWhatItDoesNotImplement) {
    LoadedServer server;
    ComPtr<_nydra> control = server.CreateControl();
    ASSERT_NE(control, nullptr);
    const InterfaceRow refused[] = {
        {"IObjectSafety (not safe for scripting or initialisation)", IID_IObjectSafety},
        {"IDispatchEx", kIID_IDispatchEx},
        {"__nydra (the source interface is called, not offered)", DIID___nydra},
        {"IPropertyNotifySink", IID_IPropertyNotifySink},
        {"IConnectionPoint", IID_IConnectionPoint},
        {"IClassFactory", IID_IClassFactory},
        {"IProvideMultipleClassInfo", IID_IProvideMultipleClassInfo},
        {"IObjectWithSite", IID_IObjectWithSite},
        {"IDataObject", IID_IDataObject},
        {"IOleInPlaceObjectWindowless (the control always has its window)", IID_IOleInPlaceObjectWindowless},
    };
    for (const InterfaceRow& row : refused) {
        // The out value starts non-null so the test can see that a refusal writes null over it.
        void* answered = reinterpret_cast<void*>(1);
        EXPECT_EQ(control->QueryInterface(row.iid, &answered), E_NOINTERFACE) << row.name;
        EXPECT_EQ(answered, nullptr) << row.name;
    }
    // A null out pointer must be caught before any interface lookup.
    EXPECT_EQ(control->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST(ControlObject, SaysWhichInterfaceSetsErrorInfo) {
    LoadedServer server;
    ComPtr<_nydra> control = server.CreateControl();
    ComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(control.As(&support), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID__nydra), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IOleObject), S_OK) << "a failed activation says why";
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IPersistPropertyBag), S_OK) << "a failed restore says why";
    // S_FALSE marks interfaces whose failures do not set error info; the three above are the ones
    // that do.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IUnknown), S_FALSE);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IConnectionPointContainer), S_FALSE);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IPersistStreamInit), S_FALSE);
}

TEST(ControlObject, ProvidesItsClassInfoAndEventInterface) {
    LoadedServer server;
    ComPtr<_nydra> control = server.CreateControl();
    ComPtr<IProvideClassInfo2> provide;
    ASSERT_EQ(control.As(&provide), S_OK);
    GUID guid = GUID_NULL;
    EXPECT_EQ(provide->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &guid), S_OK);
    EXPECT_TRUE(IsEqualGUID(guid, DIID___nydra));
    // An unknown GUIDKIND, the default kind plus 7, is rejected instead of returning a GUID.
    EXPECT_EQ(provide->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID + 7, &guid), E_INVALIDARG);

    ComPtr<ITypeInfo> info;
    ASSERT_EQ(provide->GetClassInfo(&info), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    EXPECT_TRUE(IsEqualGUID(attr->guid, CLSID_nydra));
    info->ReleaseTypeAttr(attr);

    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(control.As(&dispatch), S_OK);
    UINT count = 0;
    EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
    // IDispatch exposes one type info, the _nydra interface's, while IProvideClassInfo gives the
    // coclass's.
    EXPECT_EQ(count, 1u);
    ComPtr<ITypeInfo> interface_info;
    ASSERT_EQ(dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, &interface_info), S_OK);
    ASSERT_EQ(interface_info->GetTypeAttr(&attr), S_OK);
    EXPECT_TRUE(IsEqualGUID(attr->guid, IID__nydra));
    interface_info->ReleaseTypeAttr(attr);
    // Index 1 is one past the count of 1, so it is rejected.
    EXPECT_EQ(dispatch->GetTypeInfo(1, LOCALE_USER_DEFAULT, &interface_info), DISP_E_BADINDEX);
}

// A control made by the factory alone (no container) starts as a new control.
TEST(ControlObject, StartsWithTheValuesOfANewControl) {
    LoadedServer server;
    // DriverCalls returns 0 while the driver library is not loaded. Comparing before and after
    // therefore holds whether or not creating the control loads it.
    const long connections = DriverCalls("Connecter");
    ComPtr<_nydra> control = server.CreateControl();
    ASSERT_NE(control, nullptr);
    long number = -1;
    EXPECT_EQ(control->get_Interval(&number), S_OK);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(control->get_voie(&number), S_OK);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(control->get_calibre(&number), S_OK);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(control->get_typeNydra(&number), S_OK);
    EXPECT_EQ(number, 0);
    OLE_COLOR colour = 0;
    EXPECT_EQ(control->get_BackColor(&colour), S_OK);
    EXPECT_EQ(colour, 0x80000005u);
    BSTR text = nullptr;
    EXPECT_EQ(control->get_version(&text), S_OK);
    // Building the string with SysStringLen keeps the trailing spaces, so the exact padding of the
    // version text is checked.
    EXPECT_EQ(std::wstring(text, SysStringLen(text)), L"7.13                ");
    SysFreeString(text);
    EXPECT_EQ(control->get_ROM(&text), S_OK);
    EXPECT_EQ(std::wstring(text, SysStringLen(text)), L"pasd'nydra");
    SysFreeString(text);
    EXPECT_EQ(DriverCalls("Connecter"), connections) << "creating a control touches no hardware";
}

TEST(ControlObject, TerminationDisconnectsOnce) {
    LoadedServer server;
    ComPtr<_nydra> control = server.CreateControl();
    ASSERT_NE(control, nullptr);
    // The count is taken just before the last release, so the check sees exactly one Deconnecter
    // per destroyed control.
    const long before = DriverCalls("Deconnecter");
    control.Reset();
    EXPECT_EQ(DriverCalls("Deconnecter"), before + 1);
}

// Error info of the host's own, as an early-bound host leaves it after a failure of its own.
void SetHostErrorInfo(const wchar_t* description) {
    // Inside this void helper an ASSERT failure returns from the helper, not from the calling
    // test.
    ComPtr<ICreateErrorInfo> create;
    ASSERT_EQ(CreateErrorInfo(&create), S_OK);
    create->SetDescription(const_cast<LPOLESTR>(description));
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(create.As(&info), S_OK);
    // SetErrorInfo on the thread replaces any error object already pending, so each row starts
    // from the same stale text.
    ASSERT_EQ(SetErrorInfo(0, info.Get()), S_OK);
}

// A failure without a description of its own leaves no earlier description for the host to read.
TEST(ControlObject, AFailureWithoutDescriptionClearsEarlierErrorInfo) {
    LoadedServer server;
    ComPtr<_nydra> control = server.CreateControl();
    ASSERT_NE(control, nullptr);
    // Lambdas that capture nothing convert to plain function pointers, which lets the table hold
    // them.
    const struct {
        const char* name;
        HRESULT (*call)(_nydra*);
    } calls[] = {
        {"get_voie(NULL)", [](_nydra* c) { return c->get_voie(nullptr); }},
        {"LireEA(0, NULL)", [](_nydra* c) { return c->LireEA(0, nullptr); }},
        {"emettre(NULL, ...)", [](_nydra* c) { long n = 0, r = 0; return c->emettre(nullptr, &n, &r); }},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.name);
        // Stale info is set again before every row, so each row's result does not depend on the
        // row before it.
        SetHostErrorInfo(L"stale");
        EXPECT_EQ(call.call(control.Get()), E_POINTER);
        ComPtr<IErrorInfo> info;
        // GetErrorInfo returns S_FALSE when no error object is pending. When one is pending it
        // also takes it, leaving none for the next row.
        EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE) << "no error info";
    }
}

// The interfaces that name error info besides _nydra: a failure leaves none when it has no
// description of its own, and a success leaves the host's pending error info alone.
TEST(ControlObject, TheOleInterfacesFailWithoutAnEarlierErrorInfoAndSucceedKeepingTheHosts) {
    LoadedServer server;
    ComPtr<_nydra> control = server.CreateControl();
    ASSERT_NE(control, nullptr);
    ComPtr<IOleObject> ole;
    ASSERT_EQ(control.As(&ole), S_OK);
    ComPtr<IPersistPropertyBag> persist;
    ASSERT_EQ(control.As(&persist), S_OK);
    // InitNew is called once here so that the "InitNew again" row meets an object that is already
    // initialised.
    ASSERT_EQ(persist->InitNew(), S_OK);
    const struct {
        const char* name;
        HRESULT expected;
        HRESULT (*call)(IOleObject*, IPersistPropertyBag*);
    } failures[] = {
        {"GetExtent(NULL)", E_POINTER, [](IOleObject* o, IPersistPropertyBag*) { return o->GetExtent(DVASPECT_CONTENT, nullptr); }},
        {"SetExtent(thumbnail)", DV_E_DVASPECT,
         [](IOleObject* o, IPersistPropertyBag*) {
             // DVASPECT_THUMBNAIL with a valid size isolates the aspect check; only
             // DVASPECT_CONTENT is accepted.
             SIZEL size = {100, 100};
             return o->SetExtent(DVASPECT_THUMBNAIL, &size);
         }},
        {"DoVerb(show) without a site", E_UNEXPECTED,
         [](IOleObject* o, IPersistPropertyBag*) { return o->DoVerb(OLEIVERB_SHOW, nullptr, nullptr, 0, nullptr, nullptr); }},
        {"Unadvise(7)", OLE_E_NOCONNECTION, [](IOleObject* o, IPersistPropertyBag*) { return o->Unadvise(7); }},
        {"SetMoniker", E_NOTIMPL, [](IOleObject* o, IPersistPropertyBag*) { return o->SetMoniker(OLEWHICHMK_OBJREL, nullptr); }},
        {"Load(NULL)", E_POINTER, [](IOleObject*, IPersistPropertyBag* p) { return p->Load(nullptr, nullptr); }},
        {"InitNew again", CO_E_ALREADYINITIALIZED, [](IOleObject*, IPersistPropertyBag* p) { return p->InitNew(); }},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        SetHostErrorInfo(L"stale");
        // Each row expects its own HRESULT, and every row must also leave no error info behind.
        EXPECT_EQ(failure.call(ole.Get(), persist.Get()), failure.expected);
        ComPtr<IErrorInfo> info;
        EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE) << "no error info";
    }
    SetHostErrorInfo(L"the host's own");
    ComPtr<IEnumSTATDATA> advises;
    // A successful call must leave untouched the error info the host set just before.
    EXPECT_EQ(ole->EnumAdvise(&advises), S_OK);
    // ErrorDescription takes the error info, so this reads exactly what remained after EnumAdvise.
    EXPECT_EQ(ErrorDescription(), L"the host's own");
}

// --- A core error: the driver library cannot be loaded --------------------------------------

TEST(MissingDriver, EarlyBoundCallFailsWithError53AndErrorInfo) {
    LoadedServer server;
    ComPtr<_nydra> control = server.CreateControl();
    ASSERT_NE(control, nullptr);
    // Clearing the thread's error info means the later GetErrorInfo can only find what LireEA set.
    SetErrorInfo(0, nullptr);
    long result = 123;
    // The test names this error 53, and the low word 0x0035 is 53.
    EXPECT_EQ(control->LireEA(0, &result), static_cast<HRESULT>(0x800A0035));
    // The out value starts at 123, so a result of 0 shows the control wrote zero into it despite
    // failing.
    EXPECT_EQ(result, 0) << "the result is zeroed, not assigned";

    ComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(control.As(&support), S_OK);
    // Only interfaces that answer S_OK here promise error info, so a caller checks this before
    // reading it.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID__nydra), S_OK);
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    ASSERT_NE(info, nullptr);
    BSTR description = nullptr, source = nullptr;
    GUID guid = GUID_NULL;
    // The return values are not checked. A missing text stays null and then fails the STREQ below.
    info->GetDescription(&description);
    info->GetSource(&source);
    info->GetGUID(&guid);
    EXPECT_STREQ(description, L"File not found: nydracomm32.dll");
    EXPECT_STREQ(source, L"ZAVOVO.nydra");
    // The error's GUID names the interface that raised it, _nydra.
    EXPECT_TRUE(IsEqualGUID(guid, IID__nydra));
    SysFreeString(description);
    SysFreeString(source);
}

// A container that sizes the control: the resize fails with error 53, described, in place of the
// host's earlier error info.
TEST(MissingDriver, SetExtentFailsWithItsOwnErrorInfo) {
    LoadedServer server;
    ComPtr<_nydra> control = server.CreateControl();
    ComPtr<IOleObject> ole;
    ASSERT_EQ(control.As(&ole), S_OK);
    SetHostErrorInfo(L"stale");
    // IOleObject extents are in HIMETRIC: 5080 by 2540 is 50.8 mm by 25.4 mm. The failure comes
    // from the missing driver, not from the size.
    SIZEL size = {5080, 2540};
    EXPECT_EQ(ole->SetExtent(DVASPECT_CONTENT, &size), static_cast<HRESULT>(0x800A0035));
    // The stale host text must be replaced by the control's own description.
    EXPECT_EQ(ErrorDescription(), L"File not found: nydracomm32.dll");
}

TEST(MissingDriver, LateBoundCallFillsExcepInfo) {
    LoadedServer server;
    ComPtr<_nydra> control = server.CreateControl();
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(control.As(&dispatch), S_OK);
    std::vector<Variant> arguments;
    // The single argument is channel 0, passed as a VT_I4.
    arguments.emplace_back(0L);
    const Call call = Invoke(dispatch.Get(), kDispidLireEA, DISPATCH_METHOD, std::move(arguments));
    // With an EXCEPINFO supplied, Invoke reports DISP_E_EXCEPTION and carries the real error in
    // scode and the texts.
    EXPECT_EQ(call.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(call.scode, static_cast<HRESULT>(0x800A0035));
    EXPECT_EQ(call.description, L"File not found: nydracomm32.dll");
    EXPECT_EQ(call.source, L"ZAVOVO.nydra");
    // Call::result starts as VT_EMPTY, and a failed call leaves it unchanged.
    EXPECT_EQ(V_VT(&call.result), VT_EMPTY);
}

TEST(MissingDriver, WithoutExcepInfoTheEntrysResultIsReturned) {
    LoadedServer server;
    ComPtr<_nydra> control = server.CreateControl();
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(control.As(&dispatch), S_OK);
    // A zeroed DISPPARAMS passes no arguments. With a null EXCEPINFO, the method's own HRESULT is
    // returned directly instead of DISP_E_EXCEPTION.
    DISPPARAMS none{};
    EXPECT_EQ(dispatch->Invoke(kDispidLireEBloc, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr,
                               nullptr, nullptr),
              static_cast<HRESULT>(0x800A0035));
}

// Termination fails inside Release (Deconnecter cannot be bound): the host's own pending error
// info is still there afterwards, neither replaced nor consumed.
TEST(MissingDriver, ReleaseKeepsTheHostsPendingErrorInfo) {
    LoadedServer server;
    ComPtr<_nydra> control = server.CreateControl();
    ASSERT_NE(control, nullptr);
    SetHostErrorInfo(L"the host's own failure");
    // Reset returns the reference count left after the release. A 0 means the control had no other
    // holder and was destroyed here.
    EXPECT_EQ(control.Reset(), 0u);
    // The termination failure must neither replace the host's pending error info nor consume it.
    EXPECT_EQ(ErrorDescription(), L"the host's own failure");
}

TEST(MissingDriver, TerminationFailsQuietly) {
    LoadedServer server;
    ComPtr<_nydra> control = server.CreateControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control.Reset(), 0u);
    // Even after a failed termination, no object or lock is counted as remaining, so the server
    // can unload.
    EXPECT_EQ(server.CanUnloadNow(), S_OK);
}

}  // namespace
}  // namespace nydra_test
