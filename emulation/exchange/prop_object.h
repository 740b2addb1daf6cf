// What every emulated Exchange object shares: the logon it belongs to, its
// record of the last failure (kept for the session too), the fault plan's say
// at each method, and IMAPIProp over the properties the object reports.
#pragma once

#include <memory>
#include <string>

#include "emulation/core/faults.h"
#include "emulation/core/last_error.h"
#include "emulation/core/object.h"
#include "emulation/exchange/logon_context.h"
#include "emulation/exchange/prop_values.h"

namespace mapiemu {

// A counted reference as a shared_ptr, for what must keep an object alive
// (a stream writing into it, a table reading it).
template <class Object>
std::shared_ptr<Object> heldReference(Object* object) {
    // Takes a reference of its own, which the deleter gives back with Release when the last
    // shared_ptr copy goes. Without this AddRef the deleter would release a reference that belongs
    // to the caller. The object must not be null.
    object->AddRef();
    return std::shared_ptr<Object>(object, [](Object* held) { held->Release(); });
}

// A derived class supplies currentProperties and overrides whichever refusing methods it can
// really carry out. Methods follow one pattern: ask the fault plan, check the arguments, do the
// work, and send each failure through fail so that GetLastError can explain it.
template <class Interface>
class PropObject : public ComObject<Interface> {
public:
    // Calls plannedFault directly because enter would record a planned failure through fail. The
    // answer comes from this object's own record, not from the copy kept in the context.
    HRESULT GetLastError(HRESULT hResult, ULONG ulFlags, LPMAPIERROR* lppMAPIError) override {
        // Asking the plan must not overwrite the failure being asked about.
        HRESULT planned = plannedFault((interfaceName_ + "::GetLastError").c_str());
        if (FAILED(planned)) return planned;
        return lastError_.get(hResult, ulFlags, lppMAPIError);
    }

    // Stores and folders apply every change at once.
    HRESULT SaveChanges(ULONG ulFlags) override {
        HRESULT planned = enter("SaveChanges");
        if (FAILED(planned)) return planned;
        // The four accepted flags pass the check but change nothing here, since there is nothing
        // pending to save.
        if (ulFlags & ~(KEEP_OPEN_READONLY | KEEP_OPEN_READWRITE | FORCE_SAVE | MAPI_DEFERRED_ERRORS))
            return fail(MAPI_E_UNKNOWN_FLAGS, "SaveChanges: unknown flags.");
        // Returns planned rather than S_OK so that a success code chosen by the fault plan still
        // reaches the caller.
        return planned;
    }

    HRESULT GetProps(LPSPropTagArray lpPropTagArray, ULONG ulFlags, ULONG* lpcValues,
                     LPSPropValue* lppPropArray) override {
        HRESULT planned = enter("GetProps");
        if (FAILED(planned)) return planned;
        if (!lpcValues || !lppPropArray) return fail(MAPI_E_INVALID_PARAMETER, "GetProps: no place for the values.");
        *lpcValues = 0;
        *lppPropArray = nullptr;
        // A null array asks for every property, so an array with no tags is refused rather than
        // taken to mean the same.
        if (lpPropTagArray && lpPropTagArray->cValues == 0)
            return fail(MAPI_E_INVALID_PARAMETER, "GetProps: an empty tag array.");
        // Tested before the general flag check, which would otherwise report this known flag as
        // MAPI_E_UNKNOWN_FLAGS.
        if (ulFlags & MAPI_UNICODE) return fail(MAPI_E_BAD_CHARWIDTH, "GetProps: this store keeps 8-bit texts.");
        if (ulFlags) return fail(MAPI_E_UNKNOWN_FLAGS, "GetProps: unknown flags.");
        PropertyBag properties;
        HRESULT result = currentProperties(properties);
        // Passed on without fail, so an override of currentProperties has to record its own
        // failure.
        if (FAILED(result)) return result;
        result = answerGetProps(properties, lpPropTagArray, lpcValues, lppPropArray);
        if (FAILED(result)) return fail(result, "GetProps: out of memory.");
        // MAPI_W_ERRORS_RETURNED is a success code and passes the FAILED test above. It wins over
        // the planned code, because the caller must learn that some values are errors: asking for
        // one present and one missing tag returns the warning.
        return result == S_OK ? planned : result;
    }

    HRESULT GetPropList(ULONG ulFlags, LPSPropTagArray* lppPropTagArray) override {
        HRESULT planned = enter("GetPropList");
        if (FAILED(planned)) return planned;
        if (!lppPropTagArray) return fail(MAPI_E_INVALID_PARAMETER, "GetPropList: no place for the tags.");
        *lppPropTagArray = nullptr;
        if (ulFlags & MAPI_UNICODE) return fail(MAPI_E_BAD_CHARWIDTH, "GetPropList: this store keeps 8-bit texts.");
        if (ulFlags) return fail(MAPI_E_UNKNOWN_FLAGS, "GetPropList: unknown flags.");
        PropertyBag properties;
        HRESULT result = currentProperties(properties);
        if (FAILED(result)) return result;
        result = answerGetPropList(properties, lppPropTagArray);
        return FAILED(result) ? fail(result, "GetPropList: out of memory.") : planned;
    }

    // The default for objects without streams. As the call cannot succeed, a null lppUnk is
    // tolerated.
    HRESULT OpenProperty(ULONG, LPCIID, ULONG, ULONG, LPUNKNOWN* lppUnk) override {
        HRESULT planned = enter("OpenProperty");
        if (FAILED(planned)) return planned;
        if (lppUnk) *lppUnk = nullptr;
        return fail(MAPI_E_NO_SUPPORT, "OpenProperty: this object has no property to open.");
    }

    HRESULT SetProps(ULONG, LPSPropValue, LPSPropProblemArray* lppProblems) override {
        HRESULT planned = enter("SetProps");
        if (FAILED(planned)) return planned;
        if (lppProblems) *lppProblems = nullptr;
        // The call is refused as a whole, so no problem array is built for single properties.
        return fail(MAPI_E_NO_ACCESS, "SetProps: the server computes these properties.");
    }

    HRESULT DeleteProps(LPSPropTagArray, LPSPropProblemArray* lppProblems) override {
        HRESULT planned = enter("DeleteProps");
        if (FAILED(planned)) return planned;
        if (lppProblems) *lppProblems = nullptr;
        return fail(MAPI_E_NO_ACCESS, "DeleteProps: the server computes these properties.");
    }

    HRESULT CopyTo(ULONG, LPCIID, LPSPropTagArray, ULONG_PTR, LPMAPIPROGRESS, LPCIID, LPVOID, ULONG,
                   LPSPropProblemArray* lppProblems) override {
        // Cleared before the fault plan is asked, so the caller sees null whichever failure comes
        // back.
        if (lppProblems) *lppProblems = nullptr;
        return unsupported("CopyTo");
    }
    HRESULT CopyProps(LPSPropTagArray, ULONG_PTR, LPMAPIPROGRESS, LPCIID, LPVOID, ULONG,
                      LPSPropProblemArray* lppProblems) override {
        if (lppProblems) *lppProblems = nullptr;
        return unsupported("CopyProps");
    }
    HRESULT GetNamesFromIDs(LPSPropTagArray*, LPGUID, ULONG, ULONG* lpcPropNames, LPMAPINAMEID**) override {
        if (lpcPropNames) *lpcPropNames = 0;
        return unsupported("GetNamesFromIDs");
    }
    HRESULT GetIDsFromNames(ULONG, LPMAPINAMEID*, ULONG, LPSPropTagArray* lppPropTags) override {
        if (lppPropTags) *lppPropTags = nullptr;
        return unsupported("GetIDsFromNames");
    }

    const std::shared_ptr<LogonContext>& context() const { return context_; }

protected:
    PropObject(std::shared_ptr<LogonContext> context, const char* interfaceName)
        : context_(std::move(context)), interfaceName_(interfaceName) {}

    // The properties GetProps and GetPropList report now.
    virtual HRESULT currentProperties(PropertyBag& properties) = 0;

    // Every method starts here: the fault plan decides first.
    HRESULT enter(const char* method) {
        // The plan knows calls by this joined name: with an interfaceName_ of "IMessage",
        // enter("GetProps") asks about "IMessage::GetProps".
        std::string call = interfaceName_ + "::" + method;
        HRESULT planned = plannedFault(call.c_str());
        if (FAILED(planned)) return fail(planned, "The fault plan of this workstation made " + call + " fail.");
        return planned;
    }

    // Records the failure twice, for the session and for this object. The context gets its copy
    // first because the second call moves the text away. Returning the result lets callers write
    // "return fail(...)".
    HRESULT fail(HRESULT result, std::string text) {
        context_->lastError.fail(result, text);
        return lastError_.fail(result, std::move(text));
    }

    // A success code from the plan is dropped here, since the method has nothing to succeed with.
    HRESULT unsupported(const char* method) {
        HRESULT planned = enter(method);
        if (FAILED(planned)) return planned;
        return fail(MAPI_E_NO_SUPPORT, std::string(method) + ": not supported by this store.");
    }

    // Shared, so the logon context lives at least as long as this object. It must not be null,
    // because fail uses it unchecked.
    std::shared_ptr<LogonContext> context_;
    LastError lastError_{"Microsoft Exchange Server"};
    std::string interfaceName_;
};

}  // namespace mapiemu
