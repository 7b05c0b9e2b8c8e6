/*
 * Tests for the COM toolkit. A three-interface object exercises Object's shared count,
 * FinalRelease and QueryInterface table. Other tests cover the EXCEPINFO and VARIANT owners, the
 * handle and DC owners, SystemMessage and the early-return macros. Each test builds its own
 * objects, and the file-level counter of fill-ins is reset by the test that reads it.
 */
#include <gtest/gtest.h>

#include <ocidl.h>
#include <windows.h>

#include <string>

#include "com/object.h"
#include "com/result_macros.h"
#include "com/system_message.h"
#include "com/unique_dc.h"
#include "com/unique_handle.h"
#include "com/unique_variant.h"

namespace {

using Microsoft::WRL::ComPtr;

// An object of three interfaces; IOleWindow is answered by the in-place site, as a container
// does. It counts its destruction.
class ThreeInterfaces final
    : public com::Object<com::Implements<IOleClientSite, IID_IOleClientSite>,
                         com::Implements<IOleInPlaceSite, IID_IOleInPlaceSite, IID_IOleWindow>,
                         com::Implements<IPropertyBag, IID_IPropertyBag>> {
public:
    // destroyed must outlive the object; final_releases is optional, and when it is null
    // FinalRelease does nothing.
    ThreeInterfaces(int* destroyed, int* final_releases = nullptr)
        : destroyed_(destroyed), final_releases_(final_releases) {}
    ~ThreeInterfaces() override { ++*destroyed_; }

    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IOleContainer**) override { return E_NOTIMPL; }
    STDMETHODIMP ShowObject() override { return E_NOTIMPL; }
    STDMETHODIMP OnShowWindow(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
    STDMETHODIMP GetWindow(HWND*) override { return E_NOTIMPL; }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP CanInPlaceActivate() override { return E_NOTIMPL; }
    STDMETHODIMP OnInPlaceActivate() override { return E_NOTIMPL; }
    STDMETHODIMP OnUIActivate() override { return E_NOTIMPL; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame**, IOleInPlaceUIWindow**, LPRECT, LPRECT,
                                  LPOLEINPLACEFRAMEINFO) override { return E_NOTIMPL; }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP OnInPlaceDeactivate() override { return E_NOTIMPL; }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return E_NOTIMPL; }
    STDMETHODIMP Read(LPCOLESTR, VARIANT*, IErrorLog*) override { return E_NOTIMPL; }
    STDMETHODIMP Write(LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }

private:
    // Takes and drops a reference of its own, as an object that tells others of its end may.
    void FinalRelease() noexcept override {
        if (!final_releases_) return;
        ++*final_releases_;
        EXPECT_EQ(*destroyed_, 0);  // still whole
        // Raises the count from 1 to 2 and, when self goes, lowers it back to 1, never to 0.
        // Release therefore does not delete again, because it set the count to 1 before calling
        // FinalRelease.
        ComPtr<IOleClientSite> self(this);
    }

    int* destroyed_;
    int* final_releases_;
};

// Reads the count without changing it: AddRef raises it by one, and Release, which returns what is
// left, gives back the count as it was.
ULONG References(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

TEST(ComObject, AdoptTakesTheCreationReferenceAndTheLastReleaseDeletes) {
    int destroyed = 0;
    {
        ComPtr<ThreeInterfaces> object = com::Adopt(new ThreeInterfaces(&destroyed));
        // Only the creation reference, which Adopt took over without another AddRef.
        EXPECT_EQ(References(static_cast<IOleClientSite*>(object.Get())), 1u);
        ComPtr<ThreeInterfaces> copy = object;
        EXPECT_EQ(References(static_cast<IOleClientSite*>(object.Get())), 2u);
    }
    // Both ComPtrs were released at the end of the scope; the second release reached zero and
    // deleted the object once.
    EXPECT_EQ(destroyed, 1);
    // Adopt of null gives an empty ComPtr, which tests false.
    EXPECT_FALSE(com::Adopt<ThreeInterfaces>(nullptr));
}

TEST(ComObject, FinalReleaseRunsOnceBeforeTheDestructorWhateverItDoesWithReferences) {
    int destroyed = 0, final_releases = 0;
    // Reset drops the only reference, so FinalRelease and then the destructor both run during this
    // line.
    com::Adopt(new ThreeInterfaces(&destroyed, &final_releases)).Reset();
    EXPECT_EQ(final_releases, 1);
    EXPECT_EQ(destroyed, 1);
}

TEST(ComObject, QueryInterfaceAnswersFromItsTableWithOneIdentityAndOneCount) {
    int destroyed = 0;
    ComPtr<ThreeInterfaces> object = com::Adopt(new ThreeInterfaces(&destroyed));
    // IOleClientSite is the first entry, so its pointer is the one IUnknown answers with and
    // serves as the object's identity.
    IUnknown* const identity = static_cast<IOleClientSite*>(object.Get());
    struct Case {
        const IID* iid;
        void* expected;
    };
    // IOleWindow is expected from the in-place site's pointer, because only the second entry lists
    // its IID.
    const Case cases[] = {
        {&IID_IUnknown, identity},
        {&IID_IOleClientSite, static_cast<IOleClientSite*>(object.Get())},
        {&IID_IOleInPlaceSite, static_cast<IOleInPlaceSite*>(object.Get())},
        {&IID_IOleWindow, static_cast<IOleInPlaceSite*>(object.Get())},
        {&IID_IPropertyBag, static_cast<IPropertyBag*>(object.Get())},
    };
    for (const Case& c : cases) {
        void* answer = nullptr;
        ASSERT_EQ(identity->QueryInterface(*c.iid, &answer), S_OK);
        EXPECT_EQ(answer, c.expected);
        // One reference from object and one from this QueryInterface: every interface shares the
        // single count.
        EXPECT_EQ(References(identity), 2u);  // one count for every interface
        // Releasing through any of the interfaces lowers the same count.
        static_cast<IUnknown*>(answer)->Release();
        // Every interface leads back to the same IUnknown.
        ComPtr<IUnknown> back;
        // IID_PPV_ARGS asks for IID_IUnknown, which is always answered with the first interface's
        // pointer, whatever interface the call comes through.
        ASSERT_EQ(static_cast<IUnknown*>(answer)->QueryInterface(IID_PPV_ARGS(&back)), S_OK);
        EXPECT_EQ(back.Get(), identity);
    }
    // back is released at the end of each iteration, so only object's reference remains.
    EXPECT_EQ(References(identity), 1u);
}

TEST(ComObject, RefusesOtherInterfacesAndClearsTheAnswer) {
    int destroyed = 0;
    ComPtr<ThreeInterfaces> object = com::Adopt(new ThreeInterfaces(&destroyed));
    IUnknown* const identity = static_cast<IOleClientSite*>(object.Get());
    // IPropertyBag2 is refused although IPropertyBag is answered, because each entry matches only
    // the IIDs it lists.
    for (const IID* iid : {&IID_IDispatch, &IID_IOleInPlaceFrame, &IID_IPropertyBag2}) {
        // Preset to a non-null value, so the test can see QueryInterface write null when it
        // refuses.
        void* answer = reinterpret_cast<void*>(1);
        EXPECT_EQ(identity->QueryInterface(*iid, &answer), E_NOINTERFACE);
        EXPECT_EQ(answer, nullptr);
    }
    EXPECT_EQ(identity->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    // None of the refusals took a reference.
    EXPECT_EQ(References(identity), 1u);
}

// A deferred fill-in that counts its calls and writes the texts as a server would.
int fill_ins = 0;
// Writes its texts as a deferring server would. Its scode is 0x800A0006: SEVERITY_ERROR
// (0x80000000), plus FACILITY_CONTROL (0xA, shifted to 0x000A0000), plus 6.
HRESULT STDAPICALLTYPE FillIn(EXCEPINFO* info) {
    ++fill_ins;
    info->bstrDescription = SysAllocString(L"Overflow");
    info->bstrSource = SysAllocString(L"nydra");
    info->scode = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 6);
    return S_OK;
}

TEST(UniqueExcepinfo, FillsInOnceAndReportsTheDeferredFailure) {
    fill_ins = 0;
    com::unique_excepinfo exception;
    // put() gives an emptied EXCEPINFO; only the fill-in pointer is set, so the status can come
    // only from what FillIn writes.
    exception.put()->pfnDeferredFillIn = FillIn;
    // InvokeStatus sees DISP_E_EXCEPTION and calls FillIn; Status then returns the filled scode
    // because it is a failure.
    EXPECT_EQ(com::InvokeStatus(DISP_E_EXCEPTION, exception), static_cast<HRESULT>(0x800A0006));
    EXPECT_EQ(exception.Description(), L"Overflow");
    exception.FillIn();  // already done: the server is not asked again
    EXPECT_EQ(fill_ins, 1);
    // FillIn cleared the pointer with std::exchange before calling it.
    EXPECT_EQ(exception->pfnDeferredFillIn, nullptr);
}

TEST(UniqueExcepinfo, StatusOfEveryKindOfException) {
    struct Case {
        const char* name;
        SCODE scode;
        WORD wcode;
        HRESULT invoke;
        HRESULT expected;
    };
    // wCode 53 is 0x35, which gives 0x800A0035. S_FALSE is a success, so with wCode 0 Status falls
    // to E_FAIL. For any status other than DISP_E_EXCEPTION, the EXCEPINFO is not read.
    const Case cases[] = {
        {"scode", E_ACCESSDENIED, 0, DISP_E_EXCEPTION, E_ACCESSDENIED},
        {"wCode only, an error number", 0, 53, DISP_E_EXCEPTION, static_cast<HRESULT>(0x800A0035)},
        {"neither: still a failure", 0, 0, DISP_E_EXCEPTION, E_FAIL},
        {"a success scode names no failure", S_FALSE, 0, DISP_E_EXCEPTION, E_FAIL},
        {"not an exception: the call's own status", E_ACCESSDENIED, 0, DISP_E_MEMBERNOTFOUND,
         DISP_E_MEMBERNOTFOUND},
        {"success", 0, 0, S_OK, S_OK},
    };
    for (const Case& c : cases) {
        com::unique_excepinfo exception;
        exception.put()->scode = c.scode;
        // get() is const, so the cast is needed to write wCode in place after put() has emptied
        // the structure.
        const_cast<EXCEPINFO&>(exception.get()).wCode = c.wcode;
        EXPECT_EQ(com::InvokeStatus(c.invoke, exception), c.expected) << c.name;
    }
}

TEST(UniqueExcepinfo, ResetAndReuseFreeTheTextsAndClearEveryField) {
    com::unique_excepinfo exception;
    EXCEPINFO* info = exception.put();
    info->bstrDescription = SysAllocString(L"a");
    info->bstrSource = SysAllocString(L"b");
    info->bstrHelpFile = SysAllocString(L"c");
    info->scode = E_FAIL;
    // put() calls reset, which frees all three strings and zeroes every field before handing the
    // structure back.
    info = exception.put();  // a second call with the same owner
    EXPECT_EQ(info->bstrDescription, nullptr);
    EXPECT_EQ(info->bstrSource, nullptr);
    EXPECT_EQ(info->bstrHelpFile, nullptr);
    EXPECT_EQ(info->scode, 0);
    // A null description gives an empty string.
    EXPECT_EQ(exception.Description(), L"");
}

TEST(UniqueVariant, ClearsAndHandsOver) {
    com::unique_variant value;
    EXPECT_EQ(value->vt, VT_EMPTY);
    VARIANT* out = value.put();
    out->vt = VT_BSTR;
    out->bstrVal = SysAllocString(L"texte");
    // The move takes the VARIANT through release(), whose VariantInit leaves the source VT_EMPTY.
    com::unique_variant moved(std::move(value));
    EXPECT_EQ(value->vt, VT_EMPTY);
    EXPECT_EQ(moved->vt, VT_BSTR);
    // release hands the BSTR to the caller, who must clear it; moved no longer would.
    VARIANT taken = moved.release();
    EXPECT_EQ(moved->vt, VT_EMPTY);
    EXPECT_EQ(std::wstring(taken.bstrVal), L"texte");
    VariantClear(&taken);
    moved.put()->vt = VT_I4;
    // reset clears in place; a VT_I4 owns nothing but still becomes VT_EMPTY.
    moved.reset();
    EXPECT_EQ(moved->vt, VT_EMPTY);
}

TEST(UniqueHandle, FreesOnceAndMovesOwnership) {
    com::unique_kernel_handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(event);
    const HANDLE raw = event.get();
    // The move leaves event holding no handle, so only moved closes it.
    com::unique_kernel_handle moved(std::move(event));
    EXPECT_FALSE(event);
    EXPECT_EQ(moved.get(), raw);
    DWORD flags = 0;
    EXPECT_TRUE(GetHandleInformation(raw, &flags));
    moved.reset();
    // GetHandleInformation fails once reset has closed the handle.
    EXPECT_FALSE(GetHandleInformation(raw, &flags));  // closed
}

TEST(UniqueDc, SelectObjectRestoresThePreviousObjectBeforeItsOwnerDeletesIt) {
    // A memory DC compatible with the screen, which its owner deletes with DeleteDC.
    com::unique_hdc dc(CreateCompatibleDC(nullptr));
    ASSERT_TRUE(dc);
    const HGDIOBJ original = GetCurrentObject(dc.get(), OBJ_BRUSH);
    {
        com::unique_hbrush brush(CreateSolidBrush(RGB(1, 2, 3)));
        // Declared after brush, so it is destroyed first: the original brush is back in the DC
        // before DeleteObject runs on the solid brush.
        com::unique_select_object selected(dc.get(), brush.get());
        EXPECT_TRUE(selected);
        EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_BRUSH), brush.get());
    }
    EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_BRUSH), original);
    // Nothing selected, nothing restored.
    com::unique_select_object nothing(dc.get(), nullptr);
    EXPECT_FALSE(nothing);
    const HDC raw = dc.get();
    dc.reset();
    // GetObjectType gives 0 for a handle that no longer names a GDI object.
    EXPECT_EQ(GetObjectType(raw), 0u);  // deleted
}

TEST(UniqueDc, WindowDcOfTheScreenIsUsable) {
    // A null window gives the screen's DC, which is released with ReleaseDC(nullptr, ...).
    com::unique_window_dc screen(nullptr);
    ASSERT_TRUE(screen);
    EXPECT_GT(GetDeviceCaps(screen.get(), LOGPIXELSX), 0);
}

TEST(SystemMessage, TextWithoutLineBreakOrNothing) {
    // The explicit DWORD picks the Win32 overload.
    const std::wstring denied = com::SystemMessage(static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ASSERT_FALSE(denied.empty());
    EXPECT_NE(denied.back(), L'\n');
    EXPECT_NE(denied.back(), L'\r');
    // The HRESULT overload passes 0x80070005 on as a DWORD, and the test expects FormatMessage to
    // give the same text as it gives for 5.
    EXPECT_EQ(com::SystemMessage(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)), denied);
    // The system has no text for 0x800A0035, so the result is empty rather than a number.
    EXPECT_EQ(com::SystemMessage(static_cast<HRESULT>(0x800A0035)), L"");  // a control's number
}

int evaluations = 0;
// Counts how many times the macro's argument is evaluated.
HRESULT Counted(HRESULT hr) {
    ++evaluations;
    return hr;
}
HRESULT ThroughFailed(HRESULT hr) {
    RETURN_IF_FAILED(Counted(hr));
    return S_FALSE;
}
HRESULT ThroughWin32(LSTATUS status) {
    RETURN_IF_WIN32_ERROR(status);
    return S_OK;
}
HRESULT ThroughLastError(bool failed) {
    RETURN_LAST_ERROR_IF(failed);
    return S_OK;
}

TEST(ResultMacros, ReturnOnFailureOnlyEvaluatingOnce) {
    evaluations = 0;
    EXPECT_EQ(ThroughFailed(E_ACCESSDENIED), E_ACCESSDENIED);
    EXPECT_EQ(ThroughFailed(S_OK), S_FALSE);
    EXPECT_EQ(ThroughFailed(S_FALSE), S_FALSE);  // a success that is not S_OK goes on
    // Three calls give three evaluations: the macro keeps its argument in a local and returns that
    // local instead of evaluating the argument again.
    EXPECT_EQ(evaluations, 3);
    EXPECT_EQ(ThroughWin32(ERROR_SUCCESS), S_OK);
    // 5 comes back as 0x80070005.
    EXPECT_EQ(ThroughWin32(ERROR_ACCESS_DENIED), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ThroughLastError(true), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    SetLastError(ERROR_SUCCESS);
    // The condition held but no error was set, so the macro returns E_FAIL.
    EXPECT_EQ(ThroughLastError(true), E_FAIL);
    SetLastError(ERROR_FILE_NOT_FOUND);
    // The condition is false, so the last error is never read.
    EXPECT_EQ(ThroughLastError(false), S_OK);
}

}  // namespace
