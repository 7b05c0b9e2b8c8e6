// The control's settings saved with the container's document: in a property bag
// (IPersistPropertyBag) or in a stream of the control's own format (IPersistStreamInit). Both
// carry the extent under "_ExtentX" and "_ExtentY" (HIMETRIC) and the ten keys of the control.
#include <vector>

#include "automation_error.h"
#include "container_property_bag.h"
#include "error_info.h"
#include "nydra_control.h"
#include "property_set.h"
#include "settings_block_io.h"
#include "settings_stream.h"
#include "trace/trace.h"

using Microsoft::WRL::ComPtr;

namespace nydrax1 {
namespace {

constexpr int kHimetricPerInch = 2540;
constexpr int kTwipsPerInch = 1440;

// Reads exactly `size` bytes; a stream that ends sooner holds a truncated block.
void ReadExactly(IStream* stream, void* data, ULONG size) {
    ULONG read = 0;
    const HRESULT hr = stream->Read(data, size, &read);
    if (FAILED(hr)) throw com::Win32Error(hr);
    if (read != size) ThrowInvalidFileFormat();
}

}  // namespace

PropertySet ReadSettingsBlock(IStream* stream) {
    std::vector<uint8_t> block(kSettingsHeaderSize);
    ReadExactly(stream, block.data(), static_cast<ULONG>(block.size()));
    block.resize(kSettingsHeaderSize + SettingsBytesAfterHeader(block.data()));
    ReadExactly(stream, block.data() + kSettingsHeaderSize, static_cast<ULONG>(block.size() - kSettingsHeaderSize));
    return DecodeSettings(block);
}

void WriteSettingsBlock(IStream* stream, const PropertySet& settings) {
    const std::vector<uint8_t> block = EncodeSettings(settings);
    ULONG written = 0;
    const HRESULT hr = stream->Write(block.data(), static_cast<ULONG>(block.size()), &written);
    if (FAILED(hr)) throw com::Win32Error(hr);
    if (written != block.size()) throw com::Win32Error(STG_E_MEDIUMFULL);
}

STDMETHODIMP NydraControl::GetClassID(CLSID* clsid) noexcept {
    if (!clsid) return com::FailureWithoutErrorInfo(E_POINTER);
    *clsid = CLSID_nydra;
    return S_OK;
}

// Whichever persistence interface the container uses, it initialises the control once: as new or
// from saved settings. A second InitNew or Load would silently throw away the first.
HRESULT NydraControl::CheckNotInitialisedByContainer() const noexcept {
    return initialised_by_container_ ? com::FailureWithoutErrorInfo(CO_E_ALREADYINITIALIZED) : S_OK;
}

STDMETHODIMP NydraControl::InitNew() noexcept try {
    RETURN_IF_FAILED(CheckNotInitialisedByContainer());
    core_.InitProperties();
    dirty_ = false;
    initialised_by_container_ = true;
    return S_OK;
} catch (...) {
    return com::HResultFromCaughtException();
}

// The extent first, as the general control machinery keeps it, then the control's own keys.
void NydraControl::Restore(PropertyBag& settings) {
    SIZEL extent;
    GetExtent(DVASPECT_CONTENT, &extent);
    extent.cx = settings.ReadInt32(u"_ExtentX", extent.cx);
    extent.cy = settings.ReadInt32(u"_ExtentY", extent.cy);
    if (extent.cx < 0 || extent.cy < 0) ThrowInvalidPropertyValue();
    host_.SetSize(MulDiv(extent.cx, kTwipsPerInch, kHimetricPerInch),
                  MulDiv(extent.cy, kTwipsPerInch, kHimetricPerInch));
    try {
        core_.ReadProperties(settings);
    } catch (const AutomationError& error) {
        if (trace::On(trace::kPersist))
            trace::Write(trace::kPersist, "restoring failed: error " + std::to_string(error.number()));
        throw;
    }
    dirty_ = false;
    initialised_by_container_ = true;
    if (trace::On(trace::kPersist)) trace::Write(trace::kPersist, "restored: " + SettingsSummary());
}

void NydraControl::SaveTo(PropertyBag& settings) {
    SIZEL extent;
    GetExtent(DVASPECT_CONTENT, &extent);
    settings.Write(u"_ExtentX", static_cast<int32_t>(extent.cx));
    settings.Write(u"_ExtentY", static_cast<int32_t>(extent.cy));
    core_.WriteProperties(settings);
    if (trace::On(trace::kPersist)) trace::Write(trace::kPersist, "saved: " + SettingsSummary());
}

std::string NydraControl::SettingsSummary() {
    return "voie " + std::to_string(core_.get_voie()) + ", calibre " + std::to_string(core_.get_calibre()) +
           ", Interval " + std::to_string(host_.Timer1Interval()) + ", size " + std::to_string(host_.Width()) +
           " x " + std::to_string(host_.Height()) + " twips";
}

STDMETHODIMP NydraControl::Load(IPropertyBag* bag, IErrorLog* log) noexcept try {
    if (!bag) return com::FailureWithoutErrorInfo(E_POINTER);
    RETURN_IF_FAILED(CheckNotInitialisedByContainer());
    ContainerPropertyBag settings(bag, log);
    Restore(settings);
    return S_OK;
} catch (...) {
    return com::HResultFromCaughtException();
}

STDMETHODIMP NydraControl::Save(IPropertyBag* bag, BOOL clear_dirty, BOOL) noexcept try {
    if (!bag) return com::FailureWithoutErrorInfo(E_POINTER);
    ContainerPropertyBag settings(bag, nullptr);
    SaveTo(settings);
    if (clear_dirty) dirty_ = false;
    return S_OK;
} catch (...) {
    return com::HResultFromCaughtException();
}

// The whole block is read and checked before any value reaches the control: a truncated or
// corrupted stream changes nothing.
STDMETHODIMP NydraControl::Load(LPSTREAM stream) noexcept try {
    if (!stream) return E_POINTER;
    RETURN_IF_FAILED(CheckNotInitialisedByContainer());
    PropertySet settings = ReadSettingsBlock(stream);
    Restore(settings);
    return S_OK;
} catch (...) {
    return com::HResultFromCaughtException();
}

STDMETHODIMP NydraControl::Save(LPSTREAM stream, BOOL clear_dirty) noexcept try {
    if (!stream) return E_POINTER;
    PropertySet settings;
    SaveTo(settings);
    WriteSettingsBlock(stream, settings);
    if (clear_dirty) dirty_ = false;
    return S_OK;
} catch (...) {
    return com::HResultFromCaughtException();
}

STDMETHODIMP NydraControl::GetSizeMax(ULARGE_INTEGER* size) noexcept try {
    if (!size) return E_POINTER;
    PropertySet settings;
    SaveTo(settings);
    size->QuadPart = EncodeSettings(settings).size();
    return S_OK;
} catch (...) {
    return com::HResultFromCaughtException();
}

}  // namespace nydrax1
