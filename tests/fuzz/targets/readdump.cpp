// ReadDump on a whole file of any bytes, with the messages it shows
// answered by a key script: the file is always closed, every stored line
// fits a piece and nothing is left allocated beyond Count. A file read
// without a message, written back as a raw dump and read again, gives the
// same lines, title and meter.
// Input: one byte of answers (bit i: ESC at the i-th message, else a
// blank), one byte of options (bit 0 checksums on, bit 1 the title from
// the file), then the file.
#include "dump/buffer.h"
#include "dump/files.h"
#include "menus/dumpmenu.h"
#include "fuzz/fuzz.h"
#include "platform/safefile.h"
#include "base/settings.h"
#include "support/testcon.h"
#include <cstdio>
#include <vector>

static std::string Out;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzMuteStderr();
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    Out = std::string(dir) + "/glytab-fuzz-dump." + std::to_string(getpid());
    atexit([] { unlink(Out.c_str()); });
    return 0;
}

struct Held {
    std::vector<std::string> lines;
    std::string title;
    int meter;
};

static Held Take()
{
    Held h;
    for (int i = 0; i < DumpBuffer.Count; i++)
        h.lines.push_back(DumpBuffer.Lines[i]);
    h.title = Settings.GraphTitle;
    h.meter = DumpBuffer.DumpMeter;
    return h;
}

// Reads f; true when it ran to its end without waiting on a missing key.
static bool Read(FILE* f)
{
    EraseDump();
    DumpBuffer.DumpMeter = 0;
    DumpIn = f;
    bool whole = true;
    try {
        ReadDump();
    } catch (const ScriptEnd&) {
        whole = false;
        CloseDumpFiles();
    }
    FUZZ_CHECK(DumpIn == nullptr);
    FUZZ_CHECK(DumpBuffer.Count >= 0 && DumpBuffer.Count <= MaxDumpLines);
    for (int i = 0; i < MaxDumpLines; i++) {
        if (i < DumpBuffer.Count) {
            FUZZ_CHECK(DumpBuffer.Lines[i] != nullptr);
            FUZZ_CHECK(strlen(DumpBuffer.Lines[i]) <= 255);
        } else {
            FUZZ_CHECK(DumpBuffer.Lines[i] == nullptr);
        }
    }
    FUZZ_CHECK(FitsIn(Settings.GraphTitle, MaxTitle + 1));
    FUZZ_CHECK(FitsIn(Settings.DumpTitle, MaxTitle + 1));
    return whole;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    FuzzPc(1); // every answer is queued: a wait ends the run
    std::string keys;
    for (int i = 0; i < 8; i++)
        keys += (data[0] >> i) & 1 ? '\x1b' : ' ';
    TestKeys(keys.c_str());
    Settings.checksum = data[1] & 1;
    Settings.ttlIO = (data[1] >> 1) & 1;
    Settings.dump = 0;
    std::vector<uint8_t> file(data + 2, data + size);
    FILE* f = fmemopen(file.data(), file.size(), "rb");
    if (!f)
        return 0;
    bool whole = Read(f);
    bool quiet = whole && TestKeysLeft() == 8;
    // the lines as stored, through a raw file and back
    if (quiet && DumpBuffer.Count > 0) {
        Held first = Take();
        bool letterStart = false;
        for (const std::string& l : first.lines)
            letterStart |= l[0] == DumpBuffer.LineLetter;
        FUZZ_CHECK(SafeOpen(&DumpOut, Out.c_str()) == 0);
        WriteDump();
        FUZZ_CHECK(!SafeIsOpen(&DumpOut));
        bool again = Read(fopen(Out.c_str(), "rb"));
        // a stored line that starts with the line letter loses it when read
        if (again && TestKeysLeft() == 8 && !letterStart) {
            Held second = Take();
            FUZZ_CHECK(second.lines == first.lines);
            FUZZ_CHECK(second.meter == first.meter);
            if (Settings.ttlIO == 0)
                FUZZ_CHECK(second.title == first.title);
        }
    }
    EraseDump();
    return 0;
}
