// Output files that replace their target only when complete.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

#include "platform/dosfile.h"
#include "platform/safefile.h"

namespace fs = std::filesystem;

namespace {

// Each test works in a new folder of its own, so Entries can be compared with an exact count and a
// temporary left behind shows up as one too many.
struct SafeFileTest : ::testing::Test {
    std::string dir;
    void SetUp() override
    {
        char t[] = "/tmp/safefile.XXXXXX";
        dir = mkdtemp(t);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string P(const char* name) { return dir + "/" + name; }
    // Counts the direct entries only, dot files and links included; what lies inside a subfolder
    // is not counted.
    int Entries()
    {
        return int(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
};

// Binary mode keeps CR and LF as they are on disk. A file that cannot be opened reads as an empty
// string.
std::string Read(const std::string& p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void Put(const std::string& p, const std::string& t) { std::ofstream(p, std::ios::binary) << t; }

TEST_F(SafeFileTest, CommitReplacesAndWritesDosLines)
{
    Put(P("f.txt"), "old");
    // 0640 is set explicitly so that the mode check after the commit compares with a known value
    // rather than one that depends on the umask.
    chmod(P("f.txt").c_str(), 0640);
    SafeFile sf;
    ASSERT_EQ(SafeOpen(&sf, P("f.txt").c_str()), 0);
    EXPECT_TRUE(SafeIsOpen(&sf));
    EXPECT_EQ(Read(P("f.txt")), "old"); // untouched while writing
    EXPECT_EQ(SafePuts(&sf, "a\nb\n"), 0);
    // %6.2f pads 1.5 to six characters, "  1.50", hence the two spaces after the comma in the
    // expected text.
    EXPECT_EQ(SafePrintf(&sf, "%s,%6.2f\n", "x", 1.5), 0);
    EXPECT_EQ(SafeWrite(&sf, "\x1b\n", 2), 0); // raw bytes stay raw
    EXPECT_EQ(SafeCommit(&sf), 0);
    EXPECT_FALSE(SafeIsOpen(&sf));
    EXPECT_EQ(Read(P("f.txt")), "a\r\nb\r\nx,  1.50\r\n\x1b\n");
    struct stat st;
    stat(P("f.txt").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u); // the old file's mode
    EXPECT_EQ(Entries(), 1);             // no temporary left
}

TEST_F(SafeFileTest, AbandonLeavesTargetAsItWas)
{
    Put(P("f.txt"), "old");
    SafeFile sf;
    ASSERT_EQ(SafeOpen(&sf, P("f.txt").c_str()), 0);
    SafePuts(&sf, "new\n");
    SafeAbandon(&sf);
    EXPECT_EQ(Read(P("f.txt")), "old");
    EXPECT_EQ(Entries(), 1);
    // The same slot is used again after an abandon, this time for a target that did not exist, so
    // nothing may appear under its name.
    ASSERT_EQ(SafeOpen(&sf, P("g.txt").c_str()), 0);
    SafeAbandon(&sf);
    EXPECT_FALSE(fs::exists(P("g.txt")));
    SafeAbandon(&sf); // harmless on an empty slot
    EXPECT_EQ(SafeCommit(&sf), EBADF);
}

TEST_F(SafeFileTest, ThroughSymlinkReplacesTheFileItNames)
{
    Put(P("real.txt"), "old");
    fs::create_symlink(P("real.txt"), P("link.txt"));
    SafeFile sf;
    ASSERT_EQ(SafeOpen(&sf, P("link.txt").c_str()), 0);
    SafePuts(&sf, "new\n");
    ASSERT_EQ(SafeCommit(&sf), 0);
    EXPECT_TRUE(fs::is_symlink(P("link.txt")));
    EXPECT_EQ(Read(P("real.txt")), "new\r\n");
}

// A link to a file not yet made (relative, and through a second link)
// makes that file; the links stay links.
TEST_F(SafeFileTest, ThroughDanglingSymlinkMakesTheFileItNames)
{
    fs::create_directory(P("sub"));
    // Both link texts are relative to the folder holding the link, not to the working directory:
    // second.txt leads to first.txt, and that to sub/made.txt.
    fs::create_symlink("sub/made.txt", P("first.txt"));
    fs::create_symlink("first.txt", P("second.txt"));
    SafeFile sf;
    ASSERT_EQ(SafeOpen(&sf, P("second.txt").c_str()), 0);
    SafePuts(&sf, "new\n");
    ASSERT_EQ(SafeCommit(&sf), 0);
    EXPECT_TRUE(fs::is_symlink(P("first.txt")));
    EXPECT_TRUE(fs::is_symlink(P("second.txt")));
    EXPECT_EQ(Read(P("sub/made.txt")), "new\r\n");
    // a link whose folder is missing makes nothing
    fs::create_symlink("nodir/x.txt", P("lost.txt"));
    EXPECT_EQ(SafeOpen(&sf, P("lost.txt").c_str()), ENOENT);
    EXPECT_TRUE(fs::is_symlink(P("lost.txt")));
}

TEST_F(SafeFileTest, OpenFailures)
{
    SafeFile sf;
    EXPECT_EQ(SafeOpen(&sf, P("nodir/f.txt").c_str()), ENOENT);
    // a folder or a FIFO is never replaced by a file
    EXPECT_EQ(SafeOpen(&sf, dir.c_str()), DosNotFile);
    ASSERT_EQ(mkfifo(P("fifo").c_str(), 0600), 0);
    EXPECT_EQ(SafeOpen(&sf, P("fifo").c_str()), DosNotFile);
    fs::remove(P("fifo"));
    EXPECT_EQ(SafeOpen(&sf, ""), ENOENT);
    EXPECT_FALSE(SafeIsOpen(&sf));
    // The FIFO was removed above, so zero entries means that no failed open left a temporary.
    EXPECT_EQ(Entries(), 0);
}

TEST_F(SafeFileTest, WriteErrorReportedAtCommit)
{
    Put(P("f.txt"), "old");
    // By default SIGXFSZ ends the process; ignored, it lets the write past the limit fail with
    // EFBIG instead.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit old, lim;
    getrlimit(RLIMIT_FSIZE, &old);
    lim = old;
    // Only the soft limit drops, so the process may raise it again. The 5000 bytes written below
    // cannot fit in 1000.
    lim.rlim_cur = 1000;
    SafeFile sf;
    ASSERT_EQ(SafeOpen(&sf, P("f.txt").c_str()), 0);
    setrlimit(RLIMIT_FSIZE, &lim);
    std::string big(5000, 'x');
    SafePuts(&sf, big.c_str()); // buffered: may fail now or at commit
    // The result is kept and checked only after the old limit is back, so the limit does not
    // affect the test's own output.
    int rc = SafeCommit(&sf);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(rc, EFBIG);
    EXPECT_EQ(Read(P("f.txt")), "old");
    EXPECT_EQ(Entries(), 1);
}

} // namespace
