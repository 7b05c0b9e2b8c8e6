// The 43 entries of _nydra: each forwards to the core, converting between automation types and
// the core's, and turns whatever the core raises into an HRESULT with error info. Results are
// zeroed on entry and assigned last, only on success.
#include <string>

#include "com_support.h"
#include "error_info.h"
#include "nydra_control.h"

namespace nydrax1 {
namespace {

// Gives the caller's by-reference text its new value; on failure it keeps the old one.
void Replace(BSTR* text, const std::u16string& value) {
    // The new string is built before the old one is freed: if BstrFromText throws, *text still
    // points at the caller's untouched string, whereas freeing first would leave it pointing at
    // released memory.
    const BSTR fresh = com::BstrFromText(value);
    // The callee frees the caller's old string and hands back a new one, which the caller then
    // owns; a null *text, the empty BSTR of a script, is fine because SysFreeString ignores null.
    SysFreeString(*text);
    *text = fresh;
}

}  // namespace

// Closes each function-try-block below: any exception from the core or from a conversion becomes
// an HRESULT with error info, since one escaping these noexcept methods would end the process
// through std::terminate.
#define NYDRA_RETURN_CAUGHT \
    catch (...) { return com::HResultFromCaughtException(); }

// --- Methods --------------------------------------------------------------------------------

STDMETHODIMP NydraControl::UserControl_Resize() noexcept try {
    // No out parameter, so there is no pointer check; the only failure path is an exception from
    // the core.
    core_.UserControl_Resize();
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::LireEA(voiesKRT voie, long* result) noexcept try {
    // A null out pointer is rejected before the core is called, so the hardware is not touched and
    // no error info is set.
    if (!result) return com::FailureWithoutErrorInfo(E_POINTER);
    *result = 0;
    *result = core_.LireEA(voie);
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::LireEB(short voie, long* result) noexcept try {
    if (!result) return com::FailureWithoutErrorInfo(E_POINTER);
    *result = 0;
    *result = core_.LireEB(voie);
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::LireEBloc(long* result) noexcept try {
    if (!result) return com::FailureWithoutErrorInfo(E_POINTER);
    *result = 0;
    *result = core_.LireEBloc();
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::LireEF(short voie, long* result) noexcept try {
    if (!result) return com::FailureWithoutErrorInfo(E_POINTER);
    *result = 0;
    *result = core_.LireEF(voie);
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::SB(short voie, short valeur, short* result) noexcept try {
    if (!result) return com::FailureWithoutErrorInfo(E_POINTER);
    *result = 0;
    *result = core_.SB(voie, valeur);
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::SBloc(long valeur, short* result) noexcept try {
    if (!result) return com::FailureWithoutErrorInfo(E_POINTER);
    *result = 0;
    *result = core_.SBloc(valeur);
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::SA(short voie, short valeur, short* result) noexcept try {
    if (!result) return com::FailureWithoutErrorInfo(E_POINTER);
    *result = 0;
    *result = core_.SA(voie, valeur);
    return S_OK;
} NYDRA_RETURN_CAUGHT

// The whole buffer comes back in ch, whatever the driver wrote into it; n is only read.
STDMETHODIMP NydraControl::emettre(BSTR* ch, long* n, long* result) noexcept try {
    // All three pointers must be valid; n is only dereferenced and passed on by value, so the
    // caller's count is never written.
    if (!ch || !n || !result) return com::FailureWithoutErrorInfo(E_POINTER);
    *result = 0;
    std::u16string text = com::TextFromBstr(*ch);
    // The count is kept in a local and stored only after Replace, so if building the new BSTR
    // throws, ch keeps its old string and result stays 0.
    const int32_t sent = core_.emettre(text, *n);
    // The text comes back whether or not the core changed it, so the caller always gets a fresh
    // BSTR in place of the one it passed.
    Replace(ch, text);
    *result = sent;
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::recevoir(BSTR* ch, long* n, long* result) noexcept try {
    if (!ch || !n || !result) return com::FailureWithoutErrorInfo(E_POINTER);
    *result = 0;
    std::u16string text = com::TextFromBstr(*ch);
    // Same order as emettre: the buffer is replaced first and the received count is assigned last.
    const int32_t received = core_.recevoir(text, *n);
    Replace(ch, text);
    *result = received;
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::ChangeCalibreKRV(Vcalibre New_calibre, voiesKRT voie) noexcept try {
    // No result to return; the calibre and the channel go straight to the core, which reports a
    // bad pair by throwing.
    core_.ChangeCalibreKRV(New_calibre, voie);
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::Monopoliser(short* result) noexcept try {
    if (!result) return com::FailureWithoutErrorInfo(E_POINTER);
    *result = 0;
    *result = core_.Monopoliser();
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::Liberer(long* result) noexcept try {
    if (!result) return com::FailureWithoutErrorInfo(E_POINTER);
    *result = 0;
    *result = core_.Liberer();
    return S_OK;
} NYDRA_RETURN_CAUGHT

// --- Properties -----------------------------------------------------------------------------

STDMETHODIMP NydraControl::get_voie(voiesKRT* result) noexcept try {
    if (!result) return com::FailureWithoutErrorInfo(E_POINTER);
    *result = 0;
    *result = core_.get_voie();
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::put_voie(voiesKRT value) noexcept try {
    // Each put_ calls the core's let_ counterpart, and no value is checked in this layer; range
    // rules, if any, are the core's and come back as exceptions turned into HRESULTs.
    core_.let_voie(value);
    return S_OK;
} NYDRA_RETURN_CAUGHT

// Reading valeur measures; the raw reading comes back as a variant holding a 32-bit integer.
STDMETHODIMP NydraControl::get_valeur(VARIANT* result) noexcept try {
    if (!result) return com::FailureWithoutErrorInfo(E_POINTER);
    // VariantInit comes before the reading, so a reading that throws leaves the caller a VT_EMPTY
    // variant rather than whatever the slot held.
    VariantInit(result);
    const int32_t raw = core_.get_valeur();
    // The type tag is set only once the core has returned, e.g. a raw reading of 512 gives VT_I4
    // with lVal 512.
    V_VT(result) = VT_I4;
    V_I4(result) = raw;
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::put_valeur(VARIANT) noexcept try {
    core_.let_valeur();
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::get_CalMin(float* result) noexcept try {
    if (!result) return com::FailureWithoutErrorInfo(E_POINTER);
    *result = 0;
    *result = core_.get_CalMin();
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::put_CalMin(float value) noexcept try {
    core_.let_CalMin(value);
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::get_CalMax(float* result) noexcept try {
    if (!result) return com::FailureWithoutErrorInfo(E_POINTER);
    *result = 0;
    *result = core_.get_CalMax();
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::put_CalMax(float value) noexcept try {
    core_.let_CalMax(value);
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::get_BackColor(OLE_COLOR* result) noexcept try {
    if (!result) return com::FailureWithoutErrorInfo(E_POINTER);
    *result = 0;
    *result = core_.get_BackColor();
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::put_BackColor(OLE_COLOR value) noexcept try {
    core_.let_BackColor(value);
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::get_Interval(long* result) noexcept try {
    if (!result) return com::FailureWithoutErrorInfo(E_POINTER);
    *result = 0;
    *result = core_.get_Interval();
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::put_Interval(long value) noexcept try {
    core_.let_Interval(value);
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::get_typeNydra(long* result) noexcept try {
    if (!result) return com::FailureWithoutErrorInfo(E_POINTER);
    *result = 0;
    *result = core_.get_typeNydra();
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::put_typeNydra(long value) noexcept try {
    core_.let_typeNydra(value);
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::get_version(BSTR* result) noexcept try {
    // The result is set to null first, so a throw from the core or from BstrFromText leaves a null
    // BSTR, which the caller can free without harm.
    if (!result) return com::FailureWithoutErrorInfo(E_POINTER);
    *result = nullptr;
    *result = com::BstrFromText(core_.get_version());
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::put_version(BSTR value) noexcept try {
    // The caller keeps ownership of value; the core receives its own u16string copy, so value may
    // be freed as soon as this returns.
    core_.let_version(com::TextFromBstr(value));
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::get_ROM(BSTR* result) noexcept try {
    if (!result) return com::FailureWithoutErrorInfo(E_POINTER);
    *result = nullptr;
    *result = com::BstrFromText(core_.get_ROM());
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::put_ROM(BSTR value) noexcept try {
    core_.let_ROM(com::TextFromBstr(value));
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::get_calibre(Vcalibre* result) noexcept try {
    // Vcalibre is zeroed like the numeric results and takes the core's value only on success.
    if (!result) return com::FailureWithoutErrorInfo(E_POINTER);
    *result = 0;
    *result = core_.get_calibre();
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::put_calibre(Vcalibre value) noexcept try {
    core_.let_calibre(value);
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::get_NomGrandeur(BSTR* result) noexcept try {
    if (!result) return com::FailureWithoutErrorInfo(E_POINTER);
    *result = nullptr;
    *result = com::BstrFromText(core_.get_NomGrandeur());
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::put_NomGrandeur(BSTR value) noexcept try {
    core_.let_NomGrandeur(com::TextFromBstr(value));
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::get_NomSymbole(BSTR* result) noexcept try {
    if (!result) return com::FailureWithoutErrorInfo(E_POINTER);
    *result = nullptr;
    *result = com::BstrFromText(core_.get_NomSymbole());
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::put_NomSymbole(BSTR value) noexcept try {
    core_.let_NomSymbole(com::TextFromBstr(value));
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::get_NomUnite(BSTR* result) noexcept try {
    if (!result) return com::FailureWithoutErrorInfo(E_POINTER);
    *result = nullptr;
    *result = com::BstrFromText(core_.get_NomUnite());
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::put_NomUnite(BSTR value) noexcept try {
    core_.let_NomUnite(com::TextFromBstr(value));
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::get_valgrandeur(float* result) noexcept try {
    // The float results follow the same rule: 0 on failure, the core's value only on success.
    if (!result) return com::FailureWithoutErrorInfo(E_POINTER);
    *result = 0;
    *result = core_.get_valgrandeur();
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::put_valgrandeur(float value) noexcept try {
    core_.let_valgrandeur(value);
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::get_Temps(long* result) noexcept try {
    if (!result) return com::FailureWithoutErrorInfo(E_POINTER);
    *result = 0;
    *result = core_.get_Temps();
    return S_OK;
} NYDRA_RETURN_CAUGHT

STDMETHODIMP NydraControl::put_Temps(long value) noexcept try {
    // Last entry of the table; like the others it returns S_OK only when the core raised nothing.
    core_.let_Temps(value);
    return S_OK;
} NYDRA_RETURN_CAUGHT

#undef NYDRA_RETURN_CAUGHT

}  // namespace nydrax1
