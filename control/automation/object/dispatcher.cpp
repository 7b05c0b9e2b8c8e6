#include "dispatcher.h"

#include <oleauto.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "com_support.h"

using Microsoft::WRL::ComPtr;

namespace nydrax1 {
namespace {

// --- Reading the table ----------------------------------------------------------------------

// The automation type of a parameter: enumerations travel as VT_I4, an alias as what it names
// (OLE_COLOR: VT_UI4).
HRESULT ResolveType(ITypeInfo* info, const TYPEDESC& desc, VARTYPE* type) {
    switch (desc.vt) {
    case VT_I2:
    case VT_I4:
    case VT_UI4:
    case VT_R4:
    case VT_BSTR:
    case VT_VARIANT:
        *type = desc.vt;
        return S_OK;
    case VT_USERDEFINED: {
        ComPtr<ITypeInfo> named;
        RETURN_IF_FAILED(info->GetRefTypeInfo(desc.hreftype, &named));
        TYPEATTR* attr = nullptr;
        RETURN_IF_FAILED(named->GetTypeAttr(&attr));
        HRESULT hr = TYPE_E_UNSUPFORMAT;
        if (attr->typekind == TKIND_ENUM) {
            *type = VT_I4;
            hr = S_OK;
        } else if (attr->typekind == TKIND_ALIAS) {
            hr = ResolveType(named.Get(), attr->tdescAlias, type);
        }
        named->ReleaseTypeAttr(attr);
        return hr;
    }
    default:
        return TYPE_E_UNSUPFORMAT;
    }
}

HRESULT ReadEntry(ITypeInfo* info, const FUNCDESC& desc, Dispatcher::Entry* entry) {
    if (desc.callconv != CC_STDCALL || desc.elemdescFunc.tdesc.vt != VT_HRESULT ||
        desc.cParams > Dispatcher::kMaxParams + 1)
        return TYPE_E_UNSUPFORMAT;
    entry->present = true;
    entry->vtable_offset = static_cast<ULONG_PTR>(desc.oVft);
    for (SHORT i = 0; i < desc.cParams; ++i) {
        const ELEMDESC& param = desc.lprgelemdescParam[i];
        const bool pointer = param.tdesc.vt == VT_PTR;
        if (param.paramdesc.wParamFlags & PARAMFLAG_FRETVAL) {
            if (!pointer || i != desc.cParams - 1) return TYPE_E_UNSUPFORMAT;
            RETURN_IF_FAILED(ResolveType(info, *param.tdesc.lptdesc, &entry->result));
            continue;
        }
        if (entry->param_count == Dispatcher::kMaxParams) return TYPE_E_UNSUPFORMAT;
        Dispatcher::Param& out = entry->params[entry->param_count++];
        out.by_reference = pointer;
        RETURN_IF_FAILED(ResolveType(info, pointer ? *param.tdesc.lptdesc : param.tdesc, &out.type));
    }
    return S_OK;
}

// --- Arguments ------------------------------------------------------------------------------

// A value of `want` made from any argument: a reference is followed, then VariantChangeTypeEx
// converts. OLE_COLOR (VT_UI4) also takes a negative 32-bit integer, as hosts keep colours in Longs.
HRESULT Convert(VARIANT* source, VARTYPE want, LCID locale, VARIANT* out) {
    if (want == VT_VARIANT) return VariantCopyInd(out, source);
    VARIANT plain;
    VariantInit(&plain);
    if (V_VT(source) & VT_BYREF) {
        const HRESULT hr = VariantCopyInd(&plain, source);
        if (FAILED(hr)) return hr;
        source = &plain;
    }
    HRESULT hr = VariantChangeTypeEx(out, source, locale, 0, want);
    if (hr == DISP_E_OVERFLOW && want == VT_UI4 && SUCCEEDED(VariantChangeTypeEx(out, source, locale, 0, VT_I4))) {
        V_VT(out) = VT_UI4;  // the same 32 bits
        hr = S_OK;
    }
    VariantClear(&plain);
    if (FAILED(hr) && hr != DISP_E_OVERFLOW) hr = DISP_E_TYPEMISMATCH;
    return hr;
}

bool SameValue(const VARIANT& a, const VARIANT& b) {
    if (V_VT(&a) != V_VT(&b)) return false;
    switch (V_VT(&a)) {
    case VT_I2: return V_I2(&a) == V_I2(&b);
    case VT_I4:
    case VT_UI4: return V_I4(&a) == V_I4(&b);
    case VT_R4: return std::memcmp(&V_R4(&a), &V_R4(&b), sizeof(float)) == 0;
    case VT_BSTR:
        return SysStringByteLen(V_BSTR(&a)) == SysStringByteLen(V_BSTR(&b)) &&
               std::memcmp(V_BSTR(&a) ? V_BSTR(&a) : L"", V_BSTR(&b) ? V_BSTR(&b) : L"", SysStringByteLen(V_BSTR(&a))) == 0;
    default: return false;
    }
}

// Stores value through a typed reference (VT_BYREF | T, T not VT_VARIANT), converted to T.
void StoreThrough(VARIANTARG* reference, VARIANT& value) {
    const VARTYPE type = V_VT(reference) & ~VT_BYREF;
    VARIANT converted;
    VariantInit(&converted);
    if (FAILED(VariantChangeType(&converted, &value, 0, type))) return;
    void* target = V_BYREF(reference);
    switch (type) {
    case VT_BSTR:
        SysFreeString(*static_cast<BSTR*>(target));
        *static_cast<BSTR*>(target) = V_BSTR(&converted);
        V_VT(&converted) = VT_EMPTY;  // ownership passed on
        break;
    case VT_I1: case VT_UI1: std::memcpy(target, &V_UI1(&converted), 1); break;
    case VT_I2: case VT_UI2: case VT_BOOL: std::memcpy(target, &V_UI2(&converted), 2); break;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR:
        std::memcpy(target, &V_UI4(&converted), 4);
        break;
    case VT_R8: case VT_DATE: case VT_CY: case VT_I8: case VT_UI8: std::memcpy(target, &V_R8(&converted), 8); break;
    default: break;  // not a type a parameter of this library converts to
    }
    VariantClear(&converted);
}

// One argument as the entry receives it.
class Argument {
public:
    Argument() { V_VT(&converted_) = V_VT(&before_) = V_VT(&reference_) = VT_EMPTY; }
    ~Argument() {
        if (V_VT(&converted_) != VT_EMPTY) VariantClear(&converted_);
        if (V_VT(&before_) != VT_EMPTY) VariantClear(&before_);
    }
    Argument(const Argument&) = delete;
    Argument& operator=(const Argument&) = delete;

    HRESULT Prepare(const Dispatcher::Param& param, VARIANTARG* source, LCID locale) {
        if (V_VT(source) == VT_ERROR && V_ERROR(source) == DISP_E_PARAMNOTFOUND) return DISP_E_PARAMNOTOPTIONAL;
        if (!param.by_reference) {
            type_ = param.type;
            if (V_VT(source) == param.type) {  // already right: passed as it is
                passed_ = source;
                return S_OK;
            }
            RETURN_IF_FAILED(Convert(source, param.type, locale, &converted_));
            passed_ = &converted_;
            return S_OK;
        }
        type_ = VT_BYREF | param.type;
        if (V_VT(source) == type_) {  // a reference of the exact type: the entry writes through it
            passed_ = source;
            return S_OK;
        }
        RETURN_IF_FAILED(Convert(source, param.type, locale, &converted_));
        V_VT(&reference_) = type_;
        V_BYREF(&reference_) = param.type == VT_VARIANT ? static_cast<void*>(&converted_) : &V_I4(&converted_);
        passed_ = &reference_;
        if (V_VT(source) & VT_BYREF) {
            caller_ = source;
            RETURN_IF_FAILED(VariantCopy(&before_, &converted_));
        }
        return S_OK;
    }

    VARTYPE type() const { return type_; }
    VARIANTARG* passed() const { return passed_; }

    // What the entry left in a converted temporary goes back to the caller's variable, if changed.
    void WriteBack() {
        if (!caller_ || SameValue(before_, converted_)) return;
        if (V_VT(caller_) == (VT_BYREF | VT_VARIANT))
            VariantCopy(V_VARIANTREF(caller_), &converted_);
        else
            StoreThrough(caller_, converted_);
    }

private:
    VARIANT converted_;
    VARIANT before_;
    VARIANTARG reference_;
    VARIANTARG* passed_ = nullptr;
    VARIANTARG* caller_ = nullptr;
    VARTYPE type_ = VT_EMPTY;
};

HRESULT ExceptionFromErrorInfo(HRESULT hr, EXCEPINFO* exception) {
    if (!exception) return hr;
    *exception = EXCEPINFO{};
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) == S_OK && info) {
        info->GetSource(&exception->bstrSource);
        info->GetDescription(&exception->bstrDescription);
        info->GetHelpFile(&exception->bstrHelpFile);
        info->GetHelpContext(&exception->dwHelpContext);
    }
    exception->scode = hr;
    return DISP_E_EXCEPTION;
}

}  // namespace

HRESULT Dispatcher::Create(ITypeInfo* vtable_info, std::unique_ptr<Dispatcher>* dispatcher) {
    if (!vtable_info || !dispatcher) return E_POINTER;
    dispatcher->reset();
    TYPEATTR* attr = nullptr;
    RETURN_IF_FAILED(vtable_info->GetTypeAttr(&attr));
    const UINT count = attr->cFuncs;
    const TYPEKIND kind = attr->typekind;
    vtable_info->ReleaseTypeAttr(attr);
    if (kind != TKIND_INTERFACE) return TYPE_E_WRONGTYPEKIND;

    try {
        std::vector<Member> members;
        for (UINT i = 0; i < count; ++i) {
            FUNCDESC* desc = nullptr;
            RETURN_IF_FAILED(vtable_info->GetFuncDesc(i, &desc));
            auto member = std::find_if(members.begin(), members.end(),
                                       [&](const Member& m) { return m.id == desc->memid; });
            if (member == members.end()) {
                members.emplace_back();
                member = members.end() - 1;
                member->id = desc->memid;
            }
            HRESULT hr = S_OK;
            switch (desc->invkind) {
            case INVOKE_FUNC:
                member->is_method = true;
                hr = ReadEntry(vtable_info, *desc, &member->call);
                break;
            case INVOKE_PROPERTYGET: hr = ReadEntry(vtable_info, *desc, &member->call); break;
            case INVOKE_PROPERTYPUT: hr = ReadEntry(vtable_info, *desc, &member->let); break;
            default: break;  // no member of the library is assigned by reference
            }
            vtable_info->ReleaseFuncDesc(desc);
            RETURN_IF_FAILED(hr);
        }
        std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.id < b.id; });
        dispatcher->reset(new Dispatcher(std::move(members)));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// Calls the virtual-table entry at `offset` through the platform's DispCallFunc, which lays out
// any arguments for the process's calling convention.
static HRESULT CallThroughDispCallFunc(IUnknown* object, ULONG_PTR offset, VARTYPE* types, VARIANTARG** values,
                                       UINT count, HRESULT* result) {
    VARIANT returned;
    V_VT(&returned) = VT_EMPTY;
    RETURN_IF_FAILED(DispCallFunc(object, offset, CC_STDCALL, VT_ERROR, count, types, values, &returned));
    *result = V_ERROR(&returned);
    return S_OK;
}

// Calls the virtual-table entry at `offset` with its arguments laid out as the stdcall convention
// of 32-bit Windows wants them: a 4-byte slot for each integer, float or pointer (a 16-bit
// integer widened with its sign), four for a VARIANT passed by value. DispCallFunc does the same
// for any layout but makes most of the cost of a late-bound call; it serves the layouts that the
// slots below do not cover, and every call of the 64-bit build (whose convention passes the first
// arguments in registers, floats apart, and a VARIANT by reference).
static HRESULT CallThroughVtable(IUnknown* object, ULONG_PTR offset, VARTYPE* types,
                                 VARIANTARG** values, UINT count, HRESULT* result) {
    if (sizeof(void*) != 4) return CallThroughDispCallFunc(object, offset, types, values, count, result);
    static_assert(sizeof(void*) != 4 || sizeof(VARIANT) == 4 * sizeof(DWORD), "a VARIANT takes four stdcall slots");
    constexpr int kMaxSlots = 5;
    DWORD a[kMaxSlots] = {};
    int used = 0;
    for (UINT i = 0; i < count && used <= kMaxSlots; ++i) {
        const VARIANTARG* value = values[i];
        const int size = types[i] == VT_VARIANT ? 4 : 1;
        if (used + size > kMaxSlots) {
            used = kMaxSlots + 1;
            break;
        }
        if (types[i] & VT_BYREF)
            a[used] = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(V_BYREF(value)));
        else if (types[i] == VT_I2)
            a[used] = static_cast<DWORD>(static_cast<LONG>(V_I2(value)));
        else if (types[i] == VT_VARIANT)
            std::memcpy(&a[used], value, sizeof(VARIANT));
        else  // 32-bit integers, floats and BSTRs: the first four bytes of the value
            std::memcpy(&a[used], &V_I4(value), sizeof(DWORD));
        used += size;
    }
    void* const function = (*reinterpret_cast<void* const* const*>(object))[offset / sizeof(void*)];
    using D = DWORD;
    using Call0 = HRESULT(STDMETHODCALLTYPE*)(IUnknown*);
    using Call1 = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, D);
    using Call2 = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, D, D);
    using Call3 = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, D, D, D);
    using Call4 = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, D, D, D, D);
    using Call5 = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, D, D, D, D, D);
    switch (used) {
    case 0: *result = reinterpret_cast<Call0>(function)(object); return S_OK;
    case 1: *result = reinterpret_cast<Call1>(function)(object, a[0]); return S_OK;
    case 2: *result = reinterpret_cast<Call2>(function)(object, a[0], a[1]); return S_OK;
    case 3: *result = reinterpret_cast<Call3>(function)(object, a[0], a[1], a[2]); return S_OK;
    case 4: *result = reinterpret_cast<Call4>(function)(object, a[0], a[1], a[2], a[3]); return S_OK;
    case 5: *result = reinterpret_cast<Call5>(function)(object, a[0], a[1], a[2], a[3], a[4]); return S_OK;
    default: return CallThroughDispCallFunc(object, offset, types, values, count, result);
    }
}

const Dispatcher::Member* Dispatcher::Find(DISPID id) const {
    const auto found = std::lower_bound(members_.begin(), members_.end(), id,
                                        [](const Member& m, DISPID wanted) { return m.id < wanted; });
    return found != members_.end() && found->id == id ? &*found : nullptr;
}

HRESULT Dispatcher::Invoke(IUnknown* object, DISPID id, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT* argument_error) const {
    if (!params) return E_INVALIDARG;
    const UINT count = params->cArgs;
    const UINT named = params->cNamedArgs;
    if (named > count || (count && !params->rgvarg) || (named && !params->rgdispidNamedArgs)) return E_INVALIDARG;

    // The member and the entry that the kind of call selects.
    const Member* member = Find(id);
    if (!member) return DISP_E_MEMBERNOTFOUND;
    const bool letting = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    const Entry* entry = nullptr;
    if (letting) {
        if (!(flags & DISPATCH_PROPERTYPUT) || !member->let.present) return DISP_E_MEMBERNOTFOUND;
        entry = &member->let;
    } else if (member->is_method ? (flags & DISPATCH_METHOD) : (flags & DISPATCH_PROPERTYGET)) {
        entry = &member->call;
    } else {
        return DISP_E_MEMBERNOTFOUND;
    }
    if (count != static_cast<UINT>(entry->param_count)) return DISP_E_BADPARAMCOUNT;

    // Where the argument of each parameter is in rgvarg.
    UINT source[kMaxParams] = {};
    if (letting) {
        if (named != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) return DISP_E_PARAMNOTFOUND;
    } else {
        const UINT positional = count - named;
        bool given[kMaxParams] = {};
        for (UINT i = 0; i < positional; ++i) {
            source[i] = count - 1 - i;
            given[i] = true;
        }
        for (UINT j = 0; j < named; ++j) {
            const DISPID position = params->rgdispidNamedArgs[j];
            if (position < 0 || static_cast<UINT>(position) >= count || given[position]) {
                if (argument_error) *argument_error = j;
                return DISP_E_PARAMNOTFOUND;
            }
            source[position] = j;
            given[position] = true;
        }
    }

    // The arguments, converted, then the result's place.
    Argument arguments[kMaxParams];
    VARTYPE types[kMaxParams + 1];
    VARIANTARG* values[kMaxParams + 1];
    for (int i = 0; i < entry->param_count; ++i) {
        const HRESULT hr = arguments[i].Prepare(entry->params[i], &params->rgvarg[source[i]], locale);
        if (FAILED(hr)) {
            if (argument_error) *argument_error = source[i];
            return hr;
        }
        types[i] = arguments[i].type();
        values[i] = arguments[i].passed();
    }
    UINT actuals = static_cast<UINT>(entry->param_count);
    VARIANT out;  // an entry returning a VARIANT fills it; for other types only the value is written
    V_VT(&out) = VT_EMPTY;
    VARIANTARG out_reference;
    if (entry->result != VT_EMPTY) {
        if (entry->result != VT_VARIANT) {
            V_VT(&out) = entry->result;
            V_I4(&out) = 0;
            V_BSTR(&out) = nullptr;
        }
        V_VT(&out_reference) = VT_BYREF | entry->result;
        V_BYREF(&out_reference) = entry->result == VT_VARIANT ? static_cast<void*>(&out) : &V_I4(&out);
        types[actuals] = V_VT(&out_reference);
        values[actuals] = &out_reference;
        ++actuals;
    }

    HRESULT hr = S_OK;
    RETURN_IF_FAILED(CallThroughVtable(object, entry->vtable_offset, types, values, actuals, &hr));
    if (FAILED(hr)) {
        if (V_VT(&out) != VT_EMPTY) VariantClear(&out);
        return ExceptionFromErrorInfo(hr, exception);
    }

    for (int i = 0; i < entry->param_count; ++i) arguments[i].WriteBack();
    // Colours go back as 32-bit integers, the type in which hosts keep them.
    if (V_VT(&out) == VT_UI4) V_VT(&out) = VT_I4;
    if (result)
        *result = out;  // the caller owns it now
    else
        VariantClear(&out);
    return S_OK;
}

}  // namespace nydrax1
