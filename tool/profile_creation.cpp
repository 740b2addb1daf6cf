#include "tool/profile_creation.h"

#include <cstdio>

#include "common/mapi_owners.h"
#include "platform/mapi.h"
#include "tool/mapi_report.h"

namespace {

constexpr size_t kAnswerCapacity = 80;

// Calls MAPIUninitialize when it goes out of scope, once armed by a
// successful MAPIInitialize. Declared before the MAPI objects of a method, so
// they are all released first.
class MapiUninitializer {
public:
    MapiUninitializer() = default;
    ~MapiUninitializer() {
        if (armed) MAPIUninitialize();
    }
    MapiUninitializer(const MapiUninitializer&) = delete;
    MapiUninitializer& operator=(const MapiUninitializer&) = delete;

    void arm() { armed = true; }

private:
    bool armed = false;
};

bool initializeMapi(MapiUninitializer& uninitializeAtEnd) {
    if (!succeeded(MAPIInitialize(nullptr), "MAPIInitialize")) return false;
    uninitializeAtEnd.arm();
    return true;
}

bool isWhitespace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// One whitespace-delimited word from standard input, at most 79 characters of
// it kept: the rest of a longer word is dropped rather than taken as the next
// answer. At the end of input the field stays empty.
void readWord(char (&field)[kAnswerCapacity]) {
    int c;
    do {
        c = std::getchar();
    } while (c != EOF && isWhitespace(c));
    size_t length = 0;
    while (c != EOF && !isWhitespace(c)) {
        if (length < kAnswerCapacity - 1) field[length++] = static_cast<char>(c);
        c = std::getchar();
    }
    if (c != EOF) std::ungetc(c, stdin);
    field[length] = '\0';
}

void ask(const char* prompt, char (&field)[kAnswerCapacity]) {
    std::printf("%s", prompt);
    std::fflush(stdout);
    readWord(field);
}

// What the administrator types for -i.
struct ProfileAnswers {
    char profileName[kAnswerCapacity] = {};
    char mailboxName[kAnswerCapacity] = {};
    char serverName[kAnswerCapacity] = {};
};

void askProfileAnswers(ProfileAnswers& answers) {
    ask("Enter name for profile: ", answers.profileName);
    ask("Enter Exchange mailbox name: ", answers.mailboxName);
    ask("Enter Exchange server name: ", answers.serverName);
}

char exchangeService[] = "MSEMS";

// A new profile of that name holding the Exchange service, and the
// administration object of its services.
bool createExchangeProfile(LPSTR profileName, MapiObject<IProfAdmin>& profAdmin,
                           MapiObject<IMsgServiceAdmin>& serviceAdmin) {
    return succeeded(MAPIAdminProfiles(0, profAdmin.put()), "MAPIAdminProfiles") &&
           succeeded(profAdmin->CreateProfile(profileName, nullptr, 0, 0), "CreateProfile") &&
           succeeded(profAdmin->AdminServices(profileName, nullptr, 0, 0, serviceAdmin.put()), "AdminServices") &&
           succeeded(serviceAdmin->CreateMsgService(exchangeService, nullptr, 0, 0), "CreateMsgService");
}

// The Exchange service's row of the profile's service table, whose second
// column is the service's PR_SERVICE_UID.
bool queryExchangeServiceRow(IMsgServiceAdmin* serviceAdmin, RowSet& serviceRows) {
    MapiObject<IMAPITable> serviceTable;
    if (!succeeded(serviceAdmin->GetMsgServiceTable(0, serviceTable.put()), "GetMsgServiceTable")) return false;

    SizedSPropTagArray(2, serviceColumns) = {2, {PR_SERVICE_NAME, PR_SERVICE_UID}};
    SPropValue exchangeServiceName = {};
    exchangeServiceName.ulPropTag = PR_SERVICE_NAME;
    exchangeServiceName.Value.lpszA = exchangeService;
    SRestriction onlyExchange = {};
    onlyExchange.rt = RES_CONTENT;
    onlyExchange.res.resContent.ulFuzzyLevel = FL_FULLSTRING;
    onlyExchange.res.resContent.ulPropTag = PR_SERVICE_NAME;
    onlyExchange.res.resContent.lpProp = &exchangeServiceName;
    if (!succeeded(HrQueryAllRows(serviceTable.get(), reinterpret_cast<LPSPropTagArray>(&serviceColumns),
                                  &onlyExchange, nullptr, 0, serviceRows.put()),
                   "HrQueryAllRows"))
        return false;

    // The table holds the new service's row once CreateMsgService succeeded;
    // without it there is nothing to configure, which reads as the query's
    // own MAPI_E_NOT_FOUND.
    bool hasServiceUid = serviceRows.count() > 0 && serviceRows[0].cValues >= 2 &&
                         serviceRows[0].lpProps[1].ulPropTag == PR_SERVICE_UID;
    return hasServiceUid || succeeded(MAPI_E_NOT_FOUND, "HrQueryAllRows");
}

bool configureExchangeService(IMsgServiceAdmin* serviceAdmin, const SRow& serviceRow, ProfileAnswers& answers) {
    auto serviceUid = reinterpret_cast<LPMAPIUID>(serviceRow.lpProps[1].Value.bin.lpb);
    SPropValue configuration[2] = {};
    configuration[0].ulPropTag = PR_PROFILE_UNRESOLVED_NAME;
    configuration[0].Value.lpszA = answers.mailboxName;
    configuration[1].ulPropTag = PR_PROFILE_UNRESOLVED_SERVER;
    configuration[1].Value.lpszA = answers.serverName;
    return succeeded(serviceAdmin->ConfigureMsgService(serviceUid, 0, 0, 2, configuration), "ConfigureMsgService");
}

}  // namespace

bool createProfileWithLogon() {
    MapiUninitializer uninitializeAtEnd;
    if (!initializeMapi(uninitializeAtEnd)) return false;

    std::printf("%s %s\n", "When the \"Choose Profile\" dialog appears, click the \"New\" button",
                "to configure a new profile.");
    std::fflush(stdout);

    MapiObject<IMAPISession> session;
    if (!succeeded(MAPILogonEx(0, nullptr, nullptr, MAPI_LOGON_UI, session.put()), "MAPILogonEx")) return false;

    // A failed logoff is reported, but the profile exists all the same.
    static_cast<void>(succeeded(session->Logoff(0, 0, 0), "Logoff"));
    return true;
}

bool createProfileWithWizard() {
    char profileName[kAnswerCapacity] = {};
    LPCTSTR services[] = {"MSEMS", nullptr};

    std::fflush(stdout);
    return succeeded(LaunchWizard(0, 0, services, sizeof profileName, profileName), "LaunchWizard");
}

bool createProfileWithProfAdmin() {
    ProfileAnswers answers;
    askProfileAnswers(answers);

    MapiUninitializer uninitializeAtEnd;
    if (!initializeMapi(uninitializeAtEnd)) return false;

    // Released in reverse order of declaration: rows, service administration,
    // profile administration (the service table goes with its query).
    MapiObject<IProfAdmin> profAdmin;
    MapiObject<IMsgServiceAdmin> serviceAdmin;
    RowSet serviceRows;
    return createExchangeProfile(answers.profileName, profAdmin, serviceAdmin) &&
           queryExchangeServiceRow(serviceAdmin.get(), serviceRows) &&
           configureExchangeService(serviceAdmin.get(), serviceRows[0], answers);
}
