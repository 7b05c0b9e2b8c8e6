/*
 * Adapts a container's IPropertyBag to the core's PropertyBag. Write turns each PropertyValue into
 * a VARIANT of matching type. The four typed reads share Read, which fetches the stored VARIANT
 * and converts it with VariantChangeType, falling back to the caller's default when the key is
 * missing or empty. Every failing HRESULT goes through ThrowIfFailed, which maps type mismatch,
 * overflow and out-of-memory to their own errors and anything else to Win32Error.
 */
#include "container_property_bag.h"

#include "automation_error.h"
#include "com_support.h"
#include "error_info.h"

namespace nydrax1 {
namespace {

void ThrowIfFailed(HRESULT hr) {
    if (SUCCEEDED(hr)) return;
    if (hr == DISP_E_TYPEMISMATCH) ThrowTypeMismatch();
    if (hr == DISP_E_OVERFLOW) ThrowOverflow();
    if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
    throw com::Win32Error(hr);
}

}  // namespace

void ContainerPropertyBag::Write(const char16_t* key, const PropertyValue& value) {
    com::unique_variant variant;
    // An int16_t is written as VT_I2, an int32_t as VT_I4, a float as VT_R4, and any other
    // alternative is taken as text.
    if (const auto* i16 = std::get_if<int16_t>(&value)) {
        variant->vt = VT_I2;
        variant->iVal = *i16;
    } else if (const auto* i32 = std::get_if<int32_t>(&value)) {
        variant->vt = VT_I4;
        variant->lVal = *i32;
    } else if (const auto* f32 = std::get_if<float>(&value)) {
        variant->vt = VT_R4;
        variant->fltVal = *f32;
    } else {
        // bstrVal is set before vt, so if BstrFromText throws, the variant is still VT_EMPTY.
        variant->bstrVal = com::BstrFromText(std::get<std::u16string>(value));
        variant->vt = VT_BSTR;
    }
    ThrowIfFailed(bag_->Write(com::Wide(key), variant.get()));
}

bool ContainerPropertyBag::Read(const char16_t* key, VARTYPE type, VARIANT* value) {
    com::unique_variant stored;  // VT_EMPTY: the value as the container keeps it
    const HRESULT hr = bag_->Read(com::Wide(key), stored.get(), log_);
    // The bag reports an unknown key as E_INVALIDARG, which reads as missing rather than as a
    // failure.
    if (hr == E_INVALIDARG) return false;  // no such key
    ThrowIfFailed(hr);
    // A key present with an empty value also yields the default.
    if (stored->vt == VT_EMPTY) return false;
    // For example, a stored text "12" read as VT_I4 gives 12. "abc" fails as a type mismatch, and
    // 100000 read as VT_I2 fails as an overflow.
    ThrowIfFailed(VariantChangeType(value, stored.get(), 0, type));
    return true;
}

int32_t ContainerPropertyBag::ReadInt32(const char16_t* key, int32_t default_value) {
    com::unique_variant value;
    // The converted value is used only when Read found the key; otherwise default_value is
    // returned.
    return Read(key, VT_I4, value.get()) ? value->lVal : default_value;
}

int16_t ContainerPropertyBag::ReadInt16(const char16_t* key, int16_t default_value) {
    com::unique_variant value;
    return Read(key, VT_I2, value.get()) ? value->iVal : default_value;
}

float ContainerPropertyBag::ReadSingle(const char16_t* key, float default_value) {
    com::unique_variant value;
    return Read(key, VT_R4, value.get()) ? value->fltVal : default_value;
}

std::u16string ContainerPropertyBag::ReadText(const char16_t* key,
                                              const std::u16string& default_value) {
    com::unique_variant value;
    return Read(key, VT_BSTR, value.get()) ? com::TextFromBstr(value->bstrVal) : default_value;
}

}  // namespace nydrax1
