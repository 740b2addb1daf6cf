/*
 * Turns a PropertyBag into the arrays that MAPI callers receive, and applies their arrays to a
 * bag. Reads replace a missing or oversized value with an error entry instead of failing the call.
 * Writes work in the same spirit: each refused property becomes a Problem, the loop goes on, and
 * handOutProblems builds the report at the end. Buffers allocated here belong to the caller, who
 * frees them with MAPIFreeBuffer.
 */
#include "emulation/exchange/prop_values.h"

#include <cstring>

namespace mapiemu {

namespace {

bool isLarge(const Property& property) {
    ULONG type = PROP_TYPE(property.tag);
    // The limit itself still passes: 16384 bytes are returned, 16385 are not. Other property types
    // never count as large.
    return (type == PT_STRING8 || type == PT_BINARY) && property.bytes.size() > kLargePropertyLimit;
}

Property answerFor(const PropertyBag& properties, ULONG tag) {
    const Property* found = properties.find(tag);
    if (!found) {
        // The wide form of a text is as large as the text itself.
        std::optional<Property> view = unicodeViewOf(properties, tag);
        if (!view) return Property::error(PROP_ID(tag), MAPI_E_NOT_FOUND);
        // Measures the stored 8-bit text, not its UTF-16 form, so a 10000-byte text passes
        // although its wide form may take 20000 bytes. The dereference relies on a view existing
        // only where the PT_STRING8 property does.
        if (isLarge(*properties.find(CHANGE_PROP_TYPE(tag, PT_STRING8))))
            return Property::error(PROP_ID(tag), MAPI_E_NOT_ENOUGH_MEMORY);
        return *view;
    }
    if (isLarge(*found)) return Property::error(PROP_ID(tag), MAPI_E_NOT_ENOUGH_MEMORY);
    return *found;
}

struct Problem {
    // Position in the caller's array, so that the caller can tell which entry was refused.
    ULONG index;
    ULONG tag;
    SCODE code;
};

HRESULT handOutProblems(const std::vector<Problem>& found, LPSPropProblemArray* problems) {
    // A caller who passes no place for problems gets S_OK and never hears of refused properties.
    if (!problems) return S_OK;
    *problems = nullptr;
    if (found.empty()) return S_OK;
    void* buffer = nullptr;
    // Counts from the offset of aProblem because the declared structure already contains array
    // space. With 4-byte fields, two problems need 4 + 2 * 12 = 28 bytes.
    ULONG size = static_cast<ULONG>(offsetof(SPropProblemArray, aProblem) + found.size() * sizeof(SPropProblem));
    HRESULT result = MAPIAllocateBuffer(size, &buffer);
    // The bag has already been changed by now, and a failed allocation does not undo that.
    if (FAILED(result)) return result;
    auto* array = static_cast<LPSPropProblemArray>(buffer);
    array->cProblem = static_cast<ULONG>(found.size());
    for (size_t i = 0; i < found.size(); ++i) array->aProblem[i] = {found[i].index, found[i].tag, found[i].code};
    *problems = array;
    return S_OK;
}

}  // namespace

HRESULT answerGetProps(const PropertyBag& properties, LPSPropTagArray tags, ULONG* count, LPSPropValue* values) {
    std::vector<Property> answers;
    if (tags) {
        // One answer for each requested tag, in the same order, so callers can index the result by
        // their own tag positions; a repeated tag is answered twice.
        for (ULONG i = 0; i < tags->cValues; ++i) answers.push_back(answerFor(properties, tags->aulPropTag[i]));
    } else {
        for (const Property& property : properties.all())
            answers.push_back(isLarge(property) ? Property::error(PROP_ID(property.tag), MAPI_E_NOT_ENOUGH_MEMORY)
                                                : property);
    }
    HRESULT result = allocatePropertyArray(answers, values);
    if (FAILED(result)) return result;
    *count = static_cast<ULONG>(answers.size());
    // A single error entry is enough for the warning, which still counts as success, so the values
    // are delivered with it.
    for (const Property& answer : answers)
        if (PROP_TYPE(answer.tag) == PT_ERROR) return MAPI_W_ERRORS_RETURNED;
    return S_OK;
}

HRESULT answerGetPropList(const PropertyBag& properties, LPSPropTagArray* tags) {
    // Large properties are listed under their ordinary tags; the size limit applies to values
    // only.
    std::vector<ULONG> all = properties.tags();
    void* buffer = nullptr;
    HRESULT result = MAPIAllocateBuffer(static_cast<ULONG>(CbNewSPropTagArray(all.size())), &buffer);
    if (FAILED(result)) return result;
    auto* array = static_cast<LPSPropTagArray>(buffer);
    array->cValues = static_cast<ULONG>(all.size());
    for (size_t i = 0; i < all.size(); ++i) array->aulPropTag[i] = all[i];
    *tags = array;
    return S_OK;
}

HRESULT applySetProps(PropertyBag& properties, ULONG count, LPSPropValue values, const IsComputed& isComputed,
                      LPSPropProblemArray* problems) {
    std::vector<Problem> found;
    for (ULONG i = 0; i < count; ++i) {
        const SPropValue& value = values[i];
        ULONG type = PROP_TYPE(value.ulPropTag);
        // These entries carry no value to store and are skipped without a problem, so an array
        // from GetProps that contains PT_ERROR entries can be passed back.
        if (type == PT_ERROR || type == PT_NULL || PROP_ID(value.ulPropTag) == PROP_ID_NULL) continue;
        // Asked before the value is converted, so a computed property is reported as computed even
        // if its value is bad too.
        if (isComputed(value.ulPropTag)) {
            found.push_back({i, value.ulPropTag, MAPI_E_COMPUTED});
            continue;
        }
        Property property;
        if (!Property::fromValue(value, property)) {
            found.push_back({i, value.ulPropTag, MAPI_E_BAD_VALUE});
            continue;
        }
        properties.set(std::move(property));
    }
    return handOutProblems(found, problems);
}

HRESULT allocateEntryId(const std::string& bytes, ULONG* size, LPENTRYID* entryId) {
    void* buffer = nullptr;
    HRESULT result = MAPIAllocateBuffer(static_cast<ULONG>(bytes.size()), &buffer);
    if (FAILED(result)) return result;
    // Copies by length, since an identifier is binary and may contain zero bytes.
    std::memcpy(buffer, bytes.data(), bytes.size());
    *size = static_cast<ULONG>(bytes.size());
    *entryId = static_cast<LPENTRYID>(buffer);
    return S_OK;
}

HRESULT applyDeleteProps(PropertyBag& properties, LPSPropTagArray tags, const IsComputed& isComputed,
                         LPSPropProblemArray* problems) {
    std::vector<Problem> found;
    // The array must not be null here, unlike in answerGetProps. A tag listed twice is removed the
    // first time and reported as MAPI_E_NOT_FOUND the second.
    for (ULONG i = 0; i < tags->cValues; ++i) {
        ULONG tag = tags->aulPropTag[i];
        if (isComputed(tag)) {
            found.push_back({i, tag, MAPI_E_COMPUTED});
        } else if (!properties.find(tag)) {
            found.push_back({i, tag, MAPI_E_NOT_FOUND});
        } else {
            properties.remove(tag);
        }
    }
    return handOutProblems(found, problems);
}

}  // namespace mapiemu
