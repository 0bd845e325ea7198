// glytab-export --xlsx: the workbook appears only when whole (an existing
// file stays as it was when the write fails), standard output stays empty,
// and the option's usage errors. What a spreadsheet reads from the cells is
// checked in tests/e2e/export_xlsx.sh.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "export/dumpfile.h"
#include "export/run.h"
#include "export/sheet.h"

namespace {

std::string Fixture(const char* name)
{
    return std::string(GLYTAB_SOURCE_DIR) + "/tests/fixtures/export/" + name;
}

std::string Slurp(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void Put(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::set<std::string> Names(const std::string& dir)
{
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.' || (e->d_name[1] && e->d_name[1] != '.'))
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

struct Scratch {
    std::string path;
    Scratch()
    {
        char t[] = "/tmp/xlsx_test.XXXXXX";
        path = mkdtemp(t);
    }
    ~Scratch()
    {
        std::string rm = "rm -rf '" + path + "'";
        EXPECT_EQ(system(rm.c_str()), 0);
    }
};

std::vector<Reading> Load(const char* name)
{
    setenv("TZ", "UTC0", 1);
    tzset();
    DumpReadings dump;
    std::string why;
    FILE* f = fopen(Fixture(name).c_str(), "rb");
    EXPECT_TRUE(f) << name;
    if (f) {
        EXPECT_EQ(ReadDumpFile(f, 0, &dump, &why), LoadOk) << why;
        fclose(f);
    }
    return dump.readings;
}

bool IsZip(const std::string& bytes) { return bytes.rfind("PK\x03\x04", 0) == 0; }

// Fails every write past a few bytes, as a full disk would, for as long as
// the object lives.
struct SizeLimit {
    rlimit old{};
    void (*oldSig)(int);
    SizeLimit()
    {
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit low = old;
        low.rlim_cur = 512;
        oldSig = signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &low);
    }
    ~SizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldSig);
    }
};

TEST(Xlsx, WrittenWholeOrNotAtAll)
{
    std::vector<Reading> readings = Load("pr_dmy_24_mmol.dmp");
    const std::string before = "the file that was there\n";
    enum { Missing, Present, Folder };
    struct {
        const char* what;
        const char* file; // in the scratch folder
        int target;       // what is there before
        bool limit;       // writes fail after 512 bytes
        bool ok;
        const char* why; // the start of why, for a failure
    } cases[] = {
        {"a new file", "new.xlsx", Missing, false, true, ""},
        {"an existing file replaced", "old.xlsx", Present, false, true, ""},
        {"a folder not replaced", "dir.xlsx", Folder, false, false, "a folder"},
        {"no such folder", "none/x.xlsx", Missing, false, false, "No such file or directory"},
        {"a write failing midway", "old.xlsx", Present, true, false, "File too large"},
        {"a new file failing midway", "new.xlsx", Missing, true, false, "File too large"},
    };
    for (const auto& c : cases) {
        Scratch dir;
        std::string path = dir.path + "/" + c.file;
        if (c.target == Present)
            Put(path, before);
        if (c.target == Folder)
            mkdir(path.c_str(), 0755);
        std::set<std::string> had = Names(dir.path);
        std::string why;
        bool ok;
        {
            SizeLimit* limit = c.limit ? new SizeLimit : nullptr;
            ok = WriteSheet(readings, path.c_str(), &why);
            delete limit;
        }
        EXPECT_EQ(ok, c.ok) << c.what << ": " << why;
        if (c.ok) {
            EXPECT_TRUE(IsZip(Slurp(path))) << c.what;
            had.insert(c.file);
        } else {
            EXPECT_NE(why, "") << c.what;
            EXPECT_EQ(why.rfind(c.why, 0), 0u) << c.what << ": " << why;
            if (c.target == Present) {
                EXPECT_EQ(Slurp(path), before) << c.what;
            }
        }
        // No temporary is left beside it.
        EXPECT_EQ(Names(dir.path), had) << c.what;
    }
}

TEST(Xlsx, CommandLine)
{
    Scratch dir;
    std::string file = dir.path + "/out.xlsx";
    std::string dmp = Fixture("bad_lines.dmp");
    struct {
        std::vector<std::string> args;
        int status;
        const char* err; // the start of standard error
        bool written;
    } cases[] = {
        // The records that are left, the lines left out said as for the CSV.
        {{"--xlsx", file, dmp}, 1, "glytab-export: ", true},
        {{"--xlsx=" + file, Fixture("ot_dmy_24_mmol.dmp")}, 0, "", true},
        {{"--json", "--xlsx", file, dmp},
         2,
         "glytab-export: give one of --csv, --json and --xlsx\n",
         false},
        {{"--xlsx", file, "--csv", dmp},
         2,
         "glytab-export: give one of --csv, --json and --xlsx\n",
         false},
        {{dmp, "--xlsx"}, 2, "glytab-export: --xlsx needs a file\nusage:", false},
        {{"--xlsx", dir.path + "/none/x.xlsx", dmp}, 2, "", false},
        {{"--xlsx", file, Fixture("no_header.dmp")}, 2, "glytab-export: ", false},
    };
    for (const auto& c : cases) {
        unlink(file.c_str());
        setenv("TZ", "UTC0", 1);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "glytab-export");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string out, err;
        int status = RunExport(int(args.size()), argv.data(), &out, &err);
        std::string what = c.args[0] + " " + c.args.back();
        EXPECT_EQ(status, c.status) << what << "\n" << err;
        EXPECT_EQ(out, "") << what;
        EXPECT_EQ(err.rfind(c.err, 0), 0u) << what << "\n" << err;
        EXPECT_EQ(access(file.c_str(), F_OK) == 0, c.written) << what;
    }
    // A failed write names the file and why, after what the loader said.
    std::string bad = dir.path + "/none/x.xlsx";
    std::vector<std::string> args = {"glytab-export", "--xlsx", bad, dmp};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    std::string out, err;
    RunExport(4, argv.data(), &out, &err);
    std::string want = "glytab-export: can't write " + bad + ": No such file or directory\n";
    ASSERT_GE(err.size(), want.size());
    EXPECT_EQ(err.substr(err.size() - want.size()), want);
}

} // namespace
