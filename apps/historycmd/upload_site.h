// The site upload posts to: its address checked, its secret read, and the
// POST through libcurl. The secret is never put into a message.
#pragma once
#include <string>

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

// A libcurl connection to one site, kept for all its POSTs.
class UpCurl {
  public:
    UpCurl(const std::string& base, const UpSecret& secret);
    ~UpCurl();
    UpCurl(const UpCurl&) = delete;
    UpCurl& operator=(const UpCurl&) = delete;
    bool Ready(std::string* why) const;
    // UpPoster's post, ctx an UpCurl
    static UpAnswer Post(void* ctx, const char* path, const std::string& body);

  private:
    void* curl_ = nullptr;
    void* headers_ = nullptr;
    std::string base_, query_;
};

// UpPoster's wait: sleeps ms milliseconds.
void UpSleep(long ms);
