// The site upload posts to: its address checked, its secret read, and the
// POST through libcurl, TLS verified and every wait limited. The secret is
// never put into a message.
#pragma once
#include <string>
#include <vector>

#include "historycmd/upload_send.h"

// The site's address as the history keeps it: http:// or https://, a host,
// maybe a port and a path, no trailing '/'; no user, query or fragment
// (the address is kept in the history and printed). Plain http:// only to
// 127.x.x.x, [::1] or localhost unless allowHttp. false, with why, else.
bool ReadSiteUrl(const std::string& url, bool allowHttp, std::string* base, std::string* why);

struct UpSecret {
    std::string apiSecret; // sent as its SHA-1 in the api-secret header
    std::string token;     // else sent as token=
};

// file (--secret-file, may be null), else the API secret of the
// environment, else its token. A file that the group or others may read is
// refused; its first line is the secret. false, with why, when there is no
// secret.
bool ReadSecret(const char* file, const char* envSecret, const char* envToken, UpSecret* secret,
                std::string* why);

// How long the upload waits for a site.
struct UpLimits {
    long connectMs = 10000; // the connection, TLS handshake and all
    long stallS = 30;       // under UpSlowBytes a second for this long ends a try
    long totalS = 300;      // every try and wait of the upload together
};
enum { UpSlowBytes = 10 };

// The limits with the environment's for tests: GLYTAB_UPLOAD_CONNECT_MS,
// GLYTAB_UPLOAD_STALL_S (each a positive number, else the default).
UpLimits UpLimitsOf(const char* connectMs, const char* stallS, long totalS);

// A libcurl connection to one site, kept for all its POSTs; its time
// limit counts from its making.
class UpCurl {
  public:
    // caFile: the authority to verify the site by instead of the system's
    // (--cacert), or null
    UpCurl(const std::string& base, const UpSecret& secret, const UpLimits& limits,
           const char* caFile);
    ~UpCurl();
    UpCurl(const UpCurl&) = delete;
    UpCurl& operator=(const UpCurl&) = delete;
    bool Ready(std::string* why) const;
    // UpPoster's post, ctx an UpCurl
    static UpAnswer Post(void* ctx, const char* path, const std::string& body);
    // A GET of path, as Post's
    static UpAnswer Get(void* ctx, const char* path);
    // A DELETE of path (body ignored), as Post's
    static UpAnswer Delete(void* ctx, const char* path, const std::string& body);
    // Sends "Authorization: Bearer jwt" from now on; jwt, like the secret,
    // is kept out of every message.
    void SetBearer(const std::string& jwt);
    // The Content-Type of the bodies posted (application/json else).
    void SetContentType(const std::string& type);
    // text (and its URL-escaped form) kept out of every message: a token
    // sent in a path
    void Hide(const std::string& text);
    // when the time is up, on UpNowMs's clock
    long long DeadlineMs() const { return deadlineMs_; }

  private:
    // body null: GET, else method's (null: POST); DELETE sends no body
    UpAnswer Ask(const char* path, const std::string* body, const char* method = nullptr);
    void SetHeaders();
    void* curl_ = nullptr;
    void* headers_ = nullptr;
    std::vector<std::string> lines_; // the headers sent
    std::string base_, query_;
    std::vector<std::string> hidden_; // the secret as sent: its hash, the token, the JWT
    UpLimits limits_;
    long long deadlineMs_ = 0;
};

// UpPoster's wait: sleeps ms milliseconds.
void UpSleep(long ms);
// UpPoster's now: the steady clock in milliseconds.
long long UpNowMs();
