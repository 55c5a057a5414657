#ifndef QV_TESTS_ONLINE_PYTHON_FRIEND_H
#define QV_TESTS_ONLINE_PYTHON_FRIEND_H
/*
 * The python3 friend: its own key, frames built from the layout with
 * struct, signed with python3-cryptography, sent over UDP to our sockets.
 *
 * Arguments: our handle, our presence and chat ports, a mode, and
 * optionally its own address, ours (both 127.0.0.1 by default) and a key
 * seed in hex (a fresh key without one). Its first line is its handle and
 * public key in hex. Modes:
 *   good, tamper  wait for a line on stdin (we added it as a friend), ping
 *                 (its signature spoiled for tamper), report the pong, then
 *                 send a 450-byte message in three chunks;
 *   key           stop after the first line;
 *   chat-tamper   without waiting, send the 450-byte message, then a
 *                 ping with a spoiled signature, and stop;
 *   ping-once     send one ping and report "pong" or "no pong" (3 s);
 *   send-files    to our file-transfer port (the next argument), for each
 *                 pair of arguments after it (a gate file, a mod archive):
 *                 once the gate file exists, sends the archive and reports
 *                 "sent <name>" when every chunk is acknowledged;
 *   link          the friend's real presence socket on its address and our
 *                 presence port, a replayer on the address in the next
 *                 argument and flood senders on the comma-separated ones
 *                 after it; the script below says what it does, one line
 *                 a step.
 */
inline const char kPythonFriend[] = R"PY(
import socket, struct, sys
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey
from cryptography.hazmat.primitives import serialization
import hashlib
me, prs_port, cht_port, mode = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
own_ip = sys.argv[5] if len(sys.argv) > 5 else "127.0.0.1"
peer_ip = sys.argv[6] if len(sys.argv) > 6 else "127.0.0.1"
if len(sys.argv) > 7:
    key = Ed25519PrivateKey.from_private_bytes(bytes.fromhex(sys.argv[7]))
else:
    key = Ed25519PrivateKey.generate()
pub = key.public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw)
name = b"Py"
handle = struct.unpack("<I", hashlib.sha256(pub + name + b"qorvane-social-hdl-1\n").digest()[:4])[0]
print(handle, pub.hex(), flush=True)
if mode == "key":
    sys.exit(0)
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind((own_ip, 0))
def prs(kind, nonce, arg=0, sender=None):
    body = b"QVPRS" + struct.pack("<BBBIIHBBI", 3, kind, 2, handle if sender is None else sender, me, 51, arg, 0, nonce)
    body += name.ljust(16, b"\0") + b"".ljust(48, b"\0") + pub
    return body + key.sign(body + b"qorvane-prs-v1")
def cht(msg_id, seq, count, chunk):
    body = b"QVCHT" + struct.pack("<BBBIIQHHHH", 1, 0, 0, handle, me, msg_id, len(chunk), seq, count, 0)
    body += chunk.ljust(192, b"\0")
    return body + pub + key.sign(body + b"qv-chat-v1")
def tampered(ping):
    return ping[:150] + bytes([ping[150] ^ 1]) + ping[151:]
def link(spare):
    import threading, time
    spare.close()
    real = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    real.bind((own_ip, prs_port))
    replayer = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    replayer.bind((sys.argv[8], 0))
    replayer.settimeout(3)
    peer = (peer_ip, prs_port)
    # Our frames of the ping and pong kinds share one allowance of one frame
    # in 5 s at the program: each waits for the last one's 5 s to pass.
    last = [0.0]
    def paced(frame, sock=real):
        wait = last[0] + 5.3 - time.monotonic()
        if wait > 0:
            time.sleep(wait)
        sock.sendto(frame, peer)
        last[0] = time.monotonic()
    # The program's pings to this address, by the nonces they carry.
    pings = []
    def program_frame(kind, nonce=None, timeout=3):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            real.settimeout(max(0.01, end - time.monotonic()))
            try:
                data, src = real.recvfrom(1024)
            except socket.timeout:
                break
            if data[:5] != b"QVPRS" or src != peer:
                continue
            got = struct.unpack("<I", data[20:24])[0]
            if data[6] == 0:
                pings.append(got)
            if data[6] == kind and (nonce is None or got == nonce):
                return True
        return False
    def answered(n):
        print("pong" if program_frame(1, n) else "no pong", flush=True)
    # The program's ping at its agent load, answered: its pong confirms our address.
    print("program ping" if program_frame(0, None, 90) else "no program ping", flush=True)
    if not pings:
        return
    real.sendto(prs(1, pings[-1]), peer)
    last[0] = time.monotonic()
    ping = prs(0, 1001)
    paced(ping)
    answered(1001)
    before = len(pings)
    # The same ping, replayed from another address once our allowance is back.
    paced(ping, replayer)
    try:
        data, _ = replayer.recvfrom(1024)
        print("replay answered", data[6], flush=True)
    except socket.timeout:
        print("replay unanswered", flush=True)
    # The flood: forged frames from other addresses (our handle and key with a
    # spoiled signature, or a stranger's handle), kept below what the
    # program's receive buffer holds, so the kernel drops nothing.
    ours = "%08X:%04X" % (struct.unpack("<I", socket.inet_aton(peer_ip))[0], prs_port)
    def queued():
        for row in open("/proc/net/udp").read().splitlines()[1:]:
            f = row.split()
            if f[1] == ours:
                return int(f[4].split(":")[1], 16), int(f[-1])
        return 0, 0
    forged = []
    for kind in (0, 2):
        f = prs(kind, 5)
        forged.append(f[:150] + bytes([f[150] ^ 1]) + f[151:])
        forged.append(prs(kind, 5, 1, 0x13572468))
    floods = [socket.socket(socket.AF_INET, socket.SOCK_DGRAM) for _ in sys.argv[9].split(",")]
    for sock, ip in zip(floods, sys.argv[9].split(",")):
        sock.bind((ip, 0))
    stop = threading.Event()
    sent = [0]
    # Half the socket's default receive buffer, in the kernel's accounting.
    room = int(open("/proc/sys/net/core/rmem_default").read()) // 2
    def flood():
        while not stop.is_set():
            if queued()[0] > room:
                time.sleep(0.001)
                continue
            for _ in range(16):
                floods[sent[0] % len(floods)].sendto(forged[sent[0] % len(forged)], peer)
                sent[0] += 1
    thread = threading.Thread(target=flood)
    began = time.monotonic()
    thread.start()
    time.sleep(1)
    # Under the flood: two more pings answered and an invitation taken; the
    # program's next ping still comes to this address.
    for n in (1002, 1003):
        paced(prs(0, n))
        answered(n)
    real.sendto(prs(2, 9, 1), peer)
    print("invited", flush=True)
    seen = len(pings) > before or program_frame(0, None, 40)
    stop.set()
    thread.join()
    took = time.monotonic() - began
    print("program ping again" if seen else "no program ping again", flush=True)
    replayer.settimeout(0)
    strays = 0
    try:
        while True:
            data, _ = replayer.recvfrom(1024)
            strays += data[6] == 0
    except (BlockingIOError, socket.timeout):
        pass
    print("pings at the replayer", strays, flush=True)
    print("flood", sent[0], "frames in", int(took), "s; kernel drops", queued()[1], flush=True)
def ftx(kind, tid, seq, total, tail=b""):
    body = b"QVFTX" + struct.pack("<BBBIIQII", 1, kind, 0, handle, me, tid, seq, total) + tail
    body = body.ljust(1224, b"\0")
    return body + pub + key.sign(body + b"qv-ftx-1")
def send_files(sock):
    import os, time
    port = int(sys.argv[8])
    sock.settimeout(0.2)
    for n, (gate, path) in enumerate(zip(sys.argv[9::2], sys.argv[10::2])):
        while not os.path.exists(gate):
            time.sleep(0.05)
        data = open(path, "rb").read()
        name = os.path.basename(path).encode()
        total = (len(data) + 1023) // 1024
        tid = 7000 + n
        tail = struct.pack("<Q", len(data)) + hashlib.sha256(data).digest() + b"mod".ljust(32, b"\0") + name.ljust(96, b"\0")
        frames = {0xFFFFFFFF: ftx(0, tid, 0, total, tail)}
        for seq in range(total):
            frames[seq] = ftx(1, tid, seq, total, b"\0" * 168 + data[1024 * seq:1024 * seq + 1024])
        waiting = set(frames)
        for _ in range(100):
            # The announcement first; the chunks once it is taken.
            for seq in sorted(waiting, key=lambda q: -1 if q == 0xFFFFFFFF else q):
                if 0xFFFFFFFF in waiting and seq != 0xFFFFFFFF:
                    break
                sock.sendto(frames[seq], (peer_ip, port))
            try:
                while waiting:
                    ack, _ = sock.recvfrom(2048)
                    if ack[:5] == b"QVFTX" and ack[6] == 3 and struct.unpack("<Q", ack[16:24])[0] == tid:
                        waiting.discard(struct.unpack("<I", ack[24:28])[0])
            except socket.timeout:
                pass
            if not waiting:
                break
        print("sent" if not waiting else "unsent", name.decode(), flush=True)
text = bytes((97 + i % 26) for i in range(450))
def send_text():
    for seq in (2, 0, 1):
        s.sendto(cht(0x5151, seq, 3, text[192 * seq:192 * seq + 192]), (peer_ip, cht_port))
if mode == "ping-once":
    s.sendto(prs(0, 77), (peer_ip, prs_port))
    s.settimeout(3)
    try:
        s.recvfrom(1024)
        print("pong", flush=True)
    except socket.timeout:
        print("no pong", flush=True)
    sys.exit(0)
if mode == "send-files":
    send_files(s)
    sys.exit(0)
if mode == "link":
    link(s)
    sys.exit(0)
if mode == "chat-tamper":
    send_text()
    s.sendto(tampered(prs(0, 1234)), (peer_ip, prs_port))
    print("sent", flush=True)
    sys.exit(0)
sys.stdin.readline()  # added as a friend
ping = prs(0, 1234)
if mode == "tamper":
    ping = tampered(ping)
s.sendto(ping, (peer_ip, prs_port))
s.settimeout(2)
try:
    pong, _ = s.recvfrom(1024)
    print("pong", len(pong), pong[6], struct.unpack("<I", pong[20:24])[0], flush=True)
except socket.timeout:
    print("no pong", flush=True)
send_text()
print("sent", flush=True)
)PY";

#endif
