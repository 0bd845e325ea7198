// Common set-up of the dump scenario tests.
#include "support/scen.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dump/buffer.h"
#include "dump/files.h"
#include "menus/dumpmenu.h"
#include "meter/status.h"
#include "select/range.h"
#include "serial/port.h"

namespace fs = std::filesystem;

// The port is closed before SimDetachAll frees the meter behind its line, and TestStart comes
// after both, so the new machine starts without either.
void DumpScen::Restart()
{
    CloseDumpFiles();
    ClosePort();
    SimDetachAll();
    TestStart();
    ClearStatus();
    EraseDump();
    DumpBuffer.FirstRec = 0;
    CurRange = 0;
}

void DumpScen::SetUp()
{
    Restart();
    oldCwd = fs::current_path().string();
    // A writable array, since mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/dumptest.XXXXXX";
    dir = mkdtemp(tmpl);
    fs::current_path(dir);
}

void DumpScen::TearDown()
{
    CloseDumpFiles();
    EraseDump();
    ClosePort();
    SimDetachAll();
    TestStop();
    // Steps out of the scratch folder before deleting it, so that the process is not left in a
    // directory that is gone.
    fs::current_path(oldCwd);
    fs::remove_all(dir);
}

std::string ReadAll(const std::string& path)
{
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream f(path, std::ios::binary);
    f << text;
}

bool Exists(const std::string& path) { return fs::exists(path); }

std::string Fixture(const std::string& name)
{
    return ReadAll(std::string(GLYTAB_SOURCE_DIR) + "/tests/fixtures/dump/" + name);
}

std::string BufferText()
{
    std::string s;
    for (int i = 0; i < DumpBuffer.Count; ++i) {
        // The newline goes in front of each line but the first, so there is none at the end and an
        // empty buffer gives "".
        if (i)
            s += '\n';
        s += DumpBuffer.Lines[i];
    }
    return s;
}

std::string Centred(const std::string& text)
{
    // Column counted from 1: 10 characters give (80 - 10) / 2 + 1 = 36, so 35 blanks go in front.
    // Text of 79 characters or more gets none.
    int col = (80 - int(text.size())) / 2 + 1;
    return std::string(col > 1 ? col - 1 : 0, ' ') + text;
}
