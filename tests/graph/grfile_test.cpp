// The character graph file, byte for byte.
#include "graph/drawgraph.h"
#include "graph/graphtest.h"
#include "graph/grfile.h"
#include "graph/title.h"
#include "dump/files.h"
#include "platform/process.h"
#include "platform/safefile.h"
#include "shell/cfkeys.h"
#include "base/exitprog.h"
#include "base/settings.h"
#include "support/testcon.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace {

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Fixture(const char* name)
{
    return std::string(GLYTAB_SOURCE_DIR) + "/tests/fixtures/graph/" + name;
}

// Four readings of a One Touch II: three Regular (above gmax, between the
// levels, below gmin) and a check solution.
std::vector<std::string> Four()
{
    return {
        Rec("03/29/96", "21:10:00   ", "  250 ", 9),
        Rec("03/30/96", "08:25:00   ", "  100 ", 0),
        Rec("03/30/96", "12:00:00   ", "C 112 ", 0),
        Rec("03/30/96", "18:40:00   ", "   60 ", 10),
    };
}

class GraphFile : public ::testing::Test {
  protected:
    std::string path;
    void SetUp() override
    {
        TestStart();
        NoChoices();
        Settings.meter = 1;
        // one file per process: ctest runs the cases side by side
        path = std::string(GLYTAB_BINARY_DIR) + "/gf" + std::to_string(getpid()) + ".grf";
        unlink(path.c_str());
    }
    void TearDown() override
    {
        unlink(path.c_str());
        TestStop();
    }
    std::string Write()
    {
        EXPECT_EQ(SafeOpen(&GraphOut, path.c_str()), 0);
        DrawGraph(GraphToFile);
        EXPECT_FALSE(SafeIsOpen(&GraphOut));
        return Slurp(path);
    }
};

TEST_F(GraphFile, Fixtures)
{
    struct Case {
        const char* printer;
        int lpp;
        int pgctdisp;
        const char* fixture;
    } cases[] = {
        {"epson", 11, 1, "epson_lpp11.grf"},
        {"pcl4", 81, 1, "pcl4_lpp81.grf"},
        {"ppds", 12, 0, "ppds_lpp12_nopage.grf"},
    };
    for (const Case& c : cases) {
        LoadDump(Four());
        ASSERT_EQ(CfPrinter("printer", c.printer), 1);
        Settings.lpp = static_cast<int16_t>(c.lpp);
        Settings.pgctdisp = static_cast<int16_t>(c.pgctdisp);
        strcpy(TitleExp, "Readings of March");
        std::string got = Write();
        if (getenv("GLYTAB_WRITE_FIXTURES"))
            std::ofstream(Fixture(c.fixture), std::ios::binary) << got;
        EXPECT_EQ(got, Slurp(Fixture(c.fixture))) << c.fixture;
    }
}

TEST_F(GraphFile, PagesAndControlStrings)
{
    LoadDump(Four());
    ASSERT_EQ(CfPrinter("printer", "epson"), 1);
    Settings.lpp = 11;
    TitleExp[0] = '\0';
    std::string f = Write();
    // before-graph bytes first, the after-graph bytes FF ESC '@' last
    EXPECT_EQ(f.substr(0, 10), "\x1b"
                               "0\x1bt1\x1b"
                               "7\x1bx1");
    EXPECT_EQ(f.substr(f.size() - 3), "\f\x1b@");
    // page 1 starts with an empty line, later pages with a form feed line;
    // an empty title leaves "Page  1:  " alone
    EXPECT_EQ(f.substr(10, 14), "\r\nPage  1:  \r\n");
    EXPECT_NE(f.find("\f\r\nPage  4:  \r\n"), std::string::npos);
    EXPECT_EQ(f.find("Page  5:"), std::string::npos);
    // every line ends in CR LF: no bare LF
    for (size_t i = 0; i < f.size(); i++)
        if (f[i] == '\n') {
            ASSERT_EQ(f[i - 1], '\r') << i;
        }
    // 4 pages of 12 lines each
    size_t lines = 0;
    for (char ch : f)
        lines += ch == '\n';
    EXPECT_EQ(lines, 48u);

    Settings.lpp = 81;
    Settings.pgctdisp = 0;
    strcpy(TitleExp, "T");
    f = Write();
    EXPECT_EQ(f.substr(10, 17), "\r\n          T\r\n\r\n");
    EXPECT_EQ(f.find('\f'), f.size() - 3); // one page: no form feed but the printer's
}

TEST_F(GraphFile, SeventyOneRecordLinesAPage)
{
    std::vector<std::string> recs;
    for (int k = 0; k < 72; k++)
        recs.push_back(Rec("03/30/96", "08:25:00   ", "  100 "));
    LoadDump(recs);
    CfPrinter("printer", "epson");
    std::string f = Write();
    size_t lines = 0, page2 = f.find("Page  2:");
    for (size_t i = 0; i < page2; i++)
        lines += f[i] == '\n';
    EXPECT_EQ(lines, 82u + 1u); // page 1: lpp + 1 lines; then page 2's form feed line
    EXPECT_EQ(f.find("Page  3:"), std::string::npos);
}

TEST_F(GraphFile, NothingSelectedGivesOnlyTheControlStrings)
{
    ASSERT_EQ(CfPrinter("printer", "ppds"), 1);
    LoadDump({});
    EXPECT_EQ(Write(), std::string("\x1b"
                                   "0"
                                   "\f\x1b[K\x01\x00\x06\x04",
                                   10));
    // with no control strings at all the file is empty
    free(Settings.aftergraph);
    free(Settings.beforegraph);
    Settings.aftergraph = Settings.beforegraph = nullptr;
    EXPECT_EQ(Write(), "");
}

// A bad line stops the graph, at ESC or any other key: an existing file
// keeps its graph, and where there was none an empty file is made.
TEST_F(GraphFile, BadLineKeepsAnExistingFile)
{
    const struct {
        const char* key;
        bool existed;
        const char* left;
    } cases[] = {
        {" ", true, "old graph"},
        {"\x1b", true, "old graph"},
        {" ", false, ""},
        {"\x1b", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.existed ? "file existed" : "new file") + ", key " +
                     (c.key[0] == 27 ? "ESC" : "space"));
        unlink(path.c_str());
        ASSERT_EQ(CfPrinter("printer", "epson"), 1);
        LoadDump({Rec("03/30/96", "08:25:00   ", "  100 "), "not a record"});
        if (c.existed)
            std::ofstream(path) << "old graph";
        TestKeysWhenShown("not a record", c.key);
        EXPECT_EQ(Write(), c.left);
        EXPECT_TRUE(TestShows("Bad dump line:"));
        EXPECT_EQ(access(path.c_str(), F_OK), 0);
        EXPECT_EQ(TestKeysLeft(), 0);
        // and no temporary is left beside it
        std::string base = path.substr(path.rfind('/') + 1);
        for (const auto& e : std::filesystem::directory_iterator(GLYTAB_BINARY_DIR))
            EXPECT_NE(e.path().filename().string().rfind("." + base + ".", 0), 0u) << e.path();
    }
}

TEST_F(GraphFile, WriteErrorIsShownNamingTheFile)
{
    {
        std::ofstream(path) << "old graph";
    }
    LoadDump({Rec("03/30/96", "08:25:00   ", "  100 ")});
    ASSERT_EQ(SafeOpen(&GraphOut, path.c_str()), 0);
    // a full disk under the temporary file
    fclose(GraphOut.fp);
    GraphOut.fp = fopen("/dev/full", "w");
    ASSERT_NE(GraphOut.fp, nullptr);
    TestKeysWhenShown("Can't write", " ");
    DrawGraph(GraphToFile);
    EXPECT_TRUE(TestShows(("Can't write " + path).c_str()));
    EXPECT_FALSE(SafeIsOpen(&GraphOut));
    EXPECT_EQ(Slurp(path), "old graph");
}

TEST_F(GraphFile, RawGraphCharacters)
{
    CfPrinter("printer", "epson");
    LoadDump({Rec("03/30/96", "08:25:00   ", "  100 ")});
    Settings.bar = 0; // a NUL bar still lands in the file
    Settings.line = 0xB3;
    Settings.intersection = 0xD8;
    std::string f = Write();
    size_t at = f.find("100.0", f.find("08:25"));
    ASSERT_NE(at, std::string::npos);
    // 60 to 250 is not the axis here: lo 70, hi 110, step 40/47
    std::string bar = f.substr(at + 5, f.find('\r', at) - at - 5);
    EXPECT_EQ(bar.substr(0, 3), std::string("  \xD8", 3)); // gmin at the axis start
    EXPECT_EQ(bar[3], '\0');
    EXPECT_EQ(bar.back(), '\xB3');
}

// At the exit the files' step closes the dump's files and the graph file
// both: neither target is made.
TEST_F(GraphFile, ExitAbandonsTheDumpAndGraphFilesBoth)
{
    std::string dumpPath = path + ".dmp";
    OnExit(ExitFiles, CloseDumpFiles);
    ASSERT_EQ(SafeOpen(&DumpOut, dumpPath.c_str()), 0);
    ASSERT_EQ(OpenGraphFile(path.c_str()), 0);
    EXPECT_THROW(ExitProg(1), ProgExit);
    EXPECT_FALSE(SafeIsOpen(&DumpOut));
    EXPECT_FALSE(SafeIsOpen(&GraphOut));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(dumpPath));
}

} // namespace
