/*
 * Checks that CsvWriter appends rows to a string owned by the caller. Fields are added one by one,
 * end_row closes the row with CRLF, and quotes appear only where a field would otherwise be
 * misread.
 */
#include "gpx/csv_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvenil {
namespace {

using Row = std::vector<std::string>;

// The writer works directly on `out`, which must therefore outlive it.
std::string write_rows(const std::vector<Row>& rows) {
    std::string out;
    CsvWriter writer(out);
    for (const Row& row : rows) {
        for (const std::string& field : row) {
            writer.field(field);
        }
        writer.end_row();
    }
    return out;
}

TEST(CsvWriter, QuotesOnlyCommaQuoteAndLineBreaks) {
    struct Case {
        const char* label;
        Row row;
        std::string expected;
    };
    // A lone empty field is written as "" because a bare CRLF already means a row with no fields.
    // With two empty fields the comma tells enough.
    const Case cases[] = {
        {"plain fields", {"name", "55.75", "-37.6"}, "name,55.75,-37.6\r\n"},
        {"comma", {"a,b", "c"}, "\"a,b\",c\r\n"},
        {"quotes doubled", {"say \"hi\"", "\""}, "\"say \"\"hi\"\"\",\"\"\"\"\r\n"},
        {"carriage return", {"a\rb"}, "\"a\rb\"\r\n"},
        {"line feed", {"a\nb"}, "\"a\nb\"\r\n"},
        {"semicolon, tab, blanks, apostrophe and Cyrillic stay bare",
         {"a;b", "a\tb", " a ", "it's", "Озеро"},
         "a;b,a\tb, a ,it's,Озеро\r\n"},
        {"single empty field", {""}, "\"\"\r\n"},
        {"two empty fields", {"", ""}, ",\r\n"},
        {"empty fields among others", {"", "x", ""}, ",x,\r\n"},
        {"no fields", {}, "\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(write_rows({c.row}), c.expected) << c.label;
    }
}

TEST(CsvWriter, EachRowStartsAfresh) {
    // The test for a lone empty field must look at the current row only, whatever the row before
    // it held.
    EXPECT_EQ(write_rows({{"name", "depth"}, {""}, {"a"}, {""}, {"", ""}}),
              "name,depth\r\n\"\"\r\na\r\n\"\"\r\n,\r\n");
}

TEST(CsvWriter, AppendsToTheCallersBuffer) {
    std::string out(utf8_byte_order_mark);
    CsvWriter writer(out);
    writer.field("a");
    writer.end_row();
    // The literal is split because a hex escape takes every hex digit that follows: "\xBFa" would
    // be read as one escape.
    EXPECT_EQ(out, "\xEF\xBB\xBF"
                   "a\r\n");
    EXPECT_EQ(&writer.buffer(), &out);
}

TEST(CsvWriter, WritesNumbersWithoutLookingForQuotes) {
    std::string out;
    CsvWriter writer(out);
    writer.unquoted_field("1.5");
    writer.end_row(); // one field that is not empty: no quotes
    // An empty first field stays bare once a second follows, and unquoted_field still gets its
    // separating comma.
    writer.field("");
    writer.unquoted_field("2");
    writer.field("a,b");
    writer.end_row();
    EXPECT_EQ(out, "1.5\r\n,2,\"a,b\"\r\n");
}

} // namespace
} // namespace orvenil
