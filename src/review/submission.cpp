#include "review/submission.h"

#include "diagnostics/file_check.h"
#include "groups/library_audit.h"
#include "pipeline/level_pipeline.h"

namespace krovane::review {

namespace {

// What the pipeline made of one level: its number, and its form's part of
// a SubmittedLevel (its identity and shape), or why it has none.
struct FormRecord {
    std::int64_t number = 0;
    SubmittedLevel level;
};

// The reading, step by step: the forms of every file, then each file's
// diagnostics joined with its forms.
class SubmissionReader : public diagnostics::Sink {
  public:
    SubmissionReader(const std::vector<std::string>& files, std::size_t first)
        : files_(files), first_(first), forms_(files.size() - first) {}

    Submission read(unsigned workers, const std::function<void(const std::string&)>& unreadable);

  private:
    // Every level of every file through the pipeline, into forms_.
    void readForms(unsigned workers, const std::function<void(const std::string&)>& unreadable);
    // One level as the pipeline prepared it.
    FormRecord formOf(pipeline::PreparedLevel& prepared);
    // The diagnostics of file `file` (a review file index), joined with its forms.
    void checkFile(std::size_t file);
    // From the diagnostics: a level read, then its warnings, then the next.
    void level(const diagnostics::LevelReport& report) override;
    void warning(const diagnostics::Warning& warning) override;

    const std::vector<std::string>& files_;
    const std::size_t first_;
    std::vector<std::vector<FormRecord>> forms_;  // by submitted file
    Submission submission_;
    // The file under check, and the next of its forms to join.
    std::size_t file_ = 0;
    std::size_t nextForm_ = 0;
};

Submission SubmissionReader::read(unsigned workers,
                                  const std::function<void(const std::string&)>& unreadable) {
    readForms(workers, unreadable);
    diagnostics::FileCheck check;
    for (std::size_t f = first_; f < files_.size(); ++f) {
        file_ = f;
        nextForm_ = 0;
        submission_.files.push_back({f, {}});
        // A file the pipeline could not read was reported there.
        check.run(files_[f], files_[f], *this);
    }
    return std::move(submission_);
}

void SubmissionReader::readForms(unsigned workers,
                                 const std::function<void(const std::string&)>& unreadable) {
    const std::vector<std::string> submitted(files_.begin() + static_cast<std::ptrdiff_t>(first_),
                                             files_.end());
    pipeline::LevelPipeline pipeline(submitted, groups::prepareAuditLevel,
                                     submitted.empty() ? 0 : workers);
    for (std::size_t f = 0; f < submitted.size();) {
        pipeline::Batch batch = pipeline.take();
        if (batch.unreadable && unreadable) unreadable(submitted[batch.file]);
        for (pipeline::PreparedLevel& prepared : batch.levels) {
            forms_[batch.file].push_back(formOf(prepared));
        }
        if (batch.lastOfFile) ++f;
        pipeline.giveBack(batch);
    }
}

FormRecord SubmissionReader::formOf(pipeline::PreparedLevel& prepared) {
    FormRecord record;
    const collection::Level& level = prepared.level();
    record.number = level.levelNumber;
    SubmittedLevel& out = record.level;
    if (level.tooLarge) {
        out.invalid = InvalidReason::TooLarge;
    } else if (level.playerCell < 0) {
        out.invalid = InvalidReason::NoPlayer;
    } else if (!prepared.hasForm()) {
        out.invalid = InvalidReason::PlayerOnBorder;
    } else {
        const canonical::CanonicalForm& form = prepared.form();
        out.entry = submission_.entries.add(*prepared.entry(), nullptr);
        out.region = prepared.playerRegion;
        near::fillNearArea(form, prepared.cells(), out.area, true);
        out.area.cells.shrink_to_fit();
        out.player = near::canonicalPlayer(form);
        out.orientation = canonical::Symmetry::fromVariantCode(form.variantCode);
    }
    return record;
}

void SubmissionReader::level(const diagnostics::LevelReport& report) {
    std::vector<FormRecord>& forms = forms_[file_ - first_];
    // The two readers number the levels alike; a level the pipeline did not
    // give (never seen) is taken as invalid rather than left out.
    while (nextForm_ < forms.size() && forms[nextForm_].number < report.level) ++nextForm_;
    SubmittedLevel level;
    if (nextForm_ < forms.size() && forms[nextForm_].number == report.level) {
        level = std::move(forms[nextForm_++].level);
    } else {
        level.invalid = InvalidReason::NoPlayer;
    }
    level.ref = {file_, report.level, report.firstLine, report.lastLine, std::string(report.title)};
    level.titleSource = report.titleSource;
    submission_.levels.push_back(std::move(level));
}

void SubmissionReader::warning(const diagnostics::Warning& warning) {
    diagnostics::Warning kept = warning;
    kept.file = files_[file_];
    if (warning.level != 0 && !submission_.levels.empty() &&
        submission_.levels.back().ref.file == file_ &&
        submission_.levels.back().ref.level == warning.level) {
        submission_.levels.back().warnings.push_back(std::move(kept));
        return;
    }
    submission_.files.back().warnings.push_back(std::move(kept));
}

}  // namespace

Submission readSubmission(const std::vector<std::string>& files, std::size_t first,
                          unsigned workers,
                          const std::function<void(const std::string&)>& unreadable) {
    return SubmissionReader(files, first).read(workers, unreadable);
}

}  // namespace krovane::review
