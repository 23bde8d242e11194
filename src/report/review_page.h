// The review of a submission as one self-contained web page (inline SVG and
// CSS, no scripts, nothing fetched), written a submitted level at a time:
//
//   header    the title, the summary line, what the library and the limits
//             were
//   nav       the table of contents: a row per level (its name and a link to
//             its section, its lines, title, verdict and warnings)
//   files     the warnings that belong to whole files, file by file
//   main      the legend, then a section per level: its verdict, the level
//             drawn as its file draws it (its author's orientation, not the
//             canonical one) beside each relation turned and placed to
//             match, the cells that differ outlined on both, both players'
//             regions shaded for a player elsewhere, the copies counted and
//             the first few named; then the level's warnings
//
// The table of contents needs every level before the first section, but the
// review hands the levels on one at a time and a section holds drawings. So
// the sections are written as they come, and the contents are kept as one
// short row of text a level and written at `finish`, after the sections, in
// a <nav> that the page's style puts first (a flex column ordered header,
// nav, files, main). Memory holds those rows, bounded by the submission, and
// never the drawings; a reader of the page's source, or of it without its
// style, finds the contents last, after a link to them at the top.
//
// Drawings. The submitted level's canonical area is drawn under its
// orientation's inverse, which is how its file draws it; a related level's
// area under its placement over the submitted area, then that same inverse,
// so that it lies cell for cell where the submitted level's cells would
// for a copy. Cells that differ (compared as the review counts them: walls,
// boxes and goals) are outlined on both drawings. Each hexagon names its
// cell (data-cell="q,r", axial, in the submitted file's orientation and up
// to a translation), so that the drawings can be read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "report/sink.h"
#include "review/review.h"

namespace krovane::report {

class ReviewPageWriter : public review::ReviewSink {
  public:
    explicit ReviewPageWriter(TextSink sink) : sink_(std::move(sink)) {}

    // The head of the page: its style, title, summary and a link to the contents.
    void start(const review::ReviewStart& start) override;
    // A file's whole-file warnings, under the files' heading.
    void file(const review::FileResult& file) override;
    // The level's section; its row of the contents is kept.
    void level(const review::LevelResult& level) override;
    // The contents, then the end of the page.
    void finish(const review::ReviewSummary& summary) override;

  private:
    // Ends the files' block, if open, and opens the levels' with the legend.
    void openLevels();
    // "PATH level N".
    std::string nameOf(const review::LevelRef& level) const;
    // The section's heading: the level's name, lines and title, its verdict.
    std::string sectionHeading(const review::LevelResult& level) const;
    // What the verdict rests on, in a sentence.
    std::string verdictLine(const review::LevelResult& level) const;
    // The submitted level alone, as its file draws it.
    std::string aloneFigure(const review::LevelResult& level) const;
    // A relation's heading, then the submitted level beside the related one.
    std::string relationBlock(const review::LevelResult& level,
                              const review::Relation& relation) const;
    // The caption of a related level: its name, how it is turned to match,
    // its copies.
    std::string relatedCaption(const review::LevelResult& level,
                               const review::Relation& relation) const;
    // The level's own warnings, and a link to its file's.
    std::string levelWarnings(const review::LevelResult& level) const;
    // The level's row of the table of contents, kept until `finish`.
    void keepContentsRow(const review::LevelResult& level);

    TextSink sink_;
    const std::vector<std::string>* files_ = nullptr;
    std::int32_t within_ = 0;
    // Whole-file warnings by file, so that a level can point to its file's.
    std::vector<std::size_t> fileWarnings_;
    bool filesOpen_ = false;
    bool levelsOpen_ = false;
    // Sections written: the next one's number, its anchor "level-N".
    std::size_t sections_ = 0;
    // The contents' rows, a line a level.
    std::string contents_;
};

}  // namespace krovane::report
