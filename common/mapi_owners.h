// Single owners for what MAPI hands out: an object (Release once), a buffer
// (MAPIFreeBuffer once), a row set (FreeProws once). Shared by both
// deliverables, so a failure path never has anything to free by hand.
#pragma once

#include <utility>

#include "platform/mapi.h"

template <class Interface>
class MapiObject {
public:
    MapiObject() = default;
    explicit MapiObject(Interface* object) : object_(object) {}
    ~MapiObject() { reset(); }
    MapiObject(const MapiObject&) = delete;
    MapiObject& operator=(const MapiObject&) = delete;
    MapiObject(MapiObject&& other) noexcept : object_(other.release()) {}
    MapiObject& operator=(MapiObject&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    void reset(Interface* object = nullptr) {
        Interface* old = object_;
        object_ = object;
        if (old) old->Release();
    }
    // Releases what is held, then lends the slot to a MAPI call that fills it.
    Interface** put() {
        reset();
        return &object_;
    }
    // The same slot as the LPUNKNOWN* that OpenEntry and OpenProperty take.
    LPUNKNOWN* putUnknown() { return reinterpret_cast<LPUNKNOWN*>(put()); }
    Interface* release() { return std::exchange(object_, nullptr); }
    Interface* get() const { return object_; }
    Interface* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    Interface* object_ = nullptr;
};

template <class Contents>
class MapiBuffer {
public:
    MapiBuffer() = default;
    explicit MapiBuffer(Contents* buffer) : buffer_(buffer) {}
    ~MapiBuffer() { reset(); }
    MapiBuffer(const MapiBuffer&) = delete;
    MapiBuffer& operator=(const MapiBuffer&) = delete;
    MapiBuffer(MapiBuffer&& other) noexcept : buffer_(other.release()) {}
    MapiBuffer& operator=(MapiBuffer&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    void reset(Contents* buffer = nullptr) {
        Contents* old = buffer_;
        buffer_ = buffer;
        if (old) MAPIFreeBuffer(old);
    }
    Contents** put() {
        reset();
        return &buffer_;
    }
    Contents* release() { return std::exchange(buffer_, nullptr); }
    Contents* get() const { return buffer_; }
    Contents* operator->() const { return buffer_; }
    explicit operator bool() const { return buffer_ != nullptr; }

private:
    Contents* buffer_ = nullptr;
};

class RowSet {
public:
    RowSet() = default;
    ~RowSet() { reset(); }
    RowSet(const RowSet&) = delete;
    RowSet& operator=(const RowSet&) = delete;
    RowSet(RowSet&& other) noexcept : rows_(other.release()) {}
    RowSet& operator=(RowSet&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    void reset(LPSRowSet rows = nullptr) {
        LPSRowSet old = rows_;
        rows_ = rows;
        if (old) FreeProws(old);
    }
    LPSRowSet* put() {
        reset();
        return &rows_;
    }
    LPSRowSet release() { return std::exchange(rows_, nullptr); }
    LPSRowSet get() const { return rows_; }
    LPSRowSet operator->() const { return rows_; }
    explicit operator bool() const { return rows_ != nullptr; }
    ULONG count() const { return rows_ ? rows_->cRows : 0; }
    const SRow& operator[](ULONG index) const { return rows_->aRow[index]; }

private:
    LPSRowSet rows_ = nullptr;
};
