// GetOpt, ProcOpts and the usage text.
#include "platform/process.h"
#include "shell/cfkeys.h"
#include "base/exitprog.h"
#include "shell/startup.h"
#include "shell/options.h"
#include "base/progname.h"
#include "base/settings.h"
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A letter followed by a colon takes an argument; the others stand alone and can be joined in one
// word.
const char Opts[] = "a:b:B:cCdDg:G:hi:l:L:m:p:Pqrt:v:w";

// Builds the writable, null-terminated argv that main would get. The pointers lead into the
// strings held beside them, so strs must not change after construction, and a copy of the struct
// would still point into the original.
struct Argv {
    std::vector<std::string> strs;
    std::vector<char*> ptrs;
    explicit Argv(std::vector<std::string> a) : strs(std::move(a))
    {
        for (auto& s : strs)
            ptrs.push_back(s.data());
        ptrs.push_back(nullptr);
    }
    int argc() const { return (int)strs.size(); }
    char** argv() { return ptrs.data(); }
};

// Read in binary so the comparison is byte for byte. A fixture that cannot be opened gives an
// empty string, which then shows up as a mismatch in the test.
std::string Fixture(const char* name)
{
    std::ifstream in(std::string(GLYTAB_SOURCE_DIR) + "/tests/fixtures/config/" + name,
                     std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(GetOpt, Scans)
{
    // An argument may be the rest of the word or the next word: "-cL" "7" gives c, then L=7, and
    // scanning goes on at -d. The next word is taken even if it looks like an option, as in "-t"
    // "-c". A colon is refused as an option although the option string contains it. After an
    // illegal letter the scan continues.
    struct {
        std::vector<std::string> args;
        std::string seen; // each result as "c" or "c=arg", joined by ' '
        std::string err;
        // OptInd after the scan. "--" is stepped over, so "-c" "--" "-d" ends at 3, while a plain
        // word or a lone "-" is left in place for the caller.
        int nextArg;
    } cases[] = {
        {{"./glytab"}, "", "", 1},
        {{"./glytab", "-cdw"}, "c d w", "", 2},
        {{"./glytab", "-L60", "-L", "60"}, "L=60 L=60", "", 4},
        {{"./glytab", "-cL", "7", "-d"}, "c L=7 d", "", 4},
        {{"./glytab", "-L"}, "?", "./glytab: option requires an argument -- L\n", 2},
        {{"./glytab", "-x"}, "?", "./glytab: illegal option -- x\n", 2},
        {{"./glytab", "-c:d"}, "c ? d", "./glytab: illegal option -- :\n", 2},
        {{"/usr/bin/glytab", "-hx", "-c"}, "h ? c", "/usr/bin/glytab: illegal option -- x\n", 3},
        {{"./glytab", "-c", "file", "-d"}, "c", "", 2},
        {{"./glytab", "-c", "--", "-d"}, "c", "", 3},
        {{"./glytab", "-", "-d"}, "", "", 1},
        {{"./glytab", "-t", "-c"}, "t=-c", "", 3},
        {{"./glytab", "-\xe9"}, "?", "./glytab: illegal option -- \xe9\n", 2},
    };
    for (auto& c : cases) {
        Argv a(c.args);
        // The scanner keeps its place in globals between calls; without the reset a case would
        // start where the one before it stopped.
        GetOptReset();
        std::string seen;
        testing::internal::CaptureStderr();
        int r;
        while ((r = GetOpt(a.argc(), a.argv(), Opts)) != -1) {
            if (!seen.empty())
                seen += ' ';
            seen += (char)r;
            // OptArg counts only for a good option that takes an argument; after '?' it is not
            // looked at.
            if (r != '?' && OptArg)
                seen += std::string("=") + OptArg;
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.args.back();
        EXPECT_EQ(seen, c.seen) << c.args.back();
        EXPECT_EQ(OptInd, c.nextArg) << c.args.back();
    }
}

// ProcOpts works on the global Settings and may end the program, so the fixture resets the one
// before and after each test and turns the other into an exception. ProgName and the inserted
// argv[0] differ on purpose: "glytab:" marks messages from option processing, "./glytab:" those
// from the scanner.
class Opt : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ProgName = "glytab";
        // Without this an exit would end the whole test process instead of reaching the catch in
        // Run.
        PlatExitThrows(true);
        InitSettings();
        SetDefaults();
    }
    void TearDown() override { InitSettings(); }
    // ProcOpts on the arguments: -1 when it returned, else the exit status;
    // stderr in *err.
    int Run(std::vector<std::string> args, int cfFailed, std::string* err)
    {
        args.insert(args.begin(), "./glytab");
        Argv a(args);
        int status = -1;
        testing::internal::CaptureStderr();
        try {
            // On a bad option this throws, so the captured text is fetched after the catch and
            // both ways out stop the capture.
            ProcOpts(a.argc(), a.argv(), cfFailed);
        } catch (const ProgExit& e) {
            status = e.status;
        }
        *err = testing::internal::GetCapturedStderr();
        return status;
    }
};

TEST_F(Opt, UsageText)
{
    // The fixture holds the usage text under this name; the tests that run as "glytab" replace it
    // up to the first comma.
    ProgName = "GLYTAB.EXE";
    testing::internal::CaptureStderr();
    Usage();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), Fixture("usage.txt"));
}

TEST_F(Opt, Effects)
{
    auto& S = Settings;
    struct {
        std::vector<std::string> args;
        // Called after Run, since the lambdas read the live Settings and not a copy.
        std::function<bool()> check;
    } cases[] = {
        {{},
         [&] {
             // With no options at all the printer strings must still hold their default values.
             return strcmp(S.aftergraph, "\\f\\e@") == 0 &&
                    strcmp(S.beforegraph, "\\e0\\et1\\e7\\ex1") == 0;
         }},
        {{"-cdw"}, [&] { return S.ckerrhi == 1 && S.debug == 1 && S.warn == 0; }},
        {{"-C", "-D", "-P", "-r"},
         [&] { return S.checksum == 0 && S.DSRwait == 0 && S.pgctdisp == 0 && S.dump == 1; }},
        {{"-q"}, [&] { return S.ckerrhi == 0 && S.debug == 0 && S.warn == 1; }},
        {{"-L60"}, [&] { return S.lpp == 60; }},
        {{"-L", "60"}, [&] { return S.lpp == 60; }},
        {{"-g", "200", "-G", "80"},
         [&] { return S.gmax == 200 && S.gmin == 80 && S.levelset == 1; }},
        {{"-b", "#", "-i", "\\2B", "-l|"},
         [&] { return S.bar == '#' && S.intersection == '+' && S.line == '|'; }},
        {{"-m", "PROFILE"}, [&] { return S.meter == 2; }},
        {{"-t", "$Mo", "-v", "1,x"},
         [&] {
             // -t sets both titles, and "1,x" puts x into the title variable with index 1.
             return strcmp(S.GraphTitle, "$Mo") == 0 && strcmp(S.CfTitle, "$Mo") == 0 &&
                    strcmp(S.TitleVar[1], "x") == 0;
         }},
        {{"-B", "\\e0"}, [&] { return strcmp(S.beforegraph, "\\e0\\et1\\e7\\ex1") == 0; }},
        {{"-p", "pcl4", "-a", "x"},
         [&] {
             // The order of the options counts. -p sets both strings and the later -a replaces the
             // one for after the graph; in the next case -a comes first and its x is overwritten
             // by -p.
             return strcmp(S.aftergraph, "x") == 0 && strcmp(S.beforegraph, "\\e&l8D\\e(10U") == 0;
         }},
        {{"-a", "x", "-p", "ppds"},
         [&] { return strcmp(S.aftergraph, "\\f\\e[K\\01\\00\\06\\04") == 0; }},
        {{"-c", "file", "-d"}, [&] { return S.ckerrhi == 1 && S.debug == 0; }},
        {{"-c", "--", "-d"}, [&] { return S.ckerrhi == 1 && S.debug == 0; }},
    };
    for (auto& c : cases) {
        // Options only change what they name, so settings from the case before would make a check
        // pass or fail wrongly.
        InitSettings();
        std::string err;
        // The last two cases also return normally: the scan stops at a plain word or at "--", the
        // -d behind it is not taken, and debug stays 0.
        EXPECT_EQ(Run(c.args, 0, &err), -1) << testing::PrintToString(c.args);
        EXPECT_EQ(err, "") << testing::PrintToString(c.args);
        EXPECT_TRUE(c.check()) << testing::PrintToString(c.args);
    }
}

TEST_F(Opt, ErrorsThenUsageOnce)
{
    std::string usage = Fixture("usage.txt");
    // Puts the name used by this fixture in place of the one before the first comma, so the whole
    // text can be compared.
    usage.replace(0, usage.find(','), "glytab");
    struct {
        std::vector<std::string> args;
        // Stands for a configuration that had errors. It turns even a plain -h, which otherwise
        // ends with 0, into status 1.
        int cfFailed;
        int status;
        // Errors are collected and do not stop the scan: "-g x -b xy -y -p hp" gives four messages
        // in the order of the arguments. The usage text follows once, after the last of them.
        std::string err; // before the usage text
        // Sets what a configuration would have set before the options are processed; null where
        // the defaults will do.
        std::function<void()> before;
    } cases[] = {
        {{"-h"}, 0, 0, "", nullptr},
        {{"-h"}, 1, 1, "", nullptr},
        {{"-h", "-x"}, 0, 1, "./glytab: illegal option -- x\n", nullptr},
        {{"-L"}, 0, 1, "./glytab: option requires an argument -- L\n", nullptr},
        {{"-L", "5"}, 0, 1, "glytab: lines per page too small (minimum = 11)\n", nullptr},
        {{"-g", "80", "-G", "200"},
         0,
         1,
         "glytab: graph minimum level (200) >= maximum (80)\n",
         nullptr},
        {{"-g", "x", "-b", "xy", "-y", "-p", "hp"},
         0,
         1,
         "glytab: can't convert graph's maximum level: x\n"
         "glytab: bad bar character definition: xy\n"
         "./glytab: illegal option -- y\n"
         "glytab: unidentified printer: hp\n",
         nullptr},
        {{"-a", "\\q"},
         0,
         1,
         "glytab: can't convert \"\\q\" to after graph printer control string string.",
         nullptr},
        {{"-t", std::string(67, 't')},
         0,
         1,
         "glytab: graph title line too long: " + std::string(67, 't') + "\n",
         nullptr},
        {{"-v", "12"}, 0, 1, "glytab: improper variable index: 12\n", nullptr},
        {{"-m", "profile"},
         0,
         1,
         "glytab: the Profile meter requires 9600 baud\n",
         [] { Settings.baudrate = 1; }},
        {{"-m", "x"}, 0, 1, "glytab: unknown meter type: x\n", nullptr},
        // A conflict from the configuration alone shows again after the options.
        {{},
         1,
         1,
         "glytab: graph minimum level (120) >= maximum (100)\n",
         [] {
             // The minimum of 120 is above the maximum of 100, and no option touches either, so
             // the final check alone must find it.
             Settings.gmin = 120;
             Settings.gmax = 100;
         }},
    };
    for (auto& c : cases) {
        InitSettings();
        // Has to follow InitSettings, which would wipe these values, and come before Run, which
        // checks them.
        if (c.before)
            c.before();
        std::string err;
        EXPECT_EQ(Run(c.args, c.cfFailed, &err), c.status) << testing::PrintToString(c.args);
        // Comparing the entire stream also proves that the usage text is not printed twice.
        EXPECT_EQ(err, c.err + usage) << testing::PrintToString(c.args);
    }
}

// --help and --version wherever an option may stand; the usage text on
// stdout, status 0, nothing on stderr. Elsewhere they are no long options.
TEST_F(Opt, LongOptions)
{
    std::string usage = Fixture("usage.txt");
    usage.replace(0, usage.find(','), "glytab");
    const std::string version = std::string("glytab ") + GLYTAB_VERSION + "\n";
    // The scan has to know which options take arguments: in "-L" "60" "--version" the 60 is
    // skipped and the version shown, but in "-t" "--help" the second word is the title. Of two
    // long options the first one wins, and after "--" or a plain word none is looked for.
    struct {
        std::vector<std::string> args;
        int status; // -1: ProcLongOpts returned
        std::string out;
    } cases[] = {
        {{"--help"}, 0, usage},
        {{"--version"}, 0, version},
        {{"-cd", "-L", "60", "--version"}, 0, version},
        {{"-x", "--help"}, 0, usage}, // an illegal short option is no matter
        {{"--version", "--help"}, 0, version},
        {{"-t", "--help"}, -1, ""}, // the title
        {{"--", "--help"}, -1, ""},
        {{"file", "--version"}, -1, ""},
        {{"--helpx"}, -1, ""},
        {{"-h"}, -1, ""},
        {{}, -1, ""},
    };
    for (auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "./glytab");
        Argv a(args);
        int status = -1;
        // Both streams are captured because the text asked for belongs on stdout, while even the
        // illegal -x before --help must leave stderr empty.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        try {
            ProcLongOpts(a.argc(), a.argv());
        } catch (const ProgExit& e) {
            status = e.status;
        }
        // Both captures end before the first check, so the report of a failed check is not
        // swallowed.
        std::string err = testing::internal::GetCapturedStderr();
        std::string out = testing::internal::GetCapturedStdout();
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(err, "");
        EXPECT_EQ(OptInd, 1); // the scan leaves the scanner at its start
    }
}

// The whole start-up: --version is answered before the configuration,
// which here could not be opened, and before the terminal.
TEST_F(Opt, VersionBeforeTheConfiguration)
{
    // Opening this would fail with a message, so an empty stderr shows that the configuration was
    // not tried.
    setenv("GLYTAB", "/nonexistent/glytab.cf", 1);
    // Arrays and not literals, because argv takes pointers to writable characters.
    char arg0[] = "./glytab", arg1[] = "--version";
    char* argv[] = {arg0, arg1, nullptr};
    int status = -1;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    try {
        RunProgram(2, argv);
    } catch (const ProgExit& e) {
        status = e.status;
    }
    std::string err = testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();
    // Done ahead of the checks so that later tests do not inherit the path.
    unsetenv("GLYTAB");
    free(VersionText); // when the start-up went on, as it did before
    VersionText = nullptr;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, std::string("glytab ") + GLYTAB_VERSION + "\n");
    EXPECT_EQ(err, "");
}

} // namespace
