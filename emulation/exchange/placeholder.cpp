// Placeholder until the message side lands; delete it then.
#include "emulation/core/profile_session.h"

namespace mapiemu {

HRESULT openProfileSession(const ProfileConfig&, ULONG, LPMAPISESSION* session) {
    if (session) *session = nullptr;
    return MAPI_E_NO_SUPPORT;
}

}  // namespace mapiemu
