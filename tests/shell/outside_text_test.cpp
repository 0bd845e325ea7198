// Messages on stderr that carry text from outside (a configuration line or
// file name, an argument): its control bytes are shown, not done.
#include "platform/process.h"
#include "shell/config.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "base/progname.h"
#include "base/settings.h"
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Every test gets a directory of its own for configuration files, and stderr is captured around
// one call at a time. GLYTAB leads ReadCf to the file and is removed again afterwards.
class OutsideText : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override
    {
        // An array because mkdtemp writes the chosen name over the X's.
        char tmpl[] = "/tmp/glytab-out-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ProgName = "glytab";
        PlatExitThrows(true);
        InitSettings();
        SetDefaults();
    }
    void TearDown() override
    {
        unsetenv("GLYTAB");
        InitSettings();
        std::string cmd = "rm -rf '" + dir + "'";
        (void)system(cmd.c_str());
    }
    // What ReadCf writes on stderr for a file of content named path.
    std::string ReadCfErr(const std::string& path, const char* content)
    {
        // Null content leaves the file absent, which is how the message about a file that can't be
        // opened is reached.
        if (content)
            std::ofstream(path, std::ios::binary) << content;
        setenv("GLYTAB", path.c_str(), 1);
        testing::internal::CaptureStderr();
        ReadCf();
        return testing::internal::GetCapturedStderr();
    }
    // What GetOpt writes on stderr for the arguments.
    static std::string GetOptErr(std::vector<std::string> args)
    {
        std::vector<char*> argv;
        // The pointers lead into args, which is this function's own copy and lives until the scan
        // is over.
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        GetOptReset();
        testing::internal::CaptureStderr();
        // The results are dropped; the scan runs to its end only for the messages it writes.
        while (GetOpt((int)args.size(), argv.data(), "cL:") != -1) {
        }
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(OutsideText, ControlBytesAreShown)
{
    const std::string cf = dir + "/test.cf";
    // Only the control byte is rewritten: the single byte 0x1b becomes the four characters \x1b,
    // while the "[2J" after it stays as it is.
    const struct {
        std::function<std::string()> run;
        std::string err;
    } cases[] = {
        {[&] { return ReadCfErr(cf, "\x1b[2J\n"); },
         "glytab: configuration line lacks `=': \\x1b[2J\n"},
        {[&] { return ReadCfErr(cf, "\x1b]0;t\x07=1\n"); },
         "glytab: Unknown keyword in configuraton line: \\x1b]0;t\\x07=1\n"},
        {[&] { return ReadCfErr(cf, "range=\x1b[2J\n"); },
         "glytab: The starting hour has a bad hour value.: range=\\x1b[2J\n"},
        {[&] { return ReadCfErr(dir + "/\x1b[2J.cf", nullptr); },
         "glytab: can't open configuration file \"" + dir + "/\\x1b[2J.cf\"\n"},
        {[] {
             return GetOptErr({"./glytab", "-\x1b"});
         },
         "./glytab: illegal option -- \\x1b\n"},
        {[] {
             // The literal is split because a hex escape takes all the hex digits that follow;
             // unsplit, the 2 would become part of \x9b. That byte shows that controls above 0x7f
             // are rewritten too.
             return GetOptErr({"./gly\x9b"
                               "2Jtab",
                               "-x"});
         },
         "./gly\\x9b2Jtab: illegal option -- x\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.run(), c.err);
}

} // namespace
