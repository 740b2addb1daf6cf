// Property values as the emulation keeps them, and their conversion to and
// from SPropValue arrays in MAPI buffers.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "mapiemu/mapi.h"

namespace mapiemu {

// One property: its full tag and its value. Texts and binaries live in
// `bytes` (a PT_STRING8 text without its NUL, a PT_UNICODE one in UTF-8), numbers in `number`, a
// PT_SYSTIME in `time` (100-ns intervals since 1601), a PT_ERROR's code in
// `number` as well.
struct Property {
    ULONG tag = PR_NULL;
    LONGLONG number = 0;
    ULONGLONG time = 0;
    std::string bytes;
    std::vector<std::string> values;  // PT_MV_STRING8 / PT_MV_BINARY

    static Property text(ULONG tag, std::string value);
    static Property binary(ULONG tag, std::string value);
    static Property integer(ULONG tag, LONG value);
    static Property boolean(ULONG tag, bool value);
    static Property systime(ULONG tag, ULONGLONG value);
    static Property error(ULONG propId, SCODE code);

    // Converts a caller's value; false for a type the emulation does not keep.
    static bool fromValue(const SPropValue& value, Property& out);
};

// A property value array in one MAPI buffer: the array is the parent, texts
// and binaries are MAPIAllocateMore pieces of it.
HRESULT allocatePropertyArray(const std::vector<Property>& properties, LPSPropValue* out);

// Fills one value inside an existing buffer; its pieces go with `parent`.
HRESULT copyProperty(const Property& property, SPropValue& value, void* parent);

// The properties of one object, keyed by property id (one type per id).
class PropertyBag {
public:
    void set(Property property);
    void remove(ULONG tag);
    const Property* find(ULONG tag) const;  // matches id and type (PT_UNSPECIFIED: any type)
    std::vector<Property> all() const;
    std::vector<ULONG> tags() const;
    bool empty() const { return properties_.empty(); }

    // IMAPIProp::GetProps over this bag, with PT_ERROR values and
    // MAPI_W_ERRORS_RETURNED for missing properties, and every property for a
    // null tag array.
    HRESULT getProps(LPSPropTagArray tags, ULONG flags, ULONG* count, LPSPropValue* values) const;

private:
    std::map<ULONG, Property> properties_;
};

// What the store answers for a PT_UNICODE tag whose text it keeps as
// PT_STRING8: the same text, widened from the ANSI code page. None for any
// other tag, or when the bag lacks the text.
std::optional<Property> unicodeViewOf(const PropertyBag& properties, ULONG tag);

// 100-ns intervals since 1601 for now.
ULONGLONG currentFileTime();

}  // namespace mapiemu
