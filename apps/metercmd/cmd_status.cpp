// status and set: the meter's settings read as the Inspect screen reads
// them, and changed with the Change screen's answers and ranges.
#include "cmds.h"
#include "run.h"
#include "session.h"

#include "base/convert.h"
#include "base/settings.h"
#include "meter/change.h"
#include "meter/ops.h"
#include "meter/status.h"

#include <cstdio>
#include <cstring>

namespace {

// A setting: its name here, the Inspect key that reads it, the field it
// shows, whether only a Profile has it, whether it is a number.
struct Item {
    const char* name;
    char key;
    // Points into MeterStatus, so the table shows whatever was read last and needs no update of
    // its own.
    char* field;
    bool profileOnly;
    // Lets the JSON output write the value without quotes.
    bool number = false;
};

// The order here is the order in which status prints, and the names are also those that set
// accepts.
const Item Items[] = {
    {"beeper", 'B', MeterStatus.Beeper, false},
    {"calibration", 'C', MeterStatus.CalCode, false, true},
    {"date_format", 'D', MeterStatus.DateFmt, false},
    {"event_averages", 'E', MeterStatus.EvtAverages, true},
    {"insulin_prompt", 'I', MeterStatus.InsulinPrompt, true},
    {"data_marker", 'K', MeterStatus.DataMarker, true, true},
    {"language", 'L', MeterStatus.Language, false},
    {"translation", 'A', MeterStatus.XlatLang, true},
    {"comm_mode", 'M', MeterStatus.CommMode, false},
    {"punctuation", 'P', MeterStatus.Punct, false},
    {"baud_rate", 'R', MeterStatus.MeterBaud, false, true},
    {"serial", 'S', MeterStatus.SerialNo, true},
    {"time_format", 'T', MeterStatus.TimeFmt, false},
    {"units", 'U', MeterStatus.Units, false},
    {"version", 'V', MeterStatus.SwVersion, true},
};

// The pointer is into the fixed table and stays valid; null means no such name.
const Item* Find(const std::string& name)
{
    for (const Item& i : Items)
        if (name == i.name)
            return &i;
    return nullptr;
}

std::string Trim(const char* t)
{
    std::string s(t);
    size_t b = s.find_first_not_of(' ');
    // Only blanks are cut, and a text of nothing else gives "". For "  MG " b is 2 and the last
    // other character is at 3, so two characters are kept.
    return b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The value as Inspect shows it: languages by name.
std::string Shown(const Item& i)
{
    // Compares addresses, not text: it asks whether the item is one of the two language fields.
    if (i.field == MeterStatus.Language || i.field == MeterStatus.XlatLang)
        return LangName(i.field);
    return Trim(i.field);
}

std::string Json(const std::string& s)
{
    std::string o = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\')
            o += char('\\'), o += char(c);
        else if (c < 0x20) {
            char b[8];
            snprintf(b, sizeof b, "\\u%04x", c);
            o += b;
        } else
            o += char(c);
    }
    return o + "\"";
}

// The meter made ready (its model known) before the first question.
int Model(MeterSession& s)
{
    MeterAsk a = SessionAsk(s);
    return a.ready(a.ctx, 1) ? MeterDone : OpFailed(s, OpStopped, "");
}

const ChangeQuestion* QuestionFor(char key)
{
    for (const ChangeQuestion& q : ChangeQuestions)
        if (q.key == key)
            return &q;
    return nullptr;
}

// The value character ChangeSetting takes for the Change screen's answer
// v on a meter of the model (prof), or -1 with why when it is no answer
// there.
int ValueFor(const Item& i, const std::string& v, bool prof, std::string* why)
{
    if (const ChangeQuestion* q = QuestionFor(i.key)) {
        // The result is the character '0' or '1', not the number.
        int value = AsciiEq(v.c_str(), q->ans0) ? '0' : AsciiEq(v.c_str(), q->ans1) ? '1' : -1;
        if (value < 0)
            *why = std::string(i.name) + ": " + q->prompt + " (" + q->ans0 + " or " + q->ans1 +
                   "), not " + v;
        return value;
    }
    if (i.key == 'C' || i.key == 'K') {
        bool cal = i.key == 'C';
        int n = AnswerNum(v.c_str());
        int lo = cal ? 1 : 0, hi = cal ? 16 : 250;
        // The search for a digit refuses words even if AnswerNum should make 0 of them, which is
        // in range for the data marker.
        if (n < lo || n > hi || v.find_first_of("0123456789") == std::string::npos) {
            *why = std::string(i.name) + ": " +
                   (cal ? "1 through 16?" : "New-data-marker (0 through 250)?") + ", not " + v;
            return -1;
        }
        // The calibration code goes as one character counted from '0': 1 gives '0', 10 gives '9',
        // 11 gives 'A' and 16 gives 'F'. The data marker is returned as the number itself.
        return cal ? "0123456789ABCDEF"[n - 1] : n;
    }
    // the language: its key on the language screen, or its name
    int ch = 0;
    // Clearing bit 0x20 on both sides makes a one-letter key match in either case.
    for (const LangEntry& e : LangTab)
        if (AsciiEq(v.c_str(), e.name) || (v.size() == 1 && (v[0] & ~0x20) == (e.cmd & ~0x20)))
            ch = e.cmd;
    // A meter that is no Profile takes only the languages with keys '0' to '8'; another match is
    // dropped and reported like an unknown name.
    if (!prof && !(ch >= '0' && ch <= '8'))
        ch = 0;
    if (!ch) {
        *why = "language: " + v + " is not one of the meter's";
        return -1;
    }
    return ch;
}

} // namespace

bool ParseStatus(const Args& a, StatusOpts* o, std::string* why)
{
    for (const std::string& s : a) {
        if (s != "--json") {
            *why = "status: unknown argument: " + s;
            return false;
        }
        o->json = true;
    }
    return true;
}

int RunStatus(MeterSession& s, const StatusOpts& o, FILE* out)
{
    if (int st = Model(s))
        return st;
    MeterAsk a = SessionAsk(s);
    bool prof = Settings.meter == MeterProfile;
    // The translation is read once here, so the loop below skips the read for 'A' and only shows
    // the field.
    if (prof)
        if (int r = ReadSetting(a, 'A'))
            return OpFailed(s, r, "DMS?");
    // The output is gathered and written at the end, so a read that fails midway prints no partial
    // result.
    std::string text = o.json ? "{" : "";
    for (const Item& i : Items) {
        if (i.profileOnly && !prof)
            continue;
        if (i.key != 'A')
            if (int r = ReadSetting(a, i.key))
                return OpFailed(s, r, i.name);
        std::string v = Shown(i);
        // A value goes out bare only if it is marked as a number and is all digits; stol then
        // drops leading zeros, which JSON does not allow, so "007" becomes 7. Anything else, an
        // empty value too, is quoted.
        bool digits = !v.empty() && v.find_first_not_of("0123456789") == std::string::npos;
        if (o.json)
            text += (text.size() > 1 ? "," : "") + Json(i.name) + ":" +
                    (i.number && digits ? std::to_string(std::stol(v)) : Json(v));
        else
            text += std::string(i.name) + "=" + Shown(i) + "\n";
    }
    if (o.json)
        text += "}\n";
    fputs(text.c_str(), out);
    Summary(s, "status: read from %s", SessionPort(s).c_str());
    return MeterDone;
}

bool ParseSet(const Args& a, SetOpts* o, std::string* why)
{
    if (a.empty()) {
        *why = "set needs NAME=VALUE";
        return false;
    }
    for (const std::string& s : a) {
        // Splits at the first '=', so the value may hold more of them. Without one, name is the
        // whole text and may well be a known setting, which is why eq is tested as well.
        size_t eq = s.find('=');
        std::string name = s.substr(0, eq);
        const Item* i = Find(name);
        if (eq == std::string::npos || !i) {
            *why = "set: not a setting: " + s;
            return false;
        }
        // as the Change screen says it
        if (i->key == 'M') {
            *why = "Changing the communications mode is not permitted.";
            return false;
        }
        if (i->key == 'R') {
            *why = "Changing the baud rate is not permitted.";
            return false;
        }
        // Turned away before ValueFor, which treats a key with no question and no number range as
        // the language.
        if (i->key == 'A' || i->key == 'S' || i->key == 'V') {
            *why = name + " cannot be changed";
            return false;
        }
        // what no model would take is refused before the line is opened
        if (ValueFor(*i, s.substr(eq + 1), true, why) < 0)
            return false;
        // The value is kept as typed, because the character to send is worked out again once the
        // model is known.
        o->items.emplace_back(name, s.substr(eq + 1));
    }
    return true;
}

namespace {

// One setting changed as the Change screen changes it; 0 done.
int SetOne(MeterSession& s, const Item& i, const std::string& v, bool prof)
{
    if (i.profileOnly && !prof) {
        Say(s, "%s: a One Touch II has no such setting", i.name);
        return MeterUsage;
    }
    std::string why;
    // ParseSet checked the value as for a Profile; with the real model a language can still be
    // refused here.
    int value = ValueFor(i, v, prof, &why);
    if (value < 0) {
        Say(s, "%s", why.c_str());
        return MeterUsage;
    }
    std::string what = std::string(i.name) + "=" + v;
    if (int r = ChangeSetting(SessionAsk(s), i.key, value))
        return OpFailed(s, r, what.c_str());
    return MeterDone;
}

} // namespace

int RunSet(MeterSession& s, const SetOpts& o, FILE* out)
{
    if (int st = Model(s))
        return st;
    bool prof = Settings.meter == MeterProfile;
    // Settings are changed in the order given and the first failure ends the run. Those before it
    // stay changed and have been printed already.
    for (const auto& [name, value] : o.items) {
        // Find cannot give null here as long as the items come from ParseSet, which keeps only
        // names it has found.
        const Item& i = *Find(name);
        if (int st = SetOne(s, i, value, prof))
            return st;
        fprintf(out, "%s=%s\n", i.name, Shown(i).c_str());
    }
    Summary(s, "set: %zu setting%s changed on %s", o.items.size(), o.items.size() == 1 ? "" : "s",
            SessionPort(s).c_str());
    return MeterDone;
}
