// The message screens about dump lines: checksum mismatch, bad header,
// wrong record count.
#include <cstdio>
#include <cstring>
#include <string>

#include "dump/buffer.h"
#include "dump/dumpline.h"
#include "dump/dumpmsg.h"
#include "ui/screen.h"

std::string Showable(const char* text)
{
    std::string s(text);
    for (char& c : s)
        if (c == 7 || c == 10 || c == 13)
            c = '?';
    return s;
}

// The detail comes from the shared CksumDetail, so call this right after the VfyCksum that failed.
// Index 0 is the header's line, which is why it has its own wording.
std::string CksumErrText(int index)
{
    char head[160];
    if (index == 0)
        snprintf(head, sizeof head, "Checksum doesn't match for dump header record.  %s",
                 CksumDetail);
    else
        snprintf(head, sizeof head, "Checksum doesn't match for dump record %d.  %s", index,
                 CksumDetail);
    return head;
}

// Stricter than Showable: whatever lies outside blank to '~' becomes '?', and the text is cut at
// 256 characters.
std::string CksumLineShown(int index)
{
    std::string shown;
    const char* line = DumpBuffer.Lines[index];
    for (size_t i = 0; line[i] && i < 256; ++i) {
        unsigned char c = (unsigned char)line[i];
        shown += (c < ' ' || c > '~') ? '?' : char(c);
    }
    return shown;
}

int ShowCksumErr(int kind, int index)
{
    std::string head = CksumErrText(index), shown = CksumLineShown(index);
    return DispMsg(12, CenterCol(head.c_str()), head.c_str(), 14, CenterCol(shown.c_str()),
                   shown.c_str(), kind);
}

int ShowBadHdr(const char* hdr)
{
    std::string h = Showable(hdr);
    return DispMsg(12, 30, "Bad dump header line:", 14, CenterCol(h.c_str()), h.c_str(), 1);
}

std::string LenErrText()
{
    char expected[sizeof DumpBuffer.BadCount];
    // BadCount holds a count the header parser refused, shown as the meter wrote it; Expected has
    // no usable number in that case.
    if (DumpBuffer.BadCount[0])
        snprintf(expected, sizeof expected, "%s", DumpBuffer.BadCount);
    else
        snprintf(expected, sizeof expected, "%d", DumpBuffer.Expected);
    // The extra 64 bytes hold the 52 fixed characters and an int of up to 11.
    char msg[sizeof expected + 64];
    snprintf(msg, sizeof msg, "Dump length incorrect: %s records expected, %d received.", expected,
             DumpBuffer.Count - 1);
    return msg;
}

int ShowLenErr()
{
    std::string msg = LenErrText();
    return DispMsg(12, 11, msg.c_str(), 0, 0, nullptr, 0);
}
