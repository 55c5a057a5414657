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
 *                 ping with a spoiled signature, and stop.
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
def prs(kind, nonce):
    body = b"QVPRS" + struct.pack("<BBBIIHBBI", 3, kind, 2, handle, me, 51, 0, 0, nonce)
    body += name.ljust(16, b"\0") + b"".ljust(48, b"\0") + pub
    return body + key.sign(body + b"qorvane-prs-v1")
def cht(msg_id, seq, count, chunk):
    body = b"QVCHT" + struct.pack("<BBBIIQHHHH", 1, 0, 0, handle, me, msg_id, len(chunk), seq, count, 0)
    body += chunk.ljust(192, b"\0")
    return body + pub + key.sign(body + b"qv-chat-v1")
def tampered(ping):
    return ping[:150] + bytes([ping[150] ^ 1]) + ping[151:]
text = bytes((97 + i % 26) for i in range(450))
def send_text():
    for seq in (2, 0, 1):
        s.sendto(cht(0x5151, seq, 3, text[192 * seq:192 * seq + 192]), (peer_ip, cht_port))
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
