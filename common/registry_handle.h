// An open registry key, closed once.
#pragma once

#include <utility>

#include "platform/registry.h"

class RegistryHandle {
public:
    RegistryHandle() = default;
    ~RegistryHandle() { reset(); }
    RegistryHandle(const RegistryHandle&) = delete;
    RegistryHandle& operator=(const RegistryHandle&) = delete;
    RegistryHandle(RegistryHandle&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
    RegistryHandle& operator=(RegistryHandle&& other) noexcept {
        if (this != &other) {
            reset();
            key_ = std::exchange(other.key_, nullptr);
        }
        return *this;
    }

    void reset() {
        if (HKEY key = std::exchange(key_, nullptr)) RegCloseKey(key);
    }
    // Closes what is held, then lends the slot to RegOpenKeyExA or RegCreateKeyExA.
    PHKEY put() {
        reset();
        return &key_;
    }
    HKEY get() const { return key_; }
    explicit operator bool() const { return key_ != nullptr; }

private:
    HKEY key_ = nullptr;
};
