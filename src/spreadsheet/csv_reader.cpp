#include "csv_reader.h"

#include "cell_store.h"
#include "code_page.h"
#include "common/errors.h"
#include "common/messages.h"

#include <cstdint>

namespace spreadsheet::csv {

namespace {

constexpr std::uint32_t kMaxRows = 1048576;
constexpr std::uint32_t kMaxColumns = 16384;

// True when the bytes are well-formed UTF-8: no stray continuation byte, no truncated or overlong
// sequence, no surrogate, nothing beyond U+10FFFF.
bool isUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t value = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07;
        } else {
            return false;
        }
        if (bytes.size() - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            value = (value << 6) | (next & 0x3F);
        }
        if ((length == 3 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) ||
            (length == 4 && (value < 0x10000 || value > 0x10FFFF))) {
            return false;
        }
        i += length;
    }
    return true;
}

// The separator: a tab when the first line holds tabs and no comma, a comma otherwise.
char separatorOf(std::string_view text) {
    const std::string_view firstLine = text.substr(0, text.find_first_of("\r\n"));
    return firstLine.find('\t') != std::string_view::npos && firstLine.find(',') == std::string_view::npos ? '\t' : ',';
}

} // namespace

bool hasCsvExtension(std::string_view name) {
    if (name.size() < 4) {
        return false;
    }
    const std::string_view extension = name.substr(name.size() - 4);
    return extension[0] == '.' && (extension[1] | 0x20) == 'c' && (extension[2] | 0x20) == 's' &&
           (extension[3] | 0x20) == 'v';
}

void readWorkbook(std::string_view bytes, const std::string& name, detail::CellStore& store) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    // Text that is no UTF-8 is GBK, as Chinese spreadsheet programs save CSV by default.
    std::string decoded;
    if (!isUtf8(bytes)) {
        CodePageDecoder gbk(936);
        gbk.decode(bytes, decoded);
        bytes = decoded;
    }
    const char separator = separatorOf(bytes);

    std::uint32_t row = 0;
    std::uint32_t column = 0;
    std::string field;
    bool quoted = false;      // inside a quoted part of the field
    bool lineHasText = false; // the line read so far is more than an empty line
    auto endField = [&] {
        if (column >= kMaxColumns) {
            if (field.empty()) {
                return; // empty fields beyond the last column hold nothing
            }
            throw common::Refusal(messages::workbookTooLarge(name, messages::kSheetTooManyColumns));
        }
        if (!field.empty()) {
            if (row >= kMaxRows) {
                throw common::Refusal(messages::workbookTooLarge(name, messages::kSheetTooManyRows));
            }
            store.addText(row, static_cast<std::uint16_t>(column), field);
            field.clear();
        }
        ++column;
    };
    auto endLine = [&] {
        endField();
        ++row;
        column = 0;
        lineHasText = false;
    };
    std::size_t i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            ++i;
            continue;
        }
        if (c == '"' && field.empty()) {
            quoted = true; // a quote opens a field only at its start; elsewhere it is text
            lineHasText = true;
        } else if (c == separator) {
            endField();
            lineHasText = true;
        } else if (c == '\r' || c == '\n') {
            endLine();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
        } else {
            field += c;
            lineHasText = true;
        }
        ++i;
    }
    // The last line, unless the text ended with its line break. A quote left open takes the rest of
    // the text into its field.
    if (lineHasText || !field.empty()) {
        endField();
    }
    store.finish();
}

} // namespace spreadsheet::csv
