/*
 * Turns the links found for a submitted level into its verdict and its list of relations. Validity
 * is judged first, then the links, where one copy link outweighs all others. A copy reports its
 * copy links alone, while a variant ranks its links and reports as many as the limit allows.
 * Nothing is kept between calls: each result is worked out anew from the submission and the
 * related levels, both held by reference, so they must outlive this object.
 */
#include "review/results.h"

#include <algorithm>
#include <tuple>

namespace krovane::review {

namespace {

// Compares file index, then level number: level 9 of file 0 comes before level 2 of file 1. Lines
// and title play no part.
bool before(const LevelRef& a, const LevelRef& b) {
    return std::tie(a.file, a.level) < std::tie(b.file, b.level);
}

}  // namespace

Verdict Results::verdictOf(std::uint32_t s) const {
    if (!submission_.levels[s].valid()) return Verdict::Invalid;
    const std::vector<Link>& links = related_.links(s);
    if (links.empty()) return Verdict::New;
    const bool copy = std::any_of(links.begin(), links.end(), [](const Link& link) {
        return link.found.kind == RelationKind::Copy;
    });
    return copy ? Verdict::Copy : Verdict::Variant;
}

std::vector<std::uint32_t> Results::membersBefore(std::uint32_t puzzle,
                                                  const LevelRef& level) const {
    std::vector<std::uint32_t> members;
    for (const std::uint32_t m : related_.puzzle(puzzle).members) {
        // Stopping early relies on the members being in walk order. The comparison is strict, so
        // the submitted level itself is never among those returned.
        if (!before(related_.level(m).ref, level)) break;
        members.push_back(m);
    }
    return members;
}

Relation Results::relationOf(const SubmittedLevel& level, const Link& link) const {
    const std::vector<std::uint32_t> members = membersBefore(link.puzzle, level.ref);
    Relation relation;
    relation.kind = link.found.kind;
    relation.differences = link.found.differences;
    relation.distance = link.found.differences.total();
    relation.placement = link.found.placement;
    // A link is made by a level before the submitted one, so one is there.
    const RelatedLevel& named = related_.level(members.front());
    relation.level = named.ref;
    // Starts at 1 because member 0 is the level already named.
    for (std::size_t i = 1; i < members.size(); ++i) {
        relation.copies.push_back(related_.level(members[i]).ref);
    }
    relation.playerMoved = relation.kind == RelationKind::Copy && !(named.player == level.player);
    // The submitted drawing into its canonical area, onto the named level's
    // (the placement's inverse), out to the named level's drawing: how the
    // named level is drawn against the submitted one, turned round.
    relation.lies = named.orientation.inverse()
                        .after(relation.placement.symmetry.inverse().after(level.orientation))
                        .inverse();
    // The area is borrowed from the related levels, not copied, so the relation must not outlast
    // them.
    relation.drawing = {&related_.puzzle(link.puzzle).area, named.player, named.orientation};
    return relation;
}

std::vector<const Link*> Results::rankedLinks(std::uint32_t s) const {
    const LevelRef& level = submission_.levels[s].ref;
    struct Ranked {
        const Link* link;
        std::int32_t distance;
        RelationKind kind;
        LevelRef first;
    };
    std::vector<Ranked> ranked;
    for (const Link& link : related_.links(s)) {
        const std::uint32_t first = membersBefore(link.puzzle, level).front();
        ranked.push_back(
            {&link, link.found.differences.total(), link.found.kind, related_.level(first).ref});
    }
    // Kinds compare in their declared order, most specific first. At distance 2 a Reversed link
    // goes ahead of a Similar one, but a Similar link at distance 1 goes ahead of both.
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        if (a.kind != b.kind) return a.kind < b.kind;
        return before(a.first, b.first);
    });
    std::vector<const Link*> links;
    for (const Ranked& r : ranked) links.push_back(r.link);
    return links;
}

LevelResult Results::resultOf(std::uint32_t s) const {
    const SubmittedLevel& level = submission_.levels[s];
    LevelResult result;
    result.level = level.ref;
    result.titleSource = level.titleSource;
    result.verdict = verdictOf(s);
    result.invalid = level.invalid;
    result.warnings = level.warnings;
    // An invalid level keeps the default drawing, whose area is null.
    if (level.valid()) result.drawing = {&level.area, level.player, level.orientation};
    if (result.verdict == Verdict::Copy) {
        for (const Link& link : related_.links(s)) {
            if (link.found.kind == RelationKind::Copy) {
                result.relations.push_back(relationOf(level, link));
            }
        }
    } else if (result.verdict == Verdict::Variant) {
        const std::vector<const Link*> links = rankedLinks(s);
        for (std::size_t i = 0; i < links.size() && i < limit_; ++i) {
            result.relations.push_back(relationOf(level, *links[i]));
        }
        // With 5 links and a limit of 3, three relations are listed and this is 2. A limit of 0
        // lists none and counts them all.
        result.moreRelations = links.size() - result.relations.size();
    }
    return result;
}

}  // namespace krovane::review
