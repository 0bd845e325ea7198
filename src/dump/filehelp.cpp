// The file helpers the dump menu and the graph menu share: the name check,
// the overwrite question and the messages about opening and writing.
#include <cstdio>
#include <cstring>

#include "dump/files.h"
#include "dump/dumpmsg.h"
#include "dump/filehelp.h"
#include "platform/console/console.h"
#include "platform/dosfile.h"
#include "ui/screen.h"

// The rule a file name breaks, or nullptr. DOS names: parts of at most
// 8 + 3 characters of a fixed set, separated by '/' or '\'.
const char* FNameRule(const char* name)
{
    const char* p = name;
    size_t len = strlen(name);
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    // A drive, "./" or "../" is stepped over because its colon or leading period would break the
    // rules below. Only one prefix is skipped, so "../../A" fails with nothing to the left of the
    // period.
    if (len >= 2 && (letter(p[0]) && p[1] == ':'))
        p += 2;
    else if (len >= 2 && p[0] == '.' && (p[1] == '/' || p[1] == '\\'))
        p += 2;
    else if (len >= 3 && p[0] == '.' && p[1] == '.' && (p[2] == '/' || p[2] == '\\'))
        p += 3;

    int nameLen = 0, extLen = 0;
    bool period = false;
    for (; *p; ++p) {
        char c = *p;
        if (c == '/' || c == '\\') {
            // Each folder of a path gets its own 8 + 3 allowance.
            nameLen = extLen = 0;
            period = false;
        } else if (c == '.') {
            if (period)
                return "more than one period.";
            if (nameLen == 0)
                return "nothing to the left of the period.";
            period = true;
        } else if (letter(c) || (c >= '0' && c <= '9') || (c && strchr("!#$%&'()-^_{}~@`", c))) {
            if (period) {
                if (++extLen > 3)
                    return "more than 3 characters in the extension.";
            } else if (++nameLen > 8) {
                return "more than 8 characters in the name part.";
            }
        } else {
            return "an illegal character.";
        }
    }
    // An empty name breaks none of the rules and also ends here.
    return nullptr;
}

int ChkFName(const char* name)
{
    const char* rule = FNameRule(name);
    if (!rule)
        return 0;
    char has[64];
    snprintf(has, sizeof has, "has %s", rule);
    // A name refused for an illegal character may hold a bell or a line end, so it is filtered
    // before being shown.
    std::string n = Showable(name);
    DispMsg(11, CenterCol(n.c_str()), n.c_str(), 13, CenterCol(has), has, 0);
    return 1;
}

bool AskOverwrite(const char* name, long size)
{
    char l1[96], l2[64];
    snprintf(l1, sizeof l1, "%s exists.", name);
    snprintf(l2, sizeof l2, "It is %ld bytes long.", size);
    ConClear();
    PutAt(11, CenterCol(l1), l1);
    PutAt(13, CenterCol(l2), l2);
    DispPrompt("Press ESC to exit; any other key to overwrite.");
    return WaitKey() != KeyEsc;
}

void ShowCantOpen(const char* name, int err)
{
    char msg[96], why[160];
    snprintf(msg, sizeof msg, "Can't open %s", name);
    // DosNotFile is the program's own value, not an errno, so it needs its own text instead of
    // strerror's.
    if (err == DosNotFile)
        snprintf(why, sizeof why, "%s is not a file.", name);
    else
        snprintf(why, sizeof why, "%s.", strerror(err));
    DispMsg(12, 1, msg, 14, CenterCol(why), why, 0);
}

bool MayWriteTo(const char* name)
{
    // Tested before the existence check, so a folder is never offered for overwriting.
    if (DosNotAFile(name)) {
        ShowCantOpen(name, DosNotFile);
        return false;
    }
    // A new name goes through without a question; the size is asked for only when the file exists.
    return !DosExists(name) || AskOverwrite(name, DosSize(name));
}

void ShowWriteErr(const char* name, int err)
{
    // Sized from SafePathMax so that a full target path fits behind "Can't write ".
    char l1[SafePathMax + 32], l2[160];
    snprintf(l1, sizeof l1, "Can't write %s", name);
    // The message promises that the target was kept, so it suits only a writer that leaves the old
    // file alone until it succeeds.
    snprintf(l2, sizeof l2, "%s; the file was left as it was.", strerror(err));
    DispMsg(12, CenterCol(l1), l1, 14, CenterCol(l2), l2, 0);
}
