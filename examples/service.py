"""A directory and a message server on free loopback ports, for as long as one host runs.

usage: service.py HOST_COMMAND...

The host gets the directory's URL as its last argument, and its exit code becomes ours. The server
answers every request with "OK", pushes one message to each subscribed group, and drops its first
connection after that, to show a reconnection.
"""

import asyncio
import itertools
import json
import sys

import websockets

LOOPBACK = "127.0.0.1"
connection_numbers = itertools.count(1)


async def serve_messages(client):
    number = next(connection_numbers)
    async for text in client:
        request = json.loads(text)
        if request["cmd"] == "heartbeat":
            continue
        reply = {"cmd": request["cmd"], "code": "OK", "context": request["context"]}
        await client.send(json.dumps(reply))
        if request["cmd"] == "sub":
            for group in request["data"]["groups"]:
                push = {"cmd": "push", "group": group, "text": f"hello on connection {number}"}
                await client.send(json.dumps(push))
            if number == 1:
                client.transport.close()  # No closing handshake.
                return


async def main(host_command):
    async with websockets.serve(serve_messages, LOOPBACK, 0) as server:
        listing = json.dumps({"code": "OK", "data": {"addr_list": [address_of(server)]}})

        async def serve_directory(reader, writer):
            await reader.readuntil(b"\r\n\r\n")
            head = f"HTTP/1.1 200 OK\r\nContent-Length: {len(listing)}\r\n\r\n"
            writer.write((head + listing).encode())
            writer.close()

        async with await asyncio.start_server(serve_directory, LOOPBACK, 0) as directory:
            url = f"http://{address_of(directory)}/v1/distroommsg/serviceip"
            host = await asyncio.create_subprocess_exec(*host_command, url)
            return await host.wait()


def address_of(server):
    return f"{LOOPBACK}:{server.sockets[0].getsockname()[1]}"


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    sys.exit(asyncio.run(main(sys.argv[1:])))
