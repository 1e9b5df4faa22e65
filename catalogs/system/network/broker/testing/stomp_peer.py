#!/usr/bin/python3
"""An independent STOMP peer of the broker client's tests.

stomp_peer.py PORT LISTEN REPLY COUNT: subscribes to the destination LISTEN
("/topic/..." or "/queue/..."), prints "ready" once subscribed, then for each
of COUNT messages prints one JSON line with its headers and body and sends
it on to REPLY with its body, its type, its content type and its properties
unchanged. Ends after COUNT messages, or with status 2 after 60 s.
"""
import json
import queue
import sys

from peer_connection import subscribe

PROTOCOL = {"destination", "message-id", "subscription", "ack", "content-length", "expires", "priority",
            "persistent", "redelivered", "timestamp", "receipt"}


def main():
    port, listen, reply, count = int(sys.argv[1]), sys.argv[2], sys.argv[3], int(sys.argv[4])
    connection, arrived = subscribe(port, listen)
    for _ in range(count):
        try:
            frame = arrived.get(timeout=60)
        except queue.Empty:
            print("timed out", flush=True)
            sys.exit(2)
        print(json.dumps({"headers": frame.headers, "body": frame.body}), flush=True)
        headers = {k: v for k, v in frame.headers.items() if k not in PROTOCOL}
        connection.send(destination=reply, body=frame.body, headers=headers)
    connection.disconnect()


main()
