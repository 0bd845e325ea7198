// Histories for the export and dump tests: dumps made or read from the
// fixtures, added with AddDownload, and the two programs run as functions.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "history/db.h"
#include "support/tempdir.h"

struct TestDump {
    bool profile = false;
    std::string header;
    std::vector<std::string> lines; // stored form, with their checksums
};

// tests/fixtures/export/<name>
std::string ExportFixture(const char* name);
// The lines as the dump buffer stores them (a line letter dropped).
TestDump ReadTestDump(const std::string& path);
// The dump as a raw file holds it (CR LF lines).
std::string DumpFileText(const TestDump& d);

// A line with its checksum, for line letter 'P' or 'I' (index 0: the header).
std::string WithSum(char letter, const std::string& text, int index);
// A One Touch II dump of the given record texts (before their checksum).
TestDump MakeDump(const char* serial, const char* dateFmt, const std::vector<std::string>& recs);

// Adds d as a download; offset: the clock offset, or no offset when absent.
void AddTestDownload(Db& db, const TestDump& d, const char* pcTime,
                     const int64_t* offset = nullptr);

struct RunOut {
    int status = 0;
    std::string out, err;
};
RunOut RunHist(const std::string& db, const std::vector<std::string>& args);
RunOut RunExp(const std::vector<std::string>& args);

// A scratch folder, removed with the object: the tests' TempDir, its path
// as a string.
struct ScratchDir {
    TempDir dir{"glytab-hexp"};
    std::string path = dir.str();
};
void WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);
