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
import threading

import stomp

PROTOCOL = {"destination", "message-id", "subscription", "ack", "content-length", "expires", "priority",
            "persistent", "redelivered", "timestamp", "receipt"}


def main():
    port, listen, reply, count = int(sys.argv[1]), sys.argv[2], sys.argv[3], int(sys.argv[4])
    arrived = queue.Queue()
    subscribed = threading.Event()

    class Listener(stomp.ConnectionListener):
        def on_message(self, frame):
            arrived.put(frame)

        def on_receipt(self, frame):
            if frame.headers.get("receipt-id") == "subscribed":
                subscribed.set()

    connection = stomp.Connection([("127.0.0.1", port)], heartbeats=(0, 0), auto_content_length=False)
    connection.set_listener("", Listener())
    connection.connect(wait=True)
    connection.subscribe(destination=listen, id="peer", ack="auto", headers={"receipt": "subscribed"})
    # The subscription is in place once its receipt came back.
    if not subscribed.wait(30):
        print("not subscribed", flush=True)
        sys.exit(2)
    print("ready", flush=True)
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
