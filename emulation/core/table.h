// The emulated IMAPITable: a view of rows of properties from a source, which
// follows its container the way a store's dynamic table does. A store's table
// takes in a change of its container between a caller's passes, not in the
// middle of one: here the view is read from the source by GetRowCount, by a
// SeekRow back to the beginning after rows were read, and by Restrict and
// SortTable; every other call answers from the view as it stands, so the rows
// GetRowCount counted are the rows QueryRows hands out, each once.
// Honours SetColumns, Restrict, SortTable, SeekRow, QueryRows, FindRow,
// bookmarks; a missing column comes back as PT_ERROR with MAPI_E_NOT_FOUND; a
// PT_STRING8 column is cut at 255 characters. A source that hands back the
// very rows it gave last time says nothing changed, and the view is kept.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "emulation/core/last_error.h"
#include "emulation/core/object.h"
#include "emulation/core/properties.h"
#include "emulation/core/restriction.h"

namespace mapiemu {

using RowSource = std::function<std::vector<PropertyBag>()>;

using TableRow = std::shared_ptr<const PropertyBag>;
using TableRows = std::shared_ptr<const std::vector<TableRow>>;
using SharedRowSource = std::function<TableRows()>;

class Table : public ComObject<IMAPITable> {
public:
    Table(RowSource source, std::vector<ULONG> defaultColumns);
    Table(SharedRowSource source, std::vector<ULONG> defaultColumns);
    static Table* fromRows(std::vector<PropertyBag> rows, std::vector<ULONG> defaultColumns);

    HRESULT GetLastError(HRESULT hResult, ULONG ulFlags, LPMAPIERROR* lppMAPIError) override;
    HRESULT Advise(ULONG ulEventMask, LPMAPIADVISESINK lpAdviseSink, ULONG* lpulConnection) override;
    HRESULT Unadvise(ULONG ulConnection) override;
    HRESULT GetStatus(ULONG* lpulTableStatus, ULONG* lpulTableType) override;
    HRESULT SetColumns(LPSPropTagArray lpPropTagArray, ULONG ulFlags) override;
    HRESULT QueryColumns(ULONG ulFlags, LPSPropTagArray* lpPropTagArray) override;
    HRESULT GetRowCount(ULONG ulFlags, ULONG* lpulCount) override;
    HRESULT SeekRow(BOOKMARK bkOrigin, LONG lRowCount, LONG* lplRowsSought) override;
    HRESULT SeekRowApprox(ULONG ulNumerator, ULONG ulDenominator) override;
    HRESULT QueryPosition(ULONG* lpulRow, ULONG* lpulNumerator, ULONG* lpulDenominator) override;
    HRESULT FindRow(LPSRestriction lpRestriction, BOOKMARK bkOrigin, ULONG ulFlags) override;
    HRESULT Restrict(LPSRestriction lpRestriction, ULONG ulFlags) override;
    HRESULT CreateBookmark(BOOKMARK* lpbkPosition) override;
    HRESULT FreeBookmark(BOOKMARK bkPosition) override;
    HRESULT SortTable(LPSSortOrderSet lpSortCriteria, ULONG ulFlags) override;
    HRESULT QuerySortOrder(LPSSortOrderSet* lppSortCriteria) override;
    HRESULT QueryRows(LONG lRowCount, ULONG ulFlags, LPSRowSet* lppRows) override;
    HRESULT Abort() override;
    HRESULT ExpandRow(ULONG cbInstanceKey, LPBYTE pbInstanceKey, ULONG ulRowCount, ULONG ulFlags, LPSRowSet* lppRows,
                      ULONG* lpulMoreRows) override;
    HRESULT CollapseRow(ULONG cbInstanceKey, LPBYTE pbInstanceKey, ULONG ulFlags, ULONG* lpulRowCount) override;
    HRESULT WaitForCompletion(ULONG ulFlags, ULONG ulTimeout, ULONG* lpulTableStatus) override;
    HRESULT GetCollapseState(ULONG ulFlags, ULONG cbInstanceKey, LPBYTE lpbInstanceKey, ULONG* lpcbCollapseState,
                             LPBYTE* lppbCollapseState) override;
    HRESULT SetCollapseState(ULONG ulFlags, ULONG cbCollapseState, LPBYTE pbCollapseState,
                             BOOKMARK* lpbkLocation) override;

protected:
    bool supportsInterface(REFIID riid) const override;

private:
    HRESULT refresh();
    HRESULT currentView();
    HRESULT origin(BOOKMARK bookmark, ULONG& row) const;
    HRESULT rowValues(const PropertyBag& row, LPSPropValue* values) const;
    void forgetPosition();

    // The view: what the source gave, after restriction and sort.
    const std::vector<TableRow>& rows() const { return *view_; }

    SharedRowSource source_;
    std::vector<ULONG> columns_;
    TableRows sourceRows_;
    bool viewCurrent_ = false;  // view_ is sourceRows_ under filter_ and sortOrder_
    TableRows view_ = std::make_shared<const std::vector<TableRow>>();
    ULONG position_ = 0;        // rows().size() is past the last row
    bool hasView_ = false;
    bool viewRead_ = false;          // QueryRows has handed out rows of this view
    RowPredicate filter_;
    std::vector<SSortOrder> sortOrder_;
    std::map<BOOKMARK, ULONG> bookmarks_;
    BOOKMARK nextBookmark_ = BOOKMARK_END + 1;
    LastError lastError_{"MAPI"};
};

}  // namespace mapiemu
