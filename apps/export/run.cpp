// The command line of glytab-export and the messages about the file.
#include "export/run.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "companion/infile.h"
#include "companion/options.h"
#include "companion/output.h"
#include "dump/fields.h"
#include "export/dumpfile.h"
#include "export/filelist.h"
#include "export/sheet.h"
#include "platform/printable.h"
#include "platform/zone.h"

static const char Prog[] = "glytab-export";

static const char Usage[] =
    "usage: glytab-export [--csv|--json|--xlsx FILE] [-o FILE] [--tz ZONE] [--date-order mdy|dmy]\n"
    "                     FILE.dmp\n"
    "       glytab-export --help | --version\n"
    "  --csv            a CSV list for spreadsheets (the default)\n"
    "  --json           a JSON document for Nightscout: {\"entries\":[...],\"treatments\":[...]}\n"
    "  --xlsx FILE      the CSV's columns as a spreadsheet file, with date and number cells,\n"
    "                   written to FILE instead of the standard output (- for it)\n"
    "  -o FILE          the CSV or JSON to FILE instead of the standard output\n"
    "  --tz ZONE        the meter's time zone (default: TZ, else the system's)\n"
    "  --date-order O   mdy or dmy: the order of the dates, over the header's\n"
    "  -h, --help       this text, on standard output\n"
    "  --version        the version of glytab-export\n"
    "FILE.dmp is a raw dump file; a FILE.dmp of - is the standard input.\n";

struct Args {
    bool json = false;
    bool form = false; // --csv or --json given
    const char* xlsx = nullptr;
    const char* fileOut = nullptr; // -o
    const char* zone = nullptr;
    int order = OrderNone;
    const char* file = nullptr;
};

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
    bool opts = true;
    for (int i = 1; i < argc; ++i) {
        const char* s = argv[i];
        bool m;
        const char* v;
        if (opts && (!strcmp(s, "-h") || !strcmp(s, "--help"))) {
            *ask = AskHelp;
            return true;
        } else if (opts && !strcmp(s, "--version")) {
            *ask = AskVersion;
            return true;
        } else if (opts && !strcmp(s, "--csv")) {
            a->json = false;
            a->form = true;
        } else if (opts && !strcmp(s, "--json")) {
            a->json = true;
            a->form = true;
        } else if (opts && ((v = OptValue(argc, argv, &i, "--xlsx", &m)), m)) {
            if (!v || !*v)
                return Bad(err, "--xlsx needs a file");
            a->xlsx = v;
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
            return Bad(err, std::string("unknown option ") + s);
        } else if (a->file) {
            return Bad(err, "one file only");
        } else {
            a->file = s;
        }
    }
    if (!a->file)
        return Bad(err, "no dump file given");
    if (a->xlsx && a->form)
        return Bad(err, "give one of --csv, --json and --xlsx");
    if (a->xlsx && a->fileOut)
        return Bad(err, "--xlsx names its own file: no -o with it");
    return true;
}

static int Export(int argc, char** argv, std::string* out, std::string* err)
{
    out->clear();
    err->clear();
    Args a;
    int ask;
    std::string why;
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
    if (a.xlsx) {
        if (!WriteSheet(dump.readings, a.xlsx, &why)) {
            *err += std::string(Prog) + ": can't write " + a.xlsx + ": " + why + "\n";
            return ExitFailed;
        }
        return res == LoadOk ? ExitDone : ExitLeftOut;
    }
    std::string text;
    if (a.json) {
        std::string left;
        text = JsonOfReadings(dump.readings, &left);
        if (!left.empty())
            *err += pre + ": not in the JSON: " + left + "\n";
    } else {
        text = CsvOfReadings(dump.readings);
    }
    if (!a.fileOut) {
        *out = std::move(text);
    } else {
        Output o;
        if (!OutputOpen(&o, a.fileOut, stdout, false, &why) ||
            (OutputText(&o, text), !OutputClose(&o, &why))) {
            *err += std::string(Prog) + ": can't write " + a.fileOut + ": " + why + "\n";
            return ExitFailed;
        }
    }
    return res == LoadOk ? ExitDone : ExitLeftOut;
}

int RunExport(int argc, char** argv, std::string* out, std::string* err)
{
    int status = Export(argc, argv, out, err);
    // The messages quote the file's name and bytes: none of them may reach
    // the terminal as a command.
    *err = PrintableLines(*err);
    return status;
}
