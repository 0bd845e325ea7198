#!/usr/bin/env python3
"""A stand-in for a Nightscout site on 127.0.0.1, for glytab-history upload.

usage: nsfake.py API.json
Serves POST /api/v1/entries and /api/v1/treatments as Nightscout's API v1
takes them: the api-secret header must be the SHA-1 hex of the secret
(NS_SECRET_SHA1), or token= the token (NS_TOKEN), else 401. Each body is
checked against the request schema of Nightscout's swagger.json (API.json),
and the records are kept under Nightscout's own upsert keys: entries by
date and type, treatments by the instant of created_at and eventType.
GET /_fail?from=N&count=K makes the API requests N .. N+K-1 (counted from
1 since the start) answer 500; GET /_state gives what it holds as JSON.
Prints the port it listens on, then serves until killed."""
import datetime
import http.server
import json
import os
import sys
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import oaschema  # noqa: E402
import standin  # noqa: E402

API = json.load(open(sys.argv[1]))
HASH = os.environ.get("NS_SECRET_SHA1", "")
TOKEN = os.environ.get("NS_TOKEN", "")
state = {
    "requests": 0,  # API requests, answered or not
    "refused": 0,
    "failed": 0,
    "posted": {"entries": 0, "treatments": 0},  # items in 2xx answers
    "replaced": 0,  # items whose upsert key was held already
    "faults": [],
    "fail_from": 0,
    "fail_count": 0,
}
held = {"entries": {}, "treatments": {}}


def key(kind, item):
    if kind == "entries":
        return "%s %s" % (item["date"], item["type"])
    when = datetime.datetime.fromisoformat(item["created_at"]).timestamp()
    return "%s %s" % (when, item["eventType"])


class Handler(standin.JsonHandler):

    def get(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/_fail":
            q = urllib.parse.parse_qs(url.query)
            state["fail_from"] = int(q["from"][0])
            state["fail_count"] = int(q["count"][0])
            return self.answer(200, {})
        if url.path == "/_state":
            doc = dict(state)
            doc["entries"] = sorted(held["entries"])
            doc["treatments"] = sorted(held["treatments"])
            return self.answer(200, doc)
        self.answer(404, {})

    def post(self):
        url = urllib.parse.urlsplit(self.path)
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        kind = {"/api/v1/entries": "entries", "/api/v1/treatments": "treatments"}.get(url.path)
        if not kind:
            return self.answer(404, {})
        state["requests"] += 1
        n = state["requests"]
        token = urllib.parse.parse_qs(url.query).get("token", [""])[0]
        if not ((HASH and self.headers.get("api-secret") == HASH) or (TOKEN and token == TOKEN)):
            state["refused"] += 1
            return self.answer(401, {"status": 401, "message": "Unauthorized"})
        if state["fail_from"] <= n < state["fail_from"] + state["fail_count"]:
            state["failed"] += 1
            return self.answer(500, {"status": 500})
        if self.headers.get("Content-Type") != "application/json":
            state["faults"].append("request %d: Content-Type %s" % (n, self.headers.get("Content-Type")))
        try:
            items = json.loads(body)
        except ValueError as e:
            state["faults"].append("request %d: not JSON: %s" % (n, e))
            return self.answer(400, {})
        schema = API["paths"]["/" + kind]["post"]["requestBody"]["content"]["application/json"]["schema"]
        faults = []
        oaschema.check(API, schema, items, "request %d %s" % (n, kind), faults)
        if not isinstance(items, list) or not 1 <= len(items) <= 500:
            faults.append("request %d: not an array of 1 to 500" % n)
        if faults:
            state["faults"] += faults
            return self.answer(400, {})
        for item in items:
            k = key(kind, item)
            state["replaced"] += k in held[kind]
            held[kind][k] = item
        state["posted"][kind] += len(items)
        self.answer(200, items)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
