#include "gpx/text_decoding.h"

#include "gpx/memory_hints.h"

#include <uchardet/uchardet.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>

namespace orvenil {

namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// ---- UTF-8 validation ----

bool has_non_ascii(const unsigned char* p) {
    std::uint64_t a;
    std::uint64_t b;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + 8, 8);
    return ((a | b) & 0x8080808080808080ull) != 0;
}

// Length of the well-formed sequence starting at p (lead byte >= 0x80), or 0. Follows the table of
// well-formed byte sequences: no overlongs, no surrogates, nothing above U+10FFFF.
std::size_t multibyte_length(const unsigned char* p, const unsigned char* end) {
    const auto is_tail = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    const std::size_t left = static_cast<std::size_t>(end - p);
    const unsigned char lead = p[0];
    if (lead >= 0xC2 && lead <= 0xDF)
        return left >= 2 && is_tail(p[1]) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3)
            return 0;
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return p[1] >= low && p[1] <= high && is_tail(p[2]) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4)
            return 0;
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return p[1] >= low && p[1] <= high && is_tail(p[2]) && is_tail(p[3]) ? 4 : 0;
    }
    return 0;
}

// ---- ICU conversion ----

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter open_converter(std::string_view name) {
    const std::string terminated(name);
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(terminated.c_str(), &status));
    if (U_FAILURE(status))
        return nullptr;
    return converter;
}

bool icu_knows(std::string_view name) {
    return open_converter(name) != nullptr;
}

Converter open_or_throw(std::string_view name) {
    Converter converter = open_converter(name);
    if (!converter)
        throw DecodeError("Неизвестная кодировка «" + std::string(name) + "»");
    return converter;
}

// ICU's own substitute is U+001A for code pages whose substitution byte is 0x1A; we always want U+FFFD.
void substitute_replacement_character(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                                      UConverterCallbackReason reason, UErrorCode* status) {
    if (reason > UCNV_IRREGULAR)
        return;
    *status = U_ZERO_ERROR;
    const UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

// A single-byte code page as a table of the UTF-8 of each byte, read once from ICU's mapping, so that large
// files decode at memory speed. Two corrections to ICU's tables: its windows-1251 maps 0x98, which Windows
// leaves without a character, to a C1 control; its IBM PC tables (cp866 among them) rotate 0x1A, 0x1C and
// 0x7F among themselves, where Windows and every other decoder keep them as ASCII.
class SingleByteTable {
public:
    explicit SingleByteTable(UConverter* converter) {
        UErrorCode status = U_ZERO_ERROR;
        ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        for (int byte = 0; byte < 256; ++byte)
            read_from_icu(converter, static_cast<unsigned char>(byte));
        ucnv_resetToUnicode(converter);
        status = U_ZERO_ERROR;
        if (std::string_view(ucnv_getName(converter, &status)) == "ibm-5347_P100-1998") // windows-1251
            length_[0x98] = 0;
        for (const unsigned char byte : {0x1A, 0x1C, 0x7F})
            set(byte, std::string_view(reinterpret_cast<const char*>(&byte), 1));
    }

    // The UTF-8 length of the byte's character; 0 when the byte has none.
    std::size_t length(unsigned char byte) const { return length_[byte]; }
    // True when the byte stands for itself, as ASCII does in nearly every code page.
    bool is_itself(unsigned char byte) const {
        return length_[byte] == 1 && utf8_[byte][0] == static_cast<char>(byte);
    }
    const char* utf8(unsigned char byte) const { return utf8_[byte].data(); }

private:
    void read_from_icu(UConverter* converter, unsigned char byte) {
        std::array<UChar, 4> character{};
        UErrorCode status = U_ZERO_ERROR;
        ucnv_resetToUnicode(converter);
        const char source = static_cast<char>(byte);
        const int32_t units =
            ucnv_toUChars(converter, character.data(), character.size(), &source, 1, &status);
        if (U_FAILURE(status) || units <= 0)
            return;
        std::array<char, 8> utf8{};
        int32_t utf8_length = 0;
        status = U_ZERO_ERROR;
        u_strToUTF8(utf8.data(), utf8.size(), &utf8_length, character.data(), units, &status);
        if (U_SUCCESS(status) && utf8_length > 0 && utf8_length <= 4)
            set(byte, std::string_view(utf8.data(), static_cast<std::size_t>(utf8_length)));
    }

    void set(unsigned char byte, std::string_view utf8) {
        std::copy(utf8.begin(), utf8.end(), utf8_[byte].begin());
        length_[byte] = static_cast<std::uint8_t>(utf8.size());
    }

    std::array<std::array<char, 4>, 256> utf8_{};
    std::array<std::uint8_t, 256> length_{};
};

std::string hex_byte(unsigned char byte) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "0x%02X", byte);
    return text.data();
}

[[noreturn]] void throw_undefined_byte(unsigned char byte, std::size_t position, std::string_view encoding) {
    throw DecodeError("Байт " + hex_byte(byte) + " в позиции " + std::to_string(position) +
                      " не является символом кодировки " + std::string(encoding));
}

class Utf8Decoder {
public:
    Utf8Decoder(std::string_view encoding, bool strict)
        : encoding_(encoding), source_(open_or_throw(encoding)), utf8_(open_or_throw("UTF-8")) {
        UErrorCode status = U_ZERO_ERROR;
        if (strict)
            ucnv_setToUCallBack(source_.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        else
            ucnv_setToUCallBack(source_.get(), substitute_replacement_character, nullptr, nullptr, nullptr,
                                &status);
    }

    UConverter* source() { return source_.get(); }

    // Appends the decoded bytes; `offset` is where `bytes` starts in the whole input (for messages).
    void append(std::string_view bytes, std::size_t offset, std::string& out) {
        ucnv_resetToUnicode(source_.get());
        ucnv_resetFromUnicode(utf8_.get());
        const char* source = bytes.data();
        const char* const source_end = bytes.data() + bytes.size();
        std::size_t written = out.size();
        out.resize(written + bytes.size() + bytes.size() / 2 + 16);
        std::array<UChar, 4096> pivot;
        UChar* pivot_source = pivot.data();
        UChar* pivot_target = pivot.data();
        bool reset = true;
        for (;;) {
            UErrorCode status = U_ZERO_ERROR;
            char* target = out.data() + written;
            ucnv_convertEx(utf8_.get(), source_.get(), &target, out.data() + out.size(), &source, source_end,
                           pivot.data(), &pivot_source, &pivot_target, pivot.data() + pivot.size(), reset,
                           true, &status);
            reset = false;
            written = static_cast<std::size_t>(target - out.data());
            if (status == U_BUFFER_OVERFLOW_ERROR) {
                out.resize(out.size() * 2);
                continue;
            }
            if (U_FAILURE(status)) {
                out.resize(written);
                throw_invalid_sequence(bytes, source, offset);
            }
            break;
        }
        out.resize(written);
    }

private:
    [[noreturn]] void throw_invalid_sequence(std::string_view bytes, const char* stopped_at,
                                             std::size_t offset) {
        std::array<char, 32> invalid{};
        std::int8_t length = static_cast<std::int8_t>(invalid.size());
        UErrorCode status = U_ZERO_ERROR;
        ucnv_getInvalidChars(source_.get(), invalid.data(), &length, &status);
        if (U_FAILURE(status) || length <= 0)
            length = 1;
        const std::size_t consumed = static_cast<std::size_t>(stopped_at - bytes.data());
        const std::size_t position = consumed >= static_cast<std::size_t>(length) ? consumed - length : 0;
        throw_undefined_byte(static_cast<unsigned char>(bytes[position]), offset + position, encoding_);
    }

    std::string encoding_;
    Converter source_;
    Converter utf8_;
};

std::string decode_single_byte(std::string_view bytes, const SingleByteTable& table,
                               std::string_view encoding, bool strict) {
    const auto byte_at = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::size_t size = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::size_t length = table.length(byte_at(i));
        if (length == 0 && strict)
            throw_undefined_byte(byte_at(i), i, encoding);
        size += length == 0 ? replacement_character.size() : length;
    }
    std::string out;
    out.reserve(size);
    prefer_huge_pages(out.data(), size);
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t run_start = i;
        while (i < bytes.size() && table.is_itself(byte_at(i)))
            ++i;
        out.append(bytes.data() + run_start, i - run_start);
        if (i == bytes.size())
            break;
        const std::size_t length = table.length(byte_at(i));
        if (length == 0)
            out += replacement_character;
        else
            out.append(table.utf8(byte_at(i)), length);
        ++i;
    }
    return out;
}

std::string decode(std::string_view bytes, std::string_view encoding, bool strict) {
    Utf8Decoder decoder(encoding, strict);
    if (ucnv_getType(decoder.source()) == UCNV_UTF8 && is_valid_utf8(bytes))
        return std::string(bytes);
    if (ucnv_getType(decoder.source()) == UCNV_SBCS)
        return decode_single_byte(bytes, SingleByteTable(decoder.source()), encoding, strict);
    std::string out;
    decoder.append(bytes, 0, out);
    return out;
}

// ---- Choosing a GPX file's encoding ----

struct EncodingChoice {
    std::string name;
    std::size_t mark_length = 0; // byte-order mark to drop before decoding
    bool known_valid_utf8 = false;
};

std::optional<EncodingChoice> from_byte_order_mark(std::string_view bytes) {
    struct Mark {
        std::string_view bytes;
        const char* name;
    };
    // UTF-32LE first: its mark begins with the UTF-16LE one.
    static constexpr std::array<Mark, 5> marks{{
        {std::string_view("\xFF\xFE\x00\x00", 4), "UTF-32LE"},
        {std::string_view("\x00\x00\xFE\xFF", 4), "UTF-32BE"},
        {"\xEF\xBB\xBF", "UTF-8"},
        {"\xFF\xFE", "UTF-16LE"},
        {"\xFE\xFF", "UTF-16BE"},
    }};
    for (const Mark& mark : marks) {
        if (bytes.substr(0, mark.bytes.size()) == mark.bytes)
            return EncodingChoice{mark.name, mark.bytes.size(), false};
    }
    return std::nullopt;
}

// A document without a mark that opens with "<?" in 16-bit code units is UTF-16: the XML standard's own
// detection, which the detector does not do (it calls such text ASCII).
std::optional<std::string> unmarked_utf16(std::string_view bytes) {
    if (bytes.substr(0, 4) == std::string_view("<\0?\0", 4))
        return "UTF-16LE";
    if (bytes.substr(0, 4) == std::string_view("\0<\0?", 4))
        return "UTF-16BE";
    return std::nullopt;
}

bool is_xml_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_label_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == ':';
}

// The encoding label of an XML declaration at the very start, if there is one.
std::optional<std::string> declared_encoding(std::string_view bytes) {
    constexpr std::size_t declaration_window = 200;
    const std::string_view head = bytes.substr(0, declaration_window);
    if (head.substr(0, 5) != "<?xml" || head.size() < 6 || !is_xml_space(head[5]))
        return std::nullopt;
    const std::size_t close = head.find("?>");
    const std::string_view declaration = head.substr(0, close);
    std::size_t at = declaration.find("encoding");
    while (at != std::string_view::npos && !is_xml_space(declaration[at - 1]))
        at = declaration.find("encoding", at + 1);
    if (at == std::string_view::npos || close == std::string_view::npos)
        return std::nullopt;
    std::size_t i = at + 8;
    while (i < declaration.size() && is_xml_space(declaration[i]))
        ++i;
    if (i >= declaration.size() || declaration[i] != '=')
        return std::nullopt;
    ++i;
    while (i < declaration.size() && is_xml_space(declaration[i]))
        ++i;
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
        return std::nullopt;
    const char quote = declaration[i];
    const std::size_t end = declaration.find(quote, i + 1);
    if (end == std::string_view::npos || end == i + 1)
        return std::nullopt;
    const std::string_view label = declaration.substr(i + 1, end - i - 1);
    if (!std::all_of(label.begin(), label.end(), is_label_character))
        return std::nullopt;
    return std::string(label);
}

// UTF-8/16/32 labels say nothing useful about bytes that are not valid UTF-8 and carry no mark.
bool is_unicode_label(std::string_view label) {
    std::string folded;
    for (char c : label) {
        if (c != '-' && c != '_')
            folded += ascii_lower(c);
    }
    return folded.rfind("utf", 0) == 0 || folded.rfind("ucs", 0) == 0;
}

std::string detector_guess(std::string_view bytes) {
    // The detector is slow; its verdict settles within the first megabytes.
    constexpr std::size_t detector_limit = 4 * 1024 * 1024;
    const std::string_view sample = bytes.substr(0, detector_limit);
    const uchardet_t detector = uchardet_new();
    if (detector == nullptr)
        return {};
    std::string guess;
    if (uchardet_handle_data(detector, sample.data(), sample.size()) == 0) {
        uchardet_data_end(detector);
        const char* charset = uchardet_get_charset(detector);
        guess = charset != nullptr ? charset : "";
    }
    uchardet_delete(detector);
    return guess;
}

EncodingChoice choose(std::string_view bytes) {
    if (auto marked = from_byte_order_mark(bytes))
        return *marked;
    if (bytes.find('\0') == std::string_view::npos && is_valid_utf8(bytes))
        return {"UTF-8", 0, true};
    if (auto unmarked = unmarked_utf16(bytes))
        return {*unmarked, 0, false};
    if (auto label = declared_encoding(bytes); label && !is_unicode_label(*label) && icu_knows(*label))
        return {*label, 0, false};
    std::string guess = detector_guess(bytes);
    if (guess.empty() || guess == "ASCII" || !icu_knows(guess))
        return {"UTF-8", 0, false};
    return {guess, 0, false};
}

} // namespace

bool is_valid_utf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* const end = p + bytes.size();
    while (p != end) {
        if (end - p >= 16 && !has_non_ascii(p)) {
            p += 16;
            continue;
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const std::size_t length = multibyte_length(p, end);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

std::string decode_to_utf8(std::string_view bytes, std::string_view encoding_name) {
    return decode(bytes, encoding_name, false);
}

std::string decode_to_utf8_strict(std::string_view bytes, std::string_view encoding_name) {
    return decode(bytes, encoding_name, true);
}

std::string choose_gpx_encoding(std::string_view bytes) {
    return choose(bytes).name;
}

std::string decode_gpx_bytes(std::string bytes) {
    const EncodingChoice choice = choose(bytes);
    if (choice.name == "UTF-8" &&
        (choice.known_valid_utf8 || is_valid_utf8(std::string_view(bytes).substr(choice.mark_length)))) {
        bytes.erase(0, choice.mark_length);
        return bytes;
    }
    return decode_to_utf8(std::string_view(bytes).substr(choice.mark_length), choice.name);
}

} // namespace orvenil
