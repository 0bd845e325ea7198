/*
 * Settles where an upload goes and with which secret, then carries its requests over one libcurl
 * handle. UpCurl turns the address and the secret into header lines, a query and a list of texts
 * to hide. Post, Get and Delete get the object as ctx and all end in Ask, which works against a
 * single deadline set at construction. The handle, headers and hidden texts are shared by all
 * requests, so they have to run one after another.
 */
#include "historycmd/upload_site.h"

#include <cctype>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "companion/infile.h"
#include "export/sha1.h"

static std::string Lower(std::string s)
{
    for (char& c : s)
        c = char(tolower((unsigned char)c));
    return s;
}

// 127.x.x.x as four decimal numbers of at most 255.
static bool Loopback4(const std::string& h)
{
    int parts = 0;
    size_t at = 0;
    // The = lets an empty last part be seen: for "127.0.0.1." the loop runs once more with at
    // equal to the size, and the empty part is refused.
    while (at <= h.size()) {
        size_t end = h.find('.', at);
        if (end == std::string::npos)
            end = h.size();
        std::string p = h.substr(at, end - at);
        // The length and digit tests come first, so stoi gets one to three digits and cannot
        // throw. A host name that merely begins with "127." fails at its first part with a letter.
        if (p.empty() || p.size() > 3 || p.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(p) > 255 || (parts == 0 && p != "127"))
            return false;
        ++parts;
        at = end + 1;
    }
    return parts == 4;
}

bool ReadSiteUrl(const std::string& url, bool allowHttp, std::string* base, std::string* why)
{
    std::string u = url;
    size_t colon = u.find("://");
    std::string scheme = colon == std::string::npos ? "" : Lower(u.substr(0, colon));
    if (scheme != "http" && scheme != "https") {
        *why = "--url takes an http:// or https:// address";
        return false;
    }
    if (u.find_first_of("?#") != std::string::npos) {
        *why = "--url takes the site's address without a query or fragment";
        return false;
    }
    // colon is a real position here: without "://" the scheme is empty and was refused above.
    size_t hostAt = colon + 3;
    size_t pathAt = u.find('/', hostAt);
    std::string authority =
        u.substr(hostAt, pathAt == std::string::npos ? std::string::npos : pathAt - hostAt);
    // Only the part before the first slash is searched, so an @ in the path is let through.
    if (authority.find('@') != std::string::npos) {
        *why = "--url takes no user name or password: the secret comes from the environment or "
               "--secret-file";
        return false;
    }
    if (u.find_first_of(" \t\r\n") != std::string::npos) {
        *why = "--url has a blank";
        return false;
    }
    std::string host = authority;
    if (!host.empty() && host[0] == '[') {
        size_t close = host.find(']');
        host = close == std::string::npos ? "" : host.substr(0, close + 1);
    } else {
        // Drops the port. With no colon find gives npos and the whole text stays.
        host = host.substr(0, host.find(':'));
    }
    if (host.empty()) {
        *why = "--url has no host";
        return false;
    }
    // Lower case serves the comparisons below only; base keeps the address as it was typed.
    host = Lower(host);
    if (scheme == "http" && !allowHttp && host != "localhost" && host != "[::1]" &&
        !Loopback4(host)) {
        *why = "plain http:// only to this computer (127.0.0.1, [::1], localhost): use https://, "
               "or --allow-http to send the secret unencrypted";
        return false;
    }
    // The paths Ask appends begin with a slash, so an address ending in "/ns/" is kept as "/ns".
    // hostAt stops the loop from eating into the "://".
    while (u.size() > hostAt && u.back() == '/')
        u.pop_back();
    *base = u;
    return true;
}

static void Chomp(std::string* s)
{
    size_t end = s->find_first_of("\r\n");
    if (end != std::string::npos)
        s->resize(end);
}

bool ReadSecret(const char* file, const char* envSecret, const char* envToken, UpSecret* secret,
                std::string* why)
{
    *secret = UpSecret{};
    // A file that is given decides alone: when it cannot be used the call fails and does not fall
    // back to the environment.
    if (file) {
        // bounded, and refused unless a regular file: a FIFO does not hang
        std::string text;
        unsigned mode = 0;
        if (!ReadInputFile(file, InputMax, &text, why, &mode)) {
            *why = std::string(file) + ": " + *why;
            return false;
        }
        // Any permission bit of the group or others refuses the file: 0640 & 077 leaves 040, while
        // 0600 leaves 0.
        if (mode & 077) {
            *why =
                std::string(file) + ": the group or others may read the secret file (chmod 600 it)";
            return false;
        }
        Chomp(&text);
        // Blanks around a secret stay part of it; only a line of nothing but blanks counts as
        // empty.
        if (text.find_first_not_of(" \t") == std::string::npos) {
            *why = std::string(file) + ": no secret in the file";
            return false;
        }
        secret->apiSecret = text;
        return true;
    }
    // With both variables set the API secret wins and the token stays unused. An empty variable
    // counts as unset.
    if (envSecret && *envSecret) {
        secret->apiSecret = envSecret;
        return true;
    }
    if (envToken && *envToken) {
        secret->token = envToken;
        return true;
    }
    *why = "no secret: set NIGHTSCOUT_API_SECRET or NIGHTSCOUT_TOKEN, or give --secret-file";
    return false;
}

UpLimits UpLimitsOf(const char* connectMs, const char* stallS, long totalS)
{
    UpLimits l;
    // Takes a text only when the whole of it is a number above 0: "30" gives 30, while "30s", "0",
    // "-5", an empty text and null leave the default.
    auto read = [](const char* t, long fallback) {
        char* end = nullptr;
        long v = t && *t ? strtol(t, &end, 10) : 0;
        return v > 0 && end && !*end ? v : fallback;
    };
    l.connectMs = read(connectMs, l.connectMs);
    l.stallS = read(stallS, l.stallS);
    l.totalS = totalS;
    return l;
}

long long UpNowMs()
{
    using namespace std::chrono;
    // Steady, so that setting the computer's clock during an upload neither shortens nor extends
    // the deadline.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The answer's body, kept up to UpBodyMost: more cannot be the documents
// sent, and a site must not fill the memory.
enum { UpBodyMost = 16 << 20 };
static size_t KeepBody(char* data, size_t size, size_t n, void* to)
{
    UpAnswer* a = static_cast<UpAnswer*>(to);
    size_t len = size * n;
    if (a->body.size() + len > UpBodyMost)
        a->bodyCut = true;
    else
        a->body.append(data, len);
    // The full length is returned even when the data was dropped: libcurl takes any other count as
    // a write error and would abort the transfer, losing the status as well.
    return len;
}

// The last status line: an interim 1xx answer has its own.
static size_t KeepStatusLine(char* data, size_t size, size_t n, void* to)
{
    UpAnswer* a = static_cast<UpAnswer*>(to);
    size_t len = size * n;
    // libcurl hands over one header line per call with no closing null, so the length is tested
    // before the bytes are compared. Each later status line overwrites the one before.
    if (len >= 5 && memcmp(data, "HTTP/", 5) == 0) {
        a->statusLine.assign(data, len);
        a->statusLine.resize(a->statusLine.find_last_not_of("\r\n") + 1);
    }
    return len;
}

UpCurl::UpCurl(const std::string& base, const UpSecret& secret, const UpLimits& limits,
               const char* caFile)
    : base_(base), limits_(limits), deadlineMs_(UpNowMs() + limits.totalS * 1000LL)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* c = curl_easy_init();
    curl_ = c;
    // curl_ stays null and no header is built, which Ready reports; it is to be asked before the
    // first request.
    if (!c)
        return;
    // The content type has to stay first, as SetContentType overwrites lines_[0].
    lines_ = {"Content-Type: application/json", "Accept: application/json",
              // the body at once, with no wait for a "100 Continue" some servers never send
              "Expect:"};
    if (!secret.apiSecret.empty()) {
        // The site is sent the SHA-1 of the secret in hex, not the secret itself, so the hash is
        // the text that an answer could echo and that has to be hidden.
        std::string hash = Sha1Hex(secret.apiSecret.data(), secret.apiSecret.size());
        Hide(hash);
        lines_.push_back("api-secret: " + hash);
    }
    if (!secret.token.empty()) {
        // Escaped, so that a & or # in the token cannot end the value. Ask puts query_ after the
        // path, so with a token set a path must not bring a query of its own.
        char* t = curl_easy_escape(c, secret.token.data(), int(secret.token.size()));
        if (t)
            query_ = std::string("?token=") + t;
        Hide(secret.token);
        curl_free(t);
    }
    SetHeaders();
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // a redirect would take the secret, the token or the JWT elsewhere:
    // none is followed
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_UNRESTRICTED_AUTH, 0L);
    // the headers, and so the secret, go only to a site whose certificate
    // and name are verified
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // With a file given, the default directory of authorities is switched off too, so that only
    // those in the file count.
    if (caFile) {
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile);
        curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    }
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits.connectMs);
    // Below UpSlowBytes bytes a second for stallS seconds, libcurl gives up with the same code as
    // for its other timeouts; Ask tells them apart.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, long(UpSlowBytes));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.stallS);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, KeepBody);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, KeepStatusLine);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "glytab-history/" GLYTAB_VERSION);
}

void UpCurl::Hide(const std::string& text)
{
    // An empty text would be found in every message.
    if (text.empty())
        return;
    hidden_.push_back(text);
    CURL* c = static_cast<CURL*>(curl_);
    char* t = c ? curl_easy_escape(c, text.data(), int(text.size())) : nullptr;
    // The escaped form is listed only when it differs: "a b" is hidden as "a%20b" too, the way it
    // stands in an address.
    if (t && text != t)
        hidden_.push_back(t);
    curl_free(t);
}

void UpCurl::SetHeaders()
{
    curl_slist* h = nullptr;
    bool ok = true;
    for (const std::string& line : lines_) {
        // On failure append gives null and leaves the list as it was, so h keeps the old head and
        // can still be freed below.
        curl_slist* more = curl_slist_append(h, line.c_str());
        ok = ok && more;
        h = more ? more : h;
    }
    curl_slist_free_all(static_cast<curl_slist*>(headers_));
    headers_ = ok ? h : nullptr;
    if (!ok)
        curl_slist_free_all(h);
    // libcurl keeps just the pointer, so the list must live in headers_ until the next call or the
    // destructor frees it. After a failed append this is null, and Ready then gives false.
    curl_easy_setopt(static_cast<CURL*>(curl_), CURLOPT_HTTPHEADER, headers_);
}

void UpCurl::SetContentType(const std::string& type)
{
    lines_[0] = "Content-Type: " + type;
    SetHeaders();
}

void UpCurl::SetBearer(const std::string& jwt)
{
    // hidden_ only grows, so a JWT that has been replaced stays hidden as well.
    Hide(jwt);
    const std::string name = "Authorization: Bearer ";
    // Removes the line of the JWT before, so that one Authorization line is sent. There is at most
    // one, as each call takes out the old before adding the new.
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].compare(0, name.size(), name) == 0)
            lines_.erase(lines_.begin() + long(i));
    lines_.push_back(name + jwt);
    SetHeaders();
}

UpCurl::~UpCurl()
{
    // The handle goes before the list it points to, and the global cleanup, the pair of the
    // constructor's init, comes last.
    curl_easy_cleanup(static_cast<CURL*>(curl_));
    curl_slist_free_all(static_cast<curl_slist*>(headers_));
    curl_global_cleanup();
}

bool UpCurl::Ready(std::string* why) const
{
    if (curl_ && headers_)
        return true;
    *why = "libcurl could not be set up";
    return false;
}

UpAnswer UpCurl::Post(void* ctx, const char* path, const std::string& body)
{
    return static_cast<UpCurl*>(ctx)->Ask(path, &body);
}

UpAnswer UpCurl::Get(void* ctx, const char* path)
{
    return static_cast<UpCurl*>(ctx)->Ask(path, nullptr);
}

UpAnswer UpCurl::Delete(void* ctx, const char* path, const std::string&)
{
    // Empty but not null, so Ask does not take the request for a GET and leaves unhidden empty.
    static const std::string none;
    return static_cast<UpCurl*>(ctx)->Ask(path, &none, "DELETE");
}

UpAnswer UpCurl::Ask(const char* path, const std::string* body, const char* method)
{
    UpCurl* self = this;
    CURL* c = static_cast<CURL*>(self->curl_);
    UpAnswer a;
    std::string timeUp = "the upload's time limit of " + std::to_string(self->limits_.totalS) +
                         " s (--timeout) ran out";
    // Each request gets only what remains of the whole upload's time: 50 s into a limit of 60 s,
    // the next may take 10 s. Once the time is up the answer is final, so it is not tried again.
    long long left = self->deadlineMs_ - UpNowMs();
    if (left <= 0) {
        a.why = timeUp;
        a.final = true;
        return a;
    }
    std::string url = self->base_ + path + self->query_;
    char error[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    bool del = method && std::string(method) == "DELETE";
    if (body && !del) {
        // libcurl does not copy the body, which must therefore outlive the perform call. The size
        // is given because it would otherwise be measured up to the first null byte.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body->size()));
    } else {
        // Also clears the POST settings an earlier request left on the handle. For a DELETE this
        // gives a request without a body, whose method name is then replaced below.
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    // the method for this request only: the next POST or GET is its own
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(left));
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &a);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &a);
    CURLcode code = curl_easy_perform(c);
    // error and a are locals of this call while the handle lives on, so it must not keep pointers
    // to them.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, nullptr);
    if (code != CURLE_OK) {
        // libcurl's own words may quote the address, token and all
        std::string what = error;
        for (const std::string& h : self->hidden_)
            if (what.find(h) != std::string::npos)
                what.clear();
        if (what.empty())
            what = curl_easy_strerror(code);
        // Throws away what had arrived: a partial body has not had its secrets replaced, and
        // status 0 is what makes UpPostTrying try again.
        a = UpAnswer{};
        a.why = what;
        if (code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CACERT_BADFILE ||
            code == CURLE_SSL_PINNEDPUBKEYNOTMATCH) {
            a.why = "the site's certificate was not accepted, nothing was sent (" + what +
                    "); --cacert FILE verifies a site by its own authority";
            a.final = true;
        } else if (code == CURLE_OPERATION_TIMEDOUT && UpNowMs() >= self->deadlineMs_ - 50) {
            a.why = timeUp;
            a.final = true;
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            // libcurl leaves these at 0 for a stage that was not reached. Over https, a tcp time
            // with tls still 0 means the handshake never finished, which counts as no connection.
            curl_off_t tcp = 0, tls = 0;
            curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &tcp);
            curl_easy_getinfo(c, CURLINFO_APPCONNECT_TIME_T, &tls);
            bool https = Lower(self->base_.substr(0, 6)) == "https:";
            const UpLimits& l = self->limits_;
            a.why =
                tcp > 0 && (!https || tls > 0)
                    ? "no progress for " + std::to_string(l.stallS) + " s (" + what + ")"
                    : "no connection within " + std::to_string(l.connectMs) + " ms (" + what + ")";
        }
        return a;
    }
    // a site that echoes the request must not bring the secret into a message
    if (!body)
        a.unhidden = a.body;
    for (const std::string& h : self->hidden_)
        for (size_t at; !h.empty() && (at = a.body.find(h)) != std::string::npos;)
            a.body.replace(at, h.size(), "(the secret)");
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &a.status);
    char* type = nullptr;
    // type points into the handle's own memory, so it is copied here; it is null when the site
    // sent no content type.
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        a.contentType = type;
    if (!a.status)
        a.why = "no HTTP answer";
    return a;
}

void UpSleep(long ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
