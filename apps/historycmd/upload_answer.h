// Whether a site's answer to a POST of documents is Nightscout's: the
// stored documents back as JSON, one for each sent. A login page, a
// captive proxy's notice or an empty 2xx is not, and nothing is marked.
#pragma once
#include <cstddef>
#include <string>

#include "historycmd/upload_send.h"

// What a JSON text holds at its top: kind 0 when it is not JSON, else '['
// with count the array's length and objects how many of its items are
// objects, or '{', or 'v' for any other value.
struct UpJsonTop {
    char kind = 0;
    size_t count = 0, objects = 0;
    size_t badAt = 0; // where it stops being JSON, when kind is 0
};
UpJsonTop ReadJsonTop(const std::string& text);

// The value of member name of a JSON object, as its JSON text; false when
// object is not an object or has no such member.
bool JsonMember(const std::string& object, const char* name, std::string* raw);
// A JSON string's text, its escapes read; false when raw is not a string
// (or holds a \u escape).
bool JsonStringOf(const std::string& raw, std::string* text);

// true when a answers sent documents as Nightscout does: status 200 or
// 201, a JSON Content-Type, and a body of an array of sent objects (or,
// when one was sent, that one object). false, with why, else.
bool IsNightscoutAck(const UpAnswer& a, size_t sent, std::string* why);

// What came back, for a message: the status line, the Content-Type and
// the body's start, quoted, control characters shown as \xHH.
std::string AnswerQuote(const UpAnswer& a);
