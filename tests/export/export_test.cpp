// glytab-export: dump fixtures against their expected CSV, JSON, messages
// and status; what a Nightscout server keeps of the JSON; the calendar and
// time-of-day reading of the fields; offsets around clock changes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "companion/infile.h"
#include "dump/buffer.h"
#include "dump/fields.h"
#include "export/dumpfile.h"
#include "export/filelist.h"
#include "export/run.h"
#include "platform/zone.h"
#include "meter/status.h"
#include "support/fixture.h"
#include "support/tempdir.h"

namespace {

std::string FixDir() { return FixturePath("export/"); }

std::string Replace(std::string s, const std::string& from, const std::string& to)
{
    for (size_t p; (p = s.find(from)) != std::string::npos;)
        s.replace(p, from.size(), to);
    return s;
}

struct Result {
    int status;
    std::string out, err;
};

Result Export(std::vector<std::string> args, const char* tz = "UTC0")
{
    setenv("TZ", tz, 1);
    args.insert(args.begin(), "glytab-export");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Result r;
    r.status = RunExport(int(args.size()), argv.data(), &r.out, &r.err);
    return r;
}

struct FixCase {
    const char* dmp;
    std::vector<std::string> opts;
    const char* tz;   // TZ for the run
    const char* want; // expected output file, "" for none
    const char* err;  // expected standard error, {F} the file's path
    int status;
};

const char* const P = "glytab-export: {F}";

const FixCase FixCases[] = {
    // One Touch II, mg/dL, M.D.Y, AM/PM: every kind it has, midnight and
    // noon, 1999 and 2000, a line in the meter's own form with its letter.
    {"ot_mdy_ampm.dmp", {"--tz", "America/New_York"}, "UTC0", "ot_mdy_ampm.csv", "", 0},
    {"ot_mdy_ampm.dmp",
     {"--json", "--tz=America/New_York"},
     "UTC0",
     "ot_mdy_ampm.json",
     "{P}: not in the JSON: 1 check-solution, 1 check-strip, 1 check-strip-high, "
     "2 meter-error, 1 high\n",
     0},
    // One Touch II, mmol/L, D.M.Y, 24-hour, LF line ends; summer and winter.
    {"ot_dmy_24_mmol.dmp", {"--tz", "Europe/Berlin"}, "UTC0", "ot_dmy_24_mmol.csv", "", 0},
    {"ot_dmy_24_mmol.dmp",
     {"--json", "--tz", "Europe/Berlin"},
     "UTC0",
     "ot_dmy_24_mmol.json",
     "{P}: not in the JSON: 1 check-solution, 1 check-strip, 1 meter-error\n",
     0},
    // Profile, mmol/L, D.M.Y, 24-hour: insulin, bolus, carbohydrate, event
    // names, an insulin type without a name.
    {"pr_dmy_24_mmol.dmp", {"--tz", "Europe/London"}, "UTC0", "pr_dmy_24_mmol.csv", "", 0},
    {"pr_dmy_24_mmol.dmp",
     {"--json", "--tz", "Europe/London"},
     "UTC0",
     "pr_dmy_24_mmol.json",
     "{P}: not in the JSON: 1 high\n",
     0},
    // Profile, mg/dL, M.D.Y, AM/PM as the program rewrites it, zone from TZ.
    {"pr_mdy_ampm_mgdl.dmp", {}, "America/Los_Angeles", "pr_mdy_ampm_mgdl.csv", "", 0},
    {"pr_mdy_ampm_mgdl.dmp",
     {"--json"},
     "America/Los_Angeles",
     "pr_mdy_ampm_mgdl.json",
     "{P}: not in the JSON: 1 check-solution, 1 meter-error\n",
     0},
    // A serial number that is no plain text: quoted, kept from being a
    // spreadsheet formula, a byte outside ASCII replaced.
    {"odd_serial.dmp", {}, "UTC0", "odd_serial.csv", "", 0},
    {"odd_serial.dmp", {"--json"}, "UTC0", "odd_serial.json", "", 0},
    // Lines left out, each named with its line number; the rest is written.
    {"bad_lines.dmp",
     {"--csv"},
     "UTC0",
     "bad_lines.csv",
     "{P}:3: checksum doesn't match: Computed 085B; read 085c.\n"
     "{P}:4: bad dump line\n"
     "{P}:5: bad date \"02/30/96\"\n"
     "{P}:6: bad time \"25:00:00   \"\n"
     "{P}: 4 lines left out\n",
     1},
    {"short.dmp",
     {},
     "UTC0",
     "short.csv",
     "{P}: dump length incorrect: 3 records expected, 2 in the file\n",
     1},
    // A header without a date order needs the option; with it, days over
    // 12 and under are read the same way.
    {"no_order.dmp", {"--date-order", "dmy"}, "UTC0", "no_order.csv", "", 0},
    {"no_order.dmp",
     {},
     "UTC0",
     "",
     "{P}:1: the header's date format \"\" is neither M.D.Y nor D.M.Y: give --date-order\n",
     2},
    // No usable header: nothing on standard output.
    {"no_header.dmp", {"--json"}, "UTC0", "", "{P}: no dump header line\n", 2},
    {"bad_header.dmp",
     {},
     "UTC0",
     "",
     "{P}:1: checksum doesn't match for the header: Computed 0D96; read 0d97.\n",
     2},
    // Records of one minute: the JSON tells apart those that would share a
    // key (two readings, three boluses; two readings at one instant, a
    // time the clocks skip); the CSV keeps the meter's times.
    {"one_minute.dmp", {"--tz", "America/Chicago"}, "UTC0", "one_minute.csv", "", 0},
    {"one_minute.dmp", {"--json", "--tz", "America/Chicago"}, "UTC0", "one_minute.json", "", 0},
    // Files of other kinds.
    {"ot_mdy_ampm.csv", {}, "UTC0", "", "{P}: not a dump file\n", 2},
    {"picture.png", {"--json"}, "UTC0", "", "{P}: not a dump file\n", 2},
    {"noise.bin", {}, "UTC0", "", "{P}: not a dump file\n", 2},
    // Bytes of the file quoted in a message reach the terminal as text.
    {"escapes.dmp",
     {},
     "UTC0",
     "",
     "{P}:3: checksum doesn't match: Computed 086C; read \\x1b[2J.\n"
     "{P}: dump length incorrect: 10 records expected, 1 in the file\n{P}: 1 line left out\n",
     1},
    {"missing.dmp", {}, "UTC0", "", "{P}: can't open: No such file or directory\n", 2},
};

TEST(Export, FixturesGiveTheirCsvJsonMessagesAndStatus)
{
    for (const FixCase& c : FixCases) {
        std::string path = FixDir() + c.dmp;
        std::vector<std::string> args = c.opts;
        args.push_back(path);
        Result r = Export(args, c.tz);
        SCOPED_TRACE(std::string(c.dmp) + " -> " + (c.want[0] ? c.want : "(nothing)"));
        EXPECT_EQ(r.status, c.status);
        if (c.err) {
            EXPECT_EQ(r.err, Replace(Replace(c.err, "{P}", P), "{F}", path));
        }
        if (c.want[0]) {
            EXPECT_EQ(r.out, FileBytes(FixDir() + c.want));
        } else if (c.status == 2) {
            EXPECT_EQ(r.out, "");
        }
    }
}

// Only a regular file of at most 1 MiB is read: a device, a FIFO with no
// writer (which must not hang the open) or a folder is refused, as is a
// file or a standard input past the limit, before any memory is spent.
TEST(Export, TakesRegularFilesOfAtMostOneMiB)
{
    TempDir tmp("glytab-export");
    std::string dump = FileBytes(FixDir() + "ot_mdy_ampm.dmp"), big = dump;
    big.resize(InputMax, '\n');
    PutFile(tmp / "big.dmp", big);
    PutFile(tmp / "over.dmp", big + "\n");
    ASSERT_EQ(mkfifo((tmp / "fifo.dmp").c_str(), 0600), 0);
    struct Case {
        std::string file;
        const char* err; // {F}: the file
        int status;
    } cases[] = {
        {"/dev/zero", "{P}: a device, not a regular file\n", 2},
        {tmp / "fifo.dmp", "{P}: a FIFO, not a regular file\n", 2},
        {tmp.str(), "{P}: a folder, not a file\n", 2},
        {tmp / "over.dmp", "{P}: larger than 1 MiB\n", 2},
        // the limit itself is no dump's length: the empty lines are records
        {tmp / "big.dmp", nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Result r = Export({"--tz", "America/New_York", c.file});
        EXPECT_EQ(r.status, c.status);
        if (c.err) {
            EXPECT_EQ(r.err, Replace(Replace(c.err, "{P}", P), "{F}", c.file));
            EXPECT_EQ(r.out, "");
        } else {
            EXPECT_EQ(r.out, FileBytes(FixDir() + "ot_mdy_ampm.csv"));
        }
    }
    // the standard input has the same limit
    int saved = dup(0);
    for (const char* file : {"over.dmp", "big.dmp"}) {
        int fd = open((tmp / file).c_str(), O_RDONLY);
        dup2(fd, 0);
        close(fd);
        Result r = Export({"--tz", "America/New_York", "-"});
        bool over = std::string(file) == "over.dmp";
        EXPECT_EQ(r.status, over ? 2 : 1) << file;
        if (over) {
            EXPECT_EQ(r.err, "glytab-export: standard input: larger than 1 MiB\n");
        }
    }
    dup2(saved, 0);
    close(saved);
    // and so has a stream the reader is given
    FILE* zero = fopen("/dev/zero", "rb");
    ASSERT_NE(zero, nullptr);
    DumpReadings d;
    std::string why;
    EXPECT_EQ(ReadDumpFile(zero, OrderNone, &d, &why), LoadFailed);
    EXPECT_EQ(why, "larger than 1 MiB");
    fclose(zero);
}

TEST(Export, DateOrderOptionOverridesTheHeader)
{
    // 05/05/96 reads the same either way; 13/03/96 is no month-first date.
    Result r = Export({"--date-order", "mdy", FixDir() + "ot_dmy_24_mmol.dmp"});
    EXPECT_NE(r.out.find("\n1996-04-05T13:05:00+00:00,"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(":6: bad date \"13/03/96\""), std::string::npos) << r.err;
}

TEST(Export, CommandLineErrorsGiveStatus2AndTheUsage)
{
    struct {
        std::vector<std::string> args;
        const char* msg;
    } cases[] = {
        {{}, "no dump file given"},
        {{"a.dmp", "b.dmp"}, "one file only"},
        {{"--xml", "a.dmp"}, "unknown option --xml"},
        {{"--date-order", "ymd", "a.dmp"}, "--date-order needs mdy or dmy"},
        {{"a.dmp", "--tz"}, "--tz needs a zone"},
    };
    for (const auto& c : cases) {
        Result r = Export(c.args);
        EXPECT_EQ(r.status, 2) << c.msg;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind(std::string("glytab-export: ") + c.msg + "\nusage:", 0), 0u) << r.err;
    }
    Result h = Export({"--help"});
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.out.rfind("usage: glytab-export", 0), 0u);
}

TEST(Export, HelpAndVersionOnStandardOutput)
{
    struct {
        std::vector<std::string> args;
        const char* out; // "" for the usage
    } cases[] = {
        {{"--version"}, "glytab-export " GLYTAB_VERSION "\n"},
        {{"--json", "--version", "no-such.dmp"}, "glytab-export " GLYTAB_VERSION "\n"},
        {{"--help"}, ""},
        {{"-h", "--version"}, ""},
    };
    std::string usage = Export({}).err;
    usage.erase(0, usage.find("usage:"));
    for (const auto& c : cases) {
        Result r = Export(c.args);
        EXPECT_EQ(r.status, 0) << c.args[0];
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, c.out[0] ? c.out : usage) << c.args[0];
    }
    EXPECT_NE(usage.find("--version"), std::string::npos);
    // What the usage says of "-" holds.
    ASSERT_NE(usage.find("a FILE.dmp of - is the standard input"), std::string::npos) << usage;
    ASSERT_TRUE(freopen((FixDir() + "odd_serial.dmp").c_str(), "rb", stdin));
    Result in = Export({"-"});
    EXPECT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(in.out, FileBytes(FixDir() + "odd_serial.csv"));
}

// The instant of an ISO 8601 time with its offset, as a server reads it.
int64_t Instant(const std::string& iso)
{
    int y, mo, d, h, mi, s, oh, om;
    char sign;
    if (sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%d%c%d:%d", &y, &mo, &d, &h, &mi, &s, &sign, &oh,
               &om) != 9)
        return -1;
    int off = (oh * 3600 + om * 60) * (sign == '-' ? -1 : 1);
    return DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s - off;
}

// The value of "name" in a JSON object of one line ("" when absent).
std::string Field(const std::string& obj, const std::string& name)
{
    size_t p = obj.find("\"" + name + "\":");
    if (p == std::string::npos)
        return "";
    p += name.size() + 3;
    if (obj[p] != '"')
        return obj.substr(p, obj.find_first_of(",}", p) - p);
    std::string v;
    for (++p; obj[p] != '"'; ++p)
        v += obj[p] == '\\' ? obj[++p] : obj[p];
    return v;
}

Reading InsulinRec(int kind, int type, double units)
{
    Reading r;
    r.profile = true;
    r.serial = "PR1";
    r.kind = kind;
    r.meter = {1996, 3, 30, 8, 25, 0};
    r.insulinType = kind == RdInsulin ? type : -1;
    r.hasAmount = true;
    r.amount = units;
    r.event = kind == RdInsulin ? -1 : 1;
    return r;
}

// The records of a JSON document that a store with Nightscout's upsert
// keys keeps: one entry per date and type, one treatment per created_at
// (the instant) and eventType. *sent: the records in the document.
int Kept(const std::string& json, int* sent)
{
    std::map<std::pair<std::string, std::string>, std::string> entries, treatments;
    *sent = 0;
    bool inTreatments = false;
    std::istringstream lines(json);
    for (std::string obj; std::getline(lines, obj);) {
        if (obj.find("\"treatments\":[") != std::string::npos)
            inTreatments = true;
        if (obj[0] != '{' || obj.find("\"entries\"") != std::string::npos)
            continue;
        ++*sent;
        if (inTreatments) {
            int64_t t = Instant(Field(obj, "created_at"));
            EXPECT_GE(t, 0) << obj;
            treatments[{std::to_string(t), Field(obj, "eventType")}] = obj;
        } else {
            entries[{Field(obj, "date"), Field(obj, "type")}] = obj;
        }
    }
    return int(entries.size() + treatments.size());
}

TEST(Export, NightscoutKeepsEveryRecordOfTheJson)
{
    struct {
        const char* dmp;
        const char* tz;
    } cases[] = {
        {"one_minute.dmp", "America/Chicago"},   {"one_minute.dmp", "UTC0"},
        {"pr_dmy_24_mmol.dmp", "Europe/London"}, {"pr_mdy_ampm_mgdl.dmp", "Europe/Paris"},
        {"ot_mdy_ampm.dmp", "America/New_York"}, {"dst.dmp", "Europe/Berlin"},
        {"dst.dmp", "America/New_York"},
    };
    for (const auto& c : cases) {
        Result r = Export({"--json", "--tz", c.tz, FixDir() + c.dmp});
        SCOPED_TRACE(std::string(c.dmp) + " in " + c.tz);
        ASSERT_NE(r.status, 2) << r.err;
        int sent;
        EXPECT_EQ(Kept(r.out, &sent), sent) << r.out;
        EXPECT_GT(sent, 0);
    }
    // More than a minute holds: 61 boluses at 08:25, then one at 08:26 and
    // one at 08:27:30; the seconds run on and push the next one only.
    setenv("TZ", "UTC0", 1);
    tzset();
    Reading next = InsulinRec(RdBolus, 0, 1);
    next.meter.mi = 26;
    Reading later = next;
    later.meter.mi = 27;
    later.meter.s = 30;
    std::vector<Reading> dump = {later, next};
    dump.insert(dump.end(), 61, InsulinRec(RdBolus, 0, 2.5));
    std::string left, json = JsonOfReadings(dump, &left);
    int sent;
    EXPECT_EQ(Kept(json, &sent), 63);
    EXPECT_EQ(sent, 63);
    EXPECT_NE(json.find("\"1996-03-30T08:26:00+00:00\",\"insulin\":2.5"), std::string::npos);
    EXPECT_NE(json.find("\"1996-03-30T08:26:01+00:00\",\"insulin\":1,"), std::string::npos);
    EXPECT_NE(json.find("\"1996-03-30T08:27:30+00:00\",\"insulin\":1,"), std::string::npos);
}

TEST(Export, InsulinTypesAsNightscoutTreatments)
{
    // Only rapid-acting insulin is a bolus with "insulin", which Nightscout
    // counts as insulin on board; the other types are notes.
    struct {
        int kind, type;
        double units;
        const char* eventType;
        const char* insulin; // "" for none
        const char* notes;   // "" for none
    } cases[] = {
        {RdInsulin, 0, 8, "Correction Bolus", "8", "Reg."},
        {RdInsulin, 1, 12, "Note", "", "NPH 12 U"},
        {RdInsulin, 2, 14, "Note", "", "Lente 14 U"},
        {RdInsulin, 3, 20, "Note", "", "ULen. 20 U"},
        {RdInsulin, 4, 10, "Note", "", "70/30 10 U"},
        {RdInsulin, 5, 16, "Note", "", "50/50 16 U"},
        {RdInsulin, 6, 22, "Note", "", "Mix 22 U"},
        {RdInsulin, 7, 30, "Note", "", "Other 30 U"},
        {RdInsulin, 8, 6, "Correction Bolus", "6", "Bolus"},
        {RdInsulin, 9, 40, "Note", "", "Carb. 40 U"},
        {RdInsulin, 10, 18, "Note", "", "80/20 18 U"},
        {RdInsulin, 11, 24, "Note", "", "60/40 24 U"},
        {RdInsulin, 13, 20, "Note", "", "type 13 20 U"},
        {RdBolus, 0, 2.5, "Correction Bolus", "2.5", "Bolus"},
        {RdCarb, 0, 45, "Carb Correction", "", ""},
    };
    for (const auto& c : cases) {
        setenv("TZ", "UTC0", 1);
        tzset();
        std::string left;
        std::string json = JsonOfReadings({InsulinRec(c.kind, c.type, c.units)}, &left);
        std::string obj = json.substr(json.find("\n{") + 1);
        obj.erase(obj.find('\n'));
        SCOPED_TRACE(obj);
        EXPECT_EQ(Field(obj, "eventType"), c.eventType);
        EXPECT_EQ(Field(obj, "insulin"), c.insulin);
        EXPECT_EQ(Field(obj, "notes"), c.notes);
        EXPECT_EQ(Field(obj, "carbs"), c.kind == RdCarb ? "45" : "");
        EXPECT_EQ(Field(obj, "created_at"), "1996-03-30T08:25:00+00:00");
        EXPECT_EQ(left, "");
    }
}

TEST(Export, UnknownZoneIsAnErrorNotUtc)
{
    Result r = Export({"--tz", "Europe/Berlni", FixDir() + "short.dmp"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "glytab-export: unknown time zone \"Europe/Berlni\"\n");
    EXPECT_EQ(r.out, "");
    r = Export({FixDir() + "short.dmp"}, "Mars/Olympus");
    EXPECT_EQ(r.err, "glytab-export: unknown time zone \"Mars/Olympus\" in TZ\n");
    // POSIX rules need no file of the zone database.
    r = Export({"--tz", "EST5EDT,M4.1.0,M10.5.0", FixDir() + "short.dmp"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("1996-03-05T08:25:00-05:00"), std::string::npos);
}

// Reading a dump for the export touches none of the program's own state:
// its settings, its dump buffer and the meter's status stay as they were.
TEST(Export, LoadingLeavesTheProgramsStateAlone)
{
    InitSettings();
    Settings.checksum = 0;
    Settings.meter = MeterUnknown;
    SetDumpCmd("DMI");
    DumpBuffer.Expected = 7;
    DumpBuffer.FirstRec = 0;
    strcpy(MeterStatus.SerialNo, "kept");
    strcpy(MeterStatus.DateFmt, "kept");
    for (const char* name :
         {"pr_mdy_ampm_mgdl.dmp", "ot_dmy_24_mmol.dmp", "bad_lines.dmp", "bad_header.dmp"}) {
        SCOPED_TRACE(name);
        FILE* in = fopen((FixDir() + name).c_str(), "rb");
        ASSERT_NE(in, nullptr);
        DumpReadings dump;
        std::string why;
        ReadDumpFile(in, OrderNone, &dump, &why);
        fclose(in);
        EXPECT_EQ(Settings.checksum, 0);
        EXPECT_EQ(Settings.meter, MeterUnknown);
        EXPECT_STREQ(DumpBuffer.DumpCmd, "DMI");
        EXPECT_EQ(DumpBuffer.LineLetter, 'I');
        EXPECT_EQ(DumpBuffer.Expected, 7);
        EXPECT_EQ(DumpBuffer.FirstRec, 0);
        EXPECT_STREQ(MeterStatus.SerialNo, "kept");
        EXPECT_STREQ(MeterStatus.DateFmt, "kept");
    }
    InitSettings();
    SetDumpCmd("DMP");
}

TEST(ExportFields, Dates)
{
    struct {
        const char* text;
        int order;
        int y, mo, d; // y 0: refused
    } cases[] = {
        {"03/30/96", OrderMDY, 1996, 3, 30},  {"30/03/96", OrderDMY, 1996, 3, 30},
        {" 3/05/96", OrderMDY, 1996, 3, 5},   {" 3/05/96", OrderDMY, 1996, 5, 3},
        {"12/31/69", OrderMDY, 2069, 12, 31}, {"01/01/70", OrderMDY, 1970, 1, 1},
        {"01/01/00", OrderDMY, 2000, 1, 1},   {"12/31/99", OrderMDY, 1999, 12, 31},
        {"02/29/96", OrderMDY, 1996, 2, 29},  {"29/02/00", OrderDMY, 2000, 2, 29},
        {"02/29/97", OrderMDY, 0, 0, 0},      {"30/03/96", OrderMDY, 0, 0, 0},
        {"04/31/96", OrderMDY, 0, 0, 0},      {"00/10/96", OrderMDY, 0, 0, 0},
        {"03/30", OrderMDY, 0, 0, 0},         {"03/30/96/1", OrderMDY, 0, 0, 0},
        {"003/30/96", OrderMDY, 0, 0, 0},     {"03/30/1996", OrderMDY, 0, 0, 0},
        {"03.30.96", OrderMDY, 0, 0, 0},      {"03//96", OrderMDY, 0, 0, 0},
        {"03/30/96", OrderNone, 0, 0, 0},
    };
    for (const auto& c : cases) {
        int y = 0, mo = 0, d = 0;
        bool ok = ReadDate(c.text, c.order, &y, &mo, &d);
        EXPECT_EQ(ok, c.y != 0) << c.text;
        if (ok && c.y) {
            EXPECT_EQ(y * 10000 + mo * 100 + d, c.y * 10000 + c.mo * 100 + c.d) << c.text;
        }
    }
    EXPECT_EQ(HdrDateOrder(" M.D.Y.  "), OrderMDY);
    EXPECT_EQ(HdrDateOrder(" D.M.Y.  "), OrderDMY);
    EXPECT_EQ(HdrDateOrder("M.D.Y."), OrderNone);
}

TEST(ExportFields, Times)
{
    struct {
        const char* text;
        int h, mi, s; // h -1: refused
    } cases[] = {
        {"08:25:00   ", 8, 25, 0},   {" 8:25:00 AM", 8, 25, 0},  {"12:10:00 AM", 0, 10, 0},
        {"12:14:00 PM", 12, 14, 0},  {" 0:30:00 PM", 12, 30, 0}, {"11:59:00 PM", 23, 59, 0},
        {"23:59:59   ", 23, 59, 59}, {"08:25:30", 8, 25, 30},    {" 8:25 AM", 8, 25, 0},
        {"24:00:00   ", -1, 0, 0},   {"13:05:00 PM", -1, 0, 0},  {"08:60:00", -1, 0, 0},
        {"08:25:61", -1, 0, 0},      {"08:25:00 XM", -1, 0, 0},  {"", -1, 0, 0},
    };
    for (const auto& c : cases) {
        int h = -1, mi = -1, s = -1;
        bool ok = ReadTime(c.text, &h, &mi, &s);
        EXPECT_EQ(ok, c.h >= 0) << '"' << c.text << '"';
        if (ok && c.h >= 0) {
            EXPECT_EQ(h * 10000 + mi * 100 + s, c.h * 10000 + c.mi * 100 + c.s) << c.text;
        }
    }
}

TEST(ExportZone, OffsetsAroundClockChanges)
{
    struct {
        const char* zone;
        int y, mo, d, h, mi;
        int offsetMin;
    } cases[] = {
        // 01:30 on the days the clocks change, and the hour after.
        {"Europe/Berlin", 1996, 3, 31, 1, 30, 60},
        {"Europe/Berlin", 1996, 3, 31, 3, 30, 120},
        {"Europe/Berlin", 1996, 10, 27, 1, 30, 120},
        {"Europe/Berlin", 1996, 10, 27, 3, 30, 60},
        {"America/New_York", 1996, 4, 7, 1, 30, -300},
        {"America/New_York", 1996, 4, 7, 3, 30, -240},
        // Twice in the hour the clocks go back: the first, summer time.
        {"America/New_York", 1996, 10, 27, 1, 30, -240},
        {"Europe/London", 1996, 10, 27, 1, 30, 60},
        // Skipped by the change: the offset before it.
        {"Europe/London", 1996, 3, 31, 1, 30, 0},
        {"America/New_York", 1996, 4, 7, 2, 30, -300},
        // The rules of the year, not today's: New York changed in April
        // until 2006, in March since 2007.
        {"America/New_York", 2006, 3, 12, 12, 0, -300},
        {"America/New_York", 2007, 3, 12, 12, 0, -240},
        {"Australia/Sydney", 1996, 1, 15, 12, 0, 660},
        {"Asia/Kolkata", 1996, 1, 15, 12, 0, 330},
        // One day in another zone right after: the day's offset is the zone's.
        {"Europe/Berlin", 1996, 1, 15, 13, 0, 60},
        {"America/New_York", 1996, 1, 15, 13, 0, -300},
    };
    for (const auto& c : cases) {
        std::string why;
        ASSERT_TRUE(UseZone(c.zone, &why)) << why;
        int64_t utc;
        int off;
        int64_t wall = DaysFromCivil(c.y, c.mo, c.d) * 86400 + c.h * 3600 + c.mi * 60;
        LocalToUtc(wall, &utc, &off);
        EXPECT_EQ(off, c.offsetMin * 60) << c.zone << " " << c.mo << "/" << c.d << " " << c.h;
        EXPECT_EQ(utc, wall - off);
    }
    EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
    EXPECT_EQ(DaysFromCivil(1996, 3, 30), 9585);
    EXPECT_EQ(DaysFromCivil(2069, 12, 31), 36524);
}

} // namespace

// --fhir and its Patient's options: a Bundle on standard output for -, and
// the command lines that are not right.
TEST(Export, FhirCommandLine)
{
    std::string dmp = FixDir() + "pr_dmy_24_mmol.dmp";
    Result ok = Export({"--fhir", "-", "--patient", "Ann", "--born=1950-02-03", "--id", "A1", dmp});
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.out.rfind("{\"resourceType\":\"Bundle\"", 0), 0u) << ok.out.substr(0, 80);
    EXPECT_NE(ok.out.find("\"birthDate\":\"1950-02-03\""), std::string::npos);
    EXPECT_EQ(ok.err, ""); // every record of the Profile's in it
    // a HIGH in the units of the file's header, as the meter showed it
    EXPECT_NE(ok.out.find("{\"value\":33.3,\"comparator\":\">\",\"unit\":\"mmol/L\""),
              std::string::npos);
    Result mg = Export({"--fhir", "-", FixDir() + "ot_mdy_ampm.dmp"});
    EXPECT_NE(mg.out.find("{\"value\":600,\"comparator\":\">\",\"unit\":\"mg/dL\""),
              std::string::npos);
    EXPECT_EQ(mg.out.find("mmol/L"), std::string::npos);
    struct Case {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"--fhir", "-", "-o", "x.json", dmp}, "glytab-export: --fhir names its own file"},
        {{"--fhir", "-", "--json", dmp}, "glytab-export: give one of"},
        {{"--fhir", "-", "--born", "1950-2-3", dmp}, "glytab-export: --born needs a date"},
        {{"--patient", "Ann", dmp}, "glytab-export: --patient, --born and --id go with --fhir"},
        {{"--fhir", dmp}, "glytab-export: no dump file given"},
    };
    for (const Case& c : cases) {
        Result r = Export(c.args);
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    }
}
