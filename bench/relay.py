"""A TCP relay on loopback that stands in for a slow network.

Usage: relay.py TARGET_PORT DELAY_MS PORT_FILE [MAX_SECONDS]
Listens on 127.0.0.1 (a port the system chooses, written to PORT_FILE) and
forwards every connection to 127.0.0.1:TARGET_PORT. Each chunk read in
either direction is passed on DELAY_MS after it arrived, in order, so every
trip across the relay takes that long, as on a link with that latency.
Connection set-up itself is not delayed (the relay accepts at once and
connects to the target when it accepts). The relay ends by itself after
MAX_SECONDS (default 600) whatever is going on.
"""
import asyncio
import os
import sys


async def pump(reader, writer, delay):
    """Reads chunks and writes each `delay` seconds after it arrived."""
    loop = asyncio.get_running_loop()
    queue = asyncio.Queue()

    async def deliver():
        while True:
            due, data = await queue.get()
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            if not data:
                if writer.can_write_eof():
                    writer.write_eof()
                return
            writer.write(data)
            await writer.drain()

    task = asyncio.ensure_future(deliver())
    try:
        while True:
            data = await reader.read(65536)
            queue.put_nowait((loop.time() + delay, data))
            if not data:
                break
        await task
    except (ConnectionError, OSError):
        task.cancel()


async def relay(client_reader, client_writer, target_port, delay):
    try:
        server_reader, server_writer = await asyncio.open_connection("127.0.0.1", target_port)
    except OSError:
        client_writer.close()
        return
    await asyncio.gather(pump(client_reader, server_writer, delay),
                         pump(server_reader, client_writer, delay), return_exceptions=True)
    for w in (client_writer, server_writer):
        w.close()


async def main():
    target_port, delay_ms, port_file = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
    max_seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 600
    server = await asyncio.start_server(
        lambda r, w: relay(r, w, target_port, delay_ms / 1000), "127.0.0.1", 0)
    with open(port_file + ".tmp", "w") as f:
        f.write("%d\n" % server.sockets[0].getsockname()[1])
    os.replace(port_file + ".tmp", port_file)
    async with server:
        try:
            await asyncio.wait_for(server.serve_forever(), max_seconds)
        except asyncio.TimeoutError:
            pass


asyncio.run(main())
