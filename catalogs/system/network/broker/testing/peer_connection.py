"""The python3-stomp end that the broker tests' peers share."""
import queue
import sys
import threading

import stomp


def subscribe(port, destination):
    """Connects to the broker on the loopback port and subscribes to the
    destination; once the broker confirmed the subscription, prints "ready"
    and returns the connection and the queue of arriving frames. Ends the
    process with status 2 when no confirmation comes within 30 s."""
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
    connection.subscribe(destination=destination, id="peer", ack="auto", headers={"receipt": "subscribed"})
    # The subscription is in place once its receipt came back.
    if not subscribed.wait(30):
        print("not subscribed", flush=True)
        sys.exit(2)
    print("ready", flush=True)
    return connection, arrived
