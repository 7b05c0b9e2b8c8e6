// The control's life on a form: TimerNydra through the message loop (on a form, without one,
// with events frozen), termination as the stand-in driver's journal shows it, the handlers of
// TimerNydra that release or resize the control, and the process's GDI objects and handles.
#include <gtest/gtest.h>

#include "embedding_support.h"

namespace nydra_test {
namespace {

// 219 x 91 pixels is the design size at 96 DPI.
const RECT kPlace = {10, 10, 10 + 219, 10 + 91};

// The control on a form with a sink of TimerNydra.
struct Placed {
    // Members are built in declaration order: container, control, then sink. The constructor then
    // embeds the control and connects the sink, so each test starts with the control in-place
    // active and its events connected.
    ComPtr<TestContainer> container = TestContainer::Create(kPlace);
    // CreateControl, not NewControl: the control is not initialised as new before it is embedded.
    ComPtr<IOleObject> control = CreateControl();
    ComPtr<TimerSink> sink = TimerSink::Create();

    Placed() {
        EXPECT_EQ(container->Embed(control.Get()), S_OK);
        EXPECT_NE(Connect(control.Get(), DIID___nydra, sink.Get()), 0u);
    }
};

// Sets Interval through late binding, fetching the IDispatch afresh on each call.
void SetInterval(IUnknown* control, long milliseconds) {
    EXPECT_EQ(Let(DispatchOf(control).Get(), kDispidInterval, Variant(milliseconds)).hr, S_OK);
}

// --- Timers ---------------------------------------------------------------------------------

TEST(Timers, TimerNydraComesThroughTheMessageLoopOnAForm) {
    Placed form;
    SetInterval(form.control.Get(), 100);
    PumpMessagesFor(1000);
    // Ten ticks are due in 1000 ms; 11 allows for one extra, and the low bound of 3 leaves room
    // for slow timers.
    EXPECT_GE(form.sink->events, 3);
    EXPECT_LE(form.sink->events, 11) << "every 100 ms";

    // Interval 0 stops the ticks: the count must not move over the next 300 ms.
    SetInterval(form.control.Get(), 0);
    const int stopped_at = form.sink->events;
    PumpMessagesFor(300);
    EXPECT_EQ(form.sink->events, stopped_at);
    form.container->Remove(form.control.Get());
}

TEST(Timers, TickForAHostThatNeverPlacesTheControl) {
    // The control is never sited and never gets a window, yet its ticks must still reach the sink.
    ComPtr<IOleObject> control = CreateControl();
    ComPtr<TimerSink> sink = TimerSink::Create();
    ASSERT_NE(Connect(control.Get(), DIID___nydra, sink.Get()), 0u);
    SetInterval(control.Get(), 100);
    PumpMessagesFor(1000);
    EXPECT_GE(sink->events, 3);
    SetInterval(control.Get(), 0);
}

TEST(Timers, FrozenEventsAreNotRaised) {
    Placed form;
    ComPtr<IOleControl> ole_control;
    ASSERT_EQ(form.control.As(&ole_control), S_OK);
    // While events are frozen no tick reaches the sink. After unfreezing, at least two must arrive
    // within 2 s.
    ASSERT_EQ(ole_control->FreezeEvents(TRUE), S_OK);
    SetInterval(form.control.Get(), 50);
    PumpMessagesFor(400);
    EXPECT_EQ(form.sink->events, 0);
    ASSERT_EQ(ole_control->FreezeEvents(FALSE), S_OK);
    EXPECT_TRUE(PumpMessagesUntil([&] { return form.sink->events >= 2; }, 2000));
    SetInterval(form.control.Get(), 0);
    form.container->Remove(form.control.Get());
}

// --- Termination ----------------------------------------------------------------------------

TEST(Termination, ReleasingTheControlCallsDeconnecter) {
    {
        SCOPED_TRACE("a control that never read anything");
        ComPtr<IOleObject> control = CreateControl();
        // The journal grows across the whole process, so each test compares counts taken before
        // and after the call.
        const int before = JournalCount("Deconnecter");
        control.Reset();
        EXPECT_EQ(JournalCount("Deconnecter"), before + 1);
    }
    {
        SCOPED_TRACE("a control on a form, closed then released");
        Placed form;
        // Embedding sizes the control, and that resize reads from the driver, so lisEA is already
        // in the journal.
        EXPECT_GT(JournalCount("lisEA"), 0) << "the resize reads";
        EXPECT_EQ(Show(Get(DispatchOf(form.control.Get()).Get(), kDispidTypeNydra).result), L"I4:1");
        const int before = JournalCount("Deconnecter");
        form.container->Remove(form.control.Get());
        // Remove ends with Close, yet Deconnecter must wait for the release of the last reference.
        EXPECT_EQ(JournalCount("Deconnecter"), before) << "closing does not end the control";
        form.control.Reset();
        EXPECT_EQ(JournalCount("Deconnecter"), before + 1);
    }
}

// Every reading of the stand-in driver fails (NYDRA_SIM fail_every=1): the failed reading has
// disconnected already, and termination calls nothing.
TEST(FailedReading, TerminationAfterAFailedReadingCallsNothing) {
    Placed form;
    // When every reading fails, TypeNydra reads -1, and the failure itself has already written
    // Deconnecter to the journal.
    EXPECT_EQ(Show(Get(DispatchOf(form.control.Get()).Get(), kDispidTypeNydra).result), L"I4:-1");
    const int before = JournalCount("Deconnecter");
    EXPECT_GT(before, 0) << "the failed reading disconnects";
    form.container->Remove(form.control.Get());
    form.control.Reset();
    // Neither Close nor the final release may call Deconnecter again.
    EXPECT_EQ(JournalCount("Deconnecter"), before);
}

// --- Reliability ----------------------------------------------------------------------------

TEST(Reliability, AHandlerThatReleasesTheLastReferenceEndsTheControlCleanly) {
    Placed form;
    const HWND window = FindWindowExW(form.container->window(), nullptr, L"nydraX1_nydra", nullptr);
    ASSERT_NE(window, nullptr);
    // After the move, form.control is null and `last` holds the only reference, so the handler
    // ends the control from inside its own event.
    ComPtr<IOleObject> last = std::move(form.control);  // the handler holds the only reference
    ComPtr<TimerSink> sink = form.sink;
    sink->on_timer = [&last] { last.Reset(); };
    SetInterval(last.Get(), 50);
    const int before = JournalCount("Deconnecter");

    // Once the first tick has run, the handler has released the control: exactly one Deconnecter
    // follows, the window is gone and no tick comes after it.
    ASSERT_TRUE(PumpMessagesUntil([&] { return sink->events >= 1; }, 2000));
    EXPECT_EQ(last, nullptr);
    PumpMessagesFor(300);
    EXPECT_EQ(sink->events, 1) << "no tick after the end";
    EXPECT_EQ(JournalCount("Deconnecter"), before + 1);
    EXPECT_FALSE(IsWindow(window));

    // The loop goes on: another control ticks.
    Placed next;
    SetInterval(next.control.Get(), 50);
    EXPECT_TRUE(PumpMessagesUntil([&] { return next.sink->events >= 2; }, 2000));
    SetInterval(next.control.Get(), 0);
    next.container->Remove(next.control.Get());
}

TEST(Reliability, AHandlerThatResizesTheControl) {
    Placed form;
    ComPtr<IDispatch> dispatch = DispatchOf(form.control.Get());
    std::vector<HRESULT> results;
    // The handler calls the resize method from inside each tick; every call must succeed and leave
    // the caption unchanged.
    form.sink->on_timer = [&] { results.push_back(Method(dispatch.Get(), kDispidUserControlResize).hr); };
    SetInterval(form.control.Get(), 50);
    EXPECT_TRUE(PumpMessagesUntil([&] { return form.sink->events >= 4; }, 3000));
    SetInterval(form.control.Get(), 0);
    EXPECT_EQ(results, std::vector<HRESULT>(results.size(), S_OK));
    const HWND window = FindWindowExW(form.container->window(), nullptr, L"nydraX1_nydra", nullptr);
    wchar_t caption[64] = L"";
    GetWindowTextW(FindWindowExW(window, nullptr, L"Static", nullptr), caption, 64);
    EXPECT_STREQ(caption, L"EA 0 : 005 ");
    form.container->Remove(form.control.Get());
}

// --- Leaks ----------------------------------------------------------------------------------

struct Counts {
    long gdi = LiveGdiObjects();
    long handles = LiveKernelHandles();
    // GetGuiResources can answer 0, so these two counts are compared only when the baseline is
    // non-zero.
    DWORD gui = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
};

void ExpectSameCounts(const Counts& before, const Counts& after) {
    // A leak of even one object per resize over 10 000 resizes would far exceed this tolerance of
    // 5.
    constexpr long kTolerance = 5;
    EXPECT_LE(after.gdi - before.gdi, kTolerance) << "GDI objects " << before.gdi << " then " << after.gdi;
    EXPECT_LE(after.handles - before.handles, kTolerance) << "handles " << before.handles << " then " << after.handles;
    if (before.gui != 0) {
        // The unsigned difference is cast to long, so a falling count reads as negative and
        // passes.
        EXPECT_LE(static_cast<long>(after.gui - before.gui), kTolerance) << "GetGuiResources";
    }
    if (before.user != 0) {
        EXPECT_LE(static_cast<long>(after.user - before.user), kTolerance) << "user objects";
    }
}

// A control on a form, resized, ticking, then closed and released: what happens once per process
// (classes, fonts of the system, the driver library) happens here.
void WarmUp() {
    // Runs the one-time allocations (classes, system fonts, the driver library) before any
    // baseline is taken.
    Placed form;
    SetInterval(form.control.Get(), 20);
    SIZEL extent = {3000, 800};
    EXPECT_EQ(form.control->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
    PumpMessagesFor(100);
    form.container->Remove(form.control.Get());
    form.control.Reset();
    PumpMessagesFor(50);
}

TEST(Leaks, TenThousandResizesLeaveGdiObjectsAndHandlesWhereTheyWere) {
    WarmUp();
    const Counts at_start;
    {
        Placed form;
        // The HIMETRIC forms of the design size (3285 x 1365 twips) and the demonstration's size
        // (2535 x 495 twips), taken in turn.
        const SIZEL sizes[2] = {{5794, 2408}, {4471, 873}};
        // The first 100 resizes come before the `alive` baseline, so anything each size allocates
        // only once is already counted.
        for (int i = 0; i < 100; ++i) {
            SIZEL extent = sizes[i % 2];
            ASSERT_EQ(form.control->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
        }
        PumpMessagesFor(50);
        const Counts alive;
        for (int i = 0; i < 10000; ++i) {
            SIZEL extent = sizes[i % 2];
            ASSERT_EQ(form.control->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
            // Pumps 20 times in all, once every 500 resizes, so posted messages do not pile up in
            // the queue.
            if (i % 500 == 0) PumpMessagesFor(0);
        }
        PumpMessagesFor(50);
        SCOPED_TRACE("10 000 resizes");
        ExpectSameCounts(alive, Counts());
        form.container->Remove(form.control.Get());
    }
    PumpMessagesFor(50);
    SCOPED_TRACE("the control gone");
    // After removal, the counts must be back to where they stood before the control was made.
    ExpectSameCounts(at_start, Counts());
}

TEST(Leaks, AControlDestroyedWithItsTimersRunning) {
    WarmUp();
    const Counts at_start;
    for (int i = 0; i < 5; ++i) {
        Placed form;
        SetInterval(form.control.Get(), 20);
        EXPECT_TRUE(PumpMessagesUntil([&] { return form.sink->events >= 2; }, 2000));
        form.container->Remove(form.control.Get());
        // The control ends with its timer still set, so destruction itself must free the timer and
        // any resources it uses.
        form.control.Reset();  // Interval still 20
    }
    PumpMessagesFor(100);
    ExpectSameCounts(at_start, Counts());
}

}  // namespace
}  // namespace nydra_test
