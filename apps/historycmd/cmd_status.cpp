// glytab-history status: per person (and the readings of no one's) and
// per destination (the station's and every address with marks), how many
// readings are still to be sent there: not set aside, and not yet marked
// at that address for every kind of document the destination takes.
#include "historycmd/cmds.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "companion/station_conf.h"
#include "export/fhir.h"
#include "export/nightscout.h"
#include "history/people.h"
#include "history/readings.h"
#include "history/records.h"
#include "history/sent.h"
#include "history/sent_urls.h"
#include "history/why.h"
#include "historycmd/listrows.h"
#include "historycmd/upload_site.h"
#include "platform/home.h"
#include "platform/printable.h"
#include "reading/flag.h"

static const char Prog[] = "glytab-history: status: ";

struct Dest {
    std::string url;     // as the marks hold it
    std::string kind;    // "nightscout", "fhir", or "marks" (only the history knows it)
    std::set<int> kinds; // the kinds of document it takes
};

struct Group {
    std::string name; // the person's, or "unassigned"
    int64_t person;   // ReadingQuery::person
};

// The kinds of document that reading r goes to d as.
static std::vector<int> KindsFor(const Dest& d, const Reading& r)
{
    std::vector<int> k;
    if (d.kinds.count(SentFhir)) {
        if (FhirTakes(r))
            k.push_back(SentFhir);
        return k;
    }
    int ns = NsKindOf(r);
    if (ns == NsLeftOut)
        return k;
    for (int kind : d.kinds)
        if ((ns == NsEntry) == (kind != SentTreatment) && kind != SentFhir)
            k.push_back(kind);
    return k;
}

// How many of the group's readings (each copy counted) d still waits for.
static DbResult Waiting(Db& db, const Group& g, const Dest& d,
                        const std::map<int64_t, std::set<HistSent>>& marks, int64_t* n)
{
    *n = 0;
    ReadingQuery q;
    q.person = g.person;
    ReadingCursor c;
    DbResult r = OpenReadings(db, q, &c);
    Reading rd;
    bool got = true;
    while (r.ok() && (r = NextReading(&c, &rd, &got)).ok() && got) {
        if (rd.flag != FlagNone)
            continue;
        auto m = marks.find(rd.meterId);
        int times = rd.times > 0 ? rd.times : 1;
        for (int copy = 0; copy < times; ++copy) {
            bool waits = false;
            for (int kind : KindsFor(d, rd)) {
                // a FHIR server's mark of the first copy stands for all
                HistSent s{rd.id, kind == SentFhir ? 0 : copy, kind};
                waits = waits || m == marks.end() || !m->second.count(s);
            }
            *n += waits;
        }
    }
    return r;
}

// The station's destinations, then every other address with marks.
static bool Destinations(Db& db, const StationConf& c, std::vector<Dest>* out, std::string* why)
{
    for (const StationDest& s : c.dests) {
        Dest d;
        if (!ReadSiteUrl(s.url, s.allowHttp, &d.url, why)) {
            *why = c.file + ":" + std::to_string(s.line) + ": " + *why;
            return false;
        }
        if (s.kind == StationDest::Fhir) {
            d.kind = "fhir";
            d.kinds = {SentFhir};
        } else {
            d.kind = "nightscout";
            d.kinds = {SentTreatment};
            if (s.readingsAs != "treatments")
                d.kinds.insert(SentEntry);
            if (s.readingsAs != "entries")
                d.kinds.insert(SentBgCheck);
        }
        out->push_back(d);
    }
    std::vector<std::string> urls;
    DbResult r = SentUrls(db, &urls);
    if (!r.ok()) {
        *why = r.message;
        return false;
    }
    std::vector<HistMeter> meters;
    r = ReadMeters(db, &meters);
    for (const std::string& u : urls) {
        bool known = false;
        for (const Dest& d : *out)
            known = known || d.url == u;
        if (known)
            continue;
        // the kinds it has taken so far are the kinds it takes
        Dest d{u, "marks", {}};
        for (const HistMeter& m : meters) {
            std::set<HistSent> s;
            if (r.ok())
                r = ReadSent(db, u, m.id, &s);
            for (const HistSent& x : s)
                d.kinds.insert(x.kind);
        }
        out->push_back(d);
    }
    if (!r.ok())
        *why = r.message;
    return r.ok();
}

int CmdStatus(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    bool json = false;
    const char* config = nullptr;
    for (int i = 0; i < argc; ++i) {
        if (!strcmp(argv[i], "--json"))
            json = true;
        else if (!strcmp(argv[i], "--config") && i + 1 < argc && argv[i + 1][0])
            config = argv[++i];
        else
            return HistUsage(err, "status: unknown argument " + std::string(argv[i]) +
                                      " (status takes --config FILE and --json)");
    }
    std::string why;
    std::string file = StationConfPath(config, &why);
    StationConf conf;
    bool missing = false;
    if (file.empty() || !LoadStationConf(file, config != nullptr, &conf, &missing, &why)) {
        fputs(PrintableLines(Prog + why + "\n").c_str(), err);
        return HistBadInput;
    }
    std::vector<Dest> dests;
    if (!Destinations(db, conf, &dests, &why)) {
        fputs(PrintableLines(Prog + why + "\n").c_str(), err);
        return HistBadInput;
    }
    if (dests.empty()) // nothing to count against: said, not left as a silent success
        fputs(PrintableLines(std::string(Prog) + "no destination: " + file +
                             " names none, and no upload has been made from this history\n")
                  .c_str(),
              err);
    // a history that keeps no people yet: every reading is no one's
    std::vector<HistPerson> people;
    std::vector<Group> groups;
    if (ListPeople(db, &people).ok()) {
        for (const HistPerson& p : people)
            groups.push_back({p.name, p.id});
        groups.push_back({"unassigned", PersonNobody});
    } else {
        groups.push_back({"unassigned", 0});
    }
    std::map<int64_t, std::set<HistSent>> marks;
    std::vector<HistMeter> meters;
    std::string rows = "[";
    DbResult r = ReadMeters(db, &meters);
    if (!json && StreamIsTerminal(out) && !dests.empty())
        fputs("person\tdestination\tkind\twaiting\n", out);
    for (const Dest& d : dests) {
        marks.clear();
        for (const HistMeter& m : meters)
            if (r.ok())
                r = ReadSent(db, d.url, m.id, &marks[m.id]);
        for (const Group& g : groups) {
            int64_t n = 0;
            if (r.ok())
                r = Waiting(db, g, d, marks, &n);
            if (!r.ok())
                break;
            if (json)
                rows += std::string(rows.size() > 1 ? "," : "") +
                        "\n{\"person\":" + JsonString(g.name) +
                        ",\"destination\":" + JsonString(d.url) + ",\"kind\":\"" + d.kind +
                        "\",\"waiting\":" + std::to_string(n) + "}";
            else
                fputs(PrintableLines(TsvField(g.name) + "\t" + TsvField(d.url) + "\t" + d.kind +
                                     "\t" + std::to_string(n) + "\n")
                          .c_str(),
                      out);
        }
    }
    if (!r.ok()) {
        fprintf(err, "glytab-history: %s: %s\n", HistoryFileName(db).c_str(),
                HistoryWhy(r).c_str());
        return HistDbFailed;
    }
    if (json)
        fputs((rows + (rows.size() > 1 ? "\n]\n" : "]\n")).c_str(), out);
    return HistDone;
}
