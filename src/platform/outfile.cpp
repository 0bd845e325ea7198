// The output file by the kind of file its name is: a stat decides, and a
// direct destination is checked again once open, so that a name swapped in
// between is never written as another kind.
#include "platform/outfile.h"
#include "platform/dosfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

const char* OutRefusalText(int code)
{
    // DosNotFile is SafeOpen's own refusal, which OutOpen hands on unchanged, so it needs a text
    // here too.
    switch (code) {
    case DosNotFile:
    case OutIsOther: return "not a file to write";
    case OutIsFolder: return "a folder";
    case OutIsSocket: return "a socket";
    case OutIsBlockDevice: return "a block device";
    default: return nullptr;
    }
}

static int Refusal(mode_t m)
{
    if (S_ISDIR(m))
        return OutIsFolder;
    if (S_ISSOCK(m))
        return OutIsSocket;
    if (S_ISBLK(m))
        return OutIsBlockDevice;
    if (S_ISREG(m) || S_ISFIFO(m) || S_ISCHR(m))
        return 0;
    return OutIsOther;
}

static int OpenSpool(OutFile* f)
{
    const char* dir = getenv("TMPDIR");
    // An unset or empty TMPDIR means /tmp. The size test below leaves room for the final NUL, and
    // mkstemp then fills in the X's within f->spool itself.
    std::string t = std::string(dir && *dir ? dir : "/tmp") + "/glytab-out.XXXXXX";
    if (t.size() >= sizeof f->spool)
        return ENAMETOOLONG;
    strcpy(f->spool, t.c_str());
    int fd = mkstemp(f->spool);
    if (fd < 0) {
        f->spool[0] = 0;
        return errno;
    }
    // Only the name is kept: the writer opens the file by it, and CopySpool opens it again to
    // read.
    close(fd);
    return 0;
}

static void Clear(OutFile* f)
{
    f->kind = OutNone;
    f->fp = nullptr;
    f->spool[0] = 0;
    f->err = 0;
}

// On failure f is back to OutNone, but the caller's stream stays open.
int OutOpenStream(OutFile* f, FILE* fp, bool byName)
{
    Clear(f);
    f->fp = fp;
    f->kind = OutStdout;
    int e = byName ? OpenSpool(f) : 0;
    if (e)
        Clear(f);
    return e;
}

int OutOpen(OutFile* f, const char* path, bool byName)
{
    Clear(f);
    if (!strcmp(path, "-")) {
        return OutOpenStream(f, stdout, byName);
    } else {
        struct stat st;
        bool exists = stat(path, &st) == 0;
        if (!exists && errno != ENOENT)
            return errno;
        if (exists)
            if (int r = Refusal(st.st_mode))
                return r;
        // stat follows links, so a link to a missing file also counts as not there and goes to
        // SafeOpen, which resolves it. byName needs no spool on this path, since the temporary
        // already has a name and can be sought in.
        if (!exists || S_ISREG(st.st_mode)) {
            int e = SafeOpen(&f->safe, path);
            if (e)
                return e;
            f->fp = f->safe.fp;
            f->kind = OutReplace;
            return 0;
        }
        // Without O_CREAT or O_TRUNC a name that has vanished fails to open, and a regular file
        // swapped in keeps its contents until fstat refuses it. Opening a FIFO waits here for a
        // reader.
        int fd = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return errno;
        struct stat now;
        if (fstat(fd, &now) != 0 || !(S_ISFIFO(now.st_mode) || S_ISCHR(now.st_mode))) {
            close(fd);
            return OutIsOther;
        }
        f->fp = fdopen(fd, "wb");
        if (!f->fp) {
            int e = errno;
            close(fd);
            return e;
        }
        f->kind = OutDirect;
    }
    if (byName) {
        int e = OpenSpool(f);
        if (e) {
            OutAbandon(f);
            return e;
        }
    }
    return 0;
}

// Ask before OutCommit or OutAbandon, as both clear the spool's name.
const char* OutName(const OutFile* f) { return f->kind == OutReplace ? f->safe.temp : f->spool; }

int OutWrite(OutFile* f, const void* data, size_t n)
{
    if (!f->fp)
        return -1;
    if (n && fwrite(data, 1, n, f->fp) != n) {
        // The first error is kept, with EIO in place of a zero errno, so that err is nonzero after
        // a failed write.
        if (!f->err)
            f->err = errno ? errno : EIO;
        return -1;
    }
    return 0;
}

// The spool's bytes onto the destination.
static int CopySpool(OutFile* f)
{
    FILE* in = fopen(f->spool, "rb");
    if (!in)
        return errno;
    char buf[65536];
    size_t n;
    int e = 0;
    while (!e && (n = fread(buf, 1, sizeof buf, in)) > 0)
        if (OutWrite(f, buf, n) != 0)
            e = f->err;
    if (!e && ferror(in))
        e = EIO;
    fclose(in);
    return e;
}

static void DropSpool(OutFile* f)
{
    if (f->spool[0])
        unlink(f->spool);
    f->spool[0] = 0;
}

int OutCommit(OutFile* f)
{
    int e = 0;
    if (f->kind == OutReplace) {
        // OutWrite goes straight to the stream, not through SafeWrite, so its error is in f->err;
        // with one kept, the temporary is dropped and never renamed.
        e = f->err ? f->err : SafeCommit(&f->safe);
        if (f->err)
            SafeAbandon(&f->safe);
    } else if (f->kind != OutNone) {
        if (f->spool[0])
            e = CopySpool(f);
        if (!e && f->err)
            e = f->err;
        if (fflush(f->fp) != 0 && !e)
            e = errno ? errno : EIO;
        // Standard output is only flushed, since the stream belongs to the caller.
        if (f->kind == OutDirect && fclose(f->fp) != 0 && !e)
            e = errno ? errno : EIO;
    }
    // The spool goes even when the copy failed, and before Clear, which wipes the name that unlink
    // needs.
    DropSpool(f);
    Clear(f);
    return e;
}

// A spool is dropped uncopied, but bytes already written to a direct destination cannot be taken
// back.
void OutAbandon(OutFile* f)
{
    if (f->kind == OutReplace)
        SafeAbandon(&f->safe);
    else if (f->kind == OutDirect)
        fclose(f->fp);
    else if (f->kind == OutStdout)
        fflush(f->fp);
    DropSpool(f);
    Clear(f);
}
