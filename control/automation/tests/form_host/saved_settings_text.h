// The settings that a control saves, written as lines of text that a reference file checked
// into the repository can hold: each write into a property bag ("bag NAME TYPE VALUE", in the
// order written) and the bytes of a stream ("stream" and 32 bytes in hexadecimal a line). The
// same file serves both bitnesses of the control, which must save the same settings.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <wrl/client.h>

#include <string>
#include <utility>
#include <vector>

#include "com/object.h"
#include "com/unique_variant.h"
#include "memory_property_bag.h"

namespace form_host {

// A property bag that records every write, in order, and hands it on to a container's bag in
// memory, from which a second control can be restored. Reads come from that bag.
class RecordingBag final : public com::SingleInterfaceObject<IPropertyBag, IID_IPropertyBag> {
public:
    static Microsoft::WRL::ComPtr<RecordingBag> Create();

    container::MemoryPropertyBag* bag() const { return bag_.Get(); }
    // The writes as lines: "bag ValGrandeur R4 0.01953125".
    std::vector<std::string> Lines() const;

    STDMETHODIMP Read(LPCOLESTR key, VARIANT* value, IErrorLog* log) noexcept override;
    STDMETHODIMP Write(LPCOLESTR key, VARIANT* value) noexcept override;

private:
    RecordingBag();
    ~RecordingBag() override = default;

    Microsoft::WRL::ComPtr<container::MemoryPropertyBag> bag_;
    std::vector<std::pair<std::wstring, com::unique_variant>> writes_;
};

// A written value as "TYPE VALUE": "I4 5794", "I2 3", "R4 1.5" (as many digits as restore the
// float exactly), "BSTR \"p   \"" (quoted; a quote, a backslash and any character outside
// printable ASCII escaped as \" \\ \uXXXX).
std::string ValueText(const VARIANT& value);

// The bytes of a stream as lines "stream 4E595844...", 32 bytes a line.
std::vector<std::string> StreamLines(const std::vector<BYTE>& bytes);

// The whole content of a stream, from its start.
std::vector<BYTE> StreamBytes(IStream* stream);

// The lines of a reference file without its comments ('#') and blank lines; empty when the
// file cannot be read.
std::vector<std::string> ReferenceLines(const std::wstring& path);

}  // namespace form_host
