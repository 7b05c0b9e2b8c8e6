// Reads ZAVOVO.tlb back through LoadTypeLibEx and compares it, attribute by attribute, with the
// tables below: the library, its five types, the 43 entries of _nydra (in both its interface and
// its dispatch view), the events of __nydra and the constants of the two enumerations. It also
// checks that the virtual table declared in nydra_interfaces.h has the order of the library.
//
// The tables are written out here on purpose rather than shared with make_typelib: a slip in the
// generator's tables must show up as a difference.
#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "nydra_interfaces.h"

using Microsoft::WRL::ComPtr;

namespace {

// The byte offset of a virtual member function in its class's virtual table. GCC follows the
// Itanium C++ ABI here, where a pointer to a virtual member function holds 1 + that offset.
template <typename MemberFunction>
std::ptrdiff_t VtableOffset(MemberFunction function) {
    // The Itanium ABI stores a pointer to member function as two words, the function pointer or
    // vtable offset followed by the this-adjustment. Any other layout stops the build here instead
    // of being read wrongly.
    static_assert(sizeof(function) == 2 * sizeof(std::ptrdiff_t), "Itanium pointer to member function");
    std::ptrdiff_t words[2];
    // The representation is copied byte for byte into plain words, so the pointer to member is
    // never reinterpreted in place.
    std::memcpy(words, &function, sizeof words);
    // A non-virtual member holds an aligned function address with the low bit clear. An EXPECT is
    // used so the remaining rows are still compared.
    EXPECT_EQ(words[0] & 1, 1) << "not a virtual function";
    // Example on 64-bit: the first own entry after the seven of IDispatch sits at byte 56, the
    // pointer holds 57, and 56 comes back.
    return words[0] - 1;
}
// Each SLOT names a member of _nydra, so a table row whose member is not declared in
// nydra_interfaces.h fails to compile.
#define SLOT(member) VtableOffset(&_nydra::member)

// IUnknown's three entries plus IDispatch's four come first in every dual virtual table: 56 bytes
// on 64-bit, 28 on 32-bit.
constexpr std::ptrdiff_t kIDispatchVtableBytes = 7 * sizeof(void*);

// One expected function entry. The same rows are checked against the interface view and, after
// reshaping, against the dispatch view.
struct FuncRow {
    std::wstring name;
    MEMBERID id;
    INVOKEKIND invoke;
    // A parameter name appears only where GetNames reports one, so let values and [out, retval]
    // results carry a type but no name.
    std::vector<std::wstring> params;  // "[flags] type name" as the library shows them
    const wchar_t* help;               // nullptr: none
    // A byte offset comparable with FUNCDESC::oVft. Event rows leave it 0 because no test reads it
    // for events.
    std::ptrdiff_t headerSlot;         // where nydra_interfaces.h puts the entry
};

// A property is written once here and expanded into its get and put entries by
// ExpectedNydraEntries.
struct PropertyRow {
    const wchar_t* name;
    MEMBERID id;
    const wchar_t* type;
    const wchar_t* help;
    std::ptrdiff_t getSlot;
    std::ptrdiff_t letSlot;
};

// The table is built on the first call and kept in a function-local static. Its order is the
// expected virtual table order: 13 methods, then 15 properties with two entries each, 43 in all.
const std::vector<FuncRow>& ExpectedNydraEntries() {
    static const std::vector<FuncRow> rows = [] {
        // Index i of this vector is compared with FUNCDESC i of the interface view, so reordering
        // rows here changes what the test demands.
        std::vector<FuncRow> r = {
            {L"UserControl_Resize", 0x6003001B, INVOKE_FUNC, {}, nullptr, SLOT(UserControl_Resize)},
            {L"LireEA", 0x6003001E, INVOKE_FUNC, {L"[in] voiesKRT voie", L"[out, retval] long*"}, nullptr,
             SLOT(LireEA)},
            {L"LireEB", 0x6003001F, INVOKE_FUNC, {L"[in] short voie", L"[out, retval] long*"}, nullptr,
             SLOT(LireEB)},
            {L"LireEBloc", 0x60030020, INVOKE_FUNC, {L"[out, retval] long*"}, nullptr, SLOT(LireEBloc)},
            {L"LireEF", 0x60030021, INVOKE_FUNC, {L"[in] short voie", L"[out, retval] long*"}, nullptr,
             SLOT(LireEF)},
            {L"SB", 0x60030022, INVOKE_FUNC, {L"[in] short voie", L"[in] short valeur", L"[out, retval] short*"},
             L"Active la Sortie Binaire d\u00E9sign\u00E9e par voie et la place \u00E0 valeur (0..1)", SLOT(SB)},
            {L"SBloc", 0x60030023, INVOKE_FUNC, {L"[in] long valeur", L"[out, retval] short*"}, nullptr,
             SLOT(SBloc)},
            {L"SA", 0x60030024, INVOKE_FUNC, {L"[in] short voie", L"[in] short valeur", L"[out, retval] short*"},
             L"Active la sortie Analogique d\u00E9sign\u00E9e par voie et la place \u00E0 valeur(0..255)", SLOT(SA)},
            {L"emettre", 0x60030025, INVOKE_FUNC, {L"[in, out] BSTR* ch", L"[in, out] long* n", L"[out, retval] long*"},
             L"Pour envoyer une commande \u00E0 nydra (penser \u00E0 ajouter un retour chariot si besoin)",
             SLOT(emettre)},
            {L"recevoir", 0x60030026, INVOKE_FUNC,
             {L"[in, out] BSTR* ch", L"[in, out] long* n", L"[out, retval] long*"},
             L"Lire la r\u00E9ponse d'nydra", SLOT(recevoir)},
            {L"ChangeCalibreKRV", 0x60030027, INVOKE_FUNC, {L"[in] Vcalibre New_calibre", L"[in] voiesKRT voie"},
             nullptr, SLOT(ChangeCalibreKRV)},
            {L"Monopoliser", 0x60030028, INVOKE_FUNC, {L"[out, retval] short*"}, nullptr, SLOT(Monopoliser)},
            {L"Liberer", 0x60030029, INVOKE_FUNC, {L"[out, retval] long*"}, nullptr, SLOT(Liberer)},
        };
        // Properties are listed from id 0x6803000E down to 0x68030000, which is the order in which
        // their entries follow the methods.
        const PropertyRow properties[] = {
            {L"voie", 0x6803000E, L"voiesKRT", L"nom de la voie d'nydra qui est utilis\u00E9e", SLOT(get_voie),
             SLOT(put_voie)},
            {L"valeur", 0x6803000D, L"VARIANT", L"resultat de la lecture d'une entr\u00E9e", SLOT(get_valeur),
             SLOT(put_valeur)},
            {L"CalMin", 0x6803000C, L"float", nullptr, SLOT(get_CalMin), SLOT(put_CalMin)},
            {L"CalMax", 0x6803000B, L"float", nullptr, SLOT(get_CalMax), SLOT(put_CalMax)},
            {L"BackColor", 0x6803000A, L"OLE_COLOR", nullptr, SLOT(get_BackColor), SLOT(put_BackColor)},
            {L"Interval", 0x68030009, L"long",
             L"Fixe l'intervalle de temps en ms s\u00E9parant 2 mesures sur l'entr\u00E9e choisie par voie",
             SLOT(get_Interval), SLOT(put_Interval)},
            {L"typeNydra", 0x68030008, L"long",
             L"type d'nydra pr\u00E9sent : 1 KRT, 2  Selvan et 3 KRV, 4 selvan 2,  5 KRT 2", SLOT(get_typeNydra),
             SLOT(put_typeNydra)},
            {L"version", 0x68030007, L"BSTR", nullptr, SLOT(get_version), SLOT(put_version)},
            {L"ROM", 0x68030006, L"BSTR", nullptr, SLOT(get_ROM), SLOT(put_ROM)},
            {L"calibre", 0x68030005, L"Vcalibre",
             L"Choisir le calibre dans le cas d'nydra KRV;\r\ninutilisable avec les autres Nydra", SLOT(get_calibre),
             SLOT(put_calibre)},
            {L"NomGrandeur", 0x68030004, L"BSTR",
             L"Nom de la grandeur mesur\u00E9e surl 'entr\u00E9e d\u00E9sign\u00E9e.", SLOT(get_NomGrandeur),
             SLOT(put_NomGrandeur)},
            {L"NomSymbole", 0x68030003, L"BSTR", nullptr, SLOT(get_NomSymbole), SLOT(put_NomSymbole)},
            {L"NomUnite", 0x68030002, L"BSTR",
             L"Unit\u00E9 de la grandeur mesur\u00E9e sur l'entr\u00E9e d\u00E9sign\u00E9e.", SLOT(get_NomUnite),
             SLOT(put_NomUnite)},
            {L"valgrandeur", 0x68030001, L"float", L"Valeur de la grandeur mesur\u00E9e par la sonde",
             SLOT(get_valgrandeur), SLOT(put_valgrandeur)},
            {L"Temps", 0x68030000, L"long", L"Temps absolu (en ms) correspondant \u00E0 l'instant de la mesure",
             SLOT(get_Temps), SLOT(put_Temps)},
        };
        // Each property yields two adjacent entries that share name, id and help string: get
        // first, then put.
        for (const PropertyRow& p : properties) {
            // The get entry returns the type through a pointer. For example "float" becomes "[out,
            // retval] float*".
            r.push_back({p.name, p.id, INVOKE_PROPERTYGET, {L"[out, retval] " + std::wstring(p.type) + L"*"}, p.help,
                         p.getSlot});
            // The put entry takes the value by value and has no name, matching what GetNames
            // leaves unnamed. The kind expected is INVOKE_PROPERTYPUT, not PROPERTYPUTREF.
            r.push_back({p.name, p.id, INVOKE_PROPERTYPUT, {L"[in] " + std::wstring(p.type)}, p.help, p.letSlot});
        }
        return r;
    }();
    return rows;
}

// Events of __nydra with dispatch ids 1 and 2. Their parameters are all [in, out] pointers and all
// named.
const FuncRow kEvents[] = {
    {L"TimerNydra", 1, INVOKE_FUNC, {L"[in, out] long* valeur", L"[in, out] float* valgrandeur", L"[in, out] long* tps"},
     nullptr, 0},
    {L"DblClick", 2, INVOKE_FUNC, {},
     L"Survient lorsque l'utilisateur enfonce puis rel\u00E2che un bouton de la souris puis l'enfonce et le "
     L"rel\u00E2che de nouveau sur un objet.",
     0},
};

// One enumeration constant. ExpectConstants also requires its help string to equal its name.
struct ConstantRow {
    const wchar_t* name;
    long value;
};

// Values run 0 to 20 without gaps, in the order GetVarDesc reports them. The header test walks
// zavovo's enumerators in this same order.
const ConstantRow kVoies[] = {
    {L"EA0", 0},   {L"EA1", 1},   {L"EA2", 2},   {L"EA3", 3},   {L"EA4", 4},   {L"EA5", 5},   {L"EA6", 6},
    {L"EA7", 7},   {L"EA8", 8},   {L"EA9", 9},   {L"EA10", 10}, {L"EA11", 11}, {L"EAD0", 12}, {L"EAD1", 13},
    {L"EAD2", 14}, {L"EAD3", 15}, {L"EB", 16},   {L"EF0", 17},  {L"EF1", 18},  {L"EF2", 19},  {L"EF3", 20},
};

// Values 0 to 6 in library order, mirrored by the header test below.
const ConstantRow kCalibres[] = {
    {L"c10v", 0}, {L"c5v", 1}, {L"c2V", 2}, {L"c1V", 3}, {L"c500mV", 4}, {L"c200mV", 5}, {L"c100mV", 6},
};

// The flags as the interface view of _nydra carries them. kTypes derives the dispatch view's flags
// by removing TYPEFLAG_FOLEAUTOMATION.
constexpr WORD kDualFlags =
    TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE;

// One type of the library. Its position in kTypes is the index passed to GetTypeInfo, so Info(0)
// through Info(4) rely on this order.
struct TypeRow {
    const wchar_t* name;
    TYPEKIND kind;  // as ITypeLib::GetTypeInfoType reports it
    // The GUID as text from the header macros, parsed at test time by GuidFromText.
    const char* guidText;
    WORD flags;
};

// A dual interface is listed by its dispatch view; the interface view (below) carries the flags
// as they were written, the dispatch view reports them without TYPEFLAG_FOLEAUTOMATION.
const TypeRow kTypes[] = {
    {L"_nydra", TKIND_DISPATCH, NYDRA_IID_NYDRA_TEXT, kDualFlags & ~TYPEFLAG_FOLEAUTOMATION},
    {L"nydra", TKIND_COCLASS, NYDRA_CLSID_TEXT, TYPEFLAG_FCONTROL},
    {L"__nydra", TKIND_DISPATCH, NYDRA_DIID_EVENTS_TEXT,
     TYPEFLAG_FHIDDEN | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FDISPATCHABLE},
    {L"voiesKRT", TKIND_ENUM, NYDRA_GUID_VOIESKRT_TEXT, 0},
    {L"Vcalibre", TKIND_ENUM, NYDRA_GUID_VCALIBRE_TEXT, 0},
};

// --- Reading helpers -------------------------------------------------------------------------

GUID GuidFromText(const char* text) {
    // Each char is widened to one wchar_t, which is enough for the ASCII text of a GUID.
    std::wstring wide(text, text + std::strlen(text));
    GUID guid{};
    // A text CLSIDFromString rejects fails the expectation and is printed with it.
    EXPECT_EQ(CLSIDFromString(wide.c_str(), &guid), S_OK) << text;
    return guid;
}

// SysStringLen keeps the full length of the BSTR. A null BSTR becomes an empty string, so callers
// that must tell absent from empty look at the pointer.
std::wstring Text(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }

// The documentation of a type or member, reduced to what the tests compare.
struct Doc {
    std::wstring name;
    std::wstring help;
    // Records whether a help string exists at all, since Text maps a null and an empty help string
    // to the same value.
    bool hasHelp = false;
    DWORD context = 0;
    bool hasHelpFile = false;
};

// With MEMBERID_NIL, GetDocumentation describes the type itself; otherwise it describes the member
// with that id.
Doc DocOf(ITypeInfo* info, MEMBERID id) {
    BSTR name = nullptr, help = nullptr, file = nullptr;
    Doc d;
    EXPECT_EQ(info->GetDocumentation(id, &name, &help, &d.context, &file), S_OK);
    d.name = Text(name);
    d.help = Text(help);
    d.hasHelp = help != nullptr;
    d.hasHelpFile = file != nullptr;
    // All three strings are freed whether or not GetDocumentation filled them, because
    // SysFreeString accepts null.
    SysFreeString(name);
    SysFreeString(help);
    SysFreeString(file);
    return d;
}

// Identifies which library a referenced type comes from, so a type that merely has the expected
// name is not accepted.
GUID ContainingLibrary(ITypeInfo* info) {
    ComPtr<ITypeLib> lib;
    UINT index = 0;
    GUID guid{};
    // The index within that library is not needed. If the library cannot be reached, the
    // value-initialised guid is returned.
    if (FAILED(info->GetContainingTypeLib(&lib, &index))) return guid;
    TLIBATTR* attr = nullptr;
    if (SUCCEEDED(lib->GetLibAttr(&attr))) {
        guid = attr->guid;
        // The TLIBATTR belongs to the library and must be handed back after the GUID is copied
        // out.
        lib->ReleaseTLibAttr(attr);
    }
    return guid;
}

// A type as the tables write it. A user-defined type is shown by its name only where it is the
// expected one: the enumerations of this library, OLE_COLOR the alias of stdole2.
std::wstring TypeName(ITypeInfo* owner, const TYPEDESC& t) {
    // A TYPEDESC is turned into the spelling used in the tables. Example: [in, out] BSTR* is
    // VT_PTR to VT_BSTR, which gives "BSTR" plus "*".
    switch (t.vt) {
    case VT_PTR: return TypeName(owner, *t.lptdesc) + L"*";
    case VT_VOID: return L"void";
    case VT_HRESULT: return L"HRESULT";
    case VT_I2: return L"short";
    case VT_I4: return L"long";
    case VT_R4: return L"float";
    case VT_BSTR: return L"BSTR";
    case VT_VARIANT: return L"VARIANT";
    // A user-defined type is resolved through the owner's reference handle, then judged by name,
    // kind and containing library together.
    case VT_USERDEFINED: {
        ComPtr<ITypeInfo> ref;
        if (FAILED(owner->GetRefTypeInfo(t.hreftype, &ref))) return L"<unresolved>";
        const std::wstring name = DocOf(ref.Get(), MEMBERID_NIL).name;
        TYPEATTR* attr = nullptr;
        if (FAILED(ref->GetTypeAttr(&attr))) return L"<no attributes>";
        const TYPEKIND kind = attr->typekind;
        // Kind and aliased type are copied before ReleaseTypeAttr, because the TYPEATTR may not be
        // read after release.
        const VARTYPE aliased = attr->tdescAlias.vt;
        ref->ReleaseTypeAttr(attr);
        const GUID lib = ContainingLibrary(ref.Get());
        // Accepted only if the name, the enumeration kind and the ZAVOVO library all match. A
        // same-named type from elsewhere falls through and causes a mismatch.
        if ((name == L"voiesKRT" || name == L"Vcalibre") && kind == TKIND_ENUM && IsEqualGUID(lib, LIBID_ZAVOVO))
            return name;
        // OLE_COLOR counts only as stdole2's alias of an unsigned 32-bit integer (VT_UI4).
        if (name == L"OLE_COLOR" && kind == TKIND_ALIAS && aliased == VT_UI4 && IsEqualGUID(lib, IID_StdOle))
            return name;
        // Anything else is shown with its kind number. For example, an enumeration called
        // OLE_COLOR prints as "<OLE_COLOR of kind 0>" and can never equal a table entry.
        return L"<" + name + L" of kind " + std::to_wstring(kind) + L">";
    }
    // Types the tables never use print by number. VT_UI4, for instance, gives "vt19".
    default: return L"vt" + std::to_wstring(t.vt);
    }
}

// The flags must match exactly. [in] is 1, [in, out] is 3 and [out, retval] is 10; any extra bit
// such as PARAMFLAG_FOPT produces "[flags n]".
std::wstring FlagsText(USHORT flags) {
    switch (flags) {
    case PARAMFLAG_FIN: return L"[in]";
    case PARAMFLAG_FIN | PARAMFLAG_FOUT: return L"[in, out]";
    case PARAMFLAG_FOUT | PARAMFLAG_FRETVAL: return L"[out, retval]";
    default: return L"[flags " + std::to_wstring(flags) + L"]";
    }
}

// GetNames returns the member name first and then the parameter names, up to the 16 slots offered
// here.
std::vector<std::wstring> Names(ITypeInfo* info, MEMBERID id) {
    BSTR names[16] = {};
    UINT count = 0;
    EXPECT_EQ(info->GetNames(id, names, 16, &count), S_OK);
    std::vector<std::wstring> out;
    // Each returned BSTR is copied and then freed; slots past count were never filled.
    for (UINT i = 0; i < count; ++i) {
        out.push_back(Text(names[i]));
        SysFreeString(names[i]);
    }
    return out;
}

// The parameters of a function as "[flags] type name"; the names come from GetNames, which
// leaves the value of a let entry and an [out, retval] result unnamed.
std::vector<std::wstring> ParamsOf(ITypeInfo* info, const FUNCDESC& f, const std::vector<std::wstring>& names) {
    std::vector<std::wstring> out;
    // names[i + 1] is used because names[0] is the member itself.
    for (SHORT i = 0; i < f.cParams; ++i) {
        const ELEMDESC& e = f.lprgelemdescParam[i];
        std::wstring text = FlagsText(e.paramdesc.wParamFlags) + L" " + TypeName(info, e.tdesc);
        // Unnamed parameters come last, so names simply run out. Example: SB has names {SB, voie,
        // valeur} and three parameters, so its third, the result, stays unnamed.
        if (static_cast<size_t>(i) + 1 < names.size()) text += L" " + names[i + 1];
        out.push_back(text);
    }
    return out;
}

// Holds a FUNCDESC and releases it when the scope ends, including when an ASSERT leaves the test
// body early. desc stays null if the call fails, which is why callers assert on it.
struct FuncDesc {
    ITypeInfo* info;
    FUNCDESC* desc = nullptr;
    FuncDesc(ITypeInfo* i, UINT index) : info(i) { EXPECT_EQ(info->GetFuncDesc(index, &desc), S_OK); }
    ~FuncDesc() {
        if (desc) info->ReleaseFuncDesc(desc);
    }
    // Lets a test write f->memid as if it held the FUNCDESC pointer.
    const FUNCDESC* operator->() const { return desc; }
};

// The same scoped ownership for a TYPEATTR.
struct TypeAttr {
    ITypeInfo* info;
    TYPEATTR* attr = nullptr;
    explicit TypeAttr(ITypeInfo* i) : info(i) { EXPECT_EQ(info->GetTypeAttr(&attr), S_OK); }
    ~TypeAttr() {
        if (attr) info->ReleaseTypeAttr(attr);
    }
    const TYPEATTR* operator->() const { return attr; }
};

class TypeLibrary : public ::testing::Test {
protected:
    // The file is looked up relative to the working folder. REGKIND_NONE loads it without
    // registering it. A failed ASSERT here skips the test body.
    void SetUp() override {
        ASSERT_EQ(LoadTypeLibEx(L"ZAVOVO.tlb", REGKIND_NONE, &lib_), S_OK) << "ZAVOVO.tlb in the working folder";
    }

    // The index follows the order of kTypes: 0 _nydra, 1 nydra, 2 __nydra, 3 voiesKRT, 4 Vcalibre.
    ComPtr<ITypeInfo> Info(UINT index) {
        ComPtr<ITypeInfo> info;
        EXPECT_EQ(lib_->GetTypeInfo(index, &info), S_OK);
        return info;
    }

    // The interface view of _nydra: the virtual table as early-bound callers see it.
    ComPtr<ITypeInfo> NydraInterface() {
        // For a dual interface, the dispatch view's implemented type at index -1 is its interface
        // view.
        ComPtr<ITypeInfo> dispatch = Info(0);
        HREFTYPE handle = 0;
        ComPtr<ITypeInfo> vtable;
        EXPECT_EQ(dispatch->GetRefTypeOfImplType(static_cast<UINT>(-1), &handle), S_OK);
        EXPECT_EQ(dispatch->GetRefTypeInfo(handle, &vtable), S_OK);
        return vtable;
    }

    // Loaded afresh by SetUp for each test and released by ComPtr afterwards.
    ComPtr<ITypeLib> lib_;
};

// Dispatch views may list the seven inherited entries of IDispatch first; the own entries follow.
UINT FirstOwnFunction(ITypeInfo* info, UINT ownCount) {
    // Example: _nydra has 43 own entries, so 43 functions give a first index of 0 and 50 give 7.
    TypeAttr attr(info);
    EXPECT_TRUE(attr->cFuncs == ownCount || attr->cFuncs == ownCount + 7) << attr->cFuncs;
    return attr->cFuncs - ownCount;
}

// Implemented type 0 of a dispatch view is its base, which must be IDispatch.
void ExpectImplementsStdOleIDispatch(ITypeInfo* info) {
    HREFTYPE handle = 0;
    ComPtr<ITypeInfo> base;
    ASSERT_EQ(info->GetRefTypeOfImplType(0, &handle), S_OK);
    ASSERT_EQ(info->GetRefTypeInfo(handle, &base), S_OK);
    TypeAttr attr(base.Get());
    EXPECT_TRUE(IsEqualGUID(attr->guid, IID_IDispatch));
    // Checking the containing library as well as the GUID rejects a local type that reuses
    // IDispatch's identifier.
    EXPECT_TRUE(IsEqualGUID(ContainingLibrary(base.Get()), IID_StdOle));
}

// --- Tests -----------------------------------------------------------------------------------

TEST(Identifiers, HeaderConstantsAreTheGuidsOfRecord) {
    // Each binary constant in nydra_interfaces.h must equal the text the type tables here are
    // checked against.
    EXPECT_TRUE(IsEqualGUID(LIBID_ZAVOVO, GuidFromText(NYDRA_LIBID_TEXT)));
    EXPECT_TRUE(IsEqualGUID(CLSID_nydra, GuidFromText(NYDRA_CLSID_TEXT)));
    EXPECT_TRUE(IsEqualGUID(IID__nydra, GuidFromText(NYDRA_IID_NYDRA_TEXT)));
    EXPECT_TRUE(IsEqualGUID(DIID___nydra, GuidFromText(NYDRA_DIID_EVENTS_TEXT)));
    EXPECT_TRUE(IsEqualGUID(GUID_voiesKRT, GuidFromText(NYDRA_GUID_VOIESKRT_TEXT)));
    EXPECT_TRUE(IsEqualGUID(GUID_Vcalibre, GuidFromText(NYDRA_GUID_VCALIBRE_TEXT)));
    // Ties the C++ class itself to the interface identifier.
    EXPECT_TRUE(IsEqualGUID(__uuidof(_nydra), IID__nydra));
}

TEST_F(TypeLibrary, LibraryAttributes) {
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(lib_->GetLibAttr(&attr), S_OK);
    EXPECT_TRUE(IsEqualGUID(attr->guid, GuidFromText(NYDRA_LIBID_TEXT)));
    // 0 is the language-neutral locale.
    EXPECT_EQ(attr->lcid, 0u);
    // The library's form has to follow the pointer size of the build, so a 64-bit test expects
    // SYS_WIN64.
    EXPECT_EQ(attr->syskind, sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32) << "the form of the ocx's bitness";
    EXPECT_EQ(attr->wMajorVerNum, 1);
    EXPECT_EQ(attr->wMinorVerNum, 0);
    // LIBFLAG_FHASDISKIMAGE is the loader's: it says the library was read from a file.
    EXPECT_EQ(attr->wLibFlags & ~LIBFLAG_FHASDISKIMAGE, LIBFLAG_FCONTROL);
    lib_->ReleaseTLibAttr(attr);

    BSTR name = nullptr, help = nullptr, file = nullptr;
    // Starting at 1 makes the expectation of 0 show that the call really wrote the context.
    DWORD context = 1;
    // Index -1 asks for the library's own documentation rather than that of one of its types.
    ASSERT_EQ(lib_->GetDocumentation(-1, &name, &help, &context, &file), S_OK);
    EXPECT_EQ(Text(name), L"ZAVOVO");
    EXPECT_EQ(Text(help), L"les Zavovo en ligne Version 7.15");
    EXPECT_EQ(context, 0u);
    EXPECT_EQ(file, nullptr);
    SysFreeString(name);
    SysFreeString(help);
    SysFreeString(file);
}

TEST_F(TypeLibrary, TypesInOrderWithKindFlagsVersionAndGuid) {
    // Exactly the five types of kTypes, so the loop below covers every type in the library.
    ASSERT_EQ(lib_->GetTypeInfoCount(), std::size(kTypes));
    for (UINT i = 0; i < std::size(kTypes); ++i) {
        const TypeRow& row = kTypes[i];
        SCOPED_TRACE(testing::Message() << "type " << i);
        TYPEKIND kind{};
        EXPECT_EQ(lib_->GetTypeInfoType(i, &kind), S_OK);
        EXPECT_EQ(kind, row.kind);
        ComPtr<ITypeInfo> info = Info(i);
        const Doc doc = DocOf(info.Get(), MEMBERID_NIL);
        EXPECT_EQ(doc.name, row.name);
        // A help string belongs to the members, not to the types.
        EXPECT_FALSE(doc.hasHelp) << "no help string of its own";
        EXPECT_EQ(doc.context, 0u);
        TypeAttr attr(info.Get());
        EXPECT_EQ(attr->typekind, row.kind);
        EXPECT_TRUE(IsEqualGUID(attr->guid, GuidFromText(row.guidText)));
        // The flags must match exactly, so an added or missing flag fails.
        EXPECT_EQ(attr->wTypeFlags, row.flags);
        EXPECT_EQ(attr->wMajorVerNum, 1);
        EXPECT_EQ(attr->wMinorVerNum, 0);
    }
}

TEST_F(TypeLibrary, NydraIsADualInterfaceOnStdOleIDispatch) {
    ComPtr<ITypeInfo> vtable = NydraInterface();
    TypeAttr attr(vtable.Get());
    EXPECT_EQ(attr->typekind, TKIND_INTERFACE);
    EXPECT_EQ(attr->wTypeFlags, kDualFlags);
    EXPECT_TRUE(IsEqualGUID(attr->guid, IID__nydra));
    EXPECT_EQ(attr->wMajorVerNum, 1);
    EXPECT_EQ(attr->wMinorVerNum, 0);
    // kNydraVtableEntries comes from the header, so the header count and the library count must
    // agree.
    EXPECT_EQ(attr->cFuncs, kNydraVtableEntries);
    EXPECT_EQ(attr->cVars, 0);
    EXPECT_EQ(attr->cImplTypes, 1);
    // Example on 64-bit: 56 + 43 × 8 = 400 bytes. On 32-bit: 28 + 43 × 4 = 200.
    EXPECT_EQ(attr->cbSizeVft, kIDispatchVtableBytes + kNydraVtableEntries * sizeof(void*));
    ExpectImplementsStdOleIDispatch(vtable.Get());
    // Both the interface view and the dispatch view must derive from stdole2's IDispatch.
    ExpectImplementsStdOleIDispatch(Info(0).Get());
}

TEST_F(TypeLibrary, NydraEntriesInVirtualTableOrder) {
    ComPtr<ITypeInfo> info = NydraInterface();
    const std::vector<FuncRow>& rows = ExpectedNydraEntries();
    // Checked first so that index i never runs past the rows.
    ASSERT_EQ(rows.size(), static_cast<size_t>(kNydraVtableEntries));
    for (UINT i = 0; i < rows.size(); ++i) {
        const FuncRow& row = rows[i];
        SCOPED_TRACE(testing::Message() << "entry " << i + 1);
        FuncDesc f(info.Get(), i);
        ASSERT_NE(f.desc, nullptr);
        // Names are fetched by member id, so a get entry and its put entry both start with the
        // property's name.
        const std::vector<std::wstring> names = Names(info.Get(), f->memid);
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names[0], row.name);
        EXPECT_EQ(f->memid, row.id);
        EXPECT_EQ(f->invkind, row.invoke);
        EXPECT_EQ(f->funckind, FUNC_PUREVIRTUAL);
        EXPECT_EQ(f->callconv, CC_STDCALL);
        // In the interface view every entry returns HRESULT, and the result travels in the [out,
        // retval] parameter.
        EXPECT_EQ(TypeName(info.Get(), f->elemdescFunc.tdesc), L"HRESULT");
        EXPECT_EQ(f->cParamsOpt, 0);
        EXPECT_EQ(f->cScodes, 0);
        EXPECT_EQ(f->wFuncFlags, 0);
        // The position in the library. Example on 64-bit: entry i = 0 at byte 56, i = 1 at byte
        // 64.
        EXPECT_EQ(f->oVft, kIDispatchVtableBytes + static_cast<std::ptrdiff_t>(i * sizeof(void*)));
        // The position in the C++ header. Together with the previous line, this proves that both
        // follow the same order.
        EXPECT_EQ(f->oVft, row.headerSlot) << "nydra_interfaces.h declares the entry elsewhere";
        // Named: the member, then every parameter that is neither a let value nor the result.
        EXPECT_EQ(ParamsOf(info.Get(), *f.desc, names), row.params);
        const Doc doc = DocOf(info.Get(), f->memid);
        EXPECT_EQ(doc.hasHelp, row.help != nullptr);
        // A row with no help expects the empty string, matching what Text gives for a null BSTR.
        EXPECT_EQ(doc.help, row.help ? row.help : L"");
        EXPECT_EQ(doc.context, 0u);
    }
}

// The dispatch view: the same members in the same order, the result as the return value.
TEST_F(TypeLibrary, NydraDispatchViewMatchesTheEntries) {
    ComPtr<ITypeInfo> info = Info(0);
    const std::vector<FuncRow>& rows = ExpectedNydraEntries();
    // Skips any inherited IDispatch entries that the dispatch view lists before its own.
    const UINT first = FirstOwnFunction(info.Get(), static_cast<UINT>(rows.size()));
    for (UINT i = 0; i < rows.size(); ++i) {
        const FuncRow& row = rows[i];
        SCOPED_TRACE(testing::Message() << "entry " << i + 1);
        FuncDesc f(info.Get(), first + i);
        ASSERT_NE(f.desc, nullptr);
        EXPECT_EQ(Names(info.Get(), f->memid).at(0), row.name);
        EXPECT_EQ(f->memid, row.id);
        EXPECT_EQ(f->invkind, row.invoke);
        EXPECT_EQ(f->funckind, FUNC_DISPATCH);
        // The dispatch view returns what the interface view passes back through [out, retval].
        // Rows without such a parameter, such as put entries, return void.
        std::wstring result = L"void";
        std::vector<std::wstring> params = row.params;
        const std::wstring retval = L"[out, retval] ";
        // Example: LireEA's row {"[in] voiesKRT voie", "[out, retval] long*"} becomes the result
        // "long" with the parameter list {"[in] voiesKRT voie"}.
        if (!params.empty() && params.back().compare(0, retval.size(), retval) == 0) {
            result = params.back().substr(retval.size());
            // Drops the trailing '*', since the dispatch view returns the value itself.
            result.pop_back();  // the pointer
            params.pop_back();
        }
        EXPECT_EQ(TypeName(info.Get(), f->elemdescFunc.tdesc), result);
        EXPECT_EQ(ParamsOf(info.Get(), *f.desc, Names(info.Get(), f->memid)), params);
    }
}

TEST_F(TypeLibrary, NamesAndDispatchIdentifiersAsHostsLookThemUp) {
    ComPtr<ITypeInfo> info = Info(0);
    struct {
        const wchar_t* name;
        MEMBERID id;
    } const lookups[] = {{L"LireEA", 0x6003001E}, {L"Temps", 0x68030000}, {L"lireea", 0x6003001E},
                         {L"UserControl_Resize", 1610809371}, {L"voie", 1745027086}, {L"BACKCOLOR", 0x6803000A}};
    for (const auto& l : lookups) {
        // GetIDsOfNames takes a non-const LPOLESTR array, hence the cast.
        LPOLESTR name = const_cast<LPOLESTR>(l.name);
        MEMBERID id = 0;
        EXPECT_EQ(info->GetIDsOfNames(&name, 1, &id), S_OK) << testing::PrintToString(std::wstring(l.name));
        EXPECT_EQ(id, l.id);
    }
    // The header's dispatch id constants must agree with the library.
    EXPECT_EQ(kDispidLireEA, 0x6003001E);
    EXPECT_EQ(kDispidTemps, 0x68030000);
}

TEST_F(TypeLibrary, ClassNydraIsAControlWithItsTwoInterfaces) {
    ComPtr<ITypeInfo> info = Info(1);
    TypeAttr attr(info.Get());
    // Asserted so that the loop below cannot ask for an implemented type that is not there.
    ASSERT_EQ(attr->cImplTypes, 2);
    struct {
        const wchar_t* name;
        const char* guidText;
        INT flags;
    } const impls[] = {{L"_nydra", NYDRA_IID_NYDRA_TEXT, IMPLTYPEFLAG_FDEFAULT},
                       {L"__nydra", NYDRA_DIID_EVENTS_TEXT, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
    for (UINT i = 0; i < 2; ++i) {
        SCOPED_TRACE(testing::Message() << "implemented type " << i);
        HREFTYPE handle = 0;
        ComPtr<ITypeInfo> impl;
        ASSERT_EQ(info->GetRefTypeOfImplType(i, &handle), S_OK);
        ASSERT_EQ(info->GetRefTypeInfo(handle, &impl), S_OK);
        EXPECT_EQ(DocOf(impl.Get(), MEMBERID_NIL).name, impls[i].name);
        TypeAttr implAttr(impl.Get());
        EXPECT_TRUE(IsEqualGUID(implAttr->guid, GuidFromText(impls[i].guidText)));
        // Starting at -1 shows whether GetImplTypeFlags actually wrote a value.
        INT flags = -1;
        EXPECT_EQ(info->GetImplTypeFlags(i, &flags), S_OK);
        EXPECT_EQ(flags, impls[i].flags);
    }
}

TEST_F(TypeLibrary, EventsOfNydra) {
    ComPtr<ITypeInfo> info = Info(2);
    ExpectImplementsStdOleIDispatch(info.Get());
    // The same leading IDispatch entries may be present as in _nydra's dispatch view.
    const UINT first = FirstOwnFunction(info.Get(), std::size(kEvents));
    for (UINT i = 0; i < std::size(kEvents); ++i) {
        const FuncRow& row = kEvents[i];
        SCOPED_TRACE(testing::Message() << "event " << i + 1);
        FuncDesc f(info.Get(), first + i);
        ASSERT_NE(f.desc, nullptr);
        const std::vector<std::wstring> names = Names(info.Get(), f->memid);
        EXPECT_EQ(names.at(0), row.name);
        EXPECT_EQ(f->memid, row.id);
        EXPECT_EQ(f->invkind, INVOKE_FUNC);
        EXPECT_EQ(f->funckind, FUNC_DISPATCH);
        EXPECT_EQ(f->callconv, CC_STDCALL);
        EXPECT_EQ(TypeName(info.Get(), f->elemdescFunc.tdesc), L"void");
        EXPECT_EQ(ParamsOf(info.Get(), *f.desc, names), row.params);
        // Events have neither let values nor retval results, so every parameter has a name.
        EXPECT_EQ(names.size(), row.params.size() + 1) << "every parameter named";
        const Doc doc = DocOf(info.Get(), f->memid);
        EXPECT_EQ(doc.hasHelp, row.help != nullptr);
        EXPECT_EQ(doc.help, row.help ? row.help : L"");
    }
    EXPECT_EQ(kDispidTimerNydra, 1);
    EXPECT_EQ(kDispidDblClick, 2);
}

template <size_t N>
void ExpectConstants(ITypeInfo* info, const ConstantRow (&rows)[N]) {
    TypeAttr attr(info);
    // N is deduced from the array, so a constant missing from the table or the library fails here.
    ASSERT_EQ(attr->cVars, N);
    EXPECT_EQ(attr->cFuncs, 0);
    // The constants are 32-bit values (VT_I4, below) in both forms; the platform's writer gives an
    // enumeration of the win64 form the size of a pointer.
    EXPECT_EQ(attr->cbSizeInstance, sizeof(void*)) << "the size of an enumeration in the library's form";
    for (UINT i = 0; i < N; ++i) {
        SCOPED_TRACE(testing::Message() << "constant " << i);
        VARDESC* v = nullptr;
        ASSERT_EQ(info->GetVarDesc(i, &v), S_OK);
        EXPECT_EQ(v->varkind, VAR_CONST);
        // The declared type and the stored VARIANT must both be VT_I4 before V_I4 is read.
        EXPECT_EQ(v->elemdescVar.tdesc.vt, VT_I4);
        ASSERT_NE(v->lpvarValue, nullptr);
        EXPECT_EQ(V_VT(v->lpvarValue), VT_I4);
        EXPECT_EQ(V_I4(v->lpvarValue), rows[i].value);
        const Doc doc = DocOf(info, v->memid);
        EXPECT_EQ(doc.name, rows[i].name);
        EXPECT_EQ(doc.help, rows[i].name) << "the help string is the constant's own name";
        // Each VARDESC is handed back once its values have been compared.
        info->ReleaseVarDesc(v);
    }
}

// Index 3 in kTypes order.
TEST_F(TypeLibrary, EnumerationVoiesKRT) { ExpectConstants(Info(3).Get(), kVoies); }

TEST_F(TypeLibrary, EnumerationVcalibre) { ExpectConstants(Info(4).Get(), kCalibres); }

TEST(Header, EnumerationConstantsMatchTheLibrary) {
    // The enumerators are listed in kVoies order, and both lists hold 21 values, so index i pairs
    // the same constant in each.
    const long voies[] = {zavovo::EA0,  zavovo::EA1,  zavovo::EA2,  zavovo::EA3,  zavovo::EA4,  zavovo::EA5,
                          zavovo::EA6,  zavovo::EA7,  zavovo::EA8,  zavovo::EA9,  zavovo::EA10, zavovo::EA11,
                          zavovo::EAD0, zavovo::EAD1, zavovo::EAD2, zavovo::EAD3, zavovo::EB,   zavovo::EF0,
                          zavovo::EF1,  zavovo::EF2,  zavovo::EF3};
    for (size_t i = 0; i < std::size(kVoies); ++i) EXPECT_EQ(voies[i], kVoies[i].value) << i;
    // Likewise seven calibres, in kCalibres order.
    const long calibres[] = {zavovo::c10v,   zavovo::c5v,    zavovo::c2V,   zavovo::c1V,
                             zavovo::c500mV, zavovo::c200mV, zavovo::c100mV};
    for (size_t i = 0; i < std::size(kCalibres); ++i) EXPECT_EQ(calibres[i], kCalibres[i].value) << i;
}

}  // namespace
