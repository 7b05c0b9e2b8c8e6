// nydraScope's window: the settings (channel, range, interval, duration), Start, Stop, Clear and
// Save, what the control says of the interface and of the current value, the plot, and a status
// line for errors. Run unattended (--csv) it is never shown: it records for the duration, saves
// and ends the program with its exit code; any other ending (the window closed, the session
// ended, Ctrl+C, a silent control, a failure) saves what was recorded first.
#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <optional>
#include <string>

#include "acquisition.h"
#include "command_line.h"
#include "control_site.h"
#include "nydra_automation.h"
#include "owned_window.h"
#include "safe_save.h"
#include "timer_sink.h"
#include "unattended.h"

namespace scope {

class PlotWindow;

// Identifiers of the children, also used by the window test.
enum ScopeChildId {
    kChannelBox = 201, kRangeBox, kIntervalEdit, kDurationEdit,
    kStartButton, kStopButton, kClearButton, kSaveButton,
    kModelText, kRomText, kValueText, kPointsText, kRateText, kStatusText, kPlot,
    kFirstLabel  // the settings' captions follow
};

constexpr wchar_t kScopeClassName[] = L"nydraScope_Window";

class ScopeWindow final : public container::OwnedWindow<ScopeWindow>, public container::MeasurementListener {
public:
    static bool RegisterClass(HINSTANCE instance);
    // Creates the window, shown unless the options ask for an unattended recording; nullptr
    // when it could not be created. The program's exit code comes with WM_QUIT.
    static HWND Create(HINSTANCE instance, const Options& options, int show);

    void OnMeasurement(long raw, float value, long tps) noexcept override;

    // Ends an unattended recording early, as closing its window does (Ctrl+C, the console
    // closed); posted from any thread. The recording is saved before the program ends.
    static constexpr UINT kInterrupt = WM_APP + 3;

private:
    static constexpr UINT kEnd = WM_APP + 2;  // ends an unattended run once the current call returns
    static constexpr UINT_PTR kRefreshTimer = 1;   // shows new points at most this often
    static constexpr UINT kRefreshMs = 100;
    static constexpr UINT_PTR kWatchdogTimer = 2;  // an unattended recording that hears nothing ends
    static constexpr UINT kWatchdogCheckMs = 1000;

    ScopeWindow(HINSTANCE instance, const Options& options)
        : instance_(instance), options_(options), unattended_(!options.csv.empty()) {}

    friend class container::OwnedWindow<ScopeWindow>;
    // Every message; an exception that a handler lets out is reported and ends an unattended run.
    LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
    void ReportException(const char* what) noexcept;

    bool OnCreate();
    void CreateControl();
    void FillChannels();
    void Layout();
    void OnCommand(int id);
    void OnClose();
    void OnEndSession();
    void OnDestroy();
    void OfferRecovery();

    void Start();
    bool ReadyForNewRecording();
    void Stop(const std::wstring& status);
    void Clear();
    // Asks for a file; true when the points were saved.
    bool SaveAs();
    // Saves the points to `path`; a failure is said in the status line (and kept elsewhere when
    // the table was complete).
    SaveOutcome SaveTo(const std::wstring& path);
    void Finish();  // the unattended recording reached its duration
    // Ends an unattended run with `code`: stops measuring, saves what was recorded, says
    // `message` (and what became of the file) on the standard error, and ends the program.
    void EndUnattended(ExitCode code, const std::wstring& message);
    void CheckSilence();

    void UpdateInfo();
    void UpdateButtons();
    void SetStatus(const std::wstring& text);
    void SetText(int id, const std::wstring& text);
    // An error of the control or of a step: the status line; unattended, the end of the run
    // (what was recorded is saved first).
    void Fail(const std::wstring& message);

    HWND Child(int id) const { return GetDlgItem(window_, id); }
    std::wstring TextOf(int id) const;

    HINSTANCE instance_;
    Options options_;
    bool unattended_;
    PlotWindow* plot_ = nullptr;
    Microsoft::WRL::ComPtr<container::ControlSite> site_;
    Microsoft::WRL::ComPtr<container::TimerSink> sink_;
    std::optional<container::NydraAutomation> nydra_;
    long model_ = 0;
    std::wstring quantity_, symbol_, unit_;
    Acquisition acquisition_;
    bool unplugged_ = false;
    bool info_dirty_ = false;  // measurements came since the texts were last shown
    int refreshes_ = 0;
    int exit_code_ = kExitSaved;
    bool ending_ = false;  // an unattended run is saving and ending
    SilenceWatchdog watchdog_{kMinimumIntervalMs};
};

}  // namespace scope
