// Our own printer, since cJSON_Print writes numbers and control bytes in other forms than the ones
// that hosts and servers rely on.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "core/support/json.h"

namespace VornMsgSdk {
namespace {

// The letter that follows the backslash, or 0 for a byte without an escape.
constexpr std::array<char, 256> ESCAPES = [] {
    std::array<char, 256> escapes{};
    escapes['"'] = '"';
    escapes['\\'] = '\\';
    escapes['\b'] = 'b';
    escapes['\t'] = 't';
    escapes['\n'] = 'n';
    escapes['\f'] = 'f';
    escapes['\r'] = 'r';
    return escapes;
}();

// Control bytes without a short escape are left out. This loop is most of the cost of `fetch`, so
// it makes room for the worst case once instead of testing for it at every byte.
void printString(std::string &out, std::string_view text) {
    const std::size_t start = out.size();
    out.resize(start + 2 * text.size() + 2);
    char *next = &out[start];
    *next++ = '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (const char escape = ESCAPES[byte]) {
            *next++ = '\\';
            *next++ = escape;
        } else if (byte >= 0x20) {
            *next++ = c;
        }
    }
    *next++ = '"';
    out.resize(static_cast<std::size_t>(next - out.data()));
}

// to_chars gives printf's digits without regard to the host's locale or C runtime.
void printDouble(std::string &out, double value, std::chars_format format, int decimals) {
    std::array<char, std::numeric_limits<double>::max_exponent10 + 16> digits{};
    char *const first = digits.data();
    out.append(first, std::to_chars(first, first + digits.size(), value, format, decimals).ptr);
}

void printNumber(std::string &out, double value) {
    constexpr double EPSILON = std::numeric_limits<double>::epsilon();
    if (!std::isfinite(value)) {
        out += "null";  // JSON has no word for it, and "inf" would make the whole text unreadable.
    } else if (value >= INT32_MIN && value <= INT32_MAX &&
               std::fabs(value - std::trunc(value)) <= EPSILON) {
        out += std::to_string(static_cast<std::int32_t>(value));
    } else if (value - std::floor(value) <= EPSILON) {
        printDouble(out, value, std::chars_format::fixed, 0);
    } else if (std::fabs(value) < 1e-6 || std::fabs(value) > 1e9) {
        printDouble(out, value, std::chars_format::scientific, 6);
    } else {
        printDouble(out, value, std::chars_format::fixed, 6);
    }
}

// The recursion is bounded by the nesting limit of cJSON's parser.
void printValue(std::string &out, const cJSON *item, std::size_t depth);

void printArray(std::string &out, const cJSON *array, std::size_t depth) {
    out += '[';
    for (const cJSON *item = array->child; item; item = item->next) {
        printValue(out, item, depth + 1);
        if (item->next) out += ", ";
    }
    out += ']';
}

void printObject(std::string &out, const cJSON *object, std::size_t depth) {
    out += "{\n";
    for (const cJSON *member = object->child; member; member = member->next) {
        out.append(depth + 1, '\t');
        printString(out, member->string);
        out += ":\t";
        printValue(out, member, depth + 1);
        out += member->next ? ",\n" : "\n";
    }
    out.append(depth, '\t');
    out += '}';
}

void printValue(std::string &out, const cJSON *item, std::size_t depth) {
    if (cJSON_IsString(item)) {
        printString(out, item->valuestring);
    } else if (cJSON_IsNumber(item)) {
        printNumber(out, item->valuedouble);
    } else if (cJSON_IsArray(item)) {
        printArray(out, item, depth);
    } else if (cJSON_IsObject(item)) {
        printObject(out, item, depth);
    } else if (cJSON_IsBool(item)) {
        out += cJSON_IsTrue(item) ? "true" : "false";
    } else {
        out += "null";
    }
}

}  // namespace

std::string jsonToString(const cJSON *item) {
    std::string text;
    if (item) printValue(text, item, 0);
    return text;
}

}  // namespace VornMsgSdk
