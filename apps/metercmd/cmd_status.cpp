// status and set: the meter's settings read as the Inspect screen reads
// them, and changed with the Change screen's answers and ranges.
#include "cmds.h"
#include "run.h"
#include "session.h"

#include "base/convert.h"
#include "base/settings.h"
#include "meter/change.h"
#include "meter/detect.h"
#include "meter/exchange.h"
#include "meter/status.h"

#include <cstdio>
#include <cstring>

namespace {

// A setting: its name here, the Inspect key that reads it, the field it
// shows, whether only a Profile has it.
struct Item {
    const char* name;
    char key;
    // Points into the global MeterStatus, so the table needs no update: a reading or change stored
    // there is what Shown gives next.
    char* field;
    bool profileOnly;
};

// The order is that of status's output. The keys must be ones ReadItem knows, and ParseSet and
// SetOne also choose by them.
const Item Items[] = {
    {"beeper", 'B', MeterStatus.Beeper, false},
    {"calibration", 'C', MeterStatus.CalCode, false},
    {"date_format", 'D', MeterStatus.DateFmt, false},
    {"event_averages", 'E', MeterStatus.EvtAverages, true},
    {"insulin_prompt", 'I', MeterStatus.InsulinPrompt, true},
    {"data_marker", 'K', MeterStatus.DataMarker, true},
    {"language", 'L', MeterStatus.Language, false},
    {"translation", 'A', MeterStatus.XlatLang, true},
    {"comm_mode", 'M', MeterStatus.CommMode, false},
    {"punctuation", 'P', MeterStatus.Punct, false},
    {"baud_rate", 'R', MeterStatus.MeterBaud, false},
    {"serial", 'S', MeterStatus.SerialNo, true},
    {"time_format", 'T', MeterStatus.TimeFmt, false},
    {"units", 'U', MeterStatus.Units, false},
    {"version", 'V', MeterStatus.SwVersion, true},
};

const Item* Find(const std::string& name)
{
    for (const Item& i : Items)
        if (name == i.name)
            return &i;
    return nullptr;
}

// What the Inspect screen's key reads.
int ReadItem(char key)
{
    // The key is not always the letter the meter is asked with: calibration is key C but asks 'S',
    // and comm_mode is key M but asks 'C'.
    MeterStatusRec& s = MeterStatus;
    switch (key) {
    case 'A': return GetAllOptions();
    case 'B': return GetStatusItem('B', s.Beeper);
    case 'C': return GetStatusItem('S', s.CalCode);
    case 'D': return GetStatusItem('D', s.DateFmt);
    case 'E': return GetStatusItem('E', s.EvtAverages);
    case 'I': return GetStatusItem('I', s.InsulinPrompt);
    case 'K': return GetMarker();
    case 'L': return GetStatusItem('L', s.Language);
    case 'M': return GetStatusItem('C', s.CommMode);
    case 'P': return GetStatusItem('P', s.Punct);
    case 'R': return GetStatusItem('R', s.MeterBaud);
    case 'S': return GetSerial();
    case 'T': return GetStatusItem('T', s.TimeFmt);
    case 'U': return GetStatusItem('U', s.Units);
    case 'V': return GetVersion();
    }
    // An unknown key looks like a failed reading to the callers, which test for 0.
    return 0;
}

std::string Trim(const char* t)
{
    std::string s(t);
    size_t b = s.find_first_not_of(' ');
    // For "  ON " b is 2 and the last non-blank is at 3, so two characters are kept. Text of
    // blanks alone gives an empty string.
    return b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The value as Inspect shows it: languages by name.
std::string Shown(const Item& i)
{
    // These compare addresses, not texts: they ask whether the item's field is one of the two
    // language fields.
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

// A refused or failed exchange: the meter's reply when it gave one.
int ItemFailed(const char* what)
{
    // Without a reply there is nothing to quote, so it counts as a failed exchange and not as a
    // refusal.
    if (Session->timedOut || ReplyBuf[0] == '\0')
        return ExchangeFailed();
    Say("the meter refused %s: %s", what, ReplyBuf);
    return MeterRefused;
}

int Model()
{
    // RunStatus and RunSet call this first and look at Settings.meter only after it succeeds.
    SessionTouch();
    return WaitMeter(1) ? MeterDone : ExchangeFailed();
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

int RunStatus(const StatusOpts& o, FILE* out)
{
    if (int st = Model())
        return st;
    bool prof = Settings.meter == MeterProfile;
    // The translation is read here once, before the other settings; the loop then shows its field
    // without asking again.
    if (prof) {
        SessionTouch();
        if (!ReadItem('A'))
            return ItemFailed("DMS?");
    }
    // Collected and printed at the end, so a reading that fails halfway leaves no partial output.
    std::string text = o.json ? "{" : "";
    for (const Item& i : Items) {
        if (i.profileOnly && !prof)
            continue;
        if (i.key != 'A') {
            SessionTouch();
            if (!ReadItem(i.key))
                return ItemFailed(i.name);
        }
        if (o.json)
            text += (text.size() > 1 ? "," : "") + Json(i.name) + ":" + Json(Shown(i));
        else
            text += std::string(i.name) + "=" + Shown(i) + "\n";
    }
    if (o.json)
        text += "}\n";
    fputs(text.c_str(), out);
    return MeterDone;
}

bool ParseSet(const Args& a, SetOpts* o, std::string* why)
{
    if (a.empty()) {
        *why = "set needs NAME=VALUE";
        return false;
    }
    for (const std::string& s : a) {
        // Split at the first '=', so a value may hold more of them. Without one, name is the whole
        // argument, and the next test refuses it.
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
        if (i->key == 'A' || i->key == 'S' || i->key == 'V') {
            *why = name + " cannot be changed";
            return false;
        }
        // Only the name has been checked; whether the value fits depends on the meter and is left
        // to SetOne.
        o->items.emplace_back(name, s.substr(eq + 1));
    }
    return true;
}

namespace {

// Null means the setting is not a choice of two answers, and SetOne goes on to the numbers and the
// language.
const ChangeQuestion* QuestionFor(char key)
{
    for (const ChangeQuestion& q : ChangeQuestions)
        if (q.key == key)
            return &q;
    return nullptr;
}

// One setting changed as the Change screen changes it; 0 done.
int SetOne(const Item& i, const std::string& v, bool prof)
{
    char result[StatusLen];
    std::string what = std::string(i.name) + "=" + v;
    // Can be told only now, as the parser does not know which meter is connected.
    if (i.profileOnly && !prof) {
        Say("%s: a One Touch II has no such setting", i.name);
        return MeterUsage;
    }
    SessionTouch();
    if (const ChangeQuestion* q = QuestionFor(i.key)) {
        // The characters '0' and '1' are both nonzero, so 0 is free to mean that neither answer
        // matched.
        int value = AsciiEq(v.c_str(), q->ans0) ? '0' : AsciiEq(v.c_str(), q->ans1) ? '1' : 0;
        if (!value) {
            Say("%s: %s (%s or %s)", i.name, q->prompt, q->ans0, q->ans1);
            return MeterUsage;
        }
        if (!SetStatusItem(q->key, value, result))
            return ItemFailed(what.c_str());
        strcpy(q->field, result);
        return MeterDone;
    }
    if (i.key == 'C' || i.key == 'K') {
        bool cal = i.key == 'C';
        int n = AnswerNum(v.c_str());
        int lo = cal ? 1 : 0, hi = cal ? 16 : 250;
        // 0 is a valid marker, so the range alone could let text without a number through; at
        // least one digit is asked for.
        if (n < lo || n > hi || v.find_first_of("0123456789") == std::string::npos) {
            Say("%s: %s", i.name, cal ? "1 through 16?" : "New-data-marker (0 through 250)?");
            return MeterUsage;
        }
        if (cal) {
            // The meter takes one hexadecimal digit, one less than the code: 1 is sent as '0', 10
            // as '9' and 16 as 'F'.
            if (!SetStatusItem('S', "0123456789ABCDEF"[n - 1], result))
                return ItemFailed(what.c_str());
            // RunSet prints the setting from this field next, so the meter's answer has to be
            // stored first.
            strcpy(MeterStatus.CalCode, result);
            return MeterDone;
        }
        char cmd[16];
        // n is at most 250 here, so the longest command, "DM^250", fits easily.
        snprintf(cmd, sizeof cmd, "DM^%d", n);
        if (!MeterXchg(cmd, '^') || !ParseMarker())
            return ItemFailed(what.c_str());
        return MeterDone;
    }
    // the language: its key on the language screen, or its name
    int ch = 0;
    // Clearing bit 0x20 makes 'b' equal 'B'. Digits lose the bit on both sides and so still match
    // themselves.
    for (const LangEntry& e : LangTab)
        if (AsciiEq(v.c_str(), e.name) || (v.size() == 1 && (v[0] & ~0x20) == (e.cmd & ~0x20)))
            ch = e.cmd;
    // Without a Profile only the languages with keys '0' to '8' are accepted; any other is refused
    // as unknown.
    if (!prof && !(ch >= '0' && ch <= '8'))
        ch = 0;
    if (!ch) {
        Say("language: %s is not one of the meter's", v.c_str());
        return MeterUsage;
    }
    if (!SetStatusItem('L', ch, result))
        return ItemFailed(what.c_str());
    strcpy(MeterStatus.Language, result);
    // What was read of these three before the language changed is dropped, so it cannot be shown
    // as current.
    MeterStatus.Punct[0] = MeterStatus.CalCode[0] = MeterStatus.Beeper[0] = '\0';
    return MeterDone;
}

} // namespace

int RunSet(const SetOpts& o, FILE* out)
{
    if (int st = Model())
        return st;
    bool prof = Settings.meter == MeterProfile;
    // Changes are made in the order given and each is printed once done. The first failure ends
    // the run, and the earlier changes stay in the meter.
    for (const auto& [name, value] : o.items) {
        // Find cannot give null here, since ParseSet refuses names that are not in the table.
        const Item& i = *Find(name);
        if (int st = SetOne(i, value, prof))
            return st;
        fprintf(out, "%s=%s\n", i.name, Shown(i).c_str());
    }
    return MeterDone;
}
