// Reading a channel: the texts, the dispatch by code, the connection step and the failure cycle.
#include "control_fixture.h"

namespace nydrax1 {
namespace {

using ::testing::ElementsAre;

// code is put in voie, raw is what the fake driver returns, call is the single logged driver call,
// and text is the expected mTexte.
struct ReadingCase {
    int32_t code;
    int32_t raw;
    const char* call;
    const char* text;
};

class MesurerTextTest : public ControlTest, public ::testing::WithParamInterface<ReadingCase> {};

// Model 3 keeps every channel code as it is, so the reading goes to the input named by the code
// itself. Mesurer returns the raw value unchanged.
TEST_P(MesurerTextTest, ReadsTheSelectedInputAndBuildsItsText) {
    const ReadingCase& c = GetParam();
    ConnectedAs(3);  // every code is kept on KRV
    inspect.mVoie() = c.code;
    api.reading = c.raw;
    EXPECT_EQ(inspect.Mesurer(), c.raw);
    EXPECT_THAT(log, ElementsAre(c.call));
    EXPECT_EQ(Narrow(inspect.mTexte()), c.text);
}

// Codes 0 to 11 read lisEA and show raw/256 rounded to three digits: 3200/256 = 12.5 gives 013,
// and 127/256 gives 000. Codes 12 to 15 also call lisEA(code) but show "EAD code-12": 65535/256 =
// 255.996 gives 256. Code 16 shows the block in unpadded hex (255 → FF). Codes 17 to 20 read
// counter code-17, padded to five digits (01234). Wider values print in full: 300000/256 =
// 1171.875 gives 1172.
INSTANTIATE_TEST_SUITE_P(
    Texts, MesurerTextTest,
    ::testing::Values(ReadingCase{3, 3200, "lisEA(3)", "EA 3 : 013 "},
                      ReadingCase{11, 0, "lisEA(11)", "EA 11 : 000 "},
                      ReadingCase{12, 65535, "lisEA(12)", "EAD 0 : 256 "},
                      ReadingCase{15, 128, "lisEA(15)", "EAD 3 : 001 "},  // 0.5 away from zero
                      ReadingCase{0, 127, "lisEA(0)", "EA 0 : 000 "},
                      ReadingCase{16, 255, "lisEBBloc()", "EB : FF"},
                      ReadingCase{16, 0, "lisEBBloc()", "EB : 0"},
                      ReadingCase{18, 1234, "lisEF(1)", "EF 1 : 01234 "},
                      ReadingCase{20, 1234567, "lisEF(3)", "EF 3 : 1234567 "},
                      ReadingCase{0, 300000, "lisEA(0)", "EA 0 : 1172 "}));

// A negative result still builds the text: -1 prints as 32-bit hex FFFFFFFF, and -512/256 prints
// as -002. The model becomes -1, and Deconnecter follows the reading.
TEST_F(ControlTest, FailedReadingsKeepTheirTextAndDisconnect) {
    ConnectedAs(3);
    inspect.mVoie() = 16;
    api.reading = -1;
    EXPECT_EQ(inspect.Mesurer(), -1);
    EXPECT_EQ(Narrow(inspect.mTexte()), "EB : FFFFFFFF");
    EXPECT_EQ(inspect.mTypeNydra(), -1);
    EXPECT_THAT(log, ElementsAre("lisEBBloc()", "Deconnecter()"));

    inspect.mVoie() = 0;
    api.reading = -512;
    inspect.Mesurer();
    EXPECT_EQ(Narrow(inspect.mTexte()), "EA 0 : -002 ");
}

// A code outside 0 to 20 returns 0 with no driver call and keeps the previous text. Temps is still
// dated from the clock (700).
TEST_F(ControlTest, CodesThatNameNoInputReadNothing) {
    ConnectedAs(3);
    inspect.mTexte() = u"EA 1 : 004 ";
    clock.now = 700;
    for (int32_t code : {-1, 21, 25, 1 << 20}) {
        inspect.mVoie() = code;
        EXPECT_EQ(inspect.Mesurer(), 0) << code;
        EXPECT_EQ(inspect.LireVoie(code), 0) << code;
    }
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Narrow(inspect.mTexte()), "EA 1 : 004 ");
    EXPECT_EQ(control.get_Temps(), 700);
}

// Temps is now minus Debut. With Debut 0 it is the clock value itself, negative once the clock
// passes 2^31.
TEST_F(ControlTest, MesurerDatesTheReadingFromTheTimeOrigin) {
    ConnectedAs(1);
    inspect.mDebut() = 1000;
    clock.now = 1250;
    inspect.Mesurer();
    EXPECT_EQ(control.get_Temps(), 250);

    // A new control counts from the start of the clock, which is negative past 2^31 ms.
    inspect.mDebut() = 0;
    clock.now = INT32_MIN + 5;
    inspect.Mesurer();
    EXPECT_EQ(control.get_Temps(), INT32_MIN + 5);
}

// The millisecond clock passes 2^31 after 24.8 days of uptime and wraps at 2^32: the elapsed
// time of a run that crosses either stays right, and periodic measurement never stops there.
TEST_F(ControlTest, ElapsedTimeCrossesTheClocksSignChangeAndWrap) {
    ConnectedAs(1);
    // The subtraction works modulo 2^32. (INT32_MIN+50) - (INT32_MAX-100) gives 151, and 150 -
    // (-100) gives 250. INT32_MIN - 10 gives INT32_MAX - 9, and INT32_MAX - INT32_MIN, which is
    // 2^32-1, gives -1. The reading of 256 is returned each time.
    const struct {
        int32_t debut, now, temps;
    } cases[] = {
        {INT32_MAX - 100, INT32_MIN + 50, 151},    // across 2^31
        {-100, 150, 250},                          // across 2^32
        {10, INT32_MIN, INT32_MAX - 9},            // 2^31 - 10 ms: the longest run
        {INT32_MIN, INT32_MAX, -1},                // 2^32 - 1 ms: beyond any run, modular
    };
    for (const auto& c : cases) {
        inspect.mDebut() = c.debut;
        clock.now = c.now;
        api.reading = 256;
        EXPECT_EQ(inspect.Mesurer(), 256) << c.debut << " " << c.now;
        EXPECT_EQ(control.get_Temps(), c.temps) << c.debut << " " << c.now;
    }
}

// An unconnected Mesurer calls Connecter, then notifies the ROM change, then reads. The
// 250-character Tampon holds the identification with its NUL, and mROM is its first 200
// characters. get_ROM drops the spaces and the NUL. Once connected, the next reading calls only
// lisEA.
TEST_F(ControlTest, ConnectionStepStoresTheModelAndIdentification) {
    api.model = 3;
    api.identification = "NYDRA KRV v2";
    api.reading = 100;
    EXPECT_EQ(inspect.Mesurer(), 100);
    EXPECT_THAT(log, ElementsAre("Connecter()", "notify ROM", "lisEA(0)"));
    EXPECT_EQ(control.get_typeNydra(), 3);
    EXPECT_EQ(inspect.mTampon().size(), 250u);
    EXPECT_EQ(Narrow(inspect.mTampon().substr(0, 13)), std::string("NYDRA KRV v2\0", 13));
    EXPECT_EQ(inspect.mROM(), inspect.mTampon().substr(0, 200));
    EXPECT_EQ(control.get_ROM(), u"NYDRAKRVv2");

    log.clear();
    inspect.Mesurer();  // connected: straight to the driver
    EXPECT_THAT(log, ElementsAre("lisEA(0)"));
}

// Tampon is reused between attempts. The fake shows that the second Connecter received the first
// text. It writes "KRT" and a NUL over its start, and the rest stays. The cleaned ROM then joins
// both, with byte 0xE9 mapped to é.
TEST_F(ControlTest, ConnectionBufferCarriesOverFromOneAttemptToTheNext) {
    api.model = 0;
    api.identification = "Pas de r\xE9ponse d'NYDRA";
    inspect.LireVoie(0);
    api.identification = "KRT";
    inspect.LireVoie(0);
    // The second text overwrote the start of the first one; the rest stayed.
    EXPECT_EQ(api.last_buffer, "Pas de r\xE9ponse d'NYDRA");
    EXPECT_EQ(Narrow(inspect.mTampon().substr(0, 8)), std::string("KRT\0de r", 8));
    EXPECT_EQ(control.get_ROM(), u"KRTder\u00E9ponsed'NYDRA");
}

// A model of 0 or below counts as not connected. The reading still happens, and each Mesurer calls
// Connecter again. typeNydra keeps the last result (-3).
TEST_F(ControlTest, FailedConnectionStillReadsAndRetriesNextTime) {
    api.model = 0;
    api.reading = 10;
    inspect.Mesurer();
    api.model = -3;
    inspect.Mesurer();
    EXPECT_THAT(log, ElementsAre("Connecter()", "notify ROM", "lisEA(0)", "Connecter()",
                                 "notify ROM", "lisEA(0)"));
    EXPECT_EQ(control.get_typeNydra(), -3);
}

// A reading of -1 disconnects and sets typeNydra to -1. The next LireVoie reconnects with model 3
// and reads again.
TEST_F(ControlTest, FailedReadingDisconnectsAndTheNextReadingReconnects) {
    ConnectedAs(3);
    api.reading = -1;
    EXPECT_EQ(inspect.LireVoie(0), -1);
    EXPECT_EQ(control.get_typeNydra(), -1);
    api.reading = 5;
    EXPECT_EQ(inspect.LireVoie(0), 5);
    EXPECT_EQ(control.get_typeNydra(), 3);
    EXPECT_THAT(log, ElementsAre("lisEA(0)", "Deconnecter()", "Connecter()", "notify ROM",
                                 "lisEA(0)"));
}

// Connecting as model 5 forces calibre 0 whatever it held before.
TEST_F(ControlTest, ModelFiveSelectsTheTenVoltRange) {
    inspect.mCalibre() = 3;
    api.model = 5;
    inspect.LireVoie(0);
    EXPECT_EQ(control.get_calibre(), 0);
}

// Among these models, only model 4 connecting through Mesurer turns Timer2 on. Model 2 connecting
// through LireVoie leaves it off. mTypeNydra is reset so each pass reconnects, and 4 comes last,
// so the earlier checks don't depend on the timer being turned off again.
TEST_F(ControlTest, OnlyMeasuringStartsTheIdentificationTimerOnSelvanModels) {
    api.model = 2;
    inspect.LireVoie(0);
    EXPECT_FALSE(host.timer2_enabled);

    for (int16_t model : {1, 3, 5, 4}) {
        inspect.mTypeNydra() = 0;
        api.model = model;
        inspect.Mesurer();
        EXPECT_EQ(host.timer2_enabled, model == 4) << model;
    }
}

// A missing entry point raises 453 before the fake logs the call. The text, the model and an
// unconnected typeNydra of 0 all stay unchanged.
TEST_F(ControlTest, ReadingThatCannotReachTheDriverChangesNothing) {
    ConnectedAs(1);
    inspect.mTexte() = u"EA 0 : 001 ";
    api.missing = {"lisEA"};
    EXPECT_AUTOMATION_ERROR(inspect.Mesurer(), 453);
    EXPECT_EQ(Narrow(inspect.mTexte()), "EA 0 : 001 ");
    EXPECT_EQ(control.get_typeNydra(), 1);

    inspect.mTypeNydra() = 0;
    api.missing = {"Connecter"};
    EXPECT_AUTOMATION_ERROR(inspect.LireVoie(0), 453);
    EXPECT_EQ(control.get_typeNydra(), 0);
    EXPECT_TRUE(log.empty());
}

struct CleaningCase {
    std::u16string text;
    std::u16string cleaned;
};

class NettoyerTest : public ::testing::TestWithParam<CleaningCase> {};

// Every character with a code of 32 or less is dropped: spaces, tabs, CR and LF, NUL and 0x1F.
// Characters such as é, € and one with no ANSI code are kept.
TEST_P(NettoyerTest, DropsEveryCharacterOfCode32OrLess) {
    Windows1252CodePage code_page;
    EXPECT_EQ(nydra::Nettoyer(GetParam().text, code_page), GetParam().cleaned);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NettoyerTest,
    ::testing::Values(CleaningCase{u"  EA 3 : 013 ", u"EA3:013"},
                      CleaningCase{std::u16string(20, u' '), u""},
                      CleaningCase{std::u16string(20, u'\0'), u""},
                      CleaningCase{u"a\tb\r\nc\x1F" u"d", u"abcd"},
                      CleaningCase{u"temp\u00E9rature \u20AC!", u"temp\u00E9rature\u20AC!"},
                      CleaningCase{u"\u4E2D", u"\u4E2D"}));  // no ANSI code: the default character

// 32767 characters pass and 32768 raise overflow (6), which is the signed 16-bit limit.
TEST(NettoyerLimitsTest, LongTextsOverflow) {
    Windows1252CodePage code_page;
    EXPECT_EQ(nydra::Nettoyer(std::u16string(32767, u'x'), code_page).size(), 32767u);
    EXPECT_AUTOMATION_ERROR(nydra::Nettoyer(std::u16string(32768, u'x'), code_page), 6);
}

// A code page that gives one character the code 0x9DB2 makes a three-character text overflow (6).
// So the failure comes from the ANSI code, not from the text length.
TEST(NettoyerLimitsTest, DoubleByteCharactersOverflow) {
    struct DoubleByteCodePage : Windows1252CodePage {
        int AnsiCode(char16_t character) const override {
            return character == u'\u4E2D' ? 0x9DB2 : Windows1252CodePage::AnsiCode(character);
        }
    } code_page;
    EXPECT_AUTOMATION_ERROR(nydra::Nettoyer(u"ab\u4E2D", code_page), 6);
}

}  // namespace
}  // namespace nydrax1
