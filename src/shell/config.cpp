// ReadCf: the configuration file of keyword=value lines, named by GLYTAB,
// else "glytab.cf", else the user's own in the XDG configuration folder;
// every line's error is reported before the start-up stops.
#include "shell/config.h"
#include "shell/cfkeys.h"
#include "base/progname.h"
#include "base/settings.h"
#include "base/textline.h"
#include "select/events.h"
#include "select/range.h"
#include "platform/dosfile.h"
#include "platform/printable.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

enum { CfLineMax = 127 };

// The definitions that the file fills are emptied whether or not a file exists.
static void ClearCfTables()
{
    for (int i = 0; i < NumTitleVars; i++) {
        free(Settings.TitleVar[i]);
        Settings.TitleVar[i] = nullptr;
    }
    for (int i = 0; i < NumGroups; i++)
        ClearGroup(i);
    for (int i = 0; i < NumRanges; i++)
        ClearRange(i);
}

// One line without its line end; 1 when it was applied, 0 after a message.
static int ReadCfLine(char* line)
{
    char* eq = strchr(line, '=');
    if (!eq) {
        fprintf(stderr, "%s: configuration line lacks `=': %s\n", ProgName,
                Printable(line).c_str());
        return 0;
    }
    size_t klen = (size_t)(eq - line);
    while (klen > 0 && line[klen - 1] == ' ')
        klen--;
    char key[CfLineMax + 1];
    memcpy(key, line, klen);
    key[klen] = 0;
    const char* value = eq + 1;
    while (*value == ' ')
        value++;

    int k = FindCfKey(key);
    if (k < 0) {
        fprintf(stderr, "%s: %s keyword in configuraton line: %s\n", ProgName,
                k == CfKeyAmbiguous ? "Ambiguous" : "Unknown", Printable(line).c_str());
        return 0;
    }
    return CfKeys[k].handler(line, value);
}

// The user's file: $XDG_CONFIG_HOME/glytab/glytab.cf, or ~/.config/... when
// that is unset, empty or relative (as the XDG rules say); "" without HOME.
static std::string UserCfPath()
{
    const char* xdg = getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/glytab/glytab.cf";
    const char* home = getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.config/glytab/glytab.cf";
    return "";
}

int ReadCf()
{
    ClearCfTables();
    const char* env = getenv("GLYTAB");
    std::string path = env ? env : "glytab.cf";
    // A FIFO or a device would block the start-up in the open or the read:
    // only a regular file is read, anything else is refused as unreadable.
    int err = 0;
    FILE* f = DosOpenIn(path.c_str(), &err);
    if (!f && !env && !DosExists(path.c_str())) {
        path = UserCfPath();
        f = path.empty() ? nullptr : DosOpenIn(path.c_str(), &err);
    }
    if (!f) {
        if (env || err == DosNotFile) {
            fprintf(stderr, "%s: can't open configuration file \"%s\"\n", ProgName,
                    Printable(path).c_str());
            return 0;
        }
        return 1;
    }
    int errors = 0;
    TextIn in = TextInOf(f);
    char buf[CfLineMax + 1];
    int n;
    while ((n = ReadPiece(&in, buf, CfLineMax)) >= 0) {
        if (n == 0 || buf[0] == '#')
            continue;
        // A CR left at the end (before the CR LF, at the end of the file or
        // of a cut piece) goes with the line end. A NUL ends the text.
        size_t len = strlen(buf);
        if (len > 0 && buf[len - 1] == '\r')
            buf[--len] = 0;
        if (!ReadCfLine(buf))
            errors++;
    }
    // A file that opens but cannot be read is no configuration either.
    if (ferror(f)) {
        fprintf(stderr, "%s: can't open configuration file \"%s\"\n", ProgName,
                Printable(path).c_str());
        errors++;
    }
    fclose(f);
    if (!ChkGraphLvl())
        errors++;
    return errors ? 0 : 1;
}
