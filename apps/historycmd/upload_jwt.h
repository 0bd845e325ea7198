// The access token of API v3 (--token-file) and the JWT Nightscout gives
// for it at /api/v2/authorization/request/TOKEN: read, and when it is due
// for renewal by the expiry in its payload.
#pragma once
#include <cstdint>
#include <string>

#include "historycmd/upload_send.h"

// The file's first line, refused as the secret file is when the group or
// others may read it. false, with why, else.
bool ReadTokenFile(const char* file, std::string* token, std::string* why);

// The exp claim of a JWT's payload (seconds since 1970), or 0 when it has
// none that can be read: then only a 401 renews it.
int64_t JwtExpiry(const std::string& jwt);

// The JWT of Nightscout's answer to the authorization request: status 200
// and {"token":"..."} with a token of three dot-separated parts. false,
// with why, else.
bool JwtOfAnswer(const UpAnswer& a, std::string* jwt, std::string* why);

// A JWT is renewed this many seconds before its exp: a clock a little
// behind the site's must not send an expired one.
enum { JwtMarginS = 60 };
inline bool JwtDue(int64_t exp, int64_t nowS) { return exp && nowS >= exp - JwtMarginS; }
