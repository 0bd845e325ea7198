// The line input editor: always inserting, screen and text kept in step.
#include "ui/getinp.h"
#include "platform/console/console.h"
#include "platform/idle.h"
#include "ui/keys.h"
#include "base/exitprog.h"
#include "ui/screen.h"
#include "platform/printable.h"
#include <cstdio>
#include <cstring>

// Rewrites the text from index i to its end.
static void Rewrite(int row, int start, const char* buf, int i, int len)
{
    ConGoto(row, start + i);
    for (int k = i; k < len; k++)
        ConPutc((unsigned char)buf[k]);
}

// Edits buf directly and keeps 0 <= idx <= len <= size - 1, with a zero at buf[len], after every
// key. ESC returns 0 but does not put the old text back in buf.
int GetInp(int row, int col, const char* prompt, const char* deflt, char* buf, int size)
{
    DispPrompt("ESC - exit; RETURN - accept; CTRL-U - erase; BKSP, DELETE, arrow keys - edit.");
    ClrLine(row, 1);
    PutAt(row, col, prompt);
    // One blank follows the prompt: at column 1 a prompt of 5 characters puts the text at column
    // 7.
    int start = col + (int)strlen(prompt) + 1;
    int len = 0, idx = 0;
    if (deflt && *deflt) {
        int dl = (int)strlen(deflt);
        // One byte is kept for the terminator: a size of 5 takes a default of 4 characters.
        if (dl > size - 1) {
            fprintf(stderr, "GetInp: default (\"%s\") too long", Printable(deflt).c_str());
            ExitProg(1);
        }
        if (deflt != buf)
            memmove(buf, deflt, (size_t)dl + 1);
        // Editing starts behind the default's last character.
        len = idx = dl;
        PutAt(row, start, buf);
    } else {
        buf[0] = 0;
    }
    ConGoto(row, start + idx);
    ConCursor(true);

    int result = 0;
    for (;;) {
        KeyPress key = WaitKey();
        int k = key.code; // as typed: the text takes its case
        if (key.ext) {
            if (k == KeyLeft) {
                if (idx == 0)
                    Bell();
                else
                    idx--;
            } else if (k == KeyRight) {
                if (idx == len)
                    Bell();
                else
                    idx++;
            } else if (k == KeyDel) {
                if (idx < len) {
                    // The count takes the terminator along: in "abcd" with idx 1, three bytes
                    // ("cd" and the zero) move down, giving "acd".
                    memmove(buf + idx, buf + idx + 1, (size_t)(len - idx));
                    len--;
                    // The text is now one character shorter, so without clearing first its old
                    // last character would stay on the screen.
                    ClrLine(row, start + idx);
                    Rewrite(row, start, buf, idx, len);
                }
            } else {
                Bell();
            }
        } else if (k == KeyEnter) {
            result = len;
            break;
        } else if (k == KeyEsc) {
            result = 0;
            break;
        } else if (k == KeyBksp) {
            if (idx > 0) {
                // Removes the character before the cursor: "abc" with idx 2 moves "c" and the zero
                // to index 1, giving "ac".
                memmove(buf + idx - 1, buf + idx, (size_t)(len - idx + 1));
                idx--;
                len--;
                ClrLine(row, start + idx);
                Rewrite(row, start, buf, idx, len);
            }
        } else if (k == KeyCtrlU) {
            len = idx = 0;
            buf[0] = 0;
            ClrLine(row, start);
        } else if ((k >= 32 && k <= 126) || k >= 128) {
            // 128-255: the code page 437 letters and signs the keyboard gives
            if (len >= size - 1) {
                Bell();
            } else {
                // Opens a gap at idx, terminator included: "ac" with idx 1 and a typed b becomes
                // "abc". The longer text covers the old one, so no clearing is needed.
                memmove(buf + idx + 1, buf + idx, (size_t)(len - idx + 1));
                buf[idx] = (char)k;
                len++;
                Rewrite(row, start, buf, idx, len);
                idx++;
            }
        } else {
            Bell();
        }
        // Clearing and rewriting leave the console's cursor elsewhere, so it is put back at idx
        // after each key.
        ConGoto(row, start + idx);
    }
    ConCursor(false);
    return result;
}
