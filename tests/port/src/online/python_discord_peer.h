#ifndef QV_TESTS_ONLINE_PYTHON_DISCORD_PEER_H
#define QV_TESTS_ONLINE_PYTHON_DISCORD_PEER_H
/*
 * The python3 stand-in for the chat program: it listens on an AF_UNIX
 * stream socket, takes connections one after another and writes one JSON
 * line per frame to a record file: {"conn": n, "op": opcode, "raw": the
 * payload as text, "ok": whether json.loads read it as UTF-8 JSON, "json":
 * what it read}. A connection that ends adds {"conn": n, "closed": true}.
 *
 * Arguments: the socket's path, the record file, a mode:
 *   silent         reads and records, answers nothing;
 *   answer         answers each frame with a frame of its own, as the chat
 *                  program answers commands;
 *   close-after:N  closes each connection after its N-th frame.
 * Its first line on standard output is "listening" once it is.
 */
inline const char kPythonDiscordPeer[] = R"PY(
import json, os, socket, struct, sys
path, record, mode = sys.argv[1], sys.argv[2], sys.argv[3]
close_after = int(mode.split(":")[1]) if mode.startswith("close-after:") else 0
try:
    os.unlink(path)
except FileNotFoundError:
    pass
srv = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
srv.bind(path)
srv.listen(4)
out = open(record, "a")
def note(obj):
    out.write(json.dumps(obj) + "\n")
    out.flush()
def read_exact(c, n):
    buf = b""
    while len(buf) < n:
        d = c.recv(n - len(buf))
        if not d:
            return None
        buf += d
    return buf
print("listening", flush=True)
conn = 0
while True:
    c, _ = srv.accept()
    conn += 1
    frames = 0
    while True:
        head = read_exact(c, 8)
        if head is None:
            break
        op, length = struct.unpack("<II", head)
        if length > 1 << 20:
            note({"conn": conn, "op": op, "ok": False, "raw": "length %d" % length, "json": None})
            break
        body = read_exact(c, length)
        if body is None:
            note({"conn": conn, "op": op, "ok": False, "raw": "cut frame", "json": None})
            break
        try:
            obj, ok = json.loads(body.decode("utf-8")), True
        except ValueError:
            obj, ok = None, False
        note({"conn": conn, "op": op, "ok": ok, "raw": body.decode("utf-8", "replace"), "json": obj})
        frames += 1
        if mode == "answer":
            reply = json.dumps({"cmd": "DISPATCH" if op == 0 else "SET_ACTIVITY", "data": {"n": frames},
                                "evt": "READY" if op == 0 else None, "nonce": None}).encode()
            c.sendall(struct.pack("<II", 1, len(reply)) + reply)
        if close_after and frames >= close_after:
            break
    c.close()
    note({"conn": conn, "closed": True})
)PY";

#endif
