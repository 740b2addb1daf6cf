/*
 * Opens a property's value as a stream, either read on demand from an attachment's bytes or held
 * in memory as a copy. Both functions check pointers, flags and interface before they create
 * anything, and they return the reason in the failure text for the caller to record. After the
 * pointer check the output is null until a stream exists. Changes to an in-memory stream reach the
 * property only through the commit handler, which passes a new Property to onCommit.
 */
#include "emulation/exchange/property_streams.h"

#include "emulation/core/memory_stream.h"
#include "emulation/core/object.h"
#include "emulation/core/stream.h"
#include "emulation/win32/code_page.h"

namespace mapiemu {

namespace {

// Reads attachment bytes in place, without loading them all. Sharing ownership of the bytes keeps
// them available after the object that opened the stream is gone. Each read brings its own offset,
// so no position is kept here.
class BytesStream : public Stream {
public:
    explicit BytesStream(std::shared_ptr<const AttachmentBytes> bytes) : Stream(STGM_READ), bytes_(std::move(bytes)) {}

protected:
    HRESULT readAt(ULONGLONG offset, void* into, ULONG count, ULONG& read) override {
        size_t got = 0;
        read = 0;
        if (!bytes_->read(offset, static_cast<char*>(into), count, got))
            return lastError_.fail(STG_E_READFAULT, "The attachment's bytes could not be read from its message file.");
        // The cast loses nothing, because at most count bytes are read and count is itself a
        // ULONG.
        read = static_cast<ULONG>(got);
        return S_OK;
    }
    HRESULT writeAt(ULONGLONG, const void*, ULONG) override {
        return lastError_.fail(STG_E_ACCESSDENIED, "The stream was opened for reading only.");
    }
    HRESULT currentSize(ULONGLONG& size) override {
        size = bytes_->size();
        return S_OK;
    }
    HRESULT resize(ULONGLONG) override {
        return lastError_.fail(STG_E_ACCESSDENIED, "The stream was opened for reading only.");
    }
    // Succeeds because a read-only stream has nothing to commit.
    HRESULT commitChanges() override { return S_OK; }

private:
    std::shared_ptr<const AttachmentBytes> bytes_;
};

}  // namespace

HRESULT openBytesStream(std::shared_ptr<const AttachmentBytes> bytes, LPCIID lpiid, ULONG ulFlags,
                        LPUNKNOWN* lppUnk, std::string& failure) {
    if (!lppUnk || !lpiid) {
        failure = "OpenProperty: a missing argument.";
        return MAPI_E_INVALID_PARAMETER;
    }
    *lppUnk = nullptr;
    // The accepted flags do not alter the result: the stream is read-only whichever of them are
    // passed.
    if (ulFlags & ~(MAPI_CREATE | MAPI_MODIFY | MAPI_DEFERRED_ERRORS | MAPI_BEST_ACCESS)) {
        failure = "OpenProperty: unknown flags.";
        return MAPI_E_UNKNOWN_FLAGS;
    }
    // IStream derives from ISequentialStream, so one object serves both requests.
    if (!sameIid(*lpiid, IID_IStream) && !sameIid(*lpiid, IID_ISequentialStream)) {
        failure = "OpenProperty: this property opens only as an IStream.";
        return MAPI_E_INTERFACE_NOT_SUPPORTED;
    }
    *lppUnk = new BytesStream(std::move(bytes));
    return S_OK;
}

// The bag is needed only during this call, as the stream works on a copy of the value. onCommit is
// kept by a writable stream, so whatever it refers to must live as long as that stream.
HRESULT openPropertyStream(const PropertyBag& properties, ULONG tag, LPCIID lpiid, ULONG ulFlags, bool writable,
                           std::function<void(const Property&)> onCommit, LPUNKNOWN* lppUnk, std::string& failure) {
    if (!lppUnk || !lpiid) {
        failure = "OpenProperty: a missing argument.";
        return MAPI_E_INVALID_PARAMETER;
    }
    *lppUnk = nullptr;
    if (ulFlags & ~(MAPI_CREATE | MAPI_MODIFY | MAPI_DEFERRED_ERRORS | MAPI_BEST_ACCESS)) {
        failure = "OpenProperty: unknown flags.";
        return MAPI_E_UNKNOWN_FLAGS;
    }
    if ((ulFlags & MAPI_CREATE) && !(ulFlags & MAPI_MODIFY)) {
        failure = "OpenProperty: MAPI_CREATE needs MAPI_MODIFY.";
        return MAPI_E_INVALID_PARAMETER;
    }
    if (!sameIid(*lpiid, IID_IStream) && !sameIid(*lpiid, IID_ISequentialStream)) {
        failure = "OpenProperty: this property opens only as an IStream.";
        return MAPI_E_INTERFACE_NOT_SUPPORTED;
    }
    ULONG type = PROP_TYPE(tag);
    // Handled before the type check below, which would refuse PT_UNICODE. MAPI_BEST_ACCESS is
    // accepted and simply yields a read-only stream.
    if (type == PT_UNICODE) {
        // The store keeps 8-bit texts: their wide form is there to read only.
        if (ulFlags & (MAPI_MODIFY | MAPI_CREATE)) {
            failure = "OpenProperty: this store keeps 8-bit texts.";
            return MAPI_E_BAD_CHARWIDTH;
        }
        std::optional<Property> view = unicodeViewOf(properties, tag);
        if (!view) {
            failure = "OpenProperty: the property does not exist.";
            return MAPI_E_NOT_FOUND;
        }
        std::u16string wide = utf16OfUtf8(view->bytes);
        // The stream carries raw UTF-16 code units without a terminator: "abc" becomes 3 units, or
        // 6 bytes.
        std::string contents(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(char16_t));
        *lppUnk = new MemoryStream(std::move(contents), false);
        return S_OK;
    }
    if (type != PT_STRING8 && type != PT_BINARY) {
        failure = "OpenProperty: only texts and binaries open as streams.";
        return MAPI_E_NO_SUPPORT;
    }
    // MAPI_BEST_ACCESS settles for reading when the object is read-only, whereas an explicit
    // MAPI_MODIFY fails just below.
    bool modify = (ulFlags & MAPI_MODIFY) || ((ulFlags & MAPI_BEST_ACCESS) && writable);
    if ((ulFlags & MAPI_MODIFY) && !writable) {
        failure = "OpenProperty: the object was opened read-only.";
        return MAPI_E_NO_ACCESS;
    }
    const Property* existing = properties.find(tag);
    if (!existing && !(ulFlags & MAPI_CREATE)) {
        failure = "OpenProperty: the property does not exist.";
        return MAPI_E_NOT_FOUND;
    }
    // MAPI_CREATE starts from empty contents even if the property exists. The old value stays in
    // the bag until a commit replaces it.
    std::string contents = (existing && !(ulFlags & MAPI_CREATE)) ? existing->bytes : std::string();
    CommitHandler commit;
    if (modify) {
        // Runs after this function has returned, so it captures tag, type and onCommit by value.
        commit = [tag, type, onCommit](const std::string& written) {
            // Works on a copy because one trailing zero may be cut from a text: the 3 bytes "Hi\0"
            // are kept as "Hi". Binaries keep their zeros.
            std::string value = written;
            // Writers of a text stream sometimes include its terminator.
            if (type == PT_STRING8 && !value.empty() && value.back() == '\0') value.pop_back();
            onCommit(type == PT_STRING8 ? Property::text(tag, value) : Property::binary(tag, value));
            return S_OK;
        };
    }
    *lppUnk = new MemoryStream(std::move(contents), modify, std::move(commit));
    return S_OK;
}

}  // namespace mapiemu
