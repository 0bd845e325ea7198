// The configuration file: finding it, line handling, keyword matching and
// every keyword handler's accepted and refused values.
#include "platform/process.h"
#include "shell/cfkeys.h"
#include "meter/change.h"
#include "shell/config.h"
#include "base/exitprog.h"
#include "shell/startup.h"
#include "base/progname.h"
#include "base/settings.h"
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives each test a scratch folder and an environment that hides the runner's own user
// configuration. ReadCf looks at GLYTAB, the current folder, XDG_CONFIG_HOME and HOME and leaves
// its results in the global Settings. The fixture resets all of these except the current folder,
// so a test that calls chdir has to go back by itself.
class Cf : public ::testing::Test {
  protected:
    std::string dir;
    std::string home; // the runner's HOME, put back after each test
    void SetUp() override
    {
        // mkdtemp writes the folder's name over the X's, so the template must be a writable array
        // and not a pointer to a literal. If the assertion fails, SetUp ends here and the test
        // body is skipped.
        char tmpl[] = "/tmp/glytab-cf-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        unsetenv("GLYTAB");
        // the user's own configuration folder is the test's, empty
        home = getenv("HOME") ? getenv("HOME") : "";
        // The old HOME has to be read before this replaces it. The folder named here is not
        // created, so ReadCf finds no user file unless a test makes the folder and its subfolders.
        setenv("HOME", (dir + "/home").c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        ProgName = "glytab";
        // With this on, a program exit arrives as a ProgExit exception, so a test can run the
        // start-up to its end and still look at the status.
        PlatExitThrows(true);
        InitSettings();
        SetDefaults();
    }
    // Both variables go because tests point them into the folder that is about to be removed. The
    // remove is recursive, as tests leave subfolders and FIFOs behind.
    void TearDown() override
    {
        unsetenv("GLYTAB");
        unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", home.c_str(), 1);
        InitSettings();
        std::string cmd = "rm -rf '" + dir + "'";
        (void)system(cmd.c_str());
    }
    // Binary mode keeps CR, NUL and high bytes exactly as given. The stream is a temporary that
    // closes at the end of its statement, so the file is complete before the path is returned. A
    // name may contain subfolders, which must exist already, and an existing file is overwritten.
    std::string Write(const std::string& name, const std::string& content)
    {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // Reads content as the file that GLYTAB names; the result and stderr.
    std::pair<int, std::string> Run(const std::string& content)
    {
        // setenv copies the value, so the temporary path may go afterwards. Settings is not reset
        // here: tests that call Run several times call InitSettings in between, or a check could
        // pass on a value left by an earlier file.
        setenv("GLYTAB", Write("test.cf", content).c_str(), 1);
        testing::internal::CaptureStderr();
        int r = ReadCf();
        return {r, testing::internal::GetCapturedStderr()};
    }
};

TEST(CfKeyMatch, PrefixesAndCase)
{
    const char* baud = "baudrate";
    // Looks the expected index up by the full keyword, so the cases do not depend on the order of
    // the table. A keyword that is missing gives -99, which is no index.
    auto idx = [](const char* kw) {
        for (int i = 0; i < NumCfKeys; i++)
            if (strcmp(CfKeys[i].keyword, kw) == 0)
                return i;
        return -99;
    };
    // A part must be the start of exactly one keyword, in either case. The empty part starts them
    // all and is therefore ambiguous, not unknown. "baudrates" runs past the end of its keyword,
    // and " text" shows that leading blanks are not skipped.
    struct {
        const char* part;
        int want;
    } cases[] = {
        {"BAUD", idx(baud)},         {"bau", idx(baud)},         {"te", idx("text")},
        {"DSRWAIT", idx("DSRwait")}, {"ttlio", idx("ttlIO")},    {"b", CfKeyAmbiguous},
        {"pro", CfKeyAmbiguous},     {"", CfKeyAmbiguous},       {"baudrates", CfKeyUnknown},
        {" text", CfKeyUnknown},     {"\xcd\xcd", CfKeyUnknown},
    };
    for (auto& c : cases)
        EXPECT_EQ(FindCfKey(c.part), c.want) << '"' << c.part << '"';
    // Every keyword written in full selects itself.
    for (int i = 0; i < NumCfKeys; i++)
        EXPECT_EQ(FindCfKey(CfKeys[i].keyword), i) << CfKeys[i].keyword;
}

// The keywords' numbers beside the meter menu's typed answers: both take
// blanks, a sign and a digit run, but the keywords skip every C blank and
// read on, the answers skip only blanks and TABs and stop growing at 99999.
TEST(CfNumber, BesideTheTypedAnswers)
{
    // Without a digit right after the optional single sign the result is 0, as in "- 5" and "+-5".
    // "0099" is read as decimal 99, not as octal. For "1234567" the answer grows to 12345, which
    // is not yet above 99999, takes one more digit to become 123456, and then ignores the 7.
    struct {
        const char* text;
        long cf;
        int answer;
    } cases[] = {
        {"12", 12, 12},   {" +12x", 12, 12}, {"\t-3", -3, -3}, {"\n7", 7, 0},
        {"\r\v 7", 7, 0}, {"- 5", 0, 0},     {"+-5", 0, 0},    {"", 0, 0},
        {"x1", 0, 0},     {"1 2", 1, 1},     {"0099", 99, 99}, {"1234567", 1234567, 123456},
    };
    for (auto& c : cases) {
        EXPECT_EQ(CfNumber(c.text), c.cf) << c.text;
        EXPECT_EQ(AnswerNum(c.text), c.answer) << c.text;
    }
    // These 23 digits do not fit a 64-bit long. The exact result is left open; it only has to keep
    // its sign and stay outside the 16-bit range, so that the keywords' own range checks refuse
    // it.
    const char* huge = "99999999999999999999999";
    EXPECT_GT(CfNumber(huge), 32767); // out of every keyword's range, not wrapped
    EXPECT_LT(CfNumber((std::string("-") + huge).c_str()), -32767);
}

TEST_F(Cf, NoFileIsNoError)
{
    // The current folder belongs to the whole process. It is saved here and restored at the end,
    // because later tests would otherwise run in a folder that TearDown has removed.
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    testing::internal::CaptureStderr();
    // The scratch folder has no glytab.cf and the user's folder does not exist, so every candidate
    // is missing. That counts as success with nothing printed, and Settings keeps its defaults.
    EXPECT_EQ(ReadCf(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Settings.baudrate, 0);
    EXPECT_EQ(Settings.text, 14);

    // The default name in the current folder is read when it is there.
    Write("glytab.cf", "text=red\n");
    // Settings is not reset between the two reads, so the change of text from 14 to 4 can only
    // come from the file just written.
    EXPECT_EQ(ReadCf(), 1);
    EXPECT_EQ(Settings.text, 4);
    ASSERT_EQ(chdir(here), 0);
}

// GLYTAB, then ./glytab.cf, then the user's file in the XDG folder; each
// candidate present sets its own text colour.
TEST_F(Cf, WhichFileIsRead)
{
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(mkdir((dir + "/cwd").c_str(), 0700), 0);
    // mkdir makes one level at a time, so each parent stands before its child in this list.
    for (const char* d : {"/home", "/home/.config", "/home/.config/glytab", "/xdg", "/xdg/glytab"})
        ASSERT_EQ(mkdir((dir + d).c_str(), 0700), 0);
    std::string named = Write("named.cf", "text=red\n");      // 4
    Write("home/.config/glytab/glytab.cf", "text=magenta\n"); // 5
    Write("xdg/glytab/glytab.cf", "text=cyan\n");             // 3
    std::string xdg = dir + "/xdg", cwdCf = dir + "/cwd/glytab.cf";
    ASSERT_EQ(chdir((dir + "/cwd").c_str()), 0);
    // Each file sets a different colour, so Settings.text tells which one was read, and 14 means
    // none was. A relative XDG_CONFIG_HOME gives 5, the file under HOME, so it is treated as
    // unset. An absolute one without the file gives 14: the search does not go on to HOME. A file
    // named by GLYTAB is binding in the same way, but its absence is an error.
    struct {
        const char* what;
        const char* glytab; // GLYTAB, nullptr: unset
        bool cwdFile;       // ./glytab.cf holds text=green (2)
        const char* xdg;    // XDG_CONFIG_HOME, nullptr: unset
        bool home;          // HOME set
        int result, text;
        std::string err;
    } cases[] = {
        {"GLYTAB first", named.c_str(), true, xdg.c_str(), true, 1, 4, ""},
        {"GLYTAB missing: no other", "none.cf", true, xdg.c_str(), true, 0, 14,
         "glytab: can't open configuration file \"none.cf\"\n"},
        {"the current folder's next", nullptr, true, xdg.c_str(), true, 1, 2, ""},
        {"XDG_CONFIG_HOME", nullptr, false, xdg.c_str(), true, 1, 3, ""},
        {"~/.config by default", nullptr, false, nullptr, true, 1, 5, ""},
        {"an empty XDG_CONFIG_HOME", nullptr, false, "", true, 1, 5, ""},
        {"a relative XDG_CONFIG_HOME", nullptr, false, "xdg", true, 1, 5, ""},
        {"XDG folder without the file", nullptr, false, "/nonexistent", true, 1, 14, ""},
        {"no HOME", nullptr, false, nullptr, false, 1, 14, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one process, so the settings, the three variables and the local file are
        // all set up anew each time. Otherwise a colour read by the case before could pass for
        // this one's.
        InitSettings();
        SetDefaults();
        if (c.glytab)
            setenv("GLYTAB", c.glytab, 1);
        else
            unsetenv("GLYTAB");
        if (c.xdg)
            setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        if (c.home)
            setenv("HOME", (dir + "/home").c_str(), 1);
        else
            unsetenv("HOME");
        // The unlink removes what an earlier case wrote. When there is no such file it fails
        // without harm, so its result is not looked at.
        if (c.cwdFile)
            std::ofstream(cwdCf) << "text=green\n";
        else
            unlink(cwdCf.c_str());
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadCf(), c.result);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
        EXPECT_EQ(Settings.text, c.text);
    }
    ASSERT_EQ(chdir(here), 0);
}

// A user's file that is no regular file is refused with its path.
TEST_F(Cf, UserFileThatIsNoFile)
{
    // The folder takes the place of the file: with XDG_CONFIG_HOME set to dir, ReadCf arrives at
    // dir/glytab/glytab.cf and finds a directory there.
    ASSERT_EQ(mkdir((dir + "/glytab").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir + "/glytab/glytab.cf").c_str(), 0700), 0);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0); // no ./glytab.cf here
    testing::internal::CaptureStderr();
    // A user file that is absent gives 1, as in WhichFileIsRead. One that is present but cannot be
    // used gives 0 and a message, so the two cases must be told apart.
    EXPECT_EQ(ReadCf(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "glytab: can't open configuration file \"" + dir + "/glytab/glytab.cf\"\n");
    ASSERT_EQ(chdir(here), 0);
}

// The second path is the scratch folder itself: a directory named by GLYTAB is refused with the
// same message as a missing file.
TEST_F(Cf, UnreadableFileNamedByTheVariable)
{
    struct {
        std::string path;
    } cases[] = {{dir + "/none.cf"}, {dir}};
    for (auto& c : cases) {
        setenv("GLYTAB", c.path.c_str(), 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadCf(), 0) << c.path;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "glytab: can't open configuration file \"" + c.path + "\"\n");
    }
}

// A FIFO (no writer) or a device as the configuration is refused at once:
// the start-up neither waits in the open nor reads a device. The alarm
// ends the test program should a wait come back.
TEST_F(Cf, NonFilesRefusedWithoutWaiting)
{
    // Opening a FIFO for reading normally blocks until some process opens it for writing, and
    // nobody does here. The second FIFO has the default name, so the search without GLYTAB meets
    // one too.
    std::string fifo = dir + "/fifo.cf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((dir + "/glytab.cf").c_str(), 0600), 0);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // SIGALRM ends the process by default, so a blocked open cannot hang the whole run. The limit
    // covers the loop and the start-up below, and it must be cancelled before other tests run.
    alarm(20);
    // /dev/null could be opened and would read as an empty file, so its refusal shows that the
    // kind of file is what counts. The default name appears in the message without a leading "./".
    struct {
        const char* env; // GLYTAB, or nullptr for the default name
        const char* shown;
    } cases[] = {{fifo.c_str(), fifo.c_str()}, {"/dev/null", "/dev/null"}, {nullptr, "glytab.cf"}};
    for (auto& c : cases) {
        if (c.env)
            setenv("GLYTAB", c.env, 1);
        else
            unsetenv("GLYTAB");
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadCf(), 0) << c.shown;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("glytab: can't open configuration file \"") + c.shown + "\"\n");
    }

    // The whole start-up: the message, the usage text, status 1.
    setenv("GLYTAB", fifo.c_str(), 1);
    // argv takes pointers to writable characters, hence an array and not a literal. The null
    // pointer after the last argument is the usual end of argv.
    char arg0[] = "glytab";
    char* argv[] = {arg0, nullptr};
    testing::internal::CaptureStderr();
    // Stays -1 if RunProgram returns without exiting, so the check for status 1 below catches that
    // as well.
    int status = -1;
    try {
        RunProgram(1, argv);
    } catch (const ProgExit& e) {
        status = e.status;
    }
    // Fetched after the try block, so the capture of stderr ends whether or not the exit was
    // thrown. The expectations come last, once the alarm, VersionText and the current folder are
    // back in order.
    std::string err = testing::internal::GetCapturedStderr();
    alarm(0);
    free(VersionText); // the start-up's, which the exit would have kept
    VersionText = nullptr;
    ASSERT_EQ(chdir(here), 0);
    EXPECT_EQ(status, 1);
    // rfind with position 0 can only match at the very start, so 0 means that the text begins with
    // the message. Nothing may be printed before it.
    EXPECT_EQ(err.rfind("glytab: can't open configuration file \"" + fifo + "\"\n", 0), 0u) << err;
    EXPECT_NE(err.find("-h "), std::string::npos) << err; // the usage text follows
}

// Plants one entry in each of three tables and then names a file that does not exist. The entries
// must be gone although the open fails, so the emptying may not depend on a file being read.
TEST_F(Cf, TablesEmptiedBeforeReading)
{
    Settings.TitleVar[2] = strdup("old");
    Settings.Ranges[0].text = strdup("1-2");
    // calloc leaves the node's next pointer null, so this is a complete list of one member.
    Settings.EvtGroups[0].members = (EvtNode*)calloc(1, sizeof(EvtNode));
    setenv("GLYTAB", (dir + "/none.cf").c_str(), 1);
    testing::internal::CaptureStderr();
    // The result does not matter here. The capture around the call only keeps the expected message
    // out of the test output.
    ReadCf();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Settings.TitleVar[2], nullptr);
    EXPECT_EQ(Settings.Ranges[0].text, nullptr);
    EXPECT_EQ(Settings.EvtGroups[0].members, nullptr);
}

// One line: accepted (err empty) with its effect checked, or refused with its message.
struct LineCase {
    const char* line;
    const char* err;
    // Called after the read, so it sees the settings that the line produced. std::function lets
    // the lambdas capture a local reference.
    std::function<bool()> check;
};

TEST_F(Cf, AcceptedValues)
{
    // Refers to the global itself, not a copy, so the lambdas see the state after each case's
    // read.
    auto& S = Settings;
    // Many settings hold codes, not the text: 2400 baud is 1, 300 is 3, and ttlIO=no stores 1.
    // comport counts from 0, so comport=2 stores 1. gmax takes a comma as the decimal point,
    // making "6,1" 6.1. gmin=70 passes while gmax is 0, so a maximum of 0 is not compared. Blanks
    // inside an event number are dropped, so "1 5" is 15, but blanks in its title are kept.
    LineCase cases[] = {
        {"BAUD=2400", "", [&] { return S.baudrate == 1; }},
        {"br=300", "", [&] { return S.baudrate == 3; }},
        {"text = yellow", "", [&] { return S.text == 14; }},
        {"te=Light Cyan", "", [&] { return S.text == 11; }},
        {"bk=light blue", "", [&] { return S.background == 9; }},
        {"ptxt=BrightWhite", "", [&] { return S.prompttext == 15; }},
        {"pbk=white", "", [&] { return S.promptbk == 7; }},
        {"framesize=7", "", [&] { return S.framesize == 7; }},
        {"stst= 2", "", [&] { return S.startstop == 2; }},
        {"parity=EVEN", "", [&] { return S.parity == 1; }},
        {"DSRwait=Off", "", [&] { return S.DSRwait == 0; }},
        {"meter=OneTouch2", "", [&] { return S.meter == 1; }},
        {"meter=profile", "", [&] { return S.meter == 2; }},
        {"warn=off", "", [&] { return S.warn == 0; }},
        {"cksum=OFF", "", [&] { return S.checksum == 0; }},
        {"pcd=off", "", [&] { return S.pgctdisp == 0; }},
        {"dump=quattro", "", [&] { return S.dump == 1; }},
        {"ttlIO=no", "", [&] { return S.ttlIO == 1; }},
        {"rdumpname=my file.dmp", "", [&] { return strcmp(S.rdumpname, "my file.dmp") == 0; }},
        {"qdumpname=q.csv", "", [&] { return strcmp(S.qdumpname, "q.csv") == 0; }},
        {"graphname=g.grf", "", [&] { return strcmp(S.graphname, "g.grf") == 0; }},
        {"gmax=6,1", "", [&] { return S.gmax == 6.1 && S.levelset == 1; }},
        {"gmin=70", "", [&] { return S.gmin == 70 && S.levelset == 1 && S.gmax == 0; }},
        {"lpp=11", "", [&] { return S.lpp == 11; }},
        {"lpp=32767", "", [&] { return S.lpp == 32767; }},
        {"printer=PCL4", "",
         [&] {
             // One keyword fills both printer strings. They are stored as escape text, with the
             // backslashes still in it, so each doubled backslash here stands for a single stored
             // one.
             return strcmp(S.aftergraph, "\\f\\eE\\04") == 0 &&
                    strcmp(S.beforegraph, "\\e&l8D\\e(10U") == 0;
         }},
        {"bar=\\CD", "", [&] { return S.bar == 205; }},
        {"bar=\xb1", "", [&] { return S.bar == 0xb1; }},
        {"ic=+", "", [&] { return S.intersection == '+'; }},
        {"line=\\^z", "", [&] { return S.line == 26; }},
        {"ag=\\f\\e@", "", [&] { return strcmp(S.aftergraph, "\\f\\e@") == 0; }},
        {"b4g=", "", [&] { return S.beforegraph && S.beforegraph[0] == 0; }},
        {"gttl=Readings $Mo $yr", "",
         [&] {
             // The title goes to two places, with its $ words unexpanded. A later empty title
             // clears GraphTitle alone, as LinesThatAddUpOrCollide checks, so CfTitle still has
             // the last text given.
             return strcmp(S.GraphTitle, "Readings $Mo $yr") == 0 &&
                    strcmp(S.CfTitle, "Readings $Mo $yr") == 0;
         }},
        {"tv=3,abc ", "", [&] { return strcmp(S.TitleVar[3], "abc ") == 0; }},
        {"titlevar=0,", "", [&] { return S.TitleVar[0] && S.TitleVar[0][0] == 0; }},
        {"comport=2", "", [&] { return S.comport == 1 && S.irq == 0 && S.portaddr == 0; }},
        {"port=1,irq4,3f8", "",
         [&] { return S.comport == 0 && S.irq == 4 && S.portaddr == 0x3f8; }},
        {"port=3, 3E8 # third port", "", [&] { return S.comport == 2 && S.portaddr == 0x3e8; }},
        {"port=4,IRQ7", "", [&] { return S.comport == 3 && S.irq == 7; }},
        {"port=2 , irq5 , 2F8\tcomment", "", [&] { return S.irq == 5 && S.portaddr == 0x2f8; }},
        {"event=1,Before breakfast", "",
         [&] { return strcmp(S.EvtTitle[1], "Before breakfast") == 0; }},
        {"event=12, Bedtime", "", [&] { return strcmp(S.EvtTitle[12], " Bedtime") == 0; }},
        {"event=c,Exercise", "", [&] { return strcmp(S.EvtTitle[12], "Exercise") == 0; }},
        {"event= 1 5,", "", [&] { return S.EvtTitle[15] && S.EvtTitle[15][0] == 0; }},
        {"event=0 0 0 1 3 ,x", "",
         [&] { return S.EvtTitle[13] && strcmp(S.EvtTitle[13], "x") == 0; }},
        {"evtgrp=1 2 3,Meals", "",
         [&] {
             // The members keep the order of the line and the last one's next is null. The first
             // group read goes to slot 0.
             EvtNode* m = S.EvtGroups[0].members;
             return m && m->evt == 1 && m->next->evt == 2 && m->next->next->evt == 3 &&
                    !m->next->next->next && strcmp(S.EvtGroups[0].title, "Meals") == 0;
         }},
        {"evtgrp=a b c", "",
         [&] {
             // Single letters count on from 9, so a, b and c are 10, 11 and 12. Without a comma
             // the title stays null, which differs from the empty title that a comma with nothing
             // after it gives.
             EvtNode* m = S.EvtGroups[0].members;
             return m->evt == 10 && m->next->evt == 11 && m->next->next->evt == 12 &&
                    !S.EvtGroups[0].title;
         }},
        {"evtgrp=4 4,", "",
         [&] {
             // An event named twice is neither refused nor merged: the list gets two members.
             EvtNode* m = S.EvtGroups[0].members;
             return m->evt == 4 && m->next->evt == 4 && strcmp(S.EvtGroups[0].title, "") == 0;
         }},
        {"ignore=1,2 15", "",
         [&] {
             // The sum over all 15 events shows that exactly three are marked, so "15" was not
             // taken as 1 and 5. A comma and a blank both separate numbers here.
             int n = 0;
             for (int e = 1; e <= 15; e++)
                 n += S.IgnoreList[e];
             return n == 3 && S.IgnoreList[1] && S.IgnoreList[2] && S.IgnoreList[15] &&
                    S.CfIgnore[15];
         }},
        {"ignore=a,F", "", [&] { return S.IgnoreList[10] && S.IgnoreList[15] && S.CfIgnore[10]; }},
        {"range=10pm-6am,Nights", "",
         [&] {
             // Times are minutes since midnight: 10pm is 22 * 60 = 1320 and 6am is 6 * 60 = 360.
             // An end before the start is allowed, for a range that runs over midnight. The text
             // is kept as typed.
             auto& r = S.Ranges[0];
             return r.start == 1320 && r.end == 360 && strcmp(r.text, "10pm-6am") == 0 &&
                    strcmp(r.title, "Nights") == 0;
         }},
        {"rng=7:00 - 10:30", "",
         [&] {
             // 7:00 is 7 * 60 = 420 and 10:30 is 10 * 60 + 30 = 630. Blanks around the minus sign
             // are accepted.
             auto& r = S.Ranges[0];
             return r.start == 420 && r.end == 630 && !r.title;
         }},
    };
    for (auto& c : cases) {
        // Each case starts from fresh settings, since many checks look at one field only and
        // others rely on slot 0 being free.
        InitSettings();
        auto [r, err] = Run(std::string(c.line) + "\n");
        EXPECT_EQ(r, 1) << c.line;
        EXPECT_EQ(err, "") << c.line;
        EXPECT_TRUE(c.check()) << c.line;
    }
}

TEST_F(Cf, RefusedValues)
{
    // With their keywords these lines have 74 and 78 characters, below the cut at 127, so they
    // reach the parser whole and are refused for the length of the value.
    std::string longName(64, 'n'), longTitle(67, 't');
    std::string rd = "rdumpname=" + longName, qd = "qdumpname=" + longName,
                gn = "graphname=" + longName, gt = "graphtitle=" + longTitle;
    // Messages are compared in full, so a change of wording or of a line end shows up here.
    // Several cases mirror accepted ones: "event=1 6" is read as 16 and is out of range, while "1
    // 5" was fine. A comment after "port=1" is a syntax error, yet one after the address is
    // accepted. 12am and 0:00 are both minute 0, so that range is empty.
    struct {
        std::string line;
        std::string err; // after "glytab: "
    } cases[] = {
        {"b=2400", "Ambiguous keyword in configuraton line: b=2400\n"},
        {"=x", "Ambiguous keyword in configuraton line: =x\n"},
        {"baudrates=2400", "Unknown keyword in configuraton line: baudrates=2400\n"},
        {" text = yellow", "Unknown keyword in configuraton line:  text = yellow\n"},
        {"text yellow", "configuration line lacks `=': text yellow\n"},
        {"   ", "configuration line lacks `=':    \n"},
        {"br=4800", "unknown baud rate: br=4800\n"},
        {"framesize=9", "illegal frame size: framesize=9\n"},
        {"startstop=0", "illegal start/stop bit count: startstop=0\n"},
        {"parity=mark", "unknown parity: parity=mark\n"},
        {"DSRwait=yes", "unknown transmi DSR wait status: DSRwait=yes\n"},
        {"meter=ot2", "unknown meter type: meter=ot2\n"},
        {"text=grey", "unknown text color: text=grey\n"},
        {"text=yellow ", "unknown text color: text=yellow \n"},
        {"bk=lightgray", "unknown background color: bk=lightgray\n"},
        {"ptxt=bright  white", "unknown prompt text color: ptxt=bright  white\n"},
        {"pbk=foo", "unknown prompt background color: pbk=foo\n"},
        {"pbk=yellow", "illegal prompt background color: pbk=yellow\n"},
        {"warn=1", "unknown display warning status: warn=1\n"},
        {"cksum=", "unknown checksum status: cksum=\n"},
        {"pcd=onn", "unknown page count status: pcd=onn\n"},
        {"dump=x", "unknown dump type: dump=x\n"},
        {"ttlIO=", "bad title I/O state: ttlIO=\n"},
        {rd, "raw dump file name too long: " + rd + "\n"},
        {qd, "QuattroPro dump file name too long: " + qd + "\n"},
        {gn, "graph file name too long: " + gn + "\n"},
        {"gmax=1.2.3", "can't convert graph's maximum level: 1.2.3\n"},
        {"gmin=-5", "can't convert graph's minimum level: -5\n"},
        {"lpp=10", "lines per page too small (minimum = 11)\n"},
        {"lpp=40000", "lines per page too small (minimum = 11)\n"},
        {"lpp=99999999999999999999999", "lines per page too small (minimum = 11)\n"},
        {"printer=hp", "unidentified printer: printer=hp\n"},
        {"bar=", "bad bar character definition: bar=\n"},
        {"bar=ab", "bad bar character definition: bar=ab\n"},
        {"ic=\\b", "bad bar and max/min line intersection character definition: ic=\\b\n"},
        {"line=\\^[", "bad max/min line character definition: line=\\^[\n"},
        {"aftergraph=\\q", "can't convert \"\\q\" to after graph printer control string string."},
        {"b4g=\\e\\", "can't convert \"\\e\\\" to before graph printer control string string."},
        {gt, "graph title line too long: " + gt + "\n"},
        {"titlevar=x,abc", "improper variable index: titlevar=x,abc\n"},
        {"tv=3abc", "improper variable index: tv=3abc\n"},
        {"port=5", "illegal port number: port=5\n"},
        {"port=", "illegal port number: port=\n"},
        {"port=1,irq6", "IRQ not 3, 4, 5, or 7: port=1,irq6\n"},
        {"port=1,3F8A0", "illegal port address: port=1,3F8A0\n"},
        {"port=1,3G8", "illegal port address: port=1,3G8\n"},
        {"port=1;irq3", "port command syntax error: port=1;irq3\n"},
        {"port=1,irq3;3f8", "port command syntax error: port=1,irq3;3f8\n"},
        {"port=1 # first", "port command syntax error: port=1 # first\n"},
        {"event=0,x", "event number not 1 through 15: event=0,x\n"},
        {"event=16,x", "event number not 1 through 15: event=16,x\n"},
        {"event=99999999999999999999,x",
         "event number not 1 through 15: event=99999999999999999999,x\n"},
        {"event=1x,t", "event number not 1 through 15: event=1x,t\n"},
        {"event=1 6,x", "event number not 1 through 15: event=1 6,x\n"},
        {"event=1 2 x,t", "event number not 1 through 15: event=1 2 x,t\n"},
        {"evtgrp=99999999999999999999", "event group number not 1-9, 10-15, or a-f: "
                                        "evtgrp=99999999999999999999\n"},
        {"ignore=99999999999999999999",
         "ignore-event number not 1-9, 10-15, a-f: ignore=99999999999999999999\n"},
        {"event=a", "event number not 1 through 15: event=a\n"},
        {"event=g,x", "event number not 1 through 15: event=g,x\n"},
        {"event=3", "format error: event=3\n"},
        {"evtgrp=0", "event group number not 1-9, 10-15, or a-f: evtgrp=0\n"},
        {"evtgrp=1 g", "event group number not 1-9, 10-15, or a-f: evtgrp=1 g\n"},
        {"evtgrp=1x", "event group list separator not a space: evtgrp=1x\n"},
        {"evtgrp=ab", "event group list separator not a space: evtgrp=ab\n"},
        {"evtgrp=,x", "no events in group: evtgrp=,x\n"},
        {"evtgrp=", "no events in group: evtgrp=\n"},
        {"ignore=16", "ignore-event number not 1-9, 10-15, a-f: ignore=16\n"},
        {"ignore=0", "ignore-event number not 1-9, 10-15, a-f: ignore=0\n"},
        {"ignore=x", "ignore-event number not 1-9, 10-15, a-f: ignore=x\n"},
        {"ignore=", "no ignore-event numbers: ignore=\n"},
        {"ignore= , ,", "no ignore-event numbers: ignore= , ,\n"},
        {"range=7:00 10:00", "The starting hour has a bad minute value.: range=7:00 10:00\n"},
        {"range=7:00 x10:00", "The times aren't separated by a minus sign.: range=7:00 x10:00\n"},
        {"range=7-25,late", "The ending hour has a bad hour value.: range=7-25,late\n"},
        {"range=7-10 x", "The time range ends with unrecognized characters.: range=7-10 x\n"},
        {"range=6:00-6:00", "The ending time can't equal the starting time.: range=6:00-6:00\n"},
        {"range=12am-0:00", "The ending time can't equal the starting time.: range=12am-0:00\n"},
    };
    for (auto& c : cases) {
        // The reset also matters for the check after the loop: it looks at what the last case
        // left, and that case is a refused range.
        InitSettings();
        auto [r, err] = Run(c.line + "\n");
        EXPECT_EQ(r, 0) << c.line;
        EXPECT_EQ(err, "glytab: " + c.err) << c.line;
    }
    // A refused range takes no slot.
    EXPECT_EQ(Settings.Ranges[0].text, nullptr);
}

TEST_F(Cf, LinesThatAddUpOrCollide)
{
    // Each file is read in one go, so a line can depend on those before it. The result is 0 as
    // soon as one line is refused, but the remaining lines still take effect. In the gmin and gmax
    // case both values stay stored although the pair is refused. Texts with a NUL are built with
    // an explicit length, since a plain literal would end at the NUL.
    struct {
        std::string file;
        int result;
        std::string err;
        std::function<bool()> check;
    } cases[] = {
        {"event=3,Lunch\nevent=3,Dinner\n", 0,
         "glytab: duplicate event title; previous: Lunch\n"
         "glytab: duplicate event title; proposed: ,Dinner\n",
         [] { return strcmp(Settings.EvtTitle[3], "Lunch") == 0; }},
        {"framesize=7\nparity=even\nmeter=profile\n", 0,
         "glytab: the Profile meter requires an 8 bit frame size\n"
         "glytab: the Profile meter requires \"none\" parity\n",
         [] { return Settings.meter == 0; }},
        {"meter=profile\nbaudrate=2400\n", 1, "",
         [] { return Settings.meter == 2 && Settings.baudrate == 1; }},
        {"gmin=120\ngmax=100\n", 0, "glytab: graph minimum level (120) >= maximum (100)\n",
         [] { return Settings.gmin == 120 && Settings.gmax == 100; }},
        {"gmin=1e\ngmax=100\n", 0, "glytab: can't convert graph's minimum level: 1e\n",
         [] { return Settings.gmin == 0; }},
        {"ignore=1\nignore=3\nignore=4 99\n", 0,
         "glytab: ignore-event number not 1-9, 10-15, a-f: ignore=4 99\n",
         [] {
             // On "4 99" event 4 is marked in IgnoreList before 99 is refused, while CfIgnore does
             // not get it. CfIgnore therefore holds only events from lines that were accepted as a
             // whole.
             return Settings.CfIgnore[1] && Settings.CfIgnore[3] && !Settings.CfIgnore[4] &&
                    Settings.IgnoreList[4];
         }},
        {"graphtitle=Hello\ngraphtitle=\n", 1, "",
         [] { return Settings.GraphTitle[0] == 0 && strcmp(Settings.CfTitle, "Hello") == 0; }},
        {"tv=1,a\ntv=1,bb\n", 1, "", [] { return strcmp(Settings.TitleVar[1], "bb") == 0; }},
        {"printer=ppds\nag=x\n", 1, "",
         [] {
             // The later ag line replaces just one of the two strings that the printer keyword
             // set; the other keeps the printer's value.
             return strcmp(Settings.aftergraph, "x") == 0 &&
                    strcmp(Settings.beforegraph, "\\e0") == 0;
         }},
        {"# comment=\n\ntext=red\n#text=blue\n", 1, "", [] { return Settings.text == 4; }},
        // DOS line ends, and a last line without one.
        {"text=red\r\nbk=green\r\n\r\nwarn=off", 1, "",
         [] { return Settings.text == 4 && Settings.background == 2 && Settings.warn == 0; }},
        // Errors are all reported, in file order.
        {"br=1\nfoo=1\ntext=red\nnoequals\n", 0,
         "glytab: unknown baud rate: br=1\n"
         "glytab: Unknown keyword in configuraton line: foo=1\n"
         "glytab: configuration line lacks `=': noequals\n",
         [] { return Settings.text == 4; }},
        // Bytes 128-255 are ordinary text.
        {"text=\xe9\xff\n\xcd=1\n", 0,
         "glytab: unknown text color: text=\xe9\xff\n"
         "glytab: Unknown keyword in configuraton line: \xcd=1\n",
         [] { return true; }},
        // A NUL ends the line's text; the next line is read as usual.
        {std::string("text=red\0junk\nbk=green\n", 23), 1, "",
         [] { return Settings.text == 4 && Settings.background == 2; }},
        {std::string("\0text=red\nbk=green\n", 19), 0, "glytab: configuration line lacks `=': \n",
         [] { return Settings.text == 14 && Settings.background == 2; }},
    };
    for (auto& c : cases) {
        InitSettings();
        auto [r, err] = Run(c.file);
        EXPECT_EQ(r, c.result) << c.file;
        EXPECT_EQ(err, c.err) << c.file;
        EXPECT_TRUE(c.check()) << c.file;
    }
}

TEST_F(Cf, LongLineIsCutAt127)
{
    // A comment of 127 characters, then "text=red" on the same line: the cut
    // makes the tail a line of its own.
    std::string file = "#" + std::string(126, 'x') + "text=red\n";
    // The # and 126 x's make 127 characters, so the tail is exactly "text=red". A cut one
    // character earlier would leave "xtext=red" and one later "ext=red", both unknown keywords.
    auto [r, err] = Run(file);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(err, "");
    EXPECT_EQ(Settings.text, 4);

    // 200 characters: the first 127 and the rest are two lines for the parser.
    std::string title = "graphtitle=" + std::string(189, 't');
    // The title line has 11 + 189 = 200 characters. The first piece holds 116 t's after the equals
    // sign and is too long for a title. The other piece is 73 t's with no equals sign, hence the
    // second message.
    InitSettings();
    std::tie(r, err) = Run(title + "\n");
    EXPECT_EQ(r, 0);
    EXPECT_EQ(err, "glytab: graph title line too long: " + title.substr(0, 127) +
                       "\n"
                       "glytab: configuration line lacks `=': " +
                       title.substr(127) + "\n");

    // 127 and 126 characters before a CR LF: the line end is not text, even
    // when the cut falls between the CR and the LF.
    for (int n : {127, 126}) {
        // "tv=1," takes 5 characters, so the text before the CR is n long. With 127 the text alone
        // fills the piece and CR LF follows it. With 126 the CR is the 127th character and only
        // the LF is left over.
        std::string val(n - 5, 'v');
        InitSettings();
        std::tie(r, err) = Run("tv=1," + val + "\r\ntext=red\r\n");
        EXPECT_EQ(err, "") << n;
        EXPECT_EQ(r, 1) << n;
        // Comparing the whole value shows a CR that stayed at its end, and the colour shows that
        // the next line was still read properly.
        EXPECT_EQ(Settings.TitleVar[1], val) << n;
        EXPECT_EQ(Settings.text, 4) << n;
    }
}

TEST_F(Cf, TableCapacities)
{
    std::string groups, ranges;
    // Each group has a single member equal to its number, so a slot can be recognised by its
    // content. All eleven numbers are valid events, which leaves the full table as the only reason
    // for a refusal.
    for (int i = 1; i <= 11; i++)
        groups += "evtgrp=" + std::to_string(i) + "\n";
    for (int i = 1; i <= 7; i++)
        ranges += "range=" + std::to_string(i) + "-" + std::to_string(i + 1) + "\n";
    // One file fills both tables. The groups' overflow does not stop the reading, so the ranges
    // that follow are stored until their own table is full.
    auto [r, err] = Run(groups + ranges);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(err, "glytab: 10 event groups already defined: evtgrp=11\n"
                   "glytab: maximum (6) time ranges already defined: range=7-8\n");
    // Index 9 is the tenth and last group, with event 10. Index 5 is the sixth range, 6 to 7
    // o'clock, which starts at minute 360. The refused lines have overwritten neither.
    EXPECT_EQ(Settings.EvtGroups[9].members->evt, 10);
    EXPECT_EQ(Settings.Ranges[5].start, 6 * 60);
}

TEST_F(Cf, RefusedGroupTakesNoSlot)
{
    // Nine valid events come before the bad one, so the refusal happens when a list could already
    // exist. None of it may remain in the slot.
    auto [r, err] = Run("evtgrp=1 2 3 4 5 6 7 8 9 x\n");
    EXPECT_EQ(r, 0);
    EXPECT_EQ(Settings.EvtGroups[0].members, nullptr);
}

} // namespace
