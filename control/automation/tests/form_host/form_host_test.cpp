// The control on a form of a host program, built for the host's bitness: the shared container
// (container::ControlSite) places the control registered for that bitness in place on a real
// window, restored from a property bag. Its label shows the reading (a screenshot is kept),
// TimerNydra keeps the period asked for, a move relayouts it, and its settings round-trip through
// a property bag and a stream, saving exactly the bytes of the reference file that both
// bitnesses share.
//
// The stand-in driver reads EA2 as 3200 on a KRT (NYDRA_SIM); the server is registered.
// NYDRA_ARTIFACTS names the folder of the screenshot; NYDRA_FORM_HOST_REFERENCE the reference.
#include <windows.h>
#include <mmsystem.h>
#include <ocidl.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "form_window.h"
#include "memory_property_bag.h"
#include "nydra_automation.h"
#include "nydra_interfaces.h"
#include "png_file.h"
#include "saved_settings_text.h"
#include "timer_sink.h"
#include "window_testing.h"

namespace form_host {
namespace {

using Microsoft::WRL::ComPtr;

class ComApartment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK); }
    void TearDown() override { CoUninitialize(); }
};
::testing::Environment* const kApartment = ::testing::AddGlobalTestEnvironment(new ComApartment);

constexpr RECT kPlace = {20, 30, 20 + 400, 30 + 60};  // 900 twips high: 45 points
const wchar_t kReading[] = L"EA 2 : 013 ";  // 3200 / 256, rounded

std::wstring Environment(const wchar_t* name, const wchar_t* otherwise) {
    wchar_t value[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    return length > 0 && length < MAX_PATH ? value : otherwise;
}

std::wstring TextOf(HWND window) {
    wchar_t text[256] = L"";
    GetWindowTextW(window, text, 256);
    return text;
}

// Dispatches the thread's messages until done() holds or the time is up; returns done().
bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (!done()) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

VARIANT Text(const wchar_t* text) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(text);
    return value;
}

// The fixed state whose saved bytes the reference holds: every key away from its default. The
// connection and the resize then set what the interface tells (the ROM text, the scale).
ComPtr<container::MemoryPropertyBag> FixedSettings() {
    auto bag = container::MemoryPropertyBag::Create();
    const SIZEL extent = ExtentOf(kPlace.right - kPlace.left, kPlace.bottom - kPlace.top);
    bag->AddInt32(L"_ExtentX", extent.cx);
    bag->AddInt32(L"_ExtentY", extent.cy);
    bag->AddInt32(L"voie", 2);
    bag->AddInt32(L"BackColor", 0x00FF8000);
    bag->AddInt32(L"Interval", 1000);
    VARIANT calibre;
    VariantInit(&calibre);
    calibre.vt = VT_I2;
    calibre.iVal = 3;
    bag->Add(L"calibre", calibre);
    bag->Add(L"NomGrandeur", Text(L"pression"));
    bag->Add(L"NomUnite", Text(L"hPa"));
    bag->Add(L"NomSymbole", Text(L"p"));
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_R4;
    value.fltVal = 1.5f;
    bag->Add(L"ValGrandeur", value);
    bag->Add(L"Version", Text(L"8.0"));
    bag->Add(L"ROM", Text(L"ROM \u00E9"));
    return bag;
}

class FormHost : public ::testing::Test {
protected:
    void SetUp() override {
        settings_ = FixedSettings();
        form_ = std::make_unique<FormWindow>(kPlace, ExtentOf(kPlace.right - kPlace.left, kPlace.bottom - kPlace.top),
                                             settings_.Get());
        ASSERT_NE(form_->control(), nullptr) << std::string(form_->error().begin(), form_->error().end());
    }

    ComPtr<container::MemoryPropertyBag> settings_;
    std::unique_ptr<FormWindow> form_;
};

// --- The label ------------------------------------------------------------------------------

TEST_F(FormHost, TheLabelShowsTheReadingInPlaceOnTheForm) {
    const HWND control = form_->ControlWindow();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(GetParent(control), form_->window());
    EXPECT_TRUE(IsWindowVisible(control));
    const RECT shown = PlaceInParent(control);
    EXPECT_TRUE(EqualRect(&shown, &kPlace));
    const HWND label = form_->Label();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(TextOf(label), kReading);
    container::NydraAutomation nydra(form_->control());
    EXPECT_EQ(nydra.GetLong(kDispidTypeNydra), 1L) << "connected to the KRT";

    // What the screen shows: the label's text drawn over its background, kept as a picture.
    RedrawWindow(form_->window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpUntil([] { return false; }, 200);
    int width = 0, height = 0;
    const std::vector<DWORD> pixels = window_testing::ScreenPixels(form_->window(), &width, &height);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(width) * height);
    std::vector<DWORD> colours;
    for (LONG y = kPlace.top + 2; y < kPlace.bottom - 2 && y < height; ++y)
        for (LONG x = kPlace.left + 2; x < kPlace.right - 2 && x < width; ++x) colours.push_back(pixels[y * width + x]);
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    EXPECT_GE(colours.size(), 2u) << "the label's place on the screen is blank";
    const std::wstring picture = Environment(L"NYDRA_ARTIFACTS", L".") + L"\\nydra_form_host.png";
    EXPECT_TRUE(SavePng(pixels, width, height, picture));
}

// --- TimerNydra -----------------------------------------------------------------------------

class Times final : public container::MeasurementListener {
public:
    struct Tick {
        long tps;
        DWORD received;  // the host's own clock
    };
    std::vector<Tick> ticks;
    void OnMeasurement(long, float, long tps) override { ticks.push_back({tps, timeGetTime()}); }
};

// At 20 ms for 3 s: the ticks and the periods that went without one account for the periods that
// the host's own clock saw, give or take two. A tick is counted in the period nearest to its
// time; one that came late, right before the next period's own tick, in the period it was late
// for. The machine stalls a process now and then, so skipped periods are allowed, not counted.
TEST_F(FormHost, TimerNydraArrivesAtTheRequestedPeriod) {
    constexpr long kPeriod = 20;
    constexpr long kRun = 3000;
    container::NydraAutomation nydra(form_->control());
    ASSERT_TRUE(nydra.PutLong(kDispidInterval, 0));
    Times times;
    HRESULT status = S_OK;
    ComPtr<container::TimerSink> sink = container::TimerSink::Connect(form_->control(), &times, &status);
    ASSERT_NE(sink, nullptr) << std::hex << status;

    const DWORD start = timeGetTime();
    ASSERT_TRUE(nydra.PutLong(kDispidTemps, 0));
    ASSERT_TRUE(nydra.PutLong(kDispidInterval, kPeriod));
    EXPECT_TRUE(PumpUntil([&] { return !times.ticks.empty() && times.ticks.back().tps >= kRun; }, kRun + 10000));
    EXPECT_TRUE(nydra.PutLong(kDispidInterval, 0));
    sink->Disconnect();
    ASSERT_GE(times.ticks.size(), 2u);

    std::vector<long> periods, steps;
    for (const auto& tick : times.ticks) periods.push_back((tick.tps + kPeriod / 2) / kPeriod);
    for (size_t i = 1; i < periods.size(); ++i) {
        steps.push_back(times.ticks[i].tps - times.ticks[i - 1].tps);
        if (periods[i] == periods[i - 1] && steps.back() < kPeriod / 2) --periods[i - 1];
    }
    long skipped = periods.front() - 1;
    for (size_t i = 1; i < periods.size(); ++i) skipped += std::max(0L, periods[i] - periods[i - 1] - 1);
    const long events = static_cast<long>(times.ticks.size());
    const long expected = static_cast<long>(times.ticks.back().received - start + kPeriod / 2) / kPeriod;
    std::sort(steps.begin(), steps.end());
    const long median_step = steps[steps.size() / 2];
    std::printf("%ld ms: %ld events, %ld periods skipped, %ld periods by the host's clock, median step %ld ms\n",
                kPeriod, events, skipped, expected, median_step);
    EXPECT_NEAR(events + skipped, expected, 2);
    EXPECT_NEAR(median_step, kPeriod, 1);
    EXPECT_GE(events, expected / 2) << "most periods have their tick";
}

// --- Layout ---------------------------------------------------------------------------------

// The control's window follows the site's moves; the label covers it in a font that follows its
// height (1800 twips high: 90 points), and still shows the reading.
TEST_F(FormHost, AMoveRelayoutsTheControlAndItsLabel) {
    struct Row {
        RECT place;
        int font_pixels;  // at 96 DPI
    };
    const Row rows[] = {
        {{10, 10, 10 + 300, 10 + 120}, 120},  // 1800 twips: 90 points
        {{50, 200, 50 + 160, 200 + 40}, 40},  // 600 twips: 30 points
    };
    for (const Row& row : rows) {
        form_->site()->Move(row.place);
        const HWND control = form_->ControlWindow();
        ASSERT_NE(control, nullptr);
        const RECT shown = PlaceInParent(control);
        EXPECT_TRUE(EqualRect(&shown, &row.place));
        const HWND label = form_->Label();
        ASSERT_NE(label, nullptr);
        const RECT whole = {0, 0, row.place.right - row.place.left, row.place.bottom - row.place.top};
        const RECT label_shown = PlaceInParent(label);
        EXPECT_TRUE(EqualRect(&label_shown, &whole));
        EXPECT_EQ(TextOf(label), kReading);
        LOGFONTW font{};
        const HFONT handle = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
        ASSERT_EQ(GetObjectW(handle, sizeof font, &font), static_cast<int>(sizeof font));
        EXPECT_EQ(font.lfHeight, -row.font_pixels);
    }
}

// --- Saved settings -------------------------------------------------------------------------

std::vector<std::string> BagLines(const std::vector<std::string>& lines) {
    std::vector<std::string> bag;
    for (const auto& line : lines)
        if (line.rfind("bag ", 0) == 0) bag.push_back(line);
    return bag;
}

std::vector<std::string> StreamLinesOf(const std::vector<std::string>& lines) {
    std::vector<std::string> stream;
    for (const auto& line : lines)
        if (line.rfind("stream ", 0) == 0) stream.push_back(line);
    return stream;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

std::vector<BYTE> SavedStream(IUnknown* control) {
    ComPtr<IPersistStreamInit> persist;
    EXPECT_EQ(control->QueryInterface(IID_PPV_ARGS(&persist)), S_OK);
    ComPtr<IStream> stream;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    if (!persist || !stream) return {};
    EXPECT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
    return StreamBytes(stream.Get());
}

std::vector<std::string> SavedBag(IUnknown* control, ComPtr<RecordingBag>* kept = nullptr) {
    ComPtr<IPersistPropertyBag> persist;
    EXPECT_EQ(control->QueryInterface(IID_PPV_ARGS(&persist)), S_OK);
    ComPtr<RecordingBag> bag = RecordingBag::Create();
    if (!persist) return {};
    EXPECT_EQ(persist->Save(bag.Get(), TRUE, TRUE), S_OK);
    if (kept) *kept = bag;
    return bag->Lines();
}

TEST_F(FormHost, SavedSettingsAreTheReferenceBytesAndRoundTrip) {
    const std::vector<std::string> reference =
        ReferenceLines(Environment(L"NYDRA_FORM_HOST_REFERENCE", L"saved_settings.reference"));
    ASSERT_FALSE(reference.empty()) << "the reference file is missing";

    ComPtr<RecordingBag> saved;
    const std::vector<std::string> bag = SavedBag(form_->site()->Object(), &saved);
    const std::vector<std::string> stream = StreamLines(SavedStream(form_->site()->Object()));
    std::vector<std::string> all = bag;
    all.insert(all.end(), stream.begin(), stream.end());
    EXPECT_EQ(BagLines(reference), bag) << "saved into a property bag:\n" << Joined(bag);
    EXPECT_EQ(StreamLinesOf(reference), stream) << "saved into a stream:\n" << Joined(stream);

    // The bag restores a second form's control, which saves the same again.
    {
        FormWindow second(kPlace, ExtentOf(kPlace.right - kPlace.left, kPlace.bottom - kPlace.top), saved->bag());
        ASSERT_NE(second.control(), nullptr);
        EXPECT_EQ(TextOf(second.Label()), kReading);
        EXPECT_EQ(SavedBag(second.site()->Object()), bag);
        EXPECT_EQ(StreamLines(SavedStream(second.site()->Object())), stream);
    }

    // The stream restores a control created by its ProgID, which saves the same bytes again.
    CLSID clsid = GUID_NULL;
    ASSERT_EQ(CLSIDFromProgID(L"ZAVOVO.nydra", &clsid), S_OK);
    ComPtr<IPersistStreamInit> restored;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&restored)), S_OK);
    ComPtr<IStream> block;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &block), S_OK);
    const std::vector<BYTE> bytes = SavedStream(form_->site()->Object());
    ULONG written = 0;
    ASSERT_EQ(block->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written), S_OK);
    const LARGE_INTEGER start = {};
    ASSERT_EQ(block->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
    ASSERT_EQ(restored->Load(block.Get()), S_OK);
    EXPECT_EQ(StreamLines(SavedStream(restored.Get())), stream);
}

}  // namespace
}  // namespace form_host
