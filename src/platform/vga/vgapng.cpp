// The PNG presenter: every frame shown becomes a 640x350 16-colour
// palette PNG, DIR/page-001.png, page-002.png, ..., DIR from
// GLYTAB_VGA_PNG. Numbering goes on after the pages the folder already
// holds, so a second graph or a second run adds pages instead of
// overwriting them. Each page is written under a temporary name and then
// renamed, so a reader never sees half a page; a page that cannot be
// written (a full disk, a folder gone) is removed and its reason given.
#include "platform/vga/pngwrite.h"
#include "platform/vga/vgadev.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Dir;
int Next = 1;
char WhyBuf[512];

const char* Fail(const char* fmt, const char* a, const char* b)
{
    snprintf(WhyBuf, sizeof WhyBuf, fmt, a, b);
    return WhyBuf;
}

// A page that could not be written, the folder last: a screen row that
// cuts the reason keeps the cause.
const char* PageFail(const char* name, int err)
{
    snprintf(WhyBuf, sizeof WhyBuf, "cannot write %s: %s (in %s)", name, strerror(err),
             Dir.c_str());
    return WhyBuf;
}

// The highest n of the page-n.png files in the folder.
int LastPage(const char* dir)
{
    int last = 0;
    if (DIR* d = opendir(dir)) {
        while (dirent* e = readdir(d)) {
            int n;
            char tail[8];
            if (sscanf(e->d_name, "page-%d.%4s", &n, tail) == 2 && !strcmp(tail, "png") && n > last)
                last = n;
        }
        closedir(d);
    }
    return last;
}

int Open(const char** why)
{
    const char* dir = getenv("GLYTAB_VGA_PNG");
    if (!dir || !*dir) {
        *why = "GLYTAB_VGA_PNG names no folder for the pages";
        return -1;
    }
    struct stat st;
    if (stat(dir, &st) != 0 && (errno != ENOENT || mkdir(dir, 0777) != 0)) {
        *why = Fail("cannot make the page folder %s: %s", dir, strerror(errno));
        return -1;
    }
    if (stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) {
        *why = Fail("%s is not a folder%s", dir, "");
        return -1;
    }
    if (access(dir, W_OK | X_OK) != 0) {
        *why = Fail("cannot write pages into %s: %s", dir, strerror(errno));
        return -1;
    }
    Dir = dir;
    Next = LastPage(dir) + 1;
    return 0;
}

void FbRow(const void* ctx, int y, uint8_t* px)
{
    memcpy(px, static_cast<const uint8_t(*)[VgaW]>(ctx)[y], VgaW);
}

int Show(const uint8_t (*fb)[VgaW], const char** why)
{
    char name[32];
    snprintf(name, sizeof name, "page-%03d.png", Next);
    std::string path = Dir + "/" + name;
    std::string tmp = Dir + "/." + name + ".part";
    FILE* f = fopen(tmp.c_str(), "wb");
    if (!f) {
        *why = PageFail(name, errno);
        return -1;
    }
    // the picture is mostly flat colour: the fast end of zlib packs it
    // nearly as small and keeps a redraw quick
    int err = PngWriteFile(f, PngPicture{VgaW, VgaH, FbRow, fb}, 3);
    if (fclose(f) != 0 && !err)
        err = errno; // the last buffered bytes did not go
    if (!err && rename(tmp.c_str(), path.c_str()) != 0)
        err = errno;
    if (err) {
        unlink(tmp.c_str());
        *why = PageFail(name, err);
        return -1;
    }
    Next++;
    return 0;
}

void Close() { Dir.clear(); }

} // namespace

const VgaPresenter VgaPngPresenter = {"png", Open, Show, nullptr, nullptr, Close};
