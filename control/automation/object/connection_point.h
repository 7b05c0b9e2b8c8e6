// Connection points of the control: one per outgoing interface, each a part of the control object
// (its reference count is the control's), holding the sinks that Advise connected. Firing works on
// a copy of the sink list, so a sink may unadvise, advise or release the control during the call.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <wrl/client.h>

#include <atomic>
#include <new>
#include <vector>

#include "com_support.h"
#include "server.h"

namespace nydrax1 {

// A snapshot enumerator of IEnumConnections or IEnumConnectionPoints: it owns references to what it
// lists and to nothing else.
template <typename Enum, typename Item, const IID& kIid>
class SnapshotEnumerator final : public com::SingleInterfaceObject<Enum, kIid> {
public:
    using Items = std::vector<Item>;  // each item holds one reference, released by the enumerator

    static HRESULT Create(Items items, size_t position, Enum** result) {
        auto* enumerator = new (std::nothrow) SnapshotEnumerator(std::move(items), position);
        if (!enumerator) {
            for (Item& item : items) ReleaseItem(item);
            return E_OUTOFMEMORY;
        }
        *result = enumerator;
        return S_OK;
    }

    STDMETHODIMP Next(ULONG count, Item* out, ULONG* fetched) noexcept override {
        if (!out || (count > 1 && !fetched)) return E_POINTER;
        ULONG done = 0;
        for (; done < count && position_ < items_.size(); ++done, ++position_) {
            out[done] = items_[position_];
            AddRefItem(out[done]);
        }
        if (fetched) *fetched = done;
        return done == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) noexcept override {
        const size_t left = items_.size() - position_;
        position_ += count < left ? count : left;
        return count <= left ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() noexcept override {
        position_ = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(Enum** result) noexcept override {
        if (!result) return E_POINTER;
        *result = nullptr;
        Items copy;
        try {
            copy = items_;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        for (Item& item : copy) AddRefItem(item);
        return Create(std::move(copy), position_, result);
    }

private:
    SnapshotEnumerator(Items items, size_t position) : items_(std::move(items)), position_(position) {}
    ~SnapshotEnumerator() {
        for (Item& item : items_) ReleaseItem(item);
    }

    static void AddRefItem(IConnectionPoint* point) { point->AddRef(); }
    static void ReleaseItem(IConnectionPoint* point) { point->Release(); }
    static void AddRefItem(CONNECTDATA& data) { data.pUnk->AddRef(); }
    static void ReleaseItem(CONNECTDATA& data) { data.pUnk->Release(); }

    server::LiveObject live_;
    Items items_;
    size_t position_;
};

using ConnectionEnumerator = SnapshotEnumerator<IEnumConnections, CONNECTDATA, IID_IEnumConnections>;
using ConnectionPointEnumerator =
    SnapshotEnumerator<IEnumConnectionPoints, IConnectionPoint*, IID_IEnumConnectionPoints>;

// The connection point for interface kIid, whose sinks are called through Sink. A sink is asked for
// kIid first, then for Sink's own interface (a dispinterface's sink may answer only IDispatch).
template <typename Sink>
class ConnectionPoint final : public IConnectionPoint {
public:
    ConnectionPoint(IConnectionPointContainer& container, const IID& iid) : container_(container), iid_(iid) {}
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** object) noexcept override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IConnectionPoint)) return E_NOINTERFACE;
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() noexcept override { return container_.AddRef(); }
    STDMETHODIMP_(ULONG) Release() noexcept override { return container_.Release(); }

    STDMETHODIMP GetConnectionInterface(IID* iid) noexcept override {
        if (!iid) return E_POINTER;
        *iid = iid_;
        return S_OK;
    }
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** container) noexcept override {
        if (!container) return E_POINTER;
        container_.AddRef();
        *container = &container_;
        return S_OK;
    }
    STDMETHODIMP Advise(IUnknown* unknown, DWORD* cookie) noexcept override {
        if (!cookie) return E_POINTER;
        *cookie = 0;
        if (!unknown) return E_POINTER;
        Microsoft::WRL::ComPtr<Sink> sink;
        if (FAILED(unknown->QueryInterface(iid_, reinterpret_cast<void**>(sink.GetAddressOf()))) &&
            FAILED(unknown->QueryInterface(__uuidof(Sink), reinterpret_cast<void**>(sink.GetAddressOf()))))
            return CONNECT_E_CANNOTCONNECT;
        try {
            connections_.push_back({next_cookie_, std::move(sink)});
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        *cookie = next_cookie_++;
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD cookie) noexcept override {
        for (auto it = connections_.begin(); it != connections_.end(); ++it) {
            if (it->cookie != cookie) continue;
            // Released after the list is consistent again: the sink's Release may call back.
            Microsoft::WRL::ComPtr<Sink> sink = std::move(it->sink);
            connections_.erase(it);
            return S_OK;
        }
        return CONNECT_E_NOCONNECTION;
    }
    STDMETHODIMP EnumConnections(IEnumConnections** result) noexcept override {
        if (!result) return E_POINTER;
        *result = nullptr;
        ConnectionEnumerator::Items items;
        try {
            items.reserve(connections_.size());
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        for (const Connection& connection : connections_) {
            connection.sink->AddRef();
            items.push_back({connection.sink.Get(), connection.cookie});
        }
        return ConnectionEnumerator::Create(std::move(items), 0, result);
    }

    bool HasSinks() const { return !connections_.empty(); }

    // The sinks connected now, each with its own reference.
    std::vector<Microsoft::WRL::ComPtr<Sink>> Sinks() const {
        std::vector<Microsoft::WRL::ComPtr<Sink>> sinks;
        sinks.reserve(connections_.size());
        for (const Connection& connection : connections_) sinks.push_back(connection.sink);
        return sinks;
    }

    // Lets every sink go (the control is closing).
    void DisconnectAll() {
        std::vector<Connection> gone;
        gone.swap(connections_);
    }

private:
    struct Connection {
        DWORD cookie;
        Microsoft::WRL::ComPtr<Sink> sink;
    };

    IConnectionPointContainer& container_;
    const IID& iid_;
    std::vector<Connection> connections_;
    DWORD next_cookie_ = 1;
};

}  // namespace nydrax1
