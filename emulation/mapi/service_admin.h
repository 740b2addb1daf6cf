// IMsgServiceAdmin over one profile in the registry.
#pragma once

#include <string>

#include "emulation/mapi/admin_object.h"

namespace mapiemu {

// Adds one piece of state to what AdminObject provides: the name of the profile that the object
// administers. A service is picked out by the MAPIUID passed to each call, so the object does not
// hold a current service.
class ServiceAdmin : public AdminObject<IMsgServiceAdmin> {
public:
    // The text given to AdminObject is the interface's name, not the profile's. The profile name
    // is taken by value and moved into the member, and nothing here checks that such a profile
    // exists.
    explicit ServiceAdmin(std::string profile) : AdminObject("IMsgServiceAdmin"), profile_(std::move(profile)) {}

    HRESULT GetMsgServiceTable(ULONG ulFlags, LPMAPITABLE* lppTable) override;
    HRESULT CreateMsgService(LPTSTR lpszService, LPTSTR lpszDisplayName, ULONG_PTR ulUIParam, ULONG ulFlags) override;
    HRESULT DeleteMsgService(LPMAPIUID lpUID) override;
    HRESULT CopyMsgService(LPMAPIUID lpUID, LPTSTR lpszDisplayName, LPCIID lpInterfaceToCopy, LPCIID lpInterfaceDst,
                           LPVOID lpObjectDst, ULONG_PTR ulUIParam, ULONG ulFlags) override;
    HRESULT RenameMsgService(LPMAPIUID lpUID, ULONG ulFlags, LPTSTR lpszDisplayName) override;
    HRESULT ConfigureMsgService(LPMAPIUID lpUID, ULONG_PTR ulUIParam, ULONG ulFlags, ULONG cValues,
                                LPSPropValue lpProps) override;
    HRESULT OpenProfileSection(LPMAPIUID lpUID, LPCIID lpInterface, ULONG ulFlags, LPPROFSECT* lppProfSect) override;
    HRESULT MsgServiceTransportOrder(ULONG cUID, LPMAPIUID lpUIDList, ULONG ulFlags) override;
    HRESULT AdminProviders(LPMAPIUID lpUID, ULONG ulFlags, LPPROVIDERADMIN* lppProviderAdmin) override;
    HRESULT SetPrimaryIdentity(LPMAPIUID lpUID, ULONG ulFlags) override;
    HRESULT GetProviderTable(ULONG ulFlags, LPMAPITABLE* lppTable) override;

protected:
    bool supportsInterface(REFIID riid) const override;

private:
    // Set once by the constructor. An empty name would be stored like any other.
    std::string profile_;
};

}  // namespace mapiemu
