// nydraScope's recording: starting and stopping the control's measurements, each TimerNydra
// into the record, saving the table, and the failures that end an unattended run.
#include "scope_window.h"

#include <commdlg.h>

#include <string>
#include <vector>

#include "channels.h"
#include "console_interrupt.h"
#include "console_report.h"
#include "csv_writer.h"
#include "nydra_interfaces.h"
#include "plot_window.h"
#include "run_summary.h"
#include "standard_output.h"
#include "user_conventions.h"
#include "utf8_text.h"

namespace scope {

void ScopeWindow::Start() {
    // Does nothing without a control or while a recording runs.
    if (!nydra_ || acquisition_.running()) return;
    if (!unattended_) {
        // The window's settings pass the same checks as the command line's.
        std::vector<std::wstring> arguments = {L"--interval", TextOf(kIntervalEdit)};
        const std::wstring duration = TextOf(kDurationEdit);
        if (!duration.empty()) arguments.insert(arguments.end(), {L"--duration", duration});
        const ParsedCommandLine parsed = ParseCommandLine(arguments);
        if (!parsed.options) return SetStatus(L"R\u00E9glage refus\u00E9 : " + parsed.error + L".");
        options_.interval_ms = parsed.options->interval_ms;
        options_.duration_s = parsed.options->duration_s;
        const LRESULT item = SendMessageW(Child(kChannelBox), CB_GETCURSEL, 0, 0);
        // With no selection, CB_GETCURSEL returns -1 and the previous option stays. The channel
        // comes from the item's data, but the range is the item's index.
        if (item >= 0)
            options_.channel = static_cast<int>(SendMessageW(Child(kChannelBox), CB_GETITEMDATA, item, 0));
        const LRESULT range = SendMessageW(Child(kRangeBox), CB_GETCURSEL, 0, 0);
        if (range >= 0) options_.range = static_cast<int>(range);
        // Unsaved points from the last recording must be saved or given up before the record is
        // replaced.
        if (!ReadyForNewRecording()) return;
    }
    // The range on a KRV, then the channel: assigning the channel calibrates the scale with the
    // range (assigning the range alone leaves the scale of the previous one) and sends the range
    // for the new channel. Then the scale and names that the control derives.
    if (model_ == kKrvModel && !nydra_->PutLong(kDispidCalibre, options_.range))
        return Fail(nydra_->failure());
    if (!nydra_->PutLong(kDispidVoie, options_.channel)) return Fail(nydra_->failure());
    // Each read happens only when the one before succeeded, so when `unit` is missing, failure()
    // holds the first failing read's message.
    const std::optional<float> low = nydra_->GetFloat(kDispidCalMin);
    const std::optional<float> high = low ? nydra_->GetFloat(kDispidCalMax) : std::nullopt;
    const std::optional<std::wstring> quantity = high ? nydra_->GetText(kDispidNomGrandeur) : std::nullopt;
    const std::optional<std::wstring> symbol = quantity ? nydra_->GetText(kDispidNomSymbole) : std::nullopt;
    const std::optional<std::wstring> unit = symbol ? nydra_->GetText(kDispidNomUnite) : std::nullopt;
    if (!unit) return Fail(nydra_->failure());
    quantity_ = *quantity;
    symbol_ = *symbol;
    unit_ = *unit;
    PlotAxes axes;
    axes.low = *low;
    axes.high = *high;
    // Example: quantity "tension" and unit "V" give "tension (V)". An empty quantity with an empty
    // unit gives "valeur".
    axes.quantity = (quantity_.empty() ? L"valeur" : quantity_) + (unit_.empty() ? L"" : L" (" + unit_ + L")");
    axes.decimal_symbol = UserCsvConventions().decimal_symbol;
    plot_->SetAxes(axes);

    std::optional<double> duration_ms;
    if (options_.duration_s) duration_ms = *options_.duration_s * 1000;
    // The time restarts at 0 with the new recording, then the control's timer measures at each
    // interval.
    if (!nydra_->PutLong(kDispidTemps, 0)) return Fail(nydra_->failure());
    acquisition_.Start(duration_ms, options_.interval_ms);
    // The plot keeps a pointer to the acquisition's record, not a copy.
    plot_->SetRecord(&acquisition_.record(), duration_ms);
    unplugged_ = false;
    // Setting the interval is what starts the control's measurements. If it fails, the acquisition
    // is stopped so running() is false again.
    if (!nydra_->PutLong(kDispidInterval, options_.interval_ms)) {
        acquisition_.Stop();
        return Fail(nydra_->failure());
    }
    SetTimer(window_, kRefreshTimer, kRefreshMs, nullptr);
    if (unattended_) {
        // Silence is measured from the start, so a control that never sends an event still ends
        // the run.
        watchdog_ = SilenceWatchdog(options_.interval_ms);
        watchdog_.Heard(static_cast<int64_t>(GetTickCount64()));
        SetTimer(window_, kWatchdogTimer, kWatchdogCheckMs, nullptr);
    }
    SetStatus(L"Enregistrement en cours\u2026");
    UpdateButtons();
}

// A start begins a new recording, which replaces the points shown: unsaved ones are offered to
// be saved first. True when the new recording may start.
bool ScopeWindow::ReadyForNewRecording() {
    // Only "Yes" followed by a save at the target, or "No", lets the start go on. Cancel, a failed
    // save, or a save kept under another name stop it.
    if (!acquisition_.unsaved()) return true;
    const std::wstring question =
        L"Les " + std::to_wstring(acquisition_.record().size()) +
        L" points de l'enregistrement pr\u00E9c\u00E9dent ne sont pas enregistr\u00E9s. "
        L"Les enregistrer avant d'en commencer un nouveau ?\n\n"
        L"Oui : les enregistrer, puis d\u00E9marrer. Non : d\u00E9marrer sans les enregistrer. "
        L"Annuler : ne pas d\u00E9marrer.";
    const int answer = MessageBoxW(window_, question.c_str(), L"nydraScope", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDNO) return true;
    return answer == IDYES && SaveAs();
}

void ScopeWindow::Stop(const std::wstring& status) {
    // An interval of 0 stops the control's measurements. The acquisition stops in both branches;
    // only the message differs, and an unattended run ends through Fail.
    if (nydra_ && !nydra_->PutLong(kDispidInterval, 0)) {
        acquisition_.Stop();
        Fail(nydra_->failure());
    } else {
        acquisition_.Stop();
        SetStatus(status);
    }
    // Both timers go whatever the outcome, so neither fires on a stopped recording.
    KillTimer(window_, kRefreshTimer);
    KillTimer(window_, kWatchdogTimer);
    UpdateInfo();
    UpdateButtons();
}

void ScopeWindow::Clear() {
    // The question is asked only when there are unsaved points; anything but Yes keeps them.
    if (acquisition_.unsaved() &&
        MessageBoxW(window_, L"Les points enregistr\u00E9s n'ont pas \u00E9t\u00E9 sauvegard\u00E9s. Les effacer ?",
                    L"nydraScope", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    acquisition_.Clear();
    plot_->SetRecord(&acquisition_.record(), std::nullopt);
    UpdateInfo();
    UpdateButtons();
    SetStatus(L"Points effac\u00E9s.");
}

// noexcept with a function try block: no exception leaves this event handler into the control's
// call; it is reported instead.
void ScopeWindow::OnMeasurement(long raw, float value, long tps) noexcept try {
    // Events that arrive after an unattended end has begun are ignored.
    if (ending_) return;
    // Any event, even a failed reading, counts as the control answering.
    watchdog_.Heard(static_cast<int64_t>(GetTickCount64()));
    const Acquisition::Outcome outcome = acquisition_.Add(raw, value, tps);
    // Only marks the information as stale here; the update happens later.
    info_dirty_ = true;
    if (outcome == Acquisition::Outcome::kOutOfMemory) {
        const std::wstring message =
            L"m\u00E9moire pleine : l'enregistrement s'arr\u00EAte \u00E0 " +
            std::to_wstring(acquisition_.record().size()) + L" points, qui sont gard\u00E9s.";
        if (unattended_) return EndUnattended(kExitFailed, message);
        Stop(L"Enregistrement arr\u00EAt\u00E9, " + message + L" Enregistrez-les.");
        return;
    }
    if (outcome == Acquisition::Outcome::kFailedReading) {
        // The status is set only at the start of an outage, not at every failed reading.
        if (!unplugged_)
            SetStatus(L"Interface d\u00E9branch\u00E9e ou sans r\u00E9ponse (lecture " + std::to_wstring(raw) +
                      L") : ces points sont gard\u00E9s sans valeur, l'enregistrement reprend d\u00E8s qu'elle r\u00E9pond.");
        unplugged_ = true;
    } else if (unplugged_ && raw >= 0) {
        unplugged_ = false;
        SetStatus(L"L'interface r\u00E9pond de nouveau : enregistrement en cours\u2026");
    }
    if (outcome != Acquisition::Outcome::kFinished) return;
    if (unattended_) return Finish();
    Stop(L"Enregistrement termin\u00E9 : " + std::to_wstring(acquisition_.record().size()) + L" points.");
} catch (const std::exception& failure) {
    ReportException(failure.what());
} catch (...) {
    ReportException("exception");
}

void ScopeWindow::Finish() {
    // Saved in any case; a recording in which no reading succeeded is no recording, and one
    // whose interface no longer answered at the end is incomplete.
    const Record& record = acquisition_.record();
    size_t answered = 0;
    // Counts the readings whose raw value is non-negative.
    for (size_t i = 0; i < record.size(); ++i) answered += record[i].raw >= 0;
    if (answered == 0)
        return EndUnattended(kExitFailed, L"aucune interface NYDRA n'a r\u00E9pondu pendant l'enregistrement (" +
                                              std::to_wstring(record.size()) + L" lectures sans r\u00E9ponse).");
    // The record is not empty here, since `answered` is above 0.
    if (record.back().raw < 0) {
        size_t silent = 0;
        // Counts the failed readings at the end of the record, walking back from the last.
        for (size_t i = record.size(); i > 0 && record[i - 1].raw < 0; --i) ++silent;
        return EndUnattended(kExitFailed, L"l'interface NYDRA ne r\u00E9pondait plus \u00E0 la fin de l'enregistrement (" +
                                              std::to_wstring(silent) + L" derni\u00E8res lectures sans r\u00E9ponse).");
    }
    EndUnattended(kExitSaved, L"");
}

void ScopeWindow::CheckSilence() {
    // Only an unattended recording that is running can fall silent.
    if (!unattended_ || ending_ || !acquisition_.running()) return;
    if (!watchdog_.Silent(static_cast<int64_t>(GetTickCount64()))) return;
    EndUnattended(kExitFailed, L"aucune mesure re\u00E7ue du contr\u00F4le depuis " +
                                   std::to_wstring(watchdog_.limit_ms() / 1000) +
                                   L" s : l'enregistrement s'arr\u00EAte.");
}

void ScopeWindow::EndUnattended(ExitCode code, const std::wstring& message) {
    // Makes ending happen once, for example when the watchdog and a measurement both end the run.
    if (ending_) return;
    ending_ = true;
    KillTimer(window_, kRefreshTimer);
    KillTimer(window_, kWatchdogTimer);
    if (acquisition_.running()) {
        acquisition_.Stop();
        // Its result is not checked here: the run ends anyway.
        if (nydra_) nydra_->PutLong(kDispidInterval, 0);
    }
    std::wstring text = message;
    int exit_code = code;
    const size_t points = acquisition_.record().size();
    // With no points, nothing is saved and the exit code stays as given.
    if (points > 0) {
        const SaveOutcome saved = SaveTo(options_.csv);
        std::wstring where;
        if (saved.saved) {
            where = std::to_wstring(points) + L" points enregistr\u00E9s dans " + options_.csv + L".";
        } else if (!saved.kept_path.empty()) {
            where = L"impossible de remplacer " + options_.csv + L" (" + saved.reason + L") : les " +
                    std::to_wstring(points) + L" points sont gard\u00E9s dans " + saved.kept_path + L".";
            // Keeping the points under another name downgrades only a success; a failure stays a
            // failure.
            if (exit_code == kExitSaved) exit_code = kExitKeptElsewhere;
        } else {
            where = L"impossible d'enregistrer " + options_.csv + L" : " + saved.reason + L".";
            exit_code = kExitFailed;
        }
        text = text.empty() ? where : text + L" " + where;
    }
    ConsoleRunSaved();
    // The run summary goes to standard output only when everything was saved at the target; any
    // other outcome goes to the console report.
    if (exit_code != kExitSaved) {
        ReportToConsole(L"nydraScope : " + text);
    } else {
        WriteToStandardOutput(Wide(RunSummary(Utf8(FullPath(options_.csv)), points, acquisition_.rate(),
                                              acquisition_.skipped(), UserCsvConventions().decimal_symbol)) +
                              L"\n");
    }
    exit_code_ = exit_code;
    // The window may be inside a call of the control (an event): it ends once that returns.
    PostMessageW(window_, kEnd, 0, 0);
}

bool ScopeWindow::SaveAs() {
    // The dialog's starting name; the dialog writes the chosen path back into this buffer.
    wchar_t path[MAX_PATH] = L"mesures.csv";
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window_;
    // Each name and pattern ends with a NUL, and the list ends with an empty string.
    dialog.lpstrFilter = L"Tableau CSV (*.csv)\0*.csv\0Tous les fichiers\0*.*\0";
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrDefExt = L"csv";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&dialog)) return false;
    // False when the points were only kept under another name, so ReadyForNewRecording does not
    // start.
    return SaveTo(path).saved;
}

SaveOutcome ScopeWindow::SaveTo(const std::wstring& path) {
    const CsvConventions conventions = UserCsvConventions();
    const std::string quantity = Utf8(quantity_), unit = Utf8(unit_);
    const Record& record = acquisition_.record();
    // SaveSafely calls `write` before it returns, so the locals captured by reference stay alive.
    const SaveOutcome outcome = SaveSafely(path, [&](const CsvSink& sink) {
        return WriteCsv(record, conventions, quantity, unit, sink);
    });
    const std::wstring points = std::to_wstring(record.size()) + L" points";
    if (outcome.saved) {
        // Only a save at the target clears the unsaved state.
        acquisition_.MarkSaved();
        SetStatus(L"Enregistr\u00E9 dans " + path + L" (" + points + L").");
    } else if (!outcome.kept_path.empty()) {
        // The points stay unsaved here: the user chooses where they go.
        SetStatus(L"Impossible de remplacer " + path + L" (" + outcome.reason + L") : les " + points +
                  L" sont gard\u00E9s dans " + outcome.kept_path + L".");
    } else {
        SetStatus(L"Impossible d'enregistrer " + path + L" : " + outcome.reason);
    }
    return outcome;
}

void ScopeWindow::Fail(const std::wstring& message) {
    SetStatus(message);
    // In an unattended run, every failure ends the run with kExitFailed after showing its message.
    if (unattended_) EndUnattended(kExitFailed, message);
}

}  // namespace scope
