// The settings record, its defaults and its constant tables.
#include "base/settings.h"
#include "base/progname.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

// One global record holds the configuration, beside the constant tables that its index fields
// point into. InitSettings frees the texts and lists the record owns, clears it and sets the
// defaults that are not zero; ChkProfile reads the communication fields through the tables. A
// global starts out zeroed, so the first InitSettings finds only null pointers to free.
SettingsRec Settings;

// Entry 0 here and in ParityTab is the default, as InitSettings leaves both indexes at 0: 9600
// baud and no parity, which is what ChkProfile asks for.
const long BaudTab[] = {9600, 2400, 1200, 300, 0};
const ParityEntry ParityTab[] = {{0, "none"}, {1, "even"}, {2, "odd"}};
const char* const ColorName[16] = {"black",     "blue",          "green",       "cyan",
                                   "red",       "magenta",       "brown",       "white",
                                   "gray",      "light blue",    "light green", "light cyan",
                                   "light red", "light magenta", "yellow",      "bright white"};

static void FreeText(char*& p)
{
    free(p);
    p = nullptr;
}

void InitSettings()
{
    SettingsRec& s = Settings;
    FreeText(s.aftergraph);
    FreeText(s.beforegraph);
    FreeText(s.CfTitle);
    for (auto& t : s.TitleVar)
        FreeText(t);
    for (auto& t : s.EvtTitle)
        FreeText(t);
    for (auto& g : s.EvtGroups) {
        while (g.members) {
            // The link is read before its node is freed; afterwards it would be gone.
            EvtNode* n = g.members->next;
            free(g.members);
            g.members = n;
        }
        FreeText(g.title);
    }
    for (auto& r : s.Ranges) {
        FreeText(r.text);
        FreeText(r.title);
    }
    // This must follow the frees, since it wipes the pointers they need. Fields not set below
    // start at 0.
    memset(&s, 0, sizeof s);

    s.framesize = 8;
    s.startstop = 1;
    s.DSRwait = 1;
    s.text = 14;
    s.background = 1;
    s.prompttext = 15;
    s.promptbk = 4;
    s.warn = 1;
    s.checksum = 1;
    s.lpp = 81;
    s.bar = 205;
    s.intersection = 216;
    s.line = 179;
    s.pgctdisp = 1;
}

int ChkProfile(int report)
{
    const SettingsRec& s = Settings;
    int bad = 0;
    struct Req {
        bool ok;
        const char* msg;
    } reqs[] = {
        {BaudTab[s.baudrate] == 9600, "%s: the Profile meter requires 9600 baud\n"},
        {s.framesize == 8, "%s: the Profile meter requires an 8 bit frame size\n"},
        {s.startstop == 1, "%s: the Profile meter requires 1 start/stop bit\n"},
        {strcmp(ParityTab[s.parity].name, "none") == 0,
         "%s: the Profile meter requires \"none\" parity\n"},
    };
    for (const Req& r : reqs) {
        if (r.ok)
            continue;
        // Without a report the first unmet requirement settles the answer.
        if (!report)
            return 1;
        fprintf(stderr, r.msg, ProgName);
        bad = 1;
    }
    return bad;
}

void SetGraphTitle(const char* t)
{
    snprintf(Settings.GraphTitle, sizeof Settings.GraphTitle, "%s", t ? t : "");
}
