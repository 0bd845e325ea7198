/*
 * Turns a token file into an access token, and a site's answer into a JWT whose expiry can be
 * read. No state is kept between calls. JwtOfAnswer lets through only a text with two dots, and
 * JwtExpiry finds the payload between those same dots.
 */
#include "historycmd/upload_jwt.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "companion/infile.h"
#include "historycmd/upload_answer.h"

bool ReadTokenFile(const char* file, std::string* token, std::string* why)
{
    std::string text;
    unsigned mode = 0;
    if (!ReadInputFile(file, InputMax, &text, why, &mode)) {
        *why = std::string(file) + ": " + *why;
        return false;
    }
    if (mode & 077) {
        *why = std::string(file) + ": the group or others may read the token file (chmod 600 it)";
        return false;
    }
    // Without a line end find_first_of gives npos, the largest size_t, so min keeps the whole
    // text.
    text.resize(std::min(text.size(), text.find_first_of("\r\n")));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    if (text.empty() || text.find_first_of(" \t") != std::string::npos) {
        *why = std::string(file) + ": no token on the file's first line";
        return false;
    }
    *token = text;
    return true;
}

// base64url without padding, as a JWT's parts are; false on a bad letter.
static bool Base64Url(const std::string& in, std::string* out)
{
    out->clear();
    unsigned bits = 0;
    // The bits not yet written out. Four letters bring 24 bits: have goes to 6, then 12 less 8, 10
    // less 8 and 8 less 8, which gives three bytes.
    int have = 0;
    for (char c : in) {
        int v = isupper((unsigned char)c)   ? c - 'A'
                : islower((unsigned char)c) ? c - 'a' + 26
                : isdigit((unsigned char)c) ? c - '0' + 52
                : c == '-'                  ? 62
                : c == '_'                  ? 63
                                            : -1;
        if (v < 0)
            return c == '=';
        bits = (bits << 6) | unsigned(v);
        have += 6;
        if (have >= 8) {
            have -= 8;
            *out += char((bits >> have) & 0xff);
        }
    }
    return true;
}

int64_t JwtExpiry(const std::string& jwt)
{
    size_t a = jwt.find('.'), b = a == std::string::npos ? a : jwt.find('.', a + 1);
    std::string payload, exp;
    if (b == std::string::npos || !Base64Url(jwt.substr(a + 1, b - a - 1), &payload) ||
        !JsonMember(payload, "exp", &exp))
        return 0;
    char* end = nullptr;
    long long v = strtoll(exp.c_str(), &end, 10);
    // The number must reach the end of the value: 1700000000.5 gives 0, and so does an empty
    // value.
    return *end || v <= 0 ? 0 : v;
}

bool JwtOfAnswer(const UpAnswer& a, std::string* jwt, std::string* why)
{
    std::string raw;
    // UpCurl::Ask fills unhidden for a GET only; in body a token already in use would be replaced.
    if (a.status != 200 || !JsonMember(a.unhidden, "token", &raw) || !JsonStringOf(raw, jwt)) {
        *why = "no JWT in the answer";
        return false;
    }
    size_t dots = 0;
    for (char c : *jwt)
        dots += c == '.';
    if (dots != 2 || jwt->find_first_of(" \t\r\n") != std::string::npos) {
        *why = "the answer's token is not a JWT";
        jwt->clear();
        return false;
    }
    return true;
}
