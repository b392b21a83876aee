#include "text.h"

#include "errors.h"
#include "messages.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace common {

namespace {

// Every byte of a multi-byte UTF-8 sequence is 0x80 or above, so only ASCII blanks and control
// characters up to the space are trimmed. DEL (0x7F) and U+3000 stay.
bool isTrimmedAway(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

// UTF-8 continuation bytes have the form 10xxxxxx; masking the top two bits and comparing with
// 0x80 finds them.
bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Byte offset of character `index` (0-based) of `text`, or text.size() when the text is shorter.
std::size_t offsetOfCharacter(std::string_view text, std::size_t index) {
    std::size_t offset = 0;
    // Each step passes one lead byte and then every continuation byte after it, so one step is one
    // code point. For "a一b" and index 2 the offset goes 0, 1, 4.
    for (std::size_t n = 0; n < index && offset < text.size(); ++n) {
        ++offset;
        while (offset < text.size() && isContinuationByte(text[offset])) {
            ++offset;
        }
    }
    return offset;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::string_view trimmedView(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isTrimmedAway(text[begin])) {
        ++begin;
    }
    // The loop stops at begin, so an all-blank text yields an empty view and the two ends never
    // cross.
    while (end > begin && isTrimmedAway(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::string trimmed(std::string_view text) {
    return std::string(trimmedView(text));
}

std::string halfWidth(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // A lead byte EF with two more bytes after it is checked as a possible full-width form. A
    // truncated sequence at the end falls through and is copied byte by byte.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // U+FF01 to U+FF5E are EF BC 81 to EF BC BF and EF BD 80 to EF BD 9E in UTF-8.
        if (text[i] == '\xEF' && i + 2 < text.size()) {
            const auto second = static_cast<unsigned char>(text[i + 1]);
            const auto third = static_cast<unsigned char>(text[i + 2]);
            unsigned code = 0;
            if (second == 0xBC && third >= 0x81 && third <= 0xBF) {
                // For EF BC 90 the code is 0xFF00 + 0x10 = U+FF10, the full-width zero.
                code = 0xFF00 + (third - 0x80);
            } else if (second == 0xBD && third >= 0x80 && third <= 0x9E) {
                code = 0xFF40 + (third - 0x80);
            }
            if (code != 0) {
                // Subtracting 0xFEE0 maps U+FF01..U+FF5E onto 0x21..0x7E, so U+FF10 becomes 0x30,
                // '0'. The three input bytes become one output byte.
                out += static_cast<char>(code - 0xFEE0);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string_view trimmedOfAllSpaces(std::string_view text) {
    constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
    constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
    for (;;) {
        const std::size_t before = text.size();
        text = trimmedView(text);
        for (std::string_view space : {kIdeographicSpace, kNoBreakSpace}) {
            while (text.starts_with(space)) {
                text.remove_prefix(space.size());
            }
            while (text.ends_with(space)) {
                text.remove_suffix(space.size());
            }
        }
        if (text.size() == before) {
            return text;
        }
    }
}

bool isBlank(std::string_view text) {
    return trimmedView(text).empty();
}

std::string_view characters(std::string_view text, std::size_t first, std::size_t count) {
    // A first of 0 is read as 1, so characters(text, 0, n) equals characters(text, 1, n).
    if (first == 0) {
        first = 1;
    }
    const std::size_t begin = offsetOfCharacter(text, first - 1);
    // The end is counted from begin over the rest of the text. For "一中初一甲班" with first 3 and count
    // 2, begin is 6 and end is 6 + 6 = 12, the bytes of 初一. Past the end both offsets are
    // text.size() and the result is empty.
    const std::size_t end = begin + offsetOfCharacter(text.substr(begin), count);
    return text.substr(begin, end - begin);
}

std::string asciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Lengths are compared in bytes; folding only ASCII letters never changes a byte count, so
    // unequal sizes can never match.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

bool isAsciiDigits(std::string_view text) {
    // The empty text is refused here, which is how parseInt32 rejects both "" and a lone sign.
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (!isDigit(c)) {
            return false;
        }
    }
    return true;
}

std::optional<std::int32_t> parseInt32(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!isAsciiDigits(text)) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (char c : text) {
        value = value * 10 + (c - '0');
        // The bound max + 1 lets 2147483648 through for the negative case and stops longer inputs
        // early, so the int64 accumulator cannot overflow however many digits follow.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
            return std::nullopt;
        }
    }
    if (negative) {
        value = -value;
    }
    // The range is applied only once the sign is known: -2147483648 passes, 2147483648 is refused.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::int32_t toInt32(std::string_view text) {
    if (const auto value = parseInt32(text)) {
        return *value;
    }
    throw Refusal(messages::notAnInteger(text));
}

std::optional<double> parseDecimal(std::string_view text) {
    std::string_view rest = text;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        rest.remove_prefix(1);
    }
    // The grammar is checked here; std::from_chars alone would also take "inf", "nan" and hex forms.
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < rest.size() && isDigit(rest[i])) {
        ++i;
        ++digits;
    }
    if (i < rest.size() && rest[i] == '.') {
        ++i;
        while (i < rest.size() && isDigit(rest[i])) {
            ++i;
            ++digits;
        }
    }
    // At least one digit before or after the point is required, so "." and "e5" are refused while
    // "7." and ".5" pass this check.
    if (digits == 0) {
        return std::nullopt;
    }
    if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
        ++i;
        if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) {
            ++i;
        }
        const std::size_t exponentStart = i;
        while (i < rest.size() && isDigit(rest[i])) {
            ++i;
        }
        // An exponent marker needs digits after it, so "1e" and "1e+" are refused.
        if (i == exponentStart) {
            return std::nullopt;
        }
    }
    // Any trailing character, a space included, refuses the whole text.
    if (i != rest.size()) {
        return std::nullopt;
    }
    // from_chars takes a leading minus but no plus sign.
    const std::string_view number = (!text.empty() && text.front() == '+') ? text.substr(1) : text;
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars reports out-of-range values such as 1e999 through ec, so they become nullopt
    // rather than infinity.
    if (result.ec != std::errc() || result.ptr != number.data() + number.size()) {
        return std::nullopt;
    }
    return value;
}

double toDouble(std::string_view text) {
    if (const auto value = parseDecimal(text)) {
        return *value;
    }
    throw Refusal(messages::notAFloatingPoint(text));
}

} // namespace common
