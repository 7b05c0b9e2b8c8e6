// Creation, the plain accessors and the cleaning of texts.
#include "nydra.h"

#include <algorithm>
#include <iterator>

#include "checked_math.h"

namespace nydrax1 {

nydra::nydra(Driver& driver, Clock& clock, UserControlHost& host, const CodePage& code_page)
    : driver_(driver), clock_(clock), host_(host), code_page_(code_page) {
    // Full scale of each KRV range code; index 7 is never filled.
    const float calibres_krv[] = {10.0f, 5.0f, 2.0f, 1.0f, 0.5f, 0.2f, 0.1f};
    std::copy(std::begin(calibres_krv), std::end(calibres_krv), mCalibresKRV);
    // Full scale of each KRT channel; index 8 is never filled.
    const float echelles_krt[] = {5.0f, 5.0f, 5.0f, 5.0f, 0.1f, 0.1f, 1.0f, 2.0f};
    std::copy(std::begin(echelles_krt), std::end(echelles_krt), mEchellesKRT);
}

void nydra::let_typeNydra(int32_t) { host_.PropertyChanged(u"TypeNydra"); }

std::u16string nydra::get_ROM() const { return Nettoyer(mROM.str()); }

std::u16string nydra::get_NomGrandeur() const { return Nettoyer(mNomGrandeur.str()); }

void nydra::let_NomGrandeur(const std::u16string&) { host_.PropertyChanged(u"NomGrandeur"); }

std::u16string nydra::get_NomSymbole() const { return Nettoyer(mNomSymbole.str()); }

std::u16string nydra::get_NomUnite() const { return Nettoyer(mNomUnite.str()); }

void nydra::let_NomUnite(const std::u16string&) { host_.PropertyChanged(u"NomUnite"); }

void nydra::let_valgrandeur(float) { host_.PropertyChanged(u"ValGrandeur"); }

std::u16string nydra::Nettoyer(const std::u16string& text, const CodePage& code_page) {
    if (text.size() > 32767) ThrowOverflow();
    std::u16string kept;
    kept.reserve(text.size());
    for (const char16_t character : text) {
        const int code = code_page.AnsiCode(character);
        if (code < 0 || code > 255) ThrowOverflow();  // a double-byte character
        if (code > 32) kept.push_back(character);
    }
    return kept;
}

}  // namespace nydrax1
