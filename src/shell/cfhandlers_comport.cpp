// The comport/port keyword: "n[,irqN][,address]" with an optional comment
// after the address.
#include "shell/cfkeys.h"
#include "base/convert.h"
#include "base/settings.h"

// Reads the port value from left to right and stores each part in Settings as soon as it is
// accepted, so an error further on leaves the earlier parts set. For "2,irq5,2f8" comport becomes
// 1, irq 5 and portaddr 0x2f8. Parts left off the end keep their settings.
static const char* SkipBlanks(const char* p)
{
    while (*p == ' ')
        p++;
    return p;
}

int CfComport(const char* line, const char* value)
{
    static const char Syntax[] = "%s: port command syntax error: %s\n";
    const char* p = value;
    if (*p < '1' || *p > '4')
        return CfRefuse("%s: illegal port number: %s\n", line);
    Settings.comport = (int16_t)(*p - '1');
    p = SkipBlanks(p + 1);
    if (*p == 0)
        return 1;
    if (*p != ',')
        return CfRefuse(Syntax, line);
    p = SkipBlanks(p + 1);

    if (AsciiEqN(p, "irq", 3)) {
        char d = p[3];
        if (d != '3' && d != '4' && d != '5' && d != '7')
            return CfRefuse("%s: IRQ not 3, 4, 5, or 7: %s\n", line);
        Settings.irq = (int16_t)(d - '0');
        p = SkipBlanks(p + 4);
        if (*p == 0)
            return 1;
        if (*p != ',')
            return CfRefuse(Syntax, line);
        p = SkipBlanks(p + 1);
    }

    unsigned addr = 0;
    int digits = 0;
    for (; *p && *p != ' ' && *p != '#' && *p != '\t'; p++) {
        int h = HexDigit(*p & 0xff);
        // Four digits at most keep the address within 16 bits. With none at all, as in "1,", addr
        // stays 0 and selects the BIOS address.
        if (h < 0 || ++digits > 4)
            return CfRefuse("%s: illegal port address: %s\n", line);
        addr = addr * 16 + (unsigned)h;
    }
    Settings.portaddr = (uint16_t)addr;
    return 1;
}
