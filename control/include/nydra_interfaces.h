// The dual interface _nydra of the control class nydra, as the type library ZAVOVO declares it:
// the virtual table after the seven entries of IDispatch, the identifiers of the library and of its
// types, the fixed dispatch identifiers of the members and of the events of __nydra, and the
// constants of the enumerations voiesKRT and Vcalibre.
//
// The order of the entries below is the order of the virtual table that hosts bind to early; it
// never changes. typelib/make_typelib.cpp writes the same order into ZAVOVO.tlb, and the type
// library test compares the two.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <ocidl.h>  // OLE_COLOR

#include "guids.h"

namespace nydra_guid_text {

constexpr int HexDigit(char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                  : -1;
}

// True for the registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
constexpr bool IsRegistryForm(const char* text) {
    for (int i = 0; i < 38; ++i) {
        const char c = text[i];
        const bool ok = i == 0 ? c == '{'
                        : i == 37 ? c == '}'
                        : (i == 9 || i == 14 || i == 19 || i == 24) ? c == '-'
                                                                    : HexDigit(c) >= 0;
        if (!ok) return false;
    }
    return text[38] == '\0';
}

constexpr unsigned long Hex(const char* text, int first, int digits) {
    unsigned long value = 0;
    for (int i = 0; i < digits; ++i) value = value * 16 + static_cast<unsigned long>(HexDigit(text[first + i]));
    return value;
}

constexpr unsigned char Byte(const char* text, int first) {
    return static_cast<unsigned char>(Hex(text, first, 2));
}

constexpr GUID Parse(const char* text) {
    return GUID{Hex(text, 1, 8),
                static_cast<unsigned short>(Hex(text, 10, 4)),
                static_cast<unsigned short>(Hex(text, 15, 4)),
                {Byte(text, 20), Byte(text, 22), Byte(text, 25), Byte(text, 27), Byte(text, 29),
                 Byte(text, 31), Byte(text, 33), Byte(text, 35)}};
}

constexpr bool Same(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}

static_assert(IsRegistryForm(NYDRA_LIBID_TEXT) && IsRegistryForm(NYDRA_CLSID_TEXT) &&
                  IsRegistryForm(NYDRA_IID_NYDRA_TEXT) && IsRegistryForm(NYDRA_DIID_EVENTS_TEXT) &&
                  IsRegistryForm(NYDRA_GUID_VOIESKRT_TEXT) && IsRegistryForm(NYDRA_GUID_VCALIBRE_TEXT) &&
                  IsRegistryForm(NYDRA_CLSID_PAGE_TEXT),
              "guids.h holds GUIDs in registry form");

}  // namespace nydra_guid_text

inline constexpr GUID LIBID_ZAVOVO = nydra_guid_text::Parse(NYDRA_LIBID_TEXT);
inline constexpr CLSID CLSID_nydra = nydra_guid_text::Parse(NYDRA_CLSID_TEXT);
inline constexpr IID IID__nydra = nydra_guid_text::Parse(NYDRA_IID_NYDRA_TEXT);
inline constexpr IID DIID___nydra = nydra_guid_text::Parse(NYDRA_DIID_EVENTS_TEXT);
inline constexpr GUID GUID_voiesKRT = nydra_guid_text::Parse(NYDRA_GUID_VOIESKRT_TEXT);
inline constexpr GUID GUID_Vcalibre = nydra_guid_text::Parse(NYDRA_GUID_VCALIBRE_TEXT);
inline constexpr CLSID CLSID_nydraPropertyPage = nydra_guid_text::Parse(NYDRA_CLSID_PAGE_TEXT);
// The system's stock colour page, which edits every OLE_COLOR property of an object.
inline constexpr CLSID kStockColorPageClsid = nydra_guid_text::Parse("{7EBDAAE1-8120-11CF-899F-00AA00688B10}");

// The library's version, 1.0, as registered and as written into ZAVOVO.tlb.
inline constexpr WORD kZavovoVersionMajor = 1;
inline constexpr WORD kZavovoVersionMinor = 0;

// The enumerations travel as signed 32-bit integers; a caller may pass any value.
typedef long voiesKRT;
typedef long Vcalibre;

namespace zavovo {

enum voiesKRT_constant : long {
    EA0 = 0, EA1 = 1, EA2 = 2, EA3 = 3, EA4 = 4, EA5 = 5, EA6 = 6, EA7 = 7, EA8 = 8, EA9 = 9,
    EA10 = 10, EA11 = 11,
    EAD0 = 12, EAD1 = 13, EAD2 = 14, EAD3 = 15,
    EB = 16,
    EF0 = 17, EF1 = 18, EF2 = 19, EF3 = 20,
};

enum Vcalibre_constant : long {
    c10v = 0, c5v = 1, c2V = 2, c1V = 3, c500mV = 4, c200mV = 5, c100mV = 6,
};

}  // namespace zavovo

// Dispatch identifiers of _nydra. Fixed values: hosts store them and call by them.
enum : DISPID {
    kDispidUserControlResize = 0x6003001B,
    kDispidLireEA = 0x6003001E,
    kDispidLireEB = 0x6003001F,
    kDispidLireEBloc = 0x60030020,
    kDispidLireEF = 0x60030021,
    kDispidSB = 0x60030022,
    kDispidSBloc = 0x60030023,
    kDispidSA = 0x60030024,
    kDispidEmettre = 0x60030025,
    kDispidRecevoir = 0x60030026,
    kDispidChangeCalibreKRV = 0x60030027,
    kDispidMonopoliser = 0x60030028,
    kDispidLiberer = 0x60030029,
    kDispidVoie = 0x6803000E,
    kDispidValeur = 0x6803000D,
    kDispidCalMin = 0x6803000C,
    kDispidCalMax = 0x6803000B,
    kDispidBackColor = 0x6803000A,
    kDispidInterval = 0x68030009,
    kDispidTypeNydra = 0x68030008,
    kDispidVersion = 0x68030007,
    kDispidROM = 0x68030006,
    kDispidCalibre = 0x68030005,
    kDispidNomGrandeur = 0x68030004,
    kDispidNomSymbole = 0x68030003,
    kDispidNomUnite = 0x68030002,
    kDispidValgrandeur = 0x68030001,
    kDispidTemps = 0x68030000,
};

// Dispatch identifiers of the events of __nydra.
enum : DISPID {
    kDispidTimerNydra = 1,  // (long* valeur, float* valgrandeur, long* tps), all by reference
    kDispidDblClick = 2,    // no arguments; never raised
};

#if defined(_MSC_VER)
#define NYDRA_INTERFACE_UUID __declspec(uuid("D79EFDE2-CF27-4363-9573-985918D89ED1"))
#else
#define NYDRA_INTERFACE_UUID
#endif

// Dual interface: every entry is also reachable through IDispatch::Invoke by its dispatch
// identifier. Results are the last parameter ([out, retval]); "by reference" parameters are
// [in, out].
struct NYDRA_INTERFACE_UUID _nydra : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE UserControl_Resize() = 0;
    virtual HRESULT STDMETHODCALLTYPE LireEA(voiesKRT voie, long* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE LireEB(short voie, long* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE LireEBloc(long* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE LireEF(short voie, long* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE SB(short voie, short valeur, short* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE SBloc(long valeur, short* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE SA(short voie, short valeur, short* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE emettre(BSTR* ch, long* n, long* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE recevoir(BSTR* ch, long* n, long* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE ChangeCalibreKRV(Vcalibre New_calibre, voiesKRT voie) = 0;
    virtual HRESULT STDMETHODCALLTYPE Monopoliser(short* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE Liberer(long* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_voie(voiesKRT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_voie(voiesKRT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_valeur(VARIANT* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_valeur(VARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CalMin(float* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CalMin(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CalMax(float* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CalMax(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BackColor(OLE_COLOR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_BackColor(OLE_COLOR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Interval(long* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Interval(long value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_typeNydra(long* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_typeNydra(long value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_version(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_version(BSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ROM(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ROM(BSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_calibre(Vcalibre* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_calibre(Vcalibre value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NomGrandeur(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_NomGrandeur(BSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NomSymbole(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_NomSymbole(BSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NomUnite(BSTR* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_NomUnite(BSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_valgrandeur(float* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_valgrandeur(float value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Temps(long* result) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Temps(long value) = 0;
};

#undef NYDRA_INTERFACE_UUID

__CRT_UUID_DECL(_nydra, 0xD79EFDE2, 0xCF27, 0x4363, 0x95, 0x73, 0x98, 0x59, 0x18, 0xD8, 0x9E, 0xD1)

#if !defined(_MSC_VER)
static_assert(nydra_guid_text::Same(__uuidof(_nydra), IID__nydra),
              "__uuidof(_nydra) is the IID that guids.h gives");
#endif

// The number of _nydra's own entries in the virtual table, after the seven of IDispatch.
inline constexpr int kNydraVtableEntries = 43;
