/*
 * Reads, and on request replaces, the default value of the machine-wide mail client key. Both
 * actions go through one helper that opens the key and copies the name into the caller's buffer,
 * and both close the key whether or not it could be opened. Neither returns a result, so the
 * printed lines are the user's only answer.
 */
#include "tool/mail_client.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/ascii_case.h"
#include "tool/util/registry_key.h"

namespace {

constexpr const char* kMailClientsKey = "Software\\Clients\\Mail";
constexpr const char* kExpectedClient = "Microsoft Outlook";
constexpr size_t kClientNameCapacity = 256;

// Opens the key for reading and writing and copies out its default value.
bool openMailClients(RegistryKey& mailClients, char (&clientName)[kClientNameCapacity]) {
    if (!mailClients.open(kMailClientsKey, HKEY_LOCAL_MACHINE, KEY_QUERY_VALUE | KEY_SET_VALUE, false)) {
        std::printf("Registry path is not accessible.\n");
        return false;
    }
    const char* current = mailClients.value("").text();
    // A name longer than 255 characters is cut to leave room for the terminating zero.
    size_t length = std::min(std::strlen(current), kClientNameCapacity - 1);
    std::memcpy(clientName, current, length);
    clientName[length] = '\0';
    return true;
}

}  // namespace

void checkMailClient() {
    RegistryKey mailClients(0);
    char clientName[kClientNameCapacity] = {};
    if (openMailClients(mailClients, clientName)) std::printf("Default email client is %s.\n", clientName);
    mailClients.close();
}

void forceMailClient() {
    RegistryKey mailClients(0);
    char clientName[kClientNameCapacity] = {};
    if (openMailClients(mailClients, clientName)) {
        // The comparison ignores ASCII case, so "MICROSOFT OUTLOOK" counts as already set and
        // nothing is written.
        if (equalsIgnoringAsciiCase(clientName, kExpectedClient)) {
            std::printf("Default email client unmodified. Already set to Microsoft Outlook.\n");
        } else {
            mailClients.value("").setString(kExpectedClient);
            std::printf("Default email client modified is now Microsoft Outlook.\n");
        }
    }
    mailClients.close();
}
