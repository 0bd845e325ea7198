#!/usr/bin/env python3
"""Sites that answer glytab-history upload as a Nightscout site should not,
or as one does, over plain TCP or TLS, on 127.0.0.1.

usage: nsodd.py MODE LOG [CERT KEY]
MODE:
  ack       each POST answered 200 with its JSON array back, as Nightscout
  page      each POST answered 200 text/html with a log-in page
  weird     each POST answered "299 Weird", text/plain
  echo      each POST answered 200 text/plain with its request line and
            api-secret header
  silent    the request read, then no answer: the connection held open
  trickle   200 and a JSON Content-Type, then one byte of the body a second
  mute      the connection taken, nothing read, nothing said (no handshake)
With CERT and KEY (PEM files) it speaks TLS. LOG gets "connection" for
each, "handshake failed: WHY" or "handshake done" for TLS, "request: LINE"
for each request, then its headers and body as they came, so that a test sees what was sent, and
whether anything was. Prints the port it listens on, then serves until
killed."""
import socket
import ssl
import sys
import threading
import time

MODE, LOG = sys.argv[1], sys.argv[2]
tls = None
if len(sys.argv) > 4:
    tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    tls.load_cert_chain(sys.argv[3], sys.argv[4])
lock = threading.Lock()


def log(text):
    with lock, open(LOG, "a") as f:
        f.write(text + "\n")


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(65536)
        if not chunk:
            return None, b""
        data += chunk
    head, body = data.split(b"\r\n\r\n", 1)
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value)
    while len(body) < length:
        chunk = conn.recv(65536)
        if not chunk:
            break
        body += chunk
    return head, body


def answer(conn, status, ctype, body):
    conn.sendall(b"HTTP/1.1 %s\r\nContent-Type: %s\r\nContent-Length: %d\r\n\r\n"
                 % (status, ctype, len(body)) + body)


def serve(conn):
    log("connection")
    try:
        if MODE == "mute":
            time.sleep(3600)
            return
        if tls:
            try:
                conn = tls.wrap_socket(conn, server_side=True)
            except (ssl.SSLError, OSError) as e:
                log("handshake failed: %s" % e)
                return
            log("handshake done")
        while True:
            head, body = read_request(conn)
            if head is None:
                return
            log("request: " + head.split(b"\r\n")[0].decode("latin-1"))
            log(head.decode("latin-1") + "\n\n" + body.decode("latin-1"))
            if MODE == "ack":
                answer(conn, b"200 OK", b"application/json; charset=utf-8", body)
            elif MODE == "page":
                answer(conn, b"200 OK", b"text/html",
                       b"<html>\n<body><form>Please log in</form></body>\n</html>\n")
            elif MODE == "weird":
                answer(conn, b"299 Weird", b"text/plain", b"weird\x1b[2J")
            elif MODE == "echo":
                lines = head.split(b"\r\n")
                answer(conn, b"200 OK", b"text/plain", b"\n".join(
                    lines[:1] + [x for x in lines if x.lower().startswith(b"api-secret")]))
            elif MODE == "silent":
                time.sleep(3600)
            elif MODE == "trickle":
                conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                             b"Content-Length: 100000\r\n\r\n")
                while True:
                    conn.sendall(b" ")
                    time.sleep(1)
    except OSError:
        pass
    finally:
        conn.close()


srv = socket.socket()
srv.bind(("127.0.0.1", 0))
srv.listen(16)
print(srv.getsockname()[1], flush=True)
while True:
    c, _ = srv.accept()
    threading.Thread(target=serve, args=(c,), daemon=True).start()
