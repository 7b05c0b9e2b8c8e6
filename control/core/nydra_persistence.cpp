// Saving the settings into the container's property set, restoring them, and the defaults of a
// new control. Keys and defaults are part of every saved form: they never change.
#include "checked_math.h"
#include "nydra.h"

namespace nydrax1 {
namespace {

constexpr int32_t kDefaultVoie = 0;
constexpr int32_t kDefaultBackColor = 0x00C0E0FF;  // light orange
constexpr int32_t kDefaultInterval = 0;
constexpr int16_t kDefaultCalibre = 1;              // c5v
constexpr float kDefaultValGrandeur = 0.0f;
const std::u16string kDefaultNom;
const std::u16string kDefaultVersion = u"7.13";
const std::u16string kDefaultROM = u"pas d'nydra";

// A value equal to its key's default is left out of the set; numbers compare as numbers.
template <typename Number>
void WriteNumber(PropertyBag& bag, const char16_t* key, Number value, Number default_value) {
    if (value != default_value) bag.Write(key, value);
}

void WriteText(PropertyBag& bag, const char16_t* key, const std::u16string& value,
               const std::u16string& default_value) {
    if (value != default_value) bag.Write(key, value);
}

}  // namespace

void nydra::WriteProperties(PropertyBag& bag) {
    WriteNumber(bag, u"voie", mVoie, kDefaultVoie);
    WriteNumber(bag, u"BackColor", static_cast<int32_t>(host_.BackColor()), kDefaultBackColor);
    WriteNumber(bag, u"Interval", host_.Timer1Interval(), kDefaultInterval);
    WriteNumber(bag, u"calibre", mCalibre, kDefaultCalibre);
    WriteText(bag, u"NomGrandeur", mNomGrandeur.str(), kDefaultNom);
    WriteText(bag, u"NomUnite", mNomUnite.str(), kDefaultNom);
    WriteNumber(bag, u"ValGrandeur", mValGrandeur, kDefaultValGrandeur);
    WriteText(bag, u"NomSymbole", mNomSymbole.str(), kDefaultNom);
    WriteText(bag, u"Version", mVersion.str(), kDefaultVersion);
    WriteText(bag, u"ROM", mROM.str(), kDefaultROM);
}

// Reads in its own order (NomSymbole before ValGrandeur), then recalibrates, which on a control
// not yet connected gives the bounds 0 and 5, and restarts the time base.
void nydra::ReadProperties(PropertyBag& bag) {
    mVoie = bag.ReadInt32(u"voie", kDefaultVoie);
    host_.SetBackColor(static_cast<uint32_t>(bag.ReadInt32(u"BackColor", kDefaultBackColor)));
    host_.SetTimer1Interval(bag.ReadInt32(u"Interval", kDefaultInterval));
    mCalibre = bag.ReadInt16(u"calibre", kDefaultCalibre);
    mNomGrandeur = bag.ReadText(u"NomGrandeur", kDefaultNom);
    mNomUnite = bag.ReadText(u"NomUnite", kDefaultNom);
    mNomSymbole = bag.ReadText(u"NomSymbole", kDefaultNom);
    mValGrandeur = bag.ReadSingle(u"ValGrandeur", kDefaultValGrandeur);
    mVersion = bag.ReadText(u"Version", kDefaultVersion);
    mROM = bag.ReadText(u"ROM", kDefaultROM);
    Etalonner(mCalMin, mCalMax, ToInt16(mVoie), mCalibre);
    mDebut = clock_.timeGetTime();
    mTemps = 0;
}

// A new control keeps its design background colour and its time origin at 0.
void nydra::InitProperties() {
    mVoie = kDefaultVoie;
    host_.SetLabelVisible(true);
    mCalibre = kDefaultCalibre;
    mNomGrandeur = kDefaultNom;
    mNomUnite = kDefaultNom;
    mNomSymbole = kDefaultNom;
    mValGrandeur = kDefaultValGrandeur;
    mVersion = kDefaultVersion;
    mROM = kDefaultROM;
    mTemps = 0;
    host_.SetTimer1Interval(kDefaultInterval);
}

}  // namespace nydrax1
