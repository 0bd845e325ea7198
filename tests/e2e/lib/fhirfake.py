#!/usr/bin/env python3
"""A stand-in for a FHIR R4 server on 127.0.0.1, for glytab-history upload
--fhir.

usage: fhirfake.py
POST / takes a Bundle of type transaction (anything else: 400 with an
OperationOutcome), with "Authorization: Bearer FHIR_TOKEN" when FHIR_TOKEN
is set (else 401). Each entry is a POST of its resource; an ifNoneExist of
identifier=SYSTEM|VALUE matching a held resource of that type creates
nothing (200), as conditional create does; else the resource is created
(201). All or nothing: an entry without a resource or request fails the
whole Bundle, as does a subject or device reference to no fullUrl of the
Bundle. The answer is a Bundle of type transaction-response.
DELETE /TYPE?identifier=SYSTEM|VALUE is a conditional delete: the one
held resource of that identifier removed, 204; 404 when none is held;
405 for every DELETE after GET /_nodelete (a server that allows none).
GET /_fail?from=N&count=K makes POSTs N .. N+K-1 (from 1) answer 500;
GET /_state gives what it holds. Prints its port, then serves until
killed."""
import http.server
import json
import os
import sys
import urllib.parse
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import standin  # noqa: E402

TOKEN = os.environ.get("FHIR_TOKEN", "")
state = {"requests": 0, "refused": 0, "rejected": 0, "failed": 0, "created": 0, "matched": 0,
         "deleted": 0, "nodelete": False, "fail_from": 0, "fail_count": 0, "types": []}
held = {}  # resource type -> {(system, value): id}


def outcome(text):
    return {"resourceType": "OperationOutcome",
            "issue": [{"severity": "error", "code": "invalid", "diagnostics": text}]}


class Handler(standin.JsonHandler):
    content_type = "application/fhir+json; charset=utf-8"

    def do_GET(self):
        with self.lock:
            url = urllib.parse.urlsplit(self.path)
            if url.path == "/_fail":
                q = urllib.parse.parse_qs(url.query)
                state["fail_from"] = int(q["from"][0])
                state["fail_count"] = int(q["count"][0])
                return self.answer(200, {})
            if url.path == "/_nodelete":
                state["nodelete"] = True
                return self.answer(200, {})
            if url.path == "/_state":
                doc = dict(state)
                doc["held"] = {t: len(v) for t, v in held.items()}
                doc["patients"] = sorted(v for _, v in held.get("Patient", {}))
                return self.answer(200, doc)
            self.answer(404, outcome("not found"))

    def post(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        state["requests"] += 1
        n = state["requests"]
        state["types"].append(self.headers.get("Content-Type"))
        if self.path != "/":
            return self.answer(404, outcome("POST " + self.path))
        if TOKEN and self.headers.get("Authorization") != "Bearer " + TOKEN:
            state["refused"] += 1
            return self.answer(401, outcome("no or a wrong bearer token"))
        if state["fail_from"] <= n < state["fail_from"] + state["fail_count"]:
            state["failed"] += 1
            return self.answer(500, outcome("down"))
        try:
            bundle = json.loads(body)
        except ValueError as e:
            state["rejected"] += 1
            return self.answer(400, outcome("not JSON: %s" % e))
        if bundle.get("resourceType") != "Bundle" or bundle.get("type") != "transaction":
            state["rejected"] += 1
            return self.answer(400, outcome("not a transaction Bundle"))
        plan = []
        urls = {e.get("fullUrl") for e in bundle.get("entry", [])}
        for e in bundle.get("entry", []):
            res = e.get("resource") or {}
            refs = [res[f]["reference"] for f in ("subject", "device") if f in res]
            if any(r not in urls for r in refs):
                state["rejected"] += 1
                return self.answer(400, outcome("a reference to no entry of the Bundle"))
            res, req = e.get("resource"), e.get("request")
            if not res or not req or req.get("method") != "POST" or req.get("url") != res.get("resourceType"):
                state["rejected"] += 1
                return self.answer(400, outcome("an entry that is not a POST of its resource"))
            key = None
            cond = req.get("ifNoneExist", "")
            if cond.startswith("identifier="):
                system, _, value = cond[len("identifier="):].partition("|")
                key = (system, value)
                if not any(i.get("system") == system and i.get("value") == value
                           for i in res.get("identifier", [])):
                    state["rejected"] += 1
                    return self.answer(400, outcome("ifNoneExist not the resource's identifier"))
            plan.append((res["resourceType"], key))
        out = []
        for kind, key in plan:
            have = held.setdefault(kind, {})
            if key is not None and key in have:
                state["matched"] += 1
                out.append({"response": {"status": "200 OK", "location": "%s/%s" % (kind, have[key])}})
                continue
            rid = str(uuid.uuid4())
            have[key if key is not None else rid] = rid
            state["created"] += 1
            out.append({"response": {"status": "201 Created", "location": "%s/%s/_history/1" % (kind, rid)}})
        self.answer(200, {"resourceType": "Bundle", "type": "transaction-response", "entry": out})


    def delete(self):
        state["requests"] += 1
        url = urllib.parse.urlsplit(self.path)
        if TOKEN and self.headers.get("Authorization") != "Bearer " + TOKEN:
            state["refused"] += 1
            return self.answer(401, outcome("no or a wrong bearer token"))
        if state["nodelete"]:
            return self.answer(405, outcome("delete is not allowed here"))
        q = urllib.parse.parse_qs(url.query)
        kind = url.path.strip("/")
        if "/" in kind or list(q) != ["identifier"] or "|" not in q["identifier"][0]:
            state["rejected"] += 1
            return self.answer(400, outcome("DELETE " + self.path))
        key = tuple(q["identifier"][0].split("|", 1))
        have = held.get(kind, {})
        if key not in have:
            return self.answer(404, outcome("no %s of that identifier" % kind))
        del have[key]
        state["deleted"] += 1
        self.send_response(204)
        self.send_header("Content-Length", "0")
        self.end_headers()


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
