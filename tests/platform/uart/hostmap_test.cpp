// Which device each COM port gets, against a fake /dev and /sys tree:
// the variables, ttyS ports with and without a UART, and USB adapters.
#include "platform/bios.h"
#include "platform/uart/hostfactory.h"
#include "platform/pc.h"
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Each case builds a throwaway directory with dev and sys trees, points the port mapping at it and
// compares the device of all four COM ports with a list. A Tree describes what the host has; Build
// turns it into files, links and environment variables and resets the PC, and Map reads the
// outcome back. Build needs the directory that SetUp makes. The roots and variables belong to the
// whole process, so TearDown has to clear them before another case runs.
struct Tree {
    std::vector<int> uarts;        // ttyS with a UART; ttyS0-3 exist either way
    std::vector<std::string> ttys; // ttyUSB*, ttyACM* nodes
    std::vector<std::pair<std::string, std::string>> links; // by-id name, tty
    std::vector<std::pair<int, std::string>> env;           // GLYTAB_COMn (1-4), path under dev
};

class HostMapTest : public testing::Test {
  protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array.
        char tmpl[] = "/tmp/glytab-mapXXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        root = tmpl;
    }
    void TearDown() override
    {
        // A variable left set would claim its port in the next case too.
        for (int i = 1; i <= 4; i++)
            unsetenv(("GLYTAB_COM" + std::to_string(i)).c_str());
        SetHostRoots(nullptr, nullptr);
        SetHostLineFactory(nullptr);
        PcReset();
        std::string cmd = "rm -rf '" + root + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
    }
    // A node here is an empty regular file. A failed assertion returns from Touch alone, and Build
    // carries on.
    void Touch(const std::string& p)
    {
        FILE* f = fopen(p.c_str(), "w");
        ASSERT_TRUE(f);
        fclose(f);
    }
    void Build(const Tree& t)
    {
        std::string dev = root + "/dev", sys = root + "/sys";
        // Parents come before children, because mkdir makes one level at a time.
        for (const char* d :
             {"/dev", "/dev/serial", "/dev/serial/by-id", "/sys", "/sys/class", "/sys/class/tty"})
            mkdir((root + d).c_str(), 0755);
        // All four nodes exist in every case, so only the type file tells the ports apart: with
        // uarts {1}, ttyS1 gets 4 and the others 0.
        for (int i = 0; i < 4; i++) {
            Touch(dev + "/ttyS" + std::to_string(i));
            std::string d = sys + "/class/tty/ttyS" + std::to_string(i);
            mkdir(d.c_str(), 0755);
            bool uart = std::find(t.uarts.begin(), t.uarts.end(), i) != t.uarts.end();
            FILE* f = fopen((d + "/type").c_str(), "w");
            fprintf(f, "%d\n", uart ? 4 : 0);
            fclose(f);
        }
        for (const std::string& n : t.ttys)
            Touch(dev + "/" + n);
        // The target is relative to the link's own folder: ../../ttyUSB0 climbs from
        // dev/serial/by-id to dev.
        for (const auto& l : t.links)
            ASSERT_EQ(
                symlink(("../../" + l.second).c_str(), (dev + "/serial/by-id/" + l.first).c_str()),
                0);
        for (const auto& e : t.env)
            setenv(("GLYTAB_COM" + std::to_string(e.first)).c_str(), (dev + "/" + e.second).c_str(),
                   1);
        // The roots are set once the tree and variables are complete, and before the reset, so the
        // state checked afterwards comes from this case.
        SetHostRoots(dev.c_str(), sys.c_str());
        SetHostLineFactory(nullptr);
        PcReset();
    }
    // COM1-COM4 as paths under the fake /dev ("-" for none).
    std::vector<std::string> Map()
    {
        std::vector<std::string> out;
        std::string dev = root + "/dev/";
        for (int i = 0; i < 4; i++) {
            std::string p = HostDevicePath(i);
            // rfind from position 0 is a prefix test; a path outside the fake dev stays whole and
            // so shows up in a mismatch.
            out.push_back(p.empty() ? "-" : p.rfind(dev, 0) == 0 ? p.substr(dev.size()) : p);
        }
        return out;
    }
    std::string root;
};

TEST_F(HostMapTest, PortsFromVariablesUartsAndAdapters)
{
    const std::string usbA = "usb-A_Serial_1-if00-port0", usbB = "usb-B_Serial_2-if00-port0";
    // Linked adapters are expected in order of link name, so usbA on ttyUSB1 precedes usbB on
    // ttyUSB0. Unlinked ones go by number, ttyUSB2 before ttyUSB10, which a plain text sort would
    // reverse.
    const struct {
        const char* what;
        Tree tree;
        std::vector<std::string> com;
    } cases[] = {
        {"nothing", {}, {"-", "-", "-", "-"}},
        {"ttyS0 with a UART", {{0}, {}, {}, {}}, {"ttyS0", "-", "-", "-"}},
        {"ttyS1 only", {{1}, {}, {}, {}}, {"-", "ttyS1", "-", "-"}},
        {"one adapter",
         {{}, {"ttyUSB0"}, {{usbA, "ttyUSB0"}}, {}},
         {"serial/by-id/" + usbA, "-", "-", "-"}},
        {"an adapter without a link", {{}, {"ttyACM0"}, {}, {}}, {"ttyACM0", "-", "-", "-"}},
        {"three adapters around a UART",
         {{0}, {"ttyUSB0", "ttyUSB1", "ttyACM0"}, {{usbB, "ttyUSB0"}, {usbA, "ttyUSB1"}}, {}},
         {"ttyS0", "serial/by-id/" + usbA, "serial/by-id/" + usbB, "ttyACM0"}},
        {"numbers in order",
         {{}, {"ttyUSB10", "ttyUSB2", "ttyACM1"}, {}, {}},
         {"ttyUSB2", "ttyUSB10", "ttyACM1", "-"}},
        {"a variable takes its port",
         {{},
          {"ttyUSB0", "ttyUSB1", "pts-x"},
          {{usbA, "ttyUSB0"}, {usbB, "ttyUSB1"}},
          {{2, "pts-x"}}},
         {"serial/by-id/" + usbA, "pts-x", "serial/by-id/" + usbB, "-"}},
        {"an adapter named by a variable is not used twice",
         {{}, {"ttyUSB0", "ttyUSB1"}, {{usbA, "ttyUSB0"}, {usbB, "ttyUSB1"}}, {{1, "ttyUSB0"}}},
         {"ttyUSB0", "serial/by-id/" + usbB, "-", "-"}},
        {"a variable over a UART",
         {{0, 1}, {}, {}, {{1, "missing"}}},
         {"missing", "ttyS1", "-", "-"}},
    };
    for (const auto& c : cases) {
        // The framework has already run SetUp once, so that directory is removed first; its final
        // TearDown pairs with the last SetUp here.
        TearDown();
        SetUp();
        Build(c.tree);
        EXPECT_EQ(Map(), c.com) << c.what;
        // the BIOS table lists the ports whose device is there
        for (int i = 0; i < 4; i++) {
            // A port whose variable names an absent file keeps that path in the map but gets no
            // BIOS entry.
            bool there = c.com[i] != "-" && c.com[i] != "missing";
            EXPECT_EQ(peekw(0x40, 2 * i) != 0, there) << c.what << " COM" << i + 1;
        }
    }
}

// A replugged adapter is looked for under its by-id link, whatever name
// the kernel gives it.
TEST_F(HostMapTest, AdapterKeepsItsLink)
{
    Build({{}, {"ttyUSB0", "ttyS9"}, {{"usb-A", "ttyUSB0"}}, {}});
    std::string dev = root + "/dev";
    // The link is found from the node, a link gives itself, and a node without a link or a missing
    // one gives an empty string.
    EXPECT_EQ(HostStableLink(dev + "/ttyUSB0"), dev + "/serial/by-id/usb-A");
    EXPECT_EQ(HostStableLink(dev + "/serial/by-id/usb-A"), dev + "/serial/by-id/usb-A");
    EXPECT_EQ(HostStableLink(dev + "/ttyS9"), "");
    EXPECT_EQ(HostStableLink(dev + "/none"), "");
}

} // namespace
