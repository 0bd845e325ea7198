// The command line of glytab-history: the options before the command, the
// history opened, the command run over it.
#include "historycmd/run.h"

#include <cstring>
#include <string>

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
    "  export --csv|--json|--xlsx FILE [--since DATE] [--until DATE] [--meter SERIAL]\n"
    "         [--tz ZONE] [--meter-time] [-o FILE]\n"
    "                                  the readings in time order, at their true\n"
    "                                  time unless --meter-time, as glytab-export\n"
    "                                  writes them\n"
    "  meters                          one line per meter\n"
    "  downloads [--meter SERIAL]      one line per download or import\n"
    "  dump --meter SERIAL [--since DATE] [--until DATE] -o FILE\n"
    "                                  a raw dump file of a meter's readings\n"
    "  check                           the database's integrity and schema version\n"
    "  upload --url URL [--since DATE] [--meter SERIAL] [--secret-file FILE]\n"
    "         [--dry-run] [--allow-http] the readings a Nightscout site has not yet taken\n";

struct Command {
    const char* name;
    int (*run)(Db&, int, char**, FILE*, FILE*);
};

static const Command Commands[] = {
    {"import", CmdImport},       {"export", CmdExport}, {"meters", CmdMeters},
    {"downloads", CmdDownloads}, {"dump", CmdDump},     {"check", CmdCheck},
    {"upload", CmdUpload},
};

int RunHistory(int argc, char** argv, FILE* out, FILE* err)
{
    const char* dbFile = nullptr;
    int i = 1;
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
            fprintf(err, "glytab-history: %s\n%s",
                    !strncmp(a, "--db", 4) ? "--db needs a file" : "unknown option", Usage);
            return HistBadInput;
        }
    }
    if (i >= argc) {
        fprintf(err, "glytab-history: no command given\n%s", Usage);
        return HistBadInput;
    }
    const Command* cmd = nullptr;
    for (const Command& c : Commands)
        if (!strcmp(argv[i], c.name))
            cmd = &c;
    if (!cmd) {
        fprintf(err, "glytab-history: unknown command %s\n%s", argv[i], Usage);
        return HistBadInput;
    }

    std::string path, why;
    int placed = HistoryFile(dbFile, &path, &why);
    if (placed != CompDone) {
        fprintf(err, "glytab-history: %s\n", why.c_str());
        return placed;
    }
    Db db;
    DbResult r = OpenHistory(db, path);
    if (!r.ok()) {
        // some reasons already name the file
        std::string named = path + ": ";
        why = HistoryWhy(r);
        if (why.compare(0, named.size(), named) == 0)
            why.erase(0, named.size());
        fputs(PrintableLines("glytab-history: " + named + why + "\n").c_str(), err);
        return HistDbFailed;
    }
    return cmd->run(db, argc - i - 1, argv + i + 1, out, err);
}
