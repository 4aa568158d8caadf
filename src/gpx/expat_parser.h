#pragma once

// One expat parser over a whole text: fed in pieces, with its handlers' exceptions carried across expat's C
// frames, external entities refused, and its failures named with their line and column.

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include <expat.h>

namespace orvenil {

class ExpatParser {
public:
    // The handlers get `user`. With a separator, names come as "uri<separator>local"; without one, as written
    // (a prefix used without its declaration then does not make the document unreadable).
    ExpatParser(void* user, std::optional<char> namespace_separator);
    ~ExpatParser();
    ExpatParser(const ExpatParser&) = delete;
    ExpatParser& operator=(const ExpatParser&) = delete;

    // For setting handlers.
    XML_Parser get() const { return parser_; }

    // Runs a handler's step. No exception may cross expat's C frames: a fault stops the parser, and `parse`
    // throws it again once expat has returned. Steps after a fault are skipped, since expat may still deliver
    // a few call-backs after a stop.
    template <typename Step> void guarded(Step step) {
        if (fault_) {
            return;
        }
        try {
            step();
        } catch (...) {
            fault_ = std::current_exception();
            stop();
        }
    }

    // Ends the parse at once; `parse` then gives false.
    void stop() { XML_StopParser(parser_, XML_FALSE); }

    // Feeds the whole text. Throws what a handler threw; false when the text is not well-formed XML or a
    // handler stopped the parse.
    bool parse(std::string_view text);

    // expat's reason for a failed parse and where it stopped: "… (строка 3, столбец 7)".
    std::string failure_text() const;

private:
    XML_Parser parser_;
    std::exception_ptr fault_;
};

} // namespace orvenil
