/*
 * Exercises a MAPI table built over property bags through the IMAPITable interface: columns,
 * cursor movement, bookmarks, restrictions, sorting, error results and the moment at which changes
 * in the source show. The fixture builds a fresh table over five fixed rows before a test runs,
 * and tests that need other data put their own table in its place. Rows are mostly checked through
 * a helper that calls QueryRows and so moves the table's cursor, which means the order of calls
 * inside a test decides what the next read returns.
 */
#include <memory>
#include <string>
#include <vector>

#include "common/mapi_owners.h"
#include "emulation/core/table.h"
#include "tests/emulation/mapi_accounting.h"

namespace {

using mapiemu::Property;
using mapiemu::PropertyBag;

// A null subject leaves PR_SUBJECT out of the bag instead of storing an empty text, so the row
// takes the missing-property path in columns, sorting and restrictions.
PropertyBag message(const char* subject, LONG flags) {
    PropertyBag row;
    if (subject) row.set(Property::text(PR_SUBJECT, subject));
    row.set(Property::integer(PR_MESSAGE_FLAGS, flags));
    return row;
}

// Five messages; the fourth has no subject.
std::vector<PropertyBag> inboxRows() {
    // Several expectations lean on the details: "agenda" is in lower case while the others are
    // capitalised, two subjects share the prefix "Budget", and only the first and fourth messages
    // have MSGFLAG_READ.
    return {message("Budget", MSGFLAG_READ), message("agenda", 0), message("Budget review", MSGFLAG_HASATTACH),
            message(nullptr, MSGFLAG_READ), message("Lunch", 0)};
}

class TableTest : public EmulatedMapiTest {
protected:
    void SetUp() override {
        EmulatedMapiTest::SetUp();
        // PR_SUBJECT has to be the first column, because subjects() looks at lpProps[0].
        table_.reset(mapiemu::Table::fromRows(inboxRows(), {PR_SUBJECT, PR_MESSAGE_FLAGS}));
    }
    void TearDown() override {
        // Releases the table while the base fixture is still set up, the reverse of the order in
        // SetUp.
        table_.reset();
        EmulatedMapiTest::TearDown();
    }

    // The subjects of the next `count` rows ("-" for a missing one).
    std::vector<std::string> subjects(LONG count, ULONG flags = 0) {
        // A negative count reads backward, and flags go straight to QueryRows. The call moves the
        // cursor unless TBL_NOADVANCE is given, so two equal calls in a row normally return
        // different rows.
        RowSet rows;
        // A gtest ASSERT returns void and can't be used in a function with a result, hence EXPECT
        // here.
        EXPECT_EQ(table_->QueryRows(count, flags, rows.put()), S_OK);
        std::vector<std::string> texts;
        for (ULONG i = 0; i < rows.count(); ++i) {
            const SPropValue& value = rows[i].lpProps[0];
            // A missing property comes back under a PT_ERROR tag, not PR_SUBJECT. Its value union
            // then holds an error code, so lpszA must not be read before the tag is compared.
            texts.push_back(value.ulPropTag == PR_SUBJECT ? value.Value.lpszA : "-");
        }
        return texts;
    }

    MapiObject<IMAPITable> table_;
};

TEST_F(TableTest, ColumnsComeBackInTheOrderSetWithErrorsForMissingOnes) {
    // The macro declares a structure type of its own with room for three tags, which is why the
    // calls cast its address to LPSPropTagArray.
    SizedSPropTagArray(3, columns) = {3, {PR_MESSAGE_FLAGS, PR_BODY, PR_SUBJECT}};
    ASSERT_EQ(table_->SetColumns(reinterpret_cast<LPSPropTagArray>(&columns), 0), S_OK);
    // Skips three rows to land on the fourth, the one without a subject. With PR_BODY set on no
    // row, two of the three columns are missing there.
    ASSERT_EQ(table_->SeekRow(BOOKMARK_BEGINNING, 3, nullptr), S_OK);
    RowSet rows;
    ASSERT_EQ(table_->QueryRows(1, 0, rows.put()), S_OK);
    ASSERT_EQ(rows.count(), 1u);
    const SRow& row = rows[0];
    ASSERT_EQ(row.cValues, 3u);
    EXPECT_EQ(row.lpProps[0].ulPropTag, PR_MESSAGE_FLAGS);
    // A missing column keeps its position and property id; the type half of the tag turns into
    // PT_ERROR and the value carries the reason.
    EXPECT_EQ(row.lpProps[1].ulPropTag, PROP_TAG(PT_ERROR, PROP_ID(PR_BODY)));
    EXPECT_EQ(row.lpProps[1].Value.err, MAPI_E_NOT_FOUND);
    EXPECT_EQ(row.lpProps[2].ulPropTag, PROP_TAG(PT_ERROR, PROP_ID(PR_SUBJECT)));

    MapiBuffer<SPropTagArray> current;
    ASSERT_EQ(table_->QueryColumns(0, current.put()), S_OK);
    ASSERT_EQ(current->cValues, 3u);
    // The column set still holds the tag as it was requested; the PT_ERROR form belongs to the
    // returned row alone.
    EXPECT_EQ(current->aulPropTag[1], PR_BODY);
}

TEST_F(TableTest, LongTextColumnsAreCutAt255Characters) {
    std::string longSubject(300, 'x');
    table_.reset(mapiemu::Table::fromRows({message(longSubject.c_str(), 0)}, {PR_SUBJECT}));
    RowSet rows;
    ASSERT_EQ(table_->QueryRows(1, 0, rows.put()), S_OK);
    EXPECT_EQ(std::string(rows[0].lpProps[0].Value.lpszA), std::string(255, 'x'));
}

TEST_F(TableTest, SeekRowMovesWithinTheEndsAndReportsTheRowsSought) {
    // The sought count is signed, negative for a move toward the beginning. A null nextSubject
    // means the cursor stands past the last row, so the next read is empty.
    struct Case {
        BOOKMARK origin;
        LONG count;
        LONG sought;
        const char* nextSubject;
    };
    // With five rows, a seek of 9 from the beginning stops after 5 and one of -9 from the end
    // stops after -5, on "Budget". Moving back 3 from the beginning goes nowhere and reports 0.
    // Running into an end still returns S_OK.
    const Case cases[] = {
        {BOOKMARK_BEGINNING, 2, 2, "Budget review"},
        {BOOKMARK_BEGINNING, 9, 5, nullptr},
        {BOOKMARK_END, -1, -1, "Lunch"},
        {BOOKMARK_END, -9, -5, "Budget"},
        {BOOKMARK_BEGINNING, -3, 0, "Budget"},
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so the last case proves that a count of 0 is really
        // written.
        LONG sought = 42;
        ASSERT_EQ(table_->SeekRow(c.origin, c.count, &sought), S_OK);
        EXPECT_EQ(sought, c.sought) << c.origin << " " << c.count;
        // This read moves the cursor on by one, which doesn't disturb the next case because each
        // seeks from a fixed end.
        std::vector<std::string> next = subjects(1);
        EXPECT_EQ(next, c.nextSubject ? std::vector<std::string>{c.nextSubject} : std::vector<std::string>{})
            << c.origin << " " << c.count;
    }
}

TEST_F(TableTest, QueryRowsAdvancesReadsBackwardAndHoldsStillOnRequest) {
    // The cursor goes from 0 to 2 here, stays at 2 for the TBL_NOADVANCE read, and reaches 5 when
    // a request for 9 finds three rows left.
    EXPECT_EQ(subjects(2), (std::vector<std::string>{"Budget", "agenda"}));
    EXPECT_EQ(subjects(2, TBL_NOADVANCE), (std::vector<std::string>{"Budget review", "-"}));
    EXPECT_EQ(subjects(9), (std::vector<std::string>{"Budget review", "-", "Lunch"}));
    EXPECT_EQ(subjects(5), std::vector<std::string>{}) << "nothing past the end";
    // Back two rows, then read forward.
    EXPECT_EQ(subjects(-2), (std::vector<std::string>{"-", "Lunch"}));

    ULONG row = 0, numerator = 0, denominator = 0;
    ASSERT_EQ(table_->QueryPosition(&row, &numerator, &denominator), S_OK);
    // The backward read started at 5, stepped back to 3 and returned two rows going forward, so
    // the position is 5 again.
    EXPECT_EQ(row, 5u);
    EXPECT_EQ(denominator, 5u);
    ULONG count = 0;
    ASSERT_EQ(table_->GetRowCount(0, &count), S_OK);
    EXPECT_EQ(count, 5u);
}

TEST_F(TableTest, BookmarksReturnToTheirRow) {
    // The mark is set at position 2, "Budget review". After the cursor has gone to the end,
    // seeking one row from the mark gives position 3, the message without a subject.
    ASSERT_EQ(table_->SeekRow(BOOKMARK_BEGINNING, 2, nullptr), S_OK);
    BOOKMARK mark = 0;
    ASSERT_EQ(table_->CreateBookmark(&mark), S_OK);
    ASSERT_EQ(table_->SeekRow(BOOKMARK_END, 0, nullptr), S_OK);
    ASSERT_EQ(table_->SeekRow(mark, 1, nullptr), S_OK);
    EXPECT_EQ(subjects(1), std::vector<std::string>{"-"});
    EXPECT_EQ(table_->FreeBookmark(mark), S_OK);
    EXPECT_EQ(table_->SeekRow(mark, 0, nullptr), MAPI_E_INVALID_BOOKMARK);
    EXPECT_EQ(table_->FreeBookmark(mark), MAPI_E_INVALID_BOOKMARK);
}

// The restriction holds plain pointers to property values and to an array of further restrictions,
// so these must live until the case has run. The subjects are expected in table order.
struct RestrictionCase {
    const char* name;
    SRestriction restriction;
    std::vector<std::string> subjects;
};

TEST_F(TableTest, RestrictionsSelectTheirRows) {
    // The patterns "budget" and "Agenda" differ from the rows in case alone, so a match that
    // respects case and one that ignores it give different results.
    SPropValue budget{PR_SUBJECT, 0, {}};
    budget.Value.lpszA = const_cast<LPSTR>("budget");
    SPropValue agenda{PR_SUBJECT, 0, {}};
    agenda.Value.lpszA = const_cast<LPSTR>("Agenda");
    SPropValue lunch{PR_SUBJECT, 0, {}};
    lunch.Value.lpszA = const_cast<LPSTR>("Lunch");

    SRestriction unread{RES_BITMASK, {}};
    // BMR_EQZ keeps rows where flags & MSGFLAG_READ is zero. "Budget review" passes although its
    // MSGFLAG_HASATTACH bit is set, because the mask leaves other bits out.
    unread.res.resBitMask = {BMR_EQZ, PR_MESSAGE_FLAGS, MSGFLAG_READ};
    SRestriction isLunch{RES_CONTENT, {}};
    isLunch.res.resContent = {FL_FULLSTRING, PR_SUBJECT, &lunch};
    SRestriction both[] = {unread, isLunch};

    // Brace initialisation of a union reaches its first member only, so each case is created with
    // an empty union and then has the member for its restriction type assigned.
    std::vector<RestrictionCase> cases(7);
    cases[0] = {"prefix ignoring case", {RES_CONTENT, {}}, {"Budget", "Budget review"}};
    cases[0].restriction.res.resContent = {FL_PREFIX | FL_IGNORECASE, PR_SUBJECT, &budget};
    cases[1] = {"full string respects case", {RES_CONTENT, {}}, {}};
    cases[1].restriction.res.resContent = {FL_FULLSTRING, PR_SUBJECT, &agenda};
    cases[2] = {"substring ignoring case", {RES_CONTENT, {}}, {"Budget", "Budget review"}};
    cases[2].restriction.res.resContent = {FL_SUBSTRING | FL_IGNORECASE, PR_SUBJECT, &budget};
    // The same value that found nothing as a full string finds "agenda" here: equality on a text
    // property ignores case without needing a flag.
    cases[3] = {"property equal ignores case", {RES_PROPERTY, {}}, {"agenda"}};
    cases[3].restriction.res.resProperty = {RELOP_EQ, PR_SUBJECT, &agenda};
    cases[4] = {"bitmask", unread, {"agenda", "Budget review", "Lunch"}};
    cases[5] = {"exist", {RES_EXIST, {}}, {"Budget", "agenda", "Budget review", "Lunch"}};
    cases[5].restriction.res.resExist = {0, PR_SUBJECT, 0};
    cases[6] = {"and", {RES_AND, {}}, {"Lunch"}};
    // The count must match the array. The unread part leaves "agenda", "Budget review" and
    // "Lunch", and the second part narrows these to "Lunch".
    cases[6].restriction.res.resAnd = {2, both};

    for (RestrictionCase& c : cases) {
        // Each call replaces the previous restriction and puts the cursor back at the start;
        // otherwise the read to the end in one case would leave nothing for the next.
        ASSERT_EQ(table_->Restrict(&c.restriction, 0), S_OK) << c.name;
        EXPECT_EQ(subjects(10), c.subjects) << c.name;
    }
    ASSERT_EQ(table_->Restrict(nullptr, 0), S_OK);
    EXPECT_EQ(subjects(10).size(), 5u) << "a null restriction lifts the old one";
}

TEST_F(TableTest, RestrictionOutlivesTheCallersCopy) {
    char pattern[] = "Lunch";
    SPropValue value{PR_SUBJECT, 0, {}};
    value.Value.lpszA = pattern;
    SRestriction restriction{RES_CONTENT, {}};
    restriction.res.resContent = {FL_FULLSTRING, PR_SUBJECT, &value};
    ASSERT_EQ(table_->Restrict(&restriction, 0), S_OK);
    // Both the text and the pointer to it change before the first read. The table can still find
    // "Lunch" only if Restrict copied the whole tree, down to the strings.
    pattern[0] = 'X';
    value.Value.lpszA = nullptr;
    EXPECT_EQ(subjects(10), std::vector<std::string>{"Lunch"});
}

TEST_F(TableTest, SortAndFindRow) {
    SSortOrderSet order{1, 0, 0, {{PR_SUBJECT, TABLE_SORT_DESCEND}}};
    ASSERT_EQ(table_->SortTable(&order, 0), S_OK);
    // The order shows that sorting ignores case, since by byte value "agenda" would come before
    // "Lunch" when descending. The row without a subject goes last.
    EXPECT_EQ(subjects(10), (std::vector<std::string>{"Lunch", "Budget review", "Budget", "agenda", "-"}));

    SPropValue budget{PR_SUBJECT, 0, {}};
    budget.Value.lpszA = const_cast<LPSTR>("Budget");
    SRestriction find{RES_CONTENT, {}};
    find.res.resContent = {FL_PREFIX, PR_SUBJECT, &budget};
    // FindRow leaves the cursor on the match, so the next read returns it. In the descending order
    // a forward search for the prefix meets "Budget review" first, and a backward one from the end
    // meets "Budget".
    ASSERT_EQ(table_->FindRow(&find, BOOKMARK_BEGINNING, 0), S_OK);
    EXPECT_EQ(subjects(1), std::vector<std::string>{"Budget review"});
    ASSERT_EQ(table_->FindRow(&find, BOOKMARK_END, DIR_BACKWARD), S_OK);
    EXPECT_EQ(subjects(1), std::vector<std::string>{"Budget"});
    // The restriction points at this value, so changing the text changes what the next search
    // looks for.
    budget.Value.lpszA = const_cast<LPSTR>("Nothing");
    EXPECT_EQ(table_->FindRow(&find, BOOKMARK_BEGINNING, 0), MAPI_E_NOT_FOUND);
}

TEST_F(TableTest, BadArgumentsGetTheDocumentedErrors) {
    SizedSPropTagArray(1, columns) = {1, {PR_SUBJECT}};
    SRestriction unsupported{RES_SUBRESTRICTION, {}};
    SRestriction noValue{RES_CONTENT, {}};
    noValue.res.resContent = {FL_FULLSTRING, PR_SUBJECT, nullptr};
    ULONG count = 0;
    // Stays null through the refused QueryRows calls, which shows that they hand out no row set
    // the caller would have to free.
    LPSRowSet rows = nullptr;
    EXPECT_EQ(table_->SetColumns(nullptr, 0), MAPI_E_INVALID_PARAMETER);
    EXPECT_EQ(table_->SetColumns(reinterpret_cast<LPSPropTagArray>(&columns), 0x100), MAPI_E_UNKNOWN_FLAGS);
    EXPECT_EQ(table_->GetRowCount(0, nullptr), MAPI_E_INVALID_PARAMETER);
    EXPECT_EQ(table_->GetRowCount(1, &count), MAPI_E_UNKNOWN_FLAGS);
    EXPECT_EQ(table_->QueryRows(1, 0, nullptr), MAPI_E_INVALID_PARAMETER);
    EXPECT_EQ(table_->QueryRows(0, 0, &rows), MAPI_E_INVALID_PARAMETER);
    EXPECT_EQ(table_->QueryRows(1, 0x10, &rows), MAPI_E_UNKNOWN_FLAGS);
    EXPECT_EQ(rows, nullptr);
    EXPECT_EQ(table_->SeekRow(77, 0, nullptr), MAPI_E_INVALID_BOOKMARK);
    EXPECT_EQ(table_->Restrict(&unsupported, 0), MAPI_E_TOO_COMPLEX);
    EXPECT_EQ(table_->Restrict(&noValue, 0), MAPI_E_INVALID_PARAMETER);
    EXPECT_EQ(table_->FindRow(nullptr, BOOKMARK_BEGINNING, 0), MAPI_E_INVALID_PARAMETER);
    // This has to remain the last failing call before GetLastError, because the message checked
    // below belongs to the most recent failure.
    EXPECT_EQ(table_->SortTable(nullptr, 0), MAPI_E_INVALID_PARAMETER);

    // The last failure explains itself.
    MapiBuffer<MAPIERROR> error;
    ASSERT_EQ(table_->GetLastError(MAPI_E_INVALID_PARAMETER, 0, error.put()), S_OK);
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->lpszError, "SortTable needs a sort order.");
    ASSERT_EQ(table_->GetLastError(MAPI_E_NOT_FOUND, 0, error.put()), S_OK);
    EXPECT_FALSE(error) << "no record for a result that was not the last failure";
}

TEST_F(TableTest, TheTableFollowsItsSource) {
    auto rows = std::make_shared<std::vector<PropertyBag>>(inboxRows());
    // The test and the callback share one vector, and the callback returns a copy of it, so the
    // test can change the source behind the table's back.
    table_.reset(new mapiemu::Table([rows] { return *rows; }, {PR_SUBJECT}));
    ULONG count = 0;
    ASSERT_EQ(table_->GetRowCount(0, &count), S_OK);
    EXPECT_EQ(count, 5u);
    rows->pop_back();
    ASSERT_EQ(table_->GetRowCount(0, &count), S_OK);
    EXPECT_EQ(count, 4u);
}

// Rows that arrive after the count reach the next pass, not the one under way:
// what GetRowCount counted is what a read of all rows with that limit gets.
TEST_F(TableTest, APassReadsTheRowsThatWereCounted) {
    auto rows = std::make_shared<std::vector<PropertyBag>>(inboxRows());
    table_.reset(new mapiemu::Table([rows] { return *rows; }, {PR_SUBJECT}));
    ULONG count = 0;
    ASSERT_EQ(table_->GetRowCount(0, &count), S_OK);
    rows->push_back(message("Arrived after the count", 0));

    RowSet all;
    // The null arguments ask for no change of columns, restriction or order. The limit equals the
    // earlier count, so a sixth row let into this pass would exceed it.
    ASSERT_EQ(HrQueryAllRows(table_.get(), nullptr, nullptr, nullptr, static_cast<LONG>(count), all.put()), S_OK);
    EXPECT_EQ(all.count(), 5u);
    EXPECT_EQ(subjects(10), std::vector<std::string>{}) << "the pass is at its end";

    rows->insert(rows->begin(), message("First", 0));
    // Seeking to the beginning starts a new pass, which takes in both the late arrival and the row
    // just inserted at the front.
    ASSERT_EQ(table_->SeekRow(BOOKMARK_BEGINNING, 0, nullptr), S_OK);
    EXPECT_EQ(subjects(3), (std::vector<std::string>{"First", "Budget", "agenda"})) << "a new pass sees both";
    // Removes the three rows already read. Applying the old position 3 to the shortened source
    // would skip to the last row; instead the pass continues with the four not yet read.
    rows->erase(rows->begin(), rows->begin() + 3);
    EXPECT_EQ(subjects(10), (std::vector<std::string>{"Budget review", "-", "Lunch", "Arrived after the count"}))
        << "the rest of the pass, each row once";
}

}  // namespace
