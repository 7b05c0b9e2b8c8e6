// nydraScope under Wine, on the stand-in driver: the unattended recording of a known signal
// (point count, times, values through the control's scale, the file's conventions), an unplugged
// interface, the missing driver, and the window recording from its buttons with its curve drawn.
// The CPU figure of a recording at 10 ms with the curve visible comes from
// --gtest_filter=*CpuUsage* (NYDRA_SCOPE_CPU_SECONDS, 5 by default; NYDRA_SCOPE_CPU_INTERVAL in
// ms, 10 by default).
//
// Usage: scope_wine_tests <path of nydraScope.exe> <folder for the files and screenshot>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <sstream>
#include <string>
#include <vector>

#include "plot_window.h"
#include "scope_window.h"
#include "window_testing.h"

namespace {

using window_testing::Environment;
using window_testing::ProgramProcess;
using window_testing::TextOf;
using window_testing::WaitFor;

std::wstring g_scope;
std::wstring g_artifacts;

std::string Narrow(const std::wstring& text) {
    std::string narrow;
    for (wchar_t c : text) narrow += c < 128 ? static_cast<char>(c) : '?';
    return narrow;
}

std::wstring Wide(const std::string& utf8) {
    wchar_t text[64] = {};
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, text, 64);
    return text;
}

std::string LocaleText(LCTYPE what) {
    wchar_t text[16] = {};
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, what, text, 16);
    char utf8[64] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    return utf8;
}

struct Row {
    long time_ms;
    long raw;
    bool has_value;
    double value;
};

// The file as the user's spreadsheet reads it: the user's separator and decimal symbol.
struct Table {
    std::string header;
    std::vector<Row> rows;
};

Table ReadCsv(const std::wstring& path, const std::string& separator = LocaleText(LOCALE_SLIST),
              const std::string& decimal = LocaleText(LOCALE_SDECIMAL)) {
    std::string text = window_testing::ReadWholeFile(path);
    Table table;
    EXPECT_EQ(text.compare(0, 3, "\xEF\xBB\xBF"), 0) << "no byte-order mark";
    if (text.size() < 3) return table;
    text.erase(0, 3);
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    table.header = line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        for (size_t start = 0;;) {
            const size_t end = line.find(separator, start);
            fields.push_back(line.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + separator.size();
        }
        EXPECT_EQ(fields.size(), 3u) << line;
        if (fields.size() != 3) continue;
        std::string value = fields[2];
        if (!value.empty() && value.front() == '"') value = value.substr(1, value.size() - 2);
        const size_t point = value.find(decimal);
        if (point != std::string::npos) value.replace(point, decimal.size(), ".");
        table.rows.push_back({std::atol(fields[0].c_str()), std::atol(fields[1].c_str()),
                              !value.empty(), std::atof(value.c_str())});
    }
    return table;
}

// The program run from a command line whose standard output and error go to files, from the
// folder `directory`; NYDRA_SIM is `settings` for it.
struct Outputs {
    DWORD exit_code = STILL_ACTIVE;
    std::string out, err;
};

HANDLE InheritableFile(const std::wstring& path) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

Outputs RunWithOutputs(const std::wstring& name, const std::wstring& arguments, const wchar_t* settings,
                       const std::wstring& directory = g_artifacts) {
    Outputs outputs;
    const std::wstring out_file = g_artifacts + L"\\" + name + L".out";
    const std::wstring err_file = g_artifacts + L"\\" + name + L".err";
    HANDLE out = InheritableFile(out_file);
    HANDLE err = InheritableFile(err_file);
    EXPECT_NE(out, INVALID_HANDLE_VALUE);
    EXPECT_NE(err, INVALID_HANDLE_VALUE);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = err;
    wchar_t previous[512] = {};
    const DWORD had = GetEnvironmentVariableW(L"NYDRA_SIM", previous, 512);
    SetEnvironmentVariableW(L"NYDRA_SIM", settings);
    std::wstring command_line = L"\"" + g_scope + L"\" " + arguments;
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessW(g_scope.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, directory.c_str(), &startup, &process);
    SetEnvironmentVariableW(L"NYDRA_SIM", had > 0 && had < 512 ? previous : nullptr);
    CloseHandle(out);
    CloseHandle(err);
    EXPECT_TRUE(started) << GetLastError();
    if (!started) return outputs;
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
    GetExitCodeProcess(process.hProcess, &outputs.exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    outputs.out = window_testing::ReadWholeFile(out_file);
    outputs.err = window_testing::ReadWholeFile(err_file);
    return outputs;
}

// Runs the program with `arguments`; its standard error goes to `<name>.err`, its standard
// output to `<name>.out` (and `output`, when asked for).
DWORD RunScope(const std::wstring& name, const std::wstring& arguments, const wchar_t* settings,
               std::string* errors, std::string* output = nullptr) {
    const Outputs run = RunWithOutputs(name, arguments, settings);
    EXPECT_NE(run.exit_code, STILL_ACTIVE);
    *errors = run.err;
    if (output) *output = run.out;
    return run.exit_code;
}

// The unattended recording of EA0 at 20 ms into `<name>.csv`.
struct Recording {
    DWORD exit_code = 0;
    std::string errors;
    std::string output;  // the standard output
    std::wstring csv;
};

Recording Record(const std::wstring& name, const wchar_t* seconds, const wchar_t* settings) {
    Recording recording;
    recording.csv = g_artifacts + L"\\" + name + L".csv";
    DeleteFileW(recording.csv.c_str());
    const std::wstring arguments = std::wstring(L"--channel EA0 --interval 20 --duration ") +
                                   seconds + L" --csv \"" + recording.csv + L"\"";
    recording.exit_code = RunScope(name, arguments, settings, &recording.errors, &recording.output);
    return recording;
}

// What the rows say of the schedule at `interval_ms`: this machine stalls a process for 50 to
// 100 ms now and then, and a late tick skips the periods it missed. The last row's time, rounded
// to whole intervals, counts the schedule's periods since the start: the ticks plus the periods
// skipped.
struct Schedule {
    long periods = 0;         // the rows plus the periods skipped
    long skipped = 0;
    long median_step_ms = 0;  // between rows
    bool times_rise = true;   // never back (two ticks of a late timer may share a millisecond)
};

Schedule ScheduleOf(const std::vector<Row>& rows, long interval_ms) {
    Schedule schedule;
    std::vector<long> steps;
    long previous = 0;
    for (const Row& row : rows) {
        const long step = row.time_ms - previous;
        if (step < 0) schedule.times_rise = false;
        if (&row != &rows.front()) steps.push_back(step);
        previous = row.time_ms;
    }
    const long since_start = (previous + interval_ms / 2) / interval_ms;
    schedule.skipped = std::max(0L, since_start - static_cast<long>(rows.size()));
    schedule.periods = static_cast<long>(rows.size()) + schedule.skipped;
    if (!steps.empty()) {
        std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
        schedule.median_step_ms = steps[steps.size() / 2];
    }
    return schedule;
}

// A recording of `duration_ms` at `interval_ms` that ended by itself: its last row is the first
// at or past the duration, and its rows plus the periods skipped are the schedule's periods
// (±2), counting those that a stall right at the end carried the last row past the duration.
void ExpectWholeSchedule(const std::vector<Row>& rows, long interval_ms, long duration_ms) {
    ASSERT_FALSE(rows.empty());
    const Schedule schedule = ScheduleOf(rows, interval_ms);
    EXPECT_TRUE(schedule.times_rise);
    EXPECT_GE(rows.back().time_ms, duration_ms);
    if (rows.size() >= 2) {
        EXPECT_NEAR(schedule.median_step_ms, interval_ms, 1);
        EXPECT_LT(rows[rows.size() - 2].time_ms, duration_ms);
    }
    const long overrun = std::max(0L, std::lround(double(rows.back().time_ms - duration_ms) / interval_ms));
    EXPECT_NEAR(schedule.periods, duration_ms / interval_ms + overrun, 2)
        << rows.size() << " rows, " << schedule.skipped << " periods skipped";
    std::printf("%zu rows, %ld periods skipped\n", rows.size(), schedule.skipped);
}

TEST(ScopeCommandLine, RecordsTwoSecondsOfAKnownTriangleAt20ms) {
    // A KRV on its ±10 V range: value = -10 + raw × 20 / 65536. EA0 sweeps 0 .. 65535 and back
    // every second: 131.07 raw units per millisecond.
    const Recording recording = Record(L"nydraScope_triangle", L"2", L"model=3;ea0=triangle:1000");
    ASSERT_EQ(recording.exit_code, 0u) << recording.errors;
    EXPECT_EQ(recording.errors, "");  // a success says nothing on the standard error
    EXPECT_EQ(recording.output.compare(0, 13, "nydraScope : "), 0) << recording.output;
    const Table table = ReadCsv(recording.csv);
    EXPECT_EQ(table.header, LocaleText(LOCALE_SLIST) == ","
                                ? "temps (ms),brut,tension (V)\r"
                                : "temps (ms)" + LocaleText(LOCALE_SLIST) + "brut" +
                                      LocaleText(LOCALE_SLIST) + "tension (V)\r");
    const std::vector<Row>& rows = table.rows;
    ExpectWholeSchedule(rows, 20, 2000);
    std::vector<double> slopes;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        ASSERT_TRUE(row.has_value) << i;
        ASSERT_GE(row.raw, 0);
        ASSERT_LE(row.raw, 65535);
        EXPECT_NEAR(row.value, -10 + row.raw * 20.0 / 65536, 1e-5) << i;
        if (i == 0) continue;
        // Times never go back; two ticks of a late timer may come in the same millisecond.
        EXPECT_GE(row.time_ms, rows[i - 1].time_ms) << i;
        if (row.time_ms > rows[i - 1].time_ms)
            slopes.push_back(std::abs(row.raw - rows[i - 1].raw) / double(row.time_ms - rows[i - 1].time_ms));
    }
    // Away from the turns, consecutive readings climb or fall at the signal's rate.
    ASSERT_FALSE(slopes.empty());
    std::sort(slopes.begin(), slopes.end());
    EXPECT_NEAR(slopes[slopes.size() / 2], 131.07, 131.07 * 0.05);
}

TEST(ScopeCommandLine, AnUnpluggedInterfaceKeepsItsPointsWithoutValueAndRecordingGoesOn) {
    const Recording recording = Record(L"nydraScope_unplugged", L"2",
                                       L"model=1;ea0=const:32768;unplug_after=30;replug_after=20");
    ASSERT_EQ(recording.exit_code, 0u) << recording.errors;
    const std::vector<Row> rows = ReadCsv(recording.csv).rows;
    ExpectWholeSchedule(rows, 20, 2000);
    size_t failed = 0, after = 0;
    for (const Row& row : rows) {
        if (row.raw < 0) {
            ++failed;
            EXPECT_FALSE(row.has_value);
        } else if (failed > 0) {
            ++after;
            EXPECT_TRUE(row.has_value);
        }
    }
    // The stand-in counts readings: the 31st to the 50th fail.
    EXPECT_EQ(failed, 20u);
    EXPECT_GE(after, 10u);  // readings came back and were recorded
}

TEST(ScopeCommandLine, WithoutAnyAnswerSavesTheFailedReadingsAndExitsNonZero) {
    const Recording recording = Record(L"nydraScope_no_interface", L"1", L"model=0");
    EXPECT_EQ(recording.exit_code, 1u);
    EXPECT_NE(recording.errors.find("aucune interface NYDRA n'a r"), std::string::npos) << recording.errors;
    const std::vector<Row> rows = ReadCsv(recording.csv).rows;
    ExpectWholeSchedule(rows, 20, 1000);
    for (const Row& row : rows) {
        EXPECT_LT(row.raw, 0);
        EXPECT_FALSE(row.has_value);
    }
}

TEST(ScopeCommandLine, RefusesAChannelThatTheModelLacks) {
    const Recording recording = Record(L"nydraScope_no_channel", L"1", L"model=1");
    EXPECT_EQ(recording.exit_code, 0u) << recording.errors;  // EA0: every model has it
    std::string errors;
    const DWORD code = RunScope(L"nydraScope_no_channel", L"--channel EA9 --duration 1 --csv x.csv",
                                L"model=1", &errors);
    EXPECT_EQ(code, 1u);
    EXPECT_NE(errors.find("KRT n'a pas la voie EA9"), std::string::npos) << errors;
}

// The readings that the stand-in driver journal shows for lisEA(0), in order.
std::vector<long> JournalReadings(const std::wstring& journal) {
    std::vector<long> readings;
    std::istringstream lines(window_testing::ReadWholeFile(journal));
    const std::string call = "lisEA(0) = ";
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, call.size(), call) == 0) readings.push_back(std::atol(line.c_str() + call.size()));
    return readings;
}

// The saved rows are the readings made: the journal's last readings, in order, but for those
// made before the recording started (the control's first readings) and the one a tick may have
// made while the run was ending.
void ExpectRowsAreTheReadings(const std::vector<Row>& rows, const std::wstring& journal) {
    const std::vector<long> made = JournalReadings(journal);
    ASSERT_FALSE(rows.empty());
    ASSERT_GE(made.size(), rows.size());
    bool found = false;
    for (size_t after = 0; after <= 1 && after + rows.size() <= made.size() && !found; ++after) {
        const size_t first = made.size() - after - rows.size();
        bool same = first <= 4;
        for (size_t i = 0; i < rows.size() && same; ++i) same = rows[i].raw == made[first + i];
        found = same;
    }
    EXPECT_TRUE(found) << rows.size() << " rows, " << made.size() << " readings";
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_GE(rows[i].time_ms, rows[i - 1].time_ms) << i;
}

// A hidden window of the process (an unattended run shows none).
HWND ProcessWindow(const ProgramProcess& process, const wchar_t* window_class) {
    return window_testing::WindowOfProcess(GetProcessId(process.handle()), window_class, /*visible=*/false);
}

// Ctrl+C and the console's closing reach the window as the interrupt that the console handler
// posts (wine.scope.console_interrupt tests the handler: Wine cannot send a console event here).
enum class Ending { kDurationReached, kWindowClosed, kSessionEnded, kCtrlC, kConsoleClosed, kUnpluggedForGood };

// Every way an unattended run ends: the exit code, what the standard error says, and the rows
// saved, which are the readings made.
TEST(ScopeCommandLine, EveryEndingOfAnUnattendedRunSavesWhatWasRecorded) {
    const struct {
        const wchar_t* name;
        int interval_ms;
        const wchar_t* seconds;
        Ending ending;
        const wchar_t* settings;
        DWORD exit_code;
        const char* said;  // on the standard error ("" for nothing)
    } runs[] = {
        {L"ends_duration", 20, L"1", Ending::kDurationReached, L"model=3;ea0=triangle:1000", 0, ""},
        // A fixed deadline of the duration + 15 s ended this one before its first reading.
        {L"ends_long_interval", 16000, L"0.1", Ending::kDurationReached, L"model=3;ea0=triangle:1000", 0, ""},
        {L"ends_window_closed", 20, L"60", Ending::kWindowClosed, L"model=3;ea0=triangle:1000", 3,
         "enregistrement interrompu (fen\xC3\xAAtre ferm\xC3\xA9" "e)"},
        {L"ends_session", 20, L"60", Ending::kSessionEnded, L"model=3;ea0=triangle:1000", 3,
         "enregistrement interrompu (fin de la session)"},
        {L"ends_ctrl_c", 20, L"60", Ending::kCtrlC, L"model=3;ea0=triangle:1000", 3,
         "enregistrement interrompu (Ctrl+C)"},
        {L"ends_console_closed", 20, L"60", Ending::kConsoleClosed, L"model=3;ea0=triangle:1000", 3,
         "enregistrement interrompu (console ferm\xC3\xA9" "e)"},
        {L"ends_unplugged", 20, L"1", Ending::kUnpluggedForGood, L"model=1;ea0=triangle:1000;unplug_after=20", 1,
         "ne r\xC3\xA9pondait plus \xC3\xA0 la fin"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(Narrow(run.name));
        const std::wstring csv = g_artifacts + L"\\" + run.name + L".csv";
        const std::wstring journal = g_artifacts + L"\\" + run.name + L".log";
        const std::wstring error_file = g_artifacts + L"\\" + run.name + L".err";
        DeleteFileW(csv.c_str());
        DeleteFileW(journal.c_str());
        const std::wstring arguments = L"--channel EA0 --interval " + std::to_wstring(run.interval_ms) +
                                       L" --duration " + run.seconds + L" --csv \"" + csv + L"\"";
        ProgramProcess scope(g_scope, arguments,
                             {{{L"NYDRA_SIM", run.settings}, {L"NYDRA_SIM_LOG", journal}}}, error_file);
        ASSERT_TRUE(scope.started());
        if (run.ending != Ending::kDurationReached && run.ending != Ending::kUnpluggedForGood) {
            HWND window = ProcessWindow(scope, scope::kScopeClassName);
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(WaitFor([&] { return JournalReadings(journal).size() >= 30; }));
            if (run.ending == Ending::kWindowClosed) {
                PostMessageW(window, WM_CLOSE, 0, 0);
            } else if (run.ending == Ending::kCtrlC || run.ending == Ending::kConsoleClosed) {
                PostMessageW(window, scope::ScopeWindow::kInterrupt,
                             run.ending == Ending::kCtrlC ? CTRL_C_EVENT : CTRL_CLOSE_EVENT, 0);
            } else {
                DWORD_PTR allowed = 0;
                ASSERT_TRUE(SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_BLOCK,
                                                10000, &allowed));
                EXPECT_EQ(allowed, TRUE);  // nothing holds the session
                DWORD_PTR ignored = 0;
                ASSERT_TRUE(SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_BLOCK,
                                                30000, &ignored));
                // The system may end the process now: the file is there already.
                EXPECT_NE(GetFileAttributesW(csv.c_str()), INVALID_FILE_ATTRIBUTES);
            }
        }
        ASSERT_TRUE(scope.Ended(60000));
        const std::string errors = window_testing::ReadWholeFile(error_file);
        EXPECT_EQ(scope.ExitCode(), run.exit_code) << errors;
        if (*run.said) {
            EXPECT_NE(errors.find(run.said), std::string::npos) << errors;
        } else {
            // The standard output and error, both in this file: the summary line alone.
            EXPECT_EQ(errors.compare(0, 13, "nydraScope : "), 0) << errors;
            EXPECT_NE(errors.find(" enregistr\xC3\xA9 : "), std::string::npos) << errors;
            EXPECT_EQ(errors.find("\n"), errors.size() - 1) << errors;
        }
        const std::vector<Row> rows = ReadCsv(csv).rows;
        ExpectRowsAreTheReadings(rows, journal);
        for (const Row& row : rows) {
            EXPECT_EQ(row.has_value, row.raw >= 0);
            if (row.has_value && run.settings[6] == L'3') {
                EXPECT_NEAR(row.value, -10 + row.raw * 20.0 / 65536, 1e-5);
            }
        }
        if (run.ending == Ending::kDurationReached) {
            ExpectWholeSchedule(rows, run.interval_ms, std::lround(std::wcstod(run.seconds, nullptr) * 1000));
        }
        if (run.ending == Ending::kUnpluggedForGood) {
            ASSERT_GE(rows.size(), 20u);
            EXPECT_GE(rows[17].raw, 0);
            EXPECT_LT(rows.back().raw, 0);
        }
    }
}

// The target open in another program without sharing (a spreadsheet): the complete table is
// kept under another name, said on the standard error, and the target is left as it was.
TEST(ScopeCommandLine, ASaveOntoALockedTargetKeepsTheTable) {
    const std::wstring csv = g_artifacts + L"\\nydraScope_locked.csv";
    const std::wstring kept = g_artifacts + L"\\nydraScope_locked (1).csv";
    const std::wstring journal = g_artifacts + L"\\nydraScope_locked.log";
    const std::wstring error_file = g_artifacts + L"\\nydraScope_locked.err";
    DeleteFileW(kept.c_str());
    DeleteFileW(journal.c_str());
    HANDLE target = CreateFileW(csv.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(target, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(target, "old", 3, &written, nullptr);
    DWORD code = 0;
    {
        ProgramProcess scope(g_scope, L"--channel EA0 --interval 20 --duration 1 --csv \"" + csv + L"\"",
                             {{{L"NYDRA_SIM", L"model=3;ea0=triangle:1000"}, {L"NYDRA_SIM_LOG", journal}}},
                             error_file);
        ASSERT_TRUE(scope.started());
        ASSERT_TRUE(scope.Ended(60000));
        code = scope.ExitCode();
    }
    CloseHandle(target);
    const std::string errors = window_testing::ReadWholeFile(error_file);
    EXPECT_EQ(code, 4u) << errors;
    EXPECT_NE(errors.find(Narrow(kept)), std::string::npos) << errors;
    EXPECT_EQ(window_testing::ReadWholeFile(csv), "old");
    const std::vector<Row> rows = ReadCsv(kept).rows;
    ExpectRowsAreTheReadings(rows, journal);
    ExpectWholeSchedule(rows, 20, 1000);
}

TEST(ScopeCommandLine, RefusesABadOption) {
    std::string errors;
    const DWORD code = RunScope(L"nydraScope_usage", L"--channel EA99 --duration 1 --csv x.csv", L"", &errors);
    EXPECT_EQ(code, 2u);
    EXPECT_NE(errors.find("voie inconnue : EA99"), std::string::npos) << errors;
}

TEST(ScopeCommandLine, HelpGivesTheUsageInFrenchOnTheStandardOutput) {
    for (const wchar_t* asking : {L"--help", L"-h", L"/?", L"--channel EA3 --help"}) {
        SCOPED_TRACE(Narrow(asking));
        const Outputs run = RunWithOutputs(L"nydraScope_help", asking, L"model=3");
        EXPECT_EQ(run.exit_code, 0u);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out.compare(0, 28, "Usage : nydraScope [--channe"), 0) << run.out;
        for (const char* part : {"--csv FICHIER    le tableau \xC3\xA0 \xC3\xA9" "crire", "exig\xC3\xA9" "e avec --csv",
                                 "Code de sortie : 0 tableau enregistr\xC3\xA9"})
            EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
        EXPECT_EQ(run.out.substr(run.out.size() - 3), ".\r\n");
    }
    // A bad option says so, and how to get the help, on the standard error only.
    const Outputs bad = RunWithOutputs(L"nydraScope_bad_option", L"--chanel EA0", L"model=3");
    EXPECT_EQ(bad.exit_code, 2u);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find("option inconnue : --chanel"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("nydraScope --help"), std::string::npos) << bad.err;
}

// A run that succeeds says where its table went, its rows, the rate and the periods skipped, on
// the standard output, and nothing on the standard error. The relative name is said in full.
TEST(ScopeCommandLine, ASuccessfulRunSaysWhatItSavedAndNothingElse) {
    const std::wstring csv = g_artifacts + L"\\nydraScope_summary.csv";
    DeleteFileW(csv.c_str());
    const Outputs run = RunWithOutputs(L"nydraScope_summary", L"--channel EA0 --interval 20 --duration 1 --csv nydraScope_summary.csv",
                                       L"model=3;ea0=triangle:1000");
    ASSERT_EQ(run.exit_code, 0u) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<Row> rows = ReadCsv(csv).rows;
    ExpectWholeSchedule(rows, 20, 1000);
    ASSERT_FALSE(rows.empty());
    const Schedule schedule = ScheduleOf(rows, 20);
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.1f", schedule.periods * 1000.0 / rows.back().time_ms);
    std::string rate_shown = rate;
    rate_shown.replace(rate_shown.find('.'), 1, LocaleText(LOCALE_SDECIMAL));
    char path[MAX_PATH * 3] = {};
    WideCharToMultiByte(CP_UTF8, 0, csv.c_str(), -1, path, sizeof path, nullptr, nullptr);
    EXPECT_EQ(run.out, "nydraScope : " + std::string(path) + " enregistr\xC3\xA9 : " + std::to_string(rows.size()) +
                           " lignes, cadence " + rate_shown + " /s (points manqu\xC3\xA9s : " +
                           std::to_string(schedule.skipped) + ").\r\n");
}

// Only a KRV has ranges: another model, or none answering, refuses --range rather than record
// on a scale that was not asked for; a KRV records on the range given (±100 mV).
TEST(ScopeCommandLine, ARangeIsRefusedByAModelWithoutRanges) {
    const struct {
        const wchar_t* settings;
        const char* said;  // "" when it records
    } cases[] = {
        {L"model=1", "l'interface connect\xC3\xA9" "e est une KRT."},
        {L"model=5", "l'interface connect\xC3\xA9" "e est une KRT 2."},
        {L"model=2", "l'interface connect\xC3\xA9" "e est une Selvan."},
        {L"model=0", "aucune interface ne r\xC3\xA9pond."},
        {L"model=3;ea0=triangle:1000", ""},
    };
    const std::wstring csv = g_artifacts + L"\\nydraScope_range.csv";
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.settings));
        DeleteFileW(csv.c_str());
        const Outputs run = RunWithOutputs(L"nydraScope_range",
                                           L"--channel EA0 --range 6 --interval 20 --duration 0.5 --csv \"" + csv + L"\"",
                                           c.settings);
        if (*c.said) {
            EXPECT_EQ(run.exit_code, 1u);
            EXPECT_NE(run.err.find("--range ne s'applique qu'\xC3\xA0 une interface NYDRA KRV"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(GetFileAttributesW(csv.c_str()), INVALID_FILE_ATTRIBUTES);  // nothing recorded
            continue;
        }
        ASSERT_EQ(run.exit_code, 0u) << run.err;
        EXPECT_EQ(run.err, "");
        const std::vector<Row> rows = ReadCsv(csv).rows;
        ASSERT_FALSE(rows.empty());
        for (const Row& row : rows) EXPECT_NEAR(row.value, -0.1 + row.raw * 0.2 / 65536, 1e-6) << row.raw;
    }
}

void Click(HWND window, int id) { SendMessageW(GetDlgItem(window, id), BM_CLICK, 0, 0); }

TEST(ScopeWithoutDriver, TheWindowSaysSoAtStart) {
    ProgramProcess scope(g_scope);
    ASSERT_TRUE(scope.started());
    HWND box = scope.Window(L"#32770");
    ASSERT_NE(box, nullptr);
    const std::wstring message = window_testing::MessageBoxText(box);
    EXPECT_NE(message.find(L"nydracomm32.dll, est introuvable (Erreur 53 : File not found: nydracomm32.dll)"),
              std::wstring::npos) << Narrow(message);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    // The window stays, the error in its status line, with nothing to start.
    HWND window = scope.Window(scope::kScopeClassName);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return TextOf(GetDlgItem(window, scope::kStatusText)).find(L"Erreur 53") != std::wstring::npos; }))
        << Narrow(TextOf(GetDlgItem(window, scope::kStatusText)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, scope::kStartButton)));
    PostMessageW(window, WM_CLOSE, 0, 0);  // nothing recorded: no question
    EXPECT_TRUE(scope.Ended(15000));
}

TEST(ScopeWithoutDriver, ExitsWithError53) {
    // Run with WINEDLLOVERRIDES=nydracomm32=d: the library cannot be loaded.
    const Recording recording = Record(L"nydraScope_nodriver", L"1", L"");
    EXPECT_NE(recording.exit_code, 0u);
    EXPECT_NE(recording.errors.find("Erreur 53"), std::string::npos) << recording.errors;
    EXPECT_NE(recording.errors.find("nydracomm32.dll"), std::string::npos) << recording.errors;
    EXPECT_EQ(GetFileAttributesW(recording.csv.c_str()), INVALID_FILE_ATTRIBUTES);
}

// The user's list separator and decimal symbol set in the prefix's registry, as the regional
// settings set them, for the life of the object.
class UserConventions {
public:
    UserConventions(const wchar_t* separator, const wchar_t* decimal) {
        RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\International", 0, KEY_READ | KEY_WRITE, &key_);
        Set(L"sList", separator, &list_);
        Set(L"sDecimal", decimal, &decimal_);
    }
    ~UserConventions() {
        Restore(L"sList", list_);
        Restore(L"sDecimal", decimal_);
        RegCloseKey(key_);
    }

private:
    void Set(const wchar_t* name, const wchar_t* value, std::wstring* previous) {
        wchar_t text[16] = {};
        DWORD size = sizeof text;
        if (RegQueryValueExW(key_, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS)
            *previous = text;
        RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                       static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
    }
    void Restore(const wchar_t* name, const std::wstring& previous) {
        if (previous.empty()) {
            RegDeleteValueW(key_, name);
            return;
        }
        RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(previous.c_str()),
                       static_cast<DWORD>((previous.size() + 1) * sizeof(wchar_t)));
    }

    HKEY key_ = nullptr;
    std::wstring list_, decimal_;
};

TEST(ScopeFrenchConventions, SavesWithSemicolonsAndDecimalCommas) {
    Recording recording;
    {
        UserConventions french(L";", L",");
        recording = Record(L"nydraScope_french", L"1", L"model=3;ea0=const:40960");  // +2.5 V
    }
    ASSERT_EQ(recording.exit_code, 0u) << recording.errors;
    EXPECT_EQ(recording.errors, "");
    const std::string text = window_testing::ReadWholeFile(recording.csv);
    const std::string header = "\xEF\xBB\xBF" "temps (ms);brut;tension (V)\r\n";
    EXPECT_EQ(text.substr(0, header.size()), header);
    const Table table = ReadCsv(recording.csv, ";", ",");
    ExpectWholeSchedule(table.rows, 20, 1000);
    for (const Row& row : table.rows) {
        EXPECT_EQ(row.raw, 40960);
        EXPECT_EQ(row.value, 2.5);
    }
    EXPECT_NE(text.find(";40960;2,5\r\n"), std::string::npos);
}


void SetText(HWND window, int id, const wchar_t* text) {
    SendMessageW(GetDlgItem(window, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

long PointsShown(HWND window) {
    const std::wstring text = TextOf(GetDlgItem(window, scope::kPointsText));  // "Points : N"
    const size_t colon = text.find(L':');
    return colon == std::wstring::npos ? -1 : std::wcstol(text.c_str() + colon + 1, nullptr, 10);
}

// "Cadence : 50,0 /s (...)": the number, written with the user's decimal symbol and one decimal;
// NaN when it is not.
double RateShown(HWND window) {
    const std::wstring text = TextOf(GetDlgItem(window, scope::kRateText));
    const std::wstring prefix = L"Cadence : ", decimal = Wide(LocaleText(LOCALE_SDECIMAL));
    const size_t end = text.find(L" /s");
    if (text.compare(0, prefix.size(), prefix) != 0 || end == std::wstring::npos) return std::nan("");
    std::wstring number = text.substr(prefix.size(), end - prefix.size());
    const size_t decimal_at = number.find(decimal);
    if (decimal_at == std::wstring::npos || number.size() != decimal_at + decimal.size() + 1) return std::nan("");
    return std::wcstod(number.replace(decimal_at, decimal.size(), L".").c_str(), nullptr);
}

TEST(ScopeWindow, RecordsFromTheButtonsAndDrawsTheCurve) {
    ProgramProcess scope(g_scope, L"", {{{L"NYDRA_SIM", L"model=3;ea0=triangle:1000"}}});
    ASSERT_TRUE(scope.started());
    HWND window = scope.Window(scope::kScopeClassName);
    ASSERT_NE(window, nullptr);
    HWND start = GetDlgItem(window, scope::kStartButton);
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(start) != FALSE; }));
    EXPECT_NE(TextOf(GetDlgItem(window, scope::kModelText)).find(L"KRV"), std::wstring::npos);
    SetText(window, scope::kIntervalEdit, L"20");
    SetText(window, scope::kDurationEdit, L"3");
    Click(window, scope::kStartButton);
    // The recording ends by itself after 3 s: 150 periods, the points and the periods that a
    // stall of the machine made a late tick skip (shown beside the rate).
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(start) != FALSE && PointsShown(window) > 0; }, 30000));
    const std::wstring rate = TextOf(GetDlgItem(window, scope::kRateText));
    const size_t skipped_at = rate.find(L"points manqu\u00E9s : ");
    ASSERT_NE(skipped_at, std::wstring::npos) << Narrow(rate);
    const long skipped = std::wcstol(rate.c_str() + skipped_at + 17, nullptr, 10);
    std::printf("%ld points, %ld periods skipped: %s\n", PointsShown(window), skipped, Narrow(rate).c_str());
    EXPECT_NEAR(PointsShown(window) + skipped, 150, 2);
    // The rate counts the schedule's periods, 50 a second at 20 ms, over the last point's time:
    // that point, late or early by less than half a period, moves it by 0.2 at most.
    EXPECT_NEAR(RateShown(window), 50.0, 0.25) << Narrow(rate);
    EXPECT_NE(TextOf(GetDlgItem(window, scope::kStatusText)).find(L"termin"), std::wstring::npos)
        << Narrow(TextOf(GetDlgItem(window, scope::kStatusText)));

    HWND plot = GetDlgItem(window, scope::kPlot);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(500);
    EXPECT_TRUE(window_testing::SaveScreenshot(window, g_artifacts + L"\\nydraScope.bmp"));
    int width = 0, height = 0;
    const std::vector<DWORD> pixels = window_testing::ScreenPixels(plot, &width, &height);
    const DWORD curve = (GetRValue(scope::kCurveColor) << 16) | (GetGValue(scope::kCurveColor) << 8) |
                        GetBValue(scope::kCurveColor);
    int columns = 0, rows_reached = 0;
    std::vector<bool> row_seen(height, false);
    for (int x = 0; x < width; ++x) {
        bool found = false;
        for (int y = 0; y < height; ++y)
            if (pixels[static_cast<size_t>(y) * width + x] == curve) {
                found = true;
                row_seen[y] = true;
            }
        columns += found;
    }
    for (bool seen : row_seen) rows_reached += seen;
    // Three periods of the triangle across the plot: most columns, from bottom to top.
    EXPECT_GT(columns, width * 6 / 10) << width;
    EXPECT_GT(rows_reached, height * 6 / 10) << height;

    // Closing with unsaved points asks first; "Non" ends without saving.
    PostMessageW(window, WM_CLOSE, 0, 0);
    HWND box = scope.Window(L"#32770", 15000);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(window_testing::MessageBoxText(box).find(L"pas enregistr"), std::wstring::npos);
    PostMessageW(box, WM_COMMAND, IDNO, 0);
    EXPECT_TRUE(scope.Ended(15000));
    EXPECT_EQ(scope.ExitCode(), 0u);
}

// Clicked as a user does, posted: the window may answer with a modal question.
void PostClick(HWND window, int id) { PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

long SkippedShown(HWND window) {
    const std::wstring rate = TextOf(GetDlgItem(window, scope::kRateText));
    const size_t at = rate.find(L"points manqu\u00E9s : ");
    return at == std::wstring::npos ? 0 : std::wcstol(rate.c_str() + at + 17, nullptr, 10);
}

// The question that a click brings, answered with `answer`; its text. The box is gone on return.
std::wstring Answer(ProgramProcess& scope, int answer) {
    HWND box = scope.Window(L"#32770", 15000);
    if (!box) return L"(no question)";
    const std::wstring text = window_testing::MessageBoxText(box);
    PostMessageW(box, WM_COMMAND, answer, 0);
    WaitFor([&] { return IsWindow(box) == FALSE; }, 15000);
    return text;
}

// Records one second at 20 ms from the window's buttons, once they can be used, until the
// recording ends; true when it did.
bool RecordOneSecondFromTheButtons(HWND window) {
    HWND start = GetDlgItem(window, scope::kStartButton);
    HWND status = GetDlgItem(window, scope::kStatusText);
    if (!WaitFor([&] { return IsWindowEnabled(start) != FALSE; })) return false;
    SetText(window, scope::kIntervalEdit, L"20");
    SetText(window, scope::kDurationEdit, L"1");
    Click(window, scope::kStartButton);
    return WaitFor([&] { return TextOf(status).find(L"termin") != std::wstring::npos; });
}

// "Démarrer" after a finished recording begins a new one, whose times start at 0 again (going on
// with the control's time restarted cut the pause out of the time axis); its unsaved points are
// offered to be saved first, and nothing starts unless they are saved or given up.
TEST(ScopeWindow, StartingAgainBeginsANewRecordingOnceTheOldOneIsSavedOrGivenUp) {
    ProgramProcess scope(g_scope, L"", {{{L"NYDRA_SIM", L"model=3;ea0=triangle:1000"}}});
    ASSERT_TRUE(scope.started());
    HWND window = scope.Window(scope::kScopeClassName);
    ASSERT_NE(window, nullptr);
    HWND start = GetDlgItem(window, scope::kStartButton);
    HWND status = GetDlgItem(window, scope::kStatusText);
    ASSERT_TRUE(RecordOneSecondFromTheButtons(window)) << Narrow(TextOf(status));
    const long first = PointsShown(window);
    EXPECT_NEAR(first + SkippedShown(window), 50, 2);

    // Annuler, and Oui with the save dialog cancelled: nothing starts, the points stay.
    for (const bool through_save : {false, true}) {
        SCOPED_TRACE(through_save ? "Oui, save cancelled" : "Annuler");
        PostClick(window, scope::kStartButton);
        const std::wstring question = Answer(scope, through_save ? IDYES : IDCANCEL);
        EXPECT_NE(question.find(L"Les " + std::to_wstring(first) + L" points de l'enregistrement pr\u00E9c\u00E9dent ne sont pas enregistr\u00E9s"),
                  std::wstring::npos) << Narrow(question);
        if (through_save) Answer(scope, IDCANCEL);  // the save dialog
        Sleep(300);
        EXPECT_EQ(PointsShown(window), first);
        EXPECT_TRUE(IsWindowEnabled(start));
        EXPECT_EQ(TextOf(status).find(L"en cours"), std::wstring::npos) << Narrow(TextOf(status));
    }

    // Non: a new recording of 1 s, not the old one going on for another second.
    SetText(window, scope::kStatusText, L"");
    PostClick(window, scope::kStartButton);
    Answer(scope, IDNO);
    ASSERT_TRUE(WaitFor([&] { return TextOf(status).find(L"termin") != std::wstring::npos; }))
        << Narrow(TextOf(status));
    EXPECT_NEAR(PointsShown(window) + SkippedShown(window), 50, 2)
        << Narrow(TextOf(GetDlgItem(window, scope::kRateText)));

    PostMessageW(window, WM_CLOSE, 0, 0);
    Answer(scope, IDNO);
    EXPECT_TRUE(scope.Ended(15000));
}

// The session ends with unsaved points: no question holds it, the points go to the recovery file,
// and the next start offers them; opened, they are the recording's points again, unsaved. The
// runs have a local application data folder of their own.
TEST(ScopeWindow, AnEndedSessionKeepsUnsavedPointsForTheNextStart) {
    const std::wstring appdata = g_artifacts + L"\\recovery_appdata";
    const std::wstring recovery = appdata + L"\\nydraScope\\r\u00E9cup\u00E9ration.csv";
    CreateDirectoryW(appdata.c_str(), nullptr);
    DeleteFileW(recovery.c_str());
    const window_testing::Environment environment{{{L"NYDRA_SIM", L"model=3;ea0=triangle:1000"}, {L"LOCALAPPDATA", appdata}}};
    long recorded = 0;
    {
        ProgramProcess scope(g_scope, L"", environment);
        ASSERT_TRUE(scope.started());
        HWND window = scope.Window(scope::kScopeClassName);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(RecordOneSecondFromTheButtons(window));
        recorded = PointsShown(window);
        ASSERT_GT(recorded, 0);
        DWORD_PTR allowed = 0;
        ASSERT_TRUE(SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_BLOCK, 10000, &allowed));
        EXPECT_EQ(allowed, TRUE);
        DWORD_PTR ignored = 0;
        ASSERT_TRUE(SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_BLOCK, 30000, &ignored));
        const std::vector<Row> rows = ReadCsv(recovery).rows;
        EXPECT_EQ(static_cast<long>(rows.size()), recorded);
        TerminateProcess(scope.handle(), 0);  // as the system ends it
        ASSERT_TRUE(scope.Ended(15000));
    }
    ProgramProcess scope(g_scope, L"", environment);
    ASSERT_TRUE(scope.started());
    const std::wstring offer = Answer(scope, IDYES);
    EXPECT_NE(offer.find(L"fin de la session pr\u00E9c\u00E9dente"), std::wstring::npos) << Narrow(offer);
    HWND window = scope.Window(scope::kScopeClassName);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return PointsShown(window) == recorded; }, 15000)) << PointsShown(window);
    EXPECT_NE(TextOf(GetDlgItem(window, scope::kStatusText)).find(L"pas encore enregistr"), std::wstring::npos);
    EXPECT_EQ(GetFileAttributesW(recovery.c_str()), INVALID_FILE_ATTRIBUTES) << "opened: the file goes";
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_NE(Answer(scope, IDNO).find(L"pas enregistr"), std::wstring::npos);  // unsaved again
    EXPECT_TRUE(scope.Ended(15000));
}

TEST(ScopeWindow, SaysWhenTheInterfaceIsUnpluggedAndGoesOnRecording) {
    ProgramProcess scope(g_scope, L"", {{{L"NYDRA_SIM", L"model=1;ea0=const:32768;unplug_after=20"}}});
    ASSERT_TRUE(scope.started());
    HWND window = scope.Window(scope::kScopeClassName);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(GetDlgItem(window, scope::kStartButton)) != FALSE; }));
    SetText(window, scope::kIntervalEdit, L"20");
    SetText(window, scope::kDurationEdit, L"");
    Click(window, scope::kStartButton);
    HWND status = GetDlgItem(window, scope::kStatusText);
    ASSERT_TRUE(WaitFor([&] { return TextOf(status).find(L"d\u00E9branch\u00E9e") != std::wstring::npos; }))
        << Narrow(TextOf(status));
    const long points = PointsShown(window);
    ASSERT_TRUE(WaitFor([&] { return PointsShown(window) >= points + 10; }));  // it goes on
    EXPECT_NE(TextOf(GetDlgItem(window, scope::kValueText)).find(L"pas de r\u00E9ponse"), std::wstring::npos);
    Click(window, scope::kStopButton);
    PostMessageW(window, WM_CLOSE, 0, 0);
    HWND box = scope.Window(L"#32770", 15000);
    ASSERT_NE(box, nullptr);
    PostMessageW(box, WM_COMMAND, IDNO, 0);
    EXPECT_TRUE(scope.Ended(15000));
}

// Linux's account of a Wine process (Wine's GetProcessTimes answers only for the calling
// process): /proc read through the Z: drive.
struct UnixStat {
    double cpu_seconds = -1;     // user and system time
    unsigned long long start = 0;
};

UnixStat ReadUnixStat(const std::wstring& folder) {
    UnixStat stat;
    const std::string text = window_testing::ReadWholeFile(folder + L"\\stat");
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return stat;
    std::istringstream fields(text.substr(close + 2));
    std::vector<std::string> values;
    for (std::string value; fields >> value;) values.push_back(value);
    if (values.size() < 20) return stat;
    // Fields 14, 15 and 22 of stat, in clock ticks of 1/100 s (USER_HZ).
    stat.cpu_seconds = (std::stod(values[11]) + std::stod(values[12])) / 100.0;
    stat.start = std::stoull(values[19]);
    return stat;
}

// The /proc folder of the newest process named `name` whose command line holds `program` (Wine
// shows there the Windows command line of a process that CreateProcess started).
std::wstring NewestUnixProcess(const std::string& name, const std::string& program) {
    std::wstring newest;
    unsigned long long newest_start = 0;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(L"Z:\\proc\\*", &entry);
    if (search == INVALID_HANDLE_VALUE) return newest;
    do {
        if (!std::iswdigit(entry.cFileName[0])) continue;
        const std::wstring folder = std::wstring(L"Z:\\proc\\") + entry.cFileName;
        std::string comm = window_testing::ReadWholeFile(folder + L"\\comm");
        while (!comm.empty() && comm.back() == '\n') comm.pop_back();
        if (comm != name) continue;
        if (window_testing::ReadWholeFile(folder + L"\\cmdline").find(program) == std::string::npos)
            continue;
        const UnixStat stat = ReadUnixStat(folder);
        if (stat.cpu_seconds >= 0 && stat.start >= newest_start) {
            newest = folder;
            newest_start = stat.start;
        }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return newest;
}

// A figure, not a test: the program's share of one core while it records at 10 ms with the
// curve visible.
TEST(ScopeWindow, CpuUsageWhileRecordingAt10ms) {
    const char* seconds_setting = std::getenv("NYDRA_SCOPE_CPU_SECONDS");
    const int seconds = seconds_setting ? std::atoi(seconds_setting) : 5;
    const char* interval_setting = std::getenv("NYDRA_SCOPE_CPU_INTERVAL");
    const int interval = interval_setting ? std::atoi(interval_setting) : 10;
    ProgramProcess scope(g_scope, L"", {{{L"NYDRA_SIM", L"model=3;ea0=sine:2000"}}});
    ASSERT_TRUE(scope.started());
    HWND window = scope.Window(scope::kScopeClassName);
    ASSERT_NE(window, nullptr);
    HWND start = GetDlgItem(window, scope::kStartButton);
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(start) != FALSE; }));
    const std::wstring unix_process = NewestUnixProcess("nydraScope.exe", Narrow(g_scope));
    ASSERT_FALSE(unix_process.empty()) << "no nydraScope.exe in /proc";
    SetText(window, scope::kIntervalEdit, std::to_wstring(interval).c_str());
    SetText(window, scope::kDurationEdit, L"");
    Click(window, scope::kStartButton);
    Sleep(1000);
    const double cpu_before = ReadUnixStat(unix_process).cpu_seconds;
    const long points_before = PointsShown(window);
    LARGE_INTEGER frequency, wall_before, wall_after;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&wall_before);
    Sleep(seconds * 1000);
    const double cpu = ReadUnixStat(unix_process).cpu_seconds - cpu_before;
    QueryPerformanceCounter(&wall_after);
    const double wall = double(wall_after.QuadPart - wall_before.QuadPart) / frequency.QuadPart;
    const long points = PointsShown(window) - points_before;
    std::printf("nydraScope at %d ms, curve visible: %.2f %% of one core over %.1f s "
                "(%.2f s of CPU), %ld points (%.1f /s)\n",
                interval, 100.0 * cpu / wall, wall, cpu, points, points / wall);
    EXPECT_GE(cpu, 0.0);
    EXPECT_GT(points, seconds * 500L / interval);  // it was recording
    Click(window, scope::kStopButton);
    TerminateProcess(scope.handle(), 0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc < 3) {
        fprintf(stderr, "usage: scope_wine_tests NYDRASCOPE_EXE ARTIFACT_FOLDER\n");
        return 2;
    }
    g_scope = argv[1];
    g_artifacts = argv[2];
    return RUN_ALL_TESTS();
}
