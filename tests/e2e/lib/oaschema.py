#!/usr/bin/env python3
"""Checks a JSON value against a schema of an OpenAPI 3 description: the
subset that Nightscout's uses (type, properties, required, items, enum,
additionalProperties, allOf, $ref within the document).

usage: oaschema.py API.json METHOD PATH DOC.json MEMBER
validates DOC[MEMBER] against the application/json request body of
METHOD PATH (e.g. post /entries). Prints each fault; status 1 if any."""
import json
import sys

TYPES = {
    "string": lambda v: isinstance(v, str),
    "number": lambda v: isinstance(v, (int, float)) and not isinstance(v, bool),
    "integer": lambda v: isinstance(v, int) and not isinstance(v, bool),
    "boolean": lambda v: isinstance(v, bool),
    "object": lambda v: isinstance(v, dict),
    "array": lambda v: isinstance(v, list),
}


def resolve(api, schema):
    while "$ref" in schema:
        ref = schema["$ref"]
        if not ref.startswith("#/"):
            raise SystemExit("unsupported $ref " + ref)
        node = api
        for part in ref[2:].split("/"):
            node = node[part]
        schema = node
    return schema


def check(api, schema, value, where, faults):
    schema = resolve(api, schema)
    for sub in schema.get("allOf", []):
        check(api, sub, value, where, faults)
    t = schema.get("type")
    if t is None and "properties" in schema:
        t = "object"
    if t and not TYPES[t](value):
        faults.append("%s: %s is not of type %s" % (where, json.dumps(value), t))
        return
    if "enum" in schema and value not in schema["enum"]:
        faults.append("%s: %s is not one of %s" % (where, json.dumps(value), schema["enum"]))
    if t == "array":
        for i, item in enumerate(value):
            check(api, schema.get("items", {}), item, "%s[%d]" % (where, i), faults)
    if t == "object":
        props = schema.get("properties", {})
        for name in schema.get("required", []):
            if name not in value:
                faults.append("%s: required property %s missing" % (where, name))
        extra = schema.get("additionalProperties", True)
        for name, v in value.items():
            if name in props:
                check(api, props[name], v, where + "." + name, faults)
            elif extra is False:
                faults.append("%s: property %s not allowed" % (where, name))
            elif isinstance(extra, dict):
                check(api, extra, v, where + "." + name, faults)


def main():
    api_file, method, path, doc_file, member = sys.argv[1:6]
    api = json.load(open(api_file))
    body = api["paths"][path][method]["requestBody"]["content"]["application/json"]["schema"]
    doc = json.load(open(doc_file))
    if member not in doc:
        print("%s: no member %s" % (doc_file, member))
        return 1
    faults = []
    check(api, body, doc[member], member, faults)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
