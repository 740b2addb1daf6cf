// The owner of an ADRLIST built for IAddrBook::ResolveName: the list is one
// MAPI buffer and each entry's property values another, so that ResolveName
// can replace an entry's values with its own. Frees the entries' values, then
// the list.
#pragma once

#include <cstring>
#include <utility>

#include "platform/mapi.h"

class AddressList {
public:
    AddressList() = default;
    ~AddressList() { reset(); }
    AddressList(const AddressList&) = delete;
    AddressList& operator=(const AddressList&) = delete;

    // A list of entryCount entries, each without values yet.
    HRESULT allocate(ULONG entryCount) {
        reset();
        LPVOID buffer = nullptr;
        HRESULT result = MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(entryCount)), &buffer);
        if (FAILED(result)) return result;
        std::memset(buffer, 0, CbNewADRLIST(entryCount));
        list_ = static_cast<LPADRLIST>(buffer);
        list_->cEntries = entryCount;
        return S_OK;
    }

    // The values of one entry, in a buffer of their own that the list owns.
    HRESULT allocateValues(ULONG index, ULONG valueCount, LPSPropValue* values) {
        LPVOID buffer = nullptr;
        HRESULT result = MAPIAllocateBuffer(valueCount * sizeof(SPropValue), &buffer);
        if (FAILED(result)) return result;
        std::memset(buffer, 0, valueCount * sizeof(SPropValue));
        ADRENTRY& entry = list_->aEntries[index];
        entry.ulReserved1 = 0;
        entry.cValues = valueCount;
        entry.rgPropVals = static_cast<LPSPropValue>(buffer);
        *values = entry.rgPropVals;
        return S_OK;
    }

    void reset() {
        LPADRLIST old = std::exchange(list_, nullptr);
        if (!old) return;
        for (ULONG index = 0; index < old->cEntries; ++index) {
            if (old->aEntries[index].rgPropVals) MAPIFreeBuffer(old->aEntries[index].rgPropVals);
        }
        MAPIFreeBuffer(old);
    }

    LPADRLIST get() const { return list_; }

private:
    LPADRLIST list_ = nullptr;
};
