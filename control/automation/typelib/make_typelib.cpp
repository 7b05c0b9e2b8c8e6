// Writes the type library ZAVOVO (ZAVOVO.tlb) with the platform's type-library creation API, from
// the members' table of typelib_table.h (which the reference's tables also come from).
//
// Run at build time under Wine: make_typelib OUTPUT.tlb
//
// The library is written through ICreateTypeLib2/ICreateTypeInfo rather than compiled from IDL
// because the IDL compiler at hand cannot give the enumeration constants their help strings nor
// the dispinterface its version. Everything a host sees is written here: the library's
// attributes, the five types in their order, the 43 entries of _nydra in virtual-table order with
// their fixed dispatch identifiers, the two events and the two enumerations.
#include <windows.h>
#include <oleauto.h>
#include <ocidl.h>
#include <wrl/client.h>

#include <cstdio>
#include <iterator>
#include <type_traits>
#include <vector>

#include "nydra_interfaces.h"
#include "typelib_table.h"

using Microsoft::WRL::ComPtr;

namespace {

#define RETURN_IF_FAILED(expr)                                                        \
    do {                                                                              \
        static_assert(std::is_same<decltype(expr), HRESULT>::value, "not an HRESULT"); \
        const HRESULT hr_ = (expr);                                                   \
        if (FAILED(hr_)) {                                                            \
            std::fprintf(stderr, "make_typelib: %s failed: 0x%08lX\n", #expr,         \
                         static_cast<unsigned long>(hr_));                            \
            return hr_;                                                               \
        }                                                                             \
    } while (0)

using zavovo_table::EnumConstant;
using zavovo_table::kCalibres;
using zavovo_table::kEvents;
using zavovo_table::kMethods;
using zavovo_table::kProperties;
using zavovo_table::kVoies;
using zavovo_table::Method;
using zavovo_table::Param;
using zavovo_table::Property;
using zavovo_table::Type;

// The table's identifiers and constants are those that the control's dispatch and the header of
// its virtual table use.
constexpr bool SameIds(const Method* methods, const Property* properties) {
    const DISPID methodIds[] = {kDispidUserControlResize, kDispidLireEA, kDispidLireEB, kDispidLireEBloc,
                                kDispidLireEF, kDispidSB, kDispidSBloc, kDispidSA, kDispidEmettre,
                                kDispidRecevoir, kDispidChangeCalibreKRV, kDispidMonopoliser, kDispidLiberer};
    const DISPID propertyIds[] = {kDispidVoie, kDispidValeur, kDispidCalMin, kDispidCalMax, kDispidBackColor,
                                  kDispidInterval, kDispidTypeNydra, kDispidVersion, kDispidROM,
                                  kDispidCalibre, kDispidNomGrandeur, kDispidNomSymbole, kDispidNomUnite,
                                  kDispidValgrandeur, kDispidTemps};
    for (int i = 0; i < 13; ++i)
        if (methods[i].id != methodIds[i]) return false;
    for (int i = 0; i < 15; ++i)
        if (properties[i].id != propertyIds[i]) return false;
    return true;
}
static_assert(std::size(kMethods) == 13 && std::size(kProperties) == 15 &&
                  2 * std::size(kProperties) + std::size(kMethods) == static_cast<size_t>(kNydraVtableEntries),
              "13 methods and 15 properties make the virtual table");
static_assert(SameIds(kMethods, kProperties), "dispatch identifiers as nydra_interfaces.h declares them");
static_assert(kEvents[0].id == kDispidTimerNydra && kEvents[1].id == kDispidDblClick, "event identifiers");
static_assert(kVoies[16].value == zavovo::EB && kVoies[20].value == zavovo::EF3 &&
                  kVoies[12].value == zavovo::EAD0 && kCalibres[6].value == zavovo::c100mV,
              "enumeration constants as nydra_interfaces.h declares them");

// The types that the library refers to. A reference type handle belongs to the type description
// that adds it, so each description that uses one of these adds its own.
struct Referenced {
    ComPtr<ITypeInfo> dispatch;  // stdole2's IDispatch
    ComPtr<ITypeInfo> color;     // stdole2's OLE_COLOR
    ComPtr<ITypeInfo> voies;     // voiesKRT
    ComPtr<ITypeInfo> calibres;  // Vcalibre
};

HRESULT Reference(ICreateTypeInfo* info, ITypeInfo* referenced, HREFTYPE* handle) {
    return info->AddRefTypeInfo(referenced, handle);
}

// The description of one parameter or result: a by-reference value and a result are pointers.
HRESULT Describe(ICreateTypeInfo* info, const Referenced& refs, Type type, TYPEDESC* out) {
    out->lptdesc = nullptr;
    switch (type) {
    case Type::None: out->vt = VT_VOID; return S_OK;
    case Type::Int16: out->vt = VT_I2; return S_OK;
    case Type::Int32: out->vt = VT_I4; return S_OK;
    case Type::Float32: out->vt = VT_R4; return S_OK;
    case Type::Text: out->vt = VT_BSTR; return S_OK;
    case Type::Variant: out->vt = VT_VARIANT; return S_OK;
    case Type::Color: out->vt = VT_USERDEFINED; return Reference(info, refs.color.Get(), &out->hreftype);
    case Type::Voie: out->vt = VT_USERDEFINED; return Reference(info, refs.voies.Get(), &out->hreftype);
    case Type::Calibre: out->vt = VT_USERDEFINED; return Reference(info, refs.calibres.Get(), &out->hreftype);
    }
    return E_INVALIDARG;
}

struct ParamEntry {
    const wchar_t* name;  // nullptr: unnamed, as the value of a let entry and a result are
    Type type;
    bool pointer;
    USHORT flags;
};

HRESULT AddFunction(ICreateTypeInfo* info, const Referenced& refs, UINT index, MEMBERID id, FUNCKIND kind,
                    INVOKEKIND invoke, const wchar_t* name, const std::vector<ParamEntry>& params,
                    const wchar_t* help) {
    // Two descriptions per parameter: the pointer and what it points to. Sized once, so that the
    // pointers between them stay valid.
    std::vector<TYPEDESC> pointees(params.size());
    std::vector<ELEMDESC> elems(params.size());
    std::vector<LPOLESTR> names{const_cast<LPOLESTR>(name)};
    for (size_t i = 0; i < params.size(); ++i) {
        const ParamEntry& p = params[i];
        ELEMDESC& elem = elems[i];
        elem = ELEMDESC{};
        if (p.pointer) {
            RETURN_IF_FAILED(Describe(info, refs, p.type, &pointees[i]));
            elem.tdesc.vt = VT_PTR;
            elem.tdesc.lptdesc = &pointees[i];
        } else {
            RETURN_IF_FAILED(Describe(info, refs, p.type, &elem.tdesc));
        }
        elem.paramdesc.wParamFlags = p.flags;
        if (p.name) names.push_back(const_cast<LPOLESTR>(p.name));
    }

    FUNCDESC desc{};
    desc.memid = id;
    desc.lprgelemdescParam = elems.empty() ? nullptr : elems.data();
    desc.funckind = kind;
    desc.invkind = invoke;
    desc.callconv = CC_STDCALL;
    desc.cParams = static_cast<SHORT>(params.size());
    desc.elemdescFunc.tdesc.vt = kind == FUNC_DISPATCH ? VT_VOID : VT_HRESULT;
    RETURN_IF_FAILED(info->AddFuncDesc(index, &desc));
    RETURN_IF_FAILED(info->SetFuncAndParamNames(index, names.data(), static_cast<UINT>(names.size())));
    if (help) RETURN_IF_FAILED(info->SetFuncDocString(index, const_cast<LPOLESTR>(help)));
    return S_OK;
}

constexpr USHORT kIn = PARAMFLAG_FIN;
constexpr USHORT kInOut = PARAMFLAG_FIN | PARAMFLAG_FOUT;
constexpr USHORT kRetval = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;

std::vector<ParamEntry> ParamsOf(const Method& m) {
    std::vector<ParamEntry> params;
    for (int i = 0; i < m.paramCount; ++i) {
        const Param& p = m.params[i];
        params.push_back({p.name, p.type, p.byRef, p.byRef ? kInOut : kIn});
    }
    return params;
}

HRESULT WriteInterface(ICreateTypeInfo* info, const Referenced& refs) {
    RETURN_IF_FAILED(info->SetGuid(IID__nydra));
    RETURN_IF_FAILED(info->SetVersion(1, 0));
    HREFTYPE dispatch = 0;
    RETURN_IF_FAILED(Reference(info, refs.dispatch.Get(), &dispatch));
    RETURN_IF_FAILED(info->AddImplType(0, dispatch));
    RETURN_IF_FAILED(info->SetTypeFlags(TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE |
                                        TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE));
    UINT index = 0;
    for (const Method& m : kMethods) {
        std::vector<ParamEntry> params = ParamsOf(m);
        if (m.result != Type::None) params.push_back({nullptr, m.result, true, kRetval});
        RETURN_IF_FAILED(AddFunction(info, refs, index++, m.id, FUNC_PUREVIRTUAL, INVOKE_FUNC, m.name, params, m.help));
    }
    for (const Property& p : kProperties) {
        RETURN_IF_FAILED(AddFunction(info, refs, index++, p.id, FUNC_PUREVIRTUAL, INVOKE_PROPERTYGET, p.name,
                                     {{nullptr, p.type, true, kRetval}}, p.help));
        RETURN_IF_FAILED(AddFunction(info, refs, index++, p.id, FUNC_PUREVIRTUAL, INVOKE_PROPERTYPUT, p.name,
                                     {{nullptr, p.type, false, kIn}}, p.help));
    }
    return index == kNydraVtableEntries ? S_OK : E_UNEXPECTED;
}

HRESULT WriteClass(ICreateTypeInfo* info, ITypeInfo* dual, ITypeInfo* events) {
    RETURN_IF_FAILED(info->SetGuid(CLSID_nydra));
    RETURN_IF_FAILED(info->SetVersion(1, 0));
    HREFTYPE handle = 0;
    RETURN_IF_FAILED(info->AddRefTypeInfo(dual, &handle));
    RETURN_IF_FAILED(info->AddImplType(0, handle));
    RETURN_IF_FAILED(info->SetImplTypeFlags(0, IMPLTYPEFLAG_FDEFAULT));
    RETURN_IF_FAILED(info->AddRefTypeInfo(events, &handle));
    RETURN_IF_FAILED(info->AddImplType(1, handle));
    RETURN_IF_FAILED(info->SetImplTypeFlags(1, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE));
    RETURN_IF_FAILED(info->SetTypeFlags(TYPEFLAG_FCONTROL));
    return S_OK;
}

HRESULT WriteEvents(ICreateTypeInfo* info, const Referenced& refs) {
    RETURN_IF_FAILED(info->SetGuid(DIID___nydra));
    RETURN_IF_FAILED(info->SetVersion(1, 0));
    RETURN_IF_FAILED(info->SetTypeFlags(TYPEFLAG_FHIDDEN | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FDISPATCHABLE));
    HREFTYPE dispatch = 0;
    RETURN_IF_FAILED(Reference(info, refs.dispatch.Get(), &dispatch));
    RETURN_IF_FAILED(info->AddImplType(0, dispatch));
    UINT index = 0;
    for (const Method& e : kEvents)
        RETURN_IF_FAILED(AddFunction(info, refs, index++, e.id, FUNC_DISPATCH, INVOKE_FUNC, e.name, ParamsOf(e), e.help));
    return S_OK;
}

template <size_t N>
HRESULT WriteEnum(ICreateTypeInfo* info, const GUID& guid, const EnumConstant (&constants)[N]) {
    RETURN_IF_FAILED(info->SetGuid(guid));
    RETURN_IF_FAILED(info->SetVersion(1, 0));
    RETURN_IF_FAILED(info->SetAlignment(4));
    for (UINT i = 0; i < N; ++i) {
        VARIANT value;
        VariantInit(&value);
        V_VT(&value) = VT_I4;
        V_I4(&value) = constants[i].value;
        VARDESC desc{};
        desc.memid = 0x40000000 + static_cast<MEMBERID>(i);
        desc.lpvarValue = &value;
        desc.elemdescVar.tdesc.vt = VT_I4;
        desc.varkind = VAR_CONST;
        RETURN_IF_FAILED(info->AddVarDesc(i, &desc));
        RETURN_IF_FAILED(info->SetVarName(i, const_cast<LPOLESTR>(constants[i].name)));
        RETURN_IF_FAILED(info->SetVarDocString(i, const_cast<LPOLESTR>(constants[i].name)));
    }
    return S_OK;
}

// The standard OLE automation library: registered on every system, found by file name otherwise.
HRESULT LoadStdOle(ITypeLib** out) {
    if (SUCCEEDED(LoadRegTypeLib(IID_StdOle, 2, 0, 0, out))) return S_OK;
    return LoadTypeLibEx(L"stdole2.tlb", REGKIND_NONE, out);
}

HRESULT WriteLibrary(const wchar_t* file) {
    ComPtr<ITypeLib> stdole;
    RETURN_IF_FAILED(LoadStdOle(&stdole));
    Referenced refs;
    RETURN_IF_FAILED(stdole->GetTypeInfoOfGuid(IID_IDispatch, &refs.dispatch));
    {
        ITypeInfo* found[1] = {};
        MEMBERID ids[1] = {};
        USHORT count = 1;
        wchar_t name[] = L"OLE_COLOR";
        RETURN_IF_FAILED(stdole->FindName(name, 0, found, ids, &count));
        if (count != 1) return TYPE_E_ELEMENTNOTFOUND;
        refs.color.Attach(found[0]);
    }

    ComPtr<ICreateTypeLib2> lib;
    // The library in the form of the ocx that embeds it: this program is built for the ocx's
    // bitness (win32 or win64; the same types, identifiers and layout otherwise).
    constexpr SYSKIND kSysKind = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
    RETURN_IF_FAILED(CreateTypeLib2(kSysKind, file, &lib));
    RETURN_IF_FAILED(lib->SetName(const_cast<LPOLESTR>(L"ZAVOVO")));
    RETURN_IF_FAILED(lib->SetGuid(LIBID_ZAVOVO));
    RETURN_IF_FAILED(lib->SetVersion(kZavovoVersionMajor, kZavovoVersionMinor));
    RETURN_IF_FAILED(lib->SetLcid(0));
    RETURN_IF_FAILED(lib->SetLibFlags(LIBFLAG_FCONTROL));
    RETURN_IF_FAILED(lib->SetDocString(const_cast<LPOLESTR>(L"" NYDRA_LIBRARY_DESCRIPTION_TEXT)));

    // The five descriptions, in the library's order; all exist before any refers to another.
    ComPtr<ICreateTypeInfo> dual, coclass, events, voies, calibres;
    RETURN_IF_FAILED(lib->CreateTypeInfo(const_cast<LPOLESTR>(L"_nydra"), TKIND_INTERFACE, &dual));
    RETURN_IF_FAILED(lib->CreateTypeInfo(const_cast<LPOLESTR>(L"nydra"), TKIND_COCLASS, &coclass));
    RETURN_IF_FAILED(lib->CreateTypeInfo(const_cast<LPOLESTR>(L"__nydra"), TKIND_DISPATCH, &events));
    RETURN_IF_FAILED(lib->CreateTypeInfo(const_cast<LPOLESTR>(L"voiesKRT"), TKIND_ENUM, &voies));
    RETURN_IF_FAILED(lib->CreateTypeInfo(const_cast<LPOLESTR>(L"Vcalibre"), TKIND_ENUM, &calibres));
    RETURN_IF_FAILED(voies.As(&refs.voies));
    RETURN_IF_FAILED(calibres.As(&refs.calibres));
    ComPtr<ITypeInfo> interfaceInfo, eventsInfo;
    RETURN_IF_FAILED(dual.As(&interfaceInfo));
    RETURN_IF_FAILED(events.As(&eventsInfo));

    RETURN_IF_FAILED(WriteEnum(voies.Get(), GUID_voiesKRT, kVoies));
    RETURN_IF_FAILED(WriteEnum(calibres.Get(), GUID_Vcalibre, kCalibres));
    RETURN_IF_FAILED(WriteInterface(dual.Get(), refs));
    RETURN_IF_FAILED(WriteEvents(events.Get(), refs));
    RETURN_IF_FAILED(WriteClass(coclass.Get(), interfaceInfo.Get(), eventsInfo.Get()));

    for (ICreateTypeInfo* info : {dual.Get(), coclass.Get(), events.Get(), voies.Get(), calibres.Get()})
        RETURN_IF_FAILED(info->LayOut());
    RETURN_IF_FAILED(lib->SaveAllChanges());
    return S_OK;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_typelib OUTPUT.tlb\n");
        return 2;
    }
    DeleteFileW(argv[1]);
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    const HRESULT hr = WriteLibrary(argv[1]);
    CoUninitialize();
    if (FAILED(hr)) {
        DeleteFileW(argv[1]);  // no half-written library for the build to pick up
        return 1;
    }
    return 0;
}
