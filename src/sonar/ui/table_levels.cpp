// The crossover estimate of the levels of a sonar table's files, one per source file name.

#include "sonar/ui/table_levels.h"

#include "contours/file_levels.h"
#include "contours/level_adjustment.h"

#include <map>
#include <set>
#include <utility>

namespace orvenil {

namespace {

// The names' levels fitted to the pairs of blocks of different names, each pair weighed by its crossings.
std::vector<LevelEstimate> estimates_by_name(const CrossoverLevels& by_block,
                                             const std::vector<std::size_t>& name_of_block,
                                             std::size_t names) {
    // One slot for each name in the order of the names, so a name whose blocks cross no other
    // name's still has an estimate, with no crossings added to it.
    std::vector<LevelEstimate> estimates(names);
    std::vector<PairDifference> differences;
    for (const LevelDisagreement& pair : by_block.pairs) {
        // The pair's file numbers count blocks, so they are turned into name indices before
        // anything is added up.
        const std::size_t first = name_of_block[pair.first_file];
        const std::size_t second = name_of_block[pair.second_file];
        // Blocks of one name share one correction, which cancels out of their difference, so such
        // a pair can tell nothing about the names' levels.
        if (first == second) {
            continue;
        }
        // Two names with several blocks can meet here more than once; each pair of blocks stays an
        // entry of its own, and one with 30 crossings weighs ten times one with 3.
        differences.push_back({first, second, pair.difference_m, static_cast<double>(pair.crossings)});
        estimates[first].crossings += pair.crossings;
        estimates[second].crossings += pair.crossings;
    }
    const std::vector<double> corrections = adjust_levels(names, differences);
    for (std::size_t name = 0; name < names; ++name) {
        estimates[name].correction_m = corrections[name];
    }
    return estimates;
}

// The disagreements between blocks of different names as between the names, the largest of each pair of
// names.
std::vector<LevelDisagreement> disagreements_between_names(const CrossoverLevels& by_block,
                                                           const std::vector<std::size_t>& name_of_block) {
    std::vector<LevelDisagreement> between;
    std::set<std::pair<std::size_t, std::size_t>> named;
    // Taken by value because the numbers and the sign are rewritten below. The first entry met for
    // a pair of names is the one kept, so it is the largest only as long as the list comes largest
    // first.
    for (LevelDisagreement disagreement : by_block.disagreements) {
        std::size_t first = name_of_block[disagreement.first_file];
        std::size_t second = name_of_block[disagreement.second_file];
        if (first == second) {
            continue;
        }
        // The lower name index goes first, so that (2, 0) and (0, 2) count as one pair in the set.
        // Swapping the sides turns the sign: 0.3 m between names 2 and 0 becomes -0.3 m between 0
        // and 2.
        if (first > second) {
            std::swap(first, second);
            disagreement.difference_m = -disagreement.difference_m;
        }
        if (named.insert({first, second}).second) {
            disagreement.first_file = first;
            disagreement.second_file = second;
            between.push_back(disagreement);
        }
    }
    return between;
}

} // namespace

CrossoverLevels table_levels(const SonarTable& table, const std::vector<std::string>& names,
                             const BottomSettings& settings) {
    std::map<std::string, std::size_t> index_of_name;
    for (std::size_t name = 0; name < names.size(); ++name) {
        // emplace keeps the first index of a name listed twice, so the later one gets no blocks.
        index_of_name.emplace(names[name], name);
    }
    // The two lists grow together: name_of_block[i] is the name index of files[i]. Blocks that are
    // empty or not named are left out of both, so for blocks A, B (empty), A and names A, B the
    // list is {0, 0}, and block numbers from here on count the kept blocks only.
    std::vector<SoundingFile> files;
    std::vector<std::size_t> name_of_block;
    for (const SonarFileTable& block : table.files) {
        const auto found = index_of_name.find(block.source_file);
        if (found != index_of_name.end() && !block.points.empty()) {
            files.push_back({block.source_file, block.points});
            name_of_block.push_back(found->second);
        }
    }
    const CrossoverLevels by_block = crossover_levels(files, settings);
    // Only the estimates and the disagreements are carried over; the pairs of by_block are
    // numbered by block, and those numbers would mean nothing beside name indices.
    CrossoverLevels levels;
    levels.files = estimates_by_name(by_block, name_of_block, names.size());
    levels.disagreements = disagreements_between_names(by_block, name_of_block);
    return levels;
}

} // namespace orvenil
