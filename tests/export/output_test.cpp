// The companions' output writer by the kind of file named: a regular file
// replaced whole keeping its mode, a symbolic link's target replaced, a
// FIFO and /dev/null written directly, "-" the given stream, the rest
// refused with its reason; and a writer that needs a name to seek in gets
// one for a FIFO too.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "companion/output.h"
#include "support/fixture.h"
#include "support/tempdir.h"

namespace {

// Leaves out only "." and "..", so that a temporary file with a leading dot would be seen too. A
// folder that can't be opened gives an empty set.
std::set<std::string> Names(const std::string& dir)
{
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// What a FIFO's reader gets, read on a thread of its own.
struct FifoReader {
    // Declared before t, and so constructed before the thread that writes to it starts.
    std::string got;
    std::thread t;
    explicit FifoReader(const std::string& path) : t([this, path] { got = FileBytes(path); }) {}
    std::string Wait()
    {
        // Only after the join is got complete and no longer shared with the thread; a thread can
        // be joined once, so Wait is for one call.
        t.join();
        return got;
    }
};

TEST(Output, ByTheKindOfFile)
{
    enum { Missing, Regular, Link, Folder, Socket };
    struct {
        const char* what;
        int there;
        bool ok;
        const char* why; // for a refusal
    } cases[] = {
        {"a new file", Missing, true, ""},
        {"a file replaced, its mode kept", Regular, true, ""},
        {"a link followed, the target replaced", Link, true, ""},
        {"a folder refused", Folder, false, "a folder"},
        {"a socket refused", Socket, false, "a socket"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d("glytab-output");
        std::string name = d / "out", target = d / "target";
        if (c.there == Regular) {
            std::ofstream(name) << "old";
            // chmod isn't cut down by the umask, so the mode to be kept is exactly this one.
            chmod(name.c_str(), 0640);
        } else if (c.there == Link) {
            std::ofstream(target) << "old";
            chmod(target.c_str(), 0604);
            // A relative link is resolved from the folder it is in, so this one leads to the
            // target beside it.
            ASSERT_EQ(symlink("target", name.c_str()), 0);
        } else if (c.there == Folder) {
            mkdir(name.c_str(), 0755);
        } else if (c.there == Socket) {
            int s = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            snprintf(a.sun_path, sizeof a.sun_path, "%s", name.c_str());
            // bind makes the socket's name in the folder, and the name outlives the close below.
            ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
            close(s);
        }
        // Taken after the set-up, so that a refused open must leave just what the case put there.
        std::set<std::string> had = Names(d.str());
        Output o;
        std::string why;
        bool opened = OutputOpen(&o, name.c_str(), stdout, false, &why);
        EXPECT_EQ(opened, c.ok) << why;
        if (!opened) {
            EXPECT_EQ(why, c.why);
            EXPECT_EQ(Names(d.str()), had);
            continue;
        }
        // nothing shows until the close
        OutputText(&o, "new\n");
        if (c.there == Regular) {
            EXPECT_EQ(FileBytes(name), "old");
        }
        ASSERT_TRUE(OutputClose(&o, &why)) << why;
        // stat follows a link and lstat doesn't: st holds the mode of the file written, lst tells
        // whether the name is still a link.
        struct stat st, lst;
        ASSERT_EQ(stat(name.c_str(), &st), 0);
        ASSERT_EQ(lstat(name.c_str(), &lst), 0);
        EXPECT_EQ(FileBytes(name), "new\n");
        if (c.there == Regular) {
            EXPECT_EQ(st.st_mode & 0777, 0640u);
        }
        if (c.there == Link) {
            EXPECT_TRUE(S_ISLNK(lst.st_mode));
            EXPECT_EQ(FileBytes(target), "new\n");
            EXPECT_EQ(st.st_mode & 0777, 0604u);
        }
        EXPECT_EQ(Names(d.str()).size(), c.there == Link ? 2u : 1u); // no temporary left
    }
}

TEST(Output, DirectDestinations)
{
    TempDir d("glytab-output");
    std::string fifo = d / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (bool byName : {false, true}) {
        SCOPED_TRACE(byName);
        // The reader starts first, since an open of a FIFO for writing needs one at the other end;
        // a thread of its own lets it wait while this one writes.
        FifoReader reader(fifo);
        Output o;
        std::string why;
        ASSERT_TRUE(OutputOpen(&o, fifo.c_str(), stdout, byName, &why)) << why;
        if (byName) {
            // a file the writer may seek in, copied to the FIFO at the close
            FILE* f = fopen(OutputFile(&o), "r+b");
            ASSERT_NE(f, nullptr);
            // "xxcd" with its first two bytes overwritten gives "abcd", which needs a file that
            // can seek. Mode "r+b" doesn't create a file, so OutputOpen must have made it already.
            fputs("xxcd", f);
            fseek(f, 0, SEEK_SET);
            fputs("ab", f);
            fclose(f);
        } else {
            OutputText(&o, "abcd");
        }
        std::string spool = byName ? OutputFile(&o) : "";
        ASSERT_TRUE(OutputClose(&o, &why)) << why;
        EXPECT_EQ(reader.Wait(), "abcd");
        if (byName) {
            EXPECT_NE(access(spool.c_str(), F_OK), 0); // the spool is gone
        }
    }
    struct stat st;
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    // Still a FIFO, so it was written to and not replaced by a regular file.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(Names(d.str()).size(), 1u);

    Output o;
    std::string why;
    ASSERT_TRUE(OutputOpen(&o, "/dev/null", stdout, false, &why)) << why;
    OutputText(&o, "gone");
    EXPECT_TRUE(OutputClose(&o, &why)) << why;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    // "-" and no name: the stream given
    for (const char* name : {"-", static_cast<const char*>(nullptr)}) {
        char* buf = nullptr;
        size_t n = 0;
        FILE* mem = open_memstream(&buf, &n);
        ASSERT_TRUE(OutputOpen(&o, name, mem, false, &why)) << why;
        OutputText(&o, "to the stream");
        EXPECT_TRUE(OutputClose(&o, &why));
        // The stream stays the caller's: OutputClose must leave it open for this fclose, after
        // which buf and n are final. The buffer is then the test's to free.
        fclose(mem);
        EXPECT_EQ(std::string(buf, n), "to the stream");
        free(buf);
    }
}

TEST(Output, FailuresLeaveTheFileAsItWas)
{
    TempDir d("glytab-output");
    std::string name = d / "out";
    std::ofstream(name) << "old";
    Output o;
    std::string why;
    // The folder "none" doesn't exist. The same o is opened again below, so a failed open must
    // leave it fit for another.
    EXPECT_FALSE(OutputOpen(&o, (d / "none/out").c_str(), stdout, false, &why));
    EXPECT_EQ(why, "No such file or directory");
    ASSERT_TRUE(OutputOpen(&o, name.c_str(), stdout, false, &why));
    OutputText(&o, "new");
    // Called in place of OutputClose: the text written is dropped, and nothing of it may remain in
    // the folder.
    OutputAbandon(&o);
    EXPECT_EQ(FileBytes(name), "old");
    EXPECT_EQ(Names(d.str()).size(), 1u);
    // a full device: the failure said at the close
    ASSERT_TRUE(OutputOpen(&o, "/dev/full", stdout, false, &why)) << why;
    // 131072 bytes, more than a stdio buffer usually holds, so a write can fail before the close;
    // OutputClose must still report it.
    OutputText(&o, std::string(1 << 17, 'x'));
    EXPECT_FALSE(OutputClose(&o, &why));
    EXPECT_EQ(why, "No space left on device");
}

} // namespace
