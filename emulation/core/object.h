// Base of every emulated MAPI object: a reference count, the live-object
// accounting, and QueryInterface over the interfaces a class names.
#pragma once

#include <atomic>
#include <cstring>
#include <memory>

#include "mapiemu/mapi.h"

namespace mapiemu {

void noteObjectCreated();
void noteObjectDestroyed();

inline bool sameIid(const IID& a, const IID& b) { return std::memcmp(&a, &b, sizeof(IID)) == 0; }

template <class Interface>
class ComObject : public Interface {
public:
    ComObject() { noteObjectCreated(); }
    virtual ~ComObject() { noteObjectDestroyed(); }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override {
        if (!ppvObject) return E_INVALIDARG;
        *ppvObject = nullptr;
        if (sameIid(riid, IID_IUnknown) || supportsInterface(riid)) {
            AddRef();
            *ppvObject = static_cast<Interface*>(this);
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        ULONG remaining = --references_;
        if (remaining == 0) delete this;
        return remaining;
    }

protected:
    // The interface identifiers this object answers to besides IUnknown.
    virtual bool supportsInterface(REFIID riid) const = 0;

private:
    std::atomic<ULONG> references_{1};
};

// Holds the one reference that `new` made and releases it once.
struct ReleaseObject {
    void operator()(IUnknown* object) const {
        if (object) object->Release();
    }
};
template <class Object>
using OwnedObject = std::unique_ptr<Object, ReleaseObject>;

}  // namespace mapiemu
