/*
 * Sends the gathered items in batches and records each batch as sent once the site has accepted
 * it. A failure ends the upload, but batches already marked stay marked, so a later upload need
 * not repeat them.
 */
#include "historycmd/upload_send.h"

#include <vector>

#include "history/sent.h"

// Tries again when there was no answer (status 0) or a server error, but not on a 4xx answer. The
// wait doubles each time, and tries ends as the number of posts made, at most UpRetries + 1.
static UpAnswer PostTrying(const UpPoster& p, const char* path, const std::string& body, int* tries)
{
    long wait = p.firstWaitMs;
    UpAnswer a = p.post(p.ctx, path, body);
    for (*tries = 1; *tries <= UpRetries && (a.status == 0 || a.status >= 500); ++*tries) {
        p.wait(wait);
        wait *= 2;
        a = p.post(p.ctx, path, body);
    }
    return a;
}

static bool SendKind(Db& db, const std::string& url, const std::vector<UpItem>& items,
                     const char* path, const UpPoster& poster, size_t* done, UpResult* res)
{
    // The last batch may be short, and an empty list posts nothing and succeeds.
    for (size_t at = 0; at < items.size(); at += UpBatch) {
        size_t end = at + UpBatch < items.size() ? at + UpBatch : items.size();
        std::string body = "[";
        std::vector<HistSent> batch;
        for (size_t i = at; i < end; ++i) {
            body += (i > at ? ",\n" : "\n") + items[i].json;
            batch.push_back(items[i].from);
        }
        body += "\n]";
        int tries = 0;
        UpAnswer a = PostTrying(poster, path, body, &tries);
        std::string where = "POST " + url + path;
        if (a.status == 401 || a.status == 403) {
            res->status = UpRefused;
            res->why =
                "Nightscout refused the secret (" + where + ": " + std::to_string(a.status) + ")";
            return false;
        }
        if (a.status < 200 || a.status > 299) {
            res->status = UpFailed;
            res->why = where + ": " +
                       (a.status ? "the server answered " + std::to_string(a.status) : a.why);
            if (tries > 1)
                res->why += " (" + std::to_string(tries) + " tries)";
            return false;
        }
        // Marked only after a 2xx answer. If marking fails, the site has the batch but the history
        // does not know it, which the message says.
        DbResult r = MarkSent(db, url, batch);
        if (!r.ok()) {
            res->status = UpDbFailed;
            res->why = "acknowledged but not marked as sent: " + r.message;
            return false;
        }
        *done += batch.size();
    }
    return true;
}

UpResult SendItems(Db& db, const std::string& url, const UpItems& items, const UpPoster& poster)
{
    UpResult res;
    // Treatments are sent only when all the entries went through.
    if (SendKind(db, url, items.entries, "/api/v1/entries", poster, &res.entries, &res))
        SendKind(db, url, items.treatments, "/api/v1/treatments", poster, &res.treatments, &res);
    return res;
}
