// Restrictions over rows of properties: checked and deep-copied once, so the
// caller's SRestriction may go away, then evaluated against each row.
#pragma once

#include <functional>

#include "emulation/core/properties.h"

namespace mapiemu {

using RowPredicate = std::function<bool(const PropertyBag&)>;

// S_OK for a restriction the emulation evaluates; MAPI_E_INVALID_PARAMETER
// for a malformed one (a missing value or sub-restriction), MAPI_E_TOO_COMPLEX
// for a kind it does not (RES_SUBRESTRICTION, unknown types).
HRESULT checkRestriction(const SRestriction& restriction);

// Whether a row passes a restriction (RES_AND, RES_OR, RES_NOT, RES_CONTENT,
// RES_PROPERTY, RES_BITMASK, RES_EXIST, RES_SIZE, RES_COMPAREPROPS,
// RES_COMMENT). Call checkRestriction first.
bool rowMatches(const PropertyBag& row, const SRestriction& restriction);

// A deep copy of a checked restriction as a predicate.
RowPredicate restrictionPredicate(const SRestriction& restriction);

// Orders two values of one type: texts without regard to case (as MAPI sorts
// and compares them), binaries byte by byte. False when the types differ or
// cannot be ordered.
bool compareProperties(const Property& left, const Property& right, int& order);

}  // namespace mapiemu
