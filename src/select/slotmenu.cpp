// SlotMenu: the loop of the filter, group and range menus.
#include "select/slotmenu.h"
#include "platform/console/console.h"
#include "ui/screen.h"
#include <cstdio>

// Draws the menu; the number of slots in use, and the row below it where
// a command asks its questions.
static int Draw(const SlotMenuDef& m, int* entryRow)
{
    ConClear();
    DispPrompt(PromptEsc);
    int used = 0;
    for (int n = m.first; n <= m.last; n++)
        used += m.inUse(n);
    int row = 3;
    if (used)
        PutAt(row++, m.col, m.heading);
    int cur = m.current();
    for (int n = m.first; n <= m.last; n++)
        if (m.inUse(n))
            m.show(n, n == cur ? '>' : ' ', m.col, &row);
    if (used && m.deleteText)
        PutAt(row++, m.col, m.deleteText);
    PutAt(row++, m.col, m.newText);
    if (cur >= 0) {
        char text[80];
        snprintf(text, sizeof text, m.stopFmt, cur);
        PutAt(row++, m.col, text);
    }
    PutAt(row, m.col, "X - eXit");
    *entryRow = row + 2;
    if (m.meterType)
        DispMeterType();
    return used;
}

void SlotMenu(const SlotMenuDef& m)
{
    for (;;) {
        int entryRow;
        int used = Draw(m, &entryRow);
        int key = WaitKey().upper;
        int n = m.slotOf(key);
        if (key == KeyEsc || key == 'X')
            return;
        if (n >= 0) {
            if (n >= m.first && n <= m.last && m.inUse(n))
                m.use(n);
            else if (m.freeSlotRings)
                Bell();
        } else if (key == 'D' && used && m.remove)
            m.remove(entryRow);
        else if (key == 'N')
            m.define(entryRow, used);
        else if (key != 'S' || !m.stop())
            Bell();
    }
}
