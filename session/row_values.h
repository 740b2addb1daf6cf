// A value of a table row by its column, trusted only when it carries the tag
// that was asked for: a property the object lacks comes back in its column
// as a PT_ERROR value instead.
#pragma once

#include "platform/mapi.h"

inline const SPropValue* columnValue(const SRow& row, ULONG column, ULONG propTag) {
    if (column >= row.cValues || row.lpProps[column].ulPropTag != propTag) return nullptr;
    return &row.lpProps[column];
}
