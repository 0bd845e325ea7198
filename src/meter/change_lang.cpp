// The language menu of the change-status screen.
#include "meter/change.h"
#include "meter/detect.h"
#include "meter/ops.h"
#include "ui/keys.h"
#include "meter/status.h"
#include "base/settings.h"
#include "ui/screen.h"
#include <cstring>

// Builds the language menu for the current meter model, waits for one of its keys and sends that
// character as the L setting through ChangeSetting. The rows come from the common table plus a
// tail for the model. The key tests in ChgLanguage are written apart from the tables, so a
// language added to one must be added to the other.
static const MenuItem LangCommon[] = {
    {2, 32, "Change Language"},
    {4, 24, "0 - English       1 - Spanish"},
    {6, 24, "2 - French        3 - Italian"},
    {8, 24, "4 - Dutch         5 - Portuguese"},
    {10, 24, "6 - Swedish       7 - German"},
};
static const MenuItem LangOneTouch[] = {
    {12, 24, "8 - Symbolic"},
};
static const MenuItem LangProfile[] = {
    {12, 24, "8 - Symbolic      9 - Danish"},    {14, 24, "A = Finnish       B - Norwegian"},
    {16, 24, "C - Polish        D - Hungarian"}, {18, 24, "E - Turkish       F - Czech"},
    {20, 24, "G - Greek         H - Russian"},   {22, 24, "J - British"},
};

int ChgLanguage()
{
    enum {
        NCommon = sizeof LangCommon / sizeof LangCommon[0],
        NProfile = sizeof LangProfile / sizeof LangProfile[0]
    };
    // Room for the longer Profile tail and the end entry: 5 + 6 + 1 = 12.
    MenuItem menu[NCommon + NProfile + 1];
    bool oneTouch = Settings.meter == MeterOneTouch;
    int n = 0;
    for (const MenuItem& m : LangCommon)
        menu[n++] = m;
    if (oneTouch)
        menu[n++] = LangOneTouch[0];
    else
        for (const MenuItem& m : LangProfile)
            menu[n++] = m;
    menu[n] = {0, 0, nullptr};

    int ch;
    for (;;) {
        DispMenu(menu, PromptEsc);
        KeyPress key = WaitKey();
        int k = key.upper;
        // ESC gives 1, since 0 would make ChangeStatus leave its screen too.
        if (!key.ext && k == KeyEsc)
            return 1;
        if (!key.ext && k >= '0' && k <= '8') {
            ch = k;
            break;
        }
        if (!key.ext && !oneTouch && (k == '9' || (k >= 'A' && k <= 'H') || k == 'J')) {
            ch = k;
            break;
        }
        Bell();
    }
    return ChangeSetting(ScreenAsk(), 'L', ch) == OpOk;
}
