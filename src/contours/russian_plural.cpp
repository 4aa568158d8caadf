#include "contours/russian_plural.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>
#include <utility>

namespace orvenil {

namespace {

// Made once; selecting a form only reads it, from any thread.
const icu::PluralRules* russian_rules() {
    static const std::unique_ptr<icu::PluralRules> rules = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::PluralRules> made(icu::PluralRules::forLocale(icu::Locale("ru"), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return rules.get();
}

} // namespace

const char* russian_form(double count, const RussianForms& forms) {
    const icu::PluralRules* rules = russian_rules();
    // Without locale data, and for counts so large that they are written with an exponent ("1e+20") and
    // their last digits mean nothing, the form of most counts.
    if (rules == nullptr || std::abs(count) >= largest_written_count) {
        return forms.many;
    }
    const icu::UnicodeString category = rules->select(count);
    if (category == icu::UnicodeString(u"one")) {
        return forms.one;
    }
    if (category == icu::UnicodeString(u"few")) {
        return forms.few;
    }
    if (category == icu::UnicodeString(u"many")) {
        return forms.many;
    }
    return forms.other;
}

std::string russian_count(std::size_t count, const RussianForms& forms) {
    return std::to_string(count) + " " + russian_form(static_cast<double>(count), forms);
}

} // namespace orvenil
