/*
 * Tests MessageOf, MemoryPropertyBag and OwnedWindow inside a single-threaded COM apartment that
 * is set up once for the whole run. MessageOf is driven with FailingObject, which answers only
 * IUnknown and, optionally, ISupportErrorInfo, and with error info planted on the thread
 * beforehand. The MessageOf and OwnedWindow tests go through tables of cases, with SCOPED_TRACE
 * naming each row.
 */
#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "control_site.h"
#include "memory_property_bag.h"
#include "owned_window.h"

namespace {

using Microsoft::WRL::ComPtr;

// Added as a global environment through kComEnvironment's initializer, so COM is initialized
// before the first test and uninitialized after the last.
class ComEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override { CoUninitialize(); }
};
::testing::Environment* const kComEnvironment = ::testing::AddGlobalTestEnvironment(new ComEnvironment);

// Leaves an error info carrying `description` pending on the thread, as a failing COM call would.
void SetThreadErrorInfo(const wchar_t* description) {
    ComPtr<ICreateErrorInfo> create;
    ASSERT_EQ(CreateErrorInfo(&create), S_OK);
    create->SetDescription(const_cast<LPOLESTR>(description));
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(create.As(&info), S_OK);
    ASSERT_EQ(SetErrorInfo(0, info.Get()), S_OK);
}

// GetErrorInfo hands the pending info over and clears it, so this check also consumes it.
bool ErrorInfoPending() {
    ComPtr<IErrorInfo> info;
    return GetErrorInfo(0, &info) == S_OK;
}

// An object that fails a call of IOleObject: with ISupportErrorInfo or without, saying yes only
// for `reported`.
class FailingObject final : public ISupportErrorInfo {
public:
    FailingObject(bool has_support, REFIID reported) : has_support_(has_support), reported_(reported) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        *object = nullptr;
        // Only IUnknown, and ISupportErrorInfo when has_support_ is set, are handed out; anything
        // else gets E_NOINTERFACE with the output nulled.
        if (iid != IID_IUnknown && !(has_support_ && iid == IID_ISupportErrorInfo)) return E_NOINTERFACE;
        *object = static_cast<ISupportErrorInfo*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    // Nothing is deleted at zero; the count only lets refs() show that each AddRef taken by
    // MessageOf was released.
    STDMETHODIMP_(ULONG) Release() override { return --refs_; }  // on the test's stack
    // S_OK only for the one interface given as reported, S_FALSE for any other.
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override { return iid == reported_ ? S_OK : S_FALSE; }

    ULONG refs() const { return refs_; }

private:
    bool has_support_;
    IID reported_;
    ULONG refs_ = 1;
};

// The text of a failure is the object's own only when the object reports errors on the interface
// that failed; error info that it does not vouch for (an earlier failure's) is never shown, and
// never left for a later failure either.
TEST(MessageOf, ShowsTheObjectsDescriptionOnlyWhenItReportsErrorsOnThatInterface) {
    const std::wstring system_text = container::MessageOf(E_FAIL);
    ASSERT_FALSE(system_text.empty());
    const struct {
        const char* name;
        bool has_support;
        IID reported;
        const wchar_t* pending;
        bool own_text;
    } cases[] = {
        {"reports on IOleObject, its description pending", true, IID_IOleObject, L"its own failure", true},
        {"says no while an earlier failure's text is pending", true, IID_IPersistPropertyBag, L"an earlier failure",
         false},
        {"has no ISupportErrorInfo, an earlier text pending", false, IID_IOleObject, L"an earlier failure", false},
        {"reports on IOleObject, nothing pending", true, IID_IOleObject, nullptr, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        FailingObject object(row.has_support, row.reported);
        // Cleared first, so each row starts with nothing pending except what it plants itself.
        SetErrorInfo(0, nullptr);
        if (row.pending) SetThreadErrorInfo(row.pending);
        const std::wstring text = container::MessageOf(E_FAIL, &object, IID_IOleObject);
        EXPECT_EQ(text, row.own_text ? std::wstring(row.pending) : system_text);
        EXPECT_FALSE(ErrorInfoPending()) << "taken, so that it cannot stand for a later failure";
        // Back to the starting 1: any reference MessageOf took on the object was released.
        EXPECT_EQ(object.refs(), 1u);
    }
}

TEST(MessageOf, WithoutAnObjectGivesThePlatformsTextOrTheNumber) {
    SetThreadErrorInfo(L"an earlier failure");
    const std::wstring text = container::MessageOf(E_ACCESSDENIED);
    EXPECT_EQ(text.find(L"an earlier failure"), std::wstring::npos);
    // The check needs only the status in hexadecimal, in parentheses, whatever text the system
    // puts before it.
    EXPECT_NE(text.find(L"(0x80070005)"), std::wstring::npos) << std::string(text.begin(), text.end());
    EXPECT_FALSE(ErrorInfoPending());
    EXPECT_EQ(container::MessageOf(static_cast<HRESULT>(0x800A017C)), L"(0x800A017C)");
}

// --- MemoryPropertyBag ---------------------------------------------------------------------------

LONG ReadInt32(IPropertyBag* bag, const wchar_t* key, HRESULT* hr) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    *hr = bag->Read(key, &value, nullptr);
    // -1 stands for a failed read, so one comparison covers both outcomes.
    const LONG result = SUCCEEDED(*hr) ? value.lVal : -1;
    VariantClear(&value);
    return result;
}

// A key holds one value: a second write (any case of the key) replaces the first, as a container
// that saves a control twice into the same bag expects to read the last save back.
TEST(MemoryPropertyBag, WritingAKeyAgainReplacesItsValue) {
    ComPtr<container::MemoryPropertyBag> bag = container::MemoryPropertyBag::Create();
    bag->AddInt32(L"voie", 2);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = 5;
    // Written under another case of the same key, this replaces 2 rather than adding an entry.
    ASSERT_EQ(bag->Write(L"VOIE", &value), S_OK);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(L"7");
    // A BSTR "7" now replaces 5; ReadInt32 asks for VT_I4, so Read converts it to 7.
    ASSERT_EQ(bag->Write(L"Voie", &value), S_OK);
    // Write copies the value, so the test still clears its own BSTR.
    VariantClear(&value);
    HRESULT hr = E_FAIL;
    EXPECT_EQ(ReadInt32(bag.Get(), L"voie", &hr), 7);
    EXPECT_EQ(hr, S_OK);
    // Add replaces an existing key just as Write does.
    bag->AddInt32(L"voie", 9);
    EXPECT_EQ(ReadInt32(bag.Get(), L"voie", &hr), 9);
    EXPECT_EQ(ReadInt32(bag.Get(), L"calibre", &hr), -1);
    EXPECT_EQ(hr, E_INVALIDARG) << "a key never written";
}

// --- OwnedWindow ---------------------------------------------------------------------------------

class Probe final : public container::OwnedWindow<Probe> {
public:
    // Counts live Probe objects: each constructor adds one and each destructor takes one away.
    static int live;

    static bool RegisterClass(HINSTANCE instance, const wchar_t* name) {
        WNDCLASSEXW window_class = WindowClass(instance, name);
        return RegisterClassExW(&window_class) != 0;
    }
    static HWND Create(const wchar_t* class_name, bool refuse_creation) {
        // HWND_MESSAGE makes a message-only window, so nothing is shown.
        return CreateOwned(std::make_unique<Probe>(refuse_creation), 0, class_name, L"", 0, 0, 0, 10, 10,
                           HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr));
    }

    explicit Probe(bool refuse_creation) : refuse_creation_(refuse_creation) { ++live; }
    ~Probe() { --live; }

private:
    friend class container::OwnedWindow<Probe>;
    LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam) {
        // Answering -1 to WM_CREATE makes CreateWindowExW fail after the window has already taken
        // the object at WM_NCCREATE.
        if (message == WM_CREATE && refuse_creation_) return -1;
        return DefWindowProcW(window_, message, wparam, lparam);
    }
    bool refuse_creation_;
};
int Probe::live = 0;

// The object is deleted exactly once whether or not its window came to be: by the window when it
// got it (also when its creation is refused afterwards), otherwise by CreateOwned.
TEST(OwnedWindow, TheObjectIsFreedWhetherOrNotItsWindowIsCreated) {
    ASSERT_TRUE(Probe::RegisterClass(GetModuleHandleW(nullptr), L"nydra probe window"));
    const struct {
        const char* name;
        const wchar_t* class_name;
        bool refuse_creation;
        bool created;
    } cases[] = {
        {"a class that is not registered", L"nydra no such window class", false, false},
        {"a creation refused at WM_CREATE", L"nydra probe window", true, false},
        {"a window made", L"nydra probe window", false, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const HWND window = Probe::Create(row.class_name, row.refuse_creation);
        EXPECT_EQ(window != nullptr, row.created);
        // Right after creation, only a window that was made still holds a live Probe.
        EXPECT_EQ(Probe::live, row.created ? 1 : 0);
        if (window) DestroyWindow(window);
        EXPECT_EQ(Probe::live, 0);
        // Reset so that a miscount in one row does not carry into the next.
        Probe::live = 0;
    }
}

}  // namespace
