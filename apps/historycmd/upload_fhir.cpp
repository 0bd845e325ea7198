/*
 * Sends readings to a FHIR server in batches and marks them in the history once the server has
 * acknowledged them, and deletes from the server those that were set aside later. UploadFhir reads
 * the history in order and passes each reading that qualifies to UpFhirTake or UpFhirAside, then
 * lets UpFhirRest finish. They share one UpFhir, whose copy counter has to advance for readings
 * that are not sent as well, or the identifiers of later copies would shift. Stop records the
 * first failure there, and nothing more is sent after it.
 */
#include "historycmd/upload_fhir.h"

#include <cctype>
#include <map>
#include <set>

#include "export/fields.h"
#include "export/ident.h"
#include "export/when.h"
#include "historycmd/hist_readings.h"
#include "historycmd/upload_answer.h"
#include "historycmd/upload_items.h"
#include "reading/flag.h"

bool IsFhirAck(const UpAnswer& a, std::string* why)
{
    std::string type = a.contentType.substr(0, a.contentType.find(';'));
    for (char& c : type)
        c = char(tolower((unsigned char)c));
    while (!type.empty() && type.back() == ' ')
        type.pop_back();
    // The chain ends at the first test that fails, with its reason in why. ReadJsonTop has read
    // the body to its end before JsonMember looks into it.
    std::string raw, kind, bundleType;
    if (a.status < 200 || a.status > 299)
        *why = "status " + std::to_string(a.status);
    else if (type != "application/fhir+json" && type != "application/json")
        *why = type.empty() ? "no Content-Type, not JSON" : type + ", not JSON";
    else if (ReadJsonTop(a.body).kind != '{')
        *why = "no JSON object";
    else if (!JsonMember(a.body, "resourceType", &raw) || !JsonStringOf(raw, &kind) ||
             kind != "Bundle")
        *why = "no Bundle";
    else if (!JsonMember(a.body, "type", &raw) || !JsonStringOf(raw, &bundleType) ||
             bundleType != "transaction-response")
        *why = "a Bundle that is no transaction-response";
    else
        return true;
    return false;
}

// Returns false in all cases, so that a caller can record the failure and leave in one statement.
static bool Stop(UpFhir* u, int status, const std::string& why)
{
    u->res.status = status;
    u->res.why = why;
    u->stopped = true;
    return false;
}

static bool SendBatch(UpFhir* u)
{
    if (u->batch.empty())
        return true;
    // a Bundle of its own: the Patient and the Devices again, the copies
    // counted on
    CopyCounter copies = u->doc.copies;
    std::string body = FhirDocStart(&u->doc, u->patient) + u->bundle + FhirDocEnd(&u->doc);
    u->doc.copies = copies;
    u->doc.devices.clear();
    u->bundle.clear();
    std::vector<HistSent> marks;
    // The batch is empty before the post goes out, whatever comes of it; marks keeps the copies
    // for MarkSent.
    marks.swap(u->batch);
    int tries = 0;
    bool outOfTime = false;
    // tries and outOfTime serve only the wording of UpFailedWhy.
    UpAnswer a = UpPostTrying(*u->poster, "", body, &tries, &outOfTime);
    std::string where = "POST " + u->url;
    if (a.status == 401 || a.status == 403)
        return Stop(u, UpRefused,
                    "the FHIR server refused the token (" + where + ": " +
                        std::to_string(a.status) + ")");
    if (a.status < 200 || a.status > 299)
        return Stop(u, UpFailed, UpFailedWhy(where, a, tries, outOfTime));
    std::string why;
    if (!IsFhirAck(a, &why))
        return Stop(u, UpFailed,
                    where + ": not a FHIR server's answer (" + why + "): " + AnswerQuote(a));
    // Marked only after the acknowledgement, so a failed post leaves its readings to be sent by
    // the next run. If the marking itself fails the upload stops, as the history no longer tells
    // what the server holds.
    DbResult r = MarkSent(*u->db, u->url, marks);
    if (!r.ok())
        return Stop(u, UpDbFailed, "acknowledged but not marked as sent: " + r.message);
    u->res.entries += marks.size();
    return true;
}

bool UpFhirTake(UpFhir* u, const Reading& r, bool send)
{
    if (u->stopped)
        return false;
    if (u->doc.patientUrl.empty()) // the Observations refer to the Patient by it
        FhirDocStart(&u->doc, u->patient);
    int times = r.times > 0 ? r.times : 1;
    // The limit counts copies, and one reading's copies are not split between batches; a reading
    // with more than UpBatch copies goes whole, in a Bundle larger than that.
    if (send && u->batch.size() + size_t(times) > UpBatch && !SendBatch(u))
        return false;
    // FhirDocReading is called for a reading that isn't sent too, because it counts the copies;
    // its text is then dropped. A Device first seen there is taken out of devices again, so that
    // the next reading sent from that meter brings its Device into the Bundle.
    bool known = u->doc.devices.count(r.serial);
    ExportTime t = ExportTimeOf(r, false);
    std::string piece = FhirDocReading(&u->doc, r, t);
    if (!send) {
        // counted only: its Device is not in the batch
        if (!known)
            u->doc.devices.erase(r.serial);
        return true;
    }
    u->bundle += piece;
    // One mark for each copy: a reading with times 3 gets the copies 0, 1 and 2.
    for (int c = 0; c < times; ++c)
        u->batch.push_back(HistSent{r.id, c, SentFhir});
    return true;
}

static bool Unmark(UpFhir* u)
{
    DbResult r = UnmarkSent(*u->db, u->url, u->withdrawn);
    if (!r.ok())
        return Stop(u, UpDbFailed, "withdrawn but still marked as sent: " + r.message);
    u->res.withdrawn += u->withdrawn.size();
    u->withdrawn.clear();
    return true;
}

bool UpFhirRest(UpFhir* u)
{
    // When the last post fails, the marks of copies already deleted stay. The next run asks for
    // their deletion again, and a 404 or 410 then lets the marks go.
    return !u->stopped && SendBatch(u) && (u->withdrawn.empty() || Unmark(u));
}

// One copy's conditional delete; true when the server holds it no more.
static bool Withdraw(UpFhir* u, const HistSent& copy, const std::string& type,
                     const std::string& uuid)
{
    // The system and the value are joined by a bar, and the whole is escaped to fit into a query.
    std::string path =
        "/" + type + "?identifier=" + UrlEscaped(std::string(kFhirReadingSystem) + "|" + uuid);
    int tries = 0;
    bool outOfTime = false;
    UpAnswer a = UpPostTrying(*u->deleter, path.c_str(), std::string(), &tries, &outOfTime);
    std::string where = "DELETE " + u->url + "/" + type + "?identifier=...|" + uuid;
    if (a.status == 405) { // no delete on this server, as a policy
        // True lets the upload go on. The copy is not put into withdrawn, so its mark remains, as
        // the server still holds it.
        ++u->res.kept;
        u->res.keptWhy = "the FHIR server allows no delete (" + where + ": 405)";
        return true;
    }
    if (a.status == 401 || a.status == 403)
        return Stop(u, UpRefused,
                    "the FHIR server refused the token (" + where + ": " +
                        std::to_string(a.status) + ")");
    if ((a.status < 200 || a.status > 299) && a.status != 404 && a.status != 410)
        return Stop(u, UpFailed, UpFailedWhy(where, a, tries, outOfTime));
    u->withdrawn.push_back(copy);
    // The marks are taken back in groups of UpBatch; UpFhirRest sees to the remainder.
    return u->withdrawn.size() < UpBatch || Unmark(u);
}

bool UpFhirAside(UpFhir* u, const Reading& r, const std::set<HistSent>& marked)
{
    if (u->stopped)
        return false;
    if (u->doc.patientUrl.empty())
        FhirDocStart(&u->doc, u->patient);
    // Called even when no copy is marked, to keep the numbering in step. The mark uses the copy's
    // place within the reading, the identifier its place in the count: if first is 2, the
    // reading's copy 1 is marked as 1 and identified as 3.
    int first = TakeCopies(&u->doc.copies, r); // as FhirDocReading numbers them
    const char* type = FhirResourceOf(r);
    for (int c = 0; c < (r.times > 0 ? r.times : 1); ++c) {
        HistSent copy{r.id, c, SentFhir};
        if (marked.count(copy) && !Withdraw(u, copy, type, ReadingUuid(r, first + c)))
            return false;
    }
    return true;
}

DbResult UploadFhir(Db& db, const std::vector<HistMeter>& meters, const DayRange& days, bool resend,
                    UpFhir* u, size_t* taken, size_t* aside)
{
    *taken = 0;
    if (aside)
        *aside = 0;
    std::set<int64_t> mine;
    if (u->person) {
        DbResult r = PersonRecords(db, meters, u->person, &mine);
        if (!r.ok())
            return r;
    }
    u->doc = FhirDoc{}; // the copies counted from the history's first reading on
    // the marks as they are, for withdrawal; those --resend forgets, for sending
    std::map<int64_t, std::set<HistSent>> held, sent;
    // Both maps get a key for each meter, even one without marks, so that the loop below can tell
    // by sent.count whether a reading's meter was asked for.
    for (const HistMeter& m : meters) {
        DbResult r = ReadSent(db, u->url, m.id, &held[m.id]);
        if (!r.ok())
            return r;
        sent[m.id] = resend ? std::set<HistSent>{} : held[m.id];
    }
    // a HIGH in the units its download showed
    std::map<int64_t, bool> mmol;
    DbResult r = ReadDownloadUnits(db, meters, &mmol);
    if (!r.ok())
        return r;
    ReadingCursor c;
    // The query has no day limit, because the copies must be counted from the first reading on;
    // days is applied to each reading below.
    ReadingQuery q = HistQueryOf(meters.size() == 1 ? &meters[0] : nullptr, DayRange{}, false);
    r = meters.empty() ? DbResult{} : OpenReadings(db, q, &c);
    if (!r.ok())
        return r;
    Reading rd;
    bool got = !meters.empty(), going = true;
    // r is assigned within the condition, so a read error ends the loop and is still there to be
    // returned after it.
    while (going && got && (r = NextReading(&c, &rd, &got)).ok() && got) {
        // the Bundle writer's kinds, those set aside among them
        if (!sent.count(rd.meterId) || (!FhirTakes(rd) && !FhirSetAside(rd)))
            continue;
        auto shown = mmol.find(rd.download);
        if (shown != mmol.end())
            HighUnits(&rd, shown->second);
        int64_t day = ExportDay(ExportTimeOf(rd, false));
        bool chosen = !u->person || mine.count(rd.id);
        if (rd.flag != FlagNone) {
            // withdrawn whatever the days, counted as left out within them
            if (aside && chosen && day >= days.since && day <= days.until)
                *aside += size_t(rd.times > 0 ? rd.times : 1);
            // A reading of someone else gets an empty set: nothing of it is withdrawn, but its
            // copies are counted.
            going = UpFhirAside(u, rd, chosen ? held[rd.meterId] : std::set<HistSent>{});
            continue;
        }
        // Looking up copy 0 is enough for the whole reading, since UpFhirTake puts its copies into
        // one batch and they are marked together.
        bool send = chosen && day >= days.since && day <= days.until &&
                    !sent[rd.meterId].count(HistSent{rd.id, 0, SentFhir});
        *taken += send ? size_t(rd.times > 0 ? rd.times : 1) : 0;
        going = UpFhirTake(u, rd, send);
    }
    if (!r.ok())
        return r;
    if (going)
        UpFhirRest(u);
    // The result covers only reading the history; whether the upload itself stopped, and why, is
    // in u->stopped and u->res.
    return {};
}
