#include "meter/clockread.h"

#include "meter/exchange.h"

int ReadClockReply(char* buf, int size)
{
    buf[0] = '\0';
    if (!SendCmd("DMF", 'F'))
        return 0;
    // SendCmd ate the letter; the rest of the line follows
    int n = RdLine(buf + 1, size - 1);
    if (n <= 0) {
        buf[0] = '\0';
        return 0;
    }
    buf[0] = 'F';
    return 1;
}
