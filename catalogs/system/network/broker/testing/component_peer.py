#!/usr/bin/python3
"""Another component on the broker, for the component block's tests.

component_peer.py PORT SEND_TOPIC LISTEN_TOPIC ANSWERS MESSAGES: subscribes to
the topic LISTEN_TOPIC, prints "ready" once subscribed, then sends the messages
of the JSON file MESSAGES (a list of {"headers": {...}, "body": "..."}) in
order to SEND_TOPIC. For each message that arrives on LISTEN_TOPIC prints one
line of tab-separated NAME=VALUE fields: the headers of KEYS ("-" when
absent), then "body". Ends once ANSWERS arrived, or with status 2 after 30 s
without them.
"""
import json
import queue
import sys
import threading

import stomp

KEYS = ["datatype", "source", "event", "content-id", "content-creation-time", "component-content-type", "usertime"]


def main():
    port, send_topic, listen_topic, answers = int(sys.argv[1]), sys.argv[2], sys.argv[3], int(sys.argv[4])
    with open(sys.argv[5]) as file:
        messages = json.load(file)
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
    connection.subscribe(destination="/topic/" + listen_topic, id="peer", ack="auto",
                         headers={"receipt": "subscribed"})
    if not subscribed.wait(30):
        print("not subscribed", flush=True)
        sys.exit(2)
    print("ready", flush=True)
    for message in messages:
        connection.send(destination="/topic/" + send_topic, body=message.get("body", ""),
                        headers=message.get("headers", {}))
    for _ in range(answers):
        try:
            frame = arrived.get(timeout=30)
        except queue.Empty:
            print("timed out", flush=True)
            sys.exit(2)
        fields = ["%s=%s" % (key, frame.headers.get(key, "-")) for key in KEYS]
        print("\t".join(fields + ["body=" + frame.body]), flush=True)
    connection.disconnect()


main()
