#pragma once

#include "device/core/unit_name_rule.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace orvenil {

// Gives names as the unit takes them, each one unique among those it gave (letter case aside).
class UnitNames {
public:
    // Throws std::runtime_error when ICU has no Russian-Latin transliteration.
    explicit UnitNames(UnitNameRule rule);
    ~UnitNames();
    UnitNames(const UnitNames&) = delete;
    UnitNames& operator=(const UnitNames&) = delete;

    // The text in the unit's characters, not yet cut: ICU's Russian-Latin (BGN) transliteration, then any
    // other script to Latin, then Latin to ASCII; upper case where the rule asks; every character outside the
    // unit's set dropped; blanks at the ends gone and runs of blanks made one.
    std::string characters(std::string_view utf8) const;

    // The name of a point: its own name in the unit's characters, cut to the rule's length keeping a number
    // at its end ("TOCHKA NOMER 12" to "TOCHKA N12"), with a number tail in place of its end when it would
    // repeat a name already given ("GALS01", then "GALS02"). A point without a name, or with none left after
    // the characters are dropped, gets the next free "T001". The same original name at the same place gets
    // the same name again, so a route that comes back to a point keeps one point.
    std::string point_name(const std::optional<std::string>& original, double lat, double lon);

    // The names of a route sent in `parts` parts: one name made as for points (the next free "R001" when
    // none is left), or for several parts that name followed by the part's number, "YAMA 1", "YAMA 2" (cut
    // so that the number fits), each unique.
    std::vector<std::string> route_names(const std::optional<std::string>& original, int parts);

private:
    std::string shortened(std::string name) const;
    std::string unique(const std::string& name);
    std::string generated(char letter, int& counter, bool keep);
    bool taken(const std::string& name) const;
    void take(const std::string& name);

    UnitNameRule rule_;
    struct Transliteration; // ICU's, kept out of this header
    std::unique_ptr<Transliteration> transliteration_;
    std::set<std::string> taken_; // upper case
    std::map<std::tuple<std::string, double, double>, std::string> by_point_;
    int points_generated_ = 0;
    int routes_generated_ = 0;
};

} // namespace orvenil
