// Late binding for the dual interface _nydra: IDispatch::Invoke by dispatch identifier, driven by a
// table read once from the interface's type information (each entry's virtual-table slot, its
// parameters' types and whether they are by reference, its result), and the call made through the
// virtual table (DispCallFunc).
//
// It follows the standard rules of Invoke:
//   - a member is found by its identifier and the kind of call (method, property get, let);
//     otherwise DISP_E_MEMBERNOTFOUND;
//   - arguments come last-first in rgvarg; named arguments give the parameter's position, and a
//     let takes its value as the named argument DISPID_PROPERTYPUT; a named argument that names no
//     parameter is DISP_E_PARAMNOTFOUND;
//   - the number of arguments must be the number of parameters (none is optional):
//     DISP_E_BADPARAMCOUNT; a missing one (VT_ERROR DISP_E_PARAMNOTFOUND) is DISP_E_PARAMNOTOPTIONAL;
//   - each argument is converted to the parameter's type (VariantChangeType): DISP_E_TYPEMISMATCH or
//     DISP_E_OVERFLOW, with the argument's index in rgvarg in puArgErr;
//   - a by-reference parameter takes a reference of its exact type as it is; any other argument
//     (a value, a VT_BYREF|VT_VARIANT as scripts pass their variables, a reference of another type)
//     is converted into a temporary, and what the entry leaves there is written back to the
//     caller's variable when it changed;
//   - an entry that fails makes Invoke return DISP_E_EXCEPTION with EXCEPINFO filled from the error
//     info it set (scode, description, source); without an EXCEPINFO the entry's HRESULT is returned
//     and the error info is left for GetErrorInfo.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <memory>
#include <vector>

namespace nydrax1 {

class Dispatcher {
public:
    // Reads the table from the interface view of a dual interface (TKIND_INTERFACE).
    static HRESULT Create(ITypeInfo* vtable_info, std::unique_ptr<Dispatcher>* dispatcher);

    // locale: the one of IDispatch::Invoke, for converting texts to numbers.
    HRESULT Invoke(IUnknown* object, DISPID id, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argument_error) const;

    static constexpr int kMaxParams = 4;

    struct Param {
        VARTYPE type;  // VT_I2, VT_I4, VT_UI4, VT_R4, VT_BSTR or VT_VARIANT
        bool by_reference;
    };

    struct Entry {
        bool present = false;
        ULONG_PTR vtable_offset = 0;
        int param_count = 0;
        Param params[kMaxParams] = {};
        VARTYPE result = VT_EMPTY;  // the [out, retval] type; VT_EMPTY when there is none
    };

    struct Member {
        DISPID id = 0;
        bool is_method = false;
        Entry call;  // the method, or the property's get
        Entry let;   // the property's let
    };

private:
    explicit Dispatcher(std::vector<Member> members) : members_(std::move(members)) {}
    const Member* Find(DISPID id) const;

    std::vector<Member> members_;  // sorted by identifier
};

}  // namespace nydrax1
