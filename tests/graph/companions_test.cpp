// Profile graphs with companion entries, byte for byte against a fixture,
// and the companions found through the graph's index the same as by a scan
// of the buffer, on lines that test where the two could part.
#include "graph/drawgraph.h"
#include "graph/graphtest.h"
#include "graph/compindex.h"
#include "graph/grfile.h"
#include "graph/recrow.h"
#include "dump/dumpline.h"
#include "dump/files.h"
#include "meter/detect.h"
#include "platform/safefile.h"
#include "shell/cfkeys.h"
#include "base/settings.h"
#include "support/testcon.h"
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

// Readings with their companions before and after them, more than two at
// one moment, seconds given and left out (the rows drop ":00", the walk
// does not), a day in another case, a reading that stops at '?', insulin
// types without a name, and companions with no reading of their own.
std::vector<std::string> Mixed()
{
    return {
        Rec("03/29/96", " 9:10:00 PM", "I 030 ", 0, "FRI"),
        Rec("03/29/96", " 9:10:00 PM", "  250 ", 9, "FRI"),
        Rec("03/29/96", " 9:10:00 PM", "I  4.5 ", 0, "fri"),
        Rec("03/30/96", " 8:25:00 AM", "  134 ", 2),
        Rec("03/30/96", " 8:25:00 AM", "I  12 ", 1),
        Rec("03/30/96", " 8:25:00 AM", "I 045 ", 0),
        Rec("03/30/96", " 8:25:00 AM", "I  20 ", 3),
        Rec("03/30/96", " 8:25 AM", "I  2.5 ", 0),
        Rec("03/30/96", " 8:25 AM", "  140 ", 4),
        Rec("03/30/96", " 9:00:00 AM", "I  7? ", 1),
        Rec("03/30/96", " 9:00:00 AM", "I  08 ", 13),
        Rec("03/30/96", " 9:00:00 AM", "  150 ", 9),
        Rec("03/30/96", " 9:00:00 AM", "C 112 ", 0),
        Rec("03/30/96", "12:00:00 PM", "I  10 ", 15),
        Rec("03/31/96", "12:00:00 PM", "  120 ", 0, "SUN"),
        Rec("03/31/96", " 6:00:00 PM", "I 1.5 ", 0, "SUN"),
        Rec("03/31/96", " 6:00:00 PM", "MM 6.1", 0, "SUN"),
    };
}

class Companions : public ::testing::Test {
  protected:
    std::string path;
    void SetUp() override
    {
        TestStart();
        NoChoices();
        Settings.meter = MeterProfile;
        path = std::string(GLYTAB_BINARY_DIR) + "/comp" + std::to_string(getpid()) + ".grf";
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
        return Slurp(path);
    }
};

TEST_F(Companions, ProfileGraphFileMatchesTheFixture)
{
    std::string fixture = std::string(GLYTAB_SOURCE_DIR) + "/tests/fixtures/graph/profile_comp.grf";
    LoadDump(Mixed(), MeterProfile);
    ASSERT_EQ(CfPrinter("printer", "epson"), 1);
    std::string got = Write();
    if (getenv("GLYTAB_WRITE_FIXTURES"))
        std::ofstream(fixture, std::ios::binary) << got;
    EXPECT_EQ(got, Slurp(fixture));
}

// Every selected row, built inside the graph's index and by the scan.
TEST_F(Companions, IndexFindsWhatTheScanFinds)
{
    std::vector<std::string> big;
    for (int k = 0; k < 60; k++) {
        char t[16];
        snprintf(t, sizeof t, "%2d:%02d:00 AM", 1 + k % 12, k % 7 * 5);
        big.push_back(Rec("03/30/96", t, k % 3 ? "I  12 " : "  101 ", k % 16));
    }
    std::vector<std::string> mixed = Mixed();
    for (std::vector<std::string>* recs : {&mixed, &big}) {
        for (int meter : {MeterUnknown, MeterProfile}) {
            LoadDump(*recs, MeterProfile);
            Settings.meter = static_cast<int16_t>(meter);
            ASSERT_EQ(PrepareGraph(), 0);
            int scanComp = SelMaxComp;
            int scanMeter = Settings.meter;
            std::vector<std::string> scanRows;
            for (int i = 0; i < SelCount; i++) {
                int P;
                scanRows.push_back(RecordRow(SelList[i], SelMaxComp, &P));
            }
            Settings.meter = static_cast<int16_t>(meter);
            CompIndexOpen();
            ASSERT_EQ(PrepareGraph(), 0);
            EXPECT_EQ(SelMaxComp, scanComp);
            EXPECT_EQ(Settings.meter, scanMeter);
            for (int i = 0; i < SelCount; i++) {
                int P;
                EXPECT_EQ(RecordRow(SelList[i], SelMaxComp, &P), scanRows[i]) << i;
            }
            CompIndexClose();
        }
    }
}

} // namespace
