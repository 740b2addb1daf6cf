/*
 * Serves IMAPITable from a row source, through a view that holds the source's rows after filtering
 * and sorting. refresh reads the source and builds the view, currentView does so only when there
 * is none yet, and the calls that seek, search or read rows then work on that snapshot. Columns
 * are applied late, in rowValues, when QueryRows copies rows out. The position and the bookmarks
 * are row numbers in the view, so they are clamped when it is rebuilt and dropped when the filter
 * or sort order changes. Each IMAPITable call first asks lastError_ for a planned result and stops
 * if that is a failure.
 */
#include "emulation/core/table.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "emulation/win32/code_page.h"


namespace mapiemu {

namespace {

// Providers cut long text columns in tables; the whole text needs GetProps.
constexpr size_t kTableTextLimit = 255;

// Flags that SetColumns, Restrict and SortTable accept without acting on them: the work is done
// within the call either way. Other bits are refused.
constexpr ULONG kAsyncFlags = TBL_ASYNC | TBL_BATCH;

// Copies tags into one MAPI buffer, which the caller releases with MAPIFreeBuffer. On failure the
// out pointer is not written.
HRESULT allocateTagArray(const std::vector<ULONG>& tags, LPSPropTagArray* out) {
    void* buffer = nullptr;
    HRESULT result = MAPIAllocateBuffer(static_cast<ULONG>(CbNewSPropTagArray(tags.size())), &buffer);
    if (FAILED(result)) return result;
    auto* array = static_cast<LPSPropTagArray>(buffer);
    array->cValues = static_cast<ULONG>(tags.size());
    std::copy(tags.begin(), tags.end(), array->aulPropTag);
    *out = array;
    return S_OK;
}

// Moves each row into its own shared, constant object, so a filtered or sorted view copies
// pointers and not property bags.
TableRows sharedRowsOf(std::vector<PropertyBag> rows) {
    auto shared = std::make_shared<std::vector<TableRow>>();
    shared->reserve(rows.size());
    for (PropertyBag& row : rows) shared->push_back(std::make_shared<const PropertyBag>(std::move(row)));
    return shared;
}

// Compares two rows by one sort key; negative means left comes first. If only the right row has
// the property, the order is 0 - 1 = -1. Values that cannot be ordered count as equal, which
// leaves the decision to the next key.
int compareRows(const PropertyBag& left, const PropertyBag& right, const SSortOrder& key) {
    const Property* a = left.find(key.ulPropTag);
    const Property* b = right.find(key.ulPropTag);
    int order = 0;
    // A row without the property sorts before those with it.
    if (!a || !b)
        order = (a ? 1 : 0) - (b ? 1 : 0);
    else if (!compareProperties(*a, *b, order))
        order = 0;
    // Descending order flips the missing-value rule too, so rows without the property then come
    // last.
    return key.ulOrder == TABLE_SORT_DESCEND ? -order : order;
}

}  // namespace

// Wraps a source of plain rows. Each call of the wrapper makes a new list with a new address, so
// every refresh of such a table rebuilds the view. Nothing is read until the first refresh.
Table::Table(RowSource source, std::vector<ULONG> defaultColumns)
    : source_([source = std::move(source)] { return sharedRowsOf(source()); }), columns_(std::move(defaultColumns)) {}

// Takes a source that may hand out the same list again; refresh recognizes it by its address and
// keeps the view it has.
Table::Table(SharedRowSource source, std::vector<ULONG> defaultColumns)
    : source_(std::move(source)), columns_(std::move(defaultColumns)) {}

// The lambda keeps the rows and returns a copy at each call, so the table can be refreshed any
// number of times with the same content.
Table* Table::fromRows(std::vector<PropertyBag> rows, std::vector<ULONG> defaultColumns) {
    return new Table([rows = std::move(rows)] { return rows; }, std::move(defaultColumns));
}

bool Table::supportsInterface(REFIID riid) const { return sameIid(riid, IID_IMAPITable); }

// Reads the source again and rebuilds the view if the list or the view settings changed. The new
// view is stored only once it is complete, so an exception while reading, filtering or sorting
// leaves the old one in place. Exceptions become MAPI error codes here and do not reach the COM
// caller.
HRESULT Table::refresh() {
    try {
        TableRows current = source_();
        // A source may return null for no rows; an empty list takes its place because the loops
        // below and rows() need a list.
        if (!current) current = std::make_shared<const std::vector<TableRow>>();
        // Compares list addresses, not contents. sourceRows_ keeps the previous list alive, so its
        // address cannot be reused by a new one. viewCurrent_ is false after Restrict or
        // SortTable, which forces a rebuild even from the same list.
        if (current != sourceRows_ || !viewCurrent_) {
            // With no filter and no sort order the view shares the source's list, without a copy.
            if (!filter_ && sortOrder_.empty()) {
                view_ = current;
            } else {
                auto rows = std::make_shared<std::vector<TableRow>>();
                for (const TableRow& row : *current)
                    if (!filter_ || filter_(*row)) rows->push_back(row);
                if (!sortOrder_.empty())
                    std::stable_sort(rows->begin(), rows->end(), [this](const TableRow& left, const TableRow& right) {
                        // The first key that tells the rows apart decides. If none does, the
                        // stable sort keeps the order of the source.
                        for (const SSortOrder& key : sortOrder_) {
                            int order = compareRows(*left, *right, key);
                            if (order) return order < 0;
                        }
                        return false;
                    });
                view_ = std::move(rows);
            }
            sourceRows_ = std::move(current);
            viewCurrent_ = true;
        }
    } catch (const std::bad_alloc&) {
        return lastError_.fail(MAPI_E_NOT_ENOUGH_MEMORY, "Not enough memory to read the table.");
    } catch (...) {
        return lastError_.fail(MAPI_E_CALL_FAILED, "The table's rows could not be read.");
    }
    hasView_ = true;
    // A fresh view has not been read yet, so SeekRow to the beginning need not refresh it again.
    viewRead_ = false;
    ULONG count = static_cast<ULONG>(rows().size());
    // Keeps the position within 0 to count, where count means after the last row. If 10 rows
    // shrink to 5, position 8 becomes 5; bookmarks are treated alike.
    if (position_ > count) position_ = count;
    for (auto& bookmark : bookmarks_) bookmark.second = std::min(bookmark.second, count);
    return S_OK;
}

// Keeps an existing view even if the source has changed since, so that seeking and reading in
// steps see one stable set of rows.
HRESULT Table::currentView() { return hasView_ ? S_OK : refresh(); }

// Translates a bookmark into a row number. It needs a view, since BOOKMARK_END is the row count.
// An unknown bookmark is only returned as a code; the callers record the message.
HRESULT Table::origin(BOOKMARK bookmark, ULONG& row) const {
    switch (bookmark) {
    case BOOKMARK_BEGINNING:
        row = 0;
        return S_OK;
    case BOOKMARK_CURRENT:
        row = position_;
        return S_OK;
    case BOOKMARK_END:
        row = static_cast<ULONG>(rows().size());
        return S_OK;
    default: {
        auto found = bookmarks_.find(bookmark);
        if (found == bookmarks_.end()) return MAPI_E_INVALID_BOOKMARK;
        row = found->second;
        return S_OK;
    }
    }
}

// Saved row numbers mean nothing once the filter or sort order changes, so the bookmarks go
// together with the position.
void Table::forgetPosition() {
    position_ = 0;
    bookmarks_.clear();
}

// Builds one output row with exactly one value per column, in column order. For each tag it tries
// the stored property, then a Unicode view of it, then an error stored under the same identifier,
// and at last makes a MAPI_E_NOT_FOUND error value.
HRESULT Table::rowValues(const PropertyBag& row, LPSPropValue* values) const {
    std::vector<Property> columns;
    columns.reserve(columns_.size());
    for (ULONG tag : columns_) {
        const Property* property = row.find(tag);
        // Declared outside the condition because property may point into it until the value has
        // been copied below.
        std::optional<Property> view;
        if (!property && (view = unicodeViewOf(row, tag))) property = &*view;
        if (!property) property = row.find(PROP_TAG(PT_ERROR, PROP_ID(tag)));
        if (!property) {
            columns.push_back(Property::error(PROP_ID(tag), MAPI_E_NOT_FOUND));
            continue;
        }
        columns.push_back(*property);
        // Cuts the copy in columns, not the row itself, which is shared and constant. Here the
        // limit counts bytes.
        if (PROP_TYPE(property->tag) == PT_STRING8 && property->bytes.size() > kTableTextLimit)
            columns.back().bytes.resize(kTableTextLimit);
        if (PROP_TYPE(property->tag) == PT_UNICODE) {
            // Unicode text is held as UTF-8, but the limit counts UTF-16 units, so it is converted
            // to be measured and converted back only if cut. With 300 units and a high surrogate
            // at index 254, 254 units remain.
            std::u16string wide = utf16OfUtf8(property->bytes);
            if (wide.size() > kTableTextLimit) {
                size_t cut = kTableTextLimit;
                // Never half of a surrogate pair.
                if (wide[cut - 1] >= 0xD800 && wide[cut - 1] <= 0xDBFF) --cut;
                columns.back().bytes = utf8OfUtf16(wide.substr(0, cut));
            }
        }
    }
    return allocatePropertyArray(columns, values);
}

HRESULT Table::GetLastError(HRESULT hResult, ULONG ulFlags, LPMAPIERROR* lppMAPIError) {
    HRESULT planned = lastError_.plannedFault("IMAPITable::GetLastError");
    if (FAILED(planned)) return planned;
    return lastError_.get(hResult, ulFlags, lppMAPIError);
}

// Clears the connection number before refusing, so the caller is not left with a stray value.
HRESULT Table::Advise(ULONG, LPMAPIADVISESINK, ULONG* lpulConnection) {
    HRESULT planned = lastError_.plannedFault("IMAPITable::Advise");
    if (FAILED(planned)) return planned;
    if (lpulConnection) *lpulConnection = 0;
    return lastError_.fail(MAPI_E_NO_SUPPORT, "This table sends no notifications.");
}

HRESULT Table::Unadvise(ULONG) {
    HRESULT planned = lastError_.plannedFault("IMAPITable::Unadvise");
    if (FAILED(planned)) return planned;
    return lastError_.fail(MAPI_E_NO_SUPPORT, "This table sends no notifications.");
}

// Reports a complete table because no call here leaves work running after it returns.
HRESULT Table::GetStatus(ULONG* lpulTableStatus, ULONG* lpulTableType) {
    HRESULT planned = lastError_.plannedFault("IMAPITable::GetStatus");
    if (FAILED(planned)) return planned;
    if (!lpulTableStatus || !lpulTableType) return lastError_.fail(MAPI_E_INVALID_PARAMETER, "GetStatus needs both out pointers.");
    *lpulTableStatus = TBLSTAT_COMPLETE;
    *lpulTableType = TBLTYPE_DYNAMIC;
    return S_OK;
}

HRESULT Table::SetColumns(LPSPropTagArray lpPropTagArray, ULONG ulFlags) {
    HRESULT planned = lastError_.plannedFault("IMAPITable::SetColumns");
    if (FAILED(planned)) return planned;
    if (ulFlags & ~kAsyncFlags) return lastError_.fail(MAPI_E_UNKNOWN_FLAGS, "SetColumns: unknown flags.");
    if (!lpPropTagArray || lpPropTagArray->cValues == 0)
        return lastError_.fail(MAPI_E_INVALID_PARAMETER, "SetColumns needs at least one column.");
    // Copies the tags, so the caller may free its array. View, position and bookmarks stay valid,
    // as columns matter only when rows are read out.
    columns_.assign(lpPropTagArray->aulPropTag, lpPropTagArray->aulPropTag + lpPropTagArray->cValues);
    return planned;
}

HRESULT Table::QueryColumns(ULONG ulFlags, LPSPropTagArray* lpPropTagArray) {
    HRESULT planned = lastError_.plannedFault("IMAPITable::QueryColumns");
    if (FAILED(planned)) return planned;
    if (!lpPropTagArray) return lastError_.fail(MAPI_E_INVALID_PARAMETER, "QueryColumns needs an out pointer.");
    *lpPropTagArray = nullptr;
    if (ulFlags & ~TBL_ALL_COLUMNS) return lastError_.fail(MAPI_E_UNKNOWN_FLAGS, "QueryColumns: unknown flags.");
    if (!(ulFlags & TBL_ALL_COLUMNS)) return allocateTagArray(columns_, lpPropTagArray);
    HRESULT result = currentView();
    if (FAILED(result)) return result;
    // Starts with the current columns, then appends each new tag in the order the rows show it.
    // Only rows that pass the filter contribute, and stored error values are not offered as
    // columns.
    std::vector<ULONG> everyColumn = columns_;
    for (const TableRow& row : rows())
        for (ULONG tag : row->tags())
            if (PROP_TYPE(tag) != PT_ERROR && std::find(everyColumn.begin(), everyColumn.end(), tag) == everyColumn.end())
                everyColumn.push_back(tag);
    return allocateTagArray(everyColumn, lpPropTagArray);
}

HRESULT Table::GetRowCount(ULONG ulFlags, ULONG* lpulCount) {
    HRESULT planned = lastError_.plannedFault("IMAPITable::GetRowCount");
    if (FAILED(planned)) return planned;
    if (!lpulCount) return lastError_.fail(MAPI_E_INVALID_PARAMETER, "GetRowCount needs an out pointer.");
    *lpulCount = 0;
    if (ulFlags) return lastError_.fail(MAPI_E_UNKNOWN_FLAGS, "GetRowCount takes no flags.");
    // Counting reads the source again, so it shows rows added since the last read and may also
    // clamp the position.
    HRESULT result = refresh();
    if (FAILED(result)) return result;
    *lpulCount = static_cast<ULONG>(rows().size());
    return planned;
}

HRESULT Table::SeekRow(BOOKMARK bkOrigin, LONG lRowCount, LONG* lplRowsSought) {
    HRESULT planned = lastError_.plannedFault("IMAPITable::SeekRow");
    if (FAILED(planned)) return planned;
    if (lplRowsSought) *lplRowsSought = 0;
    // Going back to the top after reading starts a new pass over the container.
    HRESULT result = bkOrigin == BOOKMARK_BEGINNING && viewRead_ ? refresh() : currentView();
    if (FAILED(result)) return result;
    ULONG start = 0;
    if (FAILED(origin(bkOrigin, start))) return lastError_.fail(MAPI_E_INVALID_BOOKMARK, "SeekRow: no such bookmark.");
    // Computed in 64 bits, so a negative move cannot wrap around. With 10 rows, moving 5 from row
    // 8 gives 13, clamped to 10, and 2 rows sought; moving -5 from row 3 gives 0 and -3.
    int64_t target = static_cast<int64_t>(start) + lRowCount;
    target = std::clamp<int64_t>(target, 0, static_cast<int64_t>(rows().size()));
    position_ = static_cast<ULONG>(target);
    if (lplRowsSought) *lplRowsSought = static_cast<LONG>(target - static_cast<int64_t>(start));
    return planned;
}

HRESULT Table::SeekRowApprox(ULONG ulNumerator, ULONG ulDenominator) {
    HRESULT planned = lastError_.plannedFault("IMAPITable::SeekRowApprox");
    if (FAILED(planned)) return planned;
    if (ulDenominator == 0) return lastError_.fail(MAPI_E_INVALID_PARAMETER, "SeekRowApprox: the denominator is zero.");
    HRESULT result = currentView();
    if (FAILED(result)) return result;
    uint64_t count = rows().size();
    // A fraction of one or more means the end. Otherwise it rounds down: 1/3 of 200 rows is row
    // 66. The 64-bit product does not overflow as a 32-bit one could.
    uint64_t target = ulNumerator >= ulDenominator ? count : count * ulNumerator / ulDenominator;
    position_ = static_cast<ULONG>(target);
    return planned;
}

HRESULT Table::QueryPosition(ULONG* lpulRow, ULONG* lpulNumerator, ULONG* lpulDenominator) {
    HRESULT planned = lastError_.plannedFault("IMAPITable::QueryPosition");
    if (FAILED(planned)) return planned;
    if (!lpulRow || !lpulNumerator || !lpulDenominator)
        return lastError_.fail(MAPI_E_INVALID_PARAMETER, "QueryPosition needs all three out pointers.");
    HRESULT result = currentView();
    if (FAILED(result)) return result;
    // The fraction is position over count, which SeekRowApprox turns back into the same row. An
    // empty table reports 0/1, so the denominator is never zero.
    ULONG count = static_cast<ULONG>(rows().size());
    *lpulRow = position_;
    *lpulNumerator = position_;
    *lpulDenominator = count ? count : 1;
    return planned;
}

// Searches the current view without refreshing it and moves the position only to a match. The
// restriction must pass checkRestriction before it is made into a predicate.
HRESULT Table::FindRow(LPSRestriction lpRestriction, BOOKMARK bkOrigin, ULONG ulFlags) {
    HRESULT planned = lastError_.plannedFault("IMAPITable::FindRow");
    if (FAILED(planned)) return planned;
    if (!lpRestriction) return lastError_.fail(MAPI_E_INVALID_PARAMETER, "FindRow needs a restriction.");
    if (ulFlags & ~DIR_BACKWARD) return lastError_.fail(MAPI_E_UNKNOWN_FLAGS, "FindRow: unknown flags.");
    HRESULT result = checkRestriction(*lpRestriction);
    if (FAILED(result)) return lastError_.fail(result, "FindRow: the restriction cannot be evaluated.");
    if (FAILED(result = currentView())) return result;
    ULONG start = 0;
    if (FAILED(origin(bkOrigin, start))) return lastError_.fail(MAPI_E_INVALID_BOOKMARK, "FindRow: no such bookmark.");
    RowPredicate matches = restrictionPredicate(*lpRestriction);
    if (ulFlags & DIR_BACKWARD) {
        // Going backward, the start row itself is not tested: from row 3 it tries 2, 1 and 0, and
        // from BOOKMARK_END it begins with the last row.
        for (ULONG row = start; row-- > 0;)
            if (matches(*rows()[row])) {
                position_ = row;
                return planned;
            }
    } else {
        // Going forward, the start row is tested too, so a caller looking for the next match must
        // first step past the one found.
        for (ULONG row = start; row < rows().size(); ++row)
            if (matches(*rows()[row])) {
                position_ = row;
                return planned;
            }
    }
    return lastError_.fail(MAPI_E_NOT_FOUND, "FindRow: no row matches the restriction.");
}

HRESULT Table::Restrict(LPSRestriction lpRestriction, ULONG ulFlags) {
    HRESULT planned = lastError_.plannedFault("IMAPITable::Restrict");
    if (FAILED(planned)) return planned;
    if (ulFlags & ~kAsyncFlags) return lastError_.fail(MAPI_E_UNKNOWN_FLAGS, "Restrict: unknown flags.");
    // A null restriction removes the filter. One that fails the check returns before filter_ is
    // replaced, so the old filter stays in force.
    if (lpRestriction) {
        HRESULT result = checkRestriction(*lpRestriction);
        if (FAILED(result)) return lastError_.fail(result, "Restrict: the restriction cannot be evaluated.");
        filter_ = restrictionPredicate(*lpRestriction);
    } else {
        filter_ = nullptr;
    }
    // Must be cleared before refresh, which would otherwise keep the old view when the source
    // returns the same list.
    viewCurrent_ = false;
    forgetPosition();
    HRESULT result = refresh();
    return FAILED(result) ? result : planned;
}

HRESULT Table::CreateBookmark(BOOKMARK* lpbkPosition) {
    HRESULT planned = lastError_.plannedFault("IMAPITable::CreateBookmark");
    if (FAILED(planned)) return planned;
    if (!lpbkPosition) return lastError_.fail(MAPI_E_INVALID_PARAMETER, "CreateBookmark needs an out pointer.");
    // forgetPosition does not reset this counter, so a bookmark from before a Restrict or
    // SortTable is not mistaken for a newer one.
    BOOKMARK bookmark = nextBookmark_++;
    bookmarks_[bookmark] = position_;
    *lpbkPosition = bookmark;
    return planned;
}

HRESULT Table::FreeBookmark(BOOKMARK bkPosition) {
    HRESULT planned = lastError_.plannedFault("IMAPITable::FreeBookmark");
    if (FAILED(planned)) return planned;
    // The predefined bookmarks are not in the map; freeing them is accepted and does nothing.
    if (bkPosition == BOOKMARK_BEGINNING || bkPosition == BOOKMARK_CURRENT || bkPosition == BOOKMARK_END) return planned;
    if (!bookmarks_.erase(bkPosition)) return lastError_.fail(MAPI_E_INVALID_BOOKMARK, "FreeBookmark: no such bookmark.");
    return planned;
}

HRESULT Table::SortTable(LPSSortOrderSet lpSortCriteria, ULONG ulFlags) {
    HRESULT planned = lastError_.plannedFault("IMAPITable::SortTable");
    if (FAILED(planned)) return planned;
    if (ulFlags & ~kAsyncFlags) return lastError_.fail(MAPI_E_UNKNOWN_FLAGS, "SortTable: unknown flags.");
    if (!lpSortCriteria) return lastError_.fail(MAPI_E_INVALID_PARAMETER, "SortTable needs a sort order.");
    if (lpSortCriteria->cCategories) return lastError_.fail(MAPI_E_TOO_COMPLEX, "This table has no categories.");
    // The keys are copied and checked in full before sortOrder_ is replaced, so a bad direction
    // leaves the old order in force. An empty set brings back the order of the source.
    std::vector<SSortOrder> keys(lpSortCriteria->aSort, lpSortCriteria->aSort + lpSortCriteria->cSorts);
    for (const SSortOrder& key : keys)
        if (key.ulOrder != TABLE_SORT_ASCEND && key.ulOrder != TABLE_SORT_DESCEND)
            return lastError_.fail(MAPI_E_INVALID_PARAMETER, "SortTable: unknown sort direction.");
    sortOrder_ = std::move(keys);
    viewCurrent_ = false;
    forgetPosition();
    HRESULT result = refresh();
    return FAILED(result) ? result : planned;
}

HRESULT Table::QuerySortOrder(LPSSortOrderSet* lppSortCriteria) {
    HRESULT planned = lastError_.plannedFault("IMAPITable::QuerySortOrder");
    if (FAILED(planned)) return planned;
    if (!lppSortCriteria) return lastError_.fail(MAPI_E_INVALID_PARAMETER, "QuerySortOrder needs an out pointer.");
    *lppSortCriteria = nullptr;
    void* buffer = nullptr;
    // The structure ends in a variable array, so the size is the header plus one entry per key;
    // without a sort order it is the header alone.
    size_t size = offsetof(SSortOrderSet, aSort) + sizeof(SSortOrder) * sortOrder_.size();
    HRESULT result = MAPIAllocateBuffer(static_cast<ULONG>(size), &buffer);
    if (FAILED(result)) return result;
    auto* criteria = static_cast<LPSSortOrderSet>(buffer);
    criteria->cSorts = static_cast<ULONG>(sortOrder_.size());
    criteria->cCategories = 0;
    criteria->cExpanded = 0;
    std::copy(sortOrder_.begin(), sortOrder_.end(), criteria->aSort);
    *lppSortCriteria = criteria;
    return planned;
}

// Reads rows from the position in view order. At the end of the table it succeeds with an empty
// set, so callers stop on cRows being zero and not on an error.
HRESULT Table::QueryRows(LONG lRowCount, ULONG ulFlags, LPSRowSet* lppRows) {
    HRESULT planned = lastError_.plannedFault("IMAPITable::QueryRows");
    if (FAILED(planned)) return planned;
    if (!lppRows) return lastError_.fail(MAPI_E_INVALID_PARAMETER, "QueryRows needs an out pointer.");
    *lppRows = nullptr;
    if (lRowCount == 0) return lastError_.fail(MAPI_E_INVALID_PARAMETER, "QueryRows: the row count is zero.");
    if (ulFlags & ~TBL_NOADVANCE) return lastError_.fail(MAPI_E_UNKNOWN_FLAGS, "QueryRows: unknown flags.");
    HRESULT result = currentView();
    if (FAILED(result)) return result;

    // A negative count first moves back that many rows, then reads forward.
    int64_t count = static_cast<int64_t>(rows().size());
    int64_t first = position_;
    int64_t last = position_;
    if (lRowCount > 0) {
        // With 10 rows and position 8, a count of 5 reads rows 8 and 9. From position 5, a count
        // of -3 reads rows 2, 3 and 4.
        last = std::min<int64_t>(count, first + lRowCount);
    } else {
        first = std::max<int64_t>(0, first + lRowCount);
    }
    ULONG returned = static_cast<ULONG>(last - first);

    void* buffer = nullptr;
    if (FAILED(result = MAPIAllocateBuffer(static_cast<ULONG>(CbNewSRowSet(returned ? returned : 1)), &buffer)))
        return result;
    auto* rowSet = static_cast<LPSRowSet>(buffer);
    // cRows grows only after a row is complete, so on a failure FreeProws releases just the rows
    // that were filled.
    rowSet->cRows = 0;
    for (ULONG i = 0; i < returned; ++i) {
        SRow& row = rowSet->aRow[i];
        row.ulAdrEntryPad = 0;
        row.cValues = static_cast<ULONG>(columns_.size());
        if (FAILED(result = rowValues(*rows()[static_cast<size_t>(first) + i], &row.lpProps))) {
            FreeProws(rowSet);
            return result;
        }
        rowSet->cRows = i + 1;
    }
    // Set only after every row was copied, so a failed read does not move the position. After the
    // -3 read above it is 5 again, or 2 with TBL_NOADVANCE.
    position_ = static_cast<ULONG>((ulFlags & TBL_NOADVANCE) ? first : last);
    // Makes the next SeekRow to the beginning read the source again.
    viewRead_ = true;
    *lppRows = rowSet;
    return planned;
}

// There is nothing to cancel, as each operation has finished by the time its call returns.
HRESULT Table::Abort() {
    HRESULT planned = lastError_.plannedFault("IMAPITable::Abort");
    if (FAILED(planned)) return planned;
    return planned;
}

// Expanding and collapsing need categories, which SortTable refuses. The out values are cleared
// before the refusal.
HRESULT Table::ExpandRow(ULONG, LPBYTE, ULONG, ULONG, LPSRowSet* lppRows, ULONG* lpulMoreRows) {
    HRESULT planned = lastError_.plannedFault("IMAPITable::ExpandRow");
    if (FAILED(planned)) return planned;
    if (lppRows) *lppRows = nullptr;
    if (lpulMoreRows) *lpulMoreRows = 0;
    return lastError_.fail(MAPI_E_NO_SUPPORT, "This table has no categories.");
}

HRESULT Table::CollapseRow(ULONG, LPBYTE, ULONG, ULONG* lpulRowCount) {
    HRESULT planned = lastError_.plannedFault("IMAPITable::CollapseRow");
    if (FAILED(planned)) return planned;
    if (lpulRowCount) *lpulRowCount = 0;
    return lastError_.fail(MAPI_E_NO_SUPPORT, "This table has no categories.");
}

// Returns at once and ignores the timeout, since no operation is ever pending.
HRESULT Table::WaitForCompletion(ULONG ulFlags, ULONG, ULONG* lpulTableStatus) {
    HRESULT planned = lastError_.plannedFault("IMAPITable::WaitForCompletion");
    if (FAILED(planned)) return planned;
    if (ulFlags) return lastError_.fail(MAPI_E_UNKNOWN_FLAGS, "WaitForCompletion takes no flags.");
    if (lpulTableStatus) *lpulTableStatus = TBLSTAT_COMPLETE;
    return planned;
}

HRESULT Table::GetCollapseState(ULONG, ULONG, LPBYTE, ULONG* lpcbCollapseState, LPBYTE* lppbCollapseState) {
    HRESULT planned = lastError_.plannedFault("IMAPITable::GetCollapseState");
    if (FAILED(planned)) return planned;
    if (lpcbCollapseState) *lpcbCollapseState = 0;
    if (lppbCollapseState) *lppbCollapseState = nullptr;
    return lastError_.fail(MAPI_E_NO_SUPPORT, "This table has no categories.");
}

HRESULT Table::SetCollapseState(ULONG, ULONG, LPBYTE, BOOKMARK* lpbkLocation) {
    HRESULT planned = lastError_.plannedFault("IMAPITable::SetCollapseState");
    if (FAILED(planned)) return planned;
    // Gives the caller a predefined bookmark that works in SeekRow, although the call itself is
    // refused.
    if (lpbkLocation) *lpbkLocation = BOOKMARK_BEGINNING;
    return lastError_.fail(MAPI_E_NO_SUPPORT, "This table has no categories.");
}

}  // namespace mapiemu
