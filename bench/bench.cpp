// Speed and memory of the built native library, through its exports. This thread plays both the
// host and the server; the CPU time of every other thread is the library's.
#include <cjson/cJSON.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <vector>

#include "core/controller.h"
#include "support/host.h"

using namespace support;
using VornMsgSdk::EVENT_QUEUE_LIMIT;
using VornMsgSdk::PUMP_SLEEP_MS;

namespace {

double seconds(clockid_t clock) {
    timespec time{};
    clock_gettime(clock, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

double now() {
    return seconds(CLOCK_MONOTONIC);
}

double libraryCpu() {
    return seconds(CLOCK_PROCESS_CPUTIME_ID) - seconds(CLOCK_THREAD_CPUTIME_ID);
}

// The second number in statm counts resident pages, hence the page size: 2,560 pages of 4,096
// bytes make 10 MiB.
double residentMib() {
    double size = 0;
    double resident = 0;
    std::ifstream("/proc/self/statm") >> size >> resident;
    return resident * static_cast<double>(getpagesize()) / (1 << 20);
}

// Sorts its own copy and takes the rank rounded down: of 1500 values the 99th percentile is index
// 1499 * 99 / 100 = 1484. The values must not be empty, because size() - 1 would wrap around.
double percentile(std::vector<double> values, std::size_t percent) {
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) * percent / 100];
}

// 200 bytes.
std::string message(int number) {
    std::string text = R"({"cmd":"push","group":"news","id":)" + std::to_string(number);
    text += R"(,"text":")";
    // The filler absorbs the number's width: one digit leaves 154 x's, six digits leave 149, and
    // the two closing characters make 200.
    text.resize(198, 'x');
    return text + "\"}";
}

class Bench : Host {
public:
    // One message each 7 ms or so, so that they meet the pump at every point of its sleep.
    double latencyMs() {
        constexpr std::size_t COUNT = 1500;
        std::vector<double> sent;
        std::vector<double> latencies;
        while (latencies.size() < COUNT) {
            // Sending does not wait for earlier messages to arrive, so several can be under way.
            // After the last send the loop only collects the rest.
            if (sent.empty() || (sent.size() < COUNT && now() - sent.back() > 0.007)) {
                sent.push_back(now());
                m_connection.send(message(0));
            }
            while (library.fetchOne(m_buffer.data(), BUFFER_SIZE) > 0) {
                // Events come out oldest first, so the number of latencies so far is the index of
                // this message's send time. An extra event would shift every later pair.
                latencies.push_back((now() - sent[latencies.size()]) * 1e3);
            }
            std::this_thread::sleep_for(100us);
        }
        return percentile(latencies, 99);
    }

    static double idlePercent() {
        const double start = now();
        const double cpu = libraryCpu();
        std::this_thread::sleep_for(10s);
        // Divides by the time that really passed, since a sleep may overrun.
        return (libraryCpu() - cpu) / (now() - start) * 100;
    }

    // In bursts of 1000, each fetched before the next: about 10,000 messages a second.
    double cpuMicrosPerMessage(int count) {
        // The count should be a multiple of 1000, as bursts are always whole: 1500 would send 2000
        // messages but divide by 1500.
        const double cpu = libraryCpu();
        for (int sent = 0; sent < count;) {
            std::string burst;
            for (int i = 0; i < 1000; ++i) {
                burst += frame(TEXT, message(++sent));
            }
            m_connection.write(burst);
            // The queue keeps 100 events, so much of a burst may be dropped before it is fetched.
            // The newest is never the one dropped, and its number makes it unique, so its arrival
            // ends the burst.
            for (const std::string last = message(sent); nextEvent() != last;) {
            }
        }
        return (libraryCpu() - cpu) / count * 1e6;
    }

    // The medians of real fetches, which also copy and empty the queue, and of cJSON's prints.
    std::pair<double, double> fetchAndPrintMicros() {
        const std::vector<std::string> texts(EVENT_QUEUE_LIMIT, message(0));
        const std::string printed = printWithCJson(texts).get();
        const std::size_t length = printed.size();
        std::vector<double> fetches;
        std::vector<double> prints;
        for (int round = 0; round < 51; ++round) {
            for (const std::string &text : texts) {
                m_connection.send(text);
            }
            // A null buffer removes nothing, so this can poll until the array of all 100 texts has
            // its full length.
            waitUntil("the queue is full",
                      [&] { return library.fetch(nullptr, 0) == static_cast<int>(length); });

            const double start = now();
            library.fetch(m_buffer.data(), BUFFER_SIZE);
            fetches.push_back((now() - start) * 1e6);

            printWithCJson(texts);  // The fetch found its code warm too.
            const double middle = now();
            printWithCJson(texts);
            prints.push_back((now() - middle) * 1e6);
            if (m_buffer.compare(0, length, printed) != 0) throw std::runtime_error("they differ");
        }
        return {percentile(fetches, 50), percentile(prints, 50)};
    }

private:
    using CText = std::unique_ptr<char, void (*)(void *)>;

    // Adding hands each string to the array, so one delete frees the whole tree. The printed text
    // is a separate allocation and outlives it.
    static CText printWithCJson(const std::vector<std::string> &texts) {
        cJSON *const array = cJSON_CreateArray();
        for (const std::string &text : texts) {
            cJSON_AddItemToArray(array, cJSON_CreateString(text.c_str()));
        }
        CText printed(cJSON_Print(array), cJSON_free);
        cJSON_Delete(array);
        return printed;
    }

    // A full queue of these messages prints to about 21,800 bytes: 200 each, plus 14 escaping
    // backslashes, the quotes and the separators.
    static constexpr int BUFFER_SIZE = 1 << 16;
    std::string m_buffer = std::string(BUFFER_SIZE, '\0');
    Connection m_connection = connect();
};

void report(const char *what, double value, double limit) {
    std::printf("%-58s %8.3f  at most %7.3f  %s\n", what, value, limit,
                value <= limit ? "ok" : "MISSED");
}

}  // namespace

int main() try {
    Bench bench;
    report("server's send to fetchOne, 99th percentile (ms)", bench.latencyMs(),
           1.05 * PUMP_SLEEP_MS);
    report("idle and connected (% of one core)", Bench::idlePercent(), 0.1);

    const double few = bench.cpuMicrosPerMessage(20000);
    // Read after the shorter run, so that memory taken once while warming up does not count as
    // growth.
    const double resident = residentMib();
    const double many = bench.cpuMicrosPerMessage(100000);
    report("CPU per message, 100,000 against 20,000 (x)", many / few, 1.3);
    std::printf("    %.2f us against %.2f us\n", many, few);
    report("growth of resident memory over those 100,000 (MiB)", residentMib() - resident, 2);

    const auto [fetch, print] = bench.fetchAndPrintMicros();
    report("fetch of a full queue against cJSON_Print (x)", fetch / print, 1);
    std::printf("    %.1f us against %.1f us\n", fetch, print);
    return 0;
} catch (const std::exception &error) {
    std::fprintf(stderr, "bench: %s\n", error.what());
    return 1;
}
