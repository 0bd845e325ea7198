// The simulated meter's protocol engine: command reception, replies, the
// idle display text, pacing of the outgoing bytes, the clock and faults.
#include "engine/metersim.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/simfmt.h"

// Plays the meter's end of the serial line on time handed in by the caller as nowUs; nothing here
// waits. SimFeed gathers bytes in m.rx until a CR, Command carries the line out, and Reply queues
// the answer in m.tx with the time it may start. SimTake hands over the bytes whose sending has
// finished by now, and SimNextUs tells when to look again. Idle display lines are queued only when
// Advance finds them due. A line drop or unplug is itself a queue entry, so the bytes ahead of it
// still go out first.
enum { TxReply = 0, TxIdle = 1, TxDrop = 2, TxUnplug = 3 };

static const int64_t PartialCmdUs = 1000000; // an unfinished command is forgotten after this
static const size_t MaxCmd = 80;

void SimInit(MeterSim& m, int model)
{
    // Assigning a fresh MeterSim also wipes faults, queues and logs from earlier use. A model
    // other than SimProfile becomes SimOneTouch.
    m = MeterSim();
    m.model = model == SimProfile ? SimProfile : SimOneTouch;
    m.serial = m.model == SimProfile ? "PRF4711028" : "OT20341157";
    SimDefaultReadings(m.readings, m.model);
    SimTime t{1996, 3, 30, 8, 30, 0, 0};
    m.clockBase = SimSecsFromTime(t);
}

int64_t SimCharUs(const MeterSim& m)
{
    long baud = m.meterBaud > 0 ? m.meterBaud : 9600;
    // Ten bits a character, start and stop bit included, rounded to the nearest microsecond: at
    // 9600 baud 10004800 / 9600 gives 1042.
    return (10 * 1000000LL + baud / 2) / baud;
}

static void Anchor(MeterSim& m, int64_t now)
{
    // INT64_MIN marks a time not yet known, and the first timed call becomes the origin. The clock
    // has its own test because SimSetClock may have fixed it earlier.
    if (m.anchorUs == INT64_MIN) {
        m.anchorUs = now;
        m.txLastDoneUs = now;
        m.nextIdleUs = now;
    }
    if (m.clockAtUs == INT64_MIN)
        m.clockAtUs = now;
}

static void Note(MeterSim& m, const std::string& text) { m.eventLog.push_back(text); }

static bool Garbled(const MeterSim& m)
{
    // A line speed of zero or less counts as not set and garbles nothing; a wrong frame garbles at
    // any speed.
    return (m.lineBaud > 0 && m.lineBaud != m.meterBaud) || !m.lineFrameOk;
}

static void Queue(MeterSim& m, const std::string& s, int kind, int64_t readyUs)
{
    for (char c : s)
        m.tx.push_back({(uint8_t)c, (uint8_t)kind, readyUs});
}

// When the whole queue will have gone out.
static int64_t TxEnd(const MeterSim& m)
{
    int64_t t = m.txLastDoneUs, ch = SimCharUs(m);
    // A byte starts when the one before it is done or when it is ready, whichever is later. With
    // 1042 us a character and an idle line, two bytes ready at 5000 end at 6042 and 7084.
    for (const SimTx& e : m.tx)
        t = std::max(t, e.readyUs) + ch;
    return t;
}

// The meter stops its display output when a command starts coming in:
// idle bytes not yet on the wire are dropped.
static void CancelIdle(MeterSim& m, int64_t now)
{
    int64_t t = m.txLastDoneUs, ch = SimCharUs(m);
    size_t i = 0;
    // Walks the same timing as TxEnd to find the first byte not started by now. Those before it
    // stay, even idle ones, so the byte being sent is never cut; behind it only idle bytes are
    // removed.
    for (; i < m.tx.size(); i++) {
        int64_t start = std::max(t, m.tx[i].readyUs);
        if (start >= now)
            break;
        t = start + ch;
    }
    std::deque<SimTx> keep(m.tx.begin(), m.tx.begin() + i);
    for (; i < m.tx.size(); i++)
        if (m.tx[i].kind != TxIdle)
            keep.push_back(m.tx[i]);
    m.tx.swap(keep);
}

static std::string IdleLine(MeterSim& m)
{
    std::string text = SimIdleText(m);
    std::string line;
    if (m.model == SimProfile) {
        char head[16];
        snprintf(head, sizeof head, "1,\"\",%u,\"", m.idleCount % 8);
        line = head + text + "\"";
    } else {
        line = text;
    }
    if (m.faults.longIdle && line.size() < 80)
        line += std::string(80 - line.size(), ' ');
    m.idleCount++;
    return line + "\r\n";
}

// Brings the meter up to `now`: forgets a stalled command, queues the
// idle lines that are due.
static void Advance(MeterSim& m, int64_t now)
{
    // SimFeed comes through here before adding its bytes, so the late rest of a stalled command
    // starts a new one. The idle text resumes from the moment the command expired, not from now.
    if (!m.rx.empty() && now - m.rxLastUs >= PartialCmdUs) {
        Note(m, "unfinished command dropped: " + m.rx);
        m.rx.clear();
        m.nextIdleUs = m.rxLastUs + PartialCmdUs;
    }
    // A negative nextIdleUs means the idle text is paused while a command comes in.
    if (m.faults.silent || m.dropped || m.nextIdleUs < 0 || !m.rx.empty())
        return;
    // Lines nobody took for more than two periods are not replayed.
    if (m.tx.empty() && now - m.nextIdleUs > 2 * m.idlePeriodUs)
        m.nextIdleUs += (now - m.nextIdleUs) / m.idlePeriodUs * m.idlePeriodUs - m.idlePeriodUs;
    // After the skip above at most a few lines are left: with a period of 1000000, due at 0 and
    // now 5300000, the due time moves to 4000000 and two lines are queued. The period must be
    // above zero, being both the divisor and this loop's step.
    while (m.nextIdleUs <= now) {
        Queue(m, IdleLine(m), TxIdle, std::max(m.nextIdleUs, TxEnd(m)));
        m.nextIdleUs += m.idlePeriodUs;
    }
}

void SimSetLineBaud(MeterSim& m, long baud)
{
    if (baud == m.lineBaud)
        return;
    m.lineBaud = baud;
    char buf[64];
    snprintf(buf, sizeof buf, "line speed %ld%s", baud,
             Garbled(m) ? " (differs from the meter's)" : "");
    Note(m, buf);
}

void SimSetLineFrame(MeterSim& m, int dataBits, int parity)
{
    bool ok = dataBits == 8 && parity == 0;
    if (ok == m.lineFrameOk)
        return;
    // Only right or wrong is kept, so going from one wrong frame to another leaves no note.
    m.lineFrameOk = ok;
    Note(m, ok ? "line frame 8N1"
               : "line frame " + std::to_string(dataBits) + " bits, parity " +
                     std::to_string(parity) + " (the meter's is 8N1)");
}

void SimSetClock(MeterSim& m, const SimTime& t, int64_t nowUs)
{
    m.clockBase = SimSecsFromTime(t);
    m.clockAtUs = nowUs;
}

SimTime SimGetClock(MeterSim& m, int64_t nowUs)
{
    Anchor(m, nowUs);
    int64_t d = nowUs - m.clockAtUs;
    // Rounds down for times before the clock was set too: -1 us gives -1 second, where plain
    // division would give 0.
    int64_t secs = d >= 0 ? d / 1000000 : -((-d + 999999) / 1000000);
    return SimTimeFromSecs(m.clockBase + secs);
}

static std::string ClockFields(MeterSim& m, int64_t now)
{
    SimTime t = SimGetClock(m, now);
    // appended in order: a literal put in front of a temporary string makes
    // GCC 12 warn from inside the standard library (-Wrestrict)
    std::string s = "\"";
    s += SimDayName(t.weekday);
    s += "\",\"";
    s += SimDateText(m.set.dateFmt, t.year, t.month, t.day);
    s += "\",\"";
    s += SimTimeText(m.set.timeFmt, t.hour, t.minute, t.second);
    s += '"';
    return s;
}

static int Num2(const std::string& s, size_t at)
{
    if (at + 2 > s.size() || !isdigit((unsigned char)s[at]) || !isdigit((unsigned char)s[at + 1]))
        return -1;
    return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

// "mm/dd/yy hh:mm:ss", exactly; false when a field is out of range.
static bool ParseSetTime(const std::string& a, SimTime* t)
{
    if (a.size() != 17 || a[2] != '/' || a[5] != '/' || a[8] != ' ' || a[11] != ':' || a[14] != ':')
        return false;
    int mo = Num2(a, 0), d = Num2(a, 3), y = Num2(a, 6), h = Num2(a, 9), mi = Num2(a, 12),
        s = Num2(a, 15);
    // Num2 gives -1 for anything but two digits; the lower bounds here, and the day's below, turn
    // that into a refusal.
    if (mo < 1 || mo > 12 || y < 0 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return false;
    // The day is checked last because the length of February needs the full year.
    int fy = SimFullYear(y);
    if (d < 1 || d > SimMonthDays(fy, mo))
        return false;
    *t = {fy, mo, d, h, mi, s, 0};
    return true;
}

static const char Noise[] = {'\x7f', '\xff', '#', '\xa5', '~', '\0', '*', '\x1b'};

// Queues a reply: noise first if asked for, then the lines, each ended by
// CR LF. The idle text resumes a while after the reply has gone out.
static void Reply(MeterSim& m, const std::vector<std::string>& lines, int64_t now, int drop = 0)
{
    // The bytes of a reply share one ready time; the queue's order and the character time spread
    // them out.
    int64_t at = now + m.replyDelayUs;
    std::string noise;
    for (int i = 0; i < m.faults.noise; i++)
        noise += Noise[i % sizeof Noise];
    Queue(m, noise, TxReply, at);
    for (const std::string& l : lines)
        Queue(m, l + "\r\n", TxReply, at);
    if (drop)
        m.tx.push_back({0, (uint8_t)drop, at});
    // Worked out after queueing, so that it covers the whole reply. It also ends the pause SimFeed
    // began.
    m.nextIdleUs = TxEnd(m) + m.idleResumeUs;
}

static void Dump(MeterSim& m, char letter, int64_t now)
{
    std::vector<std::string> lines = SimDumpLines(m, letter);
    // The first line is the header and does not count as a record.
    int recs = (int)lines.size() - 1, sent = recs;
    int drop = 0;
    // Each fault works on the count left by the one before, and a negative value turns it off. Of
    // 10 records, cutAfter 6 and dropAfter 4 send 4 and then drop the line; an unplug that also
    // applies replaces the drop.
    if (m.faults.cutAfter >= 0 && m.faults.cutAfter < sent)
        sent = m.faults.cutAfter;
    if (m.faults.dropAfter >= 0 && m.faults.dropAfter <= sent) {
        sent = m.faults.dropAfter;
        drop = TxDrop;
    }
    if (m.faults.unplugAfter >= 1 && m.faults.unplugAfter <= sent) {
        sent = m.faults.unplugAfter;
        drop = TxUnplug;
        m.faults.unplugAfter = -1; // once
    }
    // One more than the records keeps the header, so dropAfter 0 still sends that line.
    lines.resize(sent + 1);
    char buf[96];
    snprintf(buf, sizeof buf, "dump %c: %d of %d records sent%s", letter, sent, recs,
             drop == TxDrop ? ", then the line drops"
             : drop         ? ", then the line is unplugged"
                            : "");
    Note(m, buf);
    Reply(m, lines, now, drop);
}

static bool TwoWay(char item) { return strchr("BDEIPTU", item) != nullptr; }

static bool ProfileOnly(char item) { return item == 'E' || item == 'I' || item == 'X'; }

// StatusCmd uses the result without a null test, so the letters here must match those in TwoWay.
static int* TwoWayField(MeterSim& m, char item)
{
    switch (item) {
    case 'B': return &m.set.beeper;
    case 'D': return &m.set.dateFmt;
    case 'E': return &m.set.evtAverages;
    case 'I': return &m.set.insulinPrompt;
    case 'P': return &m.set.punct;
    case 'T': return &m.set.timeFmt;
    case 'U': return &m.set.units;
    }
    return nullptr;
}

// "DMS..." after the "S". false: not understood (no answer).
static bool StatusCmd(MeterSim& m, const std::string& a, int64_t now)
{
    const bool prof = m.model == SimProfile;
    if (a == "?") {
        if (!prof)
            return false;
        std::string list = "S";
        list += SimOptionList(m);
        Reply(m, {list}, now);
        return true;
    }
    // strchr would also find a zero byte, as the string's end, but SimFeed never lets one into a
    // command.
    if (a.size() != 2 || !strchr("BCDEILPRSTUX", a[0]) || (ProfileOnly(a[0]) && !prof))
        return false;
    const char item = a[0], v = a[1];
    if (v == '?' && item != 'X') {
        Reply(m, {std::string(1, item) + " \"" + SimItemText(m, item) + "\""}, now);
        return true;
    }
    if (item == 'X')
        return false;
    bool ok = false;
    if (TwoWay(item)) {
        if (v == '0' || v == '1') {
            *TwoWayField(m, item) = v - '0';
            ok = true;
        }
    } else if (item == 'L') {
        // The OneTouch takes only languages marked for it; the Profile takes any that SimFindLang
        // knows.
        const SimLang* l = SimFindLang(v);
        if (l && (prof || l->oneTouch)) {
            m.set.lang = v;
            ok = true;
        }
    } else if (item == 'S') {
        if (isdigit((unsigned char)v) || (v >= 'A' && v <= 'F')) {
            // One hexadecimal digit in upper case: '7' gives 7 and 'B' gives 11.
            m.set.calCode = isdigit((unsigned char)v) ? v - '0' : v - 'A' + 10;
            ok = true;
        }
    } else {
        // The communications mode and the speed are fixed.
        Note(m, std::string("item ") + item + " cannot be changed");
        Reply(m, {std::string(1, item) + " \"" + SimItemText(m, item) + "\""}, now);
        return true;
    }
    // A refused value is answered with the item and "?", and the setting stays as it was.
    if (!ok) {
        Note(m, std::string("item ") + item + ": value '" + v + "' refused");
        Reply(m, {std::string(1, item) + "?"}, now);
        return true;
    }
    Note(m, std::string("item ") + item + " set to \"" + SimItemText(m, item) + "\"");
    Reply(m, {std::string(1, item) + " \"" + SimItemText(m, item) + "\""}, now);
    return true;
}

static std::string MarkerLine(const MeterSim& m)
{
    char buf[16];
    // Padded to three places, so marker 7 gives "^   7".
    snprintf(buf, sizeof buf, "^ %3d", m.set.marker);
    return buf;
}

// One complete command (without its CR). false: no answer.
static bool Command(MeterSim& m, const std::string& c, int64_t now)
{
    const bool prof = m.model == SimProfile;
    // The length test comes first, since c[2] is read below. Returning false means the meter stays
    // silent, unlike a refusal such as "T?", which is a reply.
    if (c.size() < 3 || c[0] != 'D' || c[1] != 'M')
        return false;
    const std::string a = c.substr(3);
    switch (c[2]) {
    case 'P':
        if (!a.empty())
            return false;
        Dump(m, 'P', now);
        return true;
    case 'I':
        if (!a.empty() || !prof)
            return false;
        Dump(m, 'I', now);
        return true;
    case 'F':
        if (!a.empty())
            return false;
        Reply(m, {"F " + ClockFields(m, now)}, now);
        return true;
    case 'T': {
        SimTime t;
        if (!ParseSetTime(a, &t)) {
            Note(m, "clock setting refused: " + a);
            Reply(m, {"T?"}, now);
            return true;
        }
        // Set before the reply is built, so that the answer shows the new time.
        SimSetClock(m, t, now);
        Note(m, "clock set to " + a);
        Reply(m, {"T " + ClockFields(m, now)}, now);
        return true;
    }
    case 'S': return StatusCmd(m, a, now);
    case '?':
        if (!a.empty() || !prof)
            return false;
        Reply(m, {"?V2.11 03/15/95"}, now);
        return true;
    case '@':
        if (!a.empty() || !prof)
            return false;
        Reply(m, {"@ \"" + m.serial + "\""}, now);
        return true;
    case '^': {
        if (!prof || a.empty())
            return false;
        if (a != "?") {
            // At most three digits reach atoi, so it cannot overflow: "250" is taken, "251" and
            // "1234" are refused. Either way the reply shows the marker now in force.
            bool digits = a.size() <= 3 && std::all_of(a.begin(), a.end(), [](char ch) {
                              return isdigit((unsigned char)ch);
                          });
            int v = digits ? atoi(a.c_str()) : -1;
            if (v < 0 || v > 250) {
                Note(m, "marker " + a + " refused");
            } else {
                m.set.marker = v;
                Note(m, "marker set to " + std::to_string(v));
            }
        }
        Reply(m, {MarkerLine(m)}, now);
        return true;
    }
    case 'Z':
        if (!a.empty())
            return false;
        // Noted before the clear, while the count is still there. RunZero takes the " 005A" of
        // this reply as success.
        Note(m, "datalog zeroed (" + std::to_string(m.readings.size()) + " readings erased)");
        m.readings.clear();
        Reply(m, {"Z 005A"}, now);
        return true;
    }
    return false;
}

void SimFeed(MeterSim& m, const uint8_t* p, int n, int64_t nowUs)
{
    Anchor(m, nowUs);
    Advance(m, nowUs);
    if (m.dropped || n <= 0)
        return;
    if (Garbled(m)) {
        Note(m, "garbled input: " + std::to_string(n) + " bytes at the wrong speed");
        return;
    }
    for (int i = 0; i < n; i++) {
        const char ch = (char)p[i];
        // Skipping LF lets CR LF end a command just once.
        if (ch == '\n' || ch == '\0')
            continue;
        // The first byte of a command silences the display: unsent idle bytes go and the schedule
        // is paused until a reply, an unanswered command or the timeout in Advance sets it again.
        if (m.rx.empty() && ch != '\r') {
            CancelIdle(m, nowUs);
            m.nextIdleUs = -1;
        }
        if (ch == '\r') {
            std::string c;
            c.swap(m.rx);
            // An empty line is no command and is not logged; it only restarts the idle text if
            // that was paused.
            if (c.empty()) {
                if (m.nextIdleUs < 0)
                    m.nextIdleUs = nowUs + m.idlePeriodUs;
                continue;
            }
            m.cmdLog.push_back(c);
            // A silent meter logs the command but does not carry it out, so a zero sent to it
            // erases nothing.
            if (m.faults.silent || !Command(m, c, nowUs)) {
                if (!m.faults.silent)
                    Note(m, "no answer to " + c);
                // No reply was queued to end the pause, so the idle text is scheduled here;
                // otherwise it would stay off.
                m.nextIdleUs = std::max(nowUs, TxEnd(m)) + m.idleResumeUs;
            }
            continue;
        }
        // Characters past the limit are lost, but the shortened command still runs at its CR.
        if (m.rx.size() < MaxCmd)
            m.rx += ch;
        if (m.faults.echo && !m.faults.silent)
            Queue(m, std::string(1, ch), TxReply, nowUs);
    }
    m.rxLastUs = nowUs;
}

int SimTake(MeterSim& m, uint8_t* buf, int max, int64_t nowUs)
{
    Anchor(m, nowUs);
    Advance(m, nowUs);
    const int64_t ch = SimCharUs(m);
    const bool garble = Garbled(m);
    int n = 0;
    while (n < max && !m.tx.empty()) {
        // A copy, because the entry is popped, and SimUnplug clears the queue, before its fields
        // are finished with.
        const SimTx e = m.tx.front();
        bool end = e.kind == TxDrop || e.kind == TxUnplug;
        // A byte is handed over when its last bit is through, not when it starts. The end marks
        // take no line time.
        int64_t done = std::max(m.txLastDoneUs, e.readyUs) + (end ? 0 : ch);
        if (done > nowUs)
            break;
        m.tx.pop_front();
        if (e.kind == TxUnplug) {
            SimUnplug(m, nowUs);
            break;
        }
        if (e.kind == TxDrop) {
            m.dropped = true;
            m.tx.clear();
            Note(m, "line dropped");
            break;
        }
        m.txLastDoneUs = done;
        // Garbling follows the line settings at the time of taking, so a speed change affects
        // bytes already queued. The top bit is always set: 'A' (65) gives 2416, whose low seven
        // bits are 112, and comes out as 0xF0.
        buf[n++] = garble ? (uint8_t)(0x80 | ((e.b * 37 + 11) & 0x7f)) : e.b;
    }
    // Bytes taken before a drop are returned first; the next call reports the -1.
    if (n == 0 && m.dropped)
        return -1;
    return n;
}

int64_t SimNextUs(MeterSim& m, int64_t nowUs)
{
    Anchor(m, nowUs);
    Advance(m, nowUs);
    if (m.dropped)
        return -1;
    if (!m.tx.empty()) {
        const SimTx& e = m.tx.front();
        bool end = e.kind == TxDrop || e.kind == TxUnplug;
        int64_t due = std::max(m.txLastDoneUs, e.readyUs) + (end ? 0 : SimCharUs(m));
        return std::max(due, nowUs);
    }
    // With nothing to send, the next event is the unfinished command's expiry, when the idle text
    // starts again.
    if (!m.rx.empty())
        return m.rxLastUs + PartialCmdUs;
    if (m.faults.silent || m.nextIdleUs < 0)
        return -1;
    // The first idle character arrives one character time after its line starts.
    return std::max(m.nextIdleUs + SimCharUs(m), nowUs);
}

void SimUnplug(MeterSim& m, int64_t nowUs)
{
    Anchor(m, nowUs);
    // While dropped is set, SimFeed ignores input and Advance queues no idle lines.
    m.dropped = m.unplugged = true;
    m.tx.clear();
    m.rx.clear();
    Note(m, "line unplugged");
}

void SimReplug(MeterSim& m, int64_t nowUs)
{
    Anchor(m, nowUs);
    m.dropped = m.unplugged = false;
    m.tx.clear();
    m.rx.clear();
    // Sending is timed from now, and the first idle line comes a full period later. This also
    // revives a line that a drop fault had ended.
    m.txLastDoneUs = nowUs;
    m.nextIdleUs = nowUs + m.idlePeriodUs;
    Note(m, "line plugged in again");
}
