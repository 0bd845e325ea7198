// Sending the items to a site in batches, each marked in the history as
// acknowledged only after the site answered with the documents, as
// Nightscout does. The posting, the waits between tries and the clock of
// the upload's time limit come in as functions.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "history/db.h"
#include "historycmd/upload_items.h"

// The answer to one POST: the HTTP status, or 0 when none came (why says
// what went wrong; final when trying again cannot help).
struct UpAnswer {
    long status = 0;
    std::string statusLine;  // "HTTP/1.1 200 OK"
    std::string contentType; // as the site sent it
    std::string body;        // the secret, the token and the JWT shown as "(the secret)"
    std::string unhidden;    // of a GET: the body as it came (a JWT renewed is the one in use)
    bool bodyCut = false;    // longer than was kept
    std::string why;
    bool final = false;
};

struct UpPoster {
    // path: "/api/v1/entries" or "/api/v1/treatments"; body: a JSON array
    UpAnswer (*post)(void* ctx, const char* path, const std::string& body) = nullptr;
    void* ctx = nullptr;
    void (*wait)(long ms) = nullptr;
    long firstWaitMs = 1000; // doubled before each further try
    // milliseconds on a steady clock, and when the upload's time is up by
    // it; with no clock there is no limit
    long long (*now)() = nullptr;
    long long deadlineMs = 0;
};

enum { UpBatch = 500, UpRetries = 3 };

enum UpStatus {
    UpDone,    // everything acknowledged (or nothing to send)
    UpRefused, // 401 or 403: nothing of that batch marked
    UpFailed,  // no answer, or none of Nightscout's, after the retries or the time
               // limit; the rest goes next time
    UpDbFailed // acknowledged but not marked: the history cannot be used
};

struct UpResult {
    int status = UpDone;
    size_t entries = 0, treatments = 0; // acknowledged and marked
    size_t already = 0;                 // of them, held by the site already (API v3)
    // copies of set-aside readings taken off the site (and their marks
    // back), and those the site still holds: it may not delete them
    size_t withdrawn = 0, kept = 0;
    std::string keptWhy; // why some are kept, when any are
    std::string why;     // for all but UpDone
};

// One POST, tried again on no answer or a 5xx UpRetries times while the
// time lasts; tries: how many were made; *outOfTime when a try was left
// out because the wait before it would end past the time limit.
UpAnswer UpPostTrying(const UpPoster& p, const char* path, const std::string& body, int* tries,
                      bool* outOfTime);
// "POST url: the server answered 500 (...) (4 tries)": a failed POST's why.
std::string UpFailedWhy(const std::string& where, const UpAnswer& a, int tries, bool outOfTime);

// s with all but the unreserved characters of a URL escaped (%XX): a
// token or identifier as a path segment or a query's value.
std::string UrlEscaped(const std::string& s);

// Items sent as they come, UpBatch to a POST: only one batch is held.
struct UpSender {
    Db* db = nullptr;
    std::string url;
    const UpPoster* poster = nullptr;
    UpResult res;
    std::vector<UpItem> batch; // all entries or all treatments
    bool stopped = false;
};

// Takes the next item (entries before treatments); a full batch, or one of
// the other kind coming, is posted first. false once the upload has stopped
// (res.why says why).
bool UpSend(UpSender* s, UpItem& item);
// Posts the last batch; false when the upload has stopped.
bool UpSendRest(UpSender* s);

// Entries first, then treatments, at most UpBatch to a POST. No answer or
// a 5xx is tried again UpRetries times while the time lasts; any other
// answer but Nightscout's (IsNightscoutAck) ends the upload at once.
UpResult SendItems(Db& db, const std::string& url, const UpItems& items, const UpPoster& poster);
