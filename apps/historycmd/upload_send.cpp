#include "historycmd/upload_send.h"

#include <vector>

#include "history/sent.h"
#include "historycmd/upload_answer.h"

// *outOfTime when a try was left out because the wait before it would end
// past the upload's time limit.
static UpAnswer PostTrying(const UpPoster& p, const char* path, const std::string& body, int* tries,
                           bool* outOfTime)
{
    long wait = p.firstWaitMs;
    UpAnswer a = p.post(p.ctx, path, body);
    *outOfTime = false;
    for (*tries = 1; *tries <= UpRetries && !a.final && (a.status == 0 || a.status >= 500);
         ++*tries) {
        if (p.now && p.now() + wait >= p.deadlineMs) {
            *outOfTime = true;
            break;
        }
        p.wait(wait);
        wait *= 2;
        a = p.post(p.ctx, path, body);
    }
    return a;
}

static bool SendKind(Db& db, const std::string& url, const std::vector<UpItem>& items,
                     const char* path, const UpPoster& poster, size_t* done, UpResult* res)
{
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
        bool outOfTime = false;
        UpAnswer a = PostTrying(poster, path, body, &tries, &outOfTime);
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
                       (a.status ? "the server answered " + std::to_string(a.status) + " (" +
                                       AnswerQuote(a) + ")"
                                 : a.why);
            if (tries > 1 || outOfTime)
                res->why += " (" + std::to_string(tries) + (tries > 1 ? " tries" : " try") +
                            (outOfTime ? ", no time left for another" : "") + ")";
            return false;
        }
        std::string notAck;
        if (!IsNightscoutAck(a, batch.size(), &notAck)) {
            res->status = UpFailed;
            res->why = where + ": not Nightscout's answer (" + notAck + "): " + AnswerQuote(a);
            return false;
        }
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
    if (SendKind(db, url, items.entries, "/api/v1/entries", poster, &res.entries, &res))
        SendKind(db, url, items.treatments, "/api/v1/treatments", poster, &res.treatments, &res);
    return res;
}
