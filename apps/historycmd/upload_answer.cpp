/*
 * Judges from the status, the Content-Type and the body whether a server took the documents posted
 * to it, and picks single members out of a JSON object without building a tree. JsonScan is a
 * recursive checker that moves one offset through the text; ReadJsonTop runs it over a whole body,
 * while JsonMember uses its offsets to cut out one value. IsNightscoutAck goes from the cheap
 * tests to the parsing and gives the first reason that fails.
 */
#include "historycmd/upload_answer.h"

#include <cctype>
#include <cstring>

#include "platform/printable.h"

namespace {

// A JSON reader that only checks and counts: the answer's documents are
// not needed, only that they are there.
struct JsonScan {
    // Held by reference, so the text must outlive the scan. After a failure at stays where reading
    // stopped, which ReadJsonTop reports as badAt; a failed scan is not taken up again, as depth
    // isn't wound back.
    const std::string& s;
    size_t at = 0;
    int depth = 0;
    enum { MostDepth = 200 }; // a hostile answer must not exhaust the stack

    void Blanks()
    {
        // strchr also finds the string's closing zero, so without the test of s[at] a zero byte in
        // the body would pass for a blank.
        while (at < s.size() && strchr(" \t\r\n", s[at]) && s[at])
            ++at;
    }
    bool Take(char c)
    {
        if (at < s.size() && s[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    bool Word(const char* w)
    {
        size_t n = strlen(w);
        // compare takes fewer than n characters at the end of the text, so a body cut off at "tru"
        // doesn't match "true".
        if (s.compare(at, n, w) != 0)
            return false;
        at += n;
        return true;
    }
    bool Digits()
    {
        size_t from = at;
        while (at < s.size() && isdigit((unsigned char)s[at]))
            ++at;
        return at > from;
    }
    bool Number()
    {
        Take('-');
        // A leading zero stands alone: of "012" only the 0 is read, and the caller then fails on
        // the 1, which is neither a comma nor a closing bracket.
        if (!Take('0') && !Digits())
            return false;
        if (Take('.') && !Digits())
            return false;
        if (Take('e') || Take('E')) {
            if (!Take('+'))
                Take('-');
            if (!Digits())
                return false;
        }
        return true;
    }
    bool String()
    {
        if (!Take('"'))
            return false;
        while (at < s.size()) {
            unsigned char c = (unsigned char)s[at++];
            if (c == '"')
                return true;
            // JSON allows no raw control character inside a string; bytes from 0x80 on pass
            // without a check of their encoding.
            if (c < 0x20)
                return false;
            if (c != '\\')
                continue;
            if (at >= s.size())
                return false;
            char e = s[at++];
            if (e == 'u') {
                for (int i = 0; i < 4; ++i, ++at)
                    if (at >= s.size() || !isxdigit((unsigned char)s[at]))
                        return false;
            } else if (!strchr("\"\\/bfnrt", e) || !e) {
                return false;
            }
        }
        return false;
    }
    // items: the members or elements read, objects: those that are objects
    bool Value(char* kind, size_t* items = nullptr, size_t* objects = nullptr)
    {
        // kind is set before the value has been read to its end, so it means something only when
        // Value returns true. items and objects are filled for an array or object alone and left
        // as they were for other values.
        Blanks();
        if (at >= s.size())
            return false;
        char c = s[at];
        if (c != '[' && c != '{') {
            *kind = 'v';
            return c == '"'   ? String()
                   : c == 't' ? Word("true")
                   : c == 'f' ? Word("false")
                   : c == 'n' ? Word("null")
                              : Number();
        }
        *kind = c;
        // Each level of nesting is one more recursion: 200 levels are read, the 201st fails. The
        // count goes down again at the closing bracket, so containers side by side don't add up.
        if (++depth > MostDepth)
            return false;
        ++at;
        char close = c == '[' ? ']' : '}';
        Blanks();
        size_t n = 0, objs = 0;
        // The empty container is dealt with before the loop, so a value must follow each comma and
        // "[1,]" is refused.
        if (!Take(close)) {
            do {
                if (c == '{') {
                    Blanks();
                    if (!String())
                        return false;
                    Blanks();
                    if (!Take(':'))
                        return false;
                }
                char k = 0;
                if (!Value(&k))
                    return false;
                ++n;
                // Direct items only: [{"a":{}},3] gives 2 items and 1 object, the inner {} not
                // being counted.
                objs += k == '{';
                Blanks();
            } while (Take(','));
            if (!Take(close))
                return false;
        }
        --depth;
        if (items)
            *items = n;
        if (objects)
            *objects = objs;
        return true;
    }
};

// The media type without its parameters, in lower case.
std::string MediaType(const std::string& contentType)
{
    std::string t = contentType.substr(0, contentType.find(';'));
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.pop_back();
    for (char& c : t)
        c = char(tolower((unsigned char)c));
    return t;
}

} // namespace

bool JsonMember(const std::string& object, const char* name, std::string* raw)
{
    JsonScan scan{object};
    scan.Blanks();
    if (!scan.Take('{'))
        return false;
    scan.Blanks();
    if (scan.Take('}'))
        return false;
    do {
        scan.Blanks();
        size_t keyAt = scan.at;
        if (!scan.String())
            return false;
        // The offsets include both quotes: in {"type":1} keyAt is 1 and scan.at is 7, which leaves
        // 4 characters from 2 on. Escapes in the key are not read, so it matches only when spelled
        // plainly.
        std::string key = object.substr(keyAt + 1, scan.at - keyAt - 2);
        scan.Blanks();
        if (!scan.Take(':'))
            return false;
        scan.Blanks();
        size_t valueAt = scan.at;
        char kind = 0;
        if (!scan.Value(&kind))
            return false;
        // The first member of that name wins, and the text behind it goes unread; a caller that
        // needs the whole body to be JSON asks ReadJsonTop first, as IsFhirAck does.
        if (key == name) {
            *raw = object.substr(valueAt, scan.at - valueAt);
            return true;
        }
        scan.Blanks();
    } while (scan.Take(','));
    return false;
}

bool JsonStringOf(const std::string& raw, std::string* text)
{
    // Once String has passed the text, a backslash is known to have a character after it, so the
    // loop can step over it without a range test.
    JsonScan scan{raw};
    if (!scan.String() || scan.at != raw.size())
        return false;
    text->clear();
    for (size_t i = 1; i + 1 < raw.size(); ++i) {
        char c = raw[i];
        if (c == '\\') {
            c = raw[++i];
            if (c == 'u')
                return false; // nothing this reads is other than ASCII
            c = c == 'n'   ? '\n'
                : c == 't' ? '\t'
                : c == 'r' ? '\r'
                : c == 'b' ? '\b'
                : c == 'f' ? '\f'
                           : c;
        }
        *text += c;
    }
    return true;
}

UpJsonTop ReadJsonTop(const std::string& text)
{
    JsonScan scan{text};
    UpJsonTop top;
    char kind = 0;
    size_t items = 0, objects = 0;
    bool ok = scan.Value(&kind, &items, &objects);
    scan.Blanks();
    // Only blanks may follow the value: "{} x" fails with badAt 3.
    if (!ok || scan.at != text.size()) {
        top.badAt = scan.at;
        return top;
    }
    top.kind = kind;
    if (kind == '[') {
        top.count = items;
        top.objects = objects;
    }
    return top;
}

bool IsNightscoutAck(const UpAnswer& a, size_t sent, std::string* why)
{
    if (a.status != 200 && a.status != 201) {
        *why = "status " + std::to_string(a.status) + ", not 200";
        return false;
    }
    std::string type = MediaType(a.contentType);
    if (type != "application/json") {
        *why = type.empty() ? "no Content-Type, not JSON" : type + ", not JSON";
        return false;
    }
    // Tested before the parsing, since a body cut short would otherwise be reported as broken
    // JSON.
    if (a.bodyCut) {
        *why = "an answer too long to be the documents sent";
        return false;
    }
    UpJsonTop top = ReadJsonTop(a.body);
    if (!top.kind) {
        *why = "not JSON from byte " + std::to_string(top.badAt);
        return false;
    }
    if (top.kind == '{' && sent == 1)
        return true;
    if (top.kind != '[') {
        *why = "no array of the documents";
        return false;
    }
    // Both numbers must agree: [{},1] holds one object but two items and is no answer to one
    // document sent.
    if (top.count != sent || top.objects != sent) {
        *why =
            std::to_string(top.objects) + " documents back for " + std::to_string(sent) + " sent";
        return false;
    }
    return true;
}

std::string AnswerQuote(const UpAnswer& a)
{
    enum { Shown = 160 };
    std::string q = a.statusLine.empty() ? "status " + std::to_string(a.status) : a.statusLine;
    q += "; Content-Type " + (a.contentType.empty() ? std::string("none") : a.contentType);
    if (a.body.empty())
        return q + "; no body";
    // The dots are added when the body is longer than the part shown, or when bodyCut is set.
    std::string start = a.body.substr(0, Shown);
    q += "; \"" + start + "\"" + (a.body.size() > Shown || a.bodyCut ? "..." : "");
    return Printable(q);
}
