#include "xlsx_reader.h"

#include "cell_store.h"
#include "common/errors.h"
#include "common/messages.h"

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace spreadsheet::xlsx {

namespace {

// Why a package is refused; turned into the user's text where the file's name is known. The
// handlers of the XML parser throw them too: the parser keeps them until it has stopped.
enum class Problem { NotWorkbook, Xlsb, Ods, NoWorksheet };
struct Refused {
    Problem problem;
};
struct Damaged {
    const char* detail; // messages::kZipBroken, ...
};
struct Oversized {
    const char* detail; // messages::kSheetPartTooLarge, ...
};

// How much of a part is inflated and handed to the XML parser at a time. Every piece passed from the
// inflating thread to the parser may wake one of them; larger pieces wake them less often. On the
// benchmark's virtual machine, pieces of 64 KiB read a full sheet as fast as these when it was
// otherwise idle, and 5 to 10 % slower in a series of runs while other work ran (bench/README.md).
constexpr int kChunkBytes = 256 * 1024;

// The fewest bytes of a sheet part's XML that add a cell to the store: <c><v>0</v></c>.
constexpr std::uint64_t kSmallestCellBytes = 15;

// The relationship types are the same words under two prefixes: the transitional one and the
// strict one, which strict-conformance packages use.
constexpr std::string_view kTransitionalRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view kStrictRelationships = "http://purl.oclc.org/ooxml/officeDocument/relationships/";
// The namespaced name of the r:id attribute of <sheet> as expat reports it (namespace URI, the
// separator, the local name), in both conformance classes.
constexpr const char* kTransitionalRelationshipId =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships\x01id";
constexpr const char* kStrictRelationshipId = "http://purl.oclc.org/ooxml/officeDocument/relationships\x01id";
constexpr char kNamespaceSeparator = '\x01';

constexpr std::string_view kXlsbContentType = "application/vnd.ms-excel.sheet.binary.macroEnabled.main";
constexpr std::string_view kOdsMimeType = "application/vnd.oasis.opendocument.spreadsheet";

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

bool endsWithIgnoringCase(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && equalsIgnoringCase(text.substr(text.size() - end.size()), end);
}

bool isRelationshipType(std::string_view type, std::string_view kind) {
    for (std::string_view prefix : {kTransitionalRelationships, kStrictRelationships}) {
        if (type.size() == prefix.size() + kind.size() && type.starts_with(prefix) && type.ends_with(kind)) {
            return true;
        }
    }
    return false;
}

// --- Values -------------------------------------------------------------------------------------

// XML's white space around a value (xsd:double and xsd:unsignedInt allow it).
bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view text) {
    if (!text.empty() && !isXmlSpace(text.front()) && !isXmlSpace(text.back())) {
        return text; // nearly every value: nothing to search for
    }
    constexpr std::string_view kSpace = " \t\r\n";
    std::size_t begin = text.find_first_not_of(kSpace);
    if (begin == std::string_view::npos) {
        return {};
    }
    return text.substr(begin, text.find_last_not_of(kSpace) - begin + 1);
}

// A plain decimal ("85.5", "-12", "+0.25": a sign, digits, a point and digits) whose digits make an
// integer m below 2^53 and that has k <= 22 digits after the point: m and 10^k are exact doubles and
// m / 10^k is their correctly rounded quotient, the same double that from_chars gives. Scores are
// written so; anything else (exponents, more digits, ".5", "1.") is left to from_chars.
std::optional<double> parsePlainDecimal(std::string_view text) {
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::uint64_t kExact = std::uint64_t{1} << 53;
    const char* p = text.data();
    const char* const end = p + text.size();
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    std::uint64_t mantissa = 0;
    const char* const integerStart = p;
    for (; p != end && *p >= '0' && *p <= '9'; ++p) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
        if (mantissa >= kExact) {
            return std::nullopt;
        }
    }
    if (p == integerStart) {
        return std::nullopt;
    }
    std::size_t fractionDigits = 0;
    if (p != end && *p == '.') {
        ++p;
        const char* const fractionStart = p;
        for (; p != end && *p >= '0' && *p <= '9'; ++p) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
            if (mantissa >= kExact) {
                return std::nullopt;
            }
        }
        fractionDigits = static_cast<std::size_t>(p - fractionStart);
        if (fractionDigits == 0 || fractionDigits >= std::size(kPowersOfTen)) {
            return std::nullopt;
        }
    }
    if (p != end) {
        return std::nullopt;
    }
    const double value = static_cast<double>(mantissa) / kPowersOfTen[fractionDigits];
    return negative ? -value : value;
}

// A finite number as XML writes it ("85.5", "1E3", "-0.25", "+2"), whatever the locale.
std::optional<double> parseNumber(std::string_view text) {
    text = trimmed(text);
    if (std::optional<double> plain = parsePlainDecimal(text)) {
        return plain;
    }
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1); // from_chars takes no plus sign
    }
    double value = 0;
    const char* end = text.data() + text.size();
    auto [last, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || last != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Decimal digits alone; a value beyond 2^40 is kept as 2^40 + 1, beyond every limit.
std::optional<std::uint64_t> parseUnsigned(std::string_view text) {
    constexpr std::uint64_t kCap = (std::uint64_t{1} << 40) + 1;
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : text) {
        const auto digit = static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'};
        if (digit > 9) {
            return std::nullopt;
        }
        value = value < kCap ? value * 10 + digit : kCap; // below 2^44 + 10 before the cap: no overflow
    }
    return std::min(value, kCap);
}

// A cell reference ("B3", "b3": column letters, then the 1-based row), 1-based; a column beyond 2^30
// is kept as 2^30. nullopt without letters, without a row or with row 0.
struct CellReference {
    std::uint64_t column = 0;
    std::uint64_t row = 0;
};
std::optional<CellReference> parseCellReference(std::string_view text) {
    CellReference reference;
    std::size_t letters = 0;
    for (; letters < text.size(); ++letters) {
        char letter = text[letters];
        if (letter >= 'a' && letter <= 'z') {
            letter = static_cast<char>(letter - 'a' + 'A');
        }
        if (letter < 'A' || letter > 'Z') {
            break;
        }
        reference.column =
            std::min<std::uint64_t>(reference.column * 26 + static_cast<std::uint64_t>(letter - 'A' + 1), 1u << 30);
    }
    const std::optional<std::uint64_t> row = parseUnsigned(text.substr(letters));
    if (letters == 0 || !row || *row == 0) {
        return std::nullopt;
    }
    reference.row = *row;
    return reference;
}

// The error code, as Excel numbers them, of an error cell's text; an unknown text counts as #N/A.
double errorCode(std::string_view text) {
    static constexpr std::pair<std::string_view, int> kCodes[] = {
        {"#NULL!", 0x00}, {"#DIV/0!", 0x07}, {"#VALUE!", 0x0F}, {"#REF!", 0x17},
        {"#NAME?", 0x1D}, {"#NUM!", 0x24},   {"#N/A", 0x2A},    {"#GETTING_DATA", 0x2B},
    };
    text = trimmed(text);
    for (const auto& [name, code] : kCodes) {
        if (text == name) {
            return code;
        }
    }
    return 0x2A;
}

// --- Part names ---------------------------------------------------------------------------------

// The folder of a part name, with its final slash ("xl/" for "xl/workbook.xml"; "" at the root).
std::string folderOf(std::string_view part) {
    std::size_t slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

// The relationships part of a part: "xl/_rels/workbook.xml.rels" for "xl/workbook.xml".
std::string relationshipsOf(std::string_view part) {
    std::string folder = folderOf(part);
    return folder + "_rels/" + std::string(part.substr(folder.size())) + ".rels";
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The zip entry name of a relationship's target: a URI relative to the folder of the relationship's
// source (`folder`), or absolute from the package's root ("/xl/worksheets/sheet1.xml"), with its
// percent escapes decoded and its "." and ".." segments resolved. nullopt for a target that leaves
// the package.
std::optional<std::string> resolveTarget(std::string_view folder, std::string_view target) {
    std::string decoded;
    for (std::size_t i = 0; i < target.size(); ++i) {
        if (target[i] == '%' && i + 2 < target.size() && hexValue(target[i + 1]) >= 0 && hexValue(target[i + 2]) >= 0) {
            decoded += static_cast<char>(hexValue(target[i + 1]) * 16 + hexValue(target[i + 2]));
            i += 2;
        } else {
            decoded += target[i];
        }
    }
    std::string path = !decoded.empty() && decoded.front() == '/' ? decoded.substr(1) : std::string(folder) + decoded;
    std::vector<std::string_view> segments;
    std::string_view rest = path;
    while (!rest.empty()) {
        std::size_t slash = rest.find('/');
        std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (segment.empty() || segment == ".") {
            continue;
        }
        if (segment == "..") {
            if (segments.empty()) {
                return std::nullopt;
            }
            segments.pop_back();
            continue;
        }
        segments.push_back(segment);
    }
    std::string resolved;
    for (std::string_view segment : segments) {
        if (!resolved.empty()) {
            resolved += '/';
        }
        resolved += segment;
    }
    if (resolved.empty() || resolved.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return resolved;
}

// --- The zip archive ----------------------------------------------------------------------------

struct ZipDiscard {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
struct ZipFileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// One entry being inflated: its bytes come piece by piece and are counted against the limit as
// they come, so that a part that inflates far beyond its declared size (a zip bomb) is stopped at
// the limit.
class EntryReader {
public:
    EntryReader(zip_t* zip, zip_uint64_t index, std::uint64_t limit) : m_limit(limit) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip, index, 0, &stat) != 0) {
            throw Damaged{messages::kZipBroken};
        }
        if ((stat.valid & ZIP_STAT_SIZE) != 0 && stat.size > limit) {
            throw Oversized{messages::kSheetPartTooLarge}; // declared too large: nothing to inflate
        }
        m_file.reset(zip_fopen_index(zip, index, 0));
        if (!m_file) {
            throw Damaged{messages::kZipBroken}; // unknown compression or encryption, a bad header
        }
    }

    // Up to `size` bytes into `buffer`; 0 at the end of the entry.
    std::size_t read(void* buffer, std::size_t size) {
        zip_int64_t count = zip_fread(m_file.get(), buffer, size);
        if (count < 0) {
            // The checksum is compared when the end of the entry is reached.
            throw Damaged{zip_error_code_zip(zip_file_get_error(m_file.get())) == ZIP_ER_CRC ? messages::kZipChecksum
                                                                                             : messages::kZipBroken};
        }
        m_total += static_cast<std::uint64_t>(count);
        if (m_total > m_limit) {
            throw Oversized{messages::kSheetPartTooLarge};
        }
        return static_cast<std::size_t>(count);
    }

private:
    std::unique_ptr<zip_file_t, ZipFileClose> m_file;
    std::uint64_t m_limit;
    std::uint64_t m_total = 0;
};

// The bytes of an entry, inflated on a thread of its own up to kPiecesAhead pieces ahead of the
// parser, so that inflating (about a tenth of the work of reading a sheet) overlaps the parsing on
// a second processor. No more than those pieces are held however far the parser falls behind.
// What the inflation throws (a damaged entry, a part beyond the limit, bad_alloc) is thrown again
// by next() in the parser's thread in place of the piece the inflation stopped at: the parser
// meets the same failures in the same order as if it inflated the entry itself.
class InflatedPieces {
public:
    explicit InflatedPieces(EntryReader entry) : m_entry(std::move(entry)) {
        for (Piece& piece : m_pieces) {
            piece.bytes = std::make_unique_for_overwrite<char[]>(kChunkBytes);
        }
        if (std::thread::hardware_concurrency() < 2) {
            return; // one processor: a thread would only add switches; next() inflates each piece itself
        }
        try {
            m_thread = std::thread([this] { inflate(); });
        } catch (const std::system_error&) {
            // No thread to be had: next() inflates each piece itself, as above.
        }
    }
    ~InflatedPieces() {
        if (m_thread.joinable()) {
            {
                std::lock_guard lock(m_mutex);
                m_stop = true;
            }
            m_changed.notify_all();
            m_thread.join();
        }
    }
    InflatedPieces(const InflatedPieces&) = delete;
    InflatedPieces& operator=(const InflatedPieces&) = delete;

    // The next piece of the entry, empty at its end; valid until the next call.
    std::string_view next() {
        char* const first = m_pieces[0].bytes.get();
        if (!m_thread.joinable()) {
            return {first, m_entry.read(first, kChunkBytes)};
        }
        std::unique_lock lock(m_mutex);
        if (m_holding) {
            ++m_released; // the piece handed out last time is parsed
            m_holding = false;
            m_changed.notify_all();
        }
        m_changed.wait(lock, [this] { return m_inflated > m_taken || m_finished; });
        if (m_inflated > m_taken) {
            const Piece& piece = m_pieces[m_taken % kPiecesAhead];
            ++m_taken;
            m_holding = true;
            return {piece.bytes.get(), piece.size};
        }
        if (m_failure) {
            std::rethrow_exception(m_failure);
        }
        return {first, 0};
    }

private:
    static constexpr std::size_t kPiecesAhead = 4;

    struct Piece {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
    };

    // The thread: fills the next free piece while fewer than kPiecesAhead are inflated and not yet
    // released by the parser.
    void inflate() noexcept {
        try {
            for (;;) {
                std::size_t slot = 0;
                {
                    std::unique_lock lock(m_mutex);
                    m_changed.wait(lock, [this] { return m_stop || m_inflated - m_released < kPiecesAhead; });
                    if (m_stop) {
                        return;
                    }
                    slot = m_inflated % kPiecesAhead;
                }
                // The slot is neither held by the parser nor waiting for it: written without the lock.
                Piece& piece = m_pieces[slot];
                piece.size = m_entry.read(piece.bytes.get(), kChunkBytes);
                std::lock_guard lock(m_mutex);
                if (piece.size == 0) {
                    m_finished = true;
                } else {
                    ++m_inflated;
                }
                m_changed.notify_all();
                if (m_finished) {
                    return;
                }
            }
        } catch (...) {
            std::lock_guard lock(m_mutex);
            m_failure = std::current_exception();
            m_finished = true;
            m_changed.notify_all();
        }
    }

    EntryReader m_entry;
    std::array<Piece, kPiecesAhead> m_pieces;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Under m_mutex: pieces inflated, handed to the parser and given back by it, in all; whether
    // the parser holds one; the end of the inflation (the entry's end or m_failure); the parser's
    // call to stop.
    std::size_t m_inflated = 0;
    std::size_t m_taken = 0;
    std::size_t m_released = 0;
    bool m_holding = false;
    bool m_finished = false;
    std::exception_ptr m_failure;
    bool m_stop = false;
    std::thread m_thread; // started once the members above are made, joined before they go
};

class Archive {
public:
    // The archive is read in place: `bytes` must outlive it.
    explicit Archive(std::string_view bytes) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        if (source == nullptr) {
            zip_error_fini(&error);
            throw std::bad_alloc();
        }
        m_zip.reset(zip_open_from_source(source, ZIP_RDONLY, &error));
        zip_error_fini(&error);
        if (!m_zip) {
            zip_source_free(source); // not taken over by a failed open
            throw Damaged{messages::kZipBroken};
        }
    }

    // The entry of a part name; part names are compared without regard to case.
    std::optional<zip_uint64_t> find(const std::string& name) const {
        zip_int64_t index = zip_name_locate(m_zip.get(), name.c_str(), ZIP_FL_NOCASE);
        if (index < 0) {
            return std::nullopt;
        }
        return static_cast<zip_uint64_t>(index);
    }

    EntryReader open(zip_uint64_t index, std::uint64_t limit) const { return EntryReader(m_zip.get(), index, limit); }

    // The inflated size the archive declares for an entry; 0 when it declares none.
    std::uint64_t declaredSize(zip_uint64_t index) const {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(m_zip.get(), index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
            return 0;
        }
        return stat.size;
    }

private:
    std::unique_ptr<zip_t, ZipDiscard> m_zip;
};

// --- Streaming XML ------------------------------------------------------------------------------

// What a part's reader does with its elements. `depth` is 1 for the root element; names are local
// names, without namespace, so that transitional and strict parts (and any prefixes) read alike.
// Attributes come as expat gives them: name, value, ..., nullptr; an attribute in a namespace is
// named "URI\x01local", or as written ("r:id") in a part read with Names::AsWritten.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start(int depth, std::string_view name, const XML_Char** attributes) = 0;
    virtual void end(int depth) = 0;
    virtual void text(std::string_view) {}
};

const char* attribute(const XML_Char** attributes, const char* name) {
    for (; *attributes != nullptr; attributes += 2) {
        if (std::strcmp(attributes[0], name) == 0) {
            return attributes[1];
        }
    }
    return nullptr;
}

std::string_view localName(const XML_Char* name) {
    // The local name is short and the namespace before it long: searched for from the end.
    const std::string_view whole(name);
    const std::size_t separator = whole.rfind(kNamespaceSeparator);
    return separator != std::string_view::npos ? whole.substr(separator + 1) : whole;
}

// How expat gives a part's names.
enum class Names {
    // With namespace processing: "URI\x01local" for a name in a namespace, so that a reader can tell
    // an attribute's namespace (r:id).
    Expanded,
    // As written ("c", "x:c", "r:id"), the local name after the colon: expat then neither looks up
    // nor copies a namespace for each element and attribute, a tenth of its work on a sheet part, and
    // the local name is found in a few characters instead of after a long namespace. For a part whose
    // reader needs local names and attributes without a prefix only. A prefix must still be declared,
    // as namespace processing requires.
    AsWritten,
};

// An expat parser. A handler's exception cannot cross expat's C frames: it is kept, the parser is
// stopped and the exception is thrown again once expat has returned.
class XmlParser {
public:
    explicit XmlParser(XmlHandler& handler, Names names = Names::Expanded)
        : m_parser(names == Names::Expanded ? XML_ParserCreateNS(nullptr, kNamespaceSeparator)
                                            : XML_ParserCreate(nullptr)),
          m_handler(handler) {
        if (m_parser == nullptr) {
            throw std::bad_alloc();
        }
        XML_SetUserData(m_parser, this);
        if (names == Names::Expanded) {
            XML_SetElementHandler(m_parser, &XmlParser::onStart, &XmlParser::onEnd);
        } else {
            XML_SetElementHandler(m_parser, &XmlParser::onStartAsWritten, &XmlParser::onEndAsWritten);
        }
        XML_SetCharacterDataHandler(m_parser, &XmlParser::onText);
        // The parts of a package have no document type declaration; refusing one also keeps out
        // entity definitions and their expansion.
        XML_SetStartDoctypeDeclHandler(m_parser, &XmlParser::onDoctype);
    }
    ~XmlParser() { XML_ParserFree(m_parser); }
    XmlParser(const XmlParser&) = delete;
    XmlParser& operator=(const XmlParser&) = delete;

    // Parses the whole entry, piece by piece as it is inflated.
    void parse(InflatedPieces& pieces) {
        for (;;) {
            const std::string_view piece = pieces.next();
            const bool last = piece.empty();
            if (XML_Parse(m_parser, piece.data(), static_cast<int>(piece.size()), last ? XML_TRUE : XML_FALSE) !=
                XML_STATUS_OK) {
                if (m_failure) {
                    std::rethrow_exception(m_failure);
                }
                if (XML_GetErrorCode(m_parser) == XML_ERROR_NO_MEMORY) {
                    throw std::bad_alloc();
                }
                throw Damaged{messages::kXlsxXmlBroken};
            }
            if (last) {
                return;
            }
        }
    }

private:
    template <typename Action> void guarded(Action&& action) noexcept {
        if (m_failure) {
            return; // a stopped parser may still report what it has already read
        }
        try {
            action();
        } catch (...) {
            m_failure = std::current_exception();
            XML_StopParser(m_parser, XML_FALSE);
        }
    }

    static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
        auto* self = static_cast<XmlParser*>(data);
        self->guarded([&] { self->m_handler.start(++self->m_depth, localName(name), attributes); });
    }
    static void XMLCALL onEnd(void* data, const XML_Char*) {
        auto* self = static_cast<XmlParser*>(data);
        self->guarded([&] { self->m_handler.end(self->m_depth--); });
    }
    static void XMLCALL onStartAsWritten(void* data, const XML_Char* name, const XML_Char** attributes) {
        auto* self = static_cast<XmlParser*>(data);
        self->guarded([&] {
            const int depth = ++self->m_depth;
            self->declarePrefixes(depth, attributes);
            self->m_handler.start(depth, self->unprefixed(name), attributes);
        });
    }
    static void XMLCALL onEndAsWritten(void* data, const XML_Char*) {
        auto* self = static_cast<XmlParser*>(data);
        self->guarded([&] {
            while (!self->m_prefixes.empty() && self->m_prefixes.back().depth == self->m_depth) {
                self->m_prefixes.pop_back();
            }
            self->m_handler.end(self->m_depth--);
        });
    }
    static void XMLCALL onText(void* data, const XML_Char* text, int length) {
        auto* self = static_cast<XmlParser*>(data);
        self->guarded([&] { self->m_handler.text(std::string_view(text, static_cast<std::size_t>(length))); });
    }
    static void XMLCALL onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        auto* self = static_cast<XmlParser*>(data);
        self->guarded([] { throw Damaged{messages::kXlsxXmlBroken}; });
    }

    // A name as written and the place of its first colon (npos without one), found in one walk: the
    // names of a sheet are a few characters long, shorter than calls to search them would be.
    static std::pair<std::string_view, std::size_t> withColon(const XML_Char* name) {
        std::size_t colon = std::string_view::npos;
        std::size_t length = 0;
        for (; name[length] != '\0'; ++length) {
            if (name[length] == ':' && colon == std::string_view::npos) {
                colon = length;
            }
        }
        return {std::string_view(name, length), colon};
    }

    // Names as written: the prefixes an element's attributes declare (xmlns:x="URI"), in scope until
    // the element ends; then any other prefixed attribute's prefix must be in scope.
    void declarePrefixes(int depth, const XML_Char** attributes) {
        constexpr std::string_view kDeclaration = "xmlns:";
        bool prefixed = false;
        for (const XML_Char** attribute = attributes; *attribute != nullptr; attribute += 2) {
            const auto [name, colon] = withColon(attribute[0]);
            if (colon == std::string_view::npos) {
                continue;
            }
            if (name.starts_with(kDeclaration)) {
                if (*attribute[1] == '\0') {
                    throw Damaged{messages::kXlsxXmlBroken}; // a prefix cannot be undeclared
                }
                m_prefixes.push_back({std::string(name.substr(kDeclaration.size())), depth});
            } else {
                prefixed = true;
            }
        }
        for (const XML_Char** attribute = attributes; prefixed && *attribute != nullptr; attribute += 2) {
            const auto [name, colon] = withColon(attribute[0]);
            if (colon != std::string_view::npos && !name.starts_with(kDeclaration)) {
                checkPrefix(name.substr(0, colon));
            }
        }
    }
    // The local name of an element's name as written; its prefix must be in scope.
    std::string_view unprefixed(const XML_Char* written) const {
        const auto [name, colon] = withColon(written);
        if (colon == std::string_view::npos) {
            return name;
        }
        checkPrefix(name.substr(0, colon));
        return name.substr(colon + 1);
    }
    void checkPrefix(std::string_view prefix) const {
        if (prefix == "xml") {
            return; // bound by XML itself
        }
        for (const Prefix& declared : m_prefixes) {
            if (declared.name == prefix) {
                return;
            }
        }
        throw Damaged{messages::kXlsxXmlBroken};
    }

    struct Prefix {
        std::string name;
        int depth = 0; // of the element that declares it
    };

    XML_Parser m_parser;
    XmlHandler& m_handler;
    int m_depth = 0;
    std::vector<Prefix> m_prefixes; // names as written: in scope, innermost last
    std::exception_ptr m_failure;
};

// --- The parts ----------------------------------------------------------------------------------

// A relationships part (_rels/*.rels): the relationships to parts inside the package.
struct Relationship {
    std::string id;
    std::string type;
    std::string target;
};

class RelationshipsReader : public XmlHandler {
public:
    std::vector<Relationship> relationships;

    void start(int depth, std::string_view name, const XML_Char** attributes) override {
        if (depth != 2 || name != "Relationship") {
            return;
        }
        const char* mode = attribute(attributes, "TargetMode");
        if (mode != nullptr && std::string_view(mode) == "External") {
            return;
        }
        const char* id = attribute(attributes, "Id");
        const char* type = attribute(attributes, "Type");
        const char* target = attribute(attributes, "Target");
        if (type != nullptr && target != nullptr) {
            relationships.push_back({id != nullptr ? id : "", type, target});
        }
    }
    void end(int) override {}
};

// [Content_Types].xml: the content type of one part, by its name or by its extension.
class ContentTypesReader : public XmlHandler {
public:
    explicit ContentTypesReader(std::string part) : m_part(std::move(part)) {
        std::size_t dot = m_part.rfind('.');
        if (dot != std::string::npos && m_part.find('/', dot) == std::string::npos) {
            m_extension = m_part.substr(dot + 1);
        }
    }

    // The part's override, else the default of its extension.
    std::string contentType() const { return m_override.empty() ? m_default : m_override; }

    void start(int depth, std::string_view name, const XML_Char** attributes) override {
        if (depth != 2) {
            return;
        }
        const char* type = attribute(attributes, "ContentType");
        if (type == nullptr) {
            return;
        }
        if (name == "Override") {
            const char* partName = attribute(attributes, "PartName");
            if (partName != nullptr && partName[0] == '/' && equalsIgnoringCase(partName + 1, m_part)) {
                m_override = type;
            }
        } else if (name == "Default") {
            const char* extension = attribute(attributes, "Extension");
            if (extension != nullptr && !m_extension.empty() && equalsIgnoringCase(extension, m_extension)) {
                m_default = type;
            }
        }
    }
    void end(int) override {}

private:
    std::string m_part;
    std::string m_extension;
    std::string m_override;
    std::string m_default;
};

// The workbook part: its sheets in tab order.
struct SheetEntry {
    std::string name;
    std::string relationshipId;
};

class WorkbookReader : public XmlHandler {
public:
    std::vector<SheetEntry> sheets;

    void start(int depth, std::string_view name, const XML_Char** attributes) override {
        if (depth == 1 && name != "workbook") {
            throw Refused{Problem::NotWorkbook}; // the office document of a text, a presentation, ...
        }
        if (depth == 2 && name == "sheets") {
            m_inSheets = true;
        } else if (depth == 3 && m_inSheets && name == "sheet") {
            const char* sheetName = attribute(attributes, "name");
            const char* id = attribute(attributes, kTransitionalRelationshipId);
            if (id == nullptr) {
                id = attribute(attributes, kStrictRelationshipId);
            }
            sheets.push_back({sheetName != nullptr ? sheetName : "", id != nullptr ? id : ""});
        }
    }
    void end(int depth) override {
        if (depth == 2) {
            m_inSheets = false;
        }
    }

private:
    bool m_inSheets = false;
};

// The text of a rich text item (a shared string's <si>, an inline string's <is>): its <t> elements,
// alone or in runs (<r><t>), without the phonetic runs (<rPh>) that spell out a reading of the text.
class RichText {
public:
    void start(int depth, std::string_view name) {
        if (m_phoneticDepth != 0 || m_textDepth != 0) {
            return;
        }
        if (name == "rPh") {
            m_phoneticDepth = depth;
        } else if (name == "t") {
            m_textDepth = depth;
        }
    }
    void end(int depth) {
        if (depth == m_textDepth) {
            m_textDepth = 0;
        } else if (depth == m_phoneticDepth) {
            m_phoneticDepth = 0;
        }
    }
    // Whether the text that comes now belongs to the item's text.
    bool inText() const { return m_textDepth != 0; }
    void reset() { m_textDepth = m_phoneticDepth = 0; }

private:
    int m_textDepth = 0;
    int m_phoneticDepth = 0;
};

// The shared string table: the texts of the <si> items in order.
class SharedStringsReader : public XmlHandler {
public:
    std::vector<std::string> texts;

    void start(int depth, std::string_view name, const XML_Char**) override {
        if (m_inItem) {
            m_runs.start(depth, name);
        } else if (depth == 2 && name == "si") {
            m_inItem = true;
            m_runs.reset();
            m_text.clear();
        }
    }
    void end(int depth) override {
        if (!m_inItem) {
            return;
        }
        if (depth == 2) {
            texts.push_back(std::move(m_text));
            m_text = std::string();
            m_inItem = false;
        } else {
            m_runs.end(depth);
        }
    }
    void text(std::string_view text) override {
        if (m_inItem && m_runs.inText()) {
            m_text += text;
        }
    }

private:
    bool m_inItem = false;
    RichText m_runs;
    std::string m_text;
};

// The cell formats: for each cell format (<cellXfs><xf>), its number format's id, and the codes of
// the custom number formats (<numFmts>). The built-in formats pad no number with zeros.
class StylesReader : public XmlHandler {
public:
    // The zero-padded text of `value` under cell format `style`, if its number format pads.
    std::optional<std::string> zeroPadded(std::uint64_t style, double value) const {
        if (style >= m_formatIds.size()) {
            return std::nullopt;
        }
        auto code = m_codes.find(m_formatIds[style]);
        if (code == m_codes.end()) {
            return std::nullopt;
        }
        return detail::zeroPaddedText(value, code->second);
    }

    void start(int depth, std::string_view name, const XML_Char** attributes) override {
        if (depth == 2) {
            m_inFormats = name == "numFmts";
            m_inCellFormats = name == "cellXfs";
        } else if (depth == 3 && m_inFormats && name == "numFmt") {
            const char* id = attribute(attributes, "numFmtId");
            const char* code = attribute(attributes, "formatCode");
            std::optional<std::uint64_t> number = id != nullptr ? parseUnsigned(trimmed(id)) : std::nullopt;
            if (number && code != nullptr) {
                m_codes.insert_or_assign(*number, code);
            }
        } else if (depth == 3 && m_inCellFormats && name == "xf") {
            const char* id = attribute(attributes, "numFmtId");
            std::optional<std::uint64_t> number = id != nullptr ? parseUnsigned(trimmed(id)) : std::nullopt;
            m_formatIds.push_back(number.value_or(0));
        }
    }
    void end(int depth) override {
        if (depth == 2) {
            m_inFormats = m_inCellFormats = false;
        }
    }

private:
    bool m_inFormats = false;
    bool m_inCellFormats = false;
    std::unordered_map<std::uint64_t, std::string> m_codes;
    std::vector<std::uint64_t> m_formatIds;
};

// The worksheet part: the cells of <sheetData>, added to the store as they come.
class SheetReader : public XmlHandler {
public:
    // `partBytes`: the sheet part's size as the package declares it (0 when unknown).
    SheetReader(detail::CellStore& store, const StylesReader& styles, const Limits& limits, std::uint64_t partBytes)
        : m_store(store), m_styles(styles), m_maxRows(limits.rows),
          // The store numbers columns with 16 bits.
          m_maxColumns(std::min<std::uint64_t>(limits.columns, std::uint64_t{1} << 16)),
          m_partBytes(std::min(partBytes, limits.partBytes)) {}

    void start(int depth, std::string_view name, const XML_Char** attributes) override {
        if (m_cellDepth != 0) {
            if (depth == m_cellDepth + 1) {
                if (name == "v") {
                    m_inValue = true;
                    m_hasValue = true;
                } else if (name == "is") {
                    m_inlineDepth = depth;
                    m_hasInline = true;
                    m_runs.reset();
                }
            } else if (m_inlineDepth != 0) {
                m_runs.start(depth, name);
            }
        } else if (m_rowDepth != 0) {
            if (depth == m_rowDepth + 1 && name == "c") {
                beginCell(depth, attributes);
            }
        } else if (m_sheetDataDepth != 0) {
            if (depth == m_sheetDataDepth + 1 && name == "row") {
                beginRow(depth, attributes);
            }
        } else if (depth == 2 && name == "sheetData") {
            m_sheetDataDepth = depth;
        } else if (depth == 2 && name == "dimension") {
            reserveCells(attributes);
        }
    }

    void end(int depth) override {
        if (depth == m_cellDepth) {
            endCell();
        } else if (m_cellDepth != 0) {
            if (depth == m_cellDepth + 1) {
                m_inValue = false;
                m_inlineDepth = 0;
            } else {
                m_runs.end(depth);
            }
        } else if (depth == m_rowDepth) {
            m_rowDepth = 0;
        } else if (depth == m_sheetDataDepth) {
            m_sheetDataDepth = 0;
        }
    }

    void text(std::string_view text) override {
        if (m_inValue) {
            m_value += text;
        } else if (m_inlineDepth != 0 && m_runs.inText()) {
            m_inline += text;
        }
    }

private:
    enum class Type { Number, Shared, Inline, Text, Boolean, Error };

    void checkRow(std::uint64_t row) const {
        if (row > m_maxRows) {
            throw Oversized{messages::kSheetTooManyRows};
        }
    }
    void checkColumn(std::uint64_t column) const {
        if (column > m_maxColumns) {
            throw Oversized{messages::kSheetTooManyColumns};
        }
    }

    // Room in the store for the cells and rows that <dimension ref="A1:K1048576"> (before the cells)
    // says the sheet has, so that they are not moved as they come. The reference may claim more than
    // there is, or be wrong: no more cells, nor rows, are reserved than the part's declared bytes can
    // hold, kSmallestCellBytes for each, and a reference that does not parse reserves nothing.
    void reserveCells(const XML_Char** attributes) {
        const char* ref = attribute(attributes, "ref");
        if (ref == nullptr || m_reserved) {
            return;
        }
        m_reserved = true;
        const std::string_view range = trimmed(ref);
        const std::size_t colon = range.find(':');
        const std::optional<CellReference> first = parseCellReference(range.substr(0, colon));
        const std::optional<CellReference> last =
            colon == std::string_view::npos ? first : parseCellReference(range.substr(colon + 1));
        if (!first || !last || last->row < first->row || last->column < first->column) {
            return;
        }
        const std::uint64_t lastRow = std::min(last->row, m_maxRows);
        const std::uint64_t rows = lastRow - std::min(first->row, lastRow) + 1;
        const std::uint64_t lastColumn = std::min(last->column, m_maxColumns);
        const std::uint64_t columns = lastColumn - std::min(first->column, lastColumn) + 1;
        const std::uint64_t most = m_partBytes / kSmallestCellBytes;
        // The rows' index has a place for each row up to the last, from the sheet's first on.
        m_store.reserve(static_cast<std::size_t>(std::min(rows * columns, most)),
                        static_cast<std::size_t>(std::min(lastRow, most)));
    }

    // A row without a number follows the one before.
    void beginRow(int depth, const XML_Char** attributes) {
        std::uint64_t row = m_row + 1;
        if (const char* r = attribute(attributes, "r")) {
            std::optional<std::uint64_t> number = parseUnsigned(r);
            if (!number || *number == 0) {
                throw Damaged{messages::kXlsxCellReference};
            }
            row = *number;
        }
        checkRow(row);
        m_row = row;
        m_nextColumn = 1;
        m_rowDepth = depth;
    }

    // A cell's reference ("B3": column letters, then the 1-based row); a cell without one stands
    // right of the cell before in its row, or in column A.
    void beginCell(int depth, const XML_Char** attributes) {
        // The three attributes read, found in one pass.
        const char* r = nullptr;
        const char* t = nullptr;
        const char* s = nullptr;
        for (; *attributes != nullptr; attributes += 2) {
            const char* name = attributes[0];
            if (name[0] != '\0' && name[1] == '\0') {
                if (name[0] == 'r') {
                    r = attributes[1];
                } else if (name[0] == 't') {
                    t = attributes[1];
                } else if (name[0] == 's') {
                    s = attributes[1];
                }
            }
        }
        if (r != nullptr) {
            const std::optional<CellReference> reference = parseCellReference(r);
            if (!reference) {
                throw Damaged{messages::kXlsxCellReference};
            }
            checkColumn(reference->column);
            checkRow(reference->row);
            m_cellRow = reference->row;
            m_cellColumn = reference->column;
        } else {
            checkColumn(m_nextColumn);
            m_cellRow = m_row;
            m_cellColumn = m_nextColumn;
        }
        m_nextColumn = m_cellColumn + 1;

        m_type = Type::Number;
        if (t != nullptr) {
            if (t[0] != '\0' && t[1] == '\0') {
                switch (t[0]) {
                case 's':
                    m_type = Type::Shared;
                    break;
                case 'b':
                    m_type = Type::Boolean;
                    break;
                case 'e':
                    m_type = Type::Error;
                    break;
                case 'n':
                    break;
                default:
                    m_type = Type::Text; // an unknown type
                }
            } else if (std::strcmp(t, "inlineStr") == 0) {
                m_type = Type::Inline;
            } else {
                m_type = Type::Text; // "str" (a formula's text result), "d" (an ISO 8601 date), unknown types
            }
        }
        m_style = 0;
        if (s != nullptr) {
            m_style = parseUnsigned(trimmed(s)).value_or(0);
        }
        m_value.clear();
        m_inline.clear();
        m_hasValue = false;
        m_hasInline = false;
        m_inValue = false;
        m_inlineDepth = 0;
        m_cellDepth = depth;
    }

    // A cell is read as its value (a formula's cached result); a cell without one is empty.
    void endCell() {
        m_cellDepth = 0;
        m_inValue = false;
        m_inlineDepth = 0;
        const auto row = static_cast<std::uint32_t>(m_cellRow - 1);
        const auto column = static_cast<std::uint16_t>(m_cellColumn - 1);
        if (m_type == Type::Inline) {
            m_store.addText(row, column, m_hasInline ? m_inline : m_value);
            return;
        }
        if (!m_hasValue) {
            return;
        }
        switch (m_type) {
        case Type::Number:
            if (std::optional<double> number = parseNumber(m_value)) {
                // Exam numbers kept as numbers under a format such as 000000000 read as the text shown.
                if (column == 0) {
                    if (std::optional<std::string> padded = m_styles.zeroPadded(m_style, *number)) {
                        m_store.addText(row, column, *padded);
                        return;
                    }
                }
                m_store.add(row, column, ReadKind::Number, *number);
            } else if (!trimmed(m_value).empty()) {
                addValueText(row, column); // no number: kept as it is written rather than lost
            }
            break;
        case Type::Shared: {
            std::optional<std::uint64_t> index = parseUnsigned(trimmed(m_value));
            if (!index || *index >= m_store.sharedTextCount()) {
                throw Damaged{messages::kWorkbookStringIndex};
            }
            m_store.addSharedText(row, column, static_cast<std::uint32_t>(*index));
            break;
        }
        case Type::Boolean: {
            std::string_view value = trimmed(m_value);
            std::optional<double> number = value == "true" ? 1.0 : value == "false" ? 0.0 : parseNumber(value);
            if (number) {
                m_store.add(row, column, ReadKind::Boolean, *number != 0 ? 1 : 0);
            } else if (!value.empty()) {
                addValueText(row, column);
            }
            break;
        }
        case Type::Error:
            m_store.add(row, column, ReadKind::Error, errorCode(m_value));
            break;
        case Type::Text:
        case Type::Inline:
            addValueText(row, column);
            break;
        }
    }

    void addValueText(std::uint32_t row, std::uint16_t column) { m_store.addText(row, column, m_value); }

    detail::CellStore& m_store;
    const StylesReader& m_styles;
    const std::uint64_t m_maxRows;
    const std::uint64_t m_maxColumns;
    const std::uint64_t m_partBytes;
    bool m_reserved = false; // the first <dimension> counts

    // The depths of the open <sheetData>, <row>, <c> and <is> elements; 0 when none is open.
    int m_sheetDataDepth = 0;
    int m_rowDepth = 0;
    int m_cellDepth = 0;
    int m_inlineDepth = 0;

    std::uint64_t m_row = 0;        // 1-based, of the current (or last) row
    std::uint64_t m_nextColumn = 1; // 1-based, of a cell without reference
    std::uint64_t m_cellRow = 0;
    std::uint64_t m_cellColumn = 0;
    Type m_type = Type::Number;
    std::uint64_t m_style = 0;
    bool m_inValue = false;
    bool m_hasValue = false;
    bool m_hasInline = false;
    std::string m_value;
    std::string m_inline;
    RichText m_runs;
};

// --- The package --------------------------------------------------------------------------------

class PackageReader {
public:
    PackageReader(std::string_view bytes, const Limits& limits) : m_archive(bytes), m_limits(limits) {}

    void read(detail::CellStore& store) {
        if (isOpenDocumentSpreadsheet()) {
            throw Refused{Problem::Ods};
        }
        const std::string workbook = workbookPart();
        if (endsWithIgnoringCase(workbook, ".bin") || equalsIgnoringCase(contentTypeOf(workbook), kXlsbContentType)) {
            throw Refused{Problem::Xlsb};
        }
        std::optional<zip_uint64_t> workbookEntry = m_archive.find(workbook);
        if (!workbookEntry) {
            throw Refused{Problem::NotWorkbook};
        }
        WorkbookReader sheets;
        parse(*workbookEntry, sheets);
        if (sheets.sheets.empty()) {
            throw Refused{Problem::NoWorksheet};
        }
        std::optional<zip_uint64_t> relationshipsEntry = m_archive.find(relationshipsOf(workbook));
        if (!relationshipsEntry) {
            throw Damaged{messages::kXlsxPartMissing};
        }
        RelationshipsReader relationships;
        parse(*relationshipsEntry, relationships);
        const std::string folder = folderOf(workbook);

        // The first sheet in tab order that is a worksheet; a chart sheet, a macro sheet or a dialog
        // sheet has a relationship of its own type.
        const SheetEntry* chosen = nullptr;
        const Relationship* chosenRelationship = nullptr;
        for (const SheetEntry& sheet : sheets.sheets) {
            auto found = std::find_if(relationships.relationships.begin(), relationships.relationships.end(),
                                      [&](const Relationship& r) { return r.id == sheet.relationshipId; });
            if (found == relationships.relationships.end()) {
                throw Damaged{messages::kXlsxPartMissing};
            }
            if (isRelationshipType(found->type, "worksheet")) {
                chosen = &sheet;
                chosenRelationship = &*found;
                break;
            }
        }
        if (chosen == nullptr) {
            throw Refused{Problem::NoWorksheet};
        }
        zip_uint64_t sheetEntry = referencedPart(folder, chosenRelationship->target);

        // The shared strings and the formats are read before the sheet, whose cells refer to them.
        SharedStringsReader shared;
        if (const Relationship* r = firstOfType(relationships.relationships, "sharedStrings")) {
            parse(referencedPart(folder, r->target), shared);
        }
        store.setSharedTexts(std::move(shared.texts));
        StylesReader styles;
        if (const Relationship* r = firstOfType(relationships.relationships, "styles")) {
            parse(referencedPart(folder, r->target), styles);
        }
        store.setName(chosen->name);
        SheetReader cells(store, styles, m_limits, m_archive.declaredSize(sheetEntry));
        parse(sheetEntry, cells, Names::AsWritten);
        store.finish();
    }

private:
    void parse(zip_uint64_t entry, XmlHandler& handler, Names names = Names::Expanded) const {
        XmlParser parser(handler, names);
        InflatedPieces pieces(m_archive.open(entry, m_limits.partBytes));
        parser.parse(pieces);
    }

    // An OpenDocument package names its type in its first entry, "mimetype".
    bool isOpenDocumentSpreadsheet() const {
        std::optional<zip_uint64_t> entry = m_archive.find("mimetype");
        if (!entry) {
            return false;
        }
        EntryReader reader = m_archive.open(*entry, m_limits.partBytes);
        char buffer[128];
        std::size_t size = 0;
        while (size < sizeof buffer) {
            std::size_t count = reader.read(buffer + size, sizeof buffer - size);
            if (count == 0) {
                break;
            }
            size += count;
        }
        return std::string_view(buffer, size).starts_with(kOdsMimeType);
    }

    // The part that the package's officeDocument relationship names.
    std::string workbookPart() const {
        std::optional<zip_uint64_t> entry = m_archive.find("_rels/.rels");
        if (!entry) {
            throw Refused{Problem::NotWorkbook};
        }
        RelationshipsReader package;
        parse(*entry, package);
        for (const Relationship& r : package.relationships) {
            if (isRelationshipType(r.type, "officeDocument")) {
                if (std::optional<std::string> part = resolveTarget("", r.target)) {
                    return *part;
                }
            }
        }
        throw Refused{Problem::NotWorkbook};
    }

    std::string contentTypeOf(const std::string& part) const {
        std::optional<zip_uint64_t> entry = m_archive.find("[Content_Types].xml");
        if (!entry) {
            return {};
        }
        ContentTypesReader types(part);
        parse(*entry, types);
        return types.contentType();
    }

    static const Relationship* firstOfType(const std::vector<Relationship>& relationships, std::string_view kind) {
        for (const Relationship& r : relationships) {
            if (isRelationshipType(r.type, kind)) {
                return &r;
            }
        }
        return nullptr;
    }

    zip_uint64_t referencedPart(const std::string& folder, const std::string& target) const {
        std::optional<std::string> part = resolveTarget(folder, target);
        std::optional<zip_uint64_t> entry = part ? m_archive.find(*part) : std::nullopt;
        if (!entry) {
            throw Damaged{messages::kXlsxPartMissing};
        }
        return *entry;
    }

    Archive m_archive;
    const Limits& m_limits;
};

std::string problemText(Problem problem, const std::string& name) {
    switch (problem) {
    case Problem::NotWorkbook:
        return messages::workbookNotExcel97(name);
    case Problem::Xlsb:
        return messages::workbookIsXlsb(name);
    case Problem::Ods:
        return messages::workbookIsOds(name);
    case Problem::NoWorksheet:
        break;
    }
    return messages::workbookWithoutWorksheet(name);
}

} // namespace

bool hasZipSignature(std::string_view bytes) {
    // A local file header, or the end of the central directory of an archive without entries.
    return bytes.starts_with(std::string_view("PK\x03\x04", 4)) || bytes.starts_with(std::string_view("PK\x05\x06", 4));
}

void readWorkbook(std::string_view bytes, const std::string& name, detail::CellStore& store, const Limits& limits) {
    try {
        PackageReader package(bytes, limits);
        package.read(store);
    } catch (const Refused& refused) {
        throw common::Refusal(problemText(refused.problem, name));
    } catch (const Damaged& damage) {
        throw common::Refusal(messages::workbookCorrupt(name, damage.detail));
    } catch (const Oversized& oversize) {
        throw common::Refusal(messages::workbookTooLarge(name, oversize.detail));
    }
}

} // namespace spreadsheet::xlsx
