/*
 * Writes a top-down buffer of 32-bit pixels as a PNG file through WIC. SavePng checks that the
 * buffer matches its size. WritePng then chains a factory, a file stream, a PNG encoder, one frame
 * and a bitmap over the pixels, and returns the first failing HRESULT at once.
 */
#include "png_file.h"

#include <wincodec.h>
#include <wrl/client.h>

#include "com/result_macros.h"

namespace form_host {

namespace {

using Microsoft::WRL::ComPtr;

HRESULT WritePng(const std::vector<DWORD>& pixels, int width, int height, const std::wstring& path) {
    ComPtr<IWICImagingFactory> factory;
    RETURN_IF_FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)));
    ComPtr<IWICStream> stream;
    RETURN_IF_FAILED(factory->CreateStream(&stream));
    // Opens the target file for writing before any encoder exists; a bad path fails here.
    RETURN_IF_FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE));
    ComPtr<IWICBitmapEncoder> encoder;
    RETURN_IF_FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder));
    RETURN_IF_FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache));
    ComPtr<IWICBitmapFrameEncode> frame;
    RETURN_IF_FAILED(encoder->CreateNewFrame(&frame, nullptr));
    // Null means no encoder options, so the PNG encoder keeps its defaults.
    RETURN_IF_FAILED(frame->Initialize(nullptr));
    RETURN_IF_FAILED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)));
    // 0x00RRGGBB in memory is blue, green, red and an unused byte: 32bppBGR.
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
    RETURN_IF_FAILED(frame->SetPixelFormat(&format));
    ComPtr<IWICBitmap> bitmap;
    // The stride is width × 4 bytes and the buffer size is pixels.size() × 4. The const_cast only
    // satisfies the API's non-const parameter.
    RETURN_IF_FAILED(factory->CreateBitmapFromMemory(
        static_cast<UINT>(width), static_cast<UINT>(height), GUID_WICPixelFormat32bppBGR,
        static_cast<UINT>(width) * 4, static_cast<UINT>(pixels.size() * 4),
        reinterpret_cast<BYTE*>(const_cast<DWORD*>(pixels.data())), &bitmap));
    RETURN_IF_FAILED(frame->WriteSource(bitmap.Get(), nullptr));
    // The frame must be committed before the encoder; the encoder's Commit finishes the file.
    RETURN_IF_FAILED(frame->Commit());
    return encoder->Commit();
}

}  // namespace

bool SavePng(const std::vector<DWORD>& pixels, int width, int height, const std::wstring& path) {
    // Rejects empty sizes and buffers of the wrong length; a 400 × 60 picture needs exactly 24000
    // pixels.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return false;
    return SUCCEEDED(WritePng(pixels, width, height, path));
}

}  // namespace form_host
