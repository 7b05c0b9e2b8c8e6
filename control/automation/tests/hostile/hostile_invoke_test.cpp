// Hostile automation calls: at least 100 000 randomized IDispatch::Invoke calls on the registered
// control, on the stand-in driver (a Selvan, EA0 fixed), with a fixed seed that the test prints.
// Every dispatch identifier of _nydra and unknown ones, every wFlags combination, 0 to 4
// arguments of every VARIANT type by value and by reference (null BSTRs, texts of 70 000
// characters, lone surrogates, arrays, null and real interface pointers, missing arguments),
// named arguments, and null result, EXCEPINFO and puArgErr pointers. Expected: no crash, only S_OK
// or standard failures, committed memory flat, the test's object released as often as it was
// referenced, and a normal LireEA that still answers.
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"

namespace nydra_test {
namespace {

constexpr int kWarmUpCalls = 10000;
constexpr int kMeasuredCalls = 100000;
constexpr SIZE_T kTolerance = 512 * 1024;  // bytes; 6 bytes lost per call would exceed it
constexpr unsigned kDefaultSeed = 20261213;

// Every member of _nydra with the number of parameters of its method or its let.
struct Member {
    DISPID id;
    bool method;
    UINT params;
};
const Member kMembers[] = {
    {kDispidUserControlResize, true, 0}, {kDispidLireEA, true, 1}, {kDispidLireEB, true, 1},
    {kDispidLireEBloc, true, 0}, {kDispidLireEF, true, 1}, {kDispidSB, true, 2}, {kDispidSBloc, true, 1},
    {kDispidSA, true, 2}, {kDispidEmettre, true, 2}, {kDispidRecevoir, true, 2},
    {kDispidChangeCalibreKRV, true, 2}, {kDispidMonopoliser, true, 0}, {kDispidLiberer, true, 0},
    {kDispidVoie, false, 1}, {kDispidValeur, false, 1}, {kDispidCalMin, false, 1}, {kDispidCalMax, false, 1},
    {kDispidBackColor, false, 1}, {kDispidInterval, false, 1}, {kDispidTypeNydra, false, 1},
    {kDispidVersion, false, 1}, {kDispidROM, false, 1}, {kDispidCalibre, false, 1},
    {kDispidNomGrandeur, false, 1}, {kDispidNomSymbole, false, 1}, {kDispidNomUnite, false, 1},
    {kDispidValgrandeur, false, 1}, {kDispidTemps, false, 1}};
const DISPID kUnknownMembers[] = {DISPID_VALUE, DISPID_UNKNOWN, DISPID_PROPERTYPUT, DISPID_NEWENUM,
                                  1, 2, 0x6003001C, 0x6003001D, 0x6003002A, 0x6803000F, 0x68030010,
                                  0x7FFFFFFF, INT_MIN};
const DISPID kNamedIds[] = {0, 1, 2, 3, 4, DISPID_PROPERTYPUT, DISPID_UNKNOWN, 100};
const long kIntegers[] = {0, 1, -1, 2, 3, 5, 7, 15, 16, 17, 20, 21, 255, 256, 1000, 32767, 32768, -32768,
                          -32769, 65535, 65536, 2000000, LONG_MAX, LONG_MIN};
const VARTYPE kScalarTypes[] = {VT_EMPTY, VT_NULL, VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4, VT_INT, VT_UINT,
                                VT_I8, VT_UI8, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BOOL, VT_DECIMAL, VT_BSTR,
                                VT_ERROR, VT_UNKNOWN, VT_DISPATCH};

// A reference-counted object of the test's own, passed as VT_UNKNOWN: every reference the control
// or the automation runtime takes must be given back.
class CountedObject final : public TestSink<IUnknown> {
public:
    CountedObject() : TestSink(1) {}

protected:
    bool Answers(REFIID) const override { return false; }
};

class Generator {
public:
    Generator(unsigned seed, IUnknown* object) : random_(seed), object_(object) {
        texts_ = {L"", L"12", L"3.5", L" -7 ", L"abc", L"1e400", L"&H7FFF", L"EA0",
                  std::wstring(1, wchar_t(0xD800)), std::wstring(L"x") + wchar_t(0xDC00) + L"y",
                  std::wstring(70000, L'A')};
        std::wstring surrogates(70000, L'b');
        for (size_t i = 0; i < surrogates.size(); i += 7) surrogates[i] = wchar_t(0xD800 + i % 0x800);
        texts_.push_back(surrogates);
    }

    unsigned Below(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(random_); }
    bool Chance(unsigned percent) { return Below(100) < percent; }
    template <typename T, size_t N>
    T Pick(const T (&values)[N]) { return values[Below(N)]; }

    long Integer() { return Chance(80) ? Pick(kIntegers) : static_cast<long>(random_()); }

    DISPID UnknownMember() { return Chance(80) ? Pick(kUnknownMembers) : static_cast<DISPID>(random_()); }

    BSTR Text() {
        if (Chance(10)) return nullptr;
        const std::wstring& text = texts_[Below(static_cast<unsigned>(texts_.size()))];
        return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    }

    SAFEARRAY* Array() {
        const VARTYPE types[] = {VT_I4, VT_BSTR, VT_VARIANT};
        const VARTYPE type = Pick(types);
        SAFEARRAY* array = SafeArrayCreateVector(type, 0, Below(4));
        for (LONG i = 0; array && i < static_cast<LONG>(array->rgsabound[0].cElements); ++i) {
            if (type == VT_I4) {
                long value = Integer();
                SafeArrayPutElement(array, &i, &value);
            } else if (type == VT_BSTR) {
                BSTR text = Text();
                SafeArrayPutElement(array, &i, text);  // copies
                SysFreeString(text);
            } else {
                VARIANT value;
                ScalarInto(&value);
                SafeArrayPutElement(array, &i, &value);  // copies
                VariantClear(&value);
            }
        }
        return array;
    }

    // A value that owns what it holds (VariantClear frees it).
    void ScalarInto(VARIANT* v) {
        VariantInit(v);
        const VARTYPE type = Pick(kScalarTypes);
        V_VT(v) = type;
        const long n = Integer();
        switch (type) {
        case VT_I1: V_I1(v) = static_cast<CHAR>(n); break;
        case VT_UI1: V_UI1(v) = static_cast<BYTE>(n); break;
        case VT_I2: V_I2(v) = static_cast<SHORT>(n); break;
        case VT_UI2: V_UI2(v) = static_cast<USHORT>(n); break;
        case VT_I4: case VT_INT: V_I4(v) = n; break;
        case VT_UI4: case VT_UINT: V_UI4(v) = static_cast<ULONG>(n); break;
        case VT_I8: V_I8(v) = static_cast<LONGLONG>(n) * (Chance(20) ? 0x100000000LL : 1); break;
        case VT_UI8: V_UI8(v) = static_cast<ULONGLONG>(n); break;
        case VT_R4: V_R4(v) = Float(); break;
        case VT_R8: case VT_DATE: V_R8(v) = Chance(50) ? Float() : n * 0.5; break;
        case VT_CY: V_CY(v).int64 = static_cast<LONGLONG>(n) * 10000; break;
        case VT_BOOL: V_BOOL(v) = Chance(50) ? VARIANT_TRUE : VARIANT_FALSE; break;
        case VT_DECIMAL: VarDecFromI4(n, &V_DECIMAL(v)); V_VT(v) = VT_DECIMAL; break;
        case VT_BSTR: V_BSTR(v) = Text(); break;
        case VT_ERROR: V_ERROR(v) = Chance(70) ? DISP_E_PARAMNOTFOUND : static_cast<SCODE>(random_()); break;
        case VT_UNKNOWN:
            V_UNKNOWN(v) = Chance(50) ? object_ : nullptr;
            if (V_UNKNOWN(v)) V_UNKNOWN(v)->AddRef();
            break;
        case VT_DISPATCH: V_DISPATCH(v) = nullptr; break;
        default: break;  // VT_EMPTY, VT_NULL
        }
    }

    float Float() {
        const float values[] = {0.0f, -0.0f, 1.5f, -2.5f, 65536.0f, 3.4e38f, -3.4e38f, 1e-45f,
                                HUGE_VALF, -HUGE_VALF, std::nanf("")};
        return Pick(values);
    }

private:
    std::mt19937 random_;
    IUnknown* object_;
    std::vector<std::wstring> texts_;
};

// The arguments of one call and the storage that by-reference arguments point to.
class Arguments {
public:
    // Any 0 to 4 arguments with any names.
    explicit Arguments(Generator& g) {
        count_ = g.Below(5);
        for (UINT i = 0; i < count_; ++i) Make(g, i);
        named_count_ = g.Chance(25) ? g.Below(count_ + 1) : 0;
        if (g.Chance(2)) named_count_ = count_ + 1;  // more names than arguments
        for (UINT i = 0; i < named_count_ && i < 4; ++i) named_[i] = g.Chance(85) ? g.Pick(kNamedIds) : static_cast<DISPID>(g.Integer());
        params_ = {count_ ? args_ : nullptr, named_count_ ? named_ : nullptr, count_, named_count_};
        if (g.Chance(1)) params_.rgvarg = nullptr;
        if (g.Chance(1)) params_.rgdispidNamedArgs = nullptr;
    }

    // As many arguments as the member takes, positional or named by their positions (the value of
    // a let named DISPID_PROPERTYPUT), of any type.
    Arguments(Generator& g, const Member& member, bool letting) {
        count_ = member.method || letting ? member.params : 0;
        for (UINT i = 0; i < count_; ++i) Make(g, i);
        if (letting) {
            named_count_ = 1;
            named_[0] = DISPID_PROPERTYPUT;
        } else if (count_ == 2 && g.Chance(30)) {  // by name, in either order
            named_count_ = g.Below(2) + 1;
            const bool swapped = g.Chance(50);
            for (UINT i = 0; i < named_count_; ++i) named_[i] = static_cast<DISPID>(swapped ? i : count_ - 1 - i);
        }
        params_ = {count_ ? args_ : nullptr, named_count_ ? named_ : nullptr, count_, named_count_};
    }
    ~Arguments() {
        for (UINT i = 0; i < count_; ++i) {
            if (V_VT(&args_[i]) & VT_BYREF) {
                VariantClear(&referenced_[i]);  // what the reference points to, as the call left it
                VariantClear(&inner_[i]);
            } else {
                VariantClear(&args_[i]);
            }
        }
    }
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

    DISPPARAMS* params() { return &params_; }

private:
    // By value, or by reference to referenced_[i]: to its value (VT_BYREF | type) or to the whole
    // variant (VT_BYREF | VT_VARIANT), which may itself refer to inner_[i]; sometimes an array.
    void Make(Generator& g, UINT i) {
        VARIANT& target = referenced_[i];
        if (g.Chance(10)) {
            VariantInit(&target);
            SAFEARRAY* array = g.Array();
            VARTYPE type = VT_I4;
            if (array) SafeArrayGetVartype(array, &type);
            V_VT(&target) = VT_ARRAY | type;
            V_ARRAY(&target) = array;
        } else {
            g.ScalarInto(&target);
        }
        VARIANTARG& arg = args_[i];
        const unsigned how = g.Below(3);
        if (how == 0 || V_VT(&target) == VT_EMPTY || V_VT(&target) == VT_NULL) {  // by value: the argument owns it
            arg = target;
            VariantInit(&target);
        } else if (how == 1) {
            if (g.Chance(10)) {  // a variant that is itself a reference: a double indirection
                inner_[i] = target;
                ReferTo(&target, &inner_[i]);
            }
            V_VT(&arg) = VT_BYREF | VT_VARIANT;
            V_VARIANTREF(&arg) = &target;
        } else {
            ReferTo(&arg, &target);
        }
    }

    // Makes `reference` a VT_BYREF of the target's own type, pointing to its value.
    static void ReferTo(VARIANT* reference, VARIANT* target) {
        const VARTYPE type = V_VT(target);
        V_VT(reference) = VT_BYREF | type;
        if (type == VT_DECIMAL)
            V_BYREF(reference) = &V_DECIMAL(target);
        else if (type & VT_ARRAY)
            V_BYREF(reference) = &V_ARRAY(target);
        else if (type == VT_I8 || type == VT_UI8 || type == VT_R8 || type == VT_CY || type == VT_DATE)
            V_BYREF(reference) = &V_I8(target);
        else
            V_BYREF(reference) = &V_I4(target);  // the 4-byte values, BSTRs and interface pointers
    }

    UINT count_ = 0;
    UINT named_count_ = 0;
    VARIANTARG args_[4] = {};
    VARIANT referenced_[4] = {};
    VARIANT inner_[4] = {};
    DISPID named_[4] = {};
    DISPPARAMS params_{};
};

// S_OK, DISP_E_*, 0x800A0000 + an automation error number, E_INVALIDARG, E_POINTER, E_OUTOFMEMORY.
bool Standard(HRESULT hr) {
    const auto bits = static_cast<unsigned long>(hr);
    return hr == S_OK || (bits & 0xFFFFFF00ul) == 0x80020000ul || (bits & 0xFFFF0000ul) == 0x800A0000ul ||
           hr == E_INVALIDARG || hr == E_POINTER || hr == E_OUTOFMEMORY;
}

std::string Hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

unsigned Seed() {
    const char* given = std::getenv("NYDRA_HOSTILE_SEED");
    return given ? static_cast<unsigned>(std::strtoul(given, nullptr, 0)) : kDefaultSeed;
}

TEST(HostileInvoke, RandomizedCallsGetStandardResultsAndLeaveTheControlWorking) {
    const unsigned seed = Seed();
    std::printf("seed %u (set NYDRA_HOSTILE_SEED to replay another)\n", seed);
    CLSID clsid = GUID_NULL;
    ASSERT_EQ(CLSIDFromProgID(L"ZAVOVO.nydra", &clsid), S_OK) << "the server is registered";
    ComPtr<IDispatch> control;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&control)), S_OK);

    auto* object = new CountedObject;
    Generator g(seed, object);
    std::map<HRESULT, long> results, exceptions;
    SIZE_T before = 0;
    for (int call = 0; call < kWarmUpCalls + kMeasuredCalls; ++call) {
        if (call == kWarmUpCalls) before = PrivateBytes();
        // Half the calls are well formed (any values); the others are anything at all.
        const bool well_formed = g.Chance(50);
        const Member& known = g.Pick(kMembers);
        const bool letting = !known.method && g.Chance(50);
        const DISPID member = well_formed || g.Chance(80) ? known.id : g.UnknownMember();
        const WORD flags = well_formed ? (known.method ? DISPATCH_METHOD | (g.Chance(50) ? DISPATCH_PROPERTYGET : 0)
                                                       : (letting ? DISPATCH_PROPERTYPUT : DISPATCH_PROPERTYGET))
                                       : static_cast<WORD>(g.Below(16));
        Arguments arguments = well_formed ? Arguments(g, known, letting) : Arguments(g);
        VARIANT result;
        VariantInit(&result);
        ExcepInfo exception;
        UINT argument_error = 0;
        const HRESULT hr = control->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags,
                                           g.Chance(1) ? nullptr : arguments.params(),
                                           g.Chance(10) ? nullptr : &result,
                                           g.Chance(20) ? nullptr : &exception,
                                           g.Chance(20) ? nullptr : &argument_error);
        VariantClear(&result);
        ++results[hr];
        if (hr == DISP_E_EXCEPTION) ++exceptions[exception.scode];
        ASSERT_TRUE(Standard(hr)) << "call " << call << ": " << Hex(hr) << " from member " << Hex(member)
                                  << " with flags " << flags;
        if (hr == DISP_E_EXCEPTION) {
            ASSERT_TRUE(Standard(exception.scode) && FAILED(exception.scode)) << "call " << call << ": " << Hex(exception.scode);
        }
    }
    const SIZE_T after = PrivateBytes();

    std::printf("%d calls; HRESULTs:\n", kWarmUpCalls + kMeasuredCalls);
    for (const auto& [hr, count] : results) std::printf("  %s  %ld\n", Hex(hr).c_str(), count);
    std::printf("scodes in EXCEPINFO of DISP_E_EXCEPTION:\n");
    for (const auto& [scode, count] : exceptions) std::printf("  %s  %ld\n", Hex(scode).c_str(), count);
    std::printf("committed private memory: %lu before the %d measured calls, %lu after\n",
                static_cast<unsigned long>(before), kMeasuredCalls, static_cast<unsigned long>(after));
    EXPECT_LE(after, before + kTolerance) << "grew by " << (after - before) << " bytes";
    EXPECT_GE(results[S_OK], kMeasuredCalls / 5) << "too few calls got through to the control";

    // Ticks of whatever interval the calls left run, then a normal call answers.
    PumpMessagesFor(300);
    Call reading = Method(control.Get(), kDispidLireEA, [] {
        std::vector<Variant> args;
        args.emplace_back(0L);
        return args;
    }());
    EXPECT_EQ(reading.hr, S_OK);
    EXPECT_EQ(Show(reading.result), L"I4:1234");

    control.Reset();
    EXPECT_EQ(object->refs(), 1u) << "references taken and not given back";
    object->Release();
}

}  // namespace
}  // namespace nydra_test
