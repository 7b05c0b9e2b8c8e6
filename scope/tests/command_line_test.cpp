// The command line: the unattended recording's options, their defaults, and the refusals with
// their messages.
#include <gtest/gtest.h>

#include <cwchar>

#include "command_line.h"

namespace scope {
namespace {

// Takes the arguments by value so that each test can pass a braced list of wide strings directly.
ParsedCommandLine Parse(std::vector<std::wstring> arguments) { return ParseCommandLine(arguments); }

TEST(CommandLine, TheUnattendedRecording) {
    const ParsedCommandLine parsed =
        Parse({L"--channel", L"EA0", L"--interval", L"20", L"--duration", L"2", L"--csv", L"out.csv"});
    // The error is a wide string; copying it character by character into a std::string lets a
    // failed check print the parser's message.
    ASSERT_TRUE(parsed.options) << std::string(parsed.error.begin(), parsed.error.end());
    EXPECT_EQ(parsed.options->channel, 0);
    EXPECT_EQ(parsed.options->interval_ms, 20);
    EXPECT_EQ(parsed.options->duration_s, 2.0);
    EXPECT_EQ(parsed.options->csv, L"out.csv");
    EXPECT_EQ(parsed.options->range, 0);
    // With no --range option, range stays at 0 and range_given stays false, so the recording may
    // go on with a KRT.
    EXPECT_FALSE(parsed.options->range_given);  // a KRT may record with these
}

TEST(CommandLine, DefaultsAndOtherValues) {
    // An empty command line gives the defaults: channel 0, an interval of 100 ms, no duration and
    // no CSV path.
    ParsedCommandLine parsed = Parse({});
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(parsed.options->channel, 0);
    EXPECT_EQ(parsed.options->interval_ms, 100);
    EXPECT_FALSE(parsed.options->duration_s);
    EXPECT_TRUE(parsed.options->csv.empty());

    // Channel names are accepted in lower case ("ef3" gives channel 20), and a comma is taken as
    // the decimal symbol of the duration ("2,5" gives 2.5).
    parsed = Parse({L"--channel", L"ef3", L"--range", L"6", L"--duration", L"2,5"});
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(parsed.options->channel, 20);
    EXPECT_EQ(parsed.options->range, 6);
    EXPECT_TRUE(parsed.options->range_given);
    EXPECT_EQ(parsed.options->duration_s, 2.5);
    // range_given records that the option appeared at all, so an explicit 0 can be told apart from
    // the default 0.
    parsed = Parse({L"--range", L"0"});  // the default's value, given: still refused by a KRT
    ASSERT_TRUE(parsed.options);
    EXPECT_TRUE(parsed.options->range_given);
}

TEST(CommandLine, RefusesWhatItCannotUse) {
    const struct {
        std::vector<std::wstring> arguments;
        const wchar_t* message_part;
    } cases[] = {
        {{L"--chanel", L"EA0"}, L"option inconnue : --chanel"},
        {{L"--channel"}, L"valeur manquante"},
        {{L"--channel", L"EA16"}, L"voie inconnue : EA16"},
        {{L"--interval", L"0"}, L"intervalle invalide"},
        {{L"--interval", L"20ms"}, L"intervalle invalide"},
        {{L"--interval", L"99999999999999999999"}, L"intervalle invalide"},
        {{L"--duration", L"-1"}, L"dur\u00E9e invalide"},
        {{L"--duration", L"nan"}, L"dur\u00E9e invalide"},
        {{L"--range", L"7"}, L"calibre invalide"},
        {{L"--csv", L"out.csv"}, L"--csv demande une dur\u00E9e"},
        {{L"--duration", L"2", L"--csv", L""}, L"nom de fichier vide"},
    };
    // Each refusal is checked only for a part of its message, found anywhere in the error, and for
    // the absence of options. An interval too large for an integer is refused like 0 and "20ms".
    for (const auto& c : cases) {
        const ParsedCommandLine parsed = Parse(c.arguments);
        // The first argument identifies the failing case in the output.
        EXPECT_FALSE(parsed.options) << c.arguments[0];
        EXPECT_NE(parsed.error.find(c.message_part), std::wstring::npos)
            << std::string(parsed.error.begin(), parsed.error.end());
    }
}

// Each spelling of the help, wherever it comes among valid options; a value is not one.
TEST(CommandLine, AsksForTheUsageText) {
    // Help wins wherever its flag comes, even before an unknown option that would otherwise be
    // refused.
    const std::vector<std::vector<std::wstring>> asking = {
        {L"--help"}, {L"-h"}, {L"/?"}, {L"--channel", L"EA1", L"--help"}, {L"-h", L"--chanel"},
    };
    for (const auto& arguments : asking) {
        const ParsedCommandLine parsed = Parse(arguments);
        EXPECT_TRUE(parsed.help) << arguments.size();
        EXPECT_FALSE(parsed.options);
    }
    // A value that follows --csv is taken as the file name, even when it is spelled like a help
    // flag.
    const ParsedCommandLine file_named_h = Parse({L"--duration", L"1", L"--csv", L"-h"});
    ASSERT_TRUE(file_named_h.options);
    EXPECT_FALSE(file_named_h.help);
    EXPECT_EQ(file_named_h.options->csv, L"-h");
    // The help flags are matched case by case: "--HELP" is neither help nor accepted.
    EXPECT_FALSE(Parse({L"--HELP"}).help);  // an unknown option, said as such
    EXPECT_NE(Parse({L"--HELP"}).error.find(L"option inconnue"), std::wstring::npos);
}

// The usage text names every option the parser takes, and the exit codes.
TEST(CommandLine, TheUsageTextNamesEveryOption) {
    const std::wstring usage = UsageText();
    // The usage text must begin with kUsageLine. The parts listed next must appear in it anywhere,
    // and its last character must be a newline.
    EXPECT_EQ(usage.compare(0, wcslen(kUsageLine), kUsageLine), 0);
    for (const wchar_t* part : {L"--channel VOIE", L"--range N", L"--interval MS", L"--duration S",
                                L"--csv FICHIER", L"--help, -h, /?", L"Code de sortie", L"\u00B110 V"})
        EXPECT_NE(usage.find(part), std::wstring::npos) << std::string(part, part + wcslen(part));
    EXPECT_EQ(usage.back(), L'\n');
}

}  // namespace
}  // namespace scope
