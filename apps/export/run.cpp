// The command line of glytab-export and the messages about the file.
#include "export/run.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "companion/infile.h"
#include "companion/options.h"
#include "companion/output.h"
#include "dump/dumpline.h"
#include "dump/fields.h"
#include "companion/day.h"
#include "export/dumpfile.h"
#include "export/fhir.h"
#include "export/fields.h"
#include "export/filelist.h"
#include "export/sheet.h"
#include "platform/printable.h"
#include "platform/zone.h"

static const char Prog[] = "glytab-export";

static const char Usage[] =
    "usage: glytab-export [--csv|--json|--xlsx FILE|--fhir FILE] [-o FILE] [--tz ZONE]\n"
    "                     [--date-order mdy|dmy] [--patient NAME] [--born DATE] [--id TEXT]\n"
    "                     FILE.dmp\n"
    "       glytab-export --help | --version\n"
    "  --csv            a CSV list for spreadsheets (the default)\n"
    "  --json           a JSON document for Nightscout: {\"entries\":[...],\"treatments\":[...]}\n"
    "  --xlsx FILE      the CSV's columns as a spreadsheet file, with date and number cells,\n"
    "                   written to FILE instead of the standard output (- for it)\n"
    "  --fhir FILE      a FHIR R4 transaction Bundle (a Patient, the meter's Device, an\n"
    "                   Observation per glucose and carbohydrate reading, a Medication-\n"
    "                   Administration per insulin dose) to FILE (- for the standard output)\n"
    "  --patient NAME, --born YYYY-MM-DD, --id TEXT   the Bundle's Patient\n"
    "  -o FILE          the CSV or JSON to FILE instead of the standard output\n"
    "  --tz ZONE        the meter's time zone (default: TZ, else the system's)\n"
    "  --date-order O   mdy or dmy: the order of the dates, over the header's\n"
    "  -h, --help       this text, on standard output\n"
    "  --version        the version of glytab-export\n"
    "FILE.dmp is a raw dump file; a FILE.dmp of - is the standard input.\n";

struct Args {
    bool json = false;
    // Set by --csv as well as --json, so that an explicit --csv beside --xlsx is noticed although
    // json is still false.
    bool form = false; // --csv or --json given
    const char* xlsx = nullptr;
    const char* fhir = nullptr;
    FhirPatient patient;
    const char* fileOut = nullptr; // -o
    const char* zone = nullptr;
    int order = OrderNone;
    const char* file = nullptr;
};

// Returns false so that ParseArgs can store the message and leave in one statement.
static bool Bad(std::string* err, const std::string& why)
{
    *err = why;
    return false;
}

enum { AskNone, AskHelp, AskVersion };

// false, with the message in *err, for a command line that is not right.
// *ask: AskHelp or AskVersion when one of them came first, else AskNone.
static bool ParseArgs(int argc, char** argv, Args* a, int* ask, std::string* err)
{
    *ask = AskNone;
    // Cleared by "--": whatever follows is a file name, even one that begins with a dash.
    bool opts = true;
    for (int i = 1; i < argc; ++i) {
        const char* s = argv[i];
        // m says whether OptValue knew the option and v is its value, so each branch below assigns
        // v with the comma operator and tests m alone. A matched option with no value still enters
        // its branch and gets its own message there.
        bool m;
        const char* v;
        if (opts && (!strcmp(s, "-h") || !strcmp(s, "--help"))) {
            *ask = AskHelp;
            // Leaves before the checks after the loop, so --help needs no dump file. Arguments
            // ahead of it have been judged already: an unknown option before --help is still an
            // error.
            return true;
        } else if (opts && !strcmp(s, "--version")) {
            *ask = AskVersion;
            return true;
        } else if (opts && !strcmp(s, "--csv")) {
            // The later of --csv and --json wins; giving both is no error.
            a->json = false;
            a->form = true;
        } else if (opts && !strcmp(s, "--json")) {
            a->json = true;
            a->form = true;
        } else if (opts && ((v = OptValue(argc, argv, &i, "--xlsx", &m)), m)) {
            if (!v || !*v)
                return Bad(err, "--xlsx needs a file");
            a->xlsx = v;
        } else if (opts && ((v = OptValue(argc, argv, &i, "--fhir", &m)), m)) {
            if (!v || !*v)
                return Bad(err, "--fhir needs a file");
            a->fhir = v;
        } else if (opts && (((v = OptValue(argc, argv, &i, "--patient", &m)), m) ||
                            ((v = OptValue(argc, argv, &i, "--born", &m)), m) ||
                            ((v = OptValue(argc, argv, &i, "--id", &m)), m))) {
            // Cuts "--born=1980-01-02" to "--born"; without a "=" strcspn gives the whole length.
            // s still points at the option itself even if OptValue has moved i on to the value.
            std::string opt(s, strcspn(s, "="));
            if (!v || !*v)
                return Bad(err, opt + " needs a value");
            int64_t day;
            // The length test holds the date to ten characters whatever shorter forms ReadDay
            // accepts. day is only needed for the call: the Bundle gets the text as typed.
            if (opt == "--born" && (strlen(v) != 10 || !ReadDay(v, &day)))
                return Bad(err, "--born needs a date YYYY-MM-DD: " + std::string(v));
            (opt == "--patient" ? a->patient.name
             : opt == "--born"  ? a->patient.born
                                : a->patient.id) = v;
        } else if (opts && ((v = OptValue(argc, argv, &i, "-o", &m)), m)) {
            if (!v || !*v)
                return Bad(err, "-o needs a file");
            a->fileOut = v;
        } else if (opts && !strcmp(s, "--")) {
            opts = false;
        } else if (opts && ((v = OptValue(argc, argv, &i, "--tz", &m)), m)) {
            if (!v || !*v)
                return Bad(err, "--tz needs a zone");
            a->zone = v;
        } else if (opts && ((v = OptValue(argc, argv, &i, "--date-order", &m)), m)) {
            if (v && !strcmp(v, "mdy"))
                a->order = OrderMDY;
            else if (v && !strcmp(v, "dmy"))
                a->order = OrderDMY;
            else
                return Bad(err, "--date-order needs mdy or dmy");
        } else if (opts && s[0] == '-' && s[1]) {
            // A lone "-" does not come here, since s[1] is then the terminating zero; it goes on
            // to be the file, standard input.
            return Bad(err, std::string("unknown option ") + s);
        } else if (a->file) {
            return Bad(err, "one file only");
        } else {
            a->file = s;
        }
    }
    if (!a->file)
        return Bad(err, "no dump file given");
    // Counts the forms asked for: --csv with --json is 1 and passes, --xlsx with --json is 2 and
    // is refused.
    if (int(a->xlsx != nullptr) + int(a->fhir != nullptr) + int(a->form) > 1)
        return Bad(err, "give one of --csv, --json and --xlsx");
    if ((a->xlsx || a->fhir) && a->fileOut)
        return Bad(err, std::string(a->xlsx ? "--xlsx" : "--fhir") +
                            " names its own file: no -o with it");
    // An empty value was refused in the loop, so a field that is not empty means its option was
    // given.
    if ((!a->patient.name.empty() || !a->patient.born.empty() || !a->patient.id.empty()) &&
        !a->fhir)
        return Bad(err, "--patient, --born and --id go with --fhir");
    return true;
}

// Does the work in a fixed order: arguments, zone, input, messages about the input, then the one
// form asked for. *out is filled only by help, version or a finished text, so it is empty on every
// return of ExitFailed. Messages after the reading are appended to *err, which keeps those about
// left-out lines in front.
static int Export(int argc, char** argv, std::string* out, std::string* err)
{
    out->clear();
    err->clear();
    Args a;
    int ask;
    std::string why;
    // Only a faulty command line gets the usage text after its message; later failures give the
    // message alone.
    if (!ParseArgs(argc, argv, &a, &ask, &why)) {
        *err = std::string(Prog) + ": " + why + "\n" + Usage;
        return ExitFailed;
    }
    if (ask == AskHelp) {
        *out = Usage;
        return ExitDone;
    }
    if (ask == AskVersion) {
        *out = std::string(Prog) + " " GLYTAB_VERSION "\n";
        return ExitDone;
    }
    // Must come before the readings are written out, because their times are worked out in the
    // zone in use.
    if (!UseZone(a.zone, &why)) {
        *err = std::string(Prog) + ": " + why + "\n";
        return ExitFailed;
    }
    bool stdinput = !strcmp(a.file, "-");
    std::string name = stdinput ? "standard input" : a.file;
    std::string pre = std::string(Prog) + ": " + name;
    std::vector<std::string> fileLines;
    if (!ReadInputLines(a.file, InputMax, &fileLines, &why)) {
        *err = pre + ": " + why + "\n";
        return ExitFailed;
    }
    DumpReadings dump;
    int res = ReadDumpLines(fileLines, a.order, true, &dump, &why);
    // why may begin with a line number, which is joined to the name without a space: "12: text"
    // becomes "FILE.dmp:12: text", the same shape as the messages below.
    if (res == LoadFailed) {
        *err = pre + (why[0] >= '0' && why[0] <= '9' ? ":" : ": ") + why + "\n";
        return ExitFailed;
    }
    int lines = 0;
    for (const DumpErr& e : dump.errors) {
        if (e.line) {
            *err += pre + ":" + std::to_string(e.line) + ": " + e.what + "\n";
            ++lines;
        } else {
            *err += pre + ": " + e.what + "\n";
        }
    }
    if (lines)
        *err +=
            pre + ": " + std::to_string(lines) + (lines == 1 ? " line" : " lines") + " left out\n";
    // WriteSheet does its own output, so this form returns early and leaves *out empty.
    if (a.xlsx) {
        if (!WriteSheet(dump.readings, a.xlsx, &why)) {
            *err += std::string(Prog) + ": can't write " + a.xlsx + ": " + why + "\n";
            return ExitFailed;
        }
        return res == LoadOk ? ExitDone : ExitLeftOut;
    }
    std::string text;
    const char* outFile = a.fhir ? a.fhir : a.fileOut;
    if (a.fhir) {
        // h.Units is looked at only when the header could be read; otherwise mmol stays false.
        // HighUnits changes the readings in place, so it has to run before FhirOfReadings.
        DumpHdrRec h{};
        bool mmol = ReadDumpHdr(dump.header.c_str(), &h) && UnitsMmol(h.Units);
        for (Reading& r : dump.readings)
            HighUnits(&r, mmol);
        std::string left;
        text = FhirOfReadings(dump.readings, a.patient, &left);
        if (!left.empty())
            *err += pre + ": not in the FHIR Bundle: " + left + "\n";
    } else if (a.json) {
        // What the JSON has no place for is told in *err but does not change the exit status,
        // which depends on res alone.
        std::string left;
        text = JsonOfReadings(dump.readings, &left);
        if (!left.empty())
            *err += pre + ": not in the JSON: " + left + "\n";
    } else {
        text = CsvOfReadings(dump.readings);
    }
    // With no file, or "-", the text is handed back for the caller to write.
    if (!outFile || !strcmp(outFile, "-")) {
        *out = std::move(text);
    } else {
        Output o;
        // The comma puts the text in between a successful open and the close. If the open fails,
        // neither of the other two calls is made; after it, OutputClose alone decides whether the
        // file counts as written, and either one supplies why.
        if (!OutputOpen(&o, outFile, stdout, false, &why) ||
            (OutputText(&o, text), !OutputClose(&o, &why))) {
            *err += std::string(Prog) + ": can't write " + outFile + ": " + why + "\n";
            return ExitFailed;
        }
    }
    // LoadFailed has returned above, so a result other than LoadOk here means that something was
    // left out or did not add up.
    return res == LoadOk ? ExitDone : ExitLeftOut;
}

// Wraps Export so that the messages from all its returns pass through PrintableLines at one place.
// A new message belongs inside Export, not after the call; *out is passed on unchanged.
int RunExport(int argc, char** argv, std::string* out, std::string* err)
{
    int status = Export(argc, argv, out, err);
    // The messages quote the file's name and bytes: none of them may reach
    // the terminal as a command.
    *err = PrintableLines(*err);
    return status;
}
