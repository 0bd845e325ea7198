// Printing through a CUPS scheduler of the test's own, to a raw queue whose
// device is a socket this test holds: what arrives is what was printed.
#include "report/print.h"
#include "support/cupsd.h"
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Limit in milliseconds for each wait on a listener: a job is only queued when the print call
// returns, and its bytes arrive later.
constexpr int kJobMs = 10000;

// A file that cannot be opened gives an empty string, not an error, so a caller has to check for
// that.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary that closes at the end of the statement, so the bytes are on file
// before anyone prints them.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A one-page PDF whose image holds every byte value, and more than one of
// the printer's write chunks: a changed, dropped or added byte shows.
std::string SmallPdf()
{
    // These must agree with the /Width and /Height written out in the image object below.
    const int w = 256, h = 300;
    std::string pixels;
    // 7 is odd, so i * 7 runs through all 256 values in each row, and i / w shifts the row by its
    // number: row 0 starts 0, 7, 14 and row 1 starts 1, 8, 15. A lost row therefore shows too.
    for (int i = 0; i < w * h; ++i)
        pixels += static_cast<char>((i * 7 + i / w) & 0xff);
    const std::string draw = "q 256 0 0 300 100 400 cm /Im Do Q";
    // The object number is the index plus one, so the order here must fit the references such as 4
    // 0 R.
    std::vector<std::string> objs = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
        "/Resources << /XObject << /Im 4 0 R >> >> /Contents 5 0 R >>",
        "<< /Type /XObject /Subtype /Image /Width 256 /Height 300 /ColorSpace /DeviceGray "
        "/BitsPerComponent 8 /Length " +
            std::to_string(pixels.size()) + " >>\nstream\n" + pixels + "\nendstream",
        "<< /Length " + std::to_string(draw.size()) + " >>\nstream\n" + draw + "\nendstream",
    };
    std::string pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < objs.size(); ++i) {
        // Taken before the object is appended, so it is the offset of its "N 0 obj" line, as the
        // xref table needs.
        at.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objs[i] + "\nendobj\n";
    }
    std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objs.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t off : at) {
        char line[24];
        // An xref entry must be exactly 20 bytes, which the space before the newline makes up;
        // with the terminator it fits in 24.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objs.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

class PrintTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A machine without a usable scheduler skips the test, while a listener that did not open
        // fails it.
        std::string why;
        if (!cupsd.Start(&why))
            GTEST_SKIP() << "no CUPS scheduler of the test's own: " << why;
        ASSERT_TRUE(printer.Ok());
    }

    // A raw queue: no filter, the device gets the job's bytes as they came.
    void AddQueue(const std::string& name, const std::string& uri, bool accepting = true)
    {
        // lpadmin reads -E after -p as enable and accept jobs; before -p it would ask for
        // encryption. Without it the new queue rejects jobs.
        std::vector<std::string> args = {"lpadmin", "-p", name, "-v", uri, "-m", "raw"};
        if (accepting)
            args.push_back("-E");
        std::string out;
        // A failed ASSERT leaves only this helper; the test is marked failed but its body goes on.
        ASSERT_EQ(cupsd.Run(args, &out), 0) << out;
    }

    void SetDefault(const std::string& name)
    {
        std::string out;
        ASSERT_EQ(cupsd.Run({"lpadmin", "-d", name}, &out), 0) << out;
    }

    TestCupsd cupsd;
    RawListener printer;
};

TEST_F(PrintTest, ThePdfArrivesByteForByte)
{
    // With a listener for each queue, a job sent to the wrong one leaves the expected device
    // without data and Receive fails.
    RawListener second;
    ASSERT_TRUE(second.Ok());
    struct Case {
        const char* what;
        const char* name; // nullptr: the default destination
        RawListener* device;
    } cases[] = {{"default destination", nullptr, &printer}, {"named printer", "second", &second}};
    AddQueue("first", printer.Uri());
    AddQueue("second", second.Uri());
    SetDefault("first");
    const std::string pdf = SmallPdf();
    const std::string path = cupsd.Root() + "/report.pdf";
    WriteFile(path, pdf);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        ASSERT_TRUE(PrintReport(path, c.name, &why)) << why;
        std::string got;
        ASSERT_TRUE(c.device->Receive(kJobMs, &got)) << "nothing came to the printer";
        // Size and content are checked apart, so that a mismatch does not print some 77,000 binary
        // bytes.
        EXPECT_EQ(got.size(), pdf.size());
        EXPECT_TRUE(got == pdf) << "the queue changed the PDF";
    }
}

TEST_F(PrintTest, NoPrinterIsFalseWithTheReason)
{
    struct Case {
        const char* what;
        bool queues;
        const char* name;
        const char* file; // under the scheduler's root
        const char* why;  // part of the reason
    } cases[] = {
        {"no printer at all", false, nullptr, "report.pdf", ""},
        {"printers, none the default", true, nullptr, "report.pdf", ""},
        {"unknown printer", true, "nosuch", "report.pdf", ""},
        {"printer not accepting jobs", true, "shut", "report.pdf", "shut"},
        {"unreadable file", true, "report", "missing.pdf", "missing.pdf"},
    };
    WriteFile(cupsd.Root() + "/report.pdf", SmallPdf());
    // The order matters: the first case needs both queues gone, and the later ones create them. No
    // default is ever set here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        if (c.queues) {
            AddQueue("report", printer.Uri());
            AddQueue("shut", printer.Uri(), false);
        } else {
            // The status is ignored because the queues may not exist yet.
            cupsd.Run({"lpadmin", "-x", "report"}, &out);
            cupsd.Run({"lpadmin", "-x", "shut"}, &out);
        }
        std::string why;
        EXPECT_FALSE(PrintReport(cupsd.Root() + "/" + c.file, c.name, &why));
        EXPECT_FALSE(why.empty());
        // An empty c.why is found in any string, so those cases ask only for some reason.
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        // and nothing was left queued
        ASSERT_EQ(cupsd.Run({"lpstat", "-W", "all", "-o"}, &out), 0) << out;
        // With -W all, lpstat lists finished jobs as well as waiting ones, so a job that was
        // created and then cancelled would also show.
        EXPECT_EQ(out, "");
    }
}

// The graph menu's printer files are the printer's own language: a raw
// queue passes them on untouched with lp's -o raw.
TEST_F(PrintTest, GraphPrinterFilesPrintRawWithLp)
{
    AddQueue("dotmatrix", printer.Uri());
    for (const char* name : {"epson_lpp11.grf", "pcl4_lpp81.grf", "ppds_lpp12_nopage.grf"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(GLYTAB_SOURCE_DIR) + "/tests/fixtures/graph/" + name;
        const std::string file = ReadFile(path);
        // Without this, a fixture that cannot be read would be compared as an empty string.
        ASSERT_FALSE(file.empty());
        std::string out;
        ASSERT_EQ(cupsd.Run({"lp", "-d", "dotmatrix", "-o", "raw", path}, &out), 0) << out;
        std::string got;
        // Each job is taken off the listener before the next is sent, so that two files cannot run
        // together.
        ASSERT_TRUE(printer.Receive(kJobMs, &got));
        EXPECT_TRUE(got == file) << "sent " << file.size() << " bytes, got " << got.size();
    }
}

} // namespace
