/*
 * Collects the events of a review and writes them as one JSON document. start() must come first:
 * it keeps the list of files, checks their paths and opens the document with the summary and the
 * "levels" array. level() then writes its item at once, while file() only queues one, because the
 * "files" array follows "levels" in the document. finish() opens that second array, empties the
 * queue into it and closes the document.
 */
#include "report/review_json.h"

#include "report/json_stream.h"

namespace krovane::report {

// The document under way and the files' part, written last; kept out of the
// header, which would otherwise need nlohmann's.
struct ReviewJsonWriter::State {
    // Not owned: the list given to start() has to outlive the last call of file() and level(),
    // which look paths up in it.
    const std::vector<std::string>* files = nullptr;
    // One flag a file, under the same index as `files`.
    std::vector<bool> utf8;
    // Empty until start(), because building the document already writes its head, and that needs
    // the summary.
    std::optional<JsonArrayDocument> document;
    std::vector<Json> fileItems;

    // A level's place: "file", "level", "firstLine", "lastLine", "title".
    Json place(const review::LevelRef& level) const;
    Json warnings(const std::vector<diagnostics::Warning>& warnings) const;
    Json relation(const review::Relation& relation) const;
};

namespace {

Json summaryJson(const review::ReviewStart& start) {
    const review::ReviewSummary& s = start.summary;
    // "within" and "limit" are the settings of the review, not counts, and so come from `start`
    // itself.
    return {{"levels", s.levels},
            {"copies", s.copies},
            {"variants", s.variants},
            {"new", s.news},
            {"invalid", s.invalid},
            {"warnings", s.warnings},
            {"libraryFiles", s.libraryFiles},
            {"libraryLevels", s.libraryLevels},
            {"submittedFiles", s.submittedFiles},
            {"within", start.within},
            {"limit", start.limit}};
}

}  // namespace

Json ReviewJsonWriter::State::place(const review::LevelRef& level) const {
    const std::string& path = (*files)[level.file];
    Json json = {{"file", path},
                 {"level", level.level},
                 {"firstLine", level.firstLine},
                 {"lastLine", level.lastLine}};
    if (!level.title.empty()) json["title"] = level.title;
    // The path above may be written with replaced characters, so the exact bytes go beside it,
    // only where they are needed.
    if (!utf8[level.file]) json["fileBytes"] = hexBytes(path);
    return json;
}

Json ReviewJsonWriter::State::warnings(const std::vector<diagnostics::Warning>& list) const {
    Json json = Json::array();
    for (const diagnostics::Warning& warning : list) {
        json.push_back({{"kind", diagnostics::kindName(warning.kind)},
                        {"firstLine", warning.firstLine},
                        {"lastLine", warning.lastLine},
                        {"message", warning.message}});
    }
    return json;
}

Json ReviewJsonWriter::State::relation(const review::Relation& relation) const {
    // Starts from the related level's place, so its fields come first and the relation's own are
    // added after them.
    Json json = place(relation.level);
    json["kind"] = review::relationKindName(relation.kind);
    json["distance"] = relation.distance;
    json["walls"] = relation.differences.walls;
    json["boxes"] = relation.differences.boxes;
    json["goals"] = relation.differences.goals;
    json["turns"] = relation.lies.turns;
    json["mirrored"] = relation.lies.mirrored;
    if (relation.kind == review::RelationKind::Copy) json["playerMoved"] = relation.playerMoved;
    Json copies = Json::array();
    for (const review::LevelRef& copy : relation.copies) copies.push_back(place(copy));
    json["copies"] = std::move(copies);
    return json;
}

ReviewJsonWriter::ReviewJsonWriter(const TextSink& sink)
    : sink_(sink), state_(std::make_unique<State>()) {}

// Defined here, where State is complete; the header only declares it, and unique_ptr could not
// delete it there.
ReviewJsonWriter::~ReviewJsonWriter() = default;

void ReviewJsonWriter::start(const review::ReviewStart& start) {
    state_->files = start.files;
    state_->utf8 = utf8Paths(*start.files);
    // The document keeps a reference to the sink, so it gets the member, which lives as long as
    // the writer, and not the constructor's argument.
    state_->document.emplace(sink_, summaryJson(start), "levels");
}

void ReviewJsonWriter::file(const review::FileResult& file) {
    Json json = {{"file", (*state_->files)[file.file]}};
    if (!state_->utf8[file.file]) json["fileBytes"] = hexBytes((*state_->files)[file.file]);
    json["warnings"] = state_->warnings(file.warnings);
    state_->fileItems.push_back(std::move(json));
}

void ReviewJsonWriter::level(const review::LevelResult& level) {
    Json json = state_->place(level.level);
    json["verdict"] = review::verdictName(level.verdict);
    if (level.verdict == review::Verdict::Invalid) {
        json["invalid"] = review::invalidReasonText(level.invalid);
    }
    Json relations = Json::array();
    for (const review::Relation& relation : level.relations) {
        relations.push_back(state_->relation(relation));
    }
    json["relations"] = std::move(relations);
    // How many related puzzles were found beyond those listed above; the two together make the
    // total.
    json["moreRelations"] = level.moreRelations;
    json["warnings"] = state_->warnings(level.warnings);
    state_->document->add(json);
}

// The summary passed here is not used: the document's head already holds the one from start().
void ReviewJsonWriter::finish(const review::ReviewSummary&) {
    state_->document->nextArray("files");
    for (const Json& file : state_->fileItems) state_->document->add(file);
    state_->document->finish();
}

}  // namespace krovane::report
