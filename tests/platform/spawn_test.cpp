// Children by argv and the lock between processes: a child's status, a
// child ended by a signal, a program that is not there, the search next
// to this program and on PATH, and a lock held elsewhere.
#include "platform/filelock.h"
#include "platform/spawn.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/tempdir.h"

TEST(Spawn, StatusSignalAndMissingProgram)
{
    const struct {
        std::vector<std::string> argv;
        bool ran;
        int status;
        const char* why; // the start of why when not ran
    } cases[] = {
        {{"/bin/sh", "-c", "exit 3"}, true, 3, ""},
        // the argument is one word: no shell splits or expands it
        {{"/bin/sh", "-c", "test \"$0\" = 'a b;*'", "a b;*"}, true, 0, ""},
        {{"/bin/sh", "-c", "kill -TERM $$"}, false, -1, "/bin/sh: ended by signal 15"},
        {{"/nonexistent/prog"}, false, -1, "/nonexistent/prog: No such file or directory"},
    };
    for (const auto& t : cases) {
        SpawnResult r = RunProgram(t.argv);
        EXPECT_EQ(r.ran, t.ran) << t.argv.back();
        EXPECT_EQ(r.status, t.status) << t.argv.back();
        EXPECT_EQ(r.why.rfind(t.why, 0), 0u) << r.why;
    }
}

TEST(Spawn, FindsProgramsBesideThisOneThenOnPath)
{
    TempDir dir;
    const char* old = getenv("PATH");
    std::string saved = old ? old : "";
    setenv("PATH", (dir.str() + ":/bin:/usr/bin").c_str(), 1);
    EXPECT_FALSE(FindProgram("sh").empty());
    EXPECT_EQ(FindProgram("no-such-program-here"), "");
    EXPECT_EQ(FindProgram("/bin/sh"), "/bin/sh");
    // this test's own executable is found in its own folder first
    std::string own = OwnFolder();
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(FindProgram("test_platform"), own + "/test_platform");
    setenv("PATH", saved.c_str(), 1);
}

TEST(FileLock, HeldByOneAtATime)
{
    TempDir dir;
    std::string path = dir / "station.lock", why;
    FileLock a, b;
    bool busy = false;
    ASSERT_TRUE(TakeFileLock(path, false, &a, &busy, &why)) << why;
    EXPECT_FALSE(TakeFileLock(path, false, &b, &busy, &why));
    EXPECT_TRUE(busy);
    EXPECT_NE(why.find("held by another run"), std::string::npos) << why;
    DropFileLock(&a);
    EXPECT_TRUE(TakeFileLock(path, false, &b, &busy, &why)) << why;
    EXPECT_FALSE(TakeFileLock(dir / "no/such/folder/lock", true, &a, &busy, &why));
    EXPECT_FALSE(busy);
}
