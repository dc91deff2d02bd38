/* vornmsg: the client of a push-message service.
 *
 * The host gives commands with control() and polls for events with fetch() or fetchOne(); the
 * library never calls back. README.md lists the commands and the events.
 *
 * - Any thread may call any function, several at the same time.
 * - No function waits for the network or for a command to be carried out.
 * - Texts are JSON. No terminating NUL is ever written, and none is counted.
 * - The queue keeps the newest 100 events and drops older ones without a report.
 * - The first fetch, or the first accepted command, starts a thread. From then on the library stays
 *   loaded until the process ends, even if the host unloads it. */
#ifndef VORNMSG_H
#define VORNMSG_H

#if !defined(_WIN32)
#define VORNMSG_API __attribute__((visibility("default")))
#elif defined(VORNMSG_BUILDING)
#define VORNMSG_API __declspec(dllexport)
#else
#define VORNMSG_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum {
    SDK_OK = 0,                   /* control: accepted; what comes of it arrives as events */
    SDK_ERR_NOT_JSON = -1,        /* control: the text is not JSON, or memory ran out */
    SDK_ERR_UNKNOWN_CMD = -2,     /* control: "cmd" names none of the commands */
    SDK_ERR_BUFFER_TOO_SMALL = -1 /* fetch, fetchOne: nothing was written or removed */
};

/* Hands over one command, a NUL-terminated text that is read only during the call. The context is
 * any number of the host's; it goes to the server with the request that the command causes.
 * The commands of one thread are carried out in the order of its calls. */
VORNMSG_API int control(const char *command, int context);

/* Moves every event into buffer, as one JSON array of strings ("[]" if none waits), and returns its
 * length. With a null buffer it only returns that length, which may have grown by the next call.
 * Gives SDK_ERR_BUFFER_TOO_SMALL if length is too small or negative, and also, even for a null
 * buffer, if memory ran out or the array is too long for an int (fetchOne still drains that). */
VORNMSG_API int fetch(char *buffer, int length);

/* Moves the oldest event into buffer and returns its length, or 0 if none waits.
 * With a null buffer it only returns that length. Fails as fetch does. */
VORNMSG_API int fetchOne(char *buffer, int length);

#ifdef __cplusplus
}
#endif

#endif
