// nydraScope's window: its children and layout, the control's creation, the texts and buttons that
// follow the recording, closing.
#include "scope_window.h"

#include <algorithm>
#include <cwchar>
#include <memory>
#include <vector>

#include "channels.h"
#include "console_interrupt.h"
#include "memory_property_bag.h"
#include "nydra_interfaces.h"
#include "csv_reader.h"
#include "plot_window.h"
#include "recovery_file.h"
#include "run_summary.h"
#include "user_conventions.h"
#include "utf8_text.h"

namespace scope {
namespace {

// Posted by OnCreate, so the control is created from the message loop after WM_CREATE has
// returned; with kEnd at WM_APP + 2 and kInterrupt at WM_APP + 3, the three application messages
// stay distinct.
constexpr UINT kCreateControl = WM_APP + 1;  // kEnd follows
// Counted in refreshes_ by WM_TIMER, which counts only refresh ticks that found new points. The
// 1st and 2nd such ticks only repaint the plot, and the 3rd also rewrites the texts through
// UpdateInfo.
constexpr int kRefreshesPerText = 3;    // the curve grows ten times a second, the texts three
constexpr SIZEL kControlExtent = {4471, 873};  // HIMETRIC: 169 x 33 pixels
// Pixel size of the control's place, used by both Layout and CreateControl; it is the same size
// that kControlExtent gives in HIMETRIC.
constexpr int kControlWidth = 169, kControlHeight = 33;
// Given as the minimum tracking size in WM_GETMINMAXINFO, so dragging cannot make the window
// smaller than this.
constexpr int kMinimumWidth = 660, kMinimumHeight = 440;
// Layout keeps kMargin pixels around the plot and puts a status line kStatusHeight pixels tall at
// the client area's bottom.
constexpr int kMargin = 8, kStatusHeight = 22;

// One row of kChildren: the child's id, window class, first text, the style bits added to WS_CHILD
// | WS_VISIBLE, and its place in client pixels.
struct ChildDesign {
    int id;
    const wchar_t* window_class;
    const wchar_t* text;
    DWORD style;
    int left, top, width, height;
};

// SS_NOPREFIX makes an ampersand in a label's text show as itself instead of marking a mnemonic.
constexpr DWORD kLabel = SS_LEFT | SS_NOPREFIX;
// WS_TABSTOP puts the buttons in the tab order; their clicks come as WM_COMMAND with BN_CLICKED
// and reach OnCommand.
constexpr DWORD kButton = WS_TABSTOP | BS_PUSHBUTTON;

// Creation order is tab order.
const ChildDesign kChildren[] = {
    {kFirstLabel, L"STATIC", L"Voie :", kLabel, 10, 13, 38, 18},
    {kChannelBox, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 50, 9, 80, 300},
    {kFirstLabel + 1, L"STATIC", L"Calibre :", kLabel, 145, 13, 52, 18},
    {kRangeBox, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 198, 9, 90, 200},
    {kFirstLabel + 2, L"STATIC", L"Intervalle (ms) :", kLabel, 303, 13, 92, 18},
    {kIntervalEdit, L"EDIT", L"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 396, 10, 60, 22},
    {kFirstLabel + 3, L"STATIC", L"Dur\u00E9e (s) :", kLabel, 470, 13, 64, 18},
    {kDurationEdit, L"EDIT", L"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 535, 10, 60, 22},
    {kStartButton, L"BUTTON", L"D\u00E9marrer", kButton, 10, 42, 90, 26},
    {kStopButton, L"BUTTON", L"Arr\u00EAter", kButton, 106, 42, 90, 26},
    {kClearButton, L"BUTTON", L"Effacer", kButton, 202, 42, 90, 26},
    {kSaveButton, L"BUTTON", L"Enregistrer\u2026", kButton, 298, 42, 100, 26},
    {kModelText, L"STATIC", L"Mod\u00E8le : \u2014", kLabel, 10, 78, 170, 18},
    {kRomText, L"STATIC", L"Interface : \u2014", kLabel, 185, 78, 420, 18},
    {kValueText, L"STATIC", L"Valeur : \u2014", kLabel, 10, 98, 330, 18},
    {kPointsText, L"STATIC", L"Points : 0", kLabel, 345, 98, 120, 18},
    {kRateText, L"STATIC", L"Cadence : \u2014", kLabel, 470, 98, 260, 18},
    {kStatusText, L"STATIC", L"", kLabel | SS_SUNKEN | SS_ENDELLIPSIS, 0, 0, 10, kStatusHeight},
};
// Top of the plot in client pixels, below the last row of texts, which ends at 98 + 18 = 116;
// Layout stretches the plot from here down to kMargin above the status line.
constexpr int kPlotTop = 122;

// Any value not listed gives the text for no interface, which includes the 0 or less that
// CreateControl treats as no interface answering.
const wchar_t* ModelName(long model) {
    switch (model) {
        case 1: return L"KRT";
        case 2: return L"Selvan";
        case 3: return L"KRV";
        case 4: return L"Selvan 2";
        case 5: return L"KRT 2";
        default: return L"aucune interface";
    }
}

// Formats with %g to at most `digits` significant digits, then replaces the first '.' with the
// given decimal symbol. With 5 digits and ",", 3.14159 gives "3,1416" and 12345678 gives
// "1.2346e+07", which becomes "1,2346e+07".
std::wstring Number(double value, int digits, const std::string& decimal_symbol) {
    wchar_t text[64];
    std::swprintf(text, 64, L"%.*g", digits, value);
    std::wstring number = text;
    const size_t point = number.find(L'.');
    if (point != std::wstring::npos) number.replace(point, 1, Wide(decimal_symbol));
    return number;
}

}  // namespace

// The plot's class is registered first because OnCreate creates a PlotWindow child. COLOR_BTNFACE
// + 1 is the system-colour form that hbrBackground takes.
bool ScopeWindow::RegisterClass(HINSTANCE instance) {
    if (!PlotWindow::RegisterClass(instance)) return false;
    WNDCLASSEXW window_class = WindowClass(instance, kScopeClassName);
    window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    return RegisterClassExW(&window_class) != 0;
}

// Ownership of the new ScopeWindow passes to CreateOwned. When options.csv names a file, the run
// is unattended and the window is never shown.
HWND ScopeWindow::Create(HINSTANCE instance, const Options& options, int show) {
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    HWND window = CreateOwned(std::unique_ptr<ScopeWindow>(new ScopeWindow(instance, options)), 0, kScopeClassName,
                              L"nydraScope \u2014 enregistrement d'une mesure", style, CW_USEDEFAULT, CW_USEDEFAULT,
                              820, 560, nullptr, nullptr, instance);
    if (!window) return nullptr;
    if (options.csv.empty()) {
        ShowWindow(window, show);
        UpdateWindow(window);
    } else {
        ListenToConsole(window);
    }
    return window;
}

// No exception may leave a window procedure and enter the system, so every handler runs inside
// this try.
LRESULT ScopeWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    try {
        return HandleMessage(message, wparam, lparam);
    } catch (const std::exception& failure) {
        ReportException(failure.what());
    } catch (...) {
        ReportException("exception");
    }
    // -1 for WM_CREATE makes the window's creation fail when OnCreate threw; for any other
    // message, 0 is answered after the report.
    return message == WM_CREATE ? -1 : 0;
}

// A fault of this program: said, never swallowed. Unattended, the run ends and saves.
void ScopeWindow::ReportException(const char* what) noexcept try {
    const std::wstring message = L"erreur interne de nydraScope (" + Wide(what) + L").";
    // Unattended, the run ends through Fail with this message; in the window, the status line
    // tells the user to save the points.
    if (unattended_) return Fail(message);
    SetStatus(L"Erreur interne de nydraScope (" + Wide(what) + L") : enregistrez les points.");
} catch (...) {
    // A throw while building or setting the report must not leave this noexcept function, since
    // that would terminate the program; only the debugger output hears of it.
    OutputDebugStringA("nydraScope: an error could not be reported\n");
}

LRESULT ScopeWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CREATE:
            // -1 cancels the window's creation when a child or the plot could not be made.
            return OnCreate() ? 0 : -1;
        case kCreateControl:
            CreateControl();
            // The recovery question is asked only in the window: unattended, no one is there to
            // answer a message box.
            if (!unattended_) OfferRecovery();
            return 0;
        case kEnd:
            // WM_DESTROY then runs OnDestroy, which posts WM_QUIT carrying exit_code_.
            DestroyWindow(window_);
            return 0;
        case WM_SIZE:
            Layout();
            return 0;
        case WM_GETMINMAXINFO: {
            auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
            // Only the minimum is set; the other limits keep the values the system filled in.
            limits->ptMinTrackSize = {kMinimumWidth, kMinimumHeight};
            return 0;
        }
        case WM_COMMAND:
            // Notifications from the combo boxes and edits also arrive as WM_COMMAND and are
            // ignored here.
            if (HIWORD(wparam) == BN_CLICKED) OnCommand(LOWORD(wparam));
            return 0;
        case WM_TIMER:
            // The plot repaints only when measurements have set info_dirty_. UpdateInfo clears
            // that flag, so an idle recording costs nothing per tick.
            if (wparam == kRefreshTimer && info_dirty_) {
                plot_->Refresh();
                if (++refreshes_ % kRefreshesPerText == 0) UpdateInfo();
            }
            // Both timers share WM_TIMER and are told apart by wparam; the watchdog is checked on
            // each of its ticks whether or not new points came.
            if (wparam == kWatchdogTimer) CheckSilence();
            return 0;
        case WM_CLOSE:
            OnClose();
            return 0;
        case kInterrupt:
            // wparam carries the console's control event; when the window is not unattended, the
            // message is ignored.
            if (unattended_)
                EndUnattended(kExitInterrupted, wparam == CTRL_C_EVENT || wparam == CTRL_BREAK_EVENT
                                                    ? L"enregistrement interrompu (Ctrl+C)."
                                                    : L"enregistrement interrompu (console ferm\u00E9e).");
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;  // never holds the session: what is recorded is saved at WM_ENDSESSION
        case WM_ENDSESSION:
            // wparam is FALSE when the session's end was cancelled, and then nothing is saved.
            if (wparam) OnEndSession();
            return 0;
        case WM_DESTROY:
            OnDestroy();
            return 0;
        default:
            return DefWindowProcW(window_, message, wparam, lparam);
    }
}

bool ScopeWindow::OnCreate() {
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // Children are made in table order with the default GUI font; if any one cannot be created,
    // the window's creation fails.
    for (const ChildDesign& design : kChildren) {
        HWND child = CreateWindowExW(0, design.window_class, design.text,
                                     WS_CHILD | WS_VISIBLE | design.style, design.left, design.top,
                                     design.width, design.height, window_,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(design.id)),
                                     instance_, nullptr);
        if (!child) return false;
        // FALSE: no repaint is asked for, since the window is not shown yet.
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    plot_ = PlotWindow::Create(window_, kPlot, instance_);
    if (!plot_) return false;
    PlotAxes axes;
    axes.decimal_symbol = UserCsvConventions().decimal_symbol;
    plot_->SetAxes(axes);
    // The plot gets the address of acquisition_'s record, a member of this window, so it lives as
    // long as the window does.
    plot_->SetRecord(&acquisition_.record(), std::nullopt);
    // Every range goes in by index, so options_.range is the item to select; an index past the
    // list leaves no selection shown.
    for (int range = 0; range < kRangeCount; ++range)
        SendMessageW(Child(kRangeBox), CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(Wide(RangeName(range)).c_str()));
    SendMessageW(Child(kRangeBox), CB_SETCURSEL, options_.range, 0);
    SetWindowTextW(Child(kIntervalEdit), std::to_wstring(options_.interval_ms).c_str());
    if (options_.duration_s)
        SetWindowTextW(Child(kDurationEdit), Number(*options_.duration_s, 10, ".").c_str());
    Layout();
    // Start stays disabled until CreateControl has set nydra_.
    UpdateButtons();
    SetStatus(L"Cr\u00E9ation du contr\u00F4le ZAVOVO.nydra\u2026");
    // The control comes once the window shows, so that a failure's message stands on it.
    PostMessageW(window_, kCreateControl, 0, 0);
    return true;
}

void ScopeWindow::Layout() {
    RECT client;
    GetClientRect(window_, &client);
    const int status_top = client.bottom - kStatusHeight;
    MoveWindow(Child(kStatusText), 0, status_top, client.right, kStatusHeight, TRUE);
    // The plot can be absent when WM_SIZE comes during creation. Its width and height are kept at
    // least 1 so that a tiny client area gives no zero or negative size.
    if (plot_)
        MoveWindow(plot_->window(), kMargin, kPlotTop, std::max<int>(client.right - 2 * kMargin, 1),
                   std::max<int>(status_top - kMargin - kPlotTop, 1), TRUE);
    if (site_) {
        // Right-aligned in the button row but never left of x = 610: a client 804 wide gives 627,
        // and one 700 wide gives 523, raised to 610.
        const int left = std::max<int>(client.right - kControlWidth - kMargin, 610);
        site_->Move({left, 40, left + kControlWidth, 40 + kControlHeight});
    }
}

void ScopeWindow::CreateControl() {
    RECT client;
    GetClientRect(window_, &client);
    // The same place that Layout computes, so the control appears where later resizes will keep
    // it.
    const int left = std::max<int>(client.right - kControlWidth - kMargin, 610);
    const RECT place = {left, 40, left + kControlWidth, 40 + kControlHeight};
    auto settings = container::MemoryPropertyBag::Create();
    settings->AddInt32(L"_extentx", kControlExtent.cx);
    settings->AddInt32(L"_extenty", kControlExtent.cy);
    std::wstring error;
    HRESULT status = S_OK;
    site_ = container::ControlSite::Create(window_, place, L"ZAVOVO.nydra", settings.Get(),
                                           kControlExtent, &error, &status);
    if (!site_) {
        // A missing driver DLL gets a message that names it and says what to install; any other
        // failure keeps the text that Create put in `error`.
        if (container::AutomationErrorNumber(status) == container::kFileNotFound) {
            error = L"Le pilote de l'interface, nydracomm32.dll, est introuvable (" +
                    container::FailureText(status, L"File not found: nydracomm32.dll") +
                    L"). Installez le pilote de l'interface NYDRA, puis relancez nydraScope.";
        }
        // Unattended, no message box is shown; Fail alone reports and ends the run.
        if (!unattended_) MessageBoxW(window_, error.c_str(), L"nydraScope", MB_OK | MB_ICONERROR);
        Fail(error);
        return;
    }
    // A value in nydra_ is what UpdateButtons takes as ready.
    nydra_.emplace(site_->Dispatch());
    HRESULT hr = S_OK;
    // This window is the listener. OnDestroy disconnects the sink before the window goes, so that
    // no measurement reaches it afterwards.
    sink_ = container::TimerSink::Connect(site_->Dispatch(), this, &hr);
    if (!sink_) {
        Fail(L"Les mesures du contr\u00F4le ne peuvent pas \u00EAtre re\u00E7ues (TimerNydra) : " +
             container::FailureText(hr, nullptr));
        return;
    }
    const std::optional<long> model = nydra_->GetLong(kDispidTypeNydra);
    if (!model) return Fail(nydra_->failure());
    model_ = *model;
    FillChannels();
    UpdateInfo();
    UpdateButtons();
    // A model of 0 or less means no interface answered; FillChannels then lists every channel.
    if (model_ <= 0)
        SetStatus(L"Aucune interface NYDRA ne r\u00E9pond : v\u00E9rifiez qu'elle est branch\u00E9e et allum\u00E9e.");
    else
        SetStatus(std::wstring(L"Pr\u00EAt : interface NYDRA ") + ModelName(model_) + L".");
    // Only an unattended run starts on its own; in the window, the user presses Start.
    if (!unattended_) return;
    // Unattended, a range is refused by a model that has none (the control would ignore it and
    // record another scale than the one asked for), and a channel that the interface lacks
    // rather than folded by the control onto another one.
    if (options_.range_given && model_ != kKrvModel)
        return Fail(L"--range ne s'applique qu'\u00E0 une interface NYDRA KRV, la seule qui a des calibres ; " +
                    (model_ > 0 ? L"l'interface connect\u00E9e est une " + std::wstring(ModelName(model_))
                                : std::wstring(L"aucune interface ne r\u00E9pond")) + L".");
    const std::vector<int> channels = ChannelsOfModel(model_);
    if (std::find(channels.begin(), channels.end(), options_.channel) == channels.end())
        return Fail(std::wstring(L"l'interface NYDRA ") + ModelName(model_) + L" n'a pas la voie " +
                    Wide(ChannelName(options_.channel)) + L".");
    Start();
}

// The channels that the connected model has (every channel when none answered).
void ScopeWindow::FillChannels() {
    // Each item keeps its channel code as item data, so the selection yields a code, not a list
    // index. The option's channel is selected when the model has it, and otherwise the first item
    // is.
    HWND box = Child(kChannelBox);
    SendMessageW(box, CB_RESETCONTENT, 0, 0);
    int selected = 0;
    const std::vector<int> codes = ChannelsOfModel(model_);
    for (size_t i = 0; i < codes.size(); ++i) {
        SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(ChannelName(codes[i])).c_str()));
        SendMessageW(box, CB_SETITEMDATA, i, codes[i]);
        if (codes[i] == options_.channel) selected = static_cast<int>(i);
    }
    SendMessageW(box, CB_SETCURSEL, selected, 0);
    EnableWindow(Child(kRangeBox), model_ == kKrvModel);
}

void ScopeWindow::OnCommand(int id) {
    switch (id) {
        case kStartButton: Start(); break;
        case kStopButton: Stop(L"Enregistrement arr\u00EAt\u00E9 : " +
                               std::to_wstring(acquisition_.record().size()) + L" points."); break;
        case kClearButton: Clear(); break;
        case kSaveButton: SaveAs(); break;
        default: break;
    }
}

void ScopeWindow::OnClose() {
    // An unattended run also ends through EndUnattended, and saves first, when the window is
    // closed.
    if (unattended_)  // unless it is already ending (the duration reached): saved, then ended
        return EndUnattended(kExitInterrupted, L"enregistrement interrompu (fen\u00EAtre ferm\u00E9e).");
    if (acquisition_.unsaved()) {
        const int answer = MessageBoxW(
            window_, L"Des points ne sont pas enregistr\u00E9s. Les enregistrer avant de quitter ?",
            L"nydraScope", MB_YESNOCANCEL | MB_ICONQUESTION);
        // Cancel, or Yes with a save that failed or was abandoned, keeps the window open; No
        // closes it and drops the points.
        if (answer == IDCANCEL || (answer == IDYES && !SaveAs())) return;
    }
    DestroyWindow(window_);
}

// The session ends: the system may end the process as soon as this returns, and no question may
// hold it. Unattended, the run saves and ends; in the window, unsaved points go to the recovery
// file that the next start offers to open.
void ScopeWindow::OnEndSession() {
    if (unattended_)
        return EndUnattended(kExitInterrupted, L"enregistrement interrompu (fin de la session).");
    if (acquisition_.running()) Stop(L"Enregistrement arr\u00EAt\u00E9 : fin de la session.");
    if (!acquisition_.unsaved()) return;
    const std::wstring recovery = RecoveryPath(true);
    // Once saved there, nothing is asked if the session's end is cancelled after all.
    if (!recovery.empty()) SaveTo(recovery);
}

// A recording that a session's end saved: open it (its points come back unsaved), delete it,
// or keep it for later.
void ScopeWindow::OfferRecovery() {
    const std::wstring recovery = RecoveryPath(false);
    // No path, or no file at that path, means there is nothing to offer.
    if (recovery.empty() || GetFileAttributesW(recovery.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    const int answer = MessageBoxW(
        window_,
        (L"Des points non enregistr\u00E9s ont \u00E9t\u00E9 gard\u00E9s \u00E0 la fin de la session pr\u00E9c\u00E9dente (" +
         recovery + L").\n\nOui : les ouvrir. Non : les supprimer. Annuler : les garder pour plus tard.").c_str(),
        L"nydraScope", MB_YESNOCANCEL | MB_ICONQUESTION);
    // No deletes the file; Cancel, or closing the box, keeps it for the next start.
    if (answer == IDNO) {
        DeleteFileW(recovery.c_str());
        return;
    }
    if (answer != IDYES) return;
    // Read with the current locale's separator and decimal symbol; a file that does not parse is
    // kept as it is.
    std::optional<CsvTable> table = ReadCsv(ReadFileText(recovery), UserCsvConventions());
    if (!table) return SetStatus(L"Le fichier " + recovery + L" n'est pas un tableau de nydraScope : il est gard\u00E9 tel quel.");
    quantity_ = Wide(table->quantity);
    // The table's quantity and unit feed both the axis label and the value text.
    unit_ = Wide(table->unit);
    acquisition_.Restore(std::move(table->record));
    PlotAxes axes;
    axes.quantity = (quantity_.empty() ? L"valeur" : quantity_) + (unit_.empty() ? L"" : L" (" + unit_ + L")");
    axes.decimal_symbol = UserCsvConventions().decimal_symbol;
    const Record& record = acquisition_.record();
    // The axis range spans plottable points only: values 2, -1 and 5 give low -1 and high 5. With
    // no plottable point, low and high keep PlotAxes' own values.
    bool any = false;
    for (size_t i = 0; i < record.size(); ++i) {
        if (!record[i].Plottable()) continue;
        axes.low = any ? std::min<double>(axes.low, record[i].value) : record[i].value;
        axes.high = any ? std::max<double>(axes.high, record[i].value) : record[i].value;
        any = true;
    }
    plot_->SetAxes(axes);
    plot_->SetRecord(&record, std::nullopt);
    // The file is deleted only once its points are in memory.
    DeleteFileW(recovery.c_str());
    UpdateInfo();
    UpdateButtons();
    SetStatus(L"Points r\u00E9cup\u00E9r\u00E9s : " + std::to_wstring(record.size()) +
              L" points, pas encore enregistr\u00E9s.");
}

// Ending the program releases the control, which tells the driver to disconnect.
void ScopeWindow::OnDestroy() {
    // The timers are killed first, so no tick comes during teardown. While recording, 0 is put
    // into the control's interval. The sink is disconnected before the control is released and
    // closed, and WM_QUIT carries exit_code_ to the message loop.
    KillTimer(window_, kRefreshTimer);
    KillTimer(window_, kWatchdogTimer);
    if (nydra_ && acquisition_.running()) nydra_->PutLong(kDispidInterval, 0);
    if (sink_) sink_->Disconnect();
    sink_.Reset();
    nydra_.reset();
    if (site_) site_->Close();
    site_.Reset();
    PostQuitMessage(exit_code_);
}

void ScopeWindow::UpdateInfo() {
    // The value shows the last point with 5 significant digits, so 12.34567 with a comma decimal
    // becomes "12,346". A point that is not plottable shows its raw reading instead.
    const std::string decimal = UserCsvConventions().decimal_symbol;
    SetText(kModelText, std::wstring(L"Mod\u00E8le : ") + ModelName(model_));
    // The identification changes when the control connects again (after an unplugged interface).
    if (nydra_) {
        if (const std::optional<std::wstring> rom = nydra_->GetText(kDispidROM))
            SetText(kRomText, L"Interface : " + *rom);
    }
    const Record& record = acquisition_.record();
    std::wstring value = L"Valeur : \u2014";
    if (!record.empty()) {
        const Point& last = record.back();
        value = last.Plottable()
                    ? L"Valeur : " + quantity_ + L" " + symbol_ + L" = " +
                          Number(last.value, 5, decimal) + L" " + unit_
                    : L"Valeur : pas de r\u00E9ponse (lecture " + std::to_wstring(last.raw) + L")";
    }
    SetText(kValueText, value);
    SetText(kPointsText, L"Points : " + std::to_wstring(record.size()));
    // A rate of 0 or less shows a dash instead of the rate and the skipped periods.
    const double rate = acquisition_.rate();
    // The schedule's rate, and beside it the periods that a late tick skipped.
    SetText(kRateText, rate > 0 ? L"Cadence : " + Wide(RateText(rate, decimal)) + L" /s (points manqu\u00E9s : " +
                                      std::to_wstring(acquisition_.skipped()) + L")"
                                : L"Cadence : \u2014");
    plot_->Refresh();
    // Cleared here so that the refresh timer waits for the next measurement.
    info_dirty_ = false;
}

void ScopeWindow::UpdateButtons() {
    // Ready means the control was created. While recording, only Stop is enabled; Clear and Save
    // also need points, and the range list also needs a KRV model.
    const bool ready = nydra_.has_value();
    const bool running = acquisition_.running();
    EnableWindow(Child(kStartButton), ready && !running);
    EnableWindow(Child(kStopButton), running);
    EnableWindow(Child(kClearButton), !running && !acquisition_.record().empty());
    EnableWindow(Child(kSaveButton), !running && !acquisition_.record().empty());
    for (int id : {kChannelBox, kIntervalEdit, kDurationEdit}) EnableWindow(Child(id), ready && !running);
    EnableWindow(Child(kRangeBox), ready && !running && model_ == kKrvModel);
}

void ScopeWindow::SetStatus(const std::wstring& text) { SetText(kStatusText, text); }

// Repainting a text costs more than comparing it: only changes are shown.
void ScopeWindow::SetText(int id, const std::wstring& text) {
    if (TextOf(id) != text) SetWindowTextW(Child(id), text.c_str());
}

std::wstring ScopeWindow::TextOf(int id) const {
    HWND child = Child(id);
    // The extra character leaves room for the terminating null. The string is then cut to the
    // count that GetWindowTextW returns, which is 0, giving an empty text, when it fails.
    std::wstring text(GetWindowTextLengthW(child) + 1, L'\0');
    text.resize(GetWindowTextW(child, text.data(), static_cast<int>(text.size())));
    return text;
}

}  // namespace scope
