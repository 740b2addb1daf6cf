// IMAPIProp's property traffic over a PropertyBag: GetProps with the
// provider's limit on large values, GetPropList, SetProps and DeleteProps
// with their problem arrays.
#pragma once

#include <functional>

#include "emulation/core/properties.h"

namespace mapiemu {

// Texts and binaries longer than this come back from GetProps as
// MAPI_E_NOT_ENOUGH_MEMORY; OpenProperty streams them, as Exchange does.
inline constexpr size_t kLargePropertyLimit = 16 * 1024;

// GetProps: the requested values in order (every property for null tags),
// missing ones as PT_ERROR MAPI_E_NOT_FOUND, MAPI_W_ERRORS_RETURNED when any
// value is an error.
HRESULT answerGetProps(const PropertyBag& properties, LPSPropTagArray tags, ULONG* count, LPSPropValue* values);

HRESULT answerGetPropList(const PropertyBag& properties, LPSPropTagArray* tags);

// Whether a property is the provider's to compute, never the caller's to set.
using IsComputed = std::function<bool(ULONG tag)>;

// SetProps into `properties`: computed ones and types the store cannot keep
// are reported in the problem array (when asked for), the rest are set.
HRESULT applySetProps(PropertyBag& properties, ULONG count, LPSPropValue values, const IsComputed& isComputed,
                      LPSPropProblemArray* problems);

// An entry identifier in a new MAPI buffer, as OpenEntry's callers free it.
HRESULT allocateEntryId(const std::string& bytes, ULONG* size, LPENTRYID* entryId);

HRESULT applyDeleteProps(PropertyBag& properties, LPSPropTagArray tags, const IsComputed& isComputed,
                         LPSPropProblemArray* problems);

}  // namespace mapiemu
