// glytab-export --xlsx: the workbook appears only when whole (an existing
// file stays as it was when the write fails), standard output stays empty,
// and the option's usage errors; the date cells' serial numbers, and the
// times LibreOffice and gnumeric show for them. What else a spreadsheet
// reads from the cells is checked in tests/e2e/export_xlsx.sh.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "export/dumpfile.h"
#include "export/run.h"
#include "export/sheet.h"
#include "export/workbook.h"
#include "support/fixture.h"
#include "support/tempdir.h"

namespace {

std::string Fixture(const char* name) { return FixturePath(std::string("export/") + name); }

// The entries of dir, for a comparison before and after a write. The entries . and .. are dropped,
// but a dot file such as .tmp is kept, so a hidden temporary would show up as a difference.
std::set<std::string> Names(const std::string& dir)
{
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.' || (e->d_name[1] && e->d_name[1] != '.'))
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

std::vector<Reading> Load(const char* name)
{
    setenv("TZ", "UTC0", 1);
    tzset();
    DumpReadings dump;
    std::string why;
    FILE* f = fopen(Fixture(name).c_str(), "rb");
    EXPECT_TRUE(f) << name;
    if (f) {
        EXPECT_EQ(ReadDumpFile(f, 0, &dump, &why), LoadOk) << why;
        fclose(f);
    }
    return dump.readings;
}

// True when the bytes begin with a zip entry's signature; the rest of the archive isn't looked at.
// With 0 as its start, rfind can match only at the front.
bool IsZip(const std::string& bytes) { return bytes.rfind("PK\x03\x04", 0) == 0; }

// Fails every write past a few bytes, as a full disk would, for as long as
// the object lives.
struct SizeLimit {
    rlimit old{};
    void (*oldSig)(int);
    SizeLimit()
    {
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit low = old;
        // Only the soft limit is lowered. The hard one stays, so the destructor may raise the soft
        // one again without privileges.
        low.rlim_cur = 512;
        // Ignored before the limit is set: by default SIGXFSZ ends the process, while ignored it
        // lets write fail with EFBIG, the "File too large" of the cases.
        oldSig = signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &low);
    }
    ~SizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldSig);
    }
};

TEST(Xlsx, WrittenWholeOrNotAtAll)
{
    std::vector<Reading> readings = Load("pr_dmy_24_mmol.dmp");
    const std::string before = "the file that was there\n";
    enum { Missing, Present, Folder };
    struct {
        const char* what;
        const char* file; // in the scratch folder
        int target;       // what is there before
        bool limit;       // writes fail after 512 bytes
        bool ok;
        const char* why; // the start of why, for a failure
    } cases[] = {
        {"a new file", "new.xlsx", Missing, false, true, ""},
        {"an existing file replaced", "old.xlsx", Present, false, true, ""},
        {"a folder not replaced", "dir.xlsx", Folder, false, false, "a folder"},
        {"no such folder", "none/x.xlsx", Missing, false, false, "No such file or directory"},
        {"a write failing midway", "old.xlsx", Present, true, false, "File too large"},
        {"a new file failing midway", "new.xlsx", Missing, true, false, "File too large"},
    };
    for (const auto& c : cases) {
        TempDir dir("glytab-xlsx");
        std::string path = dir / c.file;
        if (c.target == Present)
            PutFile(path, before);
        if (c.target == Folder)
            mkdir(path.c_str(), 0755);
        std::set<std::string> had = Names(dir.str());
        std::string why;
        bool ok;
        {
            SizeLimit* limit = c.limit ? new SizeLimit : nullptr;
            ok = WriteSheet(readings, path.c_str(), &why);
            delete limit;
        }
        EXPECT_EQ(ok, c.ok) << c.what << ": " << why;
        if (c.ok) {
            EXPECT_TRUE(IsZip(FileBytes(path))) << c.what;
            had.insert(c.file);
        } else {
            EXPECT_NE(why, "") << c.what;
            EXPECT_EQ(why.rfind(c.why, 0), 0u) << c.what << ": " << why;
            if (c.target == Present) {
                EXPECT_EQ(FileBytes(path), before) << c.what;
            }
        }
        // No temporary is left beside it.
        EXPECT_EQ(Names(dir.str()), had) << c.what;
    }
}

TEST(Xlsx, CommandLine)
{
    TempDir dir("glytab-xlsx");
    std::string file = dir / "out.xlsx";
    std::string dmp = Fixture("bad_lines.dmp");
    struct {
        std::vector<std::string> args;
        int status;
        const char* err; // the start of standard error
        bool written;
    } cases[] = {
        // The records that are left, the lines left out said as for the CSV.
        {{"--xlsx", file, dmp}, 1, "glytab-export: ", true},
        {{"--xlsx=" + file, Fixture("ot_dmy_24_mmol.dmp")}, 0, "", true},
        {{"--json", "--xlsx", file, dmp},
         2,
         "glytab-export: give one of --csv, --json and --xlsx\n",
         false},
        {{"--xlsx", file, "--csv", dmp},
         2,
         "glytab-export: give one of --csv, --json and --xlsx\n",
         false},
        {{dmp, "--xlsx"}, 2, "glytab-export: --xlsx needs a file\nusage:", false},
        {{"--xlsx", dir / "none/x.xlsx", dmp}, 2, "", false},
        {{"--xlsx", file, Fixture("no_header.dmp")}, 2, "glytab-export: ", false},
    };
    for (const auto& c : cases) {
        unlink(file.c_str());
        setenv("TZ", "UTC0", 1);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "glytab-export");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string out, err;
        int status = RunExport(int(args.size()), argv.data(), &out, &err);
        std::string what = c.args[0] + " " + c.args.back();
        EXPECT_EQ(status, c.status) << what << "\n" << err;
        EXPECT_EQ(out, "") << what;
        EXPECT_EQ(err.rfind(c.err, 0), 0u) << what << "\n" << err;
        EXPECT_EQ(access(file.c_str(), F_OK) == 0, c.written) << what;
    }
    // A failed write names the file and why, after what the loader said.
    std::string bad = dir / "none/x.xlsx";
    std::vector<std::string> args = {"glytab-export", "--xlsx", bad, dmp};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    std::string out, err;
    RunExport(4, argv.data(), &out, &err);
    std::string want = "glytab-export: can't write " + bad + ": No such file or directory\n";
    ASSERT_GE(err.size(), want.size());
    EXPECT_EQ(err.substr(err.size() - want.size()), want);
}

// The serial's text as the library prints it, against the exact time: at
// it or above it by less than one unit in its last place (1e-11 of a day),
// two from 2079, where doubles are coarser than the 16 digits.
TEST(Xlsx, DateCellsNeverFallBelowTheirSecond)
{
    struct Day {
        int y, mo, d;
    } days[] = {{1990, 1, 1}, {1996, 3, 27},  {1999, 12, 31}, {2000, 2, 29},
                {2027, 1, 3}, {2078, 12, 31}, {2079, 6, 7},   {2099, 12, 31}};
    int checked = 0;
    for (const Day& day : days) {
        for (int secs = 0; secs < 86400; ++secs) {
            WallTime w{day.y, day.mo, day.d, secs / 3600, secs / 60 % 60, secs % 60};
            char text[40];
            snprintf(text, sizeof text, "%.16G", XlsxSerial(w));
            // whole days and the fraction's digits, exactly
            const char* dot = strchr(text, '.');
            long long whole = atoll(text);
            std::string digits = dot ? dot + 1 : "";
            unsigned __int128 frac = 0, scale = 1;
            for (char c : digits) {
                frac = frac * 10 + unsigned(c - '0');
                scale *= 10;
            }
            // frac / scale against secs / 86400, in integers
            unsigned __int128 shown = frac * 86400, exact = (unsigned __int128)secs * scale;
            int at = day.y * 10000 + day.mo * 100 + day.d;
            ASSERT_GE(shown, exact) << at << " " << secs << ": " << text;
            unsigned units = day.y >= 2079 ? 2 : 1;
            ASSERT_LT(shown - exact, secs ? 86400u * units : 1u)
                << at << " " << secs << ": " << text;
            ASSERT_EQ(whole, (long long)XlsxSerial({day.y, day.mo, day.d, 0, 0, 0})) << text;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 8 * 86400);
    // the time that showed as 23:04:59
    char text[40];
    snprintf(text, sizeof text, "%.16G", XlsxSerial({1996, 3, 27, 23, 5, 0}));
    EXPECT_STREQ(text, "35151.96180555556");
    snprintf(text, sizeof text, "%.16G", XlsxSerial({1996, 3, 27, 0, 0, 0}));
    EXPECT_STREQ(text, "35151");
}

// Readings of 1996-03-27 at these times, newest first. Written with the
// library's own date cell (its serial rounded to a double, printed with 16
// digits), LibreOffice showed 24 of them one second early (23:05 as
// 23:04:59), gnumeric none. Both must show every one as the meter gave it.
TEST(Xlsx, SpreadsheetsShowTheMetersTimes)
{
    if (system("command -v soffice >/dev/null && command -v ssconvert >/dev/null") != 0)
        GTEST_SKIP() << "needs LibreOffice (soffice) and gnumeric (ssconvert)";
    const char* const times[] = {
        "23:36", "23:05", "23:03", "22:33", "22:04", "22:01", "21:30", "21:15", "20:59", "20:27",
        "20:05", "19:56", "19:26", "19:04", "18:53", "18:23", "18:15", "17:51", "17:20", "17:05",
        "16:48", "16:17", "16:04", "15:46", "15:15", "15:14", "14:43", "14:13", "14:05", "13:40",
        "13:10", "13:04", "12:38", "12:15", "12:07", "11:36", "11:05", "11:03", "10:33", "10:04",
        "10:01", "09:30", "09:15", "08:59", "08:27", "08:05", "07:56", "07:26", "07:04", "06:53",
        "06:23", "06:15", "05:51", "05:20", "05:05", "04:48", "04:17", "04:04", "03:46", "03:15",
        "03:14", "02:43", "02:13", "02:05", "01:40", "01:10", "01:04", "00:38", "00:15", "00:07",
    };
    setenv("TZ", "UTC0", 1);
    tzset();
    std::vector<Reading> readings;
    std::vector<std::string> want;
    for (const char* t : times) {
        Reading r;
        r.serial = "OT00000001";
        r.meter = {1996, 3, 27, atoi(t), atoi(t + 3), 0};
        r.hasValue = true;
        r.value = r.mgdl = 120;
        r.mgdlKnown = true;
        readings.push_back(r);
        want.push_back(std::string("1996-03-27 ") + t + ":00");
    }
    TempDir dir("glytab-xlsx");
    std::string file = dir / "times.xlsx", why;
    ASSERT_TRUE(WriteSheet(readings, file.c_str(), &why)) << why;
    // each spreadsheet's CSV: the cells as they show them
    std::string gn = dir / "gn.csv";
    std::string cmd = "ssconvert -O format=preserve --export-type=Gnumeric_stf:stf_assistant '" +
                      file + "' '" + gn + "' >/dev/null 2>&1";
    ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
    cmd = "cd '" + dir.str() + "' && timeout -k 5 180 soffice -env:UserInstallation=file://" +
          dir.str() +
          "/lo-profile --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,"
          "false,true,true' --outdir lo times.xlsx >/dev/null 2>&1";
    ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
    for (const std::string& csv : {gn, dir / "lo/times.csv"}) {
        SCOPED_TRACE(csv);
        std::istringstream in(FileBytes(csv));
        std::string line;
        ASSERT_TRUE(std::getline(in, line)); // the header
        int wrong = 0, rows = 0;
        for (; std::getline(in, line) && rows < int(want.size()); ++rows) {
            // date_time, then local_time as shown
            size_t a = line.find(','), b = line.find(',', a + 1);
            std::string shown = line.substr(a + 1, b - a - 1);
            if (!shown.empty() && shown[0] == '"')
                shown = shown.substr(1, shown.size() - 2);
            if (shown != want[rows]) {
                ADD_FAILURE() << "row " << rows + 2 << ": " << shown << ", not " << want[rows];
                ++wrong;
            }
        }
        EXPECT_EQ(rows, int(want.size()));
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
