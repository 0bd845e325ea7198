"""What the tests' stand-in sites share: a handler that answers JSON and
takes one request at a time (get, post and delete of the subclass), so that a
site's state is never changed by two requests at once."""
import http.server
import json
import threading


class JsonHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    content_type = "application/json"
    lock = threading.Lock()

    def log_message(self, *args):
        pass

    def answer(self, status, doc):
        body = json.dumps(doc).encode()
        self.send_response(status)
        self.send_header("Content-Type", self.content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        with self.lock:
            self.get()

    def do_POST(self):
        with self.lock:
            self.post()

    def do_DELETE(self):
        with self.lock:
            self.delete()

    def delete(self):
        self.answer(405, {"status": 405})
