// The command line through the option parser (on top of a configuration):
// any arguments either end the program through its usage text with status
// 0 or 1, or leave settings within their invariants with the levels in
// order; the scanner never runs past the arguments.
// Input: the arguments, separated by NUL bytes.
#include "fuzz/fuzz.h"
#include "fuzz/settingscheck.h"
#include "platform/process.h"
#include "shell/options.h"
#include "base/progname.h"
#include "base/settings.h"
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzMuteStderr();
    ProgName = "glytab";
    PlatExitThrows(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> args{"glytab"};
    std::string cur;
    for (size_t i = 0; i < size && args.size() < 40; i++) {
        if (data[i] == 0) {
            args.push_back(cur);
            cur.clear();
        } else {
            cur += char(data[i]);
        }
    }
    if (!cur.empty() && args.size() < 40)
        args.push_back(cur);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = int(args.size());

    FuzzFreshSettings();
    bool ended = false;
    try {
        ProcOpts(argc, argv.data(), 0);
    } catch (const ProgExit& e) {
        FUZZ_CHECK(e.status == 0 || e.status == 1);
        ended = true;
    }
    FUZZ_CHECK(OptInd >= 1 && OptInd <= argc);
    CheckSettings();
    if (!ended) {
        FUZZ_CHECK(Settings.aftergraph != nullptr);
        if (Settings.gmin != 0 && Settings.gmax != 0)
            FUZZ_CHECK(Settings.gmin < Settings.gmax);
    }
    return 0;
}
