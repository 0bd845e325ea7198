// The command line of glytab-history: the options before the command, the
// history opened, the command run over it.
#include "historycmd/run.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "companion/exits.h"
#include "companion/place.h"
#include "history/open.h"
#include "history/why.h"
#include "historycmd/cmds.h"
#include "platform/printable.h"

static const char Usage[] =
    "usage: glytab-history [--db FILE] COMMAND [ARGUMENTS]\n"
    "       glytab-history --help | --version\n"
    "commands:\n"
    "  import [--tz ZONE] FILE...      add raw dump files to the history\n"
    "  export --csv|--json|--xlsx FILE|--fhir FILE [--since DATE] [--until DATE]\n"
    "         [--meter SERIAL] [--person NAME|ID] [--tz ZONE] [--meter-time] [-o FILE]\n"
    "         [--patient NAME] [--born DATE] [--id TEXT]   (with --fhir)\n"
    "                                  the readings in time order, at their true\n"
    "                                  time unless --meter-time, as glytab-export\n"
    "                                  writes them\n"
    "  meters [--json]                 one line per meter: its person, last download\n"
    "                                  and clock; a warning beyond 5 minutes off\n"
    "  downloads [--meter SERIAL] [--json]\n"
    "                                  one line per download or import\n"
    "  dump --meter SERIAL [--since DATE] [--until DATE] -o FILE\n"
    "                                  a raw dump file of a meter's readings\n"
    "  check                           the database's integrity, the lines'\n"
    "                                  checksums and the schema version\n"
    "  upload --url URL [--api 1|3|auto] [--readings-as entries|treatments|both]\n"
    "         [--since DATE] [--meter SERIAL] [--secret-file FILE] [--token-file FILE]\n"
    "         [--cacert FILE] [--timeout SECONDS] [--resend] [--dry-run] [--allow-http]\n"
    "         [--person NAME|ID]\n"
    "                                  the readings a Nightscout site has not yet taken\n"
    "  upload --fhir URL [--token-file FILE] [--since DATE] [--meter SERIAL] [--resend]\n"
    "         [--person NAME|ID]\n"
    "                                  the readings a FHIR server has not yet taken\n"
    "  a1c add DATE VALUE [% | mmol/mol] | a1c list | a1c remove DATE\n"
    "                                  the lab's A1C results, one a day\n"
    "  person add NAME [--born DATE] [--id TEXT] | person list [--json]\n"
    "  person rename OLD NEW           the people the readings belong to\n"
    "  assign SERIAL PERSON [--from DATE] [--until DATE] | assign --list [--json]\n"
    "                                  a meter given to a person for a period\n"
    "  flag SERIAL --at DATETIME|--from DATETIME --until DATETIME\n"
    "       --why not-this-person|control-solution|test|error [--reason TEXT]\n"
    "  flag --list [--json] | unflag ID\n"
    "                                  readings set aside (kept, left out of the\n"
    "                                  figures and uploads), by their true time\n"
    "  status [--config FILE] [--json]  per person and destination, the readings\n"
    "                                  still waiting to be sent\n";

// The problem may quote an argument just as it was typed, so it goes through PrintableLines before
// it is written.
int HistUsage(FILE* err, const std::string& problem)
{
    fputs(PrintableLines("glytab-history: " + problem + "\n").c_str(), err);
    fputs("Try 'glytab-history --help'\n", err);
    return HistBadInput;
}

// run gets the count and array of the arguments after the command's own name, so its argv[0] is
// the first real argument and not a name.
struct Command {
    const char* name;
    int (*run)(Db&, int, char**, FILE*, FILE*);
    bool makes; // may make the history; the others refuse a missing one
};

static const Command Commands[] = {
    {"import", CmdImport, true},
    {"export", CmdExport, false},
    {"meters", CmdMeters, false},
    {"downloads", CmdDownloads, false},
    {"dump", CmdDump, false},
    {"check", CmdCheck, false},
    {"upload", CmdUpload, false},
    {"a1c", CmdA1c, false},
    // people may be set up before the first download
    {"person", CmdPerson, true},
    {"assign", CmdAssign, true},
    {"flag", CmdFlag, false},
    {"unflag", CmdUnflag, false},
    {"status", CmdStatus, false},
};

// A history file that holds something: a missing or empty one is no
// history for a command that only reads.
static bool HistoryThere(const std::string& path)
{
    // The error_code forms keep a file system error from throwing. When file_size fails it returns
    // the largest value, which passes the test for > 0, so ec has to be looked at last.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) > 0 &&
           !ec;
}

// Every line the command wrote reached standard output: status 1 else.
static int OutputWritten(FILE* out, FILE* err, int status)
{
    // Output is buffered, so a full disk may show only at the flush; ferror adds the writes that
    // failed earlier.
    if (fflush(out) == 0 && !ferror(out))
        return status;
    fputs("glytab-history: error writing the output\n", err);
    // A higher status from the command stands; a lower one is raised to HistLeftOut.
    return status > HistLeftOut ? status : HistLeftOut;
}

int RunHistory(int argc, char** argv, FILE* out, FILE* err)
{
    const char* dbFile = nullptr;
    int i = 1;
    // The loop ends at the first argument without a leading dash, which is the command; options
    // after it belong to the command and are not looked at here. --help and --version return at
    // once, before any history is located or opened. When --db is given twice, the last one
    // counts.
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const char* a = argv[i];
        if (!strcmp(a, "-h") || !strcmp(a, "--help")) {
            fputs(Usage, out);
            return HistDone;
        }
        if (!strcmp(a, "--version")) {
            fputs("glytab-history " GLYTAB_VERSION "\n", out);
            return HistDone;
        }
        if (!strcmp(a, "--db") && i + 1 < argc && argv[i + 1][0]) {
            dbFile = argv[++i];
        } else if (!strncmp(a, "--db=", 5) && a[5]) {
            dbFile = a + 5;
        } else {
            // "--db" as the last argument, or with an empty name after it, ends here, as does
            // "--db=" with nothing behind the sign.
            return HistUsage(err, !strncmp(a, "--db", 4) ? "--db needs a file"
                                                         : "unknown option " + std::string(a));
        }
    }
    if (i >= argc)
        return HistUsage(err, "no command given");
    // The command is looked up before the history is placed or opened, so a mistyped one can't
    // leave a new database behind.
    const Command* cmd = nullptr;
    for (const Command& c : Commands)
        if (!strcmp(argv[i], c.name))
            cmd = &c;
    if (!cmd)
        return HistUsage(err, "unknown command " + std::string(argv[i]));

    std::string path, why;
    // HistoryFile's own status becomes the exit status when it finds no place for the history.
    int placed = HistoryFile(dbFile, &path, &why);
    if (placed != CompDone) {
        fprintf(err, "glytab-history: %s\n", why.c_str());
        return placed;
    }
    bool there = HistoryThere(path);
    if (!there && !cmd->makes) {
        // The suggested command repeats --db only when it was given, so that it acts on the same
        // file as this one.
        std::string db = dbFile ? " --db " + path : "";
        fputs(PrintableLines("glytab-history: " + path + ": no history there; 'glytab-history" +
                             db + " import FILE...' makes one of dump files\n")
                  .c_str(),
              err);
        return HistDbFailed;
    }
    // Asks only whether the file exists, not whether it holds anything as HistoryThere does: an
    // empty file that was there before is the user's and is not removed below. It has to be asked
    // before OpenHistory, after which the file may exist.
    bool made = !std::filesystem::exists(path);
    Db db;
    DbResult r = OpenHistory(db, path);
    if (!r.ok()) {
        // A failed open leaves no file where there was none.
        if (made)
            RemoveHistoryFiles(path);
        // some reasons already name the file
        std::string named = path + ": ";
        why = HistoryWhy(r);
        // With the path h.db and the reason "h.db: locked", the six characters of "h.db: " are
        // cut, so the name is printed once and not twice.
        if (why.compare(0, named.size(), named) == 0)
            why.erase(0, named.size());
        fputs(PrintableLines("glytab-history: " + named + why + "\n").c_str(), err);
        return HistDbFailed;
    }
    // For "glytab-history --db h.db import a b", argc is 6 and i is 3, so the command gets 2
    // arguments, starting at argv[4].
    int status = cmd->run(db, argc - i - 1, argv + i + 1, out, err);
    bool empty = true;
    // A history made by this run that is still empty, say after an import that added nothing, is
    // taken away again, so that the next reading command reports that there is none. The database
    // is closed first, as its files are about to be removed.
    if (made && (!HistoryIsEmpty(db, &empty).ok() || empty)) {
        db.Close();
        RemoveHistoryFiles(path);
    }
    return OutputWritten(out, err, status);
}
