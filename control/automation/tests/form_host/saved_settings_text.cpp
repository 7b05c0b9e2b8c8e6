/*
 * Turns what a control saves into text lines that can be compared with a reference file.
 * RecordingBag keeps a copy of each property-bag write, in order, and forwards it to a memory bag,
 * and Lines formats those writes with ValueText. StreamBytes reads a stream back from its start,
 * and StreamLines writes those bytes as hex. ReferenceLines reads the expected lines, dropping
 * comments and blank lines.
 */
#include "saved_settings_text.h"

#include <oleauto.h>

#include <cstdio>
#include <sstream>

namespace form_host {

namespace {

std::string Narrow(const std::wstring& text) {
    std::string narrow;
    // Every non-ASCII character becomes '?', so names that differ only in such characters give the
    // same line.
    for (wchar_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

std::string Quoted(const wchar_t* text, UINT length) {
    std::string quoted = "\"";
    for (UINT i = 0; i < length; ++i) {
        const wchar_t c = text[i];
        if (c == L'"' || c == L'\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            quoted += static_cast<char>(c);
        } else {
            char escape[8];
            // Six characters plus the terminator fit in 8, and a 16-bit wchar_t never needs more
            // than four hex digits.
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
            quoted += escape;
        }
    }
    return quoted + "\"";
}

}  // namespace

Microsoft::WRL::ComPtr<RecordingBag> RecordingBag::Create() { return com::Adopt(new RecordingBag); }

RecordingBag::RecordingBag() : bag_(container::MemoryPropertyBag::Create()) {}

std::vector<std::string> RecordingBag::Lines() const {
    std::vector<std::string> lines;
    // One line per write, in the order written; keys written twice appear twice.
    for (const auto& write : writes_) lines.push_back("bag " + Narrow(write.first) + " " + ValueText(*write.second.get()));
    return lines;
}

STDMETHODIMP RecordingBag::Read(LPCOLESTR key, VARIANT* value, IErrorLog* log) noexcept {
    return bag_->Read(key, value, log);
}

STDMETHODIMP RecordingBag::Write(LPCOLESTR key, VARIANT* value) noexcept try {
    if (!key || !value) return E_POINTER;
    com::unique_variant copy;
    const HRESULT hr = VariantCopy(copy.get(), value);
    if (FAILED(hr)) return hr;
    // The copy is recorded before forwarding, so a write the memory bag rejects still shows in
    // Lines while its failure is returned.
    writes_.emplace_back(key, std::move(copy));
    return bag_->Write(key, value);
} catch (...) {  // only memory can run short here
    return E_OUTOFMEMORY;
}

std::string ValueText(const VARIANT& value) {
    char number[64];
    switch (value.vt) {
        case VT_I2:
            std::snprintf(number, sizeof number, "I2 %d", static_cast<int>(value.iVal));
            return number;
        case VT_I4:
            std::snprintf(number, sizeof number, "I4 %ld", static_cast<long>(value.lVal));
            return number;
        case VT_R4:
            // Nine significant digits restore any float exactly; 1.5 prints as "1.5".
            std::snprintf(number, sizeof number, "R4 %.9g", static_cast<double>(value.fltVal));
            return number;
        case VT_BSTR:
            // SysStringLen gives 0 for a null BSTR, which yields BSTR "".
            return "BSTR " + Quoted(value.bstrVal, SysStringLen(value.bstrVal));
        default:
            // Other types show only their type number; VT_BOOL gives "vt11".
            std::snprintf(number, sizeof number, "vt%u", static_cast<unsigned>(value.vt));
            return number;
    }
}

std::vector<std::string> StreamLines(const std::vector<BYTE>& bytes) {
    std::vector<std::string> lines;
    // Each full line holds 64 hex digits, and the last line may be shorter; no bytes gives no
    // lines.
    for (size_t start = 0; start < bytes.size(); start += 32) {
        std::string line = "stream ";
        for (size_t i = start; i < bytes.size() && i < start + 32; ++i) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(bytes[i]));
            line += hex;
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<BYTE> StreamBytes(IStream* stream) {
    STATSTG stat = {};
    std::vector<BYTE> bytes;
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return bytes;
    // Stat's size decides the length; reading starts from offset 0 wherever the seek pointer was.
    bytes.resize(static_cast<size_t>(stat.cbSize.QuadPart));
    const LARGE_INTEGER start = {};
    ULONG read = 0;
    if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr)) ||
        FAILED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read)))
        read = 0;
    // A failed seek or read leaves the result empty, and a short read keeps only the bytes read.
    bytes.resize(read);
    return bytes;
}

std::vector<std::string> ReferenceLines(const std::wstring& path) {
    std::vector<std::string> lines;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return lines;
    std::string content;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) content.append(chunk, n);
    std::fclose(file);
    std::istringstream in(content);
    for (std::string line; std::getline(in, line);) {
        // Removing the trailing carriage return lets files with CRLF line endings compare equal to
        // LF ones.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only a '#' in the first column marks a comment; an indented one is kept as data.
        if (line.empty() || line[0] == '#') continue;
        lines.push_back(line);
    }
    return lines;
}

}  // namespace form_host
