/*
 * Converts bytes in a named encoding to UTF-8 and validates UTF-8 itself. Both public decoders run
 * through decode(), which opens the ICU converters and then takes one of three paths: a plain copy
 * for valid UTF-8, a 256-entry table for single-byte code pages, and ICU's buffered conversion for
 * the rest. The strict flag decides whether an undecodable byte throws DecodeError with its
 * position or becomes U+FFFD. An unknown encoding name throws in both modes, while
 * is_known_encoding() reports it as false.
 */
#include "gpx/text_decoding.h"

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
    // Leads 0xC0 and 0xC1 could only start overlong forms of ASCII, so they fall through to 0, as
    // do stray tail bytes 0x80..0xBF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return left >= 2 && is_tail(p[1]) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3) {
            return 0;
        }
        // The second byte carries the extra limits: after E0 anything below A0 would encode less
        // than U+0800, and after ED anything above 9F would be a surrogate (ED A0 80 is U+D800).
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return p[1] >= low && p[1] <= high && is_tail(p[2]) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4) {
            return 0;
        }
        // Likewise F0 needs at least 90 to reach U+10000, and F4 at most 8F, since F4 90 80 80
        // would be U+110000.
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
    // ucnv_open needs a zero-terminated name, which a string_view does not promise.
    const std::string terminated(name);
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(terminated.c_str(), &status));
    if (U_FAILURE(status)) {
        return nullptr;
    }
    return converter;
}

Converter open_or_throw(std::string_view name) {
    Converter converter = open_converter(name);
    if (!converter) {
        throw DecodeError("Неизвестная кодировка «" + std::string(name) + "»");
    }
    return converter;
}

// ICU's own substitute is U+001A for code pages whose substitution byte is 0x1A; we always want U+FFFD.
void substitute_replacement_character(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                                      UConverterCallbackReason reason, UErrorCode* status) {
    // Reasons past UCNV_IRREGULAR are reset, close and clone notices, not bad input, and must
    // write nothing. For real errors the status is cleared so that ICU goes on converting after
    // the replacement.
    if (reason > UCNV_IRREGULAR) {
        return;
    }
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
        // With the stop callback an unmapped byte fails and keeps length 0. A substituting
        // callback would make it look like a real character. The converter keeps this callback
        // afterwards.
        ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        for (int byte = 0; byte < 256; ++byte) {
            read_from_icu(converter, static_cast<unsigned char>(byte));
        }
        ucnv_resetToUnicode(converter);
        status = U_ZERO_ERROR;
        // ucnv_getName gives ICU's canonical name, so the test holds whichever alias opened the
        // converter.
        if (std::string_view(ucnv_getName(converter, &status)) == "ibm-5347_P100-1998") { // windows-1251
            // Length alone marks a byte as having no character; the bytes already stored in utf8_
            // stay there unused.
            length_[0x98] = 0;
        }
        for (const unsigned char byte : {0x1A, 0x1C, 0x7F}) {
            set(byte, std::string_view(reinterpret_cast<const char*>(&byte), 1));
        }
    }

    // The UTF-8 length of the byte's character; 0 when the byte has none.
    std::size_t length(unsigned char byte) const { return length_[byte]; }
    // True when the byte stands for itself, as ASCII does in nearly every code page.
    bool is_itself(unsigned char byte) const {
        return length_[byte] == 1 && utf8_[byte][0] == static_cast<char>(byte);
    }
    // Not zero-terminated: read exactly length(byte) bytes.
    const char* utf8(unsigned char byte) const { return utf8_[byte].data(); }

private:
    // Decodes one byte to UTF-16 and then to UTF-8. In windows-1251, 0xC0 becomes U+0410 and is
    // stored as D0 90 with length 2. A failure at either step leaves the entry at length 0.
    void read_from_icu(UConverter* converter, unsigned char byte) {
        std::array<UChar, 4> character{};
        UErrorCode status = U_ZERO_ERROR;
        ucnv_resetToUnicode(converter);
        const char source = static_cast<char>(byte);
        const int32_t units =
            ucnv_toUChars(converter, character.data(), character.size(), &source, 1, &status);
        if (U_FAILURE(status) || units <= 0) {
            return;
        }
        std::array<char, 8> utf8{};
        int32_t utf8_length = 0;
        status = U_ZERO_ERROR;
        u_strToUTF8(utf8.data(), utf8.size(), &utf8_length, character.data(), units, &status);
        if (U_SUCCESS(status) && utf8_length > 0 && utf8_length <= 4) {
            set(byte, std::string_view(utf8.data(), static_cast<std::size_t>(utf8_length)));
        }
    }

    // The text must fit the 4 bytes of an entry; nothing here checks it.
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

// The position is a zero-based byte offset, not a character count.
[[noreturn]] void throw_undefined_byte(unsigned char byte, std::size_t position, std::string_view encoding) {
    throw DecodeError("Байт " + hex_byte(byte) + " в позиции " + std::to_string(position) +
                      " не является символом кодировки " + std::string(encoding));
}

class Utf8Decoder {
public:
    Utf8Decoder(std::string_view encoding, bool strict)
        : encoding_(encoding), source_(open_or_throw(encoding)), utf8_(open_or_throw("UTF-8")) {
        UErrorCode status = U_ZERO_ERROR;
        if (strict) {
            ucnv_setToUCallBack(source_.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        } else {
            ucnv_setToUCallBack(source_.get(), substitute_replacement_character, nullptr, nullptr, nullptr,
                                &status);
        }
    }

    // Lent, not given away: the decoder still closes it.
    UConverter* source() { return source_.get(); }

    // Appends the decoded bytes; `offset` is where `bytes` starts in the whole input (for messages).
    void append(std::string_view bytes, std::size_t offset, std::string& out) {
        // Clears state left by an earlier call. Input is also flushed at the end of each call, so
        // a character split between two calls is not joined.
        ucnv_resetToUnicode(source_.get());
        ucnv_resetFromUnicode(utf8_.get());
        const char* source = bytes.data();
        const char* const source_end = bytes.data() + bytes.size();
        std::size_t written = out.size();
        // A first guess, 166 bytes for 100 of input; the loop doubles it when short. The added 16
        // keeps the size above zero, without which doubling would never grow it.
        out.resize(written + bytes.size() + bytes.size() / 2 + 16);
        std::array<UChar, 4096> pivot;
        UChar* pivot_source = pivot.data();
        UChar* pivot_target = pivot.data();
        // True for the first round only. After an overflow the source and pivot pointers mark
        // where conversion stopped, and another reset would drop units decoded but not yet
        // written.
        bool reset = true;
        for (;;) {
            UErrorCode status = U_ZERO_ERROR;
            // Recomputed each round because resize may have moved the buffer.
            char* target = out.data() + written;
            ucnv_convertEx(utf8_.get(), source_.get(), &target, out.data() + out.size(), &source, source_end,
                           pivot.data(), &pivot_source, &pivot_target, pivot.data() + pivot.size(), reset,
                           true, &status);
            reset = false;
            written = static_cast<std::size_t>(target - out.data());
            // Overflow also counts as U_FAILURE, so it has to be tested first.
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
        if (U_FAILURE(status) || length <= 0) {
            length = 1;
        }
        // ICU stops just after the offending bytes, so their length is taken back: 12 bytes
        // consumed with a 2-byte bad sequence gives position 10.
        const std::size_t consumed = static_cast<std::size_t>(stopped_at - bytes.data());
        const std::size_t position = consumed >= static_cast<std::size_t>(length) ? consumed - length : 0;
        throw_undefined_byte(static_cast<unsigned char>(bytes[position]), offset + position, encoding_);
    }

    std::string encoding_;
    Converter source_;
    Converter utf8_;
};

// Two passes: the first finds the exact output size and, when strict, throws before anything is
// allocated; the second copies. Leniently, windows-1251 bytes 41 C0 98 need 1 + 2 + 3 = 6 bytes.
std::string decode_single_byte(std::string_view bytes, const SingleByteTable& table,
                               std::string_view encoding, bool strict) {
    const auto byte_at = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::size_t size = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::size_t length = table.length(byte_at(i));
        if (length == 0 && strict) {
            throw_undefined_byte(byte_at(i), i, encoding);
        }
        size += length == 0 ? replacement_character.size() : length;
    }
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t run_start = i;
        // Runs of unchanged bytes are appended in one block; the byte that ends a run is
        // translated alone.
        while (i < bytes.size() && table.is_itself(byte_at(i))) {
            ++i;
        }
        out.append(bytes.data() + run_start, i - run_start);
        // The input may end inside a run, and then there is no byte left to translate.
        if (i == bytes.size()) {
            break;
        }
        const std::size_t length = table.length(byte_at(i));
        if (length == 0) {
            out += replacement_character;
        } else {
            out.append(table.utf8(byte_at(i)), length);
        }
        ++i;
    }
    return out;
}

std::string decode(std::string_view bytes, std::string_view encoding, bool strict) {
    Utf8Decoder decoder(encoding, strict);
    // Malformed UTF-8 is not copied; it goes on to append(), which replaces or reports the bad
    // bytes.
    if (ucnv_getType(decoder.source()) == UCNV_UTF8 && is_valid_utf8(bytes)) {
        return std::string(bytes);
    }
    if (ucnv_getType(decoder.source()) == UCNV_SBCS) {
        // Building the table changes the callback on the decoder's converter, so append() must not
        // follow it. The table is built anew on each call.
        return decode_single_byte(bytes, SingleByteTable(decoder.source()), encoding, strict);
    }
    std::string out;
    decoder.append(bytes, 0, out);
    return out;
}

} // namespace

// Gives the length of the longest well-formed prefix. A sequence cut off at the end is left out:
// "ab" followed by a lone C3 gives 2.
std::size_t valid_utf8_length(std::string_view bytes) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* const end = begin + bytes.size();
    const unsigned char* p = begin;
    while (p != end) {
        // The size check keeps the 16-byte read inside the input; shorter tails and mixed blocks
        // go on one character at a time.
        if (end - p >= 16 && !has_non_ascii(p)) {
            p += 16;
            continue;
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const std::size_t length = multibyte_length(p, end);
        if (length == 0) {
            break;
        }
        p += length;
    }
    return static_cast<std::size_t>(p - begin);
}

bool is_valid_utf8(std::string_view bytes) {
    return valid_utf8_length(bytes) == bytes.size();
}

bool is_known_encoding(std::string_view encoding_name) {
    // The converter is opened just for the test and closed again at the end of this statement.
    return open_converter(encoding_name) != nullptr;
}

std::string decode_to_utf8(std::string_view bytes, std::string_view encoding_name) {
    return decode(bytes, encoding_name, false);
}

std::string decode_to_utf8_strict(std::string_view bytes, std::string_view encoding_name) {
    return decode(bytes, encoding_name, true);
}

} // namespace orvenil
