// Where the readings came from: a dump file's own counts, checksums and
// SHA-256, and a history's downloads with their clock offsets.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "history/open.h"
#include "historycmd/histfill.h"
#include "report/provenance.h"
#include "support/fixture.h"

namespace {

// The expected digest comes from the sha256sum tool, so the hash under test is checked against a
// separate implementation. Its output line starts with the 64 hex digits and the file name
// follows, hence the cut. If the tool cannot run or prints nothing, buf stays empty and the
// comparison with a real digest fails.
std::string Sha256Sum(const std::string& path)
{
    FILE* p = popen(("sha256sum '" + path + "'").c_str(), "r");
    char buf[128] = "";
    if (p && fgets(buf, sizeof buf, p)) {
    }
    if (p)
        pclose(p);
    return std::string(buf).substr(0, 64);
}

// One fixture in four states: intact, with a digit changed, with a line removed, and replaced by
// plain text. The counts must move apart: records is the lines found, meterCount what the dump
// itself states, verified the lines whose checksum fits.
TEST(ClinicProvenance, ADumpFilesOwnCountsChecksumsAndDigest)
{
    const std::string path = FixturePath("dump/profile.dmp");
    const std::string bytes = FixtureBytes("dump/profile.dmp");
    RepOrigin o = OriginOfDump("profile.dmp", bytes, 0);
    EXPECT_EQ(o.serial, "PR12345678");
    EXPECT_TRUE(o.profile);
    EXPECT_TRUE(o.fromFile);
    EXPECT_EQ(o.records, 4);
    EXPECT_EQ(o.meterCount, 4);
    EXPECT_EQ(o.verified, 4);
    EXPECT_TRUE(o.headerOk);
    EXPECT_EQ(o.sha256, Sha256Sum(path));

    // a digit changed in a record: its checksum no longer matches, and
    // the digest changes
    std::string bad = bytes;
    size_t at = bad.find("13:05");
    ASSERT_NE(at, std::string::npos);
    // The second character of the time changes, 13:05 to 14:05. The line can still be read as a
    // record, so records stays 4 while verified drops to 3.
    bad[at + 1] = '4';
    RepOrigin b = OriginOfDump("bad.dmp", bad, 0);
    EXPECT_EQ(b.records, 4);
    EXPECT_EQ(b.verified, 3);
    EXPECT_NE(b.sha256, o.sha256);
    // a record line lost: three lines against the meter's four
    std::string lost = bytes;
    size_t line = lost.find("\"SAT\",\"30/03/96\",\"13:05");
    // The length runs from the line's first quote through its newline, so the neighbouring lines
    // stay whole and their three checksums still match.
    lost.erase(line, lost.find('\n', line) + 1 - line);
    RepOrigin l = OriginOfDump("lost.dmp", lost, 0);
    EXPECT_EQ(l.records, 3);
    EXPECT_EQ(l.meterCount, 4);
    EXPECT_EQ(l.verified, 3);
    // no dump at all
    RepOrigin n = OriginOfDump("note.txt", "hello\r\n", 0);
    // -1 stands for a count that was not given, which a count of 0 could not express. The digest
    // is taken all the same, as it needs bytes and not a dump.
    EXPECT_EQ(n.meterCount, -1);
    EXPECT_EQ(n.records, 0);
    EXPECT_EQ(n.sha256.size(), 64u);
}

TEST(ClinicProvenance, FilesOfTheReportsMeterOnly)
{
    ReportData d;
    // With a null serial both files are taken. The temporary strings behind c_str() last until the
    // end of this call's full expression, so the pointers hold for the call.
    ProvenanceOfFiles(
        {FixturePath("dump/profile.dmp").c_str(), FixturePath("dump/onetouch.dmp").c_str()},
        nullptr, 0, &d);
    ASSERT_TRUE(d.provenance.known);
    EXPECT_TRUE(d.provenance.fromFiles);
    ASSERT_EQ(d.provenance.origins.size(), 2u);
    EXPECT_EQ(d.provenance.origins[1].serial, "OT20341157");
    EXPECT_EQ(d.provenance.origins[1].records, 6);
    EXPECT_EQ(d.provenance.origins[1].verified, 6);
    int64_t drift;
    EXPECT_FALSE(LargestDrift(d.provenance, &drift));
    std::string ot = FixturePath("dump/onetouch.dmp");
    // The same d is filled again, so a single origin shows two things: the serial filters out the
    // Profile's file, and the earlier two origins are replaced and not added to.
    ProvenanceOfFiles({FixturePath("dump/profile.dmp").c_str(), ot.c_str()}, "OT20341157", 0, &d);
    ASSERT_EQ(d.provenance.origins.size(), 1u);
    EXPECT_EQ(d.provenance.origins[0].file, ot);
}

TEST(ClinicProvenance, TheHistorysDownloadsOfTheReportsMeters)
{
    ScratchDir dir;
    std::string db = dir.path + "/history.db";
    {
        Db h;
        ASSERT_TRUE(OpenHistory(h, db).ok());
        const char* r1 = "\"TUE\",\"03/10/26\",\"08:00:00   \",\"  130 \", 00";
        const char* r2 = "\"THU\",\"03/05/26\",\"08:00:00   \",\"  120 \", 00";
        const char* r3 = "\"THU\",\"03/12/26\",\"08:00:00   \",\"  250 \", 00";
        // The largest offset belongs to the second meter, so it would show up in the first drift
        // check if that meter's download were let in.
        int64_t early = 125, late = -3700, other = 99999;
        AddTestDownload(h, MakeDump("OT00000001", " M.D.Y.  ", {r1, r2}),
                        "2026-03-10T09:00:00+00:00", &early);
        // This download repeats r1 and r2 and adds r3. Its origin must count the 3 records it
        // brought, not the 1 that was new to the history.
        AddTestDownload(h, MakeDump("OT00000001", " M.D.Y.  ", {r3, r1, r2}),
                        "2026-03-12T09:00:00+00:00", &late);
        AddTestDownload(h, MakeDump("OT00000002", " M.D.Y.  ", {r3}), "2026-03-12T10:00:00+00:00",
                        &other);
    }
    ReportData d;
    d.meters.push_back({"OT00000001", false});
    std::string why;
    ASSERT_TRUE(ProvenanceOfHistory(db, &d, &why)) << why;
    const RepProvenance& p = d.provenance;
    ASSERT_TRUE(p.known);
    EXPECT_FALSE(p.fromFiles);
    ASSERT_EQ(p.origins.size(), 2u);
    const int64_t records[] = {2, 3}, offsets[] = {125, -3700};
    for (size_t k = 0; k < 2; ++k) {
        const RepOrigin& o = p.origins[k];
        EXPECT_EQ(o.serial, "OT00000001");
        EXPECT_FALSE(o.fromFile);
        EXPECT_EQ(o.records, records[k]);
        EXPECT_EQ(o.meterCount, records[k]);
        EXPECT_EQ(o.verified, records[k]);
        EXPECT_TRUE(o.headerOk);
        EXPECT_TRUE(o.hasClock);
        EXPECT_EQ(o.offset, offsets[k]);
    }
    EXPECT_EQ(p.origins[0].when, "2026-03-10T09:00:00+00:00");
    int64_t drift = 0;
    ASSERT_TRUE(LargestDrift(p, &drift));
    // Offsets are compared by size without their sign, 3700 against 125, but the result keeps the
    // sign.
    EXPECT_EQ(drift, -3700);

    // both meters: the other's larger offset is the largest
    d.meters.push_back({"OT00000002", false});
    ASSERT_TRUE(ProvenanceOfHistory(db, &d, &why)) << why;
    EXPECT_EQ(d.provenance.origins.size(), 3u);
    ASSERT_TRUE(LargestDrift(d.provenance, &drift));
    EXPECT_EQ(drift, 99999);

    // The folder "none" does not exist, so the database cannot be opened there, and the failure
    // must come with a reason.
    EXPECT_FALSE(ProvenanceOfHistory(dir.path + "/none/history.db", &d, &why));
    EXPECT_FALSE(why.empty());
}

TEST(ClinicProvenance, OffsetTexts)
{
    // Hours do not roll over into days: 99999 s is 27 x 3600 = 97200, then 46 x 60 = 2760, then
    // 39. Units after the leading one are padded to two digits, and zero has no sign.
    const struct {
        int64_t s;
        const char* text;
    } cases[] = {{0, "0 s"},
                 {45, "+45 s"},
                 {-45, "-45 s"},
                 {125, "+2 min 05 s"},
                 {-3700, "-1 h 01 min 40 s"},
                 {99999, "+27 h 46 min 39 s"}};
    for (const auto& c : cases)
        EXPECT_EQ(RepOffsetText(c.s), c.text) << c.s;
}

} // namespace
