#!/usr/bin/env python3
"""A mirror's bandwidth for the benchmarks: relays each connection made to 127.0.0.1:PORT to
127.0.0.1:TARGET and sends the answers of all its connections together at most RATE bytes a
second, as a host's link shares its bandwidth among every connection to it. nginx's own
limit_rate cannot stand in: it is per request and lets each request have its first second's
worth at once, so a client fetching ranges of a few MB is not slowed at all.

pace_relay.py PORT TARGET RATE

Prints "ready" once it listens. Runs until stopped.
"""
import asyncio
import sys
import time

CHUNK = 64 * 1024


class Bandwidth:
    """One bucket for every connection: each piece takes its bytes and waits while the bucket
    owes, so the connections together never pass the rate by more than a short burst."""

    def __init__(self, rate):
        self.rate = rate
        self.burst = max(rate / 50, CHUNK)
        self.tokens = 0.0
        self.last = time.monotonic()

    async def take(self, size):
        now = time.monotonic()
        self.tokens = min(self.burst, self.tokens + (now - self.last) * self.rate)
        self.last = now
        self.tokens -= size
        if self.tokens < 0:
            await asyncio.sleep(-self.tokens / self.rate)


async def pipe(reader, writer, bandwidth=None):
    """Copies until either side ends."""
    try:
        while data := await reader.read(CHUNK):
            if bandwidth:
                await bandwidth.take(len(data))
            writer.write(data)
            await writer.drain()
    except (ConnectionError, OSError):
        pass
    finally:
        writer.close()


async def main():
    port, target, rate = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
    bandwidth = Bandwidth(rate)

    async def relay(client_reader, client_writer):
        try:
            server_reader, server_writer = await asyncio.open_connection("127.0.0.1", target)
        except OSError:
            client_writer.close()
            return
        await asyncio.gather(pipe(client_reader, server_writer),
                             pipe(server_reader, client_writer, bandwidth))

    server = await asyncio.start_server(relay, "127.0.0.1", port)
    print("ready", flush=True)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    asyncio.run(main())
