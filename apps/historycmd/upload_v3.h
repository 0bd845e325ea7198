// Nightscout's API v3: one document a POST to /api/v3/entries or
// /api/v3/treatments, each with the identifier of its reading and copy,
// so that sending one again updates it instead of adding it twice; the
// JWT of the access token requested at the start and renewed before it
// expires (or once on a 401), the token's permissions checked first.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "history/db.h"
#include "history/sent.h"
#include "historycmd/upload_items.h"
#include "historycmd/upload_send.h"

// The site as API v3 uses it: poster and getter share one ctx (the
// getter's body is ignored); bearer sets the JWT to send; wallS is the
// clock the JWT's expiry is read by.
struct UpV3Site {
    const UpPoster* poster = nullptr;
    const UpPoster* getter = nullptr;
    void (*bearer)(void* ctx, const std::string& jwt) = nullptr;
    int64_t (*wallS)() = nullptr;
    const UpPoster* deleter = nullptr; // DELETE (body ignored), same ctx
};

// Whether GET /api/v3/version answers as API v3 does: 200 and a JSON
// object whose result has an apiVersion.
bool IsV3Site(const UpV3Site& site);

// What apiPermissions of /api/v3/status lacks for sending to collection
// ("entries", "treatments"): create, and update for a document the site
// holds already. "" when nothing is missing, else the plain words.
std::string V3Missing(const std::string& permissions, const char* collection);

// The document sent: the item's JSON with its identifier, the app, and
// (treatments) the date the API requires.
std::string V3Doc(const UpItem& item);

// Whether a is API v3's answer to a POST of the document with identifier
// id: 201 with {"identifier": id}, or 200 with "isDeduplication": true
// (updated in place: *already set). false, with why, else.
bool IsV3Ack(const UpAnswer& a, const std::string& id, bool* already, std::string* why);

struct UpV3 {
    UpV3Site site;
    Db* db = nullptr;
    std::string url;    // the marks' site
    std::string access; // the access token, sent only in the JWT's request
    std::string jwt;
    int64_t exp = 0;
    std::string permissions[2]; // of entries, of treatments
    bool allowed[2] = {false, false};
    std::vector<HistSent> acked;     // not marked yet
    std::vector<HistSent> withdrawn; // deleted, their marks not yet taken back
    UpResult res;
    bool stopped = false;
};

// Requests the JWT and reads the token's permissions; false (res says
// why, status UpRefused or UpFailed) when the upload cannot go on.
bool UpV3Start(UpV3* u);
// Posts the item and marks what was acknowledged every UpBatch documents;
// false once the upload has stopped.
bool UpV3Send(UpV3* u, const UpItem& item);
// Withdraws a copy the site holds of a set-aside reading (item.marked):
// DELETE /api/v3/{collection}/{identifier}, which Nightscout answers 200
// (a soft delete: the document is kept as deleted) or 404 (none, or gone
// already); either way its mark is taken back, every UpBatch. Without the
// delete permission (or a 422 for a read-only document) it stays on the
// site and marked, counted in res.kept. false once the upload has stopped.
bool UpV3Withdraw(UpV3* u, const UpItem& item);
// Marks what is acknowledged and not yet marked, and takes back the marks
// of what was withdrawn; false when it cannot.
bool UpV3Rest(UpV3* u);
