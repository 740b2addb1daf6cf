/*
 * Checks lookups in ServiceFileTable, by section for the list of keys and by section and key for
 * one value. Both match names with regard to case and answer an unknown name with an empty result,
 * not an error.
 */
#include "tool/service_file_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ServiceFileTableTest, KeysOfASectionStayInTableOrder) {
    ServiceFileTable table;
    const std::vector<std::string> hookKeys = {"PR_DISPLAY_NAME",       "PR_PROVIDER_DISPLAY", "PR_PROVIDER_DLL_NAME",
                                               "PR_SERVICE_INSTALL_ID", "PR_RESOURCE_TYPE",    "PR_RESOURCE_FLAGS"};
    // The comparison is of ordered vectors, so the same keys in another order would fail.
    EXPECT_EQ(table.sectionKeys("EMS_Hook"), hookKeys);
    EXPECT_EQ(table.sectionKeys("Services"), std::vector<std::string>{"MSEMS"});
    EXPECT_TRUE(table.sectionKeys("msems").empty());
    EXPECT_TRUE(table.sectionKeys("Nowhere").empty());
}

TEST(ServiceFileTableTest, EntryValuesAreTheLinesAsListed) {
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Services", "MSEMS", "Microsoft Exchange Server"},
        {"Default Services", "MSEMS", "Microsoft Exchange Server"},
        {"MSEMS", "Providers", "EMS_DSA, EMS_MDB_public, EMS_MDB_private, EMS_RXP, EMS_MSX, EMS_Hook"},
        {"MSEMS", "PR_SERVICE_SUPPORT_FILES", "emsui.dll,emsabp.dll,emsmdb.dll"},
        {"EMS_MDB_public", "34140102", "78b2fa70aff711cd9bc800aa002fc45a"},
        {"EMS_MDB_private", "34140102", "5494A1C0297F101BA58708002B2A2517"},
        {"EMS_MDB_private", "PR_DISPLAY_NAME", "Private Folders"},
        {"EMS_Hook", "PR_RESOURCE_FLAGS", "HOOK_INBOUND"},
        {"MSEMS", "providers", ""},
        {"msems", "Providers", ""},
        {"Nowhere", "UID", ""},
    };
    ServiceFileTable table;
    // The last three rows miss by key case, by section case and by an absent section. A caller
    // cannot tell such a miss from an entry whose value is empty.
    for (const auto& c : cases) EXPECT_EQ(table.entryValue(c.section, c.key), c.value) << c.section << " / " << c.key;
}

}  // namespace
