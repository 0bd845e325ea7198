// One configuration line through the keyword lookup and its handler, as
// the configuration reader splits it: the settings keep their invariants
// whatever the line, and a file name a handler took reads back as given.
#include "fuzz/fuzz.h"
#include "fuzz/settingscheck.h"
#include "shell/cfkeys.h"
#include "base/progname.h"
#include "base/settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzMuteStderr();
    ProgName = "glytab";
    FuzzFreshSettings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string line = FuzzText(data, size);
    if (line.size() > 127)
        line.resize(127);
    size_t eq = line.find('=');
    if (eq == std::string::npos)
        return 0;
    std::string key = line.substr(0, eq);
    while (!key.empty() && key.back() == ' ')
        key.pop_back();
    const char* value = line.c_str() + eq + 1;
    while (*value == ' ')
        value++;
    int k = FindCfKey(key.c_str());
    FUZZ_CHECK(k == CfKeyUnknown || k == CfKeyAmbiguous || (k >= 0 && k < NumCfKeys));
    if (k < 0)
        return 0;
    int r = CfKeys[k].handler(line.c_str(), value);
    FUZZ_CHECK(r == 0 || r == 1);
    CheckSettings();
    if (r == 1) {
        if (CfKeys[k].handler == CfRdumpname)
            FUZZ_CHECK(strcmp(Settings.rdumpname, value) == 0);
        if (CfKeys[k].handler == CfGraphname)
            FUZZ_CHECK(strcmp(Settings.graphname, value) == 0);
    }
    FuzzFreshSettings();
    return 0;
}
