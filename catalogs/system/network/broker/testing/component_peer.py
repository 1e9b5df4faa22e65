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

from peer_connection import subscribe

KEYS = ["datatype", "source", "event", "content-id", "content-creation-time", "component-content-type", "usertime"]


def main():
    port, send_topic, listen_topic, answers = int(sys.argv[1]), sys.argv[2], sys.argv[3], int(sys.argv[4])
    with open(sys.argv[5]) as file:
        messages = json.load(file)
    connection, arrived = subscribe(port, "/topic/" + listen_topic)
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
