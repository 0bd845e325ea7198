// The two text-file line readers side by side: the configuration file's
// (127-character pieces, a CR left at a piece's end dropped, empty lines
// skipped) and the raw dump file's (255-character pieces, every CR that
// does not end a line kept as text), on the same inputs.
#include <cstdlib>
#include <string>
#include <vector>

#include "base/progname.h"
#include "base/settings.h"
#include "dump/buffer.h"
#include "dump/files.h"
#include "platform/dosfile.h"
#include "support/scen.h"
#include "shell/config.h"

namespace {

using Lines = std::vector<std::string>;
using LineReaders = DumpScen;

// A message's text with the control bytes it shows as \xHH put back.
std::string Unshown(const std::string& msg)
{
    std::string out;
    for (size_t i = 0; i < msg.size(); i++) {
        if (msg.compare(i, 2, "\\x") == 0 && i + 4 <= msg.size()) {
            out += (char)std::stoi(msg.substr(i + 2, 2), nullptr, 16);
            i += 3;
        } else {
            out += msg[i];
        }
    }
    return out;
}

// The lines ReadCf saw: with no '=' in the text each one is echoed back
// in its "lacks `='" message.
Lines CfLines(const std::string& path)
{
    setenv("GLYTAB", path.c_str(), 1);
    testing::internal::CaptureStderr();
    ReadCf();
    std::string err = testing::internal::GetCapturedStderr();
    unsetenv("GLYTAB");
    static const std::string Lead = "glytab: configuration line lacks `=': ";
    Lines out;
    for (size_t at = 0; at < err.size();) {
        size_t nl = err.find('\n', at);
        std::string msg = err.substr(at, nl - at);
        out.push_back(msg.compare(0, Lead.size(), Lead) == 0 ? Unshown(msg.substr(Lead.size()))
                                                             : "?" + msg);
        at = nl == std::string::npos ? err.size() : nl + 1;
    }
    return out;
}

// The lines ReadDump stored after a bad header line that is passed over.
Lines DumpLines(const std::string& path)
{
    Settings.checksum = 0;
    TestKeysWhenShown("Bad dump header line:", " ");
    DumpIn = DosOpen(path.c_str(), "r");
    if (!DumpIn)
        return {"?"};
    ReadDump();
    Lines out;
    for (int i = 0; i < DumpBuffer.Count; i++)
        out.push_back(DumpBuffer.Lines[i]);
    return out;
}

TEST_F(LineReaders, SameInputs)
{
    ProgName = "glytab";
    const std::string a126(126, 'a'), a127(127, 'a'), a255(255, 'a');
    struct {
        const char* what;
        std::string text;
        Lines cf, dump;
    } cases[] = {
        {"LF", "ab\ncd\n", {"ab", "cd"}, {"ab", "cd"}},
        {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}, {"ab", "cd"}},
        {"mixed line ends", "ab\r\ncd\nef\r\n", {"ab", "cd", "ef"}, {"ab", "cd", "ef"}},
        {"lone CR inside a line", "ab\rcd\n", {"ab\rcd"}, {"ab\rcd"}},
        {"lone CR before CR LF", "ab\r\r\n", {"ab"}, {"ab\r"}},
        {"lone CR at the end of the file", "ab\r", {"ab"}, {"ab\r"}},
        {"only a CR", "\r", {""}, {"\r"}},
        {"CR at the end of a 127-character piece", a126 + "\rx\n", {a126, "x"}, {a126 + "\rx"}},
        {"CR after a 127-character piece", a127 + "\rx\n", {a127, "\rx"}, {a127 + "\rx"}},
        {"CR LF split after 126", a126 + "\r\n", {a126}, {a126}},
        {"127 characters", a127 + "\r\n" + "x\r\n", {a127, "x"}, {a127, "x"}},
        {"128 characters", a127 + "b\n", {a127, "b"}, {a127 + "b"}},
        {"254 characters", a127 + a127 + "\r\n", {a127, a127}, {a127 + a127}},
        {"255 characters then LF", a255 + "\nx\n", {a127, a127, "a", "x"}, {a255, "x"}},
        {"256 characters", a255 + "b\r\n", {a127, a127, "ab"}, {a255, "b"}},
        {"CR at the end of a 255-character piece",
         std::string(254, 'a') + "\rx\n",
         {a127, a127, "\rx"},
         {std::string(254, 'a') + "\r", "x"}},
        {"CR after a 255-character piece", a255 + "\rx\n", {a127, a127, "a\rx"}, {a255, "\rx"}},
        {"no final line end", "ab\ncd", {"ab", "cd"}, {"ab", "cd"}},
        {"empty lines", "\n\r\nab\n\n", {"ab"}, {"", "", "ab", ""}},
        {"empty file", "", {}, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll("t.cf", c.text);
        EXPECT_EQ(CfLines(dir + "/t.cf"), c.cf);
        Restart();
        WriteAll("t.dmp", "header\n" + c.text);
        EXPECT_EQ(DumpLines("t.dmp"), c.dump);
        EXPECT_EQ(TestKeysLeft(), 0);
    }
}

} // namespace
