/*
 * Builds and reads BIFF8 workbook records. Each builder opens a record on a RecordStream with
 * begin(), which writes the id and a zero length, then appends the fields, and end() patches in
 * the real length. Each decoder takes one record's data and throws DamagedStream when it is too
 * short. RecordCursor walks the records of a stream and gathers any CONTINUE records that follow a
 * record into segments. ContinuedData reads those segments as one run of bytes and switches to
 * each new segment's flags byte when characters run on. Text moves between UTF-8, UTF-16 units and
 * stored 8-bit or 16-bit characters through the conversion helpers, and toRk chooses the compact
 * RK number form when it can hold a value exactly.
 */
#include "biff_records.h"

#include "code_page.h"
#include "common/messages.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace spreadsheet::biff {

namespace {

// Compares bit patterns rather than values, so 0.0 and -0.0 differ and a NaN matches only
// identical bits. An RK candidate is accepted only when it gives back exactly the original double.
bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The integer or truncated-double RK form of `scaled`, when it has one; `x100` marks a value that
// was multiplied by 100.
bool rkCandidate(double scaled, bool x100, double original, std::uint32_t& rk) {
    // NaN and the infinities never get an RK form. A finite value whose product by 100 overflows
    // to infinity also fails the x100 attempt.
    if (!std::isfinite(scaled)) {
        return false;
    }
    // value * 100 may miss the whole number by a rounding error (74.15 * 100 = 7415.000000000001)
    // while 7415 / 100 gives the value back exactly: the nearest whole number is the candidate.
    double whole = std::round(scaled);
    // The integer form holds a signed 30-bit number, -2^29 to 2^29-1, shifted left by two above
    // the flag bits. For example, 7415 with x100 becomes (7415 << 2) | 2 | 1 = 29663.
    if (whole >= -536870912.0 && whole <= 536870911.0) {
        std::uint32_t candidate =
            (static_cast<std::uint32_t>(static_cast<std::int32_t>(whole)) << 2) | 2u | (x100 ? 1u : 0u);
        // The candidate counts only when decoding it reproduces the original value. For 74.15 the
        // first pass rounds to 74, which fails, and the x100 pass rounds 7415.000000000001 to
        // 7415, which succeeds.
        if (sameBits(rkValue(candidate), original)) {
            rk = candidate;
            return true;
        }
    }
    // The truncated form keeps only the high 30 bits of the double, so the low 34 bits must all be
    // zero. The two lowest bits of the high word are replaced by the flags: bit 1 stays clear,
    // which means "not an integer", and bit 0 marks x100. For example, 1.5 fails as an integer,
    // and its high word 0x3FF80000 becomes the candidate.
    std::uint64_t bits = std::bit_cast<std::uint64_t>(scaled);
    if ((bits & 0x3FFFFFFFFull) == 0) {
        std::uint32_t candidate = static_cast<std::uint32_t>(bits >> 32) | (x100 ? 1u : 0u);
        if (sameBits(rkValue(candidate), original)) {
            rk = candidate;
            return true;
        }
    }
    return false;
}

} // namespace

bool toRk(double value, std::uint32_t& rk) {
    // The plain value is tried before the value times 100, and || stops at the first success. A
    // whole number such as 3 therefore gets (3 << 2) | 2 = 14 and never an x100 form.
    return rkCandidate(value, false, value, rk) || rkCandidate(value * 100, true, value, rk);
}

// Only one record may be open at a time. The length is written as zero here and patched by end(),
// and m_dataStart marks the first data byte, four bytes after m_recordStart.
void RecordStream::begin(std::uint16_t id) {
    assert(!m_open);
    m_open = true;
    m_recordStart = m_size;
    u16(id);
    u16(0);
    m_dataStart = m_size;
}

// The open flag is cleared before the length check, so a FieldOverflow does not leave the stream
// with an open record.
void RecordStream::end() {
    assert(m_open);
    m_open = false;
    std::size_t length = m_size - m_dataStart;
    if (length > kMaxRecordData) {
        throw FieldOverflow(); // the builders split what may grow: a record this long is no valid record
    }
    // The length goes into bytes 2 and 3 of the header, low byte first. For example, 300 data
    // bytes are stored as 0x2C, 0x01.
    m_bytes[m_recordStart + 2] = static_cast<char>(length & 0xFF);
    m_bytes[m_recordStart + 3] = static_cast<char>(length >> 8);
}

// The low 32 bits go out before the high 32 bits.
void RecordStream::f64(double value) {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    u32(static_cast<std::uint32_t>(bits));
    u32(static_cast<std::uint32_t>(bits >> 32));
}

void RecordStream::bytes(std::string_view data) {
    // Empty data is skipped so that memcpy never receives the null pointer an empty string_view
    // may hold.
    if (!data.empty()) {
        std::memcpy(room(data.size()), data.data(), data.size());
        m_size += data.size();
    }
}

// Overwrites four bytes that were already written, low byte first, without changing m_size. It is
// meant for fields whose value is known only later, such as the offset whose position boundSheet
// returns. The position must leave four written bytes.
void RecordStream::patchU32(std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        m_bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

void RecordStream::reserve(std::size_t bytes) {
    // The buffer only grows. A request at or below the current capacity does nothing.
    if (bytes <= m_capacity) {
        return;
    }
    // Left uninitialised: every byte below m_size is written before it is read.
    std::unique_ptr<char[]> larger = std::make_unique_for_overwrite<char[]>(bytes);
    if (m_size > 0) {
        // Only the m_size bytes written so far are copied; the rest of the old capacity holds
        // nothing that is needed.
        std::memcpy(larger.get(), m_bytes.get(), m_size);
    }
    m_bytes = std::move(larger);
    m_capacity = bytes;
}

void throwRecordTooShort() {
    throw DamagedStream(messages::kWorkbookRecordTooShort);
}

void RecordCursor::throwTruncated() {
    throw DamagedStream(messages::kWorkbookTruncated);
}

void RecordCursor::throwBeyondEnd() {
    throw DamagedStream(messages::kWorkbookRecordBeyondEnd);
}

// Returns the next record's id without consuming it, or nullopt when fewer than the four header
// bytes remain.
std::optional<std::uint16_t> RecordCursor::peekId() const {
    // If m_position were ever past the end, the unsigned subtraction would wrap to a huge value,
    // and the second test still returns nullopt in that case.
    if (m_stream.size() - m_position < 4 || m_position >= m_stream.size()) {
        return std::nullopt;
    }
    return u16At(m_stream, m_position);
}

// Each CONTINUE record directly after the current one is consumed through next() and its data
// added as a segment. For example, SST, CONTINUE, CONTINUE, LABELSST gives three segments and
// leaves the cursor on LABELSST.
std::vector<std::string_view> RecordCursor::withContinues(std::string_view first) {
    std::vector<std::string_view> segments{first};
    while (peekId() == record::kContinue) {
        segments.push_back(next().data);
    }
    return segments;
}

// Sums what is unread across the current and later segments: the current one from m_offset on, the
// others whole.
std::size_t ContinuedData::left() const {
    std::size_t total = 0;
    for (std::size_t i = m_segment; i < m_segments.size(); ++i) {
        total += m_segments[i].size() - (i == m_segment ? m_offset : 0);
    }
    return total;
}

// Reads one byte even when the current segment is used up, moving to the next non-exhausted
// segment first. It throws when no segment remains.
std::uint8_t ContinuedData::u8FromNextSegment() {
    skipExhausted();
    if (m_segment >= m_segments.size()) {
        throw DamagedStream(messages::kWorkbookStringTableBroken);
    }
    return static_cast<std::uint8_t>(m_segments[m_segment][m_offset++]);
}

// Skipping runs straight across segment boundaries and consumes no flags byte at a segment's
// start. That is why decodeSst uses it for formatting runs and phonetic data, but not for
// characters.
void ContinuedData::skip(std::size_t count) {
    while (count > 0) {
        skipExhausted();
        if (m_segment >= m_segments.size()) {
            throw DamagedStream(messages::kWorkbookStringTableBroken);
        }
        std::size_t part = std::min(count, m_segments[m_segment].size() - m_offset);
        m_offset += part;
        count -= part;
    }
}

// Characters are appended to `out` as UTF-8, 8-bit ones as Latin-1.
void ContinuedData::characters(std::size_t count, bool wide, std::string& out) {
    // Nearly always the characters lie in the record where they begin.
    if (m_segment < m_segments.size()) [[likely]] {
        const std::string_view segment = m_segments[m_segment];
        const std::size_t bytes = count * (wide ? 2 : 1);
        // When m_offset sits exactly at the end of the segment, the characters begin in the next
        // record after its flags byte, so the slow path takes that case.
        if (m_offset < segment.size() && segment.size() - m_offset >= bytes) {
            appendStoredCharacters(out, segment.substr(m_offset, bytes), count, wide);
            m_offset += bytes;
            return;
        }
    }
    charactersAcrossSegments(count, wide, out);
}

// All UTF-16 units are collected in m_units before any conversion. A surrogate pair whose halves
// lie in different records is still joined that way. m_units is a member so that its storage is
// reused from call to call.
void ContinuedData::charactersAcrossSegments(std::size_t count, bool wide, std::string& out) {
    m_units.clear();
    while (count > 0) {
        if (m_segment >= m_segments.size()) {
            throw DamagedStream(messages::kWorkbookStringTableBroken);
        }
        if (m_offset >= m_segments[m_segment].size()) {
            // The characters go on in the next record, after its flags byte.
            ++m_segment;
            m_offset = 0;
            if (m_segment < m_segments.size() && !m_segments[m_segment].empty()) {
                // Each continuation can switch width. For example, five wide characters with six
                // bytes left take three units here, and if the next record's flags byte has bit 0
                // clear, the other two are read as single bytes.
                wide = static_cast<unsigned char>(m_segments[m_segment][0]) & 1;
                m_offset = 1;
            }
            continue;
        }
        std::string_view segment = m_segments[m_segment];
        std::size_t unitSize = wide ? 2 : 1;
        // Counts only whole units. A single byte left while reading wide characters gives 0 and is
        // rejected.
        std::size_t available = (segment.size() - m_offset) / unitSize;
        if (available == 0) {
            throw DamagedStream(messages::kWorkbookStringTableBroken); // half a 16-bit character
        }
        std::size_t part = std::min(available, count);
        for (std::size_t i = 0; i < part; ++i) {
            m_units.push_back(wide ? static_cast<char16_t>(u16At(segment, m_offset + 2 * i))
                                   : static_cast<char16_t>(static_cast<unsigned char>(segment[m_offset + i])));
        }
        m_offset += part * unitSize;
        count -= part;
    }
    // Units taken from 8-bit characters keep their byte value, so they read as Latin-1.
    appendUtf16AsUtf8(out, m_units.data(), m_units.size());
}

namespace {

// Decodes UTF-8 into code points for `emit`; a malformed sequence (its longest valid beginning, or
// one byte) becomes U+FFFD.
template <typename Emit> void decodeUtf8(std::string_view text, Emit emit) {
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        char32_t cp = 0xFFFD;
        std::size_t length = 1;
        if (lead < 0x80) {
            cp = lead;
        } else if (lead >= 0xC2 && lead <= 0xF4) {
            // Lead bytes C2-DF start two-byte sequences, E0-EF three-byte ones and F0-F4 four-byte
            // ones. C0, C1 and F5-FF stay single bytes that become U+FFFD.
            std::size_t need = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            char32_t value = lead & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
            std::size_t k = 1;
            // Stops at the first byte that is not a continuation byte, or at the end of the text.
            // k then counts the lead and the continuation bytes accepted.
            for (; k < need && i + k < text.size(); ++k) {
                unsigned char next = static_cast<unsigned char>(text[i + k]);
                if ((next & 0xC0) != 0x80) {
                    break;
                }
                value = (value << 6) | (next & 0x3F);
            }
            // Two-byte overlong forms are already excluded by the C2 lower bound on the lead. Only
            // the three- and four-byte forms need a check on the value.
            bool overlong = (need == 3 && value < 0x800) || (need == 4 && value < 0x10000);
            if (k == need && !overlong && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
                cp = value;
                length = need;
            } else {
                // Only the bytes looked at are replaced, so the byte that stopped the sequence is
                // read again as a new lead. For example, E2 82 41 gives one U+FFFD and then 'A'.
                length = k;
            }
        }
        i += length;
        emit(cp);
    }
}

} // namespace

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Each code point takes at least as many UTF-8 bytes as UTF-16 units, so the byte count bounds
    // the result.
    out.reserve(text.size());
    decodeUtf8(text, [&out](char32_t cp) {
        // Code points above the BMP become a surrogate pair. U+1F600 minus 0x10000 is 0xF600, so
        // the high half is 0xD800 + 0x3D = 0xD83D and the low half is 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    });
    return out;
}

// Gives the same count as utf8ToUtf16(text).size() without building the string. Malformed bytes
// count as one unit each, as their U+FFFD.
std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    decodeUtf8(text, [&units](char32_t cp) { units += cp >= 0x10000 ? 2 : 1; });
    return units;
}

// Picks the shortest encoding for the code point. For example, U+00E9 becomes 0xC3, 0xA9.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void appendUtf16AsUtf8(std::string& out, const char16_t* units, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        char32_t unit = units[i];
        // A high surrogate followed by a low one becomes one code point. D83D DE00 becomes F0 9F
        // 98 80.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, 0xFFFD); // a lone surrogate
        } else {
            appendUtf8(out, unit);
        }
    }
}

namespace {

// Writes the UTF-8 of stored characters (see appendStoredCharacters) from `to` on: at most three
// bytes per 16-bit unit, two per byte. Returns the end of what it wrote.
char* storedCharactersAsUtf8(char* to, const unsigned char* from, std::size_t count, bool wide) {
    // 8-bit stored characters are Latin-1: bytes below 0x80 copy as they are, and others take two
    // UTF-8 bytes.
    if (!wide) {
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned char c = from[i];
            if (c < 0x80) {
                *to++ = static_cast<char>(c);
            } else {
                *to++ = static_cast<char>(0xC0 | (c >> 6));
                *to++ = static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return to;
    }
    // Reads each 16-bit unit from two bytes, low byte first, so the input needs no alignment.
    auto unitAt = [from](std::size_t i) { return static_cast<char32_t>(from[2 * i] | (from[2 * i + 1] << 8)); };
    for (std::size_t i = 0; i < count; ++i) {
        char32_t cp = unitAt(i);
        if (cp < 0x80) {
            *to++ = static_cast<char>(cp);
            continue;
        }
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A high surrogate in the last position sees 0 as its partner. That is no low
            // surrogate, so the high surrogate becomes U+FFFD.
            const char32_t next = i + 1 < count ? unitAt(i + 1) : 0;
            if (cp <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (next - 0xDC00);
                ++i;
            } else {
                cp = 0xFFFD; // a lone surrogate
            }
        }
        // A joined pair gives four bytes from two units, which stays within the bound of three
        // bytes per unit.
        if (cp < 0x800) {
            *to++ = static_cast<char>(0xC0 | (cp >> 6));
            *to++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *to++ = static_cast<char>(0xE0 | (cp >> 12));
            *to++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *to++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *to++ = static_cast<char>(0xF0 | (cp >> 18));
            *to++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *to++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *to++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return to;
}

} // namespace

void appendStoredCharacters(std::string& out, std::string_view bytes, std::size_t count, bool wide) {
    const auto* from = reinterpret_cast<const unsigned char*>(bytes.data());
    // `most` is the worst-case UTF-8 length: two bytes per 8-bit character, three per 16-bit unit.
    const std::size_t most = count * (wide ? 3 : 2);
    // Short texts, most of a workbook's, are made on the stack and appended at their exact length,
    // so that a short string stays within its own small buffer.
    constexpr std::size_t kOnStack = 256;
    // The stack path covers up to 128 8-bit characters or 85 wide ones (85 × 3 = 255).
    if (most <= kOnStack) {
        char buffer[kOnStack];
        const char* end = storedCharactersAsUtf8(buffer, from, count, wide);
        out.append(buffer, static_cast<std::size_t>(end - buffer));
        return;
    }
    const std::size_t start = out.size();
    // The string grows to the worst case and is then cut back to what was written, so the output
    // needs no second copy.
    out.resize(start + most);
    const char* end = storedCharactersAsUtf8(out.data() + start, from, count, wide);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

// True when every unit is at most 0xFF, which is when a writer may store the text one byte per
// character. Empty text counts as fitting.
bool fitsInBytes(std::u16string_view text) {
    for (char16_t unit : text) {
        if (unit > 0xFF) {
            return false;
        }
    }
    return true;
}

// Reads a count of countSize bytes, a flags byte when the encoding is Unicode, and then the
// characters. It returns the offset just past the string. For example, at = 6, countSize = 2 and
// five wide characters give 6 + 3 + 10 = 19.
std::size_t decodeString(std::string_view data, std::size_t at, std::size_t countSize, const TextEncoding& encoding,
                         std::string& out) {
    std::size_t header = countSize + (encoding.unicode ? 1 : 0);
    // The first test runs before the subtraction so that data.size() - at cannot wrap.
    if (data.size() < at || data.size() - at < header) {
        throw DamagedStream(messages::kWorkbookRecordTooShort);
    }
    std::size_t count = countSize == 1 ? static_cast<unsigned char>(data[at]) : u16At(data, at);
    // Without Unicode there is no flags byte, and the bytes go through the code page instead of
    // being read as Latin-1 or UTF-16.
    bool wide = encoding.unicode && (static_cast<unsigned char>(data[at + countSize]) & 1);
    std::size_t start = at + header;
    std::size_t bytes = count * (wide ? 2 : 1);
    if (data.size() - start < bytes) {
        throw DamagedStream(messages::kWorkbookRecordTooShort);
    }
    if (encoding.unicode) {
        appendStoredCharacters(out, data.substr(start, bytes), count, wide);
    } else {
        encoding.codePage->decode(data.substr(start, bytes), out);
    }
    return start + bytes;
}

namespace {

// The characters of a string, 8-bit when they all fit.
void stringCharacters(RecordStream& out, std::u16string_view text, bool compressed) {
    for (char16_t unit : text) {
        if (compressed) {
            out.u8(unit);
        } else {
            out.u16(unit);
        }
    }
}

// ShortXLUnicodeString: cch (1), fHighByte (1), characters; at most `limit` units.
void shortString(RecordStream& out, std::u16string_view text, std::size_t limit) {
    // Longer text is cut to `limit` units, and a high surrogate left at the cut is dropped. With a
    // limit of 31 and a high surrogate at index 30, 30 units remain.
    if (text.size() > limit) {
        text = text.substr(0, limit);
        if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) {
            text.remove_suffix(1); // never split a surrogate pair
        }
    }
    bool compressed = fitsInBytes(text);
    out.u8(narrowField<std::uint8_t>(text.size()));
    out.u8(compressed ? 0 : 1);
    stringCharacters(out, text, compressed);
}

// True as soon as one byte has its high bit set, that is, when the UTF-8 text holds anything
// beyond ASCII.
bool hasNonAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return true;
        }
    }
    return false;
}

} // namespace

// Writes a BIFF8 BOF record of the given substream type. The fixed fields are the ones commented
// inline.
void bof(RecordStream& out, std::uint16_t substreamType) {
    out.begin(record::kBof);
    out.u16(kVersionBiff8);
    out.u16(substreamType);
    out.u16(0x0DBB); // rupBuild
    out.u16(0x07CC); // rupYear
    out.u32(0);      // bfh
    out.u32(6);      // sfo: lowest BIFF version that read this file
    out.end();
}

// Returns the record's first two 16-bit fields, or nullopt when fewer than four bytes are given.
std::optional<Bof> decodeBof(std::string_view data) {
    if (data.size() < 4) {
        return std::nullopt;
    }
    return Bof{u16At(data, 0), u16At(data, 2)};
}

bool startsWithBof(std::string_view stream) {
    // Checks only the first record header: the BOF id with a data length of 8 or 16.
    return stream.size() >= 4 && u16At(stream, 0) == record::kBof && (u16At(stream, 2) == 8 || u16At(stream, 2) == 16);
}

// Recognises the BOF records of older BIFF versions by id together with their fixed data length.
bool startsWithOldBof(std::string_view stream) {
    if (stream.size() < 4) {
        return false;
    }
    std::uint16_t id = u16At(stream, 0);
    std::uint16_t length = u16At(stream, 2);
    return (id == record::kBofBiff2 && length == 4) ||
           ((id == record::kBofBiff3 || id == record::kBofBiff4) && length == 6);
}

void eof(RecordStream& out) {
    out.begin(record::kEof);
    out.end();
}

// Writes a record whose whole data is one 16-bit value. decodeU16Record reads such a value back.
void u16Record(RecordStream& out, std::uint16_t id, std::uint16_t value) {
    out.begin(id);
    out.u16(value);
    out.end();
}

std::optional<std::uint16_t> decodeU16Record(std::string_view data) {
    if (data.size() < 2) {
        return std::nullopt;
    }
    return u16At(data, 0);
}

void delta(RecordStream& out, double value) {
    out.begin(record::kDelta);
    out.f64(value);
    out.end();
}

void country(RecordStream& out, std::uint16_t defaults, std::uint16_t windows) {
    out.begin(record::kCountry);
    out.u16(defaults);
    out.u16(windows);
    out.end();
}

void window1(RecordStream& out) {
    out.begin(record::kWindow1);
    out.u16(0x0168);
    out.u16(0x001E);
    out.u16(0x3A5C);
    out.u16(0x2328);
    out.u16(0x0038);
    out.u16(0); // itabCur
    out.u16(0); // itabFirst
    out.u16(1); // ctabSel
    out.u16(0x0258);
    out.end();
}

// The height field is in twentieths of a point, so 10 points are stored as 200. The third byte
// written after the fixed fields becomes 0x86 only when the name holds non-ASCII characters.
void font(RecordStream& out, std::string_view name, int points) {
    out.begin(record::kFont);
    out.u16(narrowField<std::uint16_t>(points * 20));
    out.u16(0);
    out.u16(0x7FFF);
    out.u16(400);
    out.u16(0);
    out.u8(0);
    out.u8(0);
    out.u8(hasNonAscii(name) ? 0x86 : 0x00);
    out.u8(0);
    shortString(out, utf8ToUtf16(name), 31);
    out.end();
}

// Unlike shortString, the count is 16 bits wide and the text is not truncated. It must fit
// narrowField's 16-bit limit.
void format(RecordStream& out, std::uint16_t index, std::string_view code) {
    std::u16string text = utf8ToUtf16(code);
    bool compressed = fitsInBytes(text);
    out.begin(record::kFormat);
    out.u16(index);
    out.u16(narrowField<std::uint16_t>(text.size()));
    out.u8(compressed ? 0 : 1);
    stringCharacters(out, text, compressed);
    out.end();
}

namespace {

constexpr std::uint8_t kUsedNumberFormat = 0x04;
constexpr std::uint8_t kUsedFont = 0x08;
constexpr std::uint8_t kUsedAlignment = 0x10;
constexpr std::uint8_t kUsedBorder = 0x20;
constexpr std::uint8_t kUsedFill = 0x40;
constexpr std::uint8_t kUsedProtection = 0x80;

// Shared by styleXf and cellXf. `used` marks which attribute groups this XF sets itself, and
// `borders` chooses between four thin lines and no borders.
void xfRecord(RecordStream& out, std::uint16_t fontIndex, std::uint16_t numberFormat, std::uint16_t typeAndParent,
              std::uint8_t alignment, std::uint8_t used, bool borders) {
    out.begin(record::kXf);
    out.u16(fontIndex);
    out.u16(numberFormat);
    out.u16(typeAndParent);
    out.u8(alignment);
    out.u8(0); // trot
    out.u8(0); // indent, shrink, reading order
    out.u8(used);
    constexpr std::uint32_t kThin = 1;
    constexpr std::uint32_t kAutomatic = 0x40;
    if (borders) {
        // The four line styles take a nibble each at bits 0, 4, 8 and 12. Two 7-bit colour indexes
        // follow at bits 16 and 23.
        out.u32(kThin | (kThin << 4) | (kThin << 8) | (kThin << 12) | (kAutomatic << 16) | (kAutomatic << 23));
        out.u32(kAutomatic | (kAutomatic << 7));
    } else {
        out.u32(0);
        out.u32(0);
    }
    // Two 7-bit colour fields with the values 0x40 and 0x41.
    out.u16(0x40 | (0x41 << 7));
    out.end();
}

} // namespace

void styleXf(RecordStream& out, std::uint16_t fontIndex, std::uint8_t usedAttributes) {
    // A style XF with no number format and no borders. Its used-attribute byte comes from the
    // caller.
    xfRecord(out, fontIndex, 0, 0xFFF5, 0x20, usedAttributes, false);
}

void cellXf(RecordStream& out, const XfLook& look) {
    // Horizontal alignment takes bits 0-2 and vertical alignment bits 4-6. Each value is masked to
    // three bits first, so horizontal 2 and vertical 1 give 0x12.
    std::uint8_t alignment = static_cast<std::uint8_t>((look.horizontal & 0x07) | ((look.vertical & 0x07) << 4));
    // Every attribute group is the XF's own, none comes from the Normal style.
    std::uint8_t used = kUsedNumberFormat | kUsedFont | kUsedAlignment | kUsedBorder | kUsedFill | kUsedProtection;
    xfRecord(out, look.font, look.numberFormat, 0x0001, alignment, used, look.borders);
}

void normalStyle(RecordStream& out) {
    out.begin(record::kStyle);
    // Marks a built-in style; the two bytes that follow are written as 0 and 0xFF.
    out.u16(0x8000);
    out.u8(0);
    out.u8(0xFF);
    out.end();
}

// Returns the stream position of the 4-byte offset field, which is left as zero. The caller fills
// it in with patchU32 once the position it points to is known.
std::size_t boundSheet(RecordStream& out, std::u16string_view name) {
    out.begin(record::kBoundSheet);
    std::size_t position = out.size();
    out.u32(0);
    out.u8(0);
    out.u8(0);
    shortString(out, name, 31);
    out.end();
    return position;
}

// Needs at least seven bytes. Byte 5 is kept as a number, and the name is left undecoded from byte
// 6 on, including its count and flags bytes.
BoundSheet decodeBoundSheet(std::string_view data) {
    if (data.size() < 7) {
        throw DamagedStream(messages::kWorkbookRecordTooShort);
    }
    return BoundSheet{u32At(data, 0), static_cast<std::uint8_t>(data[5]), data.substr(6)};
}

// Writes the shared string table, moving into CONTINUE records as each record fills up. For every
// bucketSize-th string it records where the string starts, and extSst writes those entries later.
std::vector<SstBucket> sst(RecordStream& out, const std::vector<std::u16string>& strings, std::uint32_t references,
                           std::uint16_t bucketSize) {
    std::vector<SstBucket> buckets;
    out.begin(record::kSst);
    out.u32(references);
    out.u32(narrowField<std::uint32_t>(strings.size()));
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const std::u16string& text = strings[i];
        bool compressed = fitsInBytes(text);
        std::size_t unitSize = compressed ? 1 : 2;
        // The header and the first character go into one record.
        std::size_t need = 3 + (text.empty() ? 0 : unitSize);
        if (out.remaining() < need) {
            out.end();
            out.begin(record::kContinue);
        }
        if (i % bucketSize == 0) {
            // Each entry holds the absolute stream position of the string and its offset from the
            // start of the current record, the 4-byte header included.
            buckets.push_back(
                {narrowField<std::uint32_t>(out.size()), narrowField<std::uint16_t>(out.size() - out.recordStart())});
        }
        out.u16(narrowField<std::uint16_t>(text.size()));
        out.u8(compressed ? 0 : 1);
        std::size_t done = 0;
        while (done < text.size()) {
            // The number of whole characters that still fit in the current record.
            std::size_t part = std::min(out.remaining() / unitSize, text.size() - done);
            // A surrogate pair stays within one record: readers that decode each record's part of
            // a string on its own (xlrd) cannot join its halves.
            if (part > 0 && done + part < text.size() && text[done + part - 1] >= 0xD800 &&
                text[done + part - 1] <= 0xDBFF) {
                --part;
            }
            // A full record is closed. The string goes on in a CONTINUE record that starts with a
            // flags byte repeating the compression. charactersAcrossSegments reads that byte.
            if (part == 0) {
                out.end();
                out.begin(record::kContinue);
                out.u8(compressed ? 0 : 1);
                continue;
            }
            stringCharacters(out, std::u16string_view(text).substr(done, part), compressed);
            done += part;
        }
    }
    out.end();
    return buckets;
}

// Reads the layout sst writes: a total count that is skipped and a unique count, then for each
// string a count, flags, an optional run count, an optional phonetic size, the characters, the
// runs and the phonetic bytes.
void decodeSst(std::vector<std::string_view> segments, std::vector<std::string>& strings) {
    ContinuedData data(std::move(segments));
    if (data.left() < 8) {
        throw DamagedStream(messages::kWorkbookStringTableBroken);
    }
    data.u32();
    std::uint32_t unique = data.u32();
    // Each string takes at least three bytes: the claimed count never reserves more than that.
    strings.reserve(strings.size() + std::min<std::size_t>(unique, data.left() / 3));
    // Stops at the claimed count or when the data runs out, whichever comes first.
    for (std::uint32_t i = 0; i < unique && !data.atEnd(); ++i) {
        std::size_t count = data.u16();
        std::uint8_t flags = data.u8();
        // Flag 0x08 adds a run count, where each run takes four bytes. Flag 0x04 adds a 4-byte
        // phonetic data size. Both are skipped after the characters.
        std::size_t runs = (flags & 0x08) ? data.u16() : 0;
        std::size_t phonetic = (flags & 0x04) ? data.u32() : 0;
        data.characters(count, flags & 0x01, strings.emplace_back());
        data.skip(runs * 4);
        data.skip(phonetic);
    }
}

// Strings per ExtSst bucket: ceil(strings / 128), but at least 8. This keeps the bucket count at
// 128 or fewer. For example, 3000 strings give 24 per bucket, and 500 strings give 8.
std::uint16_t sstBucketSize(std::size_t strings) {
    std::size_t size = (strings + 127) / 128;
    return narrowField<std::uint16_t>(size < 8 ? 8 : size);
}

void extSst(RecordStream& out, std::uint16_t bucketSize, const std::vector<SstBucket>& buckets) {
    out.begin(record::kExtSst);
    out.u16(bucketSize);
    // Each bucket takes eight bytes: the stream position, the in-record offset and a zero 16-bit
    // field.
    for (const SstBucket& bucket : buckets) {
        out.u32(bucket.streamPosition);
        out.u16(bucket.recordOffset);
        out.u16(0);
    }
    out.end();
}

void defaultRowHeight(RecordStream& out, std::uint16_t twips) {
    out.begin(record::kDefaultRowHeight);
    out.u16(0);
    out.u16(twips);
    out.end();
}

void colInfo(RecordStream& out, std::uint16_t first, std::uint16_t last, std::uint16_t width, std::uint16_t xf,
             bool widthSet) {
    out.begin(record::kColInfo);
    out.u16(first);
    out.u16(last);
    out.u16(width);
    out.u16(xf);
    // A width of zero also sets the hidden flag.
    out.u16((widthSet ? 0x0002 : 0) | (width == 0 ? 0x0001 : 0)); // fUserSet, fHidden
    out.u16(0);
    out.end();
}

void dimensions(RecordStream& out, std::uint32_t firstRow, std::uint32_t endRow, std::uint16_t firstColumn,
                std::uint16_t endColumn) {
    out.begin(record::kDimensions);
    out.u32(firstRow);
    out.u32(endRow);
    out.u16(firstColumn);
    out.u16(endColumn);
    out.u16(0);
    out.end();
}

// A negative xf means the row has no format of its own: the flag word changes and the XF field
// gets 0x000F.
void row(RecordStream& out, std::uint16_t index, std::uint16_t firstColumn, std::uint16_t endColumn,
         std::uint16_t twips, std::int32_t xf) {
    out.begin(record::kRow);
    out.u16(index);
    out.u16(firstColumn);
    out.u16(endColumn);
    out.u16(twips);
    out.u16(0);
    out.u16(0);
    out.u16(xf >= 0 ? 0x0180 : 0x0100);
    out.u16(xf >= 0 ? narrowField<std::uint16_t>(xf, 0x0FFF) : 0x000F); // ixfe has 12 bits
    out.end();
}

namespace {

// Opens the record and leaves it open. The caller appends the value and calls end().
void cellHeader(RecordStream& out, std::uint16_t id, std::uint16_t row, std::uint16_t column, std::uint16_t xf) {
    out.begin(id);
    out.u16(row);
    out.u16(column);
    out.u16(xf);
}

} // namespace

void number(RecordStream& out, std::uint16_t row, std::uint16_t column, std::uint16_t xf, double value) {
    cellHeader(out, record::kNumber, row, column, xf);
    out.f64(value);
    out.end();
}

void rk(RecordStream& out, std::uint16_t row, std::uint16_t column, std::uint16_t xf, std::uint32_t value) {
    cellHeader(out, record::kRk, row, column, xf);
    out.u32(value);
    out.end();
}

// Each cell takes six bytes: its XF and its RK value. The record ends with the last column. For
// example, a first column of 2 with three cells writes 4 as the last column and has 24 data bytes.
void mulRk(RecordStream& out, std::uint16_t row, std::uint16_t firstColumn, const RkCell* cells, std::size_t count) {
    out.begin(record::kMulRk);
    out.u16(row);
    out.u16(firstColumn);
    for (std::size_t i = 0; i < count; ++i) {
        out.u16(cells[i].xf);
        out.u32(cells[i].rk);
    }
    // The last column is firstColumn + count - 1, so the caller must pass at least one cell.
    out.u16(narrowField<std::uint16_t>(firstColumn + count - 1));
    out.end();
}

void labelSst(RecordStream& out, std::uint16_t row, std::uint16_t column, std::uint16_t xf, std::uint32_t index) {
    cellHeader(out, record::kLabelSst, row, column, xf);
    out.u32(index);
    out.end();
}

// The string starts at byte 6 with a 2-byte count.
CellAddress decodeLabel(std::string_view data, const TextEncoding& encoding, std::string& text) {
    CellAddress cell = decodeCellAddress(data, 8);
    decodeString(data, 6, 2, encoding, text);
    return cell;
}

BoolErrCell decodeBoolErr(std::string_view data) {
    CellAddress cell = decodeCellAddress(data, 8);
    // Byte 6 is kept as a number, and byte 7 becomes a flag that is true when it is non-zero.
    return BoolErrCell{cell, static_cast<std::uint8_t>(data[6]), data[7] != 0};
}

FormulaCell decodeFormula(std::string_view data) {
    FormulaCell formula;
    formula.cell = decodeCellAddress(data, 14);
    // Unless bytes 12-13 are 0xFFFF, bytes 6-13 hold the result as a double.
    if (u16At(data, 12) != 0xFFFF) {
        formula.number = f64At(data, 6);
        return formula;
    }
    static constexpr FormulaCell::Result kResults[] = {FormulaCell::Result::Text, FormulaCell::Result::Boolean,
                                                       FormulaCell::Result::Error};
    unsigned type = static_cast<unsigned char>(data[6]);
    // Otherwise byte 6 gives the result type: 0 is text, 1 is boolean and 2 is error. Any other
    // value counts as empty, and byte 8 holds the boolean or error value.
    formula.result = type < 3 ? kResults[type] : FormulaCell::Result::Empty;
    formula.value = static_cast<std::uint8_t>(data[8]);
    return formula;
}

void decodeStringRecord(std::vector<std::string_view> segments, const TextEncoding& encoding, std::string& text) {
    // Without Unicode, only the first segment is read, and it is read through the code page. With
    // Unicode, the characters may go on in CONTINUE records.
    if (!encoding.unicode) {
        decodeString(segments.front(), 0, 2, encoding, text);
        return;
    }
    ContinuedData data(std::move(segments));
    std::size_t count = data.u16();
    bool wide = data.u8() & 1;
    data.characters(count, wide, text);
}

void blank(RecordStream& out, std::uint16_t row, std::uint16_t column, std::uint16_t xf) {
    cellHeader(out, record::kBlank, row, column, xf);
    out.end();
}

// Writes one 16-bit XF per blank cell, followed by the last column, as mulRk does.
void mulBlank(RecordStream& out, std::uint16_t row, std::uint16_t firstColumn, const std::uint16_t* xfs,
              std::size_t count) {
    out.begin(record::kMulBlank);
    out.u16(row);
    out.u16(firstColumn);
    for (std::size_t i = 0; i < count; ++i) {
        out.u16(xfs[i]);
    }
    out.u16(narrowField<std::uint16_t>(firstColumn + count - 1));
    out.end();
}

void mergedCells(RecordStream& out, const std::vector<CellRange>& ranges) {
    // Splits the ranges into records of at most kMaxMergesPerRecord each. An empty list writes no
    // record.
    for (std::size_t start = 0; start < ranges.size(); start += kMaxMergesPerRecord) {
        std::size_t count = std::min(kMaxMergesPerRecord, ranges.size() - start);
        out.begin(record::kMergedCells);
        out.u16(narrowField<std::uint16_t>(count));
        for (std::size_t i = start; i < start + count; ++i) {
            out.u16(ranges[i].firstRow);
            out.u16(ranges[i].lastRow);
            out.u16(ranges[i].firstColumn);
            out.u16(ranges[i].lastColumn);
        }
        out.end();
    }
}

void window2(RecordStream& out, bool selected) {
    out.begin(record::kWindow2);
    // `selected` changes only the first flag word.
    out.u16(selected ? 0x06B6 : 0x00B6);
    out.u16(0);
    out.u16(0);
    out.u16(0x40);
    out.u16(0);
    out.u16(0);
    out.u16(0);
    out.u32(0);
    out.end();
}

void selection(RecordStream& out, const CellRange& range) {
    out.begin(record::kSelection);
    out.u8(3);
    out.u16(range.firstRow);
    out.u16(range.firstColumn);
    out.u16(0);
    out.u16(1);
    out.u16(range.firstRow);
    out.u16(range.lastRow);
    // The column fields here are single bytes, so each column is narrowed to 8 bits.
    out.u8(narrowField<std::uint8_t>(range.firstColumn));
    out.u8(narrowField<std::uint8_t>(range.lastColumn));
    out.end();
}

void guts(RecordStream& out) {
    out.begin(record::kGuts);
    out.u16(0); // dxRwGut
    out.u16(0); // dyColGut
    out.u16(0); // iLevelRwMac
    out.u16(0); // iLevelColMac
    out.end();
}

Guts decodeGuts(std::string_view data) {
    if (data.size() < 8) {
        throwRecordTooShort();
    }
    return Guts{u16At(data, 0), u16At(data, 2), u16At(data, 4), u16At(data, 6)};
}

void headerFooter(RecordStream& out, std::uint16_t id, std::string_view text) {
    std::u16string units = utf8ToUtf16(text);
    out.begin(id);
    if (!units.empty()) {
        bool compressed = fitsInBytes(units);
        // Empty text gives a record with no data. decodeHeaderFooter reads such a record back as
        // an empty string.
        out.u16(narrowField<std::uint16_t>(units.size(), kMaxHeaderFooterLength));
        out.u8(compressed ? 0 : 1);
        stringCharacters(out, units, compressed);
    }
    out.end();
}

std::string decodeHeaderFooter(std::string_view data) {
    std::string text;
    if (!data.empty()) {
        decodeString(data, 0, 2, TextEncoding{}, text);
    }
    return text;
}

namespace {

// A margin in inches as its field holds it.
double marginField(double inches) {
    if (!(inches >= 0 && inches < kMarginLimit)) {
        throw FieldOverflow();
    }
    return inches;
}

} // namespace

void margin(RecordStream& out, std::uint16_t id, double inches) {
    out.begin(id);
    out.f64(marginField(inches));
    out.end();
}

double decodeMargin(std::string_view data) {
    if (data.size() < 8) {
        throwRecordTooShort();
    }
    return f64At(data, 0);
}

void setup(RecordStream& out, const PrintSetup& setup) {
    out.begin(record::kSetup);
    out.u16(setup.paperSize);
    out.u16(setup.scale);
    out.u16(setup.pageStart);
    out.u16(setup.fitWidth);
    out.u16(setup.fitHeight);
    out.u16(setup.flags);
    out.u16(setup.resolution);
    out.u16(setup.verticalResolution);
    // Both margins go through the same range check as margin().
    out.f64(marginField(setup.headerMargin));
    out.f64(marginField(setup.footerMargin));
    out.u16(setup.copies);
    out.end();
}

PrintSetup decodeSetup(std::string_view data) {
    // 34 bytes is the fixed layout: eight 16-bit fields, two doubles and a final 16-bit field.
    if (data.size() < 34) {
        throwRecordTooShort();
    }
    return PrintSetup{u16At(data, 0),  u16At(data, 2),  u16At(data, 4),  u16At(data, 6),
                      u16At(data, 8),  u16At(data, 10), u16At(data, 12), u16At(data, 14),
                      f64At(data, 16), f64At(data, 24), u16At(data, 32)};
}

namespace {

// SUPBOOK's cch of a self-reference.
constexpr std::uint16_t kSelfReference = 0x0401;

} // namespace

void supBookSelf(RecordStream& out, std::uint16_t sheets) {
    out.begin(record::kSupBook);
    out.u16(sheets);
    out.u16(kSelfReference);
    out.end();
}

// The record refers to this workbook itself when its second field equals kSelfReference.
SupBook decodeSupBook(std::string_view data) {
    if (data.size() < 4) {
        throwRecordTooShort();
    }
    return SupBook{u16At(data, 0), u16At(data, 2) == kSelfReference};
}

void externSheet(RecordStream& out, const std::vector<SheetReference>& references) {
    out.begin(record::kExternSheet);
    out.u16(narrowField<std::uint16_t>(references.size()));
    for (const SheetReference& reference : references) {
        out.u16(reference.supBook);
        out.u16(reference.firstSheet);
        out.u16(reference.lastSheet);
    }
    out.end();
}

std::vector<SheetReference> decodeExternSheet(std::string_view data) {
    if (data.size() < 2) {
        throwRecordTooShort();
    }
    std::size_t count = u16At(data, 0);
    // Each reference takes six bytes after the count, so a count of 3 needs at least 20 bytes.
    if ((data.size() - 2) / 6 < count) {
        throwRecordTooShort();
    }
    std::vector<SheetReference> references;
    references.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = 2 + 6 * i;
        references.push_back({u16At(data, at), u16At(data, at + 2), u16At(data, at + 4)});
    }
    return references;
}

namespace {

// ColRelU: the column in bits 0-13, fRwRel bit 14, fColRel bit 15.
constexpr std::uint16_t kColumnBits = 0x3FFF;

} // namespace

// Writes a built-in name whose one character is its code and whose formula is a single 3-D area
// reference. Both columns are narrowed to the 14 column bits, so the relative flags stay clear and
// the area is absolute.
void builtInAreaName(RecordStream& out, std::uint8_t code, std::uint16_t sheet, std::uint16_t externSheetIndex,
                     const CellRange& area) {
    constexpr std::uint16_t kFormulaBytes = 11; // one PtgArea3d
    out.begin(record::kName);
    out.u16(kNameBuiltIn);
    out.u8(0); // chKey
    out.u8(1); // cch: the code
    out.u16(kFormulaBytes);
    out.u16(0);
    out.u16(sheet);
    out.u32(0);
    out.u8(0); // fHighByte
    out.u8(code);
    out.u8(kPtgArea3d);
    out.u16(externSheetIndex);
    out.u16(area.firstRow);
    out.u16(area.lastRow);
    out.u16(narrowField<std::uint16_t>(area.firstColumn, kColumnBits));
    out.u16(narrowField<std::uint16_t>(area.lastColumn, kColumnBits));
    out.end();
}

DefinedName decodeName(std::string_view data) {
    // 15 bytes make up the fixed part. The character count is byte 3, the formula length bytes
    // 4-5, the sheet bytes 8-9 and the flags byte 14.
    if (data.size() < 15) {
        throwRecordTooShort();
    }
    DefinedName name;
    name.flags = u16At(data, 0);
    std::size_t characters = static_cast<unsigned char>(data[3]);
    std::size_t formulaBytes = u16At(data, 4);
    name.sheet = u16At(data, 8);
    bool wide = static_cast<unsigned char>(data[14]) & 1;
    std::size_t start = 15;
    std::size_t bytes = characters * (wide ? 2 : 1);
    // The second subtraction runs only after the first test passes, so it cannot wrap. For
    // example, one 8-bit character and an 11-byte formula need at least 27 bytes.
    if (data.size() - start < bytes || data.size() - start - bytes < formulaBytes) {
        throwRecordTooShort();
    }
    appendStoredCharacters(name.name, data.substr(start, bytes), characters, wide);
    name.formula = data.substr(start + bytes, formulaBytes);
    return name;
}

std::optional<Area3d> decodeArea3d(std::string_view formula) {
    // The token's class (bits 5-6) does not change the area.
    if (formula.size() != 11 || (static_cast<unsigned char>(formula[0]) & 0x1F) != (kPtgArea3d & 0x1F)) {
        return std::nullopt;
    }
    std::uint16_t firstColumn = u16At(formula, 7);
    std::uint16_t lastColumn = u16At(formula, 9);
    Area3d area;
    area.externSheetIndex = u16At(formula, 1);
    area.area = CellRange{u16At(formula, 3), u16At(formula, 5), static_cast<std::uint16_t>(firstColumn & kColumnBits),
                          static_cast<std::uint16_t>(lastColumn & kColumnBits)};
    // The area counts as relative when either column field has a bit set above the column bits.
    area.relative = ((firstColumn | lastColumn) & ~kColumnBits) != 0;
    return area;
}

} // namespace spreadsheet::biff
