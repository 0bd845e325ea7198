// GetOpt, the option scanner, ProcOpts, which applies the options through
// the configuration keywords' handlers, and the two long options.
#include "shell/options.h"
#include "shell/cfkeys.h"
#include "base/settings.h"
#include "platform/process.h"
#include "platform/printable.h"
#include <cstdio>
#include <cstring>

// Scans the arguments for single-letter options and applies them over the settings already made.
// GetOpt keeps its place in OptInd and OptPos between calls, so a new scan has to begin with
// GetOptReset. ProcOpts sets plain flags itself and hands option arguments to the keyword
// handlers, while ProcLongOpts runs the same scanner just to find where a long option may stand.
static const char Opts[] = "a:b:B:cCdDg:G:hi:l:L:m:p:Pqrt:v:w";

int OptInd = 1;
int OptPos = 1;
const char* OptArg = nullptr;
int OptErr = 1;

void GetOptReset()
{
    OptInd = 1;
    OptPos = 1;
    OptArg = nullptr;
}

static void OptMsg(char** argv, const char* what, int c)
{
    if (!OptErr)
        return;
    fputs(Printable(argv[0] ? argv[0] : "").c_str(), stderr);
    fputs(what, stderr);
    fputs(Printable(std::string(1, (char)c)).c_str(), stderr);
    fputc('\n', stderr);
}

int GetOpt(int argc, char** argv, const char* opts)
{
    // Position 1 means a new argument, the only place where the options can end. A plain word or a
    // lone "-" stays for the caller at OptInd; "--" is stepped over.
    if (OptPos == 1) {
        if (OptInd >= argc || argv[OptInd][0] != '-' || argv[OptInd][1] == 0)
            return -1;
        if (strcmp(argv[OptInd], "--") == 0) {
            OptInd++;
            return -1;
        }
    }
    const char* arg = argv[OptInd];
    int c = arg[OptPos] & 0xff;
    // The colon is only a marker in opts, so it must not be found there as a letter.
    const char* cp = c == ':' ? nullptr : strchr(opts, c);
    if (!cp) {
        OptMsg(argv, ": illegal option -- ", c);
        // Just the bad letter is skipped: "-xc" complains about x and the next call returns c.
        if (arg[++OptPos] == 0) {
            OptInd++;
            OptPos = 1;
        }
        return '?';
    }
    if (cp[1] == ':') {
        // The argument is the rest of the word or else the whole next one, so "-L66" and "-L 66"
        // both give "66". The next word is taken even when it starts with '-'.
        if (arg[OptPos + 1] != 0) {
            OptArg = &arg[OptPos + 1];
            OptInd++;
        } else if (++OptInd >= argc) {
            OptMsg(argv, ": option requires an argument -- ", c);
            OptPos = 1;
            return '?';
        } else {
            OptArg = argv[OptInd++];
        }
        OptPos = 1;
    } else {
        // Letters can share a word: "-cd" returns c and stays in the word, then returns d and
        // moves on.
        if (arg[++OptPos] == 0) {
            OptPos = 1;
            OptInd++;
        }
        OptArg = nullptr;
    }
    return c;
}

void ProcOpts(int argc, char** argv, int cfFailed)
{
    // A failed configuration does not stop the scan, so errors in the options are reported in the
    // same run.
    int err = cfFailed ? 1 : 0;
    int help = 0;
    GetOptReset();
    int c;
    while ((c = GetOpt(argc, argv, Opts)) != -1) {
        CfHandler h = nullptr;
        switch (c) {
        case 'a': h = CfAfterGraph; break;
        case 'b': h = CfBar; break;
        case 'B': h = CfBeforeGraph; break;
        case 'c': Settings.ckerrhi = 1; break;
        case 'C': Settings.checksum = 0; break;
        case 'd': Settings.debug = 1; break;
        case 'D': Settings.DSRwait = 0; break;
        case 'g': h = CfGmax; break;
        case 'G': h = CfGmin; break;
        case 'h': help = 1; break;
        case 'i': h = CfIntersection; break;
        case 'l': h = CfLine; break;
        case 'L': h = CfLpp; break;
        case 'm': h = CfMeter; break;
        case 'p': h = CfPrinter; break;
        case 'P': Settings.pgctdisp = 0; break;
        case 'q': break;
        case 'r': Settings.dump = 1; break;
        case 't': h = CfGraphTitle; break;
        case 'v': h = CfTitleVar; break;
        case 'w': Settings.warn = 0; break;
        default: err = 1; break;
        }
        // There is no configuration line here, so the argument also serves as the line that
        // messages quote.
        if (h && !h(OptArg, OptArg))
            err = 1;
    }
    // Still null means that neither the file nor an option gave an after string, so the first
    // table row, epson, is used.
    if (!Settings.aftergraph && !SetPrinter(PrinterTab[0].after, PrinterTab[0].before))
        err = 1;
    // Checked again because an option can clash with the file: gmin=100 there and -g 80 here are
    // refused.
    if (!ChkGraphLvl())
        err = 1;
    if (err || help) {
        Usage();
        PlatExit(err ? 1 : 0);
    }
}

void ProcLongOpts(int argc, char** argv)
{
    // The scanner walks the short options silently, so that an option's
    // argument ("-t --help") or the end of the options ("--") is no long one.
    enum { None, Help, Version } found = None;
    int err = OptErr;
    OptErr = 0;
    GetOptReset();
    for (;;) {
        if (OptPos == 1 && OptInd < argc) {
            const char* a = argv[OptInd];
            if (strcmp(a, "--help") == 0 || strcmp(a, "--version") == 0) {
                found = a[2] == 'h' ? Help : Version;
                break;
            }
        }
        if (GetOpt(argc, argv, Opts) == -1)
            break;
    }
    // ProcOpts scans the same arguments later, so its messages and starting point are put back.
    OptErr = err;
    GetOptReset();
    if (found == None)
        return;
    if (found == Help)
        UsageTo(stdout);
    else
        printf("glytab %s\n", GLYTAB_VERSION);
    // Flushing first brings out a write error that buffering would hide, so the status can report
    // it.
    PlatExit(fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1);
}
