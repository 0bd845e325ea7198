/*
 * Sends and withdraws readings one document at a time and keeps the database's marks of what was
 * sent in step with the site's answers. UpV3Start has to come first, as it gets the JWT and the
 * permission strings that the later calls test. UpV3Send and UpV3Withdraw collect confirmed items
 * in acked and withdrawn; Mark and Unmark write these to the database once UpBatch have gathered,
 * and UpV3Rest writes what is left. Failures that end the upload go through Stop, after which
 * later sends and withdrawals return false at once.
 */
#include "historycmd/upload_v3.h"

#include <cctype>

#include "historycmd/upload_answer.h"
#include "historycmd/upload_jwt.h"

static const char* const Collections[2] = {"entries", "treatments"};

static UpAnswer Get(const UpPoster& getter, const std::string& path, int* tries, bool* outOfTime)
{
    return UpPostTrying(getter, path.c_str(), std::string(), tries, outOfTime);
}

bool IsV3Site(const UpV3Site& site)
{
    int tries = 0;
    bool outOfTime = false;
    UpAnswer a = Get(*site.getter, "/api/v3/version", &tries, &outOfTime);
    std::string result, version, why;
    // The tests run from left to right, each reading what the one before it filled in, so a wrong
    // status or a missing member ends the chain. The reason in why is dropped, as the caller only
    // learns yes or no.
    return a.status == 200 && JsonMember(a.body, "result", &result) &&
           JsonMember(result, "apiVersion", &version) && JsonStringOf(version, &why);
}

std::string V3Missing(const std::string& permissions, const char* collection)
{
    // Each letter stands for one right, wherever it is in the string: "crud" lacks nothing, "cr"
    // lacks update and "r" lacks both.
    bool create = permissions.find('c') != std::string::npos;
    bool update = permissions.find('u') != std::string::npos;
    if (create && update)
        return "";
    std::string c = collection;
    std::string what = !create && !update ? "create or update " + c
                       : !create          ? "create " + c
                                          : "update " + c + " (as sending a reading again does)";
    return "the token may not " + what + ": give its subject a role with api:" + c +
           ":create and api:" + c + ":update in Nightscout's admin tools";
}

static std::string JsonQuoted(const std::string& s)
{
    // Escapes quotes and backslashes only, so s must hold no control characters.
    std::string o = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            o += '\\';
        o += c;
    }
    return o + "\"";
}

std::string V3Doc(const UpItem& item)
{
    // The members are spliced in as text: the closing brace is taken off, the new members follow
    // after a comma, and the brace is put back. {"a":1} becomes
    // {"a":1,"identifier":"...","app":"glytab-history"}. The item's JSON must therefore be an
    // object with at least one member and end in its brace.
    std::string o = item.json;
    if (!o.empty() && o.back() == '}')
        o.pop_back();
    o += ",\"identifier\":" + JsonQuoted(item.ident) + ",\"app\":\"glytab-history\"";
    if (item.from.kind != SentEntry)
        o += ",\"date\":" + std::to_string(item.dateMs);
    return o + "}";
}

bool IsV3Ack(const UpAnswer& a, const std::string& id, bool* already, std::string* why)
{
    // Parameters are cut off, so "application/json; charset=utf-8" compares as "application/json";
    // without a semicolon find gives npos and the whole text stays.
    std::string type = a.contentType.substr(0, a.contentType.find(';'));
    for (char& c : type)
        c = char(tolower((unsigned char)c));
    std::string raw, got, dedup;
    *already = a.status == 200;
    // The first test that fails supplies why, and true is returned only when none does. The
    // identifier must equal id only for a 201; a 200 needs some identifier and isDeduplication
    // true. already is set before these tests, so it counts only when the result is true.
    if (a.status != 200 && a.status != 201)
        *why = "status " + std::to_string(a.status) + ", not 201 or 200";
    else if (type != "application/json")
        *why = type.empty() ? "no Content-Type, not JSON" : type + ", not JSON";
    else if (ReadJsonTop(a.body).kind != '{')
        *why = "no JSON object";
    else if (!JsonMember(a.body, "identifier", &raw) || !JsonStringOf(raw, &got))
        *why = "no identifier";
    else if (a.status == 201 && got != id)
        *why = "another identifier than the one sent";
    else if (a.status == 200 && (!JsonMember(a.body, "isDeduplication", &dedup) || dedup != "true"))
        *why = "200 without isDeduplication";
    else
        return true;
    return false;
}

// Returns false in every case, so that a caller can end with return Stop(...). A later call
// replaces the status and reason of an earlier one.
static bool Stop(UpV3* u, int status, const std::string& why)
{
    u->res.status = status;
    u->res.why = why;
    u->stopped = true;
    return false;
}

static bool Refused(long status) { return status == 401 || status == 403; }

static bool RequestJwt(UpV3* u)
{
    int tries = 0;
    bool outOfTime = false;
    std::string path = "/api/v2/authorization/request/" + UrlEscaped(u->access);
    UpAnswer a = Get(*u->site.getter, path, &tries, &outOfTime);
    // The message has "(the token)" where the real path has the access token, which must not be
    // shown.
    std::string where = "GET " + u->url + "/api/v2/authorization/request/(the token)";
    if (Refused(a.status))
        return Stop(u, UpRefused,
                    "Nightscout refused the access token (" + where + ": " +
                        std::to_string(a.status) + ")");
    if (a.status < 200 || a.status > 299)
        return Stop(u, UpFailed, UpFailedWhy(where, a, tries, outOfTime));
    std::string why;
    if (!JwtOfAnswer(a, &u->jwt, &why))
        return Stop(u, UpFailed, where + ": " + why);
    u->exp = JwtExpiry(u->jwt);
    // The poster and deleter share the getter's ctx, so this one call gives the new JWT to their
    // requests too.
    u->site.bearer(u->site.getter->ctx, u->jwt);
    return true;
}

bool UpV3Start(UpV3* u)
{
    if (!RequestJwt(u))
        return false;
    int tries = 0;
    bool outOfTime = false;
    UpAnswer a = Get(*u->site.getter, "/api/v3/status", &tries, &outOfTime);
    std::string where = "GET " + u->url + "/api/v3/status";
    if (Refused(a.status))
        return Stop(u, UpRefused,
                    "Nightscout refused the JWT (" + where + ": " + std::to_string(a.status) + ")");
    if (a.status != 200)
        return Stop(u, UpFailed, UpFailedWhy(where, a, tries, outOfTime));
    std::string result, perms, p;
    if (!JsonMember(a.body, "result", &result) || !JsonMember(result, "apiPermissions", &perms))
        return Stop(u, UpFailed, where + ": no apiPermissions in " + AnswerQuote(a));
    // A collection that apiPermissions does not name leaves its string empty and is no failure
    // here. Sending to it is refused later by V3Missing, and withdrawing from it leaves the copies
    // on the site.
    for (int k = 0; k < 2; ++k)
        if (JsonMember(perms, Collections[k], &p))
            JsonStringOf(p, &u->permissions[k]);
    return true;
}

static bool Unmark(UpV3* u)
{
    DbResult r = UnmarkSent(*u->db, u->url, u->withdrawn);
    if (!r.ok())
        return Stop(u, UpDbFailed, "withdrawn but still marked as sent: " + r.message);
    // Counted and cleared only after the database has taken the change, so a failure leaves the
    // list as it was.
    u->res.withdrawn += u->withdrawn.size();
    u->withdrawn.clear();
    return true;
}

static bool Mark(UpV3* u)
{
    // Withdrawals waiting are settled first, so one call empties both lists. acked may be empty
    // here, when UpV3Rest has only withdrawals to settle.
    if (!u->withdrawn.empty() && !Unmark(u))
        return false;
    DbResult r = MarkSent(*u->db, u->url, u->acked);
    if (!r.ok())
        return Stop(u, UpDbFailed, "acknowledged but not marked as sent: " + r.message);
    for (const HistSent& s : u->acked)
        ++(s.kind == SentEntry ? u->res.entries : u->res.treatments);
    u->acked.clear();
    return true;
}

// One call by p with a JWT, requested again when it is due and once more
// when the site answers 401 (it expired on the way); false when none can
// be had (the upload then stopped, the rest of its marks set).
static bool Call(UpV3* u, const UpPoster& p, const std::string& path, const std::string& body,
                 UpAnswer* a, int* tries, bool* outOfTime)
{
    // Two passes at most. The first uses the JWT held unless it is due; a 401 leads to the second,
    // where renewed is 1 and forces a new request. A second 401 stays in a for the caller to
    // report.
    for (int renewed = 0; renewed < 2; ++renewed) {
        if ((renewed || JwtDue(u->exp, u->site.wallS())) && !RequestJwt(u)) {
            // RequestJwt has set stopped, and UpV3Rest does nothing while it is set. It is lowered
            // just long enough to mark what the site has already acknowledged, then raised again
            // so that the upload stays ended.
            u->stopped = false;
            UpV3Rest(u);
            u->stopped = true;
            return false;
        }
        *a = UpPostTrying(p, path.c_str(), body, tries, outOfTime);
        if (a->status != 401)
            break;
    }
    return true;
}

bool UpV3Send(UpV3* u, const UpItem& item)
{
    if (u->stopped)
        return false;
    int k = item.from.kind == SentEntry ? 0 : 1;
    if (!u->allowed[k]) {
        std::string missing = V3Missing(u->permissions[k], Collections[k]);
        if (!missing.empty()) {
            // Has to run before Stop, since UpV3Rest does nothing once stopped is set and the
            // documents acknowledged so far would stay unmarked.
            UpV3Rest(u);
            return Stop(u, UpRefused, missing);
        }
        u->allowed[k] = true;
    }
    std::string path = std::string("/api/v3/") + Collections[k];
    std::string where = "POST " + u->url + path;
    std::string body = V3Doc(item);
    UpAnswer a;
    int tries = 0;
    bool outOfTime = false;
    if (!Call(u, *u->site.poster, path, body, &a, &tries, &outOfTime))
        return false;
    std::string why;
    bool already = false;
    // A 401 gets here only after Call has tried with a renewed JWT; a 403 is not tried again with
    // another one.
    if (Refused(a.status))
        why = "Nightscout refused the JWT (" + where + ": " + std::to_string(a.status) + ")";
    else if (a.status < 200 || a.status > 299)
        why = UpFailedWhy(where, a, tries, outOfTime);
    else if (!IsV3Ack(a, item.ident, &already, &why))
        why = where + ": not Nightscout's answer (" + why + "): " + AnswerQuote(a);
    if (!why.empty()) {
        UpV3Rest(u);
        return Stop(u, Refused(a.status) ? UpRefused : UpFailed, why);
    }
    u->res.already += already;
    u->acked.push_back(item.from);
    // Below UpBatch the item just waits and the upload goes on; the item that fills the batch
    // returns whether the marks could be written.
    return u->acked.size() < UpBatch || Mark(u);
}

bool UpV3Rest(UpV3* u)
{
    // False when stopped already, true when nothing waits, else the outcome of Mark, which settles
    // both lists.
    return !u->stopped && (u->acked.empty() && u->withdrawn.empty() ? true : Mark(u));
}

// Nightscout's answer to a DELETE: JSON, 200 or 404 (no such document, or
// one deleted already).
static bool IsV3Gone(const UpAnswer& a)
{
    std::string type = a.contentType.substr(0, a.contentType.find(';'));
    for (char& c : type)
        c = char(tolower((unsigned char)c));
    return (a.status == 200 || a.status == 404) && type == "application/json" &&
           ReadJsonTop(a.body).kind == '{';
}

// Why some stay on the site: each reason once.
static void Kept(UpV3* u, const std::string& why)
{
    std::string& w = u->res.keptWhy;
    if (w.find(why) == std::string::npos)
        w += (w.empty() ? "" : "; ") + why;
}

bool UpV3Withdraw(UpV3* u, const UpItem& item)
{
    if (u->stopped)
        return false;
    int k = item.from.kind == SentEntry ? 0 : 1;
    std::string c = Collections[k];
    // Without the right no request is made. The item is not put in withdrawn, so its mark stays,
    // and true lets the upload go on to the next one.
    if (u->permissions[k].find('d') == std::string::npos) {
        ++u->res.kept;
        Kept(u, "the token may not delete " + c + ": give its subject a role with api:" + c +
                    ":delete in Nightscout's admin tools");
        return true;
    }
    std::string path = "/api/v3/" + c + "/" + UrlEscaped(item.ident);
    std::string where = "DELETE " + u->url + path;
    UpAnswer a;
    int tries = 0;
    bool outOfTime = false;
    if (!Call(u, *u->site.deleter, path, std::string(), &a, &tries, &outOfTime))
        return false;
    std::string why;
    // Tested before the general failure below, which would end the whole upload for one document.
    if (a.status == 422) { // a read-only document: only the site's own tools remove it
        ++u->res.kept;
        Kept(u, "Nightscout keeps them read-only (" + where + ": 422)");
        return true;
    }
    // A 404 is let through to IsV3Gone, which wants a JSON object with it: a 404 with an HTML page
    // does not count as withdrawn and ends the upload.
    if (Refused(a.status))
        why = "Nightscout refused the JWT (" + where + ": " + std::to_string(a.status) + ")";
    else if ((a.status < 200 || a.status > 299) && a.status != 404)
        why = UpFailedWhy(where, a, tries, outOfTime);
    else if (!IsV3Gone(a))
        why = where + ": not Nightscout's answer: " + AnswerQuote(a);
    if (!why.empty()) {
        UpV3Rest(u);
        return Stop(u, Refused(a.status) ? UpRefused : UpFailed, why);
    }
    u->withdrawn.push_back(item.from);
    return u->withdrawn.size() < UpBatch || Unmark(u);
}
