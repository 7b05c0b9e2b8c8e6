/*
 * Turns the program's arguments into Options, a help request or a French error message, and builds
 * the usage text. ParseCommandLine reads the arguments as pairs of an option name and its value.
 * It checks each value with the helpers above it (whole numbers, seconds with either decimal
 * symbol, channel names narrowed to ASCII) against the limits in the header, and stops at the
 * first problem. A help word returns at once unless an earlier argument already failed. A repeated
 * option overwrites the earlier value, and --csv without --duration is refused only after every
 * argument is read.
 */
#include "command_line.h"

#include <cerrno>
#include <cmath>
#include <cwchar>

#include "channels.h"

namespace scope {
namespace {

std::optional<long> WholeNumber(const std::wstring& text) {
    if (text.empty()) return std::nullopt;
    wchar_t* end = nullptr;
    // Cleared first because wcstol sets errno only on failure, and a stale value would reject a
    // good number; with it, text past the digits such as "12x" and a value beyond long's range
    // both give empty.
    errno = 0;
    const long value = std::wcstol(text.c_str(), &end, 10);
    if (*end != L'\0' || errno != 0) return std::nullopt;
    return value;
}

// Seconds accept either decimal symbol: "2.5" or "2,5".
std::optional<double> Seconds(std::wstring text) {
    // Commas become points before parsing; spelled-out infinities or NaN would parse but are
    // refused by the finiteness check.
    for (wchar_t& c : text)
        if (c == L',') c = L'.';
    if (text.empty()) return std::nullopt;
    wchar_t* end = nullptr;
    const double value = std::wcstod(text.c_str(), &end);
    if (*end != L'\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string Narrow(const std::wstring& text) {
    std::string narrow;
    // ASCII characters pass unchanged and every other character becomes '?', so ChannelCode always
    // gets a plain char string.
    for (wchar_t c : text) narrow += c < 128 ? static_cast<char>(c) : '?';
    return narrow;
}

// A failed parse: no options and help left false.
ParsedCommandLine Failure(const std::wstring& message) { return {std::nullopt, message}; }

bool AsksForHelp(const std::wstring& word) { return word == L"--help" || word == L"-h" || word == L"/?"; }

}  // namespace

const wchar_t kUsageLine[] =
    L"Usage : nydraScope [--channel VOIE] [--range 0..6] [--interval MS] [--duration S] [--csv FICHIER]";

std::wstring UsageText() {
    // The usage line followed by the French help text, every line ending in "\n" only.
    return std::wstring(kUsageLine) +
           L"\n\n"
           L"Sans --csv, nydraScope ouvre sa fen\u00EAtre, r\u00E9gl\u00E9e par les options donn\u00E9es.\n"
           L"Avec --csv, il enregistre sans fen\u00EAtre pendant la dur\u00E9e donn\u00E9e, \u00E9crit le tableau\n"
           L"et se termine.\n"
           L"\n"
           L"  --channel VOIE   la voie mesur\u00E9e : EA0 \u00E0 EA11, EAD0 \u00E0 EAD3, EB, EF0 \u00E0 EF3\n"
           L"                   (EA0 par d\u00E9faut)\n"
           L"  --range N        le calibre d'une interface KRV, de 0 (\u00B110 V) \u00E0 6 (\u00B1100 mV)\n"
           L"                   (0 par d\u00E9faut) ; refus\u00E9 par les autres mod\u00E8les\n"
           L"  --interval MS    l'intervalle entre deux mesures, en ms, de 1 \u00E0 3600000 (100 par d\u00E9faut)\n"
           L"  --duration S     la dur\u00E9e en secondes (2,5 ou 2.5), dix jours au plus ;\n"
           L"                   exig\u00E9e avec --csv\n"
           L"  --csv FICHIER    le tableau \u00E0 \u00E9crire (CSV), sans fen\u00EAtre\n"
           L"  --help, -h, /?   ce texte\n"
           L"\n"
           L"Exemple : nydraScope --channel EA0 --interval 20 --duration 2 --csv mesures.csv\n"
           L"\n"
           L"Code de sortie : 0 tableau enregistr\u00E9 ; 1 \u00E9chec ; 2 ligne de commande invalide ;\n"
           L"3 interrompu (ce qui a \u00E9t\u00E9 mesur\u00E9 est enregistr\u00E9) ; 4 fichier impossible \u00E0\n"
           L"remplacer (le tableau est gard\u00E9 \u00E0 c\u00F4t\u00E9, sous un autre nom).\n";
}

ParsedCommandLine ParseCommandLine(const std::vector<std::wstring>& arguments) {
    Options options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& name = arguments[i];
        if (AsksForHelp(name)) {
            ParsedCommandLine help;
            help.help = true;
            return help;
        }
        // Any word that is neither a help word nor one of the five option names is refused here,
        // including a stray value with no option before it.
        if (name != L"--channel" && name != L"--range" && name != L"--interval" &&
            name != L"--duration" && name != L"--csv")
            return Failure(L"option inconnue : " + name);
        if (i + 1 >= arguments.size()) return Failure(L"valeur manquante apr\u00E8s " + name);
        // The next argument is taken as the value even when it starts with "--", so "--csv --help"
        // names a file "--help".
        const std::wstring& value = arguments[++i];
        if (name == L"--channel") {
            const std::optional<int> code = ChannelCode(Narrow(value));
            if (!code) return Failure(L"voie inconnue : " + value + L" (EA0 \u00E0 EA11, EAD0 \u00E0 EAD3, EB, EF0 \u00E0 EF3)");
            options.channel = *code;
        } else if (name == L"--range") {
            const std::optional<long> range = WholeNumber(value);
            // The upper limit comes from kRangeCount. range_given is set even for the default 0,
            // so a model without ranges can refuse any explicit --range.
            if (!range || *range < 0 || *range >= kRangeCount)
                return Failure(L"calibre invalide : " + value + L" (0 \u00E0 6)");
            options.range = static_cast<int>(*range);
            options.range_given = true;
        } else if (name == L"--interval") {
            const std::optional<long> interval = WholeNumber(value);
            if (!interval || *interval < kMinimumIntervalMs || *interval > kMaximumIntervalMs)
                return Failure(L"intervalle invalide : " + value + L" (en ms, de 1 \u00E0 3600000)");
            options.interval_ms = static_cast<int>(*interval);
        } else if (name == L"--duration") {
            const std::optional<double> duration = Seconds(value);
            // Zero and negative durations are refused, as is anything above kMaximumDurationS.
            if (!duration || *duration <= 0 || *duration > kMaximumDurationS)
                return Failure(L"dur\u00E9e invalide : " + value + L" (en secondes, plus de 0)");
            options.duration_s = *duration;
        } else {
            // An empty csv string means the window mode, so an empty file name must fail here
            // instead of opening the window.
            if (value.empty()) return Failure(L"nom de fichier vide apr\u00E8s --csv");
            options.csv = value;
        }
    }
    // Checked after the loop so that --duration may come before or after --csv.
    if (!options.csv.empty() && !options.duration_s)
        return Failure(L"--csv demande une dur\u00E9e : --duration SECONDES");
    // On success error is empty and help stays false.
    return {options, L""};
}

}  // namespace scope
