// An open registry key of the emulated registry, closed once: for the
// emulation's own callers of its registry functions. (The product has its
// own in common/, which the emulation cannot see.)
#pragma once

#include <utility>

#include "mapiemu/win32.h"

namespace mapiemu {

class OpenKey {
public:
    OpenKey() = default;
    ~OpenKey() {
        if (handle_) RegCloseKey(handle_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    PHKEY put() { return &handle_; }
    HKEY get() const { return handle_; }

private:
    HKEY handle_ = nullptr;
};

}  // namespace mapiemu
