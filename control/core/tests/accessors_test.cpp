// Creation values, fixed-length texts and the plain accessors with their notifications.
#include "control_fixture.h"

namespace nydrax1 {
namespace {

using ::testing::ElementsAre;

// FixedText<50> always holds exactly 50 units. A new one holds NULs. A longer text is cut, so 60
// x's keep 50. A shorter one is padded with spaces, so "abc" gets 47 more and an empty text
// becomes 50 spaces.
TEST(FixedTextTest, StartsAsNulsThenPadsWithSpacesOrCuts) {
    FixedText<50> text;
    EXPECT_EQ(text.str(), std::u16string(50, u'\0'));
    text = std::u16string(60, u'x') ;
    EXPECT_EQ(text.str(), std::u16string(50, u'x'));
    text = u"abc";
    EXPECT_EQ(text.str(), u"abc" + std::u16string(47, u' '));
    text = u"";
    EXPECT_EQ(text.str(), std::u16string(50, u' '));
}

// Before InitProperties the numbers are zero, the fixed buffers are NULs and the free text is
// empty. Constructing the control notifies nothing.
TEST_F(ControlTest, CreationValues) {
    EXPECT_EQ(control.get_typeNydra(), 0);
    EXPECT_EQ(control.get_voie(), 0);
    EXPECT_EQ(control.get_calibre(), 0);
    EXPECT_EQ(control.get_Temps(), 0);
    EXPECT_EQ(Bits(control.get_CalMin()), 0u);
    EXPECT_EQ(Bits(control.get_valgrandeur()), 0u);
    EXPECT_EQ(inspect.mTampon(), std::u16string(250, u'\0'));
    EXPECT_EQ(inspect.mROM(), std::u16string(200, u'\0'));
    EXPECT_EQ(control.get_version(), std::u16string(20, u'\0'));
    EXPECT_TRUE(inspect.mTexte().empty());
    // The KRV calibre table and the KRT scale table are filled at construction. Bits compares
    // every entry exactly, the final zero of each included.
    const float krv[] = {10, 5, 2, 1, 0.5f, 0.2f, 0.1f, 0};
    const float krt[] = {5, 5, 5, 5, 0.1f, 0.1f, 1, 2, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Bits(inspect.mCalibresKRV()[i]), Bits(krv[i])) << i;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Bits(inspect.mEchellesKRT()[i]), Bits(krt[i])) << i;
    EXPECT_TRUE(log.empty());
}

TEST_F(ControlTest, NewControlReportsItsDefaults) {
    control.InitProperties();
    EXPECT_EQ(control.get_ROM(), u"pasd'nydra");
    EXPECT_EQ(control.get_NomGrandeur(), u"");
    EXPECT_EQ(control.get_NomSymbole(), u"");
    EXPECT_EQ(control.get_NomUnite(), u"");
    // The version is a 20-unit fixed text, so "7.13" comes back padded with 16 spaces.
    EXPECT_EQ(control.get_version(), u"7.13" + std::u16string(16, u' '));
    EXPECT_EQ(control.get_calibre(), 1);
    EXPECT_EQ(control.get_voie(), 0);
    EXPECT_EQ(control.get_typeNydra(), 0);
}

TEST_F(ControlTest, CleanedTextPropertiesLoseEveryBlank) {
    // The getters drop every blank, an embedded NUL included: the NUL in the symbol goes along
    // with the spaces.
    inspect.SetNames(u" degr\u00E9 Celsius", std::u16string(u"\u03B8\0x", 3), u"m / s");
    EXPECT_EQ(control.get_NomGrandeur(), u"degr\u00E9Celsius");
    EXPECT_EQ(control.get_NomSymbole(), u"\u03B8x");
    EXPECT_EQ(control.get_NomUnite(), u"m/s");
}

// The CalMin, CalMax, valeur, version, ROM and NomSymbole setters neither store nor notify.
TEST_F(ControlTest, ReportingPropertiesIgnoreAssignments) {
    control.InitProperties();
    log.clear();
    control.let_CalMin(5);
    control.let_CalMax(5);
    control.let_valeur();
    control.let_version(u"9.99");
    control.let_ROM(u"x");
    control.let_NomSymbole(u"x");
    EXPECT_TRUE(log.empty());

    // These four setters notify under their property names but still store nothing, as the checks
    // below show.
    control.let_typeNydra(4);
    control.let_NomGrandeur(u"x");
    control.let_NomUnite(u"x");
    control.let_valgrandeur(1.5f);
    EXPECT_THAT(log, ElementsAre("notify TypeNydra", "notify NomGrandeur", "notify NomUnite",
                                 "notify ValGrandeur"));

    EXPECT_EQ(Bits(control.get_CalMin()), 0u);
    EXPECT_EQ(Bits(control.get_CalMax()), 0u);
    EXPECT_EQ(control.get_typeNydra(), 0);
    EXPECT_EQ(control.get_version(), u"7.13" + std::u16string(16, u' '));
    EXPECT_EQ(control.get_ROM(), u"pasd'nydra");
    EXPECT_EQ(control.get_NomGrandeur(), u"");
    EXPECT_EQ(Bits(control.get_valgrandeur()), 0u);
}

}  // namespace
}  // namespace nydrax1
