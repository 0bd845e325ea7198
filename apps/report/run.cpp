// The command line of glytab-report: the readings read, the period and the
// units chosen, the figures worked out, the PDF written or printed.
#include "report/run.h"
#include "dump/fields.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/progname.h"
#include "base/settings.h"
#include "graph/title.h"
#include "history/open.h"
#include "platform/printable.h"
#include "report/args.h"
#include "report/input.h"
#include "report/pdf.h"
#include "report/period.h"
#include "report/print.h"
#include "report/stats.h"
#include "shell/config.h"

static const char Prog[] = "glytab-report: ";

static const char Usage[] =
    "usage: glytab-report [--db FILE | --from FILE.dmp...] [--since DATE] [--until DATE]\n"
    "                     [--days N] [--meter SERIAL] [--units mg/dL|mmol/L] [--tz ZONE]\n"
    "                     [--meter-time] [--title TEXT] [--paper a4|letter]\n"
    "                     (-o FILE.pdf | --print [--printer NAME])\n"
    "       glytab-report --help | --version\n"
    "  --db FILE          the history (default: GLYTAB_HISTORY, else the XDG data folder's)\n"
    "  --from FILE.dmp... raw dump files instead of the history\n"
    "  --since DATE       the first day, YYYY-MM-DD\n"
    "  --until DATE       the last day (default: the day of the last reading)\n"
    "  --days N           without --since: the N days up to the last (default 30)\n"
    "  --meter SERIAL     one meter's readings only\n"
    "  --units U          mg/dL or mmol/L (default: the meter's)\n"
    "  --tz ZONE          the meters' time zone (default: TZ, else the system's)\n"
    "  --meter-time       each reading at the meter's own time, not the true time\n"
    "  --title TEXT       the title (default: the graph title setting)\n"
    "  --paper P          a4 (the default) or letter\n"
    "  -o FILE.pdf        the PDF file to write\n"
    "  --print            print the report (CUPS's default printer, or --printer NAME)\n"
    "  -h, --help         this text, on standard output\n"
    "  --version          the version of glytab-report\n";

static const char DefaultTitle[] = "Blood glucose report";

struct Args {
    const char* db = nullptr;
    std::vector<const char*> from;
    RepPeriodWish period;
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
};

static bool Bad(std::string* why, const std::string& what)
{
    *why = what;
    return false;
}

static bool ReadDays(const char* v, int* days)
{
    if (!v || !*v || strlen(v) > 6)
        return false;
    int n = 0;
    for (const char* p = v; *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        n = n * 10 + (*p - '0');
    }
    *days = n;
    return n > 0;
}

enum { AskNone, AskHelp, AskVersion };

static bool ParseArgs(int argc, char** argv, Args* a, int* ask, std::string* why)
{
    *ask = AskNone;
    bool inFrom = false;
    for (int i = 1; i < argc; ++i) {
        const char* s = argv[i];
        bool m;
        const char* v;
        if (s[0] != '-' || !s[1]) {
            if (!inFrom)
                return Bad(why, std::string("unexpected argument ") + s);
            a->from.push_back(s);
            continue;
        }
        inFrom = false;
        if (!strcmp(s, "-h") || !strcmp(s, "--help")) {
            *ask = AskHelp;
            return true;
        } else if (!strcmp(s, "--version")) {
            *ask = AskVersion;
            return true;
        } else if (((v = RepOptValue(argc, argv, &i, "--db", &m)), m)) {
            if (!v || !*v)
                return Bad(why, "--db needs a file");
            a->db = v;
        } else if (((v = RepOptValue(argc, argv, &i, "--from", &m)), m)) {
            if (!v || !*v)
                return Bad(why, "--from needs a dump file");
            a->from.push_back(v);
            inFrom = true;
        } else if (((v = RepOptValue(argc, argv, &i, "--since", &m)), m)) {
            if (!v || !RepReadDay(v, &a->period.since))
                return Bad(why, "--since needs a date YYYY-MM-DD");
            a->period.hasSince = true;
        } else if (((v = RepOptValue(argc, argv, &i, "--until", &m)), m)) {
            if (!v || !RepReadDay(v, &a->period.until))
                return Bad(why, "--until needs a date YYYY-MM-DD");
            a->period.hasUntil = true;
        } else if (((v = RepOptValue(argc, argv, &i, "--days", &m)), m)) {
            if (!ReadDays(v, &a->period.days))
                return Bad(why, "--days needs a number of days from 1");
            a->hasDays = true;
        } else if (((v = RepOptValue(argc, argv, &i, "--meter", &m)), m)) {
            if (!v || !*v)
                return Bad(why, "--meter needs a serial number");
            a->meter = v;
        } else if (((v = RepOptValue(argc, argv, &i, "--units", &m)), m)) {
            if (v && !strcasecmp(v, "mg/dL"))
                a->units = 0;
            else if (v && !strcasecmp(v, "mmol/L"))
                a->units = 1;
            else
                return Bad(why, "--units needs mg/dL or mmol/L");
        } else if (((v = RepOptValue(argc, argv, &i, "--tz", &m)), m)) {
            if (!v || !*v)
                return Bad(why, "--tz needs a zone");
            a->zone = v;
        } else if (((v = RepOptValue(argc, argv, &i, "--title", &m)), m)) {
            if (!v)
                return Bad(why, "--title needs a text");
            a->title = v;
        } else if (((v = RepOptValue(argc, argv, &i, "--paper", &m)), m)) {
            if (v && !strcasecmp(v, "a4"))
                a->letter = false;
            else if (v && !strcasecmp(v, "letter"))
                a->letter = true;
            else
                return Bad(why, "--paper needs a4 or letter");
        } else if (((v = RepOptValue(argc, argv, &i, "-o", &m)), m)) {
            if (!v || !*v)
                return Bad(why, "-o needs a file");
            a->pdf = v;
        } else if (!strcmp(s, "--meter-time")) {
            a->meterTime = true;
        } else if (!strcmp(s, "--print")) {
            a->print = true;
        } else if (((v = RepOptValue(argc, argv, &i, "--printer", &m)), m)) {
            if (!v || !*v)
                return Bad(why, "--printer needs a name");
            a->printer = v;
        } else {
            return Bad(why, std::string("unknown option ") + s);
        }
    }
    if (a->db && !a->from.empty())
        return Bad(why, "--db and --from exclude each other");
    if (a->period.hasSince && a->hasDays)
        return Bad(why, "--days and --since exclude each other");
    if (a->period.hasSince && a->period.hasUntil && a->period.since > a->period.until)
        return Bad(why, "--since comes after --until");
    if (a->pdf && a->print)
        return Bad(why, "-o and --print exclude each other");
    if (!a->pdf && !a->print)
        return Bad(why, "give -o FILE.pdf or --print");
    if (a->printer && !a->print)
        return Bad(why, "--printer goes with --print");
    return true;
}

// The graph title setting: a dump file's title line unless the
// configuration turns those off, else the configured title; expanded as
// the graph expands it.
static std::string SettingTitle(const std::string& dumpTitle)
{
    InitSettings();
    ProgName = "glytab-report";
    ReadCf();
    std::string t = Settings.ttlIO == 0 && !dumpTitle.empty() ? dumpTitle
                    : Settings.CfTitle                        ? Settings.CfTitle
                                                              : "";
    if (t.empty())
        return DefaultTitle;
    SetGraphTitle(t.c_str());
    return ExpandTitle() == 0 ? TitleExp : Settings.GraphTitle;
}

int PrepareReport(int argc, char** argv, FILE* out, FILE* err, ReportData* data, std::string* pdf,
                  const char** printer, bool* help)
{
    *help = false;
    Args a;
    int ask;
    std::string why;
    if (!ParseArgs(argc, argv, &a, &ask, &why)) {
        fprintf(err, "%s%s\n%s", Prog, PrintableLines(why).c_str(), Usage);
        return RepBadInput;
    }
    if (ask != AskNone) {
        *help = true;
        fputs(ask == AskHelp ? Usage : "glytab-report " GLYTAB_VERSION "\n", out);
        return RepDone;
    }
    if (!RepKnownZone(a.zone, &why)) {
        fprintf(err, "%s%s\n", Prog, PrintableLines(why).c_str());
        return RepBadInput;
    }

    RepSource src;
    int status;
    if (!a.from.empty()) {
        status = ReadDumpFiles(a.from, a.meter, &src, err);
    } else {
        std::string path;
        if (a.db) {
            path = a.db;
        } else {
            HistPlace place =
                HistoryPlace(getenv("GLYTAB_HISTORY"), getenv("XDG_DATA_HOME"), getenv("HOME"));
            if (place.off) {
                fprintf(err, "%sGLYTAB_HISTORY is off; give --db FILE or --from FILE.dmp\n", Prog);
                return RepBadInput;
            }
            if (place.path.empty()) {
                fprintf(err, "%s%s\n", Prog, PrintableLines(place.error).c_str());
                return RepDbFailed;
            }
            path = place.path;
        }
        status = ReadHistory(path, a.meter, a.meterTime, a.period, &src, err);
    }
    if (status != RepDone)
        return status;

    int64_t from, to;
    if (!ChoosePeriod(a.period, src.recs, &from, &to)) {
        fprintf(err, "%sno readings\n", Prog);
        return RepBadInput;
    }
    *data = ReportData{};
    CivilFromDays(from, &data->fromY, &data->fromMo, &data->fromD);
    CivilFromDays(to, &data->toY, &data->toMo, &data->toD);
    // the period's records, and the meters that gave them
    std::vector<int> newIndex(src.meters.size(), -1);
    std::vector<int> readings(src.meters.size(), 0);
    for (RepRec& rr : src.recs) {
        int64_t day = RepDay(rr);
        if (day < from || day > to)
            continue;
        int m = rr.meter;
        if (newIndex[m] < 0) {
            newIndex[m] = int(data->meters.size());
            data->meters.push_back(src.meters[m]);
        }
        readings[m] += RepIsReading(rr.rec);
        data->recs.push_back(std::move(rr));
        data->recs.back().meter = newIndex[m];
    }
    // the units of the meter with the most readings (the first on a tie)
    int most = -1;
    for (size_t k = 0; k < src.meters.size(); ++k)
        if (readings[k] > 0 && (most < 0 || readings[k] > readings[most]))
            most = int(k);
    if (most < 0) {
        char span[32];
        snprintf(span, sizeof span, "%04d-%02d-%02d to %04d-%02d-%02d", data->fromY, data->fromMo,
                 data->fromD, data->toY, data->toMo, data->toD);
        fprintf(err, "%sno readings from %s\n", Prog, span);
        return RepBadInput;
    }
    data->mmol = a.units >= 0 ? a.units == 1 : bool(src.mmol[most]);
    data->letter = a.letter;
    data->title = a.title ? a.title : SettingTitle(src.title);
    FillReportStats(data);
    *pdf = a.pdf ? a.pdf : "";
    *printer = a.printer;
    return RepDone;
}

// A temporary file made with template t (its last `suffix` characters
// kept), with the mode a new file gets; -1 when it cannot be made.
static int MakeTemp(std::string* t, int suffix)
{
    int fd = mkstemps(t->data(), suffix);
    if (fd < 0)
        return -1;
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    return 0;
}

static bool WriteTo(const ReportData& data, const std::string& path, FILE* err)
{
    std::string why;
    if (WriteReportPdf(data, path, &why))
        return true;
    fprintf(err, "%scan't write the report: %s\n", Prog, PrintableLines(why).c_str());
    return false;
}

int RunReport(int argc, char** argv, FILE* out, FILE* err)
{
    ReportData data;
    std::string pdf;
    const char* printer = nullptr;
    bool help;
    int status = PrepareReport(argc, argv, out, err, &data, &pdf, &printer, &help);
    if (status != RepDone || help)
        return status;

    if (!pdf.empty()) {
        // beside the file, renamed into place only once it is whole
        std::string tmp = pdf + ".XXXXXX";
        if (MakeTemp(&tmp, 0) < 0) {
            fprintf(err, "%s%s: %s\n", Prog, PrintableLines(pdf).c_str(), strerror(errno));
            return RepBadInput;
        }
        if (!WriteTo(data, tmp, err)) {
            unlink(tmp.c_str());
            return RepBadInput;
        }
        if (rename(tmp.c_str(), pdf.c_str()) != 0) {
            fprintf(err, "%s%s: %s\n", Prog, PrintableLines(pdf).c_str(), strerror(errno));
            unlink(tmp.c_str());
            return RepBadInput;
        }
        return RepDone;
    }

    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    std::string tmp = (ec ? std::string("/tmp") : dir.string()) + "/glytab-report-XXXXXX.pdf";
    if (MakeTemp(&tmp, 4) < 0) {
        fprintf(err, "%s%s: %s\n", Prog, PrintableLines(tmp).c_str(), strerror(errno));
        return RepBadInput;
    }
    if (!WriteTo(data, tmp, err)) {
        unlink(tmp.c_str());
        return RepBadInput;
    }
    std::string why;
    bool printed = PrintReport(tmp, printer, &why);
    unlink(tmp.c_str());
    if (!printed) {
        fprintf(err, "%scan't print: %s\n", Prog, PrintableLines(why).c_str());
        return RepPrintFailed;
    }
    return RepDone;
}
