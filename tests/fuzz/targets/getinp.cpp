// The line editor on any key script, against a model of its rules
// (always inserting, Backspace, Del, arrows, Ctrl-U, Enter, ESC, the size
// limit): the buffer always holds the model's text within its size, the
// answer is its length at Enter and 0 at ESC, and the row shows the
// prompt and exactly that text.
// Input: the buffer size (1-80), the column and a default flag, then the
// keys (0 and the next byte: an extended key).
#include "fuzz/fuzz.h"
#include "platform/console/console.h"
#include "support/testcon.h"
#include "ui/getinp.h"
#include <algorithm>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzMuteStderr();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    int bufSize = data[0] % 80 + 1, col = data[1] % 60 + 1;
    const char* deflt = (data[1] & 0x80) && bufSize > 10 ? "glytab.dmp" : nullptr;
    FuzzPc(1); // every key is queued: a wait ends the run
    // the model, fed the same keys
    std::string text = deflt ? deflt : "";
    size_t idx = text.size(), widest = text.size();
    int answer = -1;
    for (size_t i = 2; i < size && answer < 0; i++) {
        int k = data[i];
        if (k == 0) {
            if (i + 1 >= size)
                break;
            int scan = data[++i];
            TestExt(scan);
            if (scan == 75 && idx > 0)
                idx--;
            else if (scan == 77 && idx < text.size())
                idx++;
            else if (scan == 83 && idx < text.size())
                text.erase(idx, 1);
            continue;
        }
        TestKey(k);
        if (k == 13)
            answer = int(text.size());
        else if (k == 27)
            answer = 0;
        else if (k == 8 && idx > 0)
            text.erase(--idx, 1);
        else if (k == 21)
            text.clear(), idx = 0;
        else if (((k >= 32 && k <= 126) || k >= 128) && int(text.size()) < bufSize - 1)
            text.insert(idx++, 1, char(k));
        widest = std::max(widest, text.size());
    }
    std::vector<char> buf(size_t(bufSize), 'x');
    int r = -1;
    try {
        r = GetInp(19, col, "Name?", deflt, buf.data(), bufSize);
    } catch (const ScriptEnd&) {
    }
    FUZZ_CHECK(FitsIn(buf.data(), size_t(bufSize)));
    FUZZ_CHECK(text == buf.data());
    FUZZ_CHECK(r == answer);
    int start = col + 6;
    std::string row = TestRow(19);
    if (start - 1 + int(widest) <= 80) {
        FUZZ_CHECK(row.substr(size_t(col - 1), 5) == "Name?");
        FUZZ_CHECK(row.substr(size_t(start - 1), text.size()) == text);
        std::string rest = row.substr(size_t(start - 1) + text.size());
        FUZZ_CHECK(rest.find_first_not_of(' ') == std::string::npos);
    }
    return 0;
}
