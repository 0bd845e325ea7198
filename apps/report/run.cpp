// The command line of glytab-report: the readings read, the period and the
// units chosen, the figures worked out, the PDF written or printed.
#include "report/run.h"

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/progname.h"
#include "base/settings.h"
#include "companion/day.h"
#include "companion/exits.h"
#include "companion/options.h"
#include "companion/output.h"
#include "companion/place.h"
#include "dump/fields.h"
#include "graph/title.h"
#include "platform/printable.h"
#include "platform/zone.h"
#include "report/input.h"
#include "report/pdf.h"
#include "report/period.h"
#include "report/a1c.h"
#include "report/previous.h"
#include "report/print.h"
#include "report/provenance.h"
#include "report/stats.h"
#include "report/title.h"
#include "shell/config.h"

// Turns a command line into a filled ReportData and then into a PDF, kept as a file or sent to a
// printer. ParseArgs gathers the options into an Args before any reading is loaded; PrepareReport
// then loads the records, settles the period, the units, the head and the targets in that order,
// and has the figures worked out from them. RunReport takes the result to WriteOutput for -o, or
// through a temporary file to PrintReport. A step that fails ends the run with its status, so each
// later step can count on the earlier ones having succeeded.
static const char Prog[] = "glytab-report: ";

static const char Usage[] =
    "usage: glytab-report [--db FILE | --from FILE.dmp...] [--since DATE] [--until DATE]\n"
    "                     [--days N] [--meter SERIAL] [--units mg/dL|mmol/L] [--tz ZONE]\n"
    "                     [--meter-time] [--title TEXT] [--paper a4|letter]\n"
    "                     [--date-order mdy|dmy] [--long-period] [--tests-per-day N]\n"
    "                     [--person NAME|ID] [--patient NAME] [--born DATE] [--id TEXT]\n"
    "                     [--targets standard|older|pregnancy|LOW-HIGH]\n"
    "                     (-o FILE.pdf | --print [--printer NAME])\n"
    "       glytab-report --help | --version\n"
    "  --db FILE          the history (default: GLYTAB_HISTORY, else the XDG data folder's)\n"
    "  --from FILE.dmp... raw dump files instead of the history\n"
    "  --date-order O     with --from: mdy or dmy, the dates' order over the header's\n"
    "  --since DATE       the first day, YYYY-MM-DD\n"
    "  --until DATE       the last day (default: the day of the last reading)\n"
    "  --days N           without --since: the N days up to the last (default 30)\n"
    "  --long-period      allow a period longer than ten years\n"
    "  --meter SERIAL     one meter's readings only\n"
    "  --tests-per-day N  the testing goal the weeks are held against (default 4)\n"
    "  --units U          mg/dL or mmol/L (default: the meter's)\n"
    "  --tz ZONE          the meters' time zone (default: TZ, else the system's)\n"
    "  --meter-time       each reading at the meter's own time, not the true time\n"
    "  --title TEXT       the title (default: the graph title setting)\n"
    "  --paper P          a4 (the default) or letter\n"
    "  --person NAME|ID   the readings of the person's meters while assigned to them;\n"
    "                     the patient's name, birth date and identifier from the history\n"
    "  --patient NAME     the patient's name, on every page\n"
    "  --born DATE        the patient's date of birth, YYYY-MM-DD\n"
    "  --id TEXT          the patient's identifier at the clinic\n"
    "  --targets T        the ranges: standard (the default), older, pregnancy, or\n"
    "                     LOW-HIGH in the report's units\n"
    "  -o FILE.pdf        the PDF file to write (-: standard output)\n"
    "  --print            print the report (CUPS's default printer, or --printer NAME)\n"
    "  -h, --help         this text, on standard output\n"
    "  --version          the version of glytab-report\n";

static const char DefaultTitle[] = "Blood glucose report";

// The defaults stand for options left out: a null pointer, an empty list or units -1 means not
// given, and PrepareReport picks the value once it has the data. The text pointers are borrowed,
// not copied, so what they point to must outlive the Args; printer must last longer still, as
// PrepareReport hands it on to its caller.
struct Args {
    const char* db = nullptr;
    std::vector<const char*> from;
    RepPeriodWish period;
    // The number in period.days does not show whether --days was typed, and the check against
    // --since has to know.
    bool hasDays = false;
    const char* meter = nullptr;
    int units = -1; // -1 the meter's, 0 mg/dL, 1 mmol/L
    const char* zone = nullptr;
    bool meterTime = false;
    const char* title = nullptr;
    bool letter = false;
    const char* pdf = nullptr;
    bool print = false;
    const char* printer = nullptr;
    int order = OrderNone;
    bool longPeriod = false;
    const char* person = nullptr;
    const char* patient = nullptr;
    const char* born = nullptr;
    const char* id = nullptr;
    const char* targets = nullptr;
    // the clinic's sections
    int testsPerDay = 4;
};

// Sets the message and returns false, so that a refusal in ParseArgs is a single return statement.
static bool Bad(std::string* why, const std::string& what)
{
    *why = what;
    return false;
}

// Reads a whole number from 1 up, digits only: no sign, space or decimal point. A null v is
// refused here, so callers pass on what OptValue gave without a check of their own.
// --tests-per-day uses it too and sets its own upper limit.
static bool ReadDays(const char* v, int* days)
{
    // Six digits at most keep n at 999999 or below, so the sum in the loop can't overflow an int.
    if (!v || !*v || strlen(v) > 6)
        return false;
    int n = 0;
    for (const char* p = v; *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        // For "30" n goes 0, 3, 30.
        n = n * 10 + (*p - '0');
    }
    *days = n;
    // Zero is stored but refused, "000" as well, so *days counts only when the result is true.
    return n > 0;
}

enum { AskNone, AskHelp, AskVersion };

// Walks the arguments once, then checks the options against each other, since they may come in any
// order. False leaves the message in *why and *a half filled, to be thrown away. An option given
// twice keeps its last value, except --from, which adds to the list.
static bool ParseArgs(int argc, char** argv, Args* a, int* ask, std::string* why)
{
    *ask = AskNone;
    // True only while the arguments follow --from directly, which is what lets a shell's expanded
    // *.dmp list through. In "--from a.dmp b.dmp --print c.dmp" the first two are taken and c.dmp
    // is refused, because --print ended the list.
    bool inFrom = false;
    for (int i = 1; i < argc; ++i) {
        const char* s = argv[i];
        bool m;
        const char* v;
        // A lone "-" counts as a plain argument here, not as an option.
        if (s[0] != '-' || !s[1]) {
            if (!inFrom)
                return Bad(why, std::string("unexpected argument ") + s);
            a->from.push_back(s);
            continue;
        }
        inFrom = false;
        // Help and version return at once, before the checks at the end, so "--help" alone does
        // not fail for want of -o or --print. A bad argument standing before them is still refused
        // first.
        if (!strcmp(s, "-h") || !strcmp(s, "--help")) {
            *ask = AskHelp;
            return true;
        } else if (!strcmp(s, "--version")) {
            *ask = AskVersion;
            // In the branches below, the comma expression stores OptValue's result in v and then
            // tests m, so it is m that says whether the option matched. v can be null on a match,
            // when the value is absent, and has to be checked before use.
            return true;
        } else if (((v = OptValue(argc, argv, &i, "--db", &m)), m)) {
            if (!v || !*v)
                return Bad(why, "--db needs a file");
            a->db = v;
        } else if (((v = OptValue(argc, argv, &i, "--from", &m)), m)) {
            if (!v || !*v)
                return Bad(why, "--from needs a dump file");
            a->from.push_back(v);
            inFrom = true;
        } else if (((v = OptValue(argc, argv, &i, "--since", &m)), m)) {
            if (!v || !ReadDay(v, &a->period.since))
                return Bad(why, "--since needs a date YYYY-MM-DD");
            a->period.hasSince = true;
        } else if (((v = OptValue(argc, argv, &i, "--until", &m)), m)) {
            if (!v || !ReadDay(v, &a->period.until))
                return Bad(why, "--until needs a date YYYY-MM-DD");
            a->period.hasUntil = true;
        } else if (((v = OptValue(argc, argv, &i, "--days", &m)), m)) {
            if (!ReadDays(v, &a->period.days))
                return Bad(why, "--days needs a number of days from 1");
            a->hasDays = true;
        } else if (((v = OptValue(argc, argv, &i, "--meter", &m)), m)) {
            if (!v || !*v)
                return Bad(why, "--meter needs a serial number");
            a->meter = v;
        } else if (((v = OptValue(argc, argv, &i, "--units", &m)), m)) {
            if (v && !strcasecmp(v, "mg/dL"))
                a->units = 0;
            else if (v && !strcasecmp(v, "mmol/L"))
                a->units = 1;
            else
                return Bad(why, "--units needs mg/dL or mmol/L");
        } else if (((v = OptValue(argc, argv, &i, "--tz", &m)), m)) {
            if (!v || !*v)
                return Bad(why, "--tz needs a zone");
            a->zone = v;
        } else if (((v = OptValue(argc, argv, &i, "--title", &m)), m)) {
            // Only an absent value is refused. An empty title is allowed and still counts as
            // given, so PrepareReport does not fall back to the title setting.
            if (!v)
                return Bad(why, "--title needs a text");
            a->title = v;
        } else if (((v = OptValue(argc, argv, &i, "--paper", &m)), m)) {
            if (v && !strcasecmp(v, "a4"))
                a->letter = false;
            else if (v && !strcasecmp(v, "letter"))
                a->letter = true;
            else
                return Bad(why, "--paper needs a4 or letter");
        } else if (((v = OptValue(argc, argv, &i, "-o", &m)), m)) {
            if (!v || !*v)
                return Bad(why, "-o needs a file");
            a->pdf = v;
        } else if (((v = OptValue(argc, argv, &i, "--date-order", &m)), m)) {
            if (v && !strcasecmp(v, "mdy"))
                a->order = OrderMDY;
            else if (v && !strcasecmp(v, "dmy"))
                a->order = OrderDMY;
            else
                return Bad(why, "--date-order needs mdy or dmy");
        } else if (((v = OptValue(argc, argv, &i, "--person", &m)), m)) {
            if (!v || !*v)
                return Bad(why, "--person needs a name or an identifier");
            a->person = v;
        } else if (((v = OptValue(argc, argv, &i, "--patient", &m)), m)) {
            if (!v || !*v)
                return Bad(why, "--patient needs a name");
            a->patient = v;
        } else if (((v = OptValue(argc, argv, &i, "--born", &m)), m)) {
            // The day is parsed only to refuse a bad date; the text as typed is what gets kept and
            // shown in the head.
            int64_t day;
            if (!v || !ReadDay(v, &day))
                return Bad(why, "--born needs a date YYYY-MM-DD");
            a->born = v;
        } else if (((v = OptValue(argc, argv, &i, "--id", &m)), m)) {
            if (!v || !*v)
                return Bad(why, "--id needs a text");
            a->id = v;
        } else if (((v = OptValue(argc, argv, &i, "--targets", &m)), m)) {
            if (!v || !*v)
                return Bad(why, "--targets needs standard, older, pregnancy or LOW-HIGH");
            a->targets = v;
        } else if (((v = OptValue(argc, argv, &i, "--tests-per-day", &m)), m)) {
            // the clinic's sections: the testing goal, 1 to 24 a day
            if (!ReadDays(v, &a->testsPerDay) || a->testsPerDay > 24)
                return Bad(why, "--tests-per-day needs a number from 1 to 24");
        } else if (!strcmp(s, "--long-period")) {
            a->longPeriod = true;
        } else if (!strcmp(s, "--meter-time")) {
            a->meterTime = true;
        } else if (!strcmp(s, "--print")) {
            a->print = true;
        } else if (((v = OptValue(argc, argv, &i, "--printer", &m)), m)) {
            if (!v || !*v)
                return Bad(why, "--printer needs a name");
            a->printer = v;
        } else {
            return Bad(why, std::string("unknown option ") + s);
        }
    }
    // From here on the options are checked in pairs, which needs the whole line read. Later code
    // relies on these rules and does not check them again.
    if (a->db && !a->from.empty())
        return Bad(why, "--db and --from exclude each other");
    if (a->period.hasSince && a->hasDays)
        return Bad(why, "--days and --since exclude each other");
    // Both are day numbers, so they compare directly; the same day for both is a valid period of
    // one day.
    if (a->period.hasSince && a->period.hasUntil && a->period.since > a->period.until)
        return Bad(why, "--since comes after --until");
    if (a->pdf && a->print)
        return Bad(why, "-o and --print exclude each other");
    // With the check before it, exactly one of -o and --print is set. RunReport depends on that
    // when it takes an empty file name to mean printing.
    if (!a->pdf && !a->print)
        return Bad(why, "give -o FILE.pdf or --print");
    if (a->printer && !a->print)
        return Bad(why, "--printer goes with --print");
    if (a->order != OrderNone && a->from.empty())
        return Bad(why, "--date-order goes with --from");
    // dump files know no people: their readings are whoever's meter it was
    if (a->person && !a->from.empty())
        return Bad(why, "--person goes with the history, not --from");
    return true;
}

// The graph title setting: a dump file's title line unless the
// configuration turns those off, else the configured title; expanded as
// the graph expands it. Code page 437, as the program's own texts.
static std::string SettingTitle(const std::string& dumpTitle)
{
    // The settings are global state: they are initialised, the program's name set, and then the
    // configuration read over them, so the order matters. It all happens only when no --title was
    // given.
    InitSettings();
    ProgName = "glytab-report";
    ReadCf();
    std::string t = Settings.ttlIO == 0 && !dumpTitle.empty() ? dumpTitle
                    : Settings.CfTitle                        ? Settings.CfTitle
                                                              : "";
    if (t.empty())
        return DefaultTitle;
    // ExpandTitle works on the title set here, so this call comes first. When the expansion fails,
    // the title is used unexpanded rather than lost.
    SetGraphTitle(t.c_str());
    return TitleFromCp437(ExpandTitle() == 0 ? TitleExp : Settings.GraphTitle);
}

// The steps run in the order of their needs: records before the period, the period before the
// units, the units before the targets, and all of these before the figures. *data is reset only
// once the period is settled, and *pdf and *printer are set at the very end, so after a failure
// none of the three should be used.
int PrepareReport(int argc, char** argv, FILE* out, FILE* err, ReportData* data, std::string* pdf,
                  const char** printer, bool* help)
{
    *help = false;
    Args a;
    int ask;
    std::string why;
    if (!ParseArgs(argc, argv, &a, &ask, &why)) {
        // A message may quote what the user typed, so it goes through PrintableLines before it
        // reaches err.
        fprintf(err, "%s%s\n%s", Prog, PrintableLines(why).c_str(), Usage);
        return CompBadInput;
    }
    if (ask != AskNone) {
        *help = true;
        fputs(ask == AskHelp ? Usage : "glytab-report " GLYTAB_VERSION "\n", out);
        return CompDone;
    }
    // the zone checked, as every companion checks it; the report shows wall
    // times, so the zone in use is put back
    ZoneSaved zone = SaveZone();
    bool knownZone = UseZone(a.zone, &why);
    RestoreZone(zone);
    if (!knownZone) {
        fprintf(err, "%s%s\n", Prog, PrintableLines(why).c_str());
        return CompBadInput;
    }

    RepSource src;
    HistPerson who;
    int status;
    std::string path;
    // ParseArgs let only one of --from and --db through, so an empty list means the history. In
    // that case path and who are filled in and used again further down; with dump files both stay
    // empty.
    if (!a.from.empty()) {
        status = ReadDumpFiles(a.from, a.meter, a.order, &src, err);
    } else {
        status = HistoryFile(a.db, &path, &why);
        // Adds the other way of giving readings to the message, which HistoryFile knows nothing
        // of.
        if (status == CompBadInput)
            why += " or dump files with --from";
        if (status != CompDone) {
            fprintf(err, "%s%s\n", Prog, PrintableLines(why).c_str());
            return status;
        }
        status = ReadHistory(path, a.meter, a.person, a.meterTime, a.period, &src, &who, err);
    }
    if (status != CompDone)
        return status;

    int64_t from, to;
    if (!ChoosePeriod(a.period, src.recs, &from, &to)) {
        fprintf(err, "%sno readings\n", Prog);
        return CompBadInput;
    }
    // Catches a period stretched by a mistyped year or a stray record date before the work on it
    // starts; --long-period skips the check.
    if (!a.longPeriod && RepPeriodTooLong(from, to)) {
        fprintf(err, "%sthe period %s is longer than ten years: give --long-period for it\n", Prog,
                RepPeriodText(from, to).c_str());
        return CompBadInput;
    }
    *data = ReportData{};
    CivilFromDays(from, &data->fromY, &data->fromMo, &data->fromD);
    CivilFromDays(to, &data->toY, &data->toMo, &data->toD);
    // the period's records, and the meters that gave them
    std::vector<int> readings;
    // Besides the records, this fills readings with one count per meter, at the same index as
    // src.meters and src.mmol, which the choice of units below relies on.
    TakePeriod(&src.recs, src.meters, from, to, data, &readings);
    // the units of the meter with the most readings (the first on a tie)
    int most = -1;
    // The strict > keeps the first of equals: counts of 12, 30 and 30 choose the second meter. A
    // meter without readings in the period is never chosen, so most stays -1 when none has one,
    // and the report is refused even if --units was given.
    for (size_t k = 0; k < src.meters.size(); ++k)
        if (readings[k] > 0 && (most < 0 || readings[k] > readings[most]))
            most = int(k);
    if (most < 0) {
        fprintf(err, "%sno readings from %s\n", Prog, RepPeriodText(from, to).c_str());
        return CompBadInput;
    }
    // the logbook's rows: the days that have records, not a long period's
    // empty years
    data->bookFrom = INT64_MAX;
    data->bookTo = INT64_MIN;
    for (const auto* recs : {&data->recs, &data->setAside})
        if (!recs->empty()) {
            // Looking at the front and back alone is enough only while each list is in order of
            // time. Records set aside count too, so a day with nothing else still lies within the
            // logbook.
            data->bookFrom = std::min(data->bookFrom, RepDay(recs->front()));
            data->bookTo = std::max(data->bookTo, RepDay(recs->back()));
        }
    // The choice on the command line wins; -1 leaves it to the meter found above. The targets and
    // the statistics below both read data->mmol, so it must be set before them.
    data->mmol = a.units >= 0 ? a.units == 1 : bool(src.mmol[most]);
    data->letter = a.letter;
    data->title = a.title ? TitleFromLocale(a.title) : SettingTitle(src.title);
    // the head from the person, each field given beside it over the
    // history's
    if (a.person) {
        // --person is refused together with --from, so who has been through ReadHistory whenever
        // this runs.
        data->patient = who.name;
        data->born = who.born;
        data->patientId = who.ident;
    }
    if (a.patient)
        data->patient = TitleFromLocale(a.patient);
    if (a.born)
        data->born = a.born;
    if (a.id)
        data->patientId = TitleFromLocale(a.id);
    // a range given is in the report's units, known only now
    if (a.targets && !RepTargetFor(a.targets, data->mmol, &data->target)) {
        fprintf(err,
                "%s--targets needs standard, older, pregnancy or LOW-HIGH in %s (%s is none)\n%s",
                Prog, data->mmol ? "mmol/L" : "mg/dL", PrintableLines(a.targets).c_str(), Usage);
        return CompBadInput;
    }
    // Reads the records, the period, the units and the target from data, so all four must be in
    // place by now.
    FillReportStats(data);
    // the days before it, read as the period's were
    int64_t prevFrom, prevTo;
    PreviousDays(*data, &prevFrom, &prevTo);
    RepSource before;
    RepSource* prevSrc = &src; // dump files: all their records are read already
    // ReadHistory was given the wish for the report's own period, so the earlier days are asked
    // for with a second call, both ends fixed. The meter, the person and the choice of clock stay
    // the same, or the two sets of figures could not be compared. The person's details are already
    // in who, so same is dropped.
    if (a.from.empty()) {
        RepPeriodWish wish;
        wish.hasSince = wish.hasUntil = true;
        wish.since = prevFrom;
        wish.until = prevTo;
        HistPerson same;
        status = ReadHistory(path, a.meter, a.person, a.meterTime, wish, &before, &same, err);
        if (status != CompDone)
            return status;
        prevSrc = &before;
    }
    // prevSrc points at src or before, both alive to the end of the function. The target and units
    // already in data go along with the call.
    data->previous = PreviousFigures(*data, prevFrom, prevTo, &prevSrc->recs, prevSrc->meters);
    // the clinic's sections: the goal, where the readings came from, the
    // lab's A1C
    data->testsPerDay = a.testsPerDay;
    if (!a.from.empty()) {
        ProvenanceOfFiles(a.from, a.meter, a.order, data);
    } else if (!ProvenanceOfHistory(path, data, &why) || !ReadLabA1c(path, data, &why)) {
        fprintf(err, "%s%s: %s\n", Prog, PrintableLines(path).c_str(), PrintableLines(why).c_str());
        return CompDbFailed;
    }
    *pdf = a.pdf ? a.pdf : "";
    *printer = a.printer;
    return CompDone;
}

// A temporary file made with template t (its last `suffix` characters
// kept), with the mode a new file gets; -1 when it cannot be made.
static int MakeTemp(std::string* t, int suffix)
{
    // mkstemps replaces the X's in the string itself, so *t names the real file afterwards. The
    // suffix length must match the template's ending exactly, as the six X's have to stand right
    // before it.
    int fd = mkstemps(t->data(), suffix);
    if (fd < 0)
        return -1;
    // The mask can only be read by setting it, so it is cleared for a moment and put straight
    // back. It belongs to the whole process, and a file created by another thread in between would
    // miss it.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    return 0;
}

// The PDF written to file; a failure named by name, the file the user gave.
static bool WriteTo(const ReportData& data, const std::string& file, const std::string& name,
                    FILE* err)
{
    std::string why;
    if (WriteReportPdf(data, file, &why))
        return true;
    // The path written to can differ from the name the user gave, so a message that starts with
    // that path and ": " gets the user's name instead. Any other message is left as it is.
    if (why.compare(0, file.size() + 2, file + ": ") == 0)
        why.replace(0, file.size(), name);
    fprintf(err, "%scan't write the report: %s\n", Prog, PrintableLines(why).c_str());
    return false;
}

// The PDF to the -o file (see companion/output.h: a regular file replaced
// whole, keeping its mode; a FIFO, a terminal or /dev/null written
// directly; "-" the standard output out).
static int WriteOutput(const ReportData& data, const std::string& pdf, FILE* out, FILE* err)
{
    // Once OutputOpen succeeds, each way out goes through OutputAbandon or OutputClose, one of
    // them and once.
    Output o;
    std::string why;
    if (!OutputOpen(&o, pdf.c_str(), out, true, &why)) {
        fprintf(err, "%s%s: %s\n", Prog, PrintableLines(pdf).c_str(), why.c_str());
        return CompBadInput;
    }
    if (!WriteTo(data, OutputFile(&o), pdf, err)) {
        OutputAbandon(&o);
        return CompBadInput;
    }
    // Closing can fail even after the PDF was written in full, so success is reported only after
    // it.
    if (!OutputClose(&o, &why)) {
        fprintf(err, "%s%s: %s\n", Prog, PrintableLines(pdf).c_str(), why.c_str());
        return CompBadInput;
    }
    return CompDone;
}

// PrepareReport does all the work that both ways share. Help and version also come back as
// CompDone, with data empty, so help must be tested before anything is drawn.
int RunReport(int argc, char** argv, FILE* out, FILE* err)
{
    ReportData data;
    std::string pdf;
    const char* printer = nullptr;
    bool help;
    int status = PrepareReport(argc, argv, out, err, &data, &pdf, &printer, &help);
    if (status != CompDone || help)
        return status;
    if (!pdf.empty())
        return WriteOutput(data, pdf, out, err);

    // With an error code the call does not throw; when it finds no usable folder, /tmp is taken.
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    std::string tmp = (ec ? std::string("/tmp") : dir.string()) + "/glytab-report-XXXXXX.pdf";
    // The 4 is the length of ".pdf" and has to change with the template's ending.
    if (MakeTemp(&tmp, 4) < 0) {
        fprintf(err, "%s%s: %s\n", Prog, PrintableLines(tmp).c_str(), strerror(errno));
        return CompBadInput;
    }
    if (!WriteTo(data, tmp, tmp, err)) {
        // From here on the temporary file exists, and each way out has to remove it.
        unlink(tmp.c_str());
        return CompBadInput;
    }
    std::string why;
    bool printed = PrintReport(tmp, printer, &why);
    // Removed after printing whether or not it worked, and only once PrintReport has returned,
    // since it is given the file by name.
    unlink(tmp.c_str());
    if (!printed) {
        fprintf(err, "%scan't print: %s\n", Prog, PrintableLines(why).c_str());
        return RepPrintFailed;
    }
    return CompDone;
}
