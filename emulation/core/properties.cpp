/*
 * Moves property values between callers' SPropValue structures, the owned Property form and MAPI
 * buffers, and answers GetProps from a bag. Property::fromValue copies a caller's value in, and
 * copyProperty writes one out as pieces of a parent buffer. allocatePropertyArray makes that
 * parent and frees it if any value fails. PropertyBag::getProps collects one answer per requested
 * tag and hands the list to it. The switches in fromValue and copyProperty must agree on which
 * Property field holds each type.
 */
#include "emulation/core/properties.h"
#include "emulation/core/file_time.h"

#include <chrono>
#include <cstring>

#include "emulation/win32/code_page.h"

namespace mapiemu {

namespace {

std::string bytesOf(const void* data, size_t size) {
    // The size test lets a null pointer through when the length is zero.
    return size ? std::string(static_cast<const char*>(data), size) : std::string();
}

// A copy of `bytes` as a MAPIAllocateMore piece of `parent`; `terminate`
// adds the NUL of a text.
HRESULT copyBytes(const std::string& bytes, bool terminate, void* parent, void** out) {
    ULONG size = static_cast<ULONG>(bytes.size() + (terminate ? 1 : 0));
    // Asks for at least one byte, so an empty binary still gets a piece of its own, with its
    // length given as 0 by the caller.
    HRESULT result = MAPIAllocateMore(size ? size : 1, parent, out);
    if (FAILED(result)) return result;
    if (!bytes.empty()) std::memcpy(*out, bytes.data(), bytes.size());
    if (terminate) static_cast<char*>(*out)[bytes.size()] = '\0';
    return S_OK;
}

}  // namespace

Property Property::text(ULONG tag, std::string value) {
    Property property;
    property.tag = tag;
    property.bytes = std::move(value);
    return property;
}

// Binaries and texts share the `bytes` field, and only the tag tells them apart. The string may
// therefore hold embedded NULs.
Property Property::binary(ULONG tag, std::string value) { return text(tag, std::move(value)); }

Property Property::integer(ULONG tag, LONG value) {
    Property property;
    property.tag = tag;
    property.number = value;
    return property;
}

Property Property::boolean(ULONG tag, bool value) { return integer(tag, value ? 1 : 0); }

Property Property::systime(ULONG tag, ULONGLONG value) {
    Property property;
    property.tag = tag;
    property.time = value;
    return property;
}

Property Property::error(ULONG propId, SCODE code) {
    Property property;
    // Takes a bare id and builds the tag itself: id 0x3001 becomes 0x3001000A, PT_ERROR being
    // 0x000A.
    property.tag = PROP_TAG(PT_ERROR, propId);
    property.number = code;
    return property;
}

// Builds the result in a local and moves it out at the end, so `out` is untouched when false is
// returned. Strings and arrays are copied, so the Property does not depend on the caller's memory
// afterwards.
bool Property::fromValue(const SPropValue& value, Property& out) {
    Property property;
    property.tag = value.ulPropTag;
    switch (PROP_TYPE(value.ulPropTag)) {
    case PT_NULL:
        break;
    case PT_I2:
        property.number = value.Value.i;
        break;
    case PT_LONG:
        property.number = value.Value.l;
        break;
    case PT_ERROR:
        property.number = value.Value.err;
        break;
    case PT_BOOLEAN:
        property.number = value.Value.b ? 1 : 0;
        break;
    case PT_I8:
        property.number = value.Value.li.QuadPart;
        break;
    case PT_CURRENCY:
        property.number = value.Value.cur.int64;
        break;
    case PT_DOUBLE:
    case PT_APPTIME:
        static_assert(sizeof(double) == sizeof(LONGLONG));
        // Keeps the bit pattern, not the numeric value: 1.0 is stored as 0x3FF0000000000000.
        // Whoever reads `number` for these types must copy the bits back rather than cast.
        std::memcpy(&property.number, &value.Value.dbl, sizeof(double));
        break;
    case PT_R4: {
        // Widening to double gives PT_R4 the same stored form as PT_DOUBLE, and it is exact, so
        // narrowing in copyProperty restores the original float.
        double widened = value.Value.flt;
        std::memcpy(&property.number, &widened, sizeof(double));
        break;
    }
    case PT_SYSTIME:
        // Joins the two 32-bit halves: high 1 and low 2 give 0x100000002. The cast must come
        // before the shift, which would otherwise be done on a 32-bit value.
        property.time = (static_cast<ULONGLONG>(value.Value.ft.dwHighDateTime) << 32) | value.Value.ft.dwLowDateTime;
        break;
    case PT_STRING8:
        if (!value.Value.lpszA) return false;
        property.bytes = value.Value.lpszA;
        break;
    case PT_BINARY:
        // A null pointer is accepted only with a zero count; the multi-valued cases below follow
        // the same rule, and for their elements too.
        if (value.Value.bin.cb && !value.Value.bin.lpb) return false;
        property.bytes = bytesOf(value.Value.bin.lpb, value.Value.bin.cb);
        break;
    case PT_CLSID:
        if (!value.Value.lpguid) return false;
        property.bytes = bytesOf(value.Value.lpguid, sizeof(GUID));
        break;
    case PT_MV_STRING8:
        if (value.Value.MVszA.cValues && !value.Value.MVszA.lppszA) return false;
        for (ULONG i = 0; i < value.Value.MVszA.cValues; ++i) {
            if (!value.Value.MVszA.lppszA[i]) return false;
            property.values.emplace_back(value.Value.MVszA.lppszA[i]);
        }
        break;
    case PT_MV_BINARY:
        if (value.Value.MVbin.cValues && !value.Value.MVbin.lpbin) return false;
        for (ULONG i = 0; i < value.Value.MVbin.cValues; ++i) {
            const SBinary& item = value.Value.MVbin.lpbin[i];
            if (item.cb && !item.lpb) return false;
            property.values.push_back(bytesOf(item.lpb, item.cb));
        }
        break;
    case PT_MV_LONG:
        if (value.Value.MVl.cValues && !value.Value.MVl.lpl) return false;
        for (ULONG i = 0; i < value.Value.MVl.cValues; ++i)
            property.values.push_back(bytesOf(&value.Value.MVl.lpl[i], sizeof(LONG)));
        break;
    // PT_UNICODE ends up here as well: wide texts are not taken in, although copyProperty can
    // write them out.
    default:
        return false;
    }
    out = std::move(property);
    return true;
}

HRESULT copyProperty(const Property& property, SPropValue& value, void* parent) {
    value.ulPropTag = property.tag;
    value.dwAlignPad = 0;
    // Clears the whole union first, so a narrow member such as a short, or a PT_NULL with no
    // member at all, leaves no stray bytes behind.
    std::memset(&value.Value, 0, sizeof(value.Value));
    switch (PROP_TYPE(property.tag)) {
    case PT_NULL:
        return S_OK;
    case PT_I2:
        value.Value.i = static_cast<short>(property.number);
        return S_OK;
    case PT_LONG:
        value.Value.l = static_cast<LONG>(property.number);
        return S_OK;
    case PT_ERROR:
        value.Value.err = static_cast<SCODE>(property.number);
        return S_OK;
    case PT_BOOLEAN:
        value.Value.b = property.number ? 1 : 0;
        return S_OK;
    case PT_I8:
        value.Value.li.QuadPart = property.number;
        return S_OK;
    case PT_CURRENCY:
        value.Value.cur.int64 = property.number;
        return S_OK;
    case PT_DOUBLE:
    case PT_APPTIME:
        std::memcpy(&value.Value.dbl, &property.number, sizeof(double));
        return S_OK;
    case PT_R4: {
        double widened;
        std::memcpy(&widened, &property.number, sizeof(double));
        value.Value.flt = static_cast<float>(widened);
        return S_OK;
    }
    case PT_SYSTIME:
        value.Value.ft.dwLowDateTime = static_cast<DWORD>(property.time);
        value.Value.ft.dwHighDateTime = static_cast<DWORD>(property.time >> 32);
        return S_OK;
    // The text gets its NUL back here, since `bytes` is kept without one.
    case PT_STRING8: {
        void* text = nullptr;
        HRESULT result = copyBytes(property.bytes, true, parent, &text);
        value.Value.lpszA = static_cast<LPSTR>(text);
        return result;
    }
    case PT_UNICODE: {
        // Sizes below are in UTF-16 units, not characters: a character outside the basic plane
        // takes two units, and one more is added for the NUL.
        std::u16string wide = utf16OfUtf8(property.bytes);
        void* text = nullptr;
        HRESULT result = MAPIAllocateMore(static_cast<ULONG>((wide.size() + 1) * sizeof(WCHAR)), parent, &text);
        if (FAILED(result)) return result;
        if (!wide.empty()) std::memcpy(text, wide.data(), wide.size() * sizeof(WCHAR));
        static_cast<WCHAR*>(text)[wide.size()] = 0;
        value.Value.lpszW = static_cast<LPWSTR>(text);
        return S_OK;
    }
    case PT_BINARY: {
        void* bytes = nullptr;
        HRESULT result = copyBytes(property.bytes, false, parent, &bytes);
        value.Value.bin.cb = static_cast<ULONG>(property.bytes.size());
        value.Value.bin.lpb = static_cast<LPBYTE>(bytes);
        return result;
    }
    case PT_CLSID: {
        // A caller reads a full GUID through the pointer, so any other length is refused instead
        // of handing out a short piece.
        if (property.bytes.size() != sizeof(GUID)) return MAPI_E_CORRUPT_DATA;
        void* guid = nullptr;
        HRESULT result = copyBytes(property.bytes, false, parent, &guid);
        value.Value.lpguid = static_cast<LPGUID>(guid);
        return result;
    }
    case PT_MV_STRING8: {
        void* array = nullptr;
        ULONG count = static_cast<ULONG>(property.values.size());
        // The pointer array and each text are pieces of `parent`, not of each other. When a later
        // text fails, what was allocated so far stays attached to `parent` and goes when that is
        // freed.
        HRESULT result = MAPIAllocateMore(sizeof(LPSTR) * (count ? count : 1), parent, &array);
        if (FAILED(result)) return result;
        auto* texts = static_cast<LPSTR*>(array);
        for (ULONG i = 0; i < count; ++i) {
            void* text = nullptr;
            result = copyBytes(property.values[i], true, parent, &text);
            if (FAILED(result)) return result;
            texts[i] = static_cast<LPSTR>(text);
        }
        // Set only after every element is filled, so a value that failed halfway still shows the
        // zero count and null pointer from the memset.
        value.Value.MVszA.cValues = count;
        value.Value.MVszA.lppszA = texts;
        return S_OK;
    }
    case PT_MV_BINARY: {
        void* array = nullptr;
        ULONG count = static_cast<ULONG>(property.values.size());
        HRESULT result = MAPIAllocateMore(sizeof(SBinary) * (count ? count : 1), parent, &array);
        if (FAILED(result)) return result;
        auto* binaries = static_cast<SBinary*>(array);
        for (ULONG i = 0; i < count; ++i) {
            void* bytes = nullptr;
            result = copyBytes(property.values[i], false, parent, &bytes);
            if (FAILED(result)) return result;
            binaries[i].cb = static_cast<ULONG>(property.values[i].size());
            binaries[i].lpb = static_cast<LPBYTE>(bytes);
        }
        value.Value.MVbin.cValues = count;
        value.Value.MVbin.lpbin = binaries;
        return S_OK;
    }
    case PT_MV_LONG: {
        void* array = nullptr;
        ULONG count = static_cast<ULONG>(property.values.size());
        HRESULT result = MAPIAllocateMore(sizeof(LONG) * (count ? count : 1), parent, &array);
        if (FAILED(result)) return result;
        auto* numbers = static_cast<LONG*>(array);
        for (ULONG i = 0; i < count; ++i) {
            // The stored strings have no type of their own, so the length is checked before their
            // bytes are copied as a number.
            if (property.values[i].size() != sizeof(LONG)) return MAPI_E_CORRUPT_DATA;
            std::memcpy(&numbers[i], property.values[i].data(), sizeof(LONG));
        }
        value.Value.MVl.cValues = count;
        value.Value.MVl.lpl = numbers;
        return S_OK;
    }
    default:
        return MAPI_E_INVALID_TYPE;
    }
}

HRESULT allocatePropertyArray(const std::vector<Property>& properties, LPSPropValue* out) {
    if (!out) return MAPI_E_INVALID_PARAMETER;
    *out = nullptr;
    void* buffer = nullptr;
    size_t count = properties.size();
    // An empty list still yields a real buffer, so success always gives the caller a pointer to
    // free.
    HRESULT result = MAPIAllocateBuffer(static_cast<ULONG>(sizeof(SPropValue) * (count ? count : 1)), &buffer);
    if (FAILED(result)) return result;
    auto* values = static_cast<LPSPropValue>(buffer);
    for (size_t i = 0; i < count; ++i) {
        result = copyProperty(properties[i], values[i], buffer);
        if (FAILED(result)) {
            // Frees the array together with the pieces of the values already copied; `*out` is
            // still null at this point.
            MAPIFreeBuffer(buffer);
            return result;
        }
    }
    *out = values;
    return S_OK;
}

void PropertyBag::set(Property property) {
    // The key is the id without the type, so setting a binary under an id that held a text
    // replaces the text.
    ULONG id = PROP_ID(property.tag);
    properties_[id] = std::move(property);
}

void PropertyBag::remove(ULONG tag) {
    // Because find also checks the type, a tag with the right id but another type removes nothing,
    // while PT_UNSPECIFIED removes whatever is there.
    if (find(tag)) properties_.erase(PROP_ID(tag));
}

const Property* PropertyBag::find(ULONG tag) const {
    auto found = properties_.find(PROP_ID(tag));
    if (found == properties_.end()) return nullptr;
    ULONG wanted = PROP_TYPE(tag);
    // A stored PT_ERROR entry is therefore found only by asking for PT_ERROR or PT_UNSPECIFIED.
    if (wanted != PT_UNSPECIFIED && wanted != PROP_TYPE(found->second.tag)) return nullptr;
    return &found->second;
}

std::vector<Property> PropertyBag::all() const {
    std::vector<Property> properties;
    properties.reserve(properties_.size());
    // The map is ordered by id, so all and tags both list properties in ascending id order and
    // their positions correspond.
    for (const auto& entry : properties_) properties.push_back(entry.second);
    return properties;
}

std::vector<ULONG> PropertyBag::tags() const {
    std::vector<ULONG> tags;
    tags.reserve(properties_.size());
    for (const auto& entry : properties_) tags.push_back(entry.second.tag);
    return tags;
}

HRESULT PropertyBag::getProps(LPSPropTagArray tags, ULONG flags, ULONG* count, LPSPropValue* values) const {
    if (!count || !values) return MAPI_E_INVALID_PARAMETER;
    *count = 0;
    *values = nullptr;
    if (flags & MAPI_UNICODE) return MAPI_E_BAD_CHARWIDTH;
    if (flags) return MAPI_E_UNKNOWN_FLAGS;
    if (!tags) {
        std::vector<Property> everything = all();
        HRESULT result = allocatePropertyArray(everything, values);
        // The count is set only once the array exists, so a failed call leaves a zero count beside
        // the null pointer.
        if (SUCCEEDED(result)) *count = static_cast<ULONG>(everything.size());
        return result;
    }
    std::vector<Property> answer;
    answer.reserve(tags->cValues);
    bool missing = false;
    for (ULONG i = 0; i < tags->cValues; ++i) {
        ULONG tag = tags->aulPropTag[i];
        const Property* property = find(tag);
        // Declared outside the `if` because `property` may point into it until the answer has been
        // copied below.
        std::optional<Property> view;
        if (!property && (view = unicodeViewOf(*this, tag))) property = &*view;
        // A property that cannot be given out keeps its own error whatever type is asked for.
        const Property* failed = find(PROP_TAG(PT_ERROR, PROP_ID(tag)));
        // A PT_UNSPECIFIED lookup can return a stored error, which has to be reported as missing
        // and not as a value.
        if (property && PROP_TYPE(property->tag) != PT_ERROR) {
            answer.push_back(*property);
        } else if (failed) {
            answer.push_back(*failed);
            missing = true;
        } else {
            // A missing property still takes its slot, so answers line up with the requested tags:
            // of three tags with the second missing, the count is 3 and index 1 holds a PT_ERROR.
            answer.push_back(Property::error(PROP_ID(tag), MAPI_E_NOT_FOUND));
            missing = true;
        }
    }
    HRESULT result = allocatePropertyArray(answer, values);
    if (FAILED(result)) return result;
    *count = static_cast<ULONG>(answer.size());
    // The warning is a success code: the array is valid, and the caller must free it in both
    // cases.
    return missing ? MAPI_W_ERRORS_RETURNED : S_OK;
}

std::optional<Property> unicodeViewOf(const PropertyBag& properties, ULONG tag) {
    if (PROP_TYPE(tag) != PT_UNICODE) return std::nullopt;
    const Property* text = properties.find(CHANGE_PROP_TYPE(tag, PT_STRING8));
    if (!text) return std::nullopt;
    // The view carries the PT_UNICODE tag, so its bytes must be UTF-8, which copyProperty then
    // turns into UTF-16.
    return Property::text(tag, utf8OfAnsi(text->bytes));
}

ULONGLONG currentFileTime() {
    auto sinceUnixEpoch = std::chrono::system_clock::now().time_since_epoch();
    // Dividing nanoseconds by 100 gives file-time units: one second after the Unix epoch is
    // 10,000,000 intervals. The constant then moves the origin back to 1601.
    auto intervals = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceUnixEpoch).count() / 100;
    return static_cast<ULONGLONG>(intervals) + kFileTimeOfUnixEpoch;
}

}  // namespace mapiemu
