// nydraScope's window: the settings (channel, range, interval, duration), Start, Stop, Clear and
// Save, what the control says of the interface and of the current value, the plot, and a status
// line for errors. Run unattended (--csv) it is never shown: it records for the duration, saves
// and ends the program with its exit code.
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
#include "timer_sink.h"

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

class ScopeWindow final : public container::OwnedWindow<ScopeWindow>, public MeasurementListener {
public:
    static bool RegisterClass(HINSTANCE instance);
    // Creates the window, shown unless the options ask for an unattended recording; nullptr
    // when it could not be created. The program's exit code comes with WM_QUIT.
    static HWND Create(HINSTANCE instance, const Options& options, int show);

    void OnMeasurement(long raw, float value, long tps) override;

private:
    static constexpr UINT kEnd = WM_APP + 2;  // ends an unattended run once the current call returns
    static constexpr UINT_PTR kRefreshTimer = 1;   // shows new points at most this often
    static constexpr UINT kRefreshMs = 100;
    static constexpr UINT_PTR kWatchdogTimer = 2;  // an unattended recording that hears nothing ends
    static constexpr UINT kWatchdogMarginMs = 15000;

    ScopeWindow(HINSTANCE instance, const Options& options)
        : instance_(instance), options_(options), unattended_(!options.csv.empty()) {}

    friend class container::OwnedWindow<ScopeWindow>;
    LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);

    bool OnCreate();
    void CreateControl();
    void FillChannels();
    void Layout();
    void OnCommand(int id);
    void OnClose();
    void OnDestroy();

    void Start();
    void Stop(const std::wstring& status);
    void Clear();
    // Asks for a file; true when the points were saved.
    bool SaveAs();
    bool SaveTo(const std::wstring& path);
    void Finish();  // the unattended recording ended: save and end

    void UpdateInfo();
    void UpdateButtons();
    void SetStatus(const std::wstring& text);
    void SetText(int id, const std::wstring& text);
    // An error of the control or of a step: status line, or the console and the end when
    // unattended. Nothing recorded is dropped.
    void Fail(const std::wstring& message);

    HWND Child(int id) const { return GetDlgItem(window_, id); }
    std::wstring TextOf(int id) const;

    HINSTANCE instance_;
    Options options_;
    bool unattended_;
    PlotWindow* plot_ = nullptr;
    Microsoft::WRL::ComPtr<container::ControlSite> site_;
    Microsoft::WRL::ComPtr<TimerSink> sink_;
    std::optional<NydraAutomation> nydra_;
    long model_ = 0;
    std::wstring quantity_, symbol_, unit_;
    Acquisition acquisition_;
    bool unplugged_ = false;
    bool info_dirty_ = false;  // measurements came since the texts were last shown
    int refreshes_ = 0;
    int exit_code_ = 0;
};

}  // namespace scope
