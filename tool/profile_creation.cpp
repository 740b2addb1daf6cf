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

}  // namespace

bool createProfileWithLogon() {
    MapiUninitializer uninitializeAtEnd;
    lastResult = MAPIInitialize(nullptr);
    reportMapiError("MAPIInitialize");
    if (FAILED(lastResult)) return false;
    uninitializeAtEnd.arm();

    std::printf("%s %s\n", "When the \"Choose Profile\" dialog appears, click the \"New\" button",
                "to configure a new profile.");
    std::fflush(stdout);

    MapiObject<IMAPISession> session;
    lastResult = MAPILogonEx(0, nullptr, nullptr, MAPI_LOGON_UI, session.put());
    reportMapiError("MAPILogonEx");
    if (FAILED(lastResult)) return false;

    // A failed logoff is reported, but the profile exists all the same.
    lastResult = session->Logoff(0, 0, 0);
    reportMapiError("Logoff");
    return true;
}

bool createProfileWithWizard() {
    char profileName[kAnswerCapacity] = {};
    LPCTSTR services[] = {"MSEMS", nullptr};

    std::fflush(stdout);
    lastResult = LaunchWizard(0, 0, services, sizeof profileName, profileName);
    if (!FAILED(lastResult)) return true;
    reportMapiError("LaunchWizard");
    return false;
}

bool createProfileWithProfAdmin() {
    char profileName[kAnswerCapacity] = {};
    char mailboxName[kAnswerCapacity] = {};
    char serverName[kAnswerCapacity] = {};
    ask("Enter name for profile: ", profileName);
    ask("Enter Exchange mailbox name: ", mailboxName);
    ask("Enter Exchange server name: ", serverName);

    char exchangeService[] = "MSEMS";

    MapiUninitializer uninitializeAtEnd;
    lastResult = MAPIInitialize(nullptr);
    reportMapiError("MAPIInitialize");
    if (FAILED(lastResult)) return false;
    uninitializeAtEnd.arm();

    // Released in reverse order of declaration: rows, table, service
    // administration, profile administration.
    MapiObject<IProfAdmin> profAdmin;
    MapiObject<IMsgServiceAdmin> serviceAdmin;
    MapiObject<IMAPITable> serviceTable;
    RowSet serviceRows;

    lastResult = MAPIAdminProfiles(0, profAdmin.put());
    reportMapiError("MAPIAdminProfiles");
    if (FAILED(lastResult)) return false;

    lastResult = profAdmin->CreateProfile(profileName, nullptr, 0, 0);
    reportMapiError("CreateProfile");
    if (FAILED(lastResult)) return false;

    lastResult = profAdmin->AdminServices(profileName, nullptr, 0, 0, serviceAdmin.put());
    reportMapiError("AdminServices");
    if (FAILED(lastResult)) return false;

    lastResult = serviceAdmin->CreateMsgService(exchangeService, nullptr, 0, 0);
    reportMapiError("CreateMsgService");
    if (FAILED(lastResult)) return false;

    lastResult = serviceAdmin->GetMsgServiceTable(0, serviceTable.put());
    reportMapiError("GetMsgServiceTable");
    if (FAILED(lastResult)) return false;

    SizedSPropTagArray(2, serviceColumns) = {2, {PR_SERVICE_NAME, PR_SERVICE_UID}};
    SPropValue exchangeServiceName = {};
    exchangeServiceName.ulPropTag = PR_SERVICE_NAME;
    exchangeServiceName.Value.lpszA = exchangeService;
    SRestriction onlyExchange = {};
    onlyExchange.rt = RES_CONTENT;
    onlyExchange.res.resContent.ulFuzzyLevel = FL_FULLSTRING;
    onlyExchange.res.resContent.ulPropTag = PR_SERVICE_NAME;
    onlyExchange.res.resContent.lpProp = &exchangeServiceName;

    lastResult = HrQueryAllRows(serviceTable.get(), reinterpret_cast<LPSPropTagArray>(&serviceColumns), &onlyExchange,
                                nullptr, 0, serviceRows.put());
    reportMapiError("HrQueryAllRows");
    if (FAILED(lastResult)) return false;

    // The table holds the new service's row once CreateMsgService succeeded;
    // without it there is nothing to configure.
    if (serviceRows.count() == 0 || serviceRows[0].cValues < 2 ||
        serviceRows[0].lpProps[1].ulPropTag != PR_SERVICE_UID) {
        lastResult = MAPI_E_NOT_FOUND;
        reportMapiError("HrQueryAllRows");
        return false;
    }
    auto serviceUid = reinterpret_cast<LPMAPIUID>(serviceRows[0].lpProps[1].Value.bin.lpb);

    SPropValue configuration[2] = {};
    configuration[0].ulPropTag = PR_PROFILE_UNRESOLVED_NAME;
    configuration[0].Value.lpszA = mailboxName;
    configuration[1].ulPropTag = PR_PROFILE_UNRESOLVED_SERVER;
    configuration[1].Value.lpszA = serverName;

    lastResult = serviceAdmin->ConfigureMsgService(serviceUid, 0, 0, 2, configuration);
    reportMapiError("ConfigureMsgService");
    if (FAILED(lastResult)) return false;

    return true;
}
