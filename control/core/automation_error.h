// Errors raised by the control's operations. Each carries the automation error number and the
// description that hosts of ActiveX controls expect; the COM layer turns it into an HRESULT and
// error info.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace nydrax1 {

class AutomationError : public std::runtime_error {
public:
    AutomationError(int32_t number, const std::u16string& description);

    int32_t number() const noexcept { return number_; }
    const std::u16string& description() const noexcept { return description_; }

private:
    int32_t number_;
    std::u16string description_;
};

namespace error_number {
constexpr int32_t kOverflow = 6;
constexpr int32_t kSubscriptOutOfRange = 9;
constexpr int32_t kTypeMismatch = 13;
constexpr int32_t kFileNotFound = 53;
constexpr int32_t kInvalidFileFormat = 321;
constexpr int32_t kInvalidPropertyValue = 380;
constexpr int32_t kEntryPointNotFound = 453;
}  // namespace error_number

[[noreturn]] void ThrowOverflow();
[[noreturn]] void ThrowSubscriptOutOfRange();
[[noreturn]] void ThrowTypeMismatch();
[[noreturn]] void ThrowInvalidPropertyValue();
[[noreturn]] void ThrowInvalidFileFormat();
[[noreturn]] void ThrowFileNotFound(const std::u16string& library);
[[noreturn]] void ThrowEntryPointNotFound(const std::u16string& entry, const std::u16string& library);

}  // namespace nydrax1
