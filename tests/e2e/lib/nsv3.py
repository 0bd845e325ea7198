#!/usr/bin/env python3
"""A stand-in for a Nightscout site's API v3 on 127.0.0.1, for
glytab-history upload --api 3.

usage: nsv3.py API3.json
NSV3_TOKENS="name:ENTRIES:TREATMENTS,..." are its access tokens with the
permissions of each collection ("crud", "r", ...). GET
/api/v2/authorization/request/TOKEN gives a JWT (HS256, signed with a key
of its own) that expires NSV3_JWT_LIFE seconds later (default 3600) or
after NSV3_JWT_USES requests (default: never), as if it had expired.
/api/v3/version and /api/v3/status answer as Nightscout does. POST
/api/v3/entries and /api/v3/treatments take one document, checked against
the Entry or Treatment schema of the API's description, and deduplicate as
Nightscout documents: the identifier first, then date and type (entries)
or created_at and eventType (treatments); 201 for a new document, 200 with
isDeduplication for an update (which needs the update permission).
DELETE /api/v3/{collection}/{identifier} (the delete permission)
is Nightscout's soft delete: the document is kept, marked isValid false,
and answered 200, as is one deleted already; 404 when there is none. A
POST of a deleted document's identifier brings it back (200, as an
update). GET /_state gives what it holds (the deleted apart); /_prune drops every document (a pruned
site); /_set?jwt_uses=N&jwt_life=S changes the JWTs issued from then on;
/_redirect?to=ORIGIN answers every POST with 307 to ORIGIN + its path.
Prints the port it listens on, then serves until killed."""
import base64
import datetime
import hashlib
import hmac
import http.server
import json
import os
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import oaschema  # noqa: E402
import standin  # noqa: E402

API = json.load(open(sys.argv[1]))
KEY = os.urandom(32)
TOKENS = {}
for t in filter(None, os.environ.get("NSV3_TOKENS", "").split(",")):
    name, entries, treatments = t.split(":")
    TOKENS[name] = {"entries": entries, "treatments": treatments}
conf = {"jwt_life": int(os.environ.get("NSV3_JWT_LIFE", "3600")),
        "jwt_uses": int(os.environ.get("NSV3_JWT_USES", "0"))}
state = {"requests": 0, "jwts": [], "refused": 0, "forbidden": 0, "created": 0,
         "updated": 0, "deleted": 0, "faults": [], "paths": []}
held = {"entries": [], "treatments": []}
uses = {}
SCHEMA = {"entries": "Entry", "treatments": "Treatment"}


def b64(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode()


def make_jwt(token):
    now = int(time.time())
    head = b64(json.dumps({"alg": "HS256", "typ": "JWT"}).encode())
    body = b64(json.dumps({"accessToken": token, "iat": now, "exp": now + conf["jwt_life"]}).encode())
    sig = b64(hmac.new(KEY, (head + "." + body).encode(), hashlib.sha256).digest())
    jwt = head + "." + body + "." + sig
    uses[jwt] = conf["jwt_uses"] or None  # requests it is good for
    return jwt, now + conf["jwt_life"]


def jwt_token(header):
    """The access token of a valid bearer JWT, else None."""
    if not header or not header.startswith("Bearer "):
        return None
    jwt = header[7:]
    parts = jwt.split(".")
    if len(parts) != 3 or jwt not in uses:
        return None
    sig = b64(hmac.new(KEY, (parts[0] + "." + parts[1]).encode(), hashlib.sha256).digest())
    claims = json.loads(base64.urlsafe_b64decode(parts[1] + "=="))
    if sig != parts[2] or claims["exp"] < time.time():
        return None
    if uses[jwt] is not None:
        if uses[jwt] == 0:
            return None
        uses[jwt] -= 1
    return claims["accessToken"]


def fallback(kind, doc):
    if kind == "entries":
        return (doc.get("date"), doc.get("type"))
    when = datetime.datetime.fromisoformat(doc["created_at"]).timestamp()
    return (when, doc.get("eventType"))


class Handler(standin.JsonHandler):
    content_type = "application/json; charset=utf-8"

    def get(self):
        url = urllib.parse.urlsplit(self.path)
        q = urllib.parse.parse_qs(url.query)
        if url.path == "/_state":
            doc = dict(state)
            for kind in held:
                doc[kind] = sorted(d["identifier"] for d in held[kind] if d.get("isValid", True))
                doc["deleted_" + kind] = sorted(d["identifier"] for d in held[kind]
                                                if not d.get("isValid", True))
            return self.answer(200, doc)
        if url.path == "/_prune":
            for kind in held:
                held[kind] = []
            return self.answer(200, {})
        if url.path == "/_redirect":
            conf["redirect"] = q.get("to", [""])[0]
            return self.answer(200, {})
        if url.path == "/_set":
            for k in q:
                conf[k] = int(q[k][0])
            return self.answer(200, {})
        state["requests"] += 1
        state["paths"].append("GET " + url.path.split("/request/")[0])
        if url.path == "/api/v3/version":
            return self.answer(200, {"status": 200, "result": {
                "version": "15.0.7", "apiVersion": "3.0.4", "srvDate": int(time.time() * 1000),
                "storage": {"type": "mongodb", "version": "4.4.29"}}})
        prefix = "/api/v2/authorization/request/"
        if url.path.startswith(prefix):
            token = urllib.parse.unquote(url.path[len(prefix):])
            if token not in TOKENS:
                state["refused"] += 1
                return self.answer(401, {"status": 401, "message": "Unauthorized"})
            jwt, exp = make_jwt(token)
            state["jwts"].append(jwt)
            return self.answer(200, {"token": jwt, "sub": token.split("-")[0], "exp": exp,
                                     "iat": exp - conf["jwt_life"]})
        if url.path == "/api/v3/status":
            token = jwt_token(self.headers.get("Authorization"))
            if token is None:
                state["refused"] += 1
                return self.answer(401, {"status": 401, "message": "Bad or missing JWT"})
            perms = dict(TOKENS[token], devicestatus="", food="", profile="", settings="")
            return self.answer(200, {"status": 200, "result": {
                "version": "15.0.7", "apiVersion": "3.0.4", "srvDate": int(time.time() * 1000),
                "apiPermissions": perms}})
        self.answer(404, {"status": 404})

    def post(self):
        url = urllib.parse.urlsplit(self.path)
        length = int(self.headers.get("Content-Length", 0))
        body = self.rfile.read(length)
        kind = {"/api/v3/entries": "entries", "/api/v3/treatments": "treatments"}.get(url.path)
        state["requests"] += 1
        state["paths"].append("POST " + url.path)
        n = state["requests"]
        if conf.get("redirect"):
            self.send_response(307)
            self.send_header("Location", conf["redirect"] + self.path)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if not kind or url.query:
            state["faults"].append("request %d: POST %s" % (n, self.path))
            return self.answer(404, {"status": 404})
        token = jwt_token(self.headers.get("Authorization"))
        if token is None:
            state["refused"] += 1
            return self.answer(401, {"status": 401, "message": "Bad or missing JWT"})
        try:
            doc = json.loads(body)
        except ValueError as e:
            state["faults"].append("request %d: not JSON: %s" % (n, e))
            return self.answer(400, {"status": 400})
        faults = []
        schema = {"$ref": "#/components/schemas/" + SCHEMA[kind]}
        oaschema.check(API, schema, doc, "request %d %s" % (n, kind), faults)
        if not isinstance(doc, dict) or not isinstance(doc.get("identifier"), str):
            faults.append("request %d: no identifier" % n)
        if faults:
            state["faults"] += faults
            return self.answer(400, {"status": 400, "message": "; ".join(faults)})
        perms = TOKENS[token][kind]
        same = [d for d in held[kind] if d["identifier"] == doc["identifier"]] or \
               [d for d in held[kind] if d.get("isValid", True) and fallback(kind, d) == fallback(kind, doc)]
        if not ("u" if same else "c") in perms:
            state["forbidden"] += 1
            return self.answer(403, {"status": 403, "message": "Missing permission api:%s:%s"
                                     % (kind, "update" if same else "create")})
        now = int(time.time() * 1000)
        if same:
            old = same[0]
            ident = old["identifier"]
            old.clear()
            old.update(doc, identifier=ident, srvModified=now)
            state["updated"] += 1
            answer = {"status": 200, "identifier": ident, "isDeduplication": True}
            if ident != doc["identifier"]:
                answer["deduplicatedIdentifier"] = ident
            return self.answer(200, answer)
        held[kind].append(dict(doc, srvCreated=now, srvModified=now))
        state["created"] += 1
        self.answer(201, {"status": 201, "identifier": doc["identifier"], "lastModified": now})


    def delete(self):
        url = urllib.parse.urlsplit(self.path)
        state["requests"] += 1
        state["paths"].append("DELETE " + url.path.rsplit("/", 1)[0])
        parts = url.path.split("/")
        if len(parts) != 5 or parts[:3] != ["", "api", "v3"] or parts[3] not in held or url.query:
            state["faults"].append("request %d: DELETE %s" % (state["requests"], self.path))
            return self.answer(404, {"status": 404})
        kind, ident = parts[3], urllib.parse.unquote(parts[4])
        token = jwt_token(self.headers.get("Authorization"))
        if token is None:
            state["refused"] += 1
            return self.answer(401, {"status": 401, "message": "Bad or missing JWT"})
        if "d" not in TOKENS[token][kind]:
            state["forbidden"] += 1
            return self.answer(403, {"status": 403, "message": "Missing permission api:%s:delete"
                                     % kind})
        docs = [d for d in held[kind] if d["identifier"] == ident]
        if not docs:
            return self.answer(404, {"status": 404})
        if docs[0].get("isValid", True):
            docs[0]["isValid"] = False
            docs[0]["srvModified"] = int(time.time() * 1000)
            state["deleted"] += 1
        self.answer(200, {"status": 200})


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
