// Usage: the option summary, written to stderr (or to stdout for --help).
#include "shell/options.h"
#include "base/progname.h"
#include <cstdio>

// Prints the program's option summary to whichever stream the caller picks; the form without a
// parameter sends it to stderr. The text is built in order: a version line, a synopsis of the
// options, a table that sets options two to a line, then the remaining options one to a line.
void Usage() { UsageTo(stderr); }

void UsageTo(FILE* f)
{
    // Each row makes one output line: the left cell has no line end, the right cell brings its
    // own.
    static const char* const Cols[7][2] = {
        {"-a string  after graph = <string>", "-b char    <char> = bar line\n"},
        {"-B string  before graph = <string>", "-c         ck/err/hi in QuattoPro\n"},
        {"-C         no cksum verification", "-d         enable Debug mode\n"},
        {"-D         disable DSR xmt wait", "-h         display help (usage)\n"},
        {"-i char    intersection = <char>", "-l char    max/min line = <char>\n"},
        {"-P         no page count display", "-r         QuattroPro dump file\n"},
        {"-t ttl     graph title = <ttl>", "-v n,val   ttl var <n> = <val>\n"},
    };
    fprintf(f, "%s, version %s%s, %s\n", ProgName, VersionNum, VersionSuffix, ReleaseDate);
    fprintf(f, "usage: [-a string] [-b char] [-B string] [-cdDChPrw] [-g min]");
    fprintf(f, " [-G max]\n");
    fprintf(f, "       [-i char] [-l char] [-L num] [-m type] [-p name] [-t ttl]");
    fprintf(f, " [-v n,val]\n");
    for (auto& row : Cols) {
        // Pads or cuts the left cell to exactly 37 characters; after the two blanks the right cell
        // thus starts at column 40 in every row.
        fprintf(f, "  %-37.37s", row[0]);
        fputs(row[1], f);
    }
    fprintf(f, "  -w         no display mode warnings\n");
    fprintf(f, "  -g min     graph min = <min> ");
    // These limits are literals here, not read from the settings, so the text does not follow a
    // change made there.
    fprintf(f, "(defaults: mg/dL = %.1f, mmol/L = %.1f)\n", 70.0, 3.9);
    fprintf(f, "  -G max     graph max = <max> ");
    fprintf(f, "(defaults: mg/dL = %.1f, mmol/L = %.1f)\n", 110.0, 6.1);
    fprintf(f, "  -L num     graph lines/page = <num> (default %d, minimum %d)\n", 81, 11);
    fprintf(f, "  -m type    set meter type: onetouch2 or profile\n");
    fprintf(f, "  -p name    define printer as <name>: EPSON, PCL4 or PPDS");
    fprintf(f, " (default = EPSON)\n");
}
