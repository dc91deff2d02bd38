/* A small host: registers, subscribes, prints every event, and closes after the second push.
 *
 * usage: host DIRECTORY_URL */
#define _POSIX_C_SOURCE 199309L /* NOLINT(bugprone-reserved-identifier): for nanosleep */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <vornmsg.h>

#ifdef _WIN32
#include <windows.h>
#endif

enum { POLL_MS = 20, PATIENCE_S = 25, PUSHES_WANTED = 2 };

static void fail(const char *why) {
    fprintf(stderr, "host: %s\n", why);
    exit(EXIT_FAILURE);
}

static void pauseBetweenPolls(void) {
#ifdef _WIN32
    Sleep(POLL_MS);
#else
    const struct timespec delay = {0, POLL_MS * 1000000L};
    nanosleep(&delay, NULL);
#endif
}

static void command(const char *text, int context) {
    if (control(text, context) != SDK_OK) fail("a command was refused");
}

/* The oldest event as a string for the caller to free, or NULL if none waits. */
static char *takeEvent(void) {
    int size;
    while ((size = fetchOne(NULL, 0)) > 0) {
        char *event = malloc((size_t)size + 1);
        if (!event) fail("out of memory");
        const int length = fetchOne(event, size);
        if (length > 0) {
            event[length] = '\0';
            return event;
        }
        free(event); /* A full queue has moved on to a longer event since the size query. */
    }
    return NULL;
}

static void printOnOneLine(const char *event) {
    for (; *event; ++event) {
        if (*event != '\n' && *event != '\t') putchar(*event);
    }
    putchar('\n');
    fflush(stdout);
}

int main(int argc, char **argv) {
    char config[512];
    if (argc != 2 || strlen(argv[1]) > 400 || strpbrk(argv[1], "\"\\")) {
        fail("usage: host DIRECTORY_URL");
    }
    snprintf(config, sizeof config, "{\"cmd\":\"config-http\",\"address\":\"%s\"}", argv[1]);
    command(config, 0);
    command("{\"cmd\":\"sub\",\"groups\":[\"news\"]}", 2);
    command("{\"cmd\":\"regist\",\"info\":{\"user\":\"demo\"}}", 1);

    int pushes = 0;
    for (const time_t start = time(NULL); difftime(time(NULL), start) < PATIENCE_S;) {
        char *event = takeEvent();
        if (!event) {
            pauseBetweenPolls();
            continue;
        }
        printOnOneLine(event);
        /* A real host would parse the event. For this service's few texts a search will do. */
        const int pushed = strstr(event, "\"push\"") != NULL;
        const int disconnected = strstr(event, "\"DISCONNECT\"") != NULL;
        const int gaveUp = strstr(event, "\"CONNECT_FAIL\"") != NULL;
        free(event);

        if (gaveUp) fail("the library gave up");
        if (pushed && ++pushes == PUSHES_WANTED) command("{\"cmd\":\"close\"}", 3);
        if (disconnected && pushes >= PUSHES_WANTED) return EXIT_SUCCESS;
    }
    fail("timed out");
}
