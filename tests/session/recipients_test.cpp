// The recipients of a received message, natively, so that the sanitizers
// see the recipient rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/mapi_session.h"
#include "tests/session/bobs_mailbox.h"

namespace {

using RecipientsTest = sessiontest::BobsMailboxTest;
using Names = std::vector<std::string>;

TEST_F(RecipientsTest, AllOrOfTheTypeTheCallerSelects) {
    deliver("recipients.eml");
    MapiSession session;
    readInbox(session);

    // The list compared is ordered: the To names first, then the copy, then the blind copy, which
    // the recipient's session sees as well.
    EXPECT_EQ(session.getAllRecipients(0), (Names{"Bob Builder", "Erin To", "Frank Copy", "Grace Blind"}));
    struct Case {
        int type;
        Names names;
    };
    // 0 selects To, 1 copies and 2 blind copies; the unknown values 7 and -1 answer as 0 does.
    const Case cases[] = {{0, {"Bob Builder", "Erin To"}}, {1, {"Frank Copy"}}, {2, {"Grace Blind"}},
                          {7, {"Bob Builder", "Erin To"}}, {-1, {"Bob Builder", "Erin To"}}};
    for (const Case& c : cases) EXPECT_EQ(session.getRecipients(0, c.type), c.names) << c.type;
}

}  // namespace
