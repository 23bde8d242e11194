// The review of a submission as one JSON document, written a submitted
// level at a time and laid out as nlohmann's dump of the whole would be
// (json_stream.h):
//
//   {"summary": {"levels", "copies", "variants", "new", "invalid",
//                "warnings", "libraryFiles", "libraryLevels",
//                "submittedFiles", "within", "limit"},
//    "levels": [{"file", "level", "firstLine", "lastLine", "title" (when it
//                has one), "verdict", "invalid" (why, for an invalid
//                level), "relations", "moreRelations", "warnings"}, ...],
//    "files": [{"file", "warnings"}, ...]}
//
// A relation: the related level's "file", "level", "firstLine", "lastLine"
// and "title", its "kind" ("copy", "player-elsewhere", "reversed",
// "same-board", "similar"), "distance", "walls", "boxes", "goals", how it
// lies ("turns" clockwise of 60 degrees after "mirrored" top to bottom),
// "playerMoved" for a copy, and its "copies", each a level's "file",
// "level", "firstLine", "lastLine" and "title". A warning: its "kind"
// (diagnostics::kindName), "firstLine", "lastLine" and "message". A path
// that is not UTF-8 has its bytes in hexadecimal under "fileBytes" too.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "report/sink.h"
#include "review/review.h"

namespace krovane::report {

class JsonArrayDocument;

class ReviewJsonWriter : public review::ReviewSink {
  public:
    explicit ReviewJsonWriter(const TextSink& sink);
    ~ReviewJsonWriter() override;
    // The document under way writes to this writer's own sink.
    ReviewJsonWriter(const ReviewJsonWriter&) = delete;
    ReviewJsonWriter& operator=(const ReviewJsonWriter&) = delete;

    void start(const review::ReviewStart& start) override;
    void file(const review::FileResult& file) override;
    void level(const review::LevelResult& level) override;
    void finish(const review::ReviewSummary& summary) override;

  private:
    struct State;
    const TextSink sink_;
    std::unique_ptr<State> state_;
};

}  // namespace krovane::report
