// A reading's identifier: a name-based UUID of its group and copy.
#include "export/ident.h"

#include <cstdio>
#include <iterator>

#include "export/sha1.h"
#include "reading/identity.h"

const char kReadingUuidNamespace[] = "7775ec1b-273c-45c9-bd70-5922bab4b7ab";

// Any change to this text, even to its punctuation, changes every UUID, and sites would take
// readings they already hold for new ones.
std::string ReadingIdentText(const Reading& r, int copy)
{
    // the wall time written out rather than as seconds, so that the text
    // reads for what it is; no field holds a '|' (serials are digits and
    // letters)
    ReadingKey k = KeyOf(r);
    WallTime t = WallFromSeconds(k.when);
    char buf[160];
    snprintf(buf, sizeof buf, "|%04d-%02d-%02dT%02d:%02d:%02d|%s|%d|%d|%lld|%d", t.y, t.mo, t.d,
             t.h, t.mi, t.s, ReadingKindName(k.kind), k.event, k.insulinType, (long long)k.measure,
             copy);
    return k.serial + buf;
}

static int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string NameUuid(const std::string& ns, const std::string& name)
{
    std::string bytes;
    for (size_t i = 0; i < ns.size(); ++i) {
        if (ns[i] == '-')
            continue;
        // A missing second digit counts as bad, as does a hyphen inside a pair; either way the
        // result is empty.
        int hi = HexDigit(ns[i]), lo = i + 1 < ns.size() ? HexDigit(ns[i + 1]) : -1;
        if (hi < 0 || lo < 0)
            return "";
        bytes += char(hi << 4 | lo);
        ++i;
    }
    if (bytes.size() != 16)
        return "";
    bytes += name;
    unsigned char d[20];
    Sha1(bytes.data(), bytes.size(), d);
    // Only the high four bits are replaced, so 0xa7 becomes 0x57. The UUID uses the first 16 of
    // SHA-1's 20 bytes.
    d[6] = (unsigned char)((d[6] & 0x0f) | 0x50); // version 5
    d[8] = (unsigned char)((d[8] & 0x3f) | 0x80); // the RFC's variant
    std::string out;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        char h[3];
        snprintf(h, sizeof h, "%02x", d[i]);
        out += h;
    }
    return out;
}

std::string ReadingUuid(const Reading& r, int copy)
{
    return NameUuid(kReadingUuidNamespace, ReadingIdentText(r, copy));
}

// Two readings of one group, the first with times 2, get first copies 0 and 2. Feed each reading
// once, in the same order, or the numbers shift.
int TakeCopies(CopyCounter* c, const Reading& r)
{
    ReadingKey k = KeyOf(r);
    if (k.when > c->latest)
        c->latest = k.when;
    const int64_t week = 7 * 86400;
    // Old groups are cleared out only once more than 64 are held, which spares short runs the
    // scan.
    if (c->next.size() > 64)
        for (auto it = c->next.begin(); it != c->next.end();)
            it = it->first.when < c->latest - week ? c->next.erase(it) : std::next(it);
    // A group not seen before starts at 0, the value a new map entry gets.
    int& n = c->next[k];
    int first = n;
    n += r.times > 0 ? r.times : 1;
    return first;
}
