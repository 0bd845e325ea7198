// glytab-history upload: the history's readings that a Nightscout site has
// not yet acknowledged, posted to it and marked in the history as they are.
#include "historycmd/cmds.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "companion/meters.h"
#include "export/nightscout.h"
#include "history/people.h"
#include "history/readings.h"
#include "history/records.h"
#include "historycmd/export_args.h"
#include "historycmd/upload_fhir.h"
#include "historycmd/upload_items.h"
#include "historycmd/upload_jwt.h"
#include "historycmd/upload_send.h"
#include "historycmd/upload_site.h"
#include "historycmd/upload_v3.h"
#include "platform/printable.h"

// Sends readings to a site in several walks over the history, each made by ForEachUpItem with a
// callback and a context. CmdUpload checks the arguments, secret, zone, meter and person, then
// branches to UploadToFhir, to DryRun or to the live upload. The live upload shares one Live among
// its callbacks: Withdraw handles set-aside readings first, then Take sends the entries and after
// them the treatments. Connect runs at the first item that needs the site and settles between API
// v3 and v1; Live::v3 holds a value only for v3. A callback ends its walk by returning false, so
// Stopped and Live::status are checked between walks.
static const char Prog[] = "glytab-history: upload: ";

// The char pointers point into argv, which must outlive this struct. personId and personOf are not
// set by ReadUpArgs: CmdUpload fills them once it has looked --person up in the history.
struct UpArgs {
    const char* url = nullptr;
    const char* meter = nullptr;
    const char* secretFile = nullptr;
    const char* cacert = nullptr;
    long timeoutS = 300;
    bool dryRun = false, allowHttp = false;
    int readingsAs = UpEntries | UpBgChecks; // --readings-as
    // API v3 (--api 3), v1, or v3 where the site has it when an access
    // token comes from --token-file
    enum { Api1 = 1, Api3 = 3, ApiAuto = 0 };
    int api = ApiAuto;
    const char* tokenFile = nullptr;
    bool resend = false;
    const char* fhir = nullptr; // a FHIR server's base instead of --url
    const char* person = nullptr;
    int64_t personId = 0; // of --person, 0 for every reading
    HistPerson personOf;  // of --person, when given
    DayRange days;
};

// --readings-as entries|treatments|both: what a glucose reading goes as.
static bool ReadReadingsAs(const std::string& v, int* as)
{
    *as = v == "entries"      ? UpEntries
          : v == "treatments" ? UpBgChecks
          : v == "both"       ? UpEntries | UpBgChecks
                              : 0;
    return *as != 0;
}

// Takes both "--meter X" and "--meter=X". On false, why holds the message and a may be partly
// filled, so it must not be used.
static bool ReadUpArgs(int argc, char** argv, UpArgs* a, std::string* why)
{
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i], value;
        bool hasValue = false;
        size_t eq = arg.find('=');
        if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            hasValue = true;
        }
        if (arg == "--dry-run" || arg == "--allow-http" || arg == "--resend") {
            if (hasValue) {
                *why = arg + " takes no value";
                return false;
            }
            (arg == "--dry-run" ? a->dryRun : arg == "--resend" ? a->resend : a->allowHttp) = true;
            continue;
        }
        const char* api = nullptr;
        bool since = arg == "--since", timeout = arg == "--timeout";
        bool readingsAs = arg == "--readings-as";
        // Options that keep their text as given are stored through this pointer. --api goes to a
        // local variable first, because its word is turned into a number below.
        const char** into = arg == "--url"           ? &a->url
                            : arg == "--meter"       ? &a->meter
                            : arg == "--secret-file" ? &a->secretFile
                            : arg == "--cacert"      ? &a->cacert
                            : arg == "--token-file"  ? &a->tokenFile
                            : arg == "--api"         ? &api
                            : arg == "--fhir"        ? &a->fhir
                            : arg == "--person"      ? &a->person
                                                     : nullptr;
        if (!into && !since && !timeout && !readingsAs) {
            *why = "unknown option " + std::string(argv[i]);
            return false;
        }
        const char* v = nullptr;
        // v points into argv and not into the local value, as *into keeps the pointer after this
        // round's strings are gone.
        if (hasValue)
            v = argv[i] + eq + 1;
        else if (i + 1 < argc)
            v = argv[++i];
        // Catches an option at the end of the line with nothing after it, and an empty value such
        // as "--url=".
        if (!v || !*v) {
            *why = arg + " needs a value";
            return false;
        }
        if (timeout) {
            char* end = nullptr;
            a->timeoutS = strtol(v, &end, 10);
            // *end refuses trailing text such as "300s". A number too big for a long comes back
            // from strtol as its largest or smallest value, which the range check refuses.
            if (*end || a->timeoutS < 1 || a->timeoutS > 86400) {
                *why = "--timeout takes seconds from 1 to 86400, not " + std::string(v);
                return false;
            }
        } else if (readingsAs) {
            if (!ReadReadingsAs(v, &a->readingsAs)) {
                *why = "--readings-as takes entries, treatments or both, not " + std::string(v);
                return false;
            }
        } else if (since) {
            if (!ReadDay(v, &a->days.since)) {
                *why = "--since takes a date YYYY-MM-DD, not " + std::string(v);
                return false;
            }
        } else {
            *into = v;
        }
        // api is declared inside the loop, so it is set only in the round that read --api.
        if (api) {
            std::string w = api;
            a->api = w == "1" ? UpArgs::Api1 : w == "3" ? UpArgs::Api3 : UpArgs::ApiAuto;
            if (w != "1" && w != "3" && w != "auto") {
                *why = "--api takes 1, 3 or auto, not " + w;
                return false;
            }
        }
    }
    // Checked after the loop, so the order of the options does not matter. Where several of these
    // clash with --fhir, the message names --url first, then --dry-run.
    if (a->fhir && (a->url || a->dryRun || a->secretFile)) {
        *why = a->url ? "give --url or --fhir, not both"
               : a->dryRun
                   ? "--fhir has no --dry-run: glytab-history export --fhir FILE writes the Bundle"
                   : "--fhir takes a bearer token from --token-file, not --secret-file";
        return false;
    }
    if (!a->url && !a->fhir) {
        *why = "--url is needed";
        return false;
    }
    return true;
}

// The first wait before a try again, in milliseconds: GLYTAB_UPLOAD_WAIT_MS
// (for tests), else one second.
static long FirstWait()
{
    const char* t = getenv("GLYTAB_UPLOAD_WAIT_MS");
    char* end = nullptr;
    long ms = t && *t ? strtol(t, &end, 10) : -1;
    // Unset or empty gives -1 and so the default. "250" waits 250 ms and "0" does not wait, while
    // "5s" and "60001" fall back to 1000.
    return ms >= 0 && end && !*end && ms <= 60000 ? ms : 1000;
}

// The set-aside readings' walk before the sending: those of the days and
// kinds chosen counted as left out, the copies url holds withdrawn where
// the site can (withdraw, else null: counted as still there).
struct Aside {
    const DayRange& days;
    int as;
    bool (*withdraw)(UpItem& item, void* ctx, bool* still);
    void* ctx;
    // Keyed by record and copy, so a reading that goes both as an entry and as a treatment is
    // counted once.
    std::set<std::pair<int64_t, int>> left, still; // readings' copies
};

// Handles one document of a set-aside reading. The two counts are independent: left follows the
// days and kinds chosen, still follows what the site holds on any day. Returning false ends the
// walk.
static bool TakeAside(UpItem& item, void* ctx)
{
    Aside* a = static_cast<Aside*>(ctx);
    // Treatments of kind SentTreatment are chosen whatever --readings-as says; the other kinds
    // need their own bit in as.
    bool chosen = item.from.kind == SentTreatment ||
                  (a->as & (item.from.kind == SentEntry ? UpEntries : UpBgChecks));
    std::pair<int64_t, int> copy{item.from.record, item.from.copy};
    if (chosen && item.day >= a->days.since && item.day <= a->days.until)
        a->left.insert(copy);
    // Without a mark the site is not known to hold this copy, so there is nothing to withdraw.
    if (!item.marked)
        return true;
    // Starts true so that a null withdraw, or one that returns without touching it, counts the
    // copy as still there.
    bool still = true;
    if (a->withdraw && !a->withdraw(item, a->ctx, &still))
        return false;
    if (still)
        a->still.insert(copy);
    return true;
}

// doc carries the document's state from one item to the next, so the same DryOut has to serve both
// walks and the closing calls.
struct DryOut {
    FILE* out;
    NsDoc doc;
    size_t entries = 0, treatments = 0;
};

static bool Print(UpItem& item, void* ctx)
{
    DryOut* d = static_cast<DryOut*>(ctx);
    std::string t = NsDocItem(&d->doc, item.json);
    fwrite(t.data(), 1, t.size(), d->out);
    ++(item.from.kind == SentEntry ? d->entries : d->treatments);
    return true;
}

// What would go, as export --json writes it, each item printed as it comes:
// the entries, then the readings read again for the treatments.
static int DryRun(Db& db, const std::vector<HistMeter>& meters, const std::string& base,
                  const DayRange& days, int as, int64_t person, FILE* out, FILE* err)
{
    DryOut d{out, {}};
    std::vector<std::string> errors;
    // With a null withdraw the walk only counts, and nothing on the site or in the history is
    // changed by TakeAside.
    Aside aside{days, as, nullptr, nullptr, {}, {}};
    // The empty DayRange lets the walk reach marked copies of any day; TakeAside itself applies
    // the chosen days to the left count.
    DbResult r = ForEachUpItem(db, meters, base, DayRange{}, UpAll | UpAside, TakeAside, &aside,
                               nullptr, nullptr, person);
    if (r.ok()) {
        fputs(NsDocStart().c_str(), out);
        // The mask is 0 under --readings-as treatments, yet the walk is still made: it is the one
        // that collects errors, and the treatments' walk passes null for them.
        r = ForEachUpItem(db, meters, base, days, as & UpEntries, Print, &d, &errors, nullptr,
                          person);
    }
    if (r.ok()) {
        fputs(NsDocEntriesEnd(&d.doc).c_str(), out);
        r = ForEachUpItem(db, meters, base, days, UpTreatments | (as & UpBgChecks), Print, &d,
                          nullptr, nullptr, person);
    }
    if (!r.ok()) {
        fprintf(err, "%s%s\n", Prog, r.message.c_str());
        return HistDbFailed;
    }
    fputs(NsDocEnd(&d.doc).c_str(), out);
    for (const std::string& e : errors)
        fprintf(err, "%s%s\n", Prog, PrintableLines(e).c_str());
    fprintf(err, "%s%s: %zu entries and %zu treatments would be sent\n", Prog,
            PrintableLines(base).c_str(), d.entries, d.treatments);
    if (!aside.left.empty() || !aside.still.empty())
        fprintf(err,
                "%s%s: %zu set-aside readings would be left out; %zu the site holds (of any "
                "day) would be withdrawn by API v3, and stay there by API v1\n",
                Prog, PrintableLines(base).c_str(), aside.left.size(), aside.still.size());
    return errors.empty() ? HistDone : HistLeftOut;
}

// The real upload as the items stream: the site's connection made when
// the first item comes (nothing to send needs none), each batch sent and
// marked as it fills.
struct Live {
    // These are references, so the arguments, address, secret and history must outlive the Live.
    const UpArgs& a;
    const std::string& base;
    const UpSecret& secret;
    Db& db;
    // Empty until Connect fills it, which is how Take and Withdraw know that no connection has
    // been made. The posters and the sender hold pointers into this struct once connected, so it
    // must not be copied or moved after that.
    std::optional<UpCurl> curl;
    UpPoster poster, getter, deleter;
    UpSender sender;
    std::optional<UpV3> v3; // API v3's upload, else v1's sender
    size_t taken = 0;
    int status = HistDone; // of a connection that could not be made
    std::string why;
    Live(const UpArgs& args, const std::string& url, const UpSecret& s, Db& history)
        : a(args), base(url), secret(s), db(history)
    {
    }
};

// Gives UpCurl::Get the signature of a post, dropping the body, so that an UpPoster can drive GETs
// with the same waits and deadline.
static UpAnswer GetOf(void* ctx, const char* path, const std::string&)
{
    return UpCurl::Get(ctx, path);
}
// ctx must be the UpCurl that the posters use, for the cast is unchecked.
static void BearerOf(void* ctx, const std::string& jwt)
{
    static_cast<UpCurl*>(ctx)->SetBearer(jwt);
}
static int64_t WallS() { return int64_t(time(nullptr)); }

// The JWT and the token's permissions for API v3; under --api auto a site
// without it gets API v1 on a connection of its own.
static bool ConnectV3(Live* l, const UpLimits& limits)
{
    // Points into l->curl, so it must not be used after the emplace below, which destroys that
    // connection.
    UpCurl* c = &*l->curl;
    c->Hide(l->secret.token);
    l->getter = UpPoster{GetOf, c, UpSleep, FirstWait(), UpNowMs, c->DeadlineMs()};
    l->poster = UpPoster{UpCurl::Post, c, UpSleep, FirstWait(), UpNowMs, c->DeadlineMs()};
    l->deleter = UpPoster{UpCurl::Delete, c, UpSleep, FirstWait(), UpNowMs, c->DeadlineMs()};
    UpV3Site site{&l->poster, &l->getter, BearerOf, WallS, &l->deleter};
    // Only auto asks the site whether it has v3. Under --api 3 the code goes straight to
    // UpV3Start, and a site without it ends as a failure instead of falling back.
    if (l->a.api == UpArgs::ApiAuto && !IsV3Site(site)) {
        // The first connection was made with an empty UpSecret, which API v1 cannot work from, so
        // the new one is given the real secret.
        l->curl.emplace(l->base, l->secret, limits, l->a.cacert);
        // True with l->v3 still empty tells Connect to go on and set up API v1.
        if (l->curl->Ready(&l->why))
            return true;
        l->status = HistSendFailed;
        return false;
    }
    l->v3.emplace();
    UpV3* u = &*l->v3;
    u->site = site;
    u->db = &l->db;
    u->url = l->base;
    u->access = l->secret.token;
    if (UpV3Start(u))
        return true;
    // A refusal by the site keeps its own exit code; other failures to start count as a failed
    // sending.
    l->status = u->res.status == UpRefused ? HistRefused : HistSendFailed;
    l->why = PrintableLines(u->res.why);
    return false;
}

// API v3 is tried for --api 3, and for --api auto with an access token
static bool MaybeV3(const UpArgs& a)
{
    return a.api == UpArgs::Api3 || (a.api == UpArgs::ApiAuto && a.tokenFile);
}

// Called by Take or Withdraw, whichever has an item first. On false, status and why say what went
// wrong, and the caller must end its walk, since curl may already hold a value.
static bool Connect(Live* l)
{
    // Tested before the connection is made, while errno can still name the reason, so a bad path
    // is reported as bad input and not as a failed sending.
    if (l->a.cacert && access(l->a.cacert, R_OK) != 0) {
        l->status = HistBadInput;
        l->why = "--cacert " + PrintableLines(l->a.cacert) + ": " + strerror(errno);
        return false;
    }
    UpLimits limits = UpLimitsOf(getenv("GLYTAB_UPLOAD_CONNECT_MS"),
                                 getenv("GLYTAB_UPLOAD_STALL_S"), l->a.timeoutS);
    // API v3 sends the access token only for its JWT, never in a query
    bool maybeV3 = MaybeV3(l->a);
    l->curl.emplace(l->base, maybeV3 ? UpSecret{} : l->secret, limits, l->a.cacert);
    if (!l->curl->Ready(&l->why)) {
        l->status = HistSendFailed;
        return false;
    }
    if (maybeV3 && !ConnectV3(l, limits))
        return false;
    // ConnectV3 has already filled the posters for v3; what follows is for API v1 alone.
    if (l->v3)
        return true;
    // Filled only now because ConnectV3 may have replaced the connection: ctx and the deadline
    // must be those of the one in use.
    l->poster.post = UpCurl::Post;
    l->poster.ctx = &*l->curl;
    l->poster.wait = UpSleep;
    l->poster.firstWaitMs = FirstWait();
    l->poster.now = UpNowMs;
    l->poster.deadlineMs = l->curl->DeadlineMs();
    l->sender.db = &l->db;
    l->sender.url = l->base;
    l->sender.poster = &l->poster;
    return true;
}

// Before a connection, or under API v1, v3 is empty and the sender answers; ResultOf chooses the
// same way, so the two agree.
static bool Stopped(const Live& l) { return l.v3 ? l.v3->stopped : l.sender.stopped; }

// The reference points into l and is good only while l lives.
static const UpResult& ResultOf(const Live& l) { return l.v3 ? l.v3->res : l.sender.res; }

// A set-aside reading's copy the site holds: withdrawn by API v3; API v1
// cannot, so it stays.
static bool Withdraw(UpItem& item, void* ctx, bool* still)
{
    Live* l = static_cast<Live*>(ctx);
    bool maybeV3 = MaybeV3(l->a);
    if (!maybeV3) // API v1 without asking the site
        return true;
    // A set-aside copy can be what opens the connection, even when no reading is left to send.
    if (!l->curl && !Connect(l))
        return false;
    // The site turned out to have no v3: still stays true, so TakeAside counts the copy as one the
    // site keeps.
    if (!l->v3)
        return true;
    // UpV3Withdraw tells of a kept copy through its counter, so the count is compared before and
    // after: 2 then 3 means this copy is still there.
    size_t kept = l->v3->res.kept;
    bool going = UpV3Withdraw(&*l->v3, item);
    *still = l->v3->res.kept != kept;
    return going;
}

// Looks at nothing in the item; ctx must point to a size_t that the caller has set to zero.
static bool Count(UpItem&, void* ctx)
{
    ++*static_cast<size_t*>(ctx);
    return true;
}

// Connects at the first item, unless Withdraw already has. taken counts items handed over, not
// items acknowledged, so a failed upload can have more taken than sent.
static bool Take(UpItem& item, void* ctx)
{
    Live* l = static_cast<Live*>(ctx);
    if (!l->curl && !Connect(l))
        return false;
    ++l->taken;
    return l->v3 ? UpV3Send(&*l->v3, item) : UpSend(&l->sender, item);
}

// What became of the set-aside readings: left out, withdrawn, kept.
static void PrintWithdrawn(FILE* out, const std::string& site, size_t left, const UpResult& res,
                           const char* what, const char* how)
{
    // A count of zero prints no line, so a history with nothing set aside adds nothing to the
    // report.
    if (left)
        fprintf(out, "%s: %zu set-aside readings left out\n", site.c_str(), left);
    if (res.withdrawn)
        fprintf(out, "%s: %zu %s of set-aside readings withdrawn%s\n", site.c_str(), res.withdrawn,
                what, how);
    if (res.kept)
        fprintf(out, "%s: %zu %s of set-aside readings are still there: %s\n", site.c_str(),
                res.kept, what, PrintableLines(res.keptWhy).c_str());
}

// --fhir: the readings as transaction Bundles to a FHIR server, the
// bearer token of --token-file (if any) on each POST.
static int UploadToFhir(Db& db, const UpArgs& a, const std::vector<HistMeter>& meters,
                        const std::string& base, FILE* out, FILE* err)
{
    std::string token, why;
    // The token is optional here: without --token-file no bearer is set and the POSTs go without
    // one.
    if (a.tokenFile && !ReadTokenFile(a.tokenFile, &token, &why)) {
        fprintf(err, "%s%s\n", Prog, PrintableLines(why).c_str());
        return HistBadInput;
    }
    if (a.cacert && access(a.cacert, R_OK) != 0) {
        fprintf(err, "%s--cacert %s: %s\n", Prog, PrintableLines(a.cacert).c_str(),
                strerror(errno));
        return HistBadInput;
    }
    UpLimits limits =
        UpLimitsOf(getenv("GLYTAB_UPLOAD_CONNECT_MS"), getenv("GLYTAB_UPLOAD_STALL_S"), a.timeoutS);
    // The secret is left empty because the token is set as a bearer just below.
    UpCurl curl(base, UpSecret{}, limits, a.cacert);
    curl.SetContentType("application/fhir+json");
    if (!token.empty())
        curl.SetBearer(token);
    if (!curl.Ready(&why)) {
        fprintf(err, "%s%s\n", Prog, why.c_str());
        return HistSendFailed;
    }
    UpPoster poster{UpCurl::Post, &curl, UpSleep, FirstWait(), UpNowMs, curl.DeadlineMs()};
    UpPoster deleter{UpCurl::Delete, &curl, UpSleep, FirstWait(), UpNowMs, curl.DeadlineMs()};
    // each person's readings with their own Patient, those of no one's with
    // the placeholder: --person names one, else every person in turn
    std::vector<HistPerson> people;
    DbResult r;
    if (a.personId)
        people.push_back(a.personOf);
    else {
        r = ListPeople(db, &people);
        // The entry for no one's readings is added only when people are listed; otherwise the list
        // stays empty for the next test.
        if (r.ok() && !people.empty())
            people.push_back(HistPerson{PersonNobody});
    }
    // With no people listed, a blank HistPerson still gives the loop one round, so the readings
    // are sent without a Patient of their own.
    if (r.ok() && people.empty())
        people.push_back(HistPerson{});
    UpResult res;
    size_t taken = 0, aside = 0;
    // Each person gets a fresh UpFhir, and the totals gather in res. The loop ends at the first
    // round that is not UpDone, so status and why are those of the last round run, and the people
    // after it wait for another upload.
    for (size_t i = 0; r.ok() && i < people.size() && res.status == UpDone; ++i) {
        UpFhir u;
        u.db = &db;
        u.url = base;
        u.poster = &poster;
        u.deleter = &deleter;
        u.person = people[i].id;
        // PersonNobody and the blank person are not real people, so u.patient is left as it was
        // made.
        if (people[i].id > 0)
            u.patient = FhirPatientOf(people[i]);
        size_t took = 0, left = 0;
        r = UploadFhir(db, meters, a.days, a.resend, &u, &took, &left);
        taken += took;
        aside += left;
        res.entries += u.res.entries;
        res.withdrawn += u.res.withdrawn;
        res.kept += u.res.kept;
        if (!u.res.keptWhy.empty())
            res.keptWhy = u.res.keptWhy;
        res.status = u.res.status;
        res.why = u.res.why;
    }
    if (!r.ok()) {
        fprintf(err, "%s%s\n", Prog, r.message.c_str());
        return HistDbFailed;
    }
    std::string site = PrintableLines(base);
    if (!taken)
        fprintf(out, "%s: nothing to send\n", site.c_str());
    else
        fprintf(res.status == UpDone ? out : err, "%s: %zu resources sent\n", site.c_str(),
                res.entries);
    // The report follows the outcome: to out when done, else to err beside the reason.
    PrintWithdrawn(res.status == UpDone ? out : err, site, aside, res, "Observations", "");
    if (res.status == UpDone)
        return HistDone;
    fprintf(err, "%s%s\n", Prog, PrintableLines(res.why).c_str());
    return res.status == UpRefused  ? HistRefused
           : res.status == UpFailed ? HistSendFailed
                                    : HistDbFailed;
}

// The order of the checks matters: what can be refused from the arguments, secret and zone alone
// is refused before the history is read, and the site is not contacted until those checks and the
// person's lookup have passed.
int CmdUpload(Db& db, int argc, char** argv, FILE* out, FILE* err)
{
    UpArgs a;
    std::string why, base;
    if (!ReadUpArgs(argc, argv, &a, &why))
        return HistUsage(err, "upload: " + why);
    if (!ReadSiteUrl(a.fhir ? a.fhir : a.url, a.allowHttp, &base, &why)) {
        fprintf(err, "%s%s\n", Prog, PrintableLines(why).c_str());
        return HistBadInput;
    }
    UpSecret secret;
    // A dry run needs no secret, and for --fhir the token is read in UploadToFhir. The || skips
    // both readers in those cases.
    bool gotSecret = a.dryRun || a.fhir ||
                     (a.tokenFile ? ReadTokenFile(a.tokenFile, &secret.token, &why)
                                  : ReadSecret(a.secretFile, getenv("NIGHTSCOUT_API_SECRET"),
                                               getenv("NIGHTSCOUT_TOKEN"), &secret, &why));
    // The default auto is let through without a token, as it can use API v1 with the secret; an
    // explicit --api 3 cannot.
    if (gotSecret && !a.dryRun && a.api == UpArgs::Api3 && secret.token.empty()) {
        why = "API v3 takes an access token, not the API secret: give --token-file (Nightscout's "
              "admin tools make one for a subject) or NIGHTSCOUT_TOKEN";
        gotSecret = false;
    }
    if (!gotSecret) {
        fprintf(err, "%s%s\n", Prog, PrintableLines(why).c_str());
        return HistBadInput;
    }

    // the times in the zone of TZ (else the system's), as export's
    ZoneInUse zone;
    if (!zone.Use(nullptr, &why)) {
        fprintf(err, "%s%s\n", Prog, PrintableLines(why).c_str());
        return HistBadInput;
    }
    std::vector<HistMeter> meters;
    bool found;
    DbResult r = PickMeters(db, a.meter, &meters, &found);
    if (r.ok() && !found) {
        fprintf(err, "%sno meter %s in the history\n", Prog, PrintableLines(a.meter).c_str());
        return HistBadInput;
    }
    HistPerson person;
    // found is reused from the meters. It speaks of the person only when --person was given, which
    // is why the test below asks for both.
    if (r.ok() && a.person)
        r = FindPerson(db, a.person, &person, &found);
    if (!r.ok()) {
        fprintf(err, "%s%s\n", Prog, r.message.c_str());
        return HistDbFailed;
    }
    if (a.person && !found)
        return HistUsage(err, "upload: --person " + PrintableLines(a.person) +
                                  ": no such person in the history");
    // 0 makes the walks below take readings whoever they belong to.
    a.personId = a.person ? person.id : 0;
    a.personOf = person;
    if (a.fhir)
        return UploadToFhir(db, a, meters, base, out, err);
    if (a.dryRun)
        return DryRun(db, meters, base, a.days, a.readingsAs, a.personId, out, err);
    Live live(a, base, secret, db);
    std::vector<std::string> errors;
    // the set-aside readings first: their copies on the site withdrawn
    // whatever --resend and the days
    Aside aside{a.days, a.readingsAs, Withdraw, &live, {}, {}};
    r = ForEachUpItem(db, meters, base, DayRange{}, UpAll | UpAside, TakeAside, &aside, nullptr,
                      nullptr, a.personId);
    // r tells of the history alone. A walk ended by its callback has to be seen from Stopped or
    // from live.status.
    bool going = r.ok() && !Stopped(live) && live.status == HistDone;
    // read once: the entries marked on the way are not the treatments'
    UpMarks marks;
    if (going)
        r = ReadUpMarks(db, meters, base, &marks);
    // Just the sets inside are emptied, so the walks find no copy marked and offer the readings
    // again.
    if (a.resend) // everything again: the site keeps one of each
        for (auto& m : marks)
            m.second.clear();
    // Entries go first, and this walk collects the errors; the treatments' walk passes null, so a
    // reading is not reported twice.
    if (going && r.ok())
        r = ForEachUpItem(db, meters, base, a.days, a.readingsAs & UpEntries, Take, &live, &errors,
                          &marks, a.personId);
    if (going && r.ok() && !Stopped(live) && live.status == HistDone)
        r = ForEachUpItem(db, meters, base, a.days, UpTreatments | (a.readingsAs & UpBgChecks),
                          Take, &live, nullptr, &marks, a.personId);
    // Sends what is left of a batch that did not fill. Without a connection no item was taken, so
    // there is nothing to flush.
    if (r.ok() && live.curl && !Stopped(live))
        live.v3 ? UpV3Rest(&*live.v3) : UpSendRest(&live.sender);
    for (const std::string& e : errors)
        fprintf(err, "%s%s\n", Prog, PrintableLines(e).c_str());
    if (!r.ok()) {
        fprintf(err, "%s%s\n", Prog, r.message.c_str());
        return HistDbFailed;
    }
    if (live.status != HistDone) {
        fprintf(err, "%s%s\n", Prog, live.why.c_str());
        return live.status;
    }
    // Readings that could not be made into items turn even a successful upload into HistLeftOut.
    int done = errors.empty() ? HistDone : HistLeftOut;
    std::string site = PrintableLines(base);
    const UpResult& res = ResultOf(live);
    FILE* to = res.status == UpDone ? out : err;
    PrintWithdrawn(to, site, aside.left.size(), res, "documents",
                   " by API v3 (deleted there: Nightscout keeps them as deleted)");
    // API v1 deletes entries only by a query and treatments only by an _id
    // never kept: what it holds of them is said, and stays marked
    if (!live.v3 && !aside.still.empty())
        fprintf(err,
                "%s%s: %zu set-aside readings are still on the site: API v1 cannot withdraw "
                "them; remove them there by hand, or upload by API v3 (--token-file) to "
                "withdraw them\n",
                Prog, site.c_str(), aside.still.size());
    // Nothing was taken, yet the status can still be a failure, as when a withdrawal was what
    // stopped the upload.
    if (!live.taken) {
        if (res.status == UpDone)
            fprintf(out, "%s: nothing to send\n", site.c_str());
        else
            fprintf(err, "%s%s\n", Prog, PrintableLines(res.why).c_str());
        return res.status == UpDone      ? done
               : res.status == UpRefused ? HistRefused
               : res.status == UpFailed  ? HistSendFailed
                                         : HistDbFailed;
    }
    // Begins a line that is finished further down: by a newline on success, or by the number left
    // on failure, as in "200 entries and 0 treatments sent, 50 left for next time".
    fprintf(res.status == UpDone ? out : err, "%s: %zu entries and %zu treatments sent",
            site.c_str(), res.entries, res.treatments);
    if (live.v3)
        fprintf(res.status == UpDone ? out : err, " by API v3, %zu of them held already",
                res.already);
    if (res.status == UpDone) {
        fputs("\n", out);
        return done;
    }
    // what is left is what the next upload would send: counted, not kept
    size_t left = 0;
    // marks is not passed: it was read before the sending, or emptied by --resend, and would count
    // what has just been sent as still to go.
    ForEachUpItem(db, meters, base, a.days, UpTreatments | a.readingsAs, Count, &left, nullptr,
                  nullptr, a.personId);
    fprintf(err, ", %zu left for next time\n%s%s\n", left, Prog, PrintableLines(res.why).c_str());
    return res.status == UpRefused  ? HistRefused
           : res.status == UpFailed ? HistSendFailed
                                    : HistDbFailed;
}
