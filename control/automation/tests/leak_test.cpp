// 100 000 late-bound calls of LireEA, and of emettre with a long text, leave the process's private
// bytes where they were. The measure is first shown to see a small leak, so that a flat line
// means something.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "test_support.h"

namespace nydra_test {
namespace {

constexpr int kCalls = 100000;
constexpr SIZE_T kTolerance = 256 * 1024;  // bytes; a leak of 3 bytes per call would exceed it

class Leaks : public ::testing::Test {
protected:
    void SetUp() override {
        control_ = server_.CreateControl();
        ASSERT_NE(control_, nullptr);
        ASSERT_EQ(control_.As(&dispatch_), S_OK);
    }

    // Calls the member with these arguments a thousand times to warm up, then kCalls times,
    // and expects the private bytes to stay where they were.
    void ExpectNoGrowth(DISPID member, DISPPARAMS* params) {
        auto call = [&] {
            VARIANT result;
            VariantInit(&result);
            const HRESULT hr = dispatch_->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                                 params, &result, nullptr, nullptr);
            VariantClear(&result);
            return hr;
        };
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(call(), S_OK);
        const SIZE_T before = PrivateBytes();
        for (int i = 0; i < kCalls; ++i) ASSERT_EQ(call(), S_OK);
        const SIZE_T after = PrivateBytes();
        EXPECT_LE(after, before + kTolerance) << "grew by " << (after - before) << " bytes";
    }

    LoadedServer server_;
    ComPtr<_nydra> control_;
    ComPtr<IDispatch> dispatch_;
};

TEST(Measure, SeesALeakOfAFewBytesPerCall) {
    const SIZE_T before = PrivateBytes();
    std::vector<std::unique_ptr<char[]>> kept;
    for (int i = 0; i < kCalls; ++i) kept.emplace_back(new char[16]);
    EXPECT_GT(PrivateBytes() - before, kTolerance);
}

TEST_F(Leaks, LireEA) {
    VARIANTARG argument;
    V_VT(&argument) = VT_I4;
    V_I4(&argument) = 0;
    DISPPARAMS params{&argument, nullptr, 1, 0};
    ExpectNoGrowth(kDispidLireEA, &params);
}

TEST_F(Leaks, EmettreWithALongText) {
    const std::wstring command(2000, L'A');
    BSTR text = SysAllocStringLen(command.data(), static_cast<UINT>(command.size()));
    long count = static_cast<long>(command.size());
    VARIANTARG arguments[2];  // n, then ch
    V_VT(&arguments[0]) = VT_BYREF | VT_I4;
    V_I4REF(&arguments[0]) = &count;
    V_VT(&arguments[1]) = VT_BYREF | VT_BSTR;
    V_BSTRREF(&arguments[1]) = &text;
    DISPPARAMS params{arguments, nullptr, 2, 0};
    ExpectNoGrowth(kDispidEmettre, &params);
    EXPECT_EQ(SysStringLen(text), command.size());
    SysFreeString(text);
}

}  // namespace
}  // namespace nydra_test
