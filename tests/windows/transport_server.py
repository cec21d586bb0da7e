#!/usr/bin/env python3
"""Loopback HTTP and HTTPS servers for the checks of the WinHTTP transport.

Usage: transport_server.py <state-dir> <cert> <key> <other-cert> <other-key>
Listens on 127.0.0.1 with three ports chosen by the system: plain HTTP,
TLS with <cert> and TLS with <other-cert> (a certificate for another name).
Writes "<http-port> <https-port> <other-https-port>" to <state-dir>/ports,
appends every request it reads, as "<port> <method> <target>", to
<state-dir>/requests.log and every connection it accepts, as "<port>", to
<state-dir>/connections.log.
Bytes a TLS client sends that do not make a whole request head are logged
too, as "<port> PARTIAL <n> bytes", so that a check can prove that nothing
of a request arrived.
"""
import os
import socket
import ssl
import sys
import threading
import time

state, cert, key, other_cert, other_key = sys.argv[1:6]
log_lock = threading.Lock()


def log(line, name="requests.log"):
    with log_lock:
        with open(os.path.join(state, name), "a") as f:
            f.write(line + "\n")


def answer(conn, status, headers, body=b""):
    head = "HTTP/1.1 " + status + "\r\n" + "".join(f"{n}: {v}\r\n" for n, v in headers) + "\r\n"
    conn.sendall(head.encode("latin-1") + body)


def route(conn, port, method, target, headers, body):
    path = target.split("?")[0]
    if path == "/echo":
        # Headers out of name order, one name twice, one in small letters.
        text = f"{method} {target} {headers.get('x-test', '')} {body.decode()}".encode()
        answer(conn, "201 Created", [("X-Zeta", "last"), ("content-type", "text/plain"),
                                     ("Set-Cookie", "a=1"), ("Set-Cookie", "b=2"),
                                     ("Content-Length", str(len(text)))], text)
    elif path == "/chunked":
        conn.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                     b"5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n")
    elif path == "/gzip":
        # A body that claims a content coding is handed on as received.
        answer(conn, "200 OK", [("Content-Encoding", "gzip"), ("Content-Length", "4")], b"\x1f\x8b\x08\x00")
    elif path == "/announced-large":
        answer(conn, "200 OK", [("Content-Length", "100000")])
        time.sleep(0.5)
    elif path == "/grows-large":
        conn.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
        for _ in range(40):
            conn.sendall(b"400\r\n" + b"x" * 1024 + b"\r\n")
        conn.sendall(b"0\r\n\r\n")
    elif path == "/silent":
        time.sleep(5)
    elif path == "/away":
        answer(conn, "307 Temporary Redirect",
               [("Location", f"http://localhost:{port}/echo"), ("Content-Length", "0")])
    elif path == "/away-far":
        # Another origin on a port of its own, whose connections show in the log.
        answer(conn, "307 Temporary Redirect",
               [("Location", f"http://127.0.0.1:{ports[2]}/echo"), ("Content-Length", "0")])
    elif path == "/near":
        answer(conn, "308 Permanent Redirect", [("Location", "/echo"), ("Content-Length", "0")])
    elif target.startswith("http://"):
        # A proxy's request: the absolute address as target.
        text = ("proxied " + target).encode()
        answer(conn, "200 OK", [("Content-Length", str(len(text)))], text)
    else:
        answer(conn, "404 Not Found", [("Content-Length", "0")])


def serve(conn, port):
    try:
        data = b""
        while True:
            while b"\r\n\r\n" not in data:
                chunk = conn.recv(65536)
                if not chunk:
                    if data:
                        log(f"{port} PARTIAL {len(data)} bytes")
                    return
                data += chunk
            head, data = data.split(b"\r\n\r\n", 1)
            lines = head.decode("latin-1").split("\r\n")
            method, target, _ = lines[0].split(" ", 2)
            headers = {}
            for line in lines[1:]:
                name, _, value = line.partition(":")
                headers[name.strip().lower()] = value.strip()
            length = int(headers.get("content-length", "0"))
            while len(data) < length:
                chunk = conn.recv(65536)
                if not chunk:
                    break
                data += chunk
            body, data = data[:length], data[length:]
            log(f"{port} {method} {target}")
            route(conn, port, method, target, headers, body)
    except (OSError, ValueError):
        pass
    finally:
        conn.close()


def listen(tls, ports, index, cert=cert, key=key):
    sock = socket.socket()
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("127.0.0.1", 0))
    sock.listen(64)
    ports[index] = sock.getsockname()[1]
    context = None
    if tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
    return sock, context


def accept_loop(sock, context, port):
    while True:
        conn, _ = sock.accept()
        log(str(port), "connections.log")

        def run(conn=conn):
            if context:
                try:
                    conn = context.wrap_socket(conn, server_side=True)
                except (OSError, ssl.SSLError):
                    conn.close()
                    return
            serve(conn, port)

        threading.Thread(target=run, daemon=True).start()


ports = [0, 0, 0]
plain, _ = listen(False, ports, 0)
secure, context = listen(True, ports, 1)
other, other_context = listen(True, ports, 2, other_cert, other_key)
for name in ("requests.log", "connections.log"):
    open(os.path.join(state, name), "w").close()
with open(os.path.join(state, "ports.tmp"), "w") as f:
    f.write(" ".join(map(str, ports)) + "\n")
os.rename(os.path.join(state, "ports.tmp"), os.path.join(state, "ports"))
threading.Thread(target=accept_loop, args=(plain, None, ports[0]), daemon=True).start()
threading.Thread(target=accept_loop, args=(other, other_context, ports[2]), daemon=True).start()
accept_loop(secure, context, ports[1])
