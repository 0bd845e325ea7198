/*
 * Gathers items into batches of one kind, posts each batch as a JSON array and records its items
 * as sent once the answer proves to be an acknowledgement. UpSend posts the held batch when the
 * next item does not fit it, so UpSendRest has to follow the last item. A failure leaves stopped
 * set, after which nothing more is posted and res tells the reason and what was marked before it.
 */
#include "historycmd/upload_send.h"

#include <cctype>
#include <vector>

#include "history/sent.h"
#include "historycmd/upload_answer.h"

UpAnswer UpPostTrying(const UpPoster& p, const char* path, const std::string& body, int* tries,
                      bool* outOfTime)
{
    long wait = p.firstWaitMs;
    UpAnswer a = p.post(p.ctx, path, body);
    *outOfTime = false;
    // With a first wait of 1000 ms and three retries, up to four posts are made, with waits of 1,
    // 2 and 4 s between them. A status from 1 to 499 ends the loop at once. The break skips the
    // increment, so tries is the number of posts made either way.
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

std::string UpFailedWhy(const std::string& where, const UpAnswer& a, int tries, bool outOfTime)
{
    std::string why =
        where + ": " +
        (a.status ? "the server answered " + std::to_string(a.status) + " (" + AnswerQuote(a) + ")"
                  : a.why);
    if (tries > 1 || outOfTime)
        why += " (" + std::to_string(tries) + (tries > 1 ? " tries" : " try") +
               (outOfTime ? ", no time left for another" : "") + ")";
    return why;
}

std::string UrlEscaped(const std::string& s)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string o;
    // As unsigned char, a byte above 127 still gives two indexes from 0 to 15. A slash, 0x2F,
    // becomes %2F.
    for (unsigned char c : s) {
        if (isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            o += char(c);
        } else {
            o += '%';
            o += hex[c >> 4];
            o += hex[c & 15];
        }
    }
    return o;
}

// Posts the batch and marks it once the site's answer is Nightscout's.
static bool SendBatch(UpSender* s)
{
    if (s->batch.empty())
        return true;
    // Read before the batch is cleared below. The first item speaks for all, as UpSend keeps the
    // kinds apart.
    bool entries = s->batch[0].from.kind == SentEntry;
    const char* path = entries ? "/api/v1/entries" : "/api/v1/treatments";
    std::string body = "[";
    std::vector<HistSent> marks;
    for (size_t i = 0; i < s->batch.size(); ++i) {
        body += (i ? ",\n" : "\n") + s->batch[i].json;
        marks.push_back(s->batch[i].from);
    }
    body += "\n]";
    s->batch.clear();
    UpResult* res = &s->res;
    int tries = 0;
    bool outOfTime = false;
    UpAnswer a = UpPostTrying(*s->poster, path, body, &tries, &outOfTime);
    std::string where = "POST " + s->url + path;
    // Set ahead of the checks, so that every early return leaves the sender stopped; only full
    // success clears it.
    s->stopped = true;
    if (a.status == 401 || a.status == 403) {
        res->status = UpRefused;
        res->why =
            "Nightscout refused the secret (" + where + ": " + std::to_string(a.status) + ")";
        return false;
    }
    if (a.status < 200 || a.status > 299) {
        res->status = UpFailed;
        res->why = UpFailedWhy(where, a, tries, outOfTime);
        return false;
    }
    std::string notAck;
    if (!IsNightscoutAck(a, marks.size(), &notAck)) {
        res->status = UpFailed;
        res->why = where + ": not Nightscout's answer (" + notAck + "): " + AnswerQuote(a);
        return false;
    }
    DbResult r = MarkSent(*s->db, s->url, marks);
    if (!r.ok()) {
        res->status = UpDbFailed;
        res->why = "acknowledged but not marked as sent: " + r.message;
        return false;
    }
    (entries ? res->entries : res->treatments) += marks.size();
    s->stopped = false;
    return true;
}

bool UpSend(UpSender* s, UpItem& item)
{
    if (s->stopped)
        return false;
    // A full batch stays held until another item comes: the 501st causes the POST of the first
    // 500.
    bool full = s->batch.size() >= UpBatch;
    bool otherKind =
        !s->batch.empty() && (s->batch[0].from.kind == SentEntry) != (item.from.kind == SentEntry);
    if ((full || otherKind) && !SendBatch(s))
        return false;
    s->batch.push_back(std::move(item));
    return true;
}

bool UpSendRest(UpSender* s) { return !s->stopped && SendBatch(s); }

UpResult SendItems(Db& db, const std::string& url, const UpItems& items, const UpPoster& poster)
{
    UpSender s;
    s.db = &db;
    s.url = url;
    s.poster = &poster;
    bool going = true;
    for (const std::vector<UpItem>* kind : {&items.entries, &items.treatments})
        for (size_t i = 0; going && i < kind->size(); ++i) {
            // A copy, because UpSend moves from the item it takes and items is const.
            UpItem item = (*kind)[i];
            going = UpSend(&s, item);
        }
    if (going)
        UpSendRest(&s);
    return s.res;
}
