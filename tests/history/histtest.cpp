/*
 * Reads query results back as plain values and builds the text of a meter's download. FormHeader
 * and FormLine fill in the pattern of one form and pass it through Summed, which appends the
 * checksum. FormDownload puts such a header over lines the caller has already built, so the caller
 * must give both the same form.
 */
#include "histtest.h"

#include "dump/dumpline.h"
#include "history/db.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sqlite3.h>

int64_t QueryInt(Db& db, const char* sql)
{
    Stmt st;
    // EXPECT, not ASSERT, as gtest's ASSERT macros return without a value and so need a void
    // function.
    EXPECT_TRUE(st.Prepare(db, sql).ok()) << sql;
    EXPECT_EQ(st.Step().code, SQLITE_ROW) << sql;
    return st.Int(0);
}

std::string QueryRows(Db& db, const char* sql)
{
    Stmt st;
    DbResult r = st.Prepare(db, sql);
    EXPECT_TRUE(r.ok()) << sql << ": " << r.message;
    std::string out;
    while (st.Step().code == SQLITE_ROW)
        out += st.Text(0) + "\n";
    return out;
}

// A One Touch meter's stored line: the text and its checksum.
static std::string Summed(const std::string& text, int index)
{
    char sum[8];
    snprintf(sum, sizeof sum, " %04X", DumpSumFor('P', text.data(), int(text.size()), index));
    return text + sum;
}

// Indexed by HistForm, so the rows must stay in the order of the enum.
static const char* const Headers[] = {
    " 006,\"%s\",\"ENGL.  \",\" M.D.Y.  \",\"AM/PM \",\"MG/DL \",\"000\",\"0000\"",
    " 006,\"%s\",\"FRAN.  \",\" D.M.Y.  \",\"24:00 \",\"MMOL/L\",\"000\",\"0000\"",
    " 006,\"%s\",\"DEUT.  \",\" D.M.Y.  \",\"24:00 \",\"MG/DL \",\"000\",\"0000\"",
    " 006,\"%s\",\"ESPAN  \",\" M.D.Y.  \",\"AM/PM \",\"MMOL/L\",\"000\",\"0000\"",
};

std::string FormHeader(HistForm f, const char* serial)
{
    char t[128];
    snprintf(t, sizeof t, Headers[f], serial);
    return Summed(t, 0);
}

std::string FormLine(HistForm f, int d, int h, int mi, const char* reading, const char* event)
{
    static const char* const days[] = {"FRI", "VEN", "FR.", "VIE"};
    bool mdy = f == MgUs || f == MmolUs12;
    bool h12 = f == MgUs || f == MmolUs12;
    char date[16], time[16];
    if (mdy)
        snprintf(date, sizeof date, "03/%02d/96", d);
    else
        snprintf(date, sizeof date, "%02d/03/96", d);
    // Midnight and noon print as 12: 0:05 gives "12:05:00 AM", 18:53 gives " 6:53:00 PM". The
    // 24-hour form ends in three blanks to keep the same width of 11.
    if (h12)
        snprintf(time, sizeof time, "%2d:%02d:00 %s", h % 12 == 0 ? 12 : h % 12, mi,
                 h < 12 ? "AM" : "PM");
    else
        snprintf(time, sizeof time, "%02d:%02d:00   ", h, mi);
    return Summed(std::string("\"") + days[f] + "\",\"" + date + "\",\"" + time + "\",\"" +
                      reading + "\", " + event,
                  1);
}

HistDownload FormDownload(HistForm f, const std::vector<std::string>& lines, const char* serial)
{
    HistDownload d;
    d.header = FormHeader(f, serial);
    d.lines = lines;
    d.pcTime = "1996-03-30T12:00:00";
    return d;
}
