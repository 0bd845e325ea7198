// The report's PDF read back by tools of its own: qpdf's structure check,
// pdffonts' embedding column, pdftotext's words and pdftoppm's pages
// against golden PNGs (GLYTAB_UPDATE_GOLDEN=1 writes them anew).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "report/pdf.h"
#include "support/tempdir.h"
#include "support/testvga.h"

namespace {

// status is what pclose returns, a wait status and not the plain exit code: on Linux an exit code
// of 1 reads as 256. Compare it with 0 and with nothing else.
struct Ran {
    int status;
    std::string out;
};

// Error output is joined to standard output, so a tool's complaint appears in the failure message.
// The pipe is read to its end before pclose, which then waits for the command and gives its
// status.
Ran Shell(const std::string& cmd)
{
    Ran r;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    r.status = pclose(p);
    return r;
}

// Builds one record in March 2026. The value is used for glucose and the two check kinds and
// ignored for the others, so a HIGH, insulin or carbohydrate record has no value. insulinType
// starts at -1 because 0 is a real type, printed as "Reg.".
RepRec Rec(int kind, int d, int h, int mi, double value, bool mmol = false)
{
    RepRec rr{};
    Reading& r = rr.rec;
    r.kind = kind;
    r.meter = {2026, 3, d, h, mi, 0};
    r.insulinType = -1;
    r.event = 0;
    if (kind == RdGlucose || kind == RdCheckSol || kind == RdCheckStrip) {
        r.hasValue = true;
        r.mmol = mmol;
        r.value = value;
        // A reading in mmol/L gets a converted figure, 6.2 x 18 = 111.6, and mgdlKnown stays false
        // to mark that mg/dL was not what the meter gave.
        r.mgdl = mmol ? value * 18 : value;
        r.mgdlKnown = !mmol;
    }
    // The time is held twice, in rec.meter and in at. Code that moves a record to another date
    // must change both, as Long does with the month.
    rr.at = r.meter;
    return rr;
}

// The dose goes into amount, and the 0 passed to Rec is ignored for this kind. The expected pages
// show type 0 as "Reg." and type 4 as "70/30".
RepRec Insulin(int d, int h, int mi, int type, double units)
{
    RepRec rr = Rec(RdInsulin, d, h, mi, 0);
    rr.rec.insulinType = type;
    rr.rec.hasAmount = true;
    rr.rec.amount = units;
    return rr;
}

RepRec Carb(int d, int h, int mi, double grams, const char* event)
{
    RepRec rr = Rec(RdCarb, d, h, mi, 0);
    rr.rec.hasAmount = true;
    rr.rec.amount = grams;
    rr.eventName = event;
    return rr;
}

// Takes and returns the record by value, so it can be wrapped around Rec inside Profile's
// initializer list.
RepRec Named(RepRec rr, const char* event)
{
    rr.eventName = event;
    return rr;
}

// Both ends belong to the period, hence the + 1: days 1 to 7 make 7 days. The subtraction holds
// because both dates are in March; Long crosses months and sets its own fields.
void Period(ReportData* d, int fromD, int toD)
{
    d->fromY = d->toY = 2026;
    d->fromMo = d->toMo = 3;
    d->fromD = fromD;
    d->toD = toD;
    d->daysInPeriod = toD - fromD + 1;
}

// A One Touch II in mg/dL over a week: lows of both levels, a HIGH, a
// check-solution; the breakfast slot's band from its six readings. The
// figures are worked by hand from the readings.
ReportData OneTouch()
{
    ReportData d;
    d.title = "Readings of A. Patient";
    d.patient = "A. Patient";
    d.born = "1950-02-03";
    d.patientId = "MRN-0042";
    Period(&d, 1, 7);
    d.meters.push_back({"OT55501234", false});
    const double breakfast[] = {110, 154, 132, 176, 98, 143};
    // One breakfast reading a day from 1 to 6 March, with the other records added on their days.
    // On 5 March the 07:14 reading goes in before the one of 03:15, so the list is not strictly in
    // time order.
    for (int i = 0; i < 6; ++i) {
        d.recs.push_back(Rec(RdGlucose, i + 1, 7, 10 + i, breakfast[i]));
        if (i == 1)
            d.recs.push_back(Rec(RdCheckSol, 2, 7, 30, 120));
        if (i == 2) {
            d.recs.push_back(Rec(RdGlucose, 3, 12, 5, 62));
            d.recs.push_back(Rec(RdHigh, 3, 21, 40, 0));
        }
        if (i == 4) {
            d.recs.push_back(Rec(RdGlucose, 5, 3, 15, 45));
            d.recs.push_back(Rec(RdGlucose, 5, 16, 45, 264));
            d.recs.push_back(Rec(RdGlucose, 5, 19, 0, 211));
        }
    }
    // 11 readings, 10 with a value: 45 62 98 110 132 143 154 176 211 264
    RepStats& s = d.stats;
    // The statistics are filled in by hand, so the page is tested apart from the code that
    // computes them. readings counts the HIGH, while the mean does not: the ten values add up to
    // 1395, giving 139.5. The median is halfway between 132 and 143.
    s.readings = 11;
    s.high = 1;
    s.checkSol = 1;
    s.mean = 139.5;
    s.sd = 63.3;
    s.cv = 45;
    s.median = 137.5;
    s.min = 45;
    s.max = 264;
    s.a1c = 6.5;
    // Shares are of all 11 readings, the HIGH counted in the top range: 1, 1, 6, 1 and 2 readings
    // give 9, 9, 55, 9 and 18 %.
    s.share[0] = 9;
    s.share[1] = 9;
    s.share[2] = 55;
    s.share[3] = 9;
    s.share[4] = 18;
    s.low1 = 1;
    s.low2 = 1;
    s.any = true;
    s.lbgi = 3.1;
    s.hbgi = 9.6;
    d.daysWithReadings = 6;
    d.perDay = 11 / 7.0;
    // Readings per slot of the day, the HIGH of 21:40 counted with the 19:00 reading in the fifth.
    // They add up to the 11 readings.
    const int slots[RepSlots] = {1, 6, 1, 1, 2, 0};
    for (int k = 0; k < RepSlots; ++k)
        d.perSlot[k] = slots[k];
    // The day has 12 band slots of two hours, so index 3 is 06:00 to 08:00. Its six readings,
    // sorted 98 110 132 143 154 176, have quartiles 110 and 154 and a median of 137.5. The 11
    // slots left empty are what the page reports as too few for a band.
    d.bands[3] = {6, 110, 137.5, 154};
    return d;
}

// A Profile in mmol/L over three days with event names, insulin and
// carbohydrate; a mean of 8.6 mmol/L (154 mg/dL) gives an A1C of 7.0.
ReportData Profile()
{
    ReportData d;
    d.title = "Profile, mmol/L";
    d.mmol = true;
    Period(&d, 10, 12);
    d.meters.push_back({"PR0012345", true});
    // 11 March has no record on purpose: the logbook must still show its row. The 10.0 at bedtime
    // sits on the upper limit and counts as in range.
    d.recs = {
        Named(Rec(RdGlucose, 10, 7, 5, 6.2, true), "Pre Breakfast"),
        Insulin(10, 7, 10, 0, 4),
        Carb(10, 7, 15, 45, "Pre Breakfast"),
        Named(Rec(RdGlucose, 10, 9, 30, 11.4, true), "After Breakfast"),
        Named(Rec(RdGlucose, 10, 9, 55, 3.5, true), "Hypoglycemia"),
        Rec(RdGlucose, 10, 13, 0, 7.9, true),
        Insulin(10, 18, 0, 4, 12.5),
        Named(Rec(RdGlucose, 10, 19, 45, 14.6, true), "After Dinner"),
        Named(Rec(RdGlucose, 12, 2, 20, 2.8, true), "During Night"),
        Named(Rec(RdGlucose, 12, 23, 10, 10.0, true), "Bedtime"),
    };
    RepStats& s = d.stats;
    s.readings = 7;
    s.mean = 8.6;
    s.sd = 4.4;
    s.cv = 51;
    s.median = 7.9;
    s.min = 2.8;
    s.max = 14.6;
    s.a1c = 7.0;
    // Each share is rounded by itself, 1 of 7 to 14 and 3 of 7 to 43, so together they make 99 and
    // not 100.
    s.share[0] = 14;
    s.share[1] = 14;
    s.share[2] = 43;
    s.share[3] = 14;
    s.share[4] = 14;
    s.low1 = 1;
    s.low2 = 1;
    s.any = true;
    d.daysWithReadings = 2;
    d.perDay = 7 / 3.0;
    const int slots[RepSlots] = {1, 3, 1, 0, 1, 1};
    for (int k = 0; k < RepSlots; ++k)
        d.perSlot[k] = slots[k];
    return d;
}

// Sixty days in letter paper, a morning missed every ninth day.
ReportData Long()
{
    ReportData d;
    d.title = "Two months";
    d.letter = true;
    d.fromY = d.toY = 2026;
    d.fromMo = 1;
    d.fromD = 1;
    d.toMo = 3;
    d.toD = 1;
    d.daysInPeriod = 60;
    d.meters.push_back({"OT55501234", false});
    // Days of January to March 2026, looked up as mdays[mo - 1]. Sixty days from 1 January use up
    // 31 and 28 and end on 1 March, which matches the period set above.
    static const int mdays[] = {31, 28, 31};
    for (int i = 0, mo = 1, dd = 1; i < 60; ++i) {
        for (int h : {7, 12, 18, 22}) {
            if (i % 9 == 4 && h == 7)
                continue;
            // The remainder keeps values from 60 to 299, in line with the maximum of 299 set
            // below, and spreads them over the ranges without random numbers, so each run draws
            // the same pages.
            RepRec r = Rec(RdGlucose, dd, h, 20, 60 + (i * 37 + h * 11) % 240);
            // Rec writes March into both copies of the date, so both get the month of the loop.
            r.rec.meter.mo = r.at.mo = mo;
            d.recs.push_back(r);
        }
        if (++dd > mdays[mo - 1]) {
            dd = 1;
            ++mo;
        }
    }
    d.stats.readings = int(d.recs.size());
    d.stats.any = true;
    d.stats.max = 299;
    d.stats.a1c = 7.25;
    // This flag lets the estimate be printed. OneTouch and Profile set an a1c too but leave the
    // flag alone, and their pages must say that there are too few readings.
    d.stats.a1cEnough = true;
    return d;
}

// Keeps the temporary folder together with the path of the PDF in it, so the folder's object lives
// as long as a test still reads the file.
struct Written {
    TempDir dir{"glytab-pdf"};
    std::string pdf;
    bool ok = false;
    std::string why;
};

// Written at a time of SOURCE_DATE_EPOCH's, 2027-01-03 17:33:00 UTC (the
// pages' "made on"), the variable put back after.
void Write(const ReportData& d, Written* w)
{
    // The old value is copied into a string because setenv may invalidate the pointer getenv
    // returned. The fixed time keeps the "made on" line the same from run to run, which the text
    // checks and the golden pictures depend on.
    const char* was = getenv("SOURCE_DATE_EPOCH");
    std::string saved = was ? was : "";
    setenv("SOURCE_DATE_EPOCH", "1798997580", 1);
    w->pdf = w->dir / "r.pdf";
    w->ok = WriteReportPdf(d, w->pdf, &w->why);
    if (was)
        setenv("SOURCE_DATE_EPOCH", saved.c_str(), 1);
    else
        unsetenv("SOURCE_DATE_EPOCH");
}

// Page 0 means the whole document; another number sets both the first and the last page to it. The
// -layout option keeps the cells of a table row on one line, so a time and its reading can be
// searched for as one string.
std::string Text(const std::string& pdf, int page = 0)
{
    std::string range = page ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    return Shell("pdftotext -layout" + range + " '" + pdf + "' -").out;
}

// The number follows the six characters of "Pages:", and atoi skips the blanks between. If pdfinfo
// fails or prints no such line the result is 0, which fails the callers' checks.
int Pages(const std::string& pdf)
{
    std::string info = Shell("pdfinfo '" + pdf + "'").out;
    size_t p = info.find("Pages:");
    return p == std::string::npos ? 0 : atoi(info.c_str() + p + 6);
}

// Each font's "emb" column, read at the place the header's dashes give it.
std::vector<std::string> Embedded(const std::string& pdf)
{
    // Font types such as "CID TrueType" contain blanks, so splitting a row at blanks would
    // miscount its columns. The second header line has a run of dashes as wide as each column, and
    // that gives the position.
    std::istringstream in(Shell("pdffonts '" + pdf + "'").out);
    std::string line, dashes;
    std::getline(in, line);
    std::getline(in, dashes);
    size_t start = 0;
    // Each pass moves to the blank after the next run of dashes: name, type, encoding. The fourth
    // run, found after the loop, is the "emb" column.
    for (int col = 0; col < 3; ++col)
        start = dashes.find(' ', dashes.find('-', start));
    start = dashes.find('-', start);
    size_t end = dashes.find(' ', start);
    std::vector<std::string> emb;
    // A row too short to reach the column is kept whole. It then differs from "yes" and fails the
    // test instead of being passed over.
    while (std::getline(in, line))
        emb.push_back(line.size() > start ? line.substr(start, end - start) : line);
    return emb;
}

struct Case {
    const char* name;
    ReportData (*make)();
    int pages;
    std::vector<std::string> page1, page2;
};

// ctest names a case by its name, not by its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PdfCase : public ::testing::TestWithParam<Case> {};

// Each report is written once and then judged by separate programs: structure by qpdf, fonts by
// pdffonts, page count by pdfinfo, words by pdftotext. A failed write stops the test first, as
// there would be no file to examine.
TEST_P(PdfCase, ReadBackByOtherTools)
{
    const Case& k = GetParam();
    Written w;
    Write(k.make(), &w);
    ASSERT_TRUE(w.ok) << w.why;

    Ran check = Shell("qpdf --check '" + w.pdf + "'");
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("No syntax or stream encoding errors"), std::string::npos)
        << check.out;

    std::vector<std::string> emb = Embedded(w.pdf);
    // Without this check an empty list would pass, since the loop below would have nothing to
    // compare.
    EXPECT_FALSE(emb.empty());
    for (const std::string& e : emb)
        EXPECT_EQ(e, "yes");
    // Searched for as a part of the output, because the name of an embedded subset carries a
    // prefix before the font's own name.
    EXPECT_NE(Shell("pdffonts '" + w.pdf + "'").out.find("DejaVuSans"), std::string::npos);

    EXPECT_EQ(Pages(w.pdf), k.pages);
    std::string p1 = Text(w.pdf, 1), p2 = Text(w.pdf, 2);
    for (const std::string& s : k.page1)
        EXPECT_NE(p1.find(s), std::string::npos) << "page 1 lacks \"" << s << "\":\n" << p1;
    for (const std::string& s : k.page2)
        EXPECT_NE(p2.find(s), std::string::npos) << "page 2 lacks \"" << s << "\":\n" << p2;
}

// The strings are the figures as printed, after rounding: a mean of 139.5 appears as 140, a median
// of 137.5 as 138, 11 readings in 7 days as 1.6 and an A1C of 7.25 as 7.3. The page count is also
// part of the footer text, so a change in layout that adds a page has to be made in both places.
INSTANTIATE_TEST_SUITE_P(
    Reports, PdfCase,
    ::testing::Values(
        // the logbook and one clinic page: a week too thin for an estimate
        // draws no A1C chart
        Case{"OneTouch",
             OneTouch,
             3,
             {"Readings of A. Patient",
              "Period: 2026-03-01 to 2026-03-07 (7 days)",
              "OT55501234 (One Touch II)",
              "Days with readings: 6 of 7",
              "Readings per day: 1.6",
              "Estimated A1C: too few readings for an estimate",
              "Patient: A. Patient",
              "Born: 1950-02-03",
              "ID: MRN-0042",
              "made on 2027-01-03 17:33 UTC by glytab-report " GLYTAB_VERSION,
              "Page 1 of 3",
              "target: standard (Battelino et al. 2019)",
              "not time in range",
              "Low BG index (LBGI)",
              "3.1 moderate risk",
              "9.6 high risk",
              "median",
              "too few readings for a band in 11 of 12 slots",
              "HIGH readings are counted but not in the mean and SD",
              "140",
              "138",
              "63",
              "45 %",
              "55 %",
              "18 %",
              "< 54 mg/dL",
              "54-69 mg/dL",
              "70-180 mg/dL",
              "181-250 mg/dL",
              "> 250 mg/dL",
              "Level 1 lows (54-69 mg/dL): 1",
              "Level 2 lows (< 54 mg/dL): 1"},
             {"Logbook", "Breakfast", "Bedtime", "2026-03-01", "2026-03-07", "07:10 110",
              "21:40 HIGH", "03:15 45", "check-solution", "Patient: A. Patient", "Page 2 of 3"}},
        Case{"Profile",
             Profile,
             3,
             {"PR0012345 (Profile)", "Units: mmol/L", "too few readings for an estimate",
              "Patient: not given", "8.6", "4.4", "2.8", "14.6", "< 3.0 mmol/L", "3.0-3.8 mmol/L",
              "3.9-10.0 mmol/L", "10.1-13.9 mmol/L", "> 13.9 mmol/L", "43 %"},
             {"Insulin", "Carbs", "07:10 Reg. 4 U", "18:00 70/30 12.5 U", "07:15 45 g",
              "Pre Breakfast", "Hypoglycemia", "During Night", "09:55 3.5", "23:10 10.0",
              "2026-03-11"}},
        Case{"Long",
             Long,
             6,
             {"2026-01-01 to 2026-03-01 (60 days)",
              "Estimated A1C 7.3 % (from meter readings, ADAG)", "not a laboratory A1C",
              "Page 1 of 6"},
             {"Night", "Date", "Page 2 of 6"}}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// Every logbook page repeats the column header, and every day of the
// period has its row, in order, a day without readings too.
TEST(PdfLogbook, EveryDayARowAndTheHeaderOnEveryPage)
{
    Written w;
    ReportData d = Long();
    // All readings of 14 February are taken out, so its row can come from the period's dates and
    // not from a record.
    d.recs.erase(std::remove_if(d.recs.begin(), d.recs.end(),
                                [](const RepRec& r) { return r.at.mo == 2 && r.at.d == 14; }),
                 d.recs.end());
    Write(d, &w);
    ASSERT_TRUE(w.ok) << w.why;
    int pages = Pages(w.pdf);
    ASSERT_GE(pages, 3);
    std::string all;
    // the logbook's pages: the clinic's pages follow them
    for (int p = 2; p <= pages && Text(w.pdf, p).find("Logbook") != std::string::npos; ++p) {
        std::string t = Text(w.pdf, p);
        EXPECT_NE(t.find("Date"), std::string::npos) << "page " << p;
        EXPECT_NE(t.find("Dinner"), std::string::npos) << "page " << p;
        EXPECT_NE(t.find("Page " + std::to_string(p)), std::string::npos) << "page " << p;
        all += t;
    }
    // Each search starts where the previous date was found, so a date that is missing or printed
    // out of order fails at its own assertion.
    size_t at = 0;
    for (int mo = 1, dd = 1, i = 0; i < 60; ++i) {
        char date[32];
        snprintf(date, sizeof date, "2026-%02d-%02d", mo, dd);
        size_t p = all.find(date, at);
        ASSERT_NE(p, std::string::npos) << date;
        at = p;
        if (++dd > (mo == 1 ? 31 : 28)) {
            dd = 1;
            ++mo;
        }
    }
    EXPECT_NE(all.find("2026-02-14 Sat"), std::string::npos);
}

// A day with more readings than a page holds goes on over the next pages,
// each reading drawn once and none lost.
TEST(PdfLogbook, ADayLongerThanAPageGoesOnOverTheNext)
{
    ReportData d = OneTouch();
    d.recs.clear();
    // One reading a minute from 06:00 to 08:29, with values 100 to 249. Time and value both differ
    // from entry to entry, so each printed entry can be told from the others; the last is "08:29
    // 249".
    for (int i = 0; i < 150; ++i)
        d.recs.push_back(Rec(RdGlucose, 4, 6 + i / 60, i % 60, 100 + i));
    Written w;
    Write(d, &w);
    ASSERT_TRUE(w.ok) << w.why;
    ASSERT_GE(Pages(w.pdf), 4);
    std::string all;
    for (int p = 2; p <= Pages(w.pdf); ++p)
        all += Text(w.pdf, p);
    for (int i = 0; i < 150; ++i) {
        char entry[32];
        snprintf(entry, sizeof entry, "%02d:%02d %d", 6 + i / 60, i % 60, 100 + i);
        size_t at = all.find(entry);
        ASSERT_NE(at, std::string::npos) << entry;
        // The second search starts just after the first find, so an entry repeated at a page break
        // is caught.
        EXPECT_EQ(all.find(entry, at + 1), std::string::npos) << entry;
    }
    // The period's last day has no readings here, yet its row must still follow the day that ran
    // over several pages.
    EXPECT_NE(all.find("2026-03-07"), std::string::npos);
}

// The folder does not exist, so the file cannot be created. The message has to name the path as
// well as the error, since it is what the caller gets to show.
TEST(PdfWrite, CairosFailureComesBackAsWhy)
{
    std::string why;
    EXPECT_FALSE(WriteReportPdf(Profile(), "/nonexistent-folder/r.pdf", &why));
    EXPECT_NE(why.find("/nonexistent-folder/r.pdf"), std::string::npos) << why;
    EXPECT_NE(why.find("error"), std::string::npos) << why;
}

// The pages as pixels: a pixel differs when a channel is off by more than
// 40; a few may (anti-aliasing at the glyphs' edges), never more than 0.3 %.
struct Golden {
    const char* file;
    ReportData (*make)();
    int page;
};

TEST(PdfPages, MatchTheGoldenPngs)
{
    const Golden goldens[] = {{"onetouch-1", OneTouch, 1},
                              {"onetouch-2", OneTouch, 2},
                              {"profile-1", Profile, 1},
                              {"profile-2", Profile, 2}};
    // When updating, each picture is copied over its golden file before the comparison, so such a
    // run compares a picture with itself. The new files need to be looked at by eye.
    const bool update = getenv("GLYTAB_UPDATE_GOLDEN") != nullptr;
    for (const Golden& g : goldens) {
        SCOPED_TRACE(g.file);
        Written w;
        Write(g.make(), &w);
        ASSERT_TRUE(w.ok) << w.why;
        std::string base = w.dir / "page";
        std::string pg = std::to_string(g.page);
        // With -singlefile pdftoppm writes base + ".png" without a page number, the name used
        // below. A change of the 50 dpi changes the picture's size and calls for new golden files.
        Ran r = Shell("pdftoppm -r 50 -png -singlefile -f " + pg + " -l " + pg + " '" + w.pdf +
                      "' '" + base + "'");
        ASSERT_EQ(r.status, 0) << r.out;
        std::string golden =
            std::string(GLYTAB_SOURCE_DIR) + "/tests/fixtures/report/" + g.file + ".png";
        if (update)
            std::filesystem::copy_file(base + ".png", golden,
                                       std::filesystem::copy_options::overwrite_existing);
        std::vector<uint32_t> got, want;
        int gw, gh, ww, wh;
        ASSERT_TRUE(TestReadPng(base + ".png", &got, &gw, &gh));
        ASSERT_TRUE(TestReadPng(golden, &want, &ww, &wh)) << golden;
        // Sizes must agree before the loop, which goes by got's length and reads want at the same
        // index.
        ASSERT_EQ(gw, ww);
        ASSERT_EQ(gh, wh);
        int off = 0;
        for (size_t i = 0; i < got.size(); ++i)
            for (int shift : {0, 8, 16}) {
                // Compares the three colour channels in the low 24 bits; the top byte is left out.
                // The break counts a pixel once even when several channels differ.
                int a = int(got[i] >> shift & 255), b = int(want[i] >> shift & 255);
                if (abs(a - b) > 40) {
                    ++off;
                    break;
                }
            }
        // The limit grows with the page: a picture of 240000 pixels may have 720 that differ.
        EXPECT_LE(off, int(got.size() * 0.003)) << off << " pixels differ";
    }
}

} // namespace
