// Where every report goes: a sink takes the text piece by piece, in order.
// The writers of both searches (text, JSON and page, for the library's
// groups and for the near duplicates) hand it one group or relation at a
// time, so that memory holds the search's compact records and never the
// whole report, which for a large library runs to megabytes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace krovane::report {

using TextSink = std::function<void(std::string_view)>;

// A sink that appends every piece to `text`, for a caller that wants the
// report whole; `text` must outlive it.
inline TextSink appendingTo(std::string& text) {
    return [&text](std::string_view piece) { text += piece; };
}

}  // namespace krovane::report
