// The control embedded in a compound document (IPersistStorage): its settings live in one stream
// of the storage that the container gives it, in the same block as IPersistStreamInit writes,
// read and checked by the same code. The storage protocol is kept: the control holds its storage
// from InitNew or Load until HandsOffStorage, and writes nothing between Save and SaveCompleted.
#include "automation_error.h"
#include "error_info.h"
#include "nydra_control.h"
#include "settings_block_io.h"

using Microsoft::WRL::ComPtr;

namespace nydrax1 {
namespace {

// The stream of the control's settings inside its storage.
constexpr wchar_t kSettingsStreamName[] = L"Contents";

// The stream that holds nothing but the settings block: a missing stream, a damaged block or
// bytes after it mean a storage that is not the control's, refused whole (error 321).
PropertySet ReadSettingsFrom(IStorage* storage) {
    ComPtr<IStream> stream;
    const HRESULT hr =
        storage->OpenStream(kSettingsStreamName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
    if (hr == STG_E_FILENOTFOUND) ThrowInvalidFileFormat();
    if (FAILED(hr)) throw com::Win32Error(hr);
    PropertySet settings = ReadSettingsBlock(stream.Get());
    char extra = 0;
    ULONG read = 0;
    if (FAILED(stream->Read(&extra, 1, &read)) || read != 0) ThrowInvalidFileFormat();
    return settings;
}

}  // namespace

STDMETHODIMP NydraControl::InitNew(IStorage* storage) noexcept try {
    if (!storage) return E_POINTER;
    if (storage_state_ != StorageState::kUninitialised) return CO_E_ALREADYINITIALIZED;
    RETURN_IF_FAILED(InitNew());
    storage_ = storage;
    storage_state_ = StorageState::kNormal;
    return S_OK;
} catch (...) {
    return com::HResultFromCaughtException();
}

// The whole stream is read and checked before any value reaches the control.
STDMETHODIMP NydraControl::Load(IStorage* storage) noexcept try {
    if (!storage) return E_POINTER;
    if (storage_state_ != StorageState::kUninitialised) return CO_E_ALREADYINITIALIZED;
    RETURN_IF_FAILED(CheckNotInitialisedByContainer());
    PropertySet settings = ReadSettingsFrom(storage);
    Restore(settings);
    storage_ = storage;
    storage_state_ = StorageState::kNormal;
    return S_OK;
} catch (...) {
    return com::HResultFromCaughtException();
}

// Into the storage given: its own (same_as_load) or another one (Save As, also allowed while
// hands off). Nothing is written from here until SaveCompleted.
STDMETHODIMP NydraControl::Save(IStorage* storage, BOOL same_as_load) noexcept try {
    if (!storage) return E_POINTER;
    if (storage_state_ == StorageState::kNoScribble || storage_state_ == StorageState::kHandsOffAfterSave)
        return E_UNEXPECTED;
    if (same_as_load && storage_state_ == StorageState::kHandsOff) return E_UNEXPECTED;
    PropertySet settings;
    SaveTo(settings);
    ComPtr<IStream> stream;
    RETURN_IF_FAILED(storage->CreateStream(kSettingsStreamName, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                           0, 0, &stream));
    WriteSettingsBlock(stream.Get(), settings);
    if (same_as_load) dirty_ = false;
    storage_state_ = storage_state_ == StorageState::kHandsOff ? StorageState::kHandsOffAfterSave
                                                                 : StorageState::kNoScribble;
    return S_OK;
} catch (...) {
    return com::HResultFromCaughtException();
}

// The end of a save: the control may write again, into the new storage if one is given (which
// then holds what was just saved). A control that let its storage go needs a new one.
STDMETHODIMP NydraControl::SaveCompleted(IStorage* storage) noexcept {
    switch (storage_state_) {
        case StorageState::kNoScribble:
            break;
        case StorageState::kHandsOff:
        case StorageState::kHandsOffAfterSave:
            if (!storage) return E_INVALIDARG;
            break;
        default:
            return E_UNEXPECTED;
    }
    if (storage) {
        storage_ = storage;
        dirty_ = false;
    }
    storage_state_ = StorageState::kNormal;
    return S_OK;
}

// The container needs the storage for itself: the control lets it go until SaveCompleted.
STDMETHODIMP NydraControl::HandsOffStorage() noexcept {
    switch (storage_state_) {
        case StorageState::kNormal:
            storage_state_ = StorageState::kHandsOff;
            break;
        case StorageState::kNoScribble:
            storage_state_ = StorageState::kHandsOffAfterSave;
            break;
        default:
            return E_UNEXPECTED;
    }
    storage_.Reset();
    return S_OK;
}

}  // namespace nydrax1
